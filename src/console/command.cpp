// Command buffer, tokeniser, command and alias registry.
#include "console/command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "console/command_internal.h"
#include "console/con_hooks.h"
#include "console/console.h"
#include "console/cvars.h"
#include "core/platform_hooks.h"
#include "core/host_hooks.h"
#include "core/z_zone.h"

struct conscommand_t
{
	const char *name;
	conscommand_t *next;
	com_func_t function;
	int32_t flags;
	std::string own_name; // a script's command keeps its own copy of the name
};

namespace
{
constexpr size_t COM_BUF_SIZE = 32768;
constexpr size_t MAX_ARGS = 80;
constexpr size_t MAX_LINE = 1023;        // a line or alias expansion fits a 1024-byte area
constexpr int32_t MAX_ALIAS_DEPTH = 100; // nested alias expansions allowed
constexpr char ESC = 0x1B;

struct combuffer_t
{
	char *data = nullptr;
	size_t size = 0;
};

combuffer_t com_text;
// Flags of the last entry marker passed at the front of the buffer.
int32_t com_text_flags = 0;
int32_t com_wait = 0;
int32_t alias_depth = 0;
int32_t immed_depth = 0; // texts run at once (exec'd files) inside other lines

// The work one line of the buffer may set off through alias expansions and
// files run by exec. Depth limits alone do not bound it: an alias or a file
// that runs itself twice doubles its work at every level.
constexpr size_t NESTED_LINE_BUDGET = 16384;
constexpr size_t NESTED_BYTE_BUDGET = size_t{2} << 20;
struct nestedwork_t
{
	size_t lines = 0;
	size_t bytes = 0;
	bool exhausted = false;
};
nestedwork_t nested_work;

std::vector<std::string> com_argv;
std::string com_args;
bool com_has_args = false;
int32_t com_flags = 0;

struct consalias_t
{
	std::string name;
	std::string value;
};

std::deque<conscommand_t> command_order; // registration order
// The own handlers of the commands scripts took over, given back when the scripts go.
std::unordered_map<conscommand_t *, com_func_t> taken_over_commands;
std::unordered_map<std::string, conscommand_t *, NameHash, NameEqual> command_index;
std::vector<consalias_t> aliases; // definition order; later ones shadow earlier ones
std::unordered_map<std::string, size_t, NameHash, NameEqual> alias_index;

// Bytes up to 0x20 and, read as signed, every byte with the top bit set.
bool is_separator(char c)
{
	return static_cast<signed char>(c) <= ' ';
}

// The text without entry markers: each 0x1B and the flags byte after it.
std::string strip_markers(const char *text, size_t len)
{
	std::string out;
	out.reserve(len);
	for (size_t i = 0; i < len; i++)
	{
		if (text[i] == ESC)
			i++;
		else
			out += text[i];
	}
	return out;
}

// Flags of the last entry marker in text, or `flags` when there is none.
int32_t last_marker_flags(const char *text, size_t len, int32_t flags)
{
	for (size_t i = 0; i + 1 < len; i++)
		if (text[i] == ESC)
			flags = static_cast<signed char>(text[++i]);
	return flags;
}

// Finds the end of the line starting at text[start]: a semicolon outside
// quotes, a line end, or a double quote that opens nowhere (not at position 0
// and not after a blank). Returns the index of that byte, or len.
size_t find_line_end(const char *text, size_t start, size_t len, bool *malformed)
{
	int32_t quotes = 0;
	*malformed = false;
	for (size_t i = start; i < len; i++)
	{
		char c = text[i];
		if (c == '"')
		{
			if (i > 0 && quotes == 0 && text[i - 1] != ' ')
			{
				*malformed = true;
				return i;
			}
			quotes++;
		}
		else if ((c == ';' && !(quotes & 1)) || c == '\n' || c == '\r')
			return i;
	}
	return len;
}

void tokenise(const char *line, size_t len, int32_t flags)
{
	com_argv.clear();
	com_args.clear();
	com_has_args = false;
	com_flags = flags;

	size_t i = 0;
	while (com_argv.size() < MAX_ARGS)
	{
		while (i < len)
		{
			char c = line[i];
			if (c == '\0' || c == '\n')
				return;
			if (c == ESC)
			{
				if (i + 1 < len)
					com_flags = static_cast<signed char>(line[i + 1]);
				i += 2;
			}
			else if (is_separator(c))
				i++;
			else
				break;
		}
		if (i >= len)
			return;

		if (com_argv.size() == 1)
		{
			com_args = strip_markers(line + i, len - i);
			com_has_args = true;
		}

		if (line[i] == '/' && i + 1 < len && line[i + 1] == '/')
		{
			while (i < len && line[i] != '\n')
				i++;
			continue;
		}

		std::string token;
		if (line[i] == '"')
		{
			for (i++; i < len && line[i] != '"'; i++)
			{
				if (line[i] == ESC)
					i++;
				else
					token += line[i];
			}
			if (i < len)
				i++; // the closing quote
		}
		else
		{
			for (; i < len && !is_separator(line[i]); i++)
				token += line[i];
		}
		com_argv.push_back(std::move(token));
	}
}

void expand_alias(const consalias_t &alias)
{
	if (alias_depth > MAX_ALIAS_DEPTH)
	{
		CONS_Alert(ALERT_WARNING, "Alias recursion cycle detected!\n");
		return;
	}
	std::string expansion;
	const std::string &value = alias.value;
	for (size_t i = 0; i < value.size(); i++)
	{
		if (value[i] == '$' && i + 1 < value.size() && value[i + 1] >= '1' && value[i + 1] <= '9')
		{
			size_t index = static_cast<size_t>(value[++i] - '0');
			if (index < com_argv.size())
				expansion += com_argv[index];
		}
		else
			expansion += value[i];
	}
	if (expansion.size() > MAX_LINE)
	{
		CONS_Alert(ALERT_WARNING, "Alias %s expands to more than %zu characters, not run\n", alias.name.c_str(),
			MAX_LINE);
		return;
	}
	// The expansion keeps the line's script flag, so an alias cannot open
	// variables that are closed to scripts.
	int32_t flags = com_flags & COM_FROMLUA;
	alias_depth++;
	COM_BufInsertTextEx(expansion.c_str(), flags);
	alias_depth--;
}

// False once the line that started this chain has used up its budget; warns once.
bool within_budget(size_t len)
{
	if (alias_depth == 0 && immed_depth == 0)
	{
		nested_work = {};
		return true;
	}
	if (!nested_work.exhausted)
	{
		nested_work.lines++;
		nested_work.bytes += len;
		if (nested_work.lines > NESTED_LINE_BUDGET || nested_work.bytes > NESTED_BYTE_BUDGET)
		{
			nested_work.exhausted = true;
			CONS_Alert(ALERT_WARNING, "Aliases and exec'd files run too many commands, the rest is dropped\n");
		}
	}
	return !nested_work.exhausted;
}

// Commands that reach files, the network, credentials, bindings, aliases or
// the program's end: console text a script queues never runs them.
constexpr const char *kClosedToScripts[] = {"exec", "saveconfig", "loadconfig", "changeconfig", "addfile", "runvdl",
	"writetextmap", "playdemo", "timedemo", "connect", "login", "password", "set_http_login", "bind", "setcontrol",
	"setcontrol2", "setcontrol3", "setcontrol4", "alias", "quit", "exitgame"};

bool closed_to_scripts(const std::string &name)
{
	return std::any_of(std::begin(kClosedToScripts), std::end(kClosedToScripts),
		[&](const char *closed) { return strcasecmp(closed, name.c_str()) == 0; });
}

void execute_line(const char *line, size_t len, int32_t flags)
{
	if (!within_budget(len))
		return;
	if (len > MAX_LINE)
	{
		CONS_Alert(ALERT_WARNING, "Command line longer than %zu characters, not run\n", MAX_LINE);
		return;
	}
	tokenise(line, len, flags);
	if (com_argv.empty())
		return;
	const std::string &first = com_argv[0];
	if ((com_flags & COM_FROMLUA) && closed_to_scripts(first))
	{
		CONS_Printf("This command cannot be run by a script.\n");
		return;
	}

	auto command = command_index.find(std::string_view(first));
	if (command != command_index.end())
	{
		command->second->function();
		return;
	}
	auto alias = alias_index.find(std::string_view(first));
	if (alias != alias_index.end())
	{
		// Copy: the alias list may grow while the expansion runs.
		consalias_t current = aliases[alias->second];
		expand_alias(current);
		return;
	}
	if (CV_Command())
		return;
	if (con_destlines != 0 || host_hooks.dedicated())
		CONS_Printf("Unknown command '%s'\n", first.c_str());
}

// Runs every line of a text at once; a malformed quote stops the whole text.
void immed_execute(const char *text, size_t len, int32_t base_flags)
{
	size_t pos = 0;
	int32_t flags = 0;
	// Run from outside any line (by the program itself): a chain of its own.
	if (alias_depth == 0 && immed_depth == 0)
		nested_work = {};
	immed_depth++;
	while (pos < len)
	{
		bool malformed;
		size_t end = find_line_end(text, pos, len, &malformed);
		if (malformed)
			break;
		int32_t line_flags = flags;
		flags = last_marker_flags(text + pos, end - pos, flags);
		execute_line(text + pos, end - pos, line_flags | base_flags);
		pos = end + 1;
	}
	immed_depth--;
}

void append_bytes(const char *bytes, size_t len)
{
	std::memcpy(com_text.data + com_text.size, bytes, len);
	com_text.size += len;
}

conscommand_t *new_command(const char *name, com_func_t func)
{
	conscommand_t *newest = command_order.empty() ? nullptr : &command_order.back();
	conscommand_t &cmd = command_order.emplace_back(conscommand_t{name, newest, func, 0, {}});
	command_index.emplace(name, &cmd);
	return &cmd;
}

// The one handler of every command a script registered.
void run_script_command()
{
	con_hooks.script_command();
}

// A script's name text is not guaranteed to live: the entry keeps a copy. A name scripts had before (its entry
// left dormant when they went) takes its old entry back, so that loading scripts again adds none.
void new_script_command(const char *name)
{
	NameEqual same;
	for (conscommand_t &cmd : command_order)
		if (!cmd.function && same(cmd.own_name, name))
		{
			cmd.function = run_script_command;
			command_index.emplace(cmd.own_name, &cmd);
			return;
		}
	conscommand_t *newest = command_order.empty() ? nullptr : &command_order.back();
	conscommand_t &cmd = command_order.emplace_back(conscommand_t{nullptr, newest, run_script_command, 0, name});
	cmd.name = cmd.own_name.c_str();
	command_index.emplace(cmd.own_name, &cmd);
}

conscommand_t *find_command(const char *name)
{
	auto it = command_index.find(std::string_view(name));
	return it == command_index.end() ? nullptr : it->second;
}
} // namespace

