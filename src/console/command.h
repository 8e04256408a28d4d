// The console language: command buffer, command registry and console variables.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Command buffer and execution

// Flags of a command-buffer entry; every line carries those of the entry it begins in.
enum com_flags_t : int32_t
{
	COM_FROMLUA = 1, // queued by a script: variables with CV_NOLUA stay closed
};

using com_func_t = void (*)();

struct conscommand_t;

// Queues text at the end of the buffer; callers add their own line end.
void COM_BufAddTextEx(const char *text, int32_t flags);
inline void COM_BufAddText(const char *text)
{
	COM_BufAddTextEx(text, 0);
}
// Runs text at once, ahead of everything queued (up to its first wait).
void COM_BufInsertTextEx(const char *text, int32_t flags);
inline void COM_BufInsertText(const char *text)
{
	COM_BufInsertTextEx(text, 0);
}
// Runs queued lines until the buffer is empty or a wait is pending.
void COM_BufExecute();
// Called by the tic runner once per call in which tics are due.
void COM_BufTicker();
// Runs every line of a text at once, without the buffer and without waits.
void COM_ImmedExecute(const char *text);
// Handler of "wait".
void COM_Wait_f();
// Queues the lines of the script file at the path, as "exec" would run them, for callers that hold the path (the
// name never becomes console text); false, with the reason printed, when it cannot be read.
bool COM_BufAddFile(const char *path);

// Bytes queued in the command buffer (its capacity is 32768).
size_t COM_BufSize();
// Drops every queued line and pending wait: nothing a finished session queued
// runs in the next one.
void COM_BufClear();
// Forgets every alias defined.
void COM_ClearAliases();

// ---------------------------------------------------------------------------
// Command registry

void COM_Init();
// Registers a command; nullptr when a script command already holds the name.
conscommand_t *COM_AddCommand(const char *name, com_func_t func);
void COM_AddDebugCommand(const char *name, com_func_t func);
// -1 when a variable holds the name, 1 when an existing command was taken over, 0 when new.
int32_t COM_AddLuaCommand(const char *name);
// True when a command of that name (any case) exists.
bool COM_CommandExists(const char *name);
// True when the command is one a script registered.
bool COM_IsScriptCommand(const char *name);
// True when the name is one of the game's own commands: one the game registered, or one it registers at start-up
// (the game names them before any add-on loads). No script may register such a name, whatever the order.
bool COM_IsGameCommandName(const char *name);
// The same for the game's own settings: registered by the game, declared into a list, or named up front.
bool CV_IsGameVarName(const char *name);
// Drops every command a script registered, as the script state that runs them closes.
void COM_ClearScriptCommands();
// The flags a script gives its command: admin-only, run here alone, left out of
// the lists, and which local player (1-3 in the two bits at COM_SSSHIFT) runs it.
constexpr int32_t COM_ADMIN = 1;
constexpr int32_t COM_LOCAL = 2;
constexpr int32_t COM_NOSHOWHELP = 4;
constexpr int32_t COM_SPLITSCREEN = 0x30;
constexpr int32_t COM_SSSHIFT = 4;
// True when the command is flagged as a debug command.
bool COM_IsDebugCommand(const char *name);
// Visits every registered command's name.
void COM_ForEachCommand(void (*visit)(const char *name, void *context), void *context);

// Token access for the line that is running.
size_t COM_Argc();
const char *COM_Argv(size_t index);
// The line from its second token on; nullptr when the line has one token.
const char *COM_Args();
size_t COM_CheckParm(const char *word);
size_t COM_CheckPartialParm(const char *prefix);
size_t COM_FirstOption();
// Flags of the line that is running (COM_FROMLUA...).
int32_t COM_Flags();

// Name completion: the skip-th name starting with prefix (case matters), or nullptr.
const char *COM_CompleteCommand(const char *prefix, size_t skip);
const char *COM_CompleteAlias(const char *prefix, size_t skip);

// ---------------------------------------------------------------------------
// Console variables

enum cvflags_t : uint32_t
{
	CV_SAVE = 0x1,
	CV_CALL = 0x2,
	CV_NETVAR = 0x4,
	CV_NOINIT = 0x8,
	CV_FLOAT = 0x10,
	CV_NOTINNET = 0x20,
	CV_MODIFIED = 0x40,
	CV_SHOWMODIF = 0x80,
	CV_SHOWMODIFONETIME = 0x100,
	CV_NOSHOWHELP = 0x200,
	CV_HIDDEN = 0x400,
	CV_CHEAT = 0x800,
	CV_NOLUA = 0x1000,
	CV_ADDEDBYLUA = 0x2000,
};

// One row of a value table; a table ends with a row whose name is nullptr.
// A range table starts with the rows "MIN" and "MAX".
struct CV_PossibleValue_t
{
	int32_t value;
	const char *name;
};

