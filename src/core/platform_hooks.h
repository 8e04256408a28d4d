// What the foundation asks of the platform layer (sdl/): the fatal-error exit,
// the terminal and log, free memory, the clipboard, the keyboard's modifier
// state and the frame timer. The start-up installs the platform's answers
// first thing (D_InstallHooks in app/); until then the defaults serve a
// program with the foundation alone: errors and messages go to standard
// error, an error ends the program with status 255, there is no clipboard and
// no key is held.
#pragma once

#include <cstddef>
#include <cstdint>

struct platformhooks_t
{
	// Shuts the program down after a fatal error and ends it; never returns.
	void (*fatal_error)(const char *message);
	// Writes text to the terminal and the log.
	void (*output)(const char *text);
	// Free memory in bytes; *total (when given) gets the whole. Default: 0 and 0.
	size_t (*free_memory)(size_t *total);
	// Copies size bytes to the clipboard (0 on success, -1 otherwise); pastes
	// its text (nullptr when there is none). Defaults: -1 and nullptr.
	int32_t (*clipboard_copy)(const char *data, size_t size);
	const char *(*clipboard_paste)();
	// Modifier keys held now, and Caps Lock on. Defaults: false.
	bool (*shift_down)();
	bool (*ctrl_down)();
	bool (*caps_lock)();
	// True while a signal handler ends the program: no lock may be waited for. Default: false.
	bool (*exiting_on_signal)();
	// Starts counting frames when the game clock starts. Default: nothing.
	void (*start_frame_timer)();
	// The processors this process may run on (its affinity, which a launcher
	// or a container may narrow). Default: every hardware thread the library
	// knows of.
	unsigned (*usable_processors)();
};

extern platformhooks_t platform_hooks;

// Formats a fatal error's message and hands it to platform_hooks.fatal_error.
[[noreturn]] void Platform_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));
