/*
 * Holds the table of platform callbacks with its defaults, and the fatal-error entry that formats
 * a message and passes it to the table's current handler.
 */
#include "core/platform_hooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

// usable_processors may give 0, which hardware_concurrency returns when the count is unknown.
platformhooks_t platform_hooks = {
	.fatal_error =
		[](const char *message) {
			std::fprintf(stderr, "\n%s\n", message);
			std::exit(-1);
		},
	.output = [](const char *text) { std::fputs(text, stderr); },
	.free_memory = [](size_t *total) -> size_t {
		if (total)
			*total = 0;
		return 0;
	},
	.clipboard_copy = [](const char *, size_t) { return int32_t{-1}; },
	.clipboard_paste = []() -> const char * { return nullptr; },
	.shift_down = [] { return false; },
	.ctrl_down = [] { return false; },
	.caps_lock = [] { return false; },
	.exiting_on_signal = [] { return false; },
	.start_frame_timer = [] {},
	.usable_processors = [] { return std::thread::hardware_concurrency(); },
};

void Platform_Error(const char *format, ...)
{
	char message[8192];
	va_list ap;
	va_start(ap, format);
	// Longer messages are cut to 8191 characters and still terminated.
	std::vsnprintf(message, sizeof message, format, ap);
	va_end(ap);
	platform_hooks.fatal_error(message);
	// An installed answer that returns is a fault of its own: end here all the same.
	std::abort();
}