extern const CV_PossibleValue_t CV_OnOff[];
extern const CV_PossibleValue_t CV_YesNo[];
extern const CV_PossibleValue_t CV_TrueFalse[];
extern const CV_PossibleValue_t CV_Unsigned[];
extern const CV_PossibleValue_t CV_Natural[];
extern const CV_PossibleValue_t kartspeed_cons_t[];
extern const CV_PossibleValue_t dummykartspeed_cons_t[];
extern const CV_PossibleValue_t gpdifficulty_cons_t[];

class CVarList;

struct consvar_t
{
	// Declarative definition of a variable (see cvars.h).
	struct Builder;

	const char *name = nullptr;
	const char *defaultvalue = nullptr;
	uint32_t flags = 0;
	const CV_PossibleValue_t *PossibleValue = nullptr;
	void (*func)() = nullptr;
	int32_t menustep = 0; // 16.16 menu step of a CV_FLOAT variable; 0 means 1/16
	const char *description = nullptr;

	int32_t value = 0; // 16.16 for CV_FLOAT
	const char *string = nullptr;
	char *ownedstring = nullptr;
	uint8_t revertowned = 0;
	char *revertstring = nullptr; // value to restore after the network game
	uint16_t netid = 0;           // the game's from 1 in registration order; add-ons' after all the game declares
	uint8_t changed = 0;
	consvar_t *next = nullptr;

	constexpr consvar_t() = default;
	// Completes a declaration: copies the definition and joins the builder's list.
	consvar_t(const Builder &builder);
	consvar_t &operator=(const Builder &builder);
	consvar_t(const consvar_t &) = default;
	consvar_t &operator=(const consvar_t &) = default;
};

// Head of the registered (non-hidden) variables, newest first.
extern consvar_t *consvar_vars;
// The highest network id a registered variable has, 0 before the first.
uint16_t CV_HighestNetId();
// True only while the configuration file is being loaded.
extern bool execversion_enabled;

extern consvar_t cv_cheats;
extern consvar_t cv_execversion;

void CV_RegisterVar(consvar_t *var);
// Hands a variable declared with onchange() or onchange_noinit() the change
// handler of the module that owns it; owners do so before the variable's list
// registers, since registration may already call it. The array forms serve the
// per-player copies: one handler for all, or one each.
void CV_SetChangeHandler(consvar_t &var, void (*handler)());
template <size_t N>
void CV_SetChangeHandler(consvar_t (&vars)[N], void (*handler)())
{
	for (consvar_t &var : vars)
		CV_SetChangeHandler(var, handler);
}
template <size_t N>
void CV_SetChangeHandler(consvar_t (&vars)[N], void (*const (&handlers)[N])())
{
	for (size_t i = 0; i < N; i++)
		CV_SetChangeHandler(vars[i], handlers[i]);
}
consvar_t *CV_FindVar(const char *name);
void CV_Set(consvar_t *var, const char *text);
void CV_StealthSet(consvar_t *var, const char *text);
void CV_SetValue(consvar_t *var, int32_t value);
void CV_StealthSetValue(consvar_t *var, int32_t value);
void CV_AddValue(consvar_t *var, int32_t amount);
// The one path of every change: local commit, refusal, or net command to the server.
void CV_SetCVar(consvar_t *var, const char *text, bool stealth);
// Commits a value (cheat gate, table resolution, handler).
void Setvalue(consvar_t *var, const char *text, bool stealth);
// Resolves text against the variable's table. On success *text becomes the
// canonical row name or nullptr (the given text stands), *value the number.
int32_t CV_CompleteValue(consvar_t *var, const char **text, int32_t *value);
const char *CV_CompleteVar(const char *prefix, size_t skip);
// Every registered variable back to its default, as a fresh start leaves it:
// its string and number, no set-aside value for after a network game, the
// changed and modified marks cleared, configuration-load mode off. Nothing is
// printed, sent or told to scripts. Of the variables whose value moved, the
// change handlers that registration runs (CV_CALL without CV_NOINIT) run once
// every value is back, in registration order; the others' handlers stay
// quiet, as they do at start-up.
void CV_ResetAll();
bool CV_IsSetToDefault(const consvar_t *var);
void CV_ClearChangedFlags();

bool CV_CheatsEnabled();
void CV_CheatsChanged();
void CV_CheaterWarning(uint8_t playernum, const char *text);

void CV_ToggleExecVersion(bool on);
void CV_EnforceExecVersion();
void CV_InitFilterVar();

// Builds the payload of net command 4 into out (at least 136 bytes); returns
// its length, or 0 when the text does not fit.
size_t CV_BuildNetVarPayload(const consvar_t *var, const char *text, bool stealth, uint8_t *out, size_t outsize);

// Registers every variable of a list in order and empties it (see cvars.h).
void CV_RegisterList(CVarList *list);
