// The terminal console and the lowest text output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The terminal console is on; "-framebuffer" keeps standard error quiet.
extern int consolevent;
extern int framebuffer;
// The terminal's erase character.
extern int tty_erase;

// This run's log file path (empty with "-nolog") and the open log, or null.
extern char logfilename[1024];
extern FILE *logstream;

// Switches standard input to raw reads when it is a terminal (else prints why not).
void I_StartupTTY();
// Restores the terminal settings saved by I_StartupTTY.
void I_ShutdownTTY();
// Closes the log, last of all (what is printed until then goes to it), and
// forgets its path; standard error is no longer kept quiet.
void I_ShutdownLog();

// Reads at most one byte from the terminal and posts its key event.
void I_GetConsoleEvents();
// Erases the typed line from the terminal.
void tty_Clear();

// Prints an end text screen's cells (see I_FormatEndTxt) to standard output
// in terminal colours.
void ShowEndTxt(const uint8_t *cells, std::size_t size);
// The terminal text for an 80x25 text screen of (character, attribute) cells.
std::string I_FormatEndTxt(const uint8_t *lump, std::size_t size);

int strupr(char *text);
int strlwr(char *text);
