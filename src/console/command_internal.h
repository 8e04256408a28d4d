// Shared between the parts of the console language; not for other modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <strings.h>

#include "console/command.h"
#include "console/con_display.h"

// Case-insensitive hashing and comparison of names for the lookup indexes.
struct NameHash
{
	using is_transparent = void;
	size_t operator()(std::string_view name) const
	{
		uint64_t hash = 1469598103934665603ull;
		for (char c : name)
		{
			unsigned char lower = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
			hash = (hash ^ lower) * 1099511628211ull;
		}
		return static_cast<size_t>(hash);
	}
};

struct NameEqual
{
	using is_transparent = void;
	bool operator()(std::string_view a, std::string_view b) const
	{
		return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
	}
};

// Runs the line that is tokenised as a variable line; false when its first
// token names no variable that the line may reach.
bool CV_Command();
// True when a listed, reachable variable with a text holds the name.
bool CV_NameTakenByVar(const char *name);
// A listed variable with this name, CV_NOSHOWHELP ones included.
consvar_t *CV_FindVarAny(const char *name);
// The listed network variable holding the id; nullptr for none (a hidden one holds its id but is never found).
consvar_t *CV_FindNetVar(uint16_t netid);
// True when the name is one of the variables declared into a list, registered yet or not.
bool CV_IsDeclaredName(const char *name);
// How many of the variables declared into lists are network variables.
uint16_t CV_DeclaredNetVarCount();
// Lookup as the console's commands do it: not CV_NOSHOWHELP, and not CV_NOLUA
// for a line queued by a script.
consvar_t *CV_FindVarForLine(const char *name);

// True when a command has exactly this name (case matters).
bool COM_CommandNamedExactly(const char *name);
void COM_DefineAlias(const char *name, const char *value);
// Runs every line of the text at once; each carries the given flags on top
// of those of its entry markers.
void COM_ImmedExecuteBytes(const char *text, size_t len, int32_t flags);
void COM_RegisterBuiltins();
int32_t COM_WaitCount();
