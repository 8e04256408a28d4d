// The process's command line: parameter queries, response files and "+" commands.
#pragma once

#include <string>

extern int myargc;
extern char **myargv;
// 1 once myargv was allocated here (a response file's expansion or a
// replaced argument).
extern int myargmalloc;

// Index (1 or more) of the first argument equal to name, ignoring case; 0 when absent.
int M_CheckParm(const char *name);
// True when the argument after the last found one exists and is not a parameter.
bool M_IsNextParm();
// The argument after the last found one (and advances), or nullptr.
const char *M_GetNextParm();

// The index of the argument M_GetNextParm would return, or 0.
int M_NextParmIndex();
// Replaces the argument at index (1 to myargc - 1) with a copy of text; the
// list is the program's own from then on.
void M_ReplaceArgument(int index, const std::string &text);

// The text after "quelvarine://" of the first link argument, or nullptr.
const char *M_GetUrlProtocolArg();

// Queues every "+command value..." group as one console line.
void M_PushSpecialParameters();
// The same, handing each piece to add instead of the command buffer.
using m_addtext_fn = void (*)(const char *text, int flags);
void M_PushSpecialParameters(m_addtext_fn add);

// Expands the first "@file" argument into the words of that file.
void M_FindResponseFile();
// Frees the argument list a response file or a replaced argument built (and
// the texts it points into); the list is empty afterwards. Without one, only
// the search position of M_CheckParm goes back to the start.
void M_FreeArguments();
