// The console language: command buffer, command registry and console variables.
#pragma once

#include <cstddef>
#include <cstdint>

using com_func_t = void (*)();

struct conscommand_t;

conscommand_t *COM_AddCommand(const char *name, com_func_t func);
void COM_AddDebugCommand(const char *name, com_func_t func);

// Token access for the line that is running.
size_t COM_Argc();
const char *COM_Argv(size_t index);
const char *COM_Args();
size_t COM_CheckParm(const char *word);

// The command buffer.
void COM_BufAddTextEx(const char *text, int flags);
inline void COM_BufAddText(const char *text) { COM_BufAddTextEx(text, 0); }
void COM_BufInsertText(const char *text);
void COM_BufExecute();
void COM_BufTicker();
void COM_Init();
