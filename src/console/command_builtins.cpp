// The console language's own commands.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/command_internal.h"
#include "console/con_hooks.h"
#include "console/console.h"
#include "console/cvar_shown.h"
#include "core/m_misc.h"
#include "math/m_random.h"
#include "core/z_zone.h"

namespace
{
constexpr const char *HELP_SITE = "https://quelvarine.example/wiki";
constexpr size_t MAX_CECHO = 1023;
constexpr size_t MAX_EXEC_NAME = 255;
// Pairs past the 39th are ignored: they neither add to the total nor can be picked.
constexpr size_t MAX_WEIGHTED_PAIRS = 39;
constexpr int32_t MAX_EXEC_DEPTH = 64; // files run by files run by exec

// A 16.16 or decimal number as whole part and fraction; keeps the sign of
// numbers between -1 and 0, whose whole part alone would lose it.
std::string decimal_text(double x)
{
	// The cast truncates toward zero, so -0.5 gives 0 and takes the "-0" branch, while -1.5 gives
	// -1 and keeps its own sign. Callers pass values from the 16.16 range, which always fit a
	// long.
	long whole = static_cast<long>(x);
	std::string text = (x < 0 && whole == 0) ? "-0" : std::to_string(whole);
	return text + M_Ftrim(x);
}

// A whole file as text; false when it cannot be read as a regular file.
bool read_whole_file(const char *path, std::string *out)
{
	uint8_t *data = nullptr;
	std::size_t length = FIL_ReadFileTag(path, &data, ZT_STATIC);
	// Failure is judged by the pointer alone; out is left untouched then.
	if (!data)
		return false;
	// The explicit length keeps zero bytes inside the file. The buffer is copied before it is
	// freed, so callers own nothing but the string.
	out->assign(reinterpret_cast<const char *>(data), length);
	Z_Free(data);
	return true;
}

// Looks up a variable named on the running line. On nullptr the notice is already printed, so
// callers just give up on that name.
consvar_t *named_var(const char *name)
{
	consvar_t *var = CV_FindVarForLine(name);
	if (!var)
		CONS_Alert(ALERT_NOTICE, "%s is not a cvar\n", name);
	return var;
}

void COM_Alias_f()
{
	if (COM_Argc() < 3)
	{
		CONS_Printf("alias <name> <command>: create a shortcut command that executes other command(s)\n");
		return;
	}
	// A single token after the name is taken as parsed; with more tokens the raw text is used
	// instead, since joining tokens would lose its quoting.
	if (COM_Argc() == 3)
		return COM_DefineAlias(COM_Argv(1), COM_Argv(2));
	// The raw rest of the line after the name, quotes and semicolons as typed.
	const char *args = COM_Args();
	size_t len = std::strlen(args);
	// For "alias hi say hello" the raw text is "hi say hello": pos starts at 2, finds the blank
	// there, and the command begins at 3, "say hello". The walk to the next blank covers a name
	// that is longer as typed than as parsed, such as one in quotes. The min keeps pos inside the
	// text.
	size_t pos = std::min(std::strlen(COM_Argv(1)), len);
	while (pos < len && args[pos] != ' ' && args[pos] != '\t')
		pos++;
	COM_DefineAlias(COM_Argv(1), pos < len ? args + pos + 1 : "");
}

void COM_Echo_f()
{
	std::string text;
	for (size_t i = 1; i < COM_Argc(); i++)
		text.append(COM_Argv(i)).append(" ");
	CONS_Printf("%s\n", text.c_str());
}

void COM_CEcho_f()
{
	std::string text;
	for (size_t i = 1; i < COM_Argc(); i++)
	{
		if (i > 1)
			text += ' ';
		text += COM_Argv(i);
	}
	if (text.size() > MAX_CECHO)
		text.resize(MAX_CECHO);
	con_hooks.cecho(text.c_str());
}

void COM_CEchoFlags_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("cechoflags <flags>: set CEcho flags, prepend with 0x to use hexadecimal\n");
		return;
	}
	const char *arg = COM_Argv(1);
	// Only a lowercase "0x" selects hexadecimal; "0X1F" goes to atoi, which stops at the X and
	// gives 0.
	con_hooks.cecho_flags(!std::strncmp(arg, "0x", 2) ? axtoi(arg + 2) : std::atoi(arg));
}