// ---------------------------------------------------------------------------
// Command buffer

size_t COM_BufSize()
{
	return com_text.size;
}

void COM_BufAddTextEx(const char *text, int32_t flags)
{
	std::string copy;
	for (const char *p = text; *p; p++)
		if (*p != ESC)
			copy += *p;
	if (!com_text.data || com_text.size + 2 + copy.size() >= COM_BUF_SIZE)
	{
		CONS_Alert(ALERT_WARNING, "Command buffer full!\n");
		return;
	}
	char marker[2] = {ESC, static_cast<char>(flags & 0xFF)};
	append_bytes(marker, 2);
	append_bytes(copy.data(), copy.size());
}

void COM_BufExecute()
{
	while (com_text.size > 0)
	{
		bool malformed;
		size_t end = find_line_end(com_text.data, 0, com_text.size, &malformed);
		std::string line(com_text.data, end);
		int32_t line_flags = com_text_flags;
		size_t removed = end < com_text.size ? end + 1 : end;
		com_text_flags = last_marker_flags(com_text.data, removed, com_text_flags);
		std::memmove(com_text.data, com_text.data + removed, com_text.size - removed);
		com_text.size -= removed;

		execute_line(line.data(), line.size(), line_flags);

		if (com_wait != 0)
		{
			com_wait--;
			break;
		}
	}
}

