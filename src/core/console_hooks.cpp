/*
 * Supplies the console table's defaults. Print and alert both format into a local buffer and pass
 * the text to the platform's output hook, so an alert's level is lost. Every entry is filled, so
 * callers need no null test.
 */
#include "core/console_hooks.h"

#include <cstdarg>
#include <cstdio>

#include "core/platform_hooks.h"

namespace
{
void vprint(const char *format, va_list args)
{
	// A message beyond 8191 characters is cut, never overrun.
	char message[8192];
	std::vsnprintf(message, sizeof message, format, args);
	platform_hooks.output(message);
}

void print_alone(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vprint(format, args);
	va_end(args);
}

void alert_alone(alerttype_t, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vprint(format, args);
	va_end(args);
}

void debug_alone(uint32_t, const char *, ...) {}

// Callers read the flags through a pointer, so the default needs a real zero to point at.
constexpr uint32_t no_debug_categories = 0;
} // namespace

coreconsolehooks_t core_console_hooks = {
	.print = print_alone,
	.alert = alert_alone,
	.debug = debug_alone,
	.debug_categories = &no_debug_categories,
	.add_debug_command = [](const char *, void (*)()) {},
	.command_parm = [](const char *) -> size_t { return 0; },
	.command_argv = [](size_t) { return ""; },
	.program_parm = [](const char *) { return false; },
	.register_timer_settings = [] {},
	.time_scale = [] { return int32_t{0}; },
	.sleep_step = [] { return int32_t{0}; },
};
