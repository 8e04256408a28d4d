// Platform layer: start-up, fatal errors, quit, exit functions and the lowest output.
#pragma once

#include <cstddef>
#include <cstdint>

// Starts the platform layer: terminal console, threads, signal handlers, SDL.
int I_StartupSystem();
// Hands the foundation the platform's answers (core/platform_hooks.h): the
// one installer (D_InstallHooks in app/) does it before every other table.
void I_InstallPlatformHooks();
// Restores the terminal, runs the exit functions (newest first), closes the log.
void I_ShutdownSystem();
// The exit path as a fresh start has it: no quit asked for, no fatal error
// counted, not shutting down. The exit functions and the main thread stay.
void I_ResetExitState();

// Ends the program with a fatal error; never returns.
[[noreturn]] void I_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same, with the exit status given (I_Error's is 255).
[[noreturn]] void I_ErrorWithStatus(int status, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Orderly quit: saves, shuts down and exits with status 0.
[[noreturn]] void I_Quit();

// What the quit, the fatal error's shutdown and the crash handler ask of the
// game, one step each; they take the steps in their own orders. The start-up
// installs the game's answers (app/); until then every step does nothing and
// there is no end text.
struct exithooks_t
{
	// The local player forfeits the round being played.
	void (*forfeit)();
	// Writes the progress file; marks it as not to be trusted.
	void (*save_game_data)();
	void (*dirty_game_data)();
	// Finishes the replay being recorded, if any.
	void (*finish_replay)();
	// Leaves the network game and abandons a download to resume.
	void (*leave_net_game)();
	// Stops every sound and plays the fatal error's.
	void (*error_sound)();
	// Closes the music, and the audio device.
	void (*shutdown_music)();
	void (*shutdown_sound)();
	// The end text screen's (character, attribute) cells in a zone block the
	// caller frees, and their size in bytes; nullptr when there is none.
	void *(*end_text)(std::size_t *size);
	// Closes the open archives.
	void (*close_archives)();
};
extern exithooks_t exit_hooks;

// The name of the operating system the program runs on, as the platform library reports it.
const char *I_GetPlatformName();

// Runs I_Quit when an interrupt or termination request has arrived. The main
// loop calls it: the signal handler itself only records the request.
void I_HandleQuitRequest();

// Registers a function that the system shutdown calls, newest first (16 at most).
void I_AddExitFunc(void (*func)());
void I_RemoveExitFunc(void (*func)());

// Shows the fatal-error box (never with "-dedicated" or without a display).
void I_ShowErrorMessageBox(const char *message, int crashed);
// Breaks the box text at blanks to the width of its third line.
void I_WrapErrorText(char *text);

// Set while the fatal-signal handler runs: console printing then takes no lock.
extern int g_in_exiting_signal_handler;

// Writes a message to the log file (flushed) and standard error.
void I_OutputMsg(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Free system memory in bytes; stores the total in *total when given.
std::size_t I_GetFreeMem(std::size_t *total);

// The processors this process may run on: its affinity mask's count, at least 1.
unsigned I_UsableProcessors();