void COM_BufInsertTextEx(const char *text, int32_t flags)
{
	size_t textlen = 0;
	for (const char *p = text; *p; p++)
		textlen += (*p != ESC);
	if (!com_text.data || com_text.size + 2 + textlen >= COM_BUF_SIZE)
	{
		CONS_Alert(ALERT_WARNING, "Command buffer full!\n");
		return;
	}

	int32_t saved_wait = com_wait;
	int32_t saved_flags = com_text_flags;
	std::string saved(com_text.data, com_text.size);
	com_text.size = 0;

	com_wait = 0;
	COM_BufAddTextEx(text, flags);
	COM_BufExecute();
	com_wait += saved_wait;

	// Put the queued text back behind what the inserted text left. Its lines
	// keep the flags of the entry they began in.
	int32_t end_flags = last_marker_flags(com_text.data, com_text.size, com_text_flags);
	size_t needed = saved.size() + (end_flags != saved_flags ? 2 : 0);
	if (com_text.size + needed > COM_BUF_SIZE - 1)
	{
		CONS_Alert(ALERT_WARNING, "Command buffer full!\n");
		com_text.size = 0; // drop the inserted text's leftovers, keep the queue
		com_text_flags = saved_flags;
		end_flags = saved_flags;
	}
	if (end_flags != saved_flags && !saved.empty())
	{
		char marker[2] = {ESC, static_cast<char>(saved_flags & 0xFF)};
		append_bytes(marker, 2);
	}
	if (com_text.size == 0)
		com_text_flags = saved_flags;
	append_bytes(saved.data(), saved.size());
}

