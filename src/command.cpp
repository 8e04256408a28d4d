/*
 * Queues console text and runs it piece by piece against a registry of named functions.
 * COM_BufExecute cuts com_text at semicolons and newlines and hands each piece to run_line, which
 * splits it into argv_tokens and calls the command named by the first token. Commands take no
 * parameters and read their words through COM_Argc and COM_Argv, so the tokens stay in place until
 * the next line is run.
 */
#include "command.h"

#include <string>
#include <strings.h>
#include <vector>

// Stand-in: the real console language has the full line grammar (quotes,
// comments, waits, aliases), the built-in commands and the console variables.
// This keeps only a name registry and whitespace-split lines.

struct conscommand_t
{
	// Only the pointer is stored, so the text must outlive the registry entry.
	const char *name;
	com_func_t function;
	int32_t flags;
};

static std::vector<conscommand_t> commands;
static std::string com_text;
static std::vector<std::string> argv_tokens;

conscommand_t *COM_AddCommand(const char *name, com_func_t func)
{
	commands.push_back({name, func, 0});
	return &commands.back();
}

void COM_AddDebugCommand(const char *name, com_func_t func)
{
	commands.push_back({name, func, 1});
}

size_t COM_Argc() { return argv_tokens.size(); }
const char *COM_Argv(size_t i) { return i < argv_tokens.size() ? argv_tokens[i].c_str() : ""; }
const char *COM_Args() { return nullptr; }

size_t COM_CheckParm(const char *word)
{
	// Starts after the command name, which leaves 0 free to mean "not found".
	for (size_t i = 1; i < argv_tokens.size(); i++)
		if (!strcasecmp(argv_tokens[i].c_str(), word))
			return i;
	return 0;
}

void COM_BufAddTextEx(const char *text, int32_t) { com_text += text; }
void COM_BufInsertTextEx(const char *text, int32_t) { com_text.insert(0, text); }

static void run_line(const std::string &line)
{
	argv_tokens.clear();
	size_t i = 0;
	while (i < line.size())
	{
		// The cast keeps bytes above 0x7F, negative where char is signed, from counting as blanks.
		while (i < line.size() && (unsigned char)line[i] <= ' ')
			i++;
		size_t start = i;
		while (i < line.size() && (unsigned char)line[i] > ' ')
			i++;
		if (i > start)
			argv_tokens.push_back(line.substr(start, i - start));
	}
	if (argv_tokens.empty())
		return;
	// Searching backwards lets the newest registration of a name win.
	for (auto it = commands.rbegin(); it != commands.rend(); ++it)
		if (!strcasecmp(it->name, argv_tokens[0].c_str()))
			return it->function();
}

void COM_BufExecute()
{
	while (!com_text.empty())
	{
		size_t end = com_text.find_first_of(";\n");
		std::string line = com_text.substr(0, end);
		// The line is removed before it runs, so text a command inserts at the front is executed
		// next.
		com_text.erase(0, end == std::string::npos ? std::string::npos : end + 1);
		run_line(line);
	}
}

void COM_BufTicker() { COM_BufExecute(); }
void COM_Init() {}

// Work in progress: the full console language follows.
CV_PossibleValue_t CV_OnOff[] = {{0, "Off"}, {1, "On"}, {0, nullptr}};
CV_PossibleValue_t CV_YesNo[] = {{0, "No"}, {1, "Yes"}, {0, nullptr}};
CV_PossibleValue_t CV_TrueFalse[] = {{0, "False"}, {1, "True"}, {0, nullptr}};
CV_PossibleValue_t CV_Unsigned[] = {{0, "MIN"}, {999999999, "MAX"}, {0, nullptr}};
CV_PossibleValue_t CV_Natural[] = {{1, "MIN"}, {999999999, "MAX"}, {0, nullptr}};
CV_PossibleValue_t kartspeed_cons_t[] = {{-1, "Auto Gear"}, {0, "Gear 1"}, {1, "Gear 2"}, {2, "Gear 3"}, {0, nullptr}};
CV_PossibleValue_t dummykartspeed_cons_t[] = {{0, "Gear 1"}, {1, "Gear 2"}, {2, "Gear 3"}, {0, nullptr}};
CV_PossibleValue_t gpdifficulty_cons_t[] = {{0, "Relaxed"}, {1, "Intense"}, {2, "Vicious"}, {3, "Master"}, {0, nullptr}};
consvar_t *consvar_vars;
uint16_t consvar_number_of_netids;
bool execversion_enabled;
consvar_t cv_cheats, cv_execversion;
void CV_RegisterVar(consvar_t *) {}
