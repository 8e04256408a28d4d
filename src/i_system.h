// Platform layer: start-up, fatal errors, quit, exit functions and the lowest output.
#pragma once

#include <cstddef>
#include <cstdint>

// Ends the program with a fatal error; never returns.
[[noreturn]] void I_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Orderly quit: saves, shuts down and exits with status 0.
[[noreturn]] void I_Quit();

// Registers a function that the system shutdown calls, newest first.
void I_AddExitFunc(void (*func)());
void I_RemoveExitFunc(void (*func)());

// Writes a message to the log file (flushed) and standard error.
void I_OutputMsg(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Free system memory in bytes; stores the total in *total when given.
std::size_t I_GetFreeMem(std::size_t *total);