void COM_CEchoDuration_f()
{
	if (COM_Argc() > 1)
		con_hooks.cecho_duration(std::atoi(COM_Argv(1)));
}

void COM_Exec_f()
{
	// One option at most fits beside the file name, so -noerror and -silent cannot be given
	// together.
	if (COM_Argc() < 2 || COM_Argc() > 3)
	{
		CONS_Printf("exec <filename>: run a script file\n");
		return;
	}
	std::string name = COM_Argv(1);
	bool noerror = COM_CheckParm("-noerror") != 0;
	bool silent = COM_CheckParm("-silent") != 0;
	std::string content;
	bool found = read_whole_file(name.c_str(), &content);
	// The name is first tried as it stands, then handed to the file search. The search works in
	// place: path holds the name going in and the found path coming out, hence the 1024 bytes
	// beyond the longest name. The length check keeps the copy inside the buffer, and the zero
	// fill ends the string.
	if (!found && name.size() <= MAX_EXEC_NAME)
	{
		char path[MAX_EXEC_NAME + 1 + 1024] = {};
		std::memcpy(path, name.c_str(), name.size());
		if (con_hooks.find_file(path, sizeof path))
			found = read_whole_file(path, &content);
	}
	if (!found)
	{
		if (!noerror)
			CONS_Printf("couldn't execute file %s\n", name.c_str());
		return;
	}
	// A file that runs itself, directly or through others, would recurse
	// until the stack is gone.
	static int32_t exec_depth = 0;
	if (exec_depth >= MAX_EXEC_DEPTH)
	{
		CONS_Alert(ALERT_WARNING, "Files run by exec nest too deeply, %s not run\n", name.c_str());
		return;
	}
	if (!silent)
		CONS_Printf("executing %s\n", name.c_str());
	// The lines run before the call below returns, so a nested exec comes back here with the
	// raised count; with 64 files running, the next is refused. The returns above all come before
	// the increment, which keeps the count balanced.
	exec_depth++;
	// A file run by a script line runs as the script's own lines.
	COM_ImmedExecuteBytes(content.data(), content.size(), COM_Flags() & COM_FROMLUA);
	exec_depth--;
}

// ---------------------------------------------------------------------------
// help

void print_closing_line(const char *tail)
{
	CONS_Printf("\x82\nCheck %s for more %s\n", HELP_SITE, tail);
}

// Carries the filter and the results through the untyped context pointer of COM_ForEachCommand.
struct listing_t
{
	const char *filter;
	std::string text;
	int32_t count;
};

void list_command_name(const char *name, void *context)
{
	auto *listing = static_cast<listing_t *>(context);
	// The match is case-sensitive and may lie anywhere in the name.
	if (listing->filter && !std::strstr(name, listing->filter))
		return;
	listing->text.append(name).append(" ");
	listing->count++;
}

// Lists variables and commands, only those whose names contain filter when given.
void print_listing(const char *filter)
{
	listing_t listing{filter, {}, 0};
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (!(var->flags & CV_NOSHOWHELP) && (!filter || std::strstr(var->name, filter)))
		{
			listing.text.append(var->name).append(" ");
			listing.count++;
		}
	CONS_Printf("\x82Variables:\n%s", listing.text.c_str());
	// Only the text starts afresh for the commands; the count runs on, so the total covers
	// variables and commands together.
	listing.text.clear();
	COM_ForEachCommand(list_command_name, &listing);
	CONS_Printf("\x82\nCommands:\n%s", listing.text.c_str());
	print_closing_line("or type help <command or variable>");
	CONS_Debug(DBG_GAMELOGIC, filter ? "\x87Total : %d\n" : "\x82Total : %d\n", listing.count);
}