void COM_BufClear()
{
	com_text.size = 0;
	com_text_flags = 0;
	com_wait = 0;
	// Nothing the buffer ran is under way any more: no depth, no spent budget, no last line's words.
	alias_depth = immed_depth = 0;
	nested_work = {};
	com_argv.clear();
	com_args.clear();
	com_has_args = false;
	com_flags = 0;
}

void COM_ClearAliases()
{
	aliases.clear();
	alias_index.clear();
}

void COM_BufTicker()
{
	if (com_wait != 0)
	{
		com_wait--;
		return;
	}
	COM_BufExecute();
}

void COM_ImmedExecute(const char *text)
{
	immed_execute(text, std::strlen(text), 0);
}

void COM_ImmedExecuteBytes(const char *text, size_t len, int32_t flags)
{
	immed_execute(text, len, flags);
}

void COM_Wait_f()
{
	// A negative count would stall the buffer for good: it counts as 0.
	int32_t count = COM_Argc() > 1 ? std::atoi(COM_Argv(1)) : 1;
	com_wait = count < 0 ? 0 : count;
}

int32_t COM_WaitCount()
{
	return com_wait;
}

// ---------------------------------------------------------------------------
// Registry

conscommand_t *COM_AddCommand(const char *name, com_func_t func)
{
	if (CV_NameTakenByVar(name))
		Platform_Error("%s is a variable name\n", name);
	if (conscommand_t *existing = find_command(name))
	{
		if (existing->function != run_script_command)
			Platform_Error("Command %s already exists\n", name);
		// The game's names stay the game's: a script that got this one first, which only a name the game did not
		// name up front allows, gives it back.
		CONS_Alert(ALERT_WARNING, "Couldn't add a new console command \"%s\"\n", existing->name);
		taken_over_commands.erase(existing);
		existing->function = func;
		existing->flags = 0;
		return existing;
	}
	return new_command(name, func);
}

void COM_AddDebugCommand(const char *name, com_func_t func)
{
	if (conscommand_t *cmd = COM_AddCommand(name, func))
		cmd->flags = 1;
}

