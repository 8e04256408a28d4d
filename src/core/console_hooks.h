// What the foundation's own modules (the zone, the clock, the thread pool,
// the lists it keeps) ask of the console above them: printing, the debug
// commands, the arguments of the command that runs and of the program, and
// the clock's settings. The start-up installs the console's answers (app/);
// until then the defaults serve a program with the foundation alone: messages
// and alerts go to standard error, debug output and commands are dropped, no
// argument is given and the clock keeps normal speed without sleeping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/message_levels.h"

struct coreconsolehooks_t
{
	// Prints a message, an alert of the level, or a message of the debug
	// categories (shown only while all of them are switched on).
	void (*print)(const char *format, ...) __attribute__((format(printf, 1, 2)));
	void (*alert)(alerttype_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
	void (*debug)(uint32_t debugflags, const char *format, ...) __attribute__((format(printf, 2, 3)));
	// The switched-on debug categories, read where a call would cost too much.
	const uint32_t *debug_categories;
	// Adds a command that only exists in developer builds and modes.
	void (*add_debug_command)(const char *name, void (*run)());
	// The position of the running command's argument (0 when it has none such)
	// and its argument at a position ("" past the last one).
	size_t (*command_parm)(const char *option);
	const char *(*command_argv)(size_t position);
	// True when the program was started with the option.
	bool (*program_parm)(const char *option);
	// Registers the clock's settings, and their values: the game speed (16.16,
	// 0 until registered: normal speed) and the sleep step in milliseconds
	// (0: wait by spinning).
	void (*register_timer_settings)();
	int32_t (*time_scale)();
	int32_t (*sleep_step)();
};

extern coreconsolehooks_t core_console_hooks;