void print_row(const consvar_t *var, const CV_PossibleValue_t &row)
{
	// CV_FLOAT rows hold 16.16 numbers: 98304 is shown as 1.500000.
	if (var->flags & CV_FLOAT)
		CONS_Printf("  %-2f : %s\n", row.value / 65536.0, row.name);
	else
		CONS_Printf("  %-2d : %s\n", row.value, row.name);
}

void print_var_help(const consvar_t *var)
{
	CONS_Printf("\x82Variable %s:\n", var->name);
	std::string flags = "  flags :";
	if (var->flags & CV_SAVE)
		flags += "AUTOSAVE ";
	if (var->flags & CV_FLOAT)
		flags += "FLOAT ";
	if (var->flags & CV_NETVAR)
		flags += "NETVAR ";
	if (var->flags & CV_CALL)
		flags += "ACTION ";
	if (var->flags & CV_CHEAT)
		flags += "CHEAT ";
	CONS_Printf("%s\n", flags.c_str());

	const CV_PossibleValue_t *table = var->PossibleValue;
	const CV_PossibleValue_t *listed = nullptr; // the rows printed one by one
	if (table)
	{
		CONS_Printf(" Possible values:\n");
		// The shared tables are recognised by address, not content; a separate table with the same
		// rows is printed row by row. For these three, listed stays nullptr and both row loops
		// below do nothing.
		if (table == CV_YesNo)
			CONS_Printf("  Yes or No (On or Off, True or False, 1 or 0)\n");
		else if (table == CV_OnOff)
			CONS_Printf("  On or Off (Yes or No, True or False, 1 or 0)\n");
		else if (table == CV_TrueFalse)
			CONS_Printf("  True or False (On or Off, Yes or No, 1 or 0)\n");
		else if (table[0].name && !strcasecmp(table[0].name, "MIN"))
		{
			if (var->flags & CV_FLOAT)
			{
				double low = static_cast<float>(table[0].value / 65536.0f);
				double high = static_cast<float>(table[1].value / 65536.0f);
				CONS_Printf("  range from %s to %s\n", decimal_text(low).c_str(), decimal_text(high).c_str());
			}
			else
				CONS_Printf("  range from %d to %d\n", table[0].value, table[1].value);
			// Rows after MIN and MAX are named values of their own, so they are still listed one
			// by one.
			listed = table + 2;
		}
		else
			listed = table;
		for (const CV_PossibleValue_t *row = listed; row && row->name; row++)
			print_row(var, *row);
	}

	const char *current = nullptr;
	// The loop does not stop at a match, so of two rows with the same value the later name is
	// shown. Without a match the variable's string is used, and its number only when there is no
	// string.
	for (const CV_PossibleValue_t *row = listed; row && row->name; row++)
		if (row->value == var->value)
			current = row->name;
	if (!current)
		current = var->string;
	if (current)
		CONS_Printf(" Current value: %s\n", CV_ShownValue(var, current));
	else
		CONS_Printf(" Current value: %d\n", var->value);
	if (var->revertstring && var->string && std::strcmp(var->revertstring, var->string))
		CONS_Printf(" Value before netgame: %s\n", CV_ShownValue(var, var->revertstring));
}

void COM_Help_f()
{
	if (COM_Argc() < 2)
		return print_listing(nullptr);
	const char *name = COM_Argv(1);
	// A variable is looked for first, so it hides a command of the same name. Only when neither
	// matches does the name become a search filter.
	if (consvar_t *var = CV_FindVarForLine(name))
		return print_var_help(var);
	// Commands only by their exact name.
	if (COM_CommandNamedExactly(name))
	{
		CONS_Printf("\x82"
					"Command %s:\n",
			name);
		CONS_Printf("  help is not available for commands");
		print_closing_line((std::string("or try typing ") + name + " without arguments").c_str());
		return;
	}
	CONS_Printf("No exact match, searching...\n");
	print_listing(name);
}