int32_t COM_AddLuaCommand(const char *name)
{
	if (CV_NameTakenByVar(name))
		return -1;
	if (conscommand_t *existing = find_command(name))
	{
		if (existing->function != run_script_command)
			taken_over_commands.emplace(existing, existing->function);
		existing->function = run_script_command;
		return 1;
	}
	new_script_command(name);
	return 0;
}

void COM_ClearScriptCommands()
{
	// A command a script took over gets its own handler back. The others stay in the registration order
	// (pointers into it are kept), but leave the index and every list.
	for (conscommand_t &cmd : command_order)
	{
		if (cmd.function != run_script_command)
			continue;
		if (auto own = taken_over_commands.find(&cmd); own != taken_over_commands.end())
			cmd.function = own->second;
		else
		{
			command_index.erase(std::string(cmd.name));
			cmd.function = nullptr;
		}
	}
	taken_over_commands.clear();
}

bool COM_IsScriptCommand(const char *name)
{
	const conscommand_t *cmd = find_command(name);
	return cmd && cmd->function == run_script_command;
}

bool COM_IsGameCommandName(const char *name)
{
	const conscommand_t *cmd = find_command(name);
	if (cmd && cmd->function != run_script_command)
		return true;
	return con_hooks.game_name(name) == CON_NAME_COMMAND;
}

bool COM_IsDebugCommand(const char *name)
{
	conscommand_t *cmd = find_command(name);
	return cmd && cmd->flags == 1;
}

bool COM_CommandExists(const char *name)
{
	return find_command(name) != nullptr;
}

bool COM_CommandNamedExactly(const char *name)
{
	conscommand_t *cmd = find_command(name);
	return cmd && !std::strcmp(cmd->name, name);
}

void COM_ForEachCommand(void (*visit)(const char *name, void *context), void *context)
{
	for (auto it = command_order.rbegin(); it != command_order.rend(); ++it)
		if (it->function)
			visit(it->name, context);
}

void COM_DefineAlias(const char *name, const char *value)
{
	alias_index[name] = aliases.size();
	aliases.push_back({name, value});
}

size_t COM_Argc()
{
	return com_argv.size();
}

const char *COM_Argv(size_t index)
{
	return index < com_argv.size() ? com_argv[index].c_str() : "";
}

const char *COM_Args()
{
	return com_has_args ? com_args.c_str() : nullptr;
}

int32_t COM_Flags()
{
	return com_flags;
}

size_t COM_CheckParm(const char *word)
{
	for (size_t i = 1; i < com_argv.size(); i++)
		if (!strcasecmp(com_argv[i].c_str(), word))
			return i;
	return 0;
}

size_t COM_CheckPartialParm(const char *prefix)
{
	size_t len = std::strlen(prefix);
	for (size_t i = 1; i < com_argv.size(); i++)
		if (!strncasecmp(com_argv[i].c_str(), prefix, len))
			return i;
	return 0;
}

size_t COM_FirstOption()
{
	for (size_t i = 1; i < com_argv.size(); i++)
		if (com_argv[i][0] == '-')
			return i;
	return 0;
}

const char *COM_CompleteCommand(const char *prefix, size_t skip)
{
	size_t len = std::strlen(prefix);
	if (!len)
		return nullptr;
	for (auto it = command_order.rbegin(); it != command_order.rend(); ++it)
		if (it->function && !std::strncmp(it->name, prefix, len) && skip-- == 0)
			return it->name;
	return nullptr;
}

const char *COM_CompleteAlias(const char *prefix, size_t skip)
{
	size_t len = std::strlen(prefix);
	if (!len)
		return nullptr;
	for (auto it = aliases.rbegin(); it != aliases.rend(); ++it)
		if (!std::strncmp(it->name.c_str(), prefix, len) && skip-- == 0)
			return it->name.c_str();
	return nullptr;
}

void COM_Init()
{
	static bool initialised = false;
	if (initialised)
		return;
	initialised = true;
	if (!com_text.data)
		com_text.data = static_cast<char *>(Z_Malloc(COM_BUF_SIZE, ZT_STATIC, nullptr));
	com_text.size = 0;
	CV_RegisterList(cvlist_command);
	COM_RegisterBuiltins();
}
