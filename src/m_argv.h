// The process's command line: parameter queries and response files.
#pragma once

extern int myargc;
extern char **myargv;

// Index (1 or more) of the first argument equal to name, ignoring case; 0 when absent.
int M_CheckParm(const char *name);
// True when the argument after the last found one exists and is not a parameter.
bool M_IsNextParm();
// The argument after the last found one (and advances), or nullptr.
const char *M_GetNextParm();