// ---------------------------------------------------------------------------
// toggle, add, choose, chooseweighted, reset

void COM_Toggle_f()
{
	size_t argc = COM_Argc();
	// A single value is refused because there would be nothing to cycle between.
	if (argc == 1 || argc == 3)
	{
		CONS_Printf("Toggle <cvar_name>: Toggle the value of a cvar\n");
		CONS_Printf("Toggle <cvar_name> <value1> <value2>...: Cycle along a set of values\n");
		return;
	}
	consvar_t *var = named_var(COM_Argv(1));
	if (!var)
		return;
	if (argc == 2)
	{
		if (var->PossibleValue != CV_YesNo && var->PossibleValue != CV_OnOff)
		{
			CONS_Alert(ALERT_NOTICE, "%s is not a boolean value\n", COM_Argv(1));
			return;
		}
		var->flags |= CV_SHOWMODIFONETIME;
		CV_AddValue(var, 1);
		return;
	}
	var->flags |= CV_SHOWMODIFONETIME;
	// The last value is not compared, since its successor is the first one, set after the loop.
	// With "toggle v 1 2 3", a current 2 matches and sets 3; a current 3, or anything unlisted,
	// falls through to 1. The first match wins, so in "a b a c" the c is never reached.
	for (size_t i = 2; i + 1 < argc; i++)
	{
		const char *listed = COM_Argv(i);
		bool match;
		if (var->PossibleValue)
		{
			const char *row = listed;
			int32_t number;
			// Values the table cannot resolve are skipped. A resolved row name is compared with
			// the variable's string; without one, the numbers are compared.
			if (!CV_CompleteValue(var, &row, &number))
				continue;
			match = row ? !strcasecmp(row, var->string) : number == var->value;
		}
		else
			match = !strcasecmp(listed, var->string);
		if (match)
		{
			// Copy: setting the variable may run lines that replace the tokens.
			std::string next = COM_Argv(i + 1);
			return CV_Set(var, next.c_str());
		}
	}
	std::string first = COM_Argv(2);
	CV_Set(var, first.c_str());
}

void COM_Add_f()
{
	if (COM_Argc() != 3)
	{
		CONS_Printf("Add <cvar_name> <value>: Add to the value of a cvar. Negative values work too!\n");
		return;
	}
	consvar_t *var = named_var(COM_Argv(1));
	if (!var)
		return;
	if (var->flags & CV_FLOAT)
	{
		// Beyond the 16.16 range the sum is held at its ends (the variable
		// clamps there anyway); nor may a huge amount or "nan" reach the
		// conversion to a whole number, which is undefined for them.
		double amount = std::atof(COM_Argv(2));
		// This test must come before the clamp, which would let nan through, as every comparison
		// with it is false.
		if (std::isnan(amount))
			return;
		// 65536 either way is enough to cross the whole 16.16 range, so this limit never changes
		// the held result.
		amount = std::clamp(amount, -65536.0, 65536.0);
		float n = static_cast<float>(var->value) / 65536.0f + static_cast<float>(amount);
		CV_Set(var, decimal_text(std::clamp(n, -32767.0f, 32767.0f)).c_str());
	}
	else
		CV_AddValue(var, std::atoi(COM_Argv(2)));
}

// Queues a command line with the script flag of the line running now, so that
// a script's choice cannot reach what is closed to scripts.
void queue_as_this_line(const char *text)
{
	// The buffer adds no line end itself, so one is queued separately with the same flag. The line
	// runs after everything already queued, not at once.
	COM_BufAddTextEx(text, COM_Flags() & COM_FROMLUA);
	COM_BufAddTextEx("\n", COM_Flags() & COM_FROMLUA);
}

void COM_Choose_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("choose <option1> [<option2>] [<option3>] [...]: Picks a command at random\n");
		return;
	}
	// Token 0 is the command itself, so options count from 1: three options give an argc of 4, and
	// a key of 0 to 2 becomes 1 to 3.
	int32_t choice = M_RandomKey(static_cast<int32_t>(COM_Argc() - 1)) + 1;
	queue_as_this_line(COM_Argv(static_cast<size_t>(choice)));
}

void COM_ChooseWeighted_f()
{
	if (COM_Argc() <= 2)
	{
		CONS_Printf("chooseweighted <option1> <weight1> [<option2> <weight2>] [<option3> <weight3>] [...]: "
					"Picks a command with weighted randomization\n");
		return;
	}
	// Options sit at odd tokens and their weights at the even ones after them. The division drops
	// a last option without a weight.
	size_t pairs = std::min((COM_Argc() - 1) / 2, MAX_WEIGHTED_PAIRS);
	int64_t total = 0;
	for (size_t p = 0; p < pairs; p++)
		total += std::atoi(COM_Argv(2 + p * 2));
	if (pairs == 0 || total <= 0)
		return;
	// With weights 1 and 3 the total is 4: r = 1 reaches 0 at the first option, while 2 to 4
	// become 1 to 3 and end at the second, giving odds of 1 to 3. An option of weight 0 is never
	// picked, as r is still above 0 when it is tried. The 64-bit sum is capped because the range
	// takes 32-bit bounds.
	int64_t r = M_RandomRange(1, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
	for (size_t p = 0; p < pairs; p++)
	{
		r -= std::atoi(COM_Argv(2 + p * 2));
		if (r <= 0)
		{
			queue_as_this_line(COM_Argv(1 + p * 2));
			return;
		}
	}
}

void COM_Reset_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("reset <cvar1> [cvar2] [...]: Resets a cvar to its default value\n");
		return;
	}
	// Copy the names: a change handler may run lines that replace the tokens.
	std::vector<std::string> names;
	for (size_t i = 1; i < COM_Argc(); i++)
		names.emplace_back(COM_Argv(i));
	for (const std::string &name : names)
	{
		consvar_t *var = named_var(name.c_str());
		if (!var)
			continue;
		CV_Set(var, var->defaultvalue);
		// Setting may be refused or sent to the server instead of taking effect here, so the line
		// is printed only if the default is now in place.
		if (!strcasecmp(var->string, var->defaultvalue))
			CONS_Printf("%s = %s\n", var->name, var->string);
	}
}
} // namespace

bool COM_BufAddFile(const char *path)
{
	std::string content;
	// Unlike exec, this tries only the path given, without a file search.
	if (!path || !read_whole_file(path, &content))
	{
		CONS_Printf("couldn't execute file %s\n", path ? path : "");
		return false;
	}
	CONS_Printf("executing %s\n", path);
	// Ends a last line that has no line end, which would otherwise join with whatever is queued
	// next.
	content += '\n';
	COM_BufAddText(content.c_str());
	return true;
}

// Results of COM_AddCommand are not looked at, so this has to run before a script can take one of
// these names.
void COM_RegisterBuiltins()
{
	COM_AddCommand("alias", COM_Alias_f);
	COM_AddCommand("echo", COM_Echo_f);
	COM_AddCommand("cecho", COM_CEcho_f);
	COM_AddCommand("cechoflags", COM_CEchoFlags_f);
	COM_AddCommand("cechoduration", COM_CEchoDuration_f);
	COM_AddCommand("exec", COM_Exec_f);
	COM_AddCommand("wait", COM_Wait_f);
	COM_AddDebugCommand("help", COM_Help_f);
	COM_AddCommand("toggle", COM_Toggle_f);
	COM_AddCommand("add", COM_Add_f);
	COM_AddCommand("choose", COM_Choose_f);
	COM_AddCommand("chooseweighted", COM_ChooseWeighted_f);
	COM_AddCommand("reset", COM_Reset_f);
}
