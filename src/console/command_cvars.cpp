// Console variables: registration, value resolution, the change path, stepping and cheats.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "console/command_internal.h"
#include "console/console.h"
#include "console/cvar_shown.h"
#include "console/cvars.h"
#include "console/cv_netvars.h"
#include "console/con_hooks.h"
#include "core/host_hooks.h"
#include "core/m_misc.h"
#include "core/platform_hooks.h"
#include "core/z_zone.h"

const CV_PossibleValue_t CV_OnOff[] = {{0, "Off"}, {1, "On"}, {0, nullptr}};
const CV_PossibleValue_t CV_YesNo[] = {{0, "No"}, {1, "Yes"}, {0, nullptr}};
const CV_PossibleValue_t CV_TrueFalse[] = {{0, "False"}, {1, "True"}, {0, nullptr}};
const CV_PossibleValue_t CV_Unsigned[] = {{0, "MIN"}, {999999999, "MAX"}, {0, nullptr}};
const CV_PossibleValue_t CV_Natural[] = {{1, "MIN"}, {999999999, "MAX"}, {0, nullptr}};
const CV_PossibleValue_t kartspeed_cons_t[] = {{-1, "Auto Gear"}, {0, "Gear 1"}, {1, "Gear 2"}, {2, "Gear 3"},
	{0, nullptr}};
const CV_PossibleValue_t dummykartspeed_cons_t[] = {{0, "Gear 1"}, {1, "Gear 2"}, {2, "Gear 3"}, {0, nullptr}};
const CV_PossibleValue_t gpdifficulty_cons_t[] = {{0, "Relaxed"}, {1, "Intense"}, {2, "Vicious"}, {3, "Master"},
	{0, nullptr}};

consvar_t *consvar_vars = nullptr;
bool execversion_enabled = false;

consvar_t cv_cheats = UnsavedNetVar.name("cheats")
						  .defaultvalue("Off")
						  .values(CV_OnOff)
						  .onchange_noinit(CV_CheatsChanged)
						  .list(cvlist_command);
consvar_t cv_execversion = Server.name("execversion")
							   .defaultvalue("1")
							   .values(CV_Unsigned)
							   .onchange(CV_EnforceExecVersion)
							   .dont_save()
							   .no_lua()
							   .list(cvlist_execversion);

namespace
{
constexpr int32_t NOT_A_NUMBER = INT32_MIN;
constexpr size_t NETVAR_PAYLOAD_AREA = 136;

// Every listed variable by name, so that a console line finds its variable
// without walking the whole list.
std::unordered_map<std::string, consvar_t *, NameHash, NameEqual> var_index;

bool is_named(const consvar_t *var, const char *name)
{
	return var->name && !strcasecmp(var->name, name);
}

bool is_forceskin(const consvar_t *var)
{
	return is_named(var, "forcecharacter");
}

bool is_playercolor(const consvar_t *var)
{
	return is_named(var, "color") || is_named(var, "color2") || is_named(var, "color3") || is_named(var, "color4");
}

// The integer reading of a text, as the standard conversion reads it; a
// number beyond 32 bits is held at the nearest end rather than cut to its low
// bits, which would turn a huge number into a small or negative one.
int32_t int_reading(const char *text)
{
	return static_cast<int32_t>(std::clamp<long>(std::strtol(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

int32_t fixed_reading(const char *text)
{
	double product = std::trunc(std::strtod(text, nullptr) * 65536.0);
	if (!(product >= INT32_MIN && product <= INT32_MAX))
		return product > 0 ? INT32_MAX : INT32_MIN;
	return static_cast<int32_t>(product);
}

// The number a text stands for, or NOT_A_NUMBER.
int32_t read_number(const consvar_t *var, const char *text)
{
	if (var->flags & CV_FLOAT)
	{
		double reading = std::strtod(text, nullptr);
		double product = std::trunc(reading * 65536.0);
		if ((reading == 0 && text[0] != '0') || !(product >= INT32_MIN && product <= INT32_MAX))
			return NOT_A_NUMBER;
		return static_cast<int32_t>(product);
	}
	int32_t n = int_reading(text);
	if (n == 0 && text[0] != '0')
		return NOT_A_NUMBER;
	return n;
}

bool is_boolean_table(const CV_PossibleValue_t *table)
{
	return table == CV_OnOff || table == CV_YesNo || table == CV_TrueFalse;
}

bool is_range_table(const CV_PossibleValue_t *table)
{
	return table[0].name && !strcasecmp(table[0].name, "MIN");
}

size_t count_rows(const CV_PossibleValue_t *table)
{
	size_t n = 0;
	while (table[n].name)
		n++;
	return n;
}

void set_decimal(consvar_t *var, int32_t number)
{
	char text[16];
	std::snprintf(text, sizeof text, "%d", number);
	CV_Set(var, text);
}

void print_set_line(const consvar_t *var)
{
	if (var->flags & (CV_SHOWMODIF | CV_SHOWMODIFONETIME))
		CONS_Printf("%s set to %s\n", var->name, CV_ShownValue(var, var->string));
	else if (debugfile)
	{
		std::fprintf(debugfile, "%s set to %s\n", var->name, CV_ShownValue(var, var->string));
		std::fflush(debugfile);
	}
}

// Keeps a value to apply after the network game (configuration-load mode on a client).
void keep_revert(consvar_t *var, const char *resolved, bool is_row)
{
	// A value set aside for the network game may still be the one shown: the
	// variable takes its block back instead of losing it under its string.
	if (var->revertowned && var->revertstring == var->string)
		var->ownedstring = var->revertstring;
	else if (var->revertowned)
		Z_Free(var->revertstring);
	var->revertstring = is_row ? const_cast<char *>(resolved) : Z_StrDup(resolved);
	var->revertowned = !is_row;
}

// The named-table row count, fewer while some choices are still locked.
size_t unlocked_rows(const CV_PossibleValue_t *table, size_t rows)
{
	bool hardspeed = con_hooks.unlocked(CON_UNLOCK_HARDSPEED);
	if (!hardspeed)
	{
		if (table == kartspeed_cons_t)
			return 3;
		if (table == dummykartspeed_cons_t || table == gpdifficulty_cons_t)
			return 2;
	}
	else if (table == gpdifficulty_cons_t && !con_hooks.unlocked(CON_UNLOCK_MASTER))
		return 3;
	return rows;
}

void step_range(consvar_t *var, int32_t amount)
{
	const CV_PossibleValue_t *table = var->PossibleValue;
	int32_t low = table[0].value, high = table[1].value;
	int32_t target = var->value + amount;
	size_t rows = count_rows(table);
	if (target >= low && target <= high)
		return set_decimal(var, target);
	for (size_t i = 2; i < rows; i++)
		if (table[i].value == target)
			return CV_Set(var, table[i].name);

	ptrdiff_t current = -1;
	for (size_t i = 2; i < rows; i++)
		if (table[i].value == var->value)
			current = static_cast<ptrdiff_t>(i);
	ptrdiff_t candidate;
	if (current >= 0)
		candidate = amount > 0 ? current + 1 : current - 1;
	else if (rows > 2)
		candidate = amount > 0 ? 2 : static_cast<ptrdiff_t>(rows) - 1;
	else
		candidate = -1;
	if (candidate >= 2 && candidate < static_cast<ptrdiff_t>(rows))
		CV_Set(var, table[candidate].name);
	else
		set_decimal(var, amount > 0 ? low : high);
}

void step_named(consvar_t *var, int32_t amount)
{
	const CV_PossibleValue_t *table = var->PossibleValue;
	size_t rows = unlocked_rows(table, count_rows(table));
	if (rows == 0)
		return;
	int64_t current = -1;
	for (size_t i = 0; i < count_rows(table); i++)
		if (table[i].value == var->value)
			current = static_cast<int64_t>(i);
	int64_t n = static_cast<int64_t>(rows);
	int64_t row = ((current + amount) % n + n) % n;
	CV_Set(var, table[row].name);
}

void step_forceskin(consvar_t *var, int32_t amount)
{
	int32_t start = var->value, n = start;
	do
	{
		n += amount;
		if (n < -1)
			n = con_hooks.skin_count() - 1;
		else if (n >= con_hooks.skin_count())
			n = -1;
	} while (n != start && !con_hooks.skin_usable(n));
	CV_SetValue(var, n);
}

void step_chooseskin(consvar_t *var, int32_t amount)
{
	const CV_PossibleValue_t *table = var->PossibleValue;
	if (!table)
		return;
	// One row at a time, wrapping at the table's end (row 254 at most); the
	// table is built at run time and may hold a single row.
	const int32_t rows = static_cast<int32_t>(std::min<size_t>(count_rows(table), 255));
	if (rows == 0)
		return;
	const int32_t last = rows - 1;
	int32_t row = var->value - 1;
	if (amount > 0)
		row = row >= 0 && row < last ? row + 1 : 0;
	else
		row = row > 0 && row <= last ? row - 1 : last;
	var->value = row + 1;
	var->string = table[row].name;
	if (var->func)
		var->func();
}

void step_playercolor(consvar_t *var, int32_t amount)
{
	const int32_t colors = con_hooks.color_count();
	if (colors < 2 || !var->PossibleValue)
		return;
	if (amount > 0)
		var->value = var->value < colors - 1 ? var->value + 1 : 1;
	else
		var->value = var->value >= 2 ? var->value - 1 : colors - 1;
	var->string = var->PossibleValue[var->value].name;
	if (var->func)
		var->func();
}

// Makes a resolved text the variable's string and number: the table's row
// when row_name is set, else a copy of the text read as a number.
void store_value(consvar_t *var, const char *text, const char *row_name, int32_t number)
{
	// Copy before releasing: the text may be the variable's own string.
	char *old = var->ownedstring;
	if (row_name)
	{
		var->ownedstring = nullptr;
		var->string = row_name;
		var->value = number;
	}
	else
	{
		var->ownedstring = Z_StrDup(text);
		var->string = var->ownedstring;
		if (is_forceskin(var))
			var->value = number;
		else if (var->flags & CV_FLOAT)
			var->value = fixed_reading(text);
		else
			var->value = int_reading(text);
	}
	if (old)
		Z_Free(old);
}

// Every registered variable in registration order, hidden ones included.
std::vector<consvar_t *> registered_vars;

// The registered network variables by id, hidden ones included; slot 0 is never used.
std::vector<consvar_t *> netvars_by_id(1, nullptr);
// The game's own network variables registered so far: each took the next of their ids in registration order.
std::size_t game_netvars_registered()
{
	return std::count_if(registered_vars.begin(), registered_vars.end(),
		[](const consvar_t *var) { return (var->flags & CV_NETVAR) && !(var->flags & CV_ADDEDBYLUA); });
}

// The next network id, 0 when none is left. The game's variables take theirs in their registration order from 1;
// an add-on's come after every network variable the game declares, whenever the add-on loads, so that a machine
// that loaded it at start-up (before the game registered its own) numbers them as one that added it later. A
// game variable declared after add-ons took the numbers beyond it gets the next free one.
uint16_t next_netid(const consvar_t *var)
{
	const uint16_t highest = CV_HighestNetId();
	if (var->flags & CV_ADDEDBYLUA)
	{
		const uint32_t id = std::max(highest, CV_DeclaredNetVarCount()) + 1u;
		return id > UINT16_MAX ? 0 : static_cast<uint16_t>(id);
	}
	const std::size_t id = game_netvars_registered() + 1;
	if (id > UINT16_MAX)
		return 0;
	if (id >= netvars_by_id.size() || !netvars_by_id[id])
		return static_cast<uint16_t>(id);
	return highest == UINT16_MAX ? 0 : static_cast<uint16_t>(highest + 1);
}

// False, with the variable left unregistered, when no id is left for an add-on's network variable; the game's own
// running out of ids is fatal.
bool take_netid(consvar_t *var)
{
	const uint16_t id = next_netid(var);
	if (!id)
	{
		if (!(var->flags & CV_ADDEDBYLUA))
			Platform_Error("Way too many netvars");
		CONS_Alert(ALERT_WARNING, "Way too many netvars\n");
		return false;
	}
	var->netid = id;
	if (netvars_by_id.size() <= id)
		netvars_by_id.resize(static_cast<size_t>(id) + 1, nullptr);
	netvars_by_id[id] = var;
	return true;
}

// Puts the default back without a word, a hook or a handler; true when the
// value moved. A value set aside for after a network game is dropped.
bool restore_default(consvar_t *var)
{
	const bool was_default = var->string && !std::strcmp(var->string, var->defaultvalue);
	const int32_t old_value = var->value;
	const char *row_name = var->defaultvalue;
	int32_t number = 0;
	if (!CV_CompleteValue(var, &row_name, &number))
		row_name = nullptr;
	store_value(var, var->defaultvalue, row_name, number);
	if (var->revertowned)
		Z_Free(var->revertstring);
	var->revertstring = nullptr;
	var->revertowned = 0;
	var->changed = 0;
	var->flags &= ~(CV_MODIFIED | CV_SHOWMODIFONETIME);
	return !was_default || var->value != old_value;
}
} // namespace

// ---------------------------------------------------------------------------
// Registration and lookup

void CV_SetChangeHandler(consvar_t &var, void (*handler)())
{
	var.func = handler;
}

void CV_RegisterVar(consvar_t *var)
{
	// A script's variable never takes one of the game's names, also before the game registers it.
	const bool script = var->flags & CV_ADDEDBYLUA;
	if (CV_FindVarAny(var->name) || (script && CV_IsGameVarName(var->name)))
	{
		CONS_Printf("Variable %s is already defined\n", var->name);
		return;
	}
	if (COM_CommandExists(var->name) || (script && COM_IsGameCommandName(var->name)))
	{
		CONS_Printf("%s is a command name\n", var->name);
		return;
	}
	if ((var->flags & CV_NETVAR) && !take_netid(var))
		return;
	registered_vars.push_back(var);
	if (!(var->flags & CV_HIDDEN))
	{
		var->next = consvar_vars;
		consvar_vars = var;
		var_index.emplace(var->name, var);
	}
	var->string = nullptr;
	var->ownedstring = nullptr;
	var->revertowned = 0;
	var->revertstring = nullptr;
	var->changed = 0;
	if (var->flags & CV_NOINIT)
		var->flags &= ~CV_CALL;
	Setvalue(var, var->defaultvalue, false);
	var->flags &= ~CV_MODIFIED;
	if (var->flags & CV_NOINIT)
		var->flags |= CV_CALL;
}

// Every id given has its slot in the table.
uint16_t CV_HighestNetId()
{
	return static_cast<uint16_t>(netvars_by_id.size() - 1);
}

consvar_t *CV_FindNetVar(uint16_t netid)
{
	consvar_t *var = netid < netvars_by_id.size() ? netvars_by_id[netid] : nullptr;
	return var && !(var->flags & CV_HIDDEN) ? var : nullptr;
}

consvar_t *CV_FindVarAny(const char *name)
{
	auto it = var_index.find(std::string_view(name));
	return it == var_index.end() ? nullptr : it->second;
}

consvar_t *CV_FindVar(const char *name)
{
	consvar_t *var = CV_FindVarAny(name);
	return var && !(var->flags & CV_NOSHOWHELP) ? var : nullptr;
}

consvar_t *CV_FindVarForLine(const char *name)
{
	consvar_t *var = CV_FindVar(name);
	if (var && (var->flags & CV_NOLUA) && (COM_Flags() & COM_FROMLUA))
		return nullptr;
	return var;
}

bool CV_IsGameVarName(const char *name)
{
	const consvar_t *var = CV_FindVarAny(name);
	if (var && !(var->flags & CV_ADDEDBYLUA))
		return true;
	return CV_IsDeclaredName(name) || con_hooks.game_name(name) == CON_NAME_SETTING;
}

bool CV_NameTakenByVar(const char *name)
{
	consvar_t *var = CV_FindVar(name);
	return var && var->string && var->string[0];
}

const char *CV_CompleteVar(const char *prefix, size_t skip)
{
	size_t len = std::strlen(prefix);
	if (!len)
		return nullptr;
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (!(var->flags & CV_NOSHOWHELP) && !std::strncmp(var->name, prefix, len) && skip-- == 0)
			return var->name;
	return nullptr;
}

bool CV_Command()
{
	consvar_t *var = CV_FindVarForLine(COM_Argv(0));
	if (!var)
		return false;
	if (COM_Argc() == 1)
	{
		CONS_Printf("\"%s\" is \"%s\" default is \"%s\"\n", var->name, CV_ShownValue(var, var->string),
			var->defaultvalue);
		return true;
	}
	CV_SetCVar(var, COM_Argv(1), false);
	var->changed = 1;
	return true;
}

// ---------------------------------------------------------------------------
// Resolving and committing values

int32_t CV_CompleteValue(consvar_t *var, const char **text, int32_t *value)
{
	const char *given = *text;
	if (is_forceskin(var))
	{
		int32_t skin = con_hooks.skin_by_name(given);
		*value = skin >= 0 && con_hooks.skin_usable(skin) ? skin : -1;
		*text = nullptr;
		return 1;
	}
	const CV_PossibleValue_t *table = var->PossibleValue;
	if (!table || !table[0].name)
		return 0;
	int32_t n = read_number(var, given);

	auto accept = [&](const CV_PossibleValue_t &row) {
		*text = row.name;
		*value = row.value;
		return 1;
	};

	if (is_range_table(table))
	{
		for (size_t i = 2; table[i].name; i++)
			if (n == table[i].value || !strcasecmp(table[i].name, given))
				return accept(table[i]);
		if (n == NOT_A_NUMBER)
		{
			if (!strcasecmp(given, "MIN"))
				return accept(table[0]);
			if (!strcasecmp(given, "MAX"))
				return accept(table[1]);
			return 0;
		}
		if (n < table[0].value)
			return accept(table[0]);
		if (n > table[1].value)
			return accept(table[1]);
		*text = nullptr;
		*value = n;
		return 1;
	}

	for (size_t i = 0; table[i].name; i++)
		if (!strcasecmp(table[i].name, given))
			return accept(table[i]);
	if (n != NOT_A_NUMBER)
	{
		for (size_t i = 0; table[i].name; i++)
			if (table[i].value == n)
				return accept(table[i]);
	}
	else if (is_boolean_table(table))
	{
		int32_t meaning = -1;
		if (!strcasecmp(given, "on") || !strcasecmp(given, "yes") || !strcasecmp(given, "true"))
			meaning = 1;
		else if (!strcasecmp(given, "off") || !strcasecmp(given, "no") || !strcasecmp(given, "false"))
			meaning = 0;
		for (size_t i = 0; meaning >= 0 && table[i].name; i++)
			if (table[i].value == meaning)
				return accept(table[i]);
	}
	return 0;
}

void Setvalue(consvar_t *var, const char *text, bool stealth)
{
	if ((var->flags & CV_CHEAT) && !CV_CheatsEnabled())
	{
		if (strcasecmp(text, var->defaultvalue))
			CONS_Printf("This cannot be used without cheats enabled.\n");
		text = var->defaultvalue;
	}

	const char *row_name = text;
	int32_t number = 0;
	if (!CV_CompleteValue(var, &row_name, &number))
	{
		row_name = nullptr;
		if (var->PossibleValue)
		{
			CONS_Printf("\"%s\" is not a possible value for \"%s\"\n", text, var->name);
			if (text == var->defaultvalue)
				Platform_Error("Variable %s default value \"%s\" is not a possible value\n", var->name, text);
			return;
		}
	}

	if (!host_hooks.server() && execversion_enabled)
	{
		keep_revert(var, row_name ? row_name : text, row_name != nullptr);
		return;
	}

	store_value(var, text, row_name, number);

	print_set_line(var);
	var->flags &= ~CV_SHOWMODIFONETIME;
	var->flags |= CV_MODIFIED;
	con_hooks.var_changed(var);
	if (!stealth && (var->flags & CV_CALL) && var->func)
		var->func();
}

size_t CV_BuildNetVarPayload(const consvar_t *var, const char *text, bool stealth, uint8_t *out, size_t outsize)
{
	size_t len = std::strlen(text);
	if (len + 4 > outsize)
		return 0;
	out[0] = static_cast<uint8_t>(var->netid & 0xFF);
	out[1] = static_cast<uint8_t>(var->netid >> 8);
	std::memcpy(out + 2, text, len + 1);
	out[len + 3] = stealth ? 1 : 0;
	return len + 4;
}

// May this machine change a network variable to this text?
static bool netvar_change_allowed(consvar_t *var, const char *text)
{
	if (!host_hooks.server() && !host_hooks.local_admin())
	{
		CONS_Printf("Only the server or admin can change: %s %s\n", var->name, var->string);
		return false;
	}
	if (is_named(var, "encore") && !con_hooks.unlocked(CON_UNLOCK_ENCORE))
	{
		CONS_Printf("You haven't unlocked Encore Mode yet!\n");
		return false;
	}
	if (is_named(var, "gamespeed") && !con_hooks.unlocked(CON_UNLOCK_HARDSPEED) &&
		(!strcasecmp(text, "Gear 3") || int_reading(text) >= 2))
	{
		CONS_Printf("You haven't unlocked this yet!\n");
		return false;
	}
	if (is_forceskin(var) && strcasecmp(text, "None"))
	{
		int32_t skin = con_hooks.skin_by_name(text);
		if (skin < 0 || !con_hooks.skin_usable(skin))
		{
			CONS_Printf("Please provide a valid skin name (\"None\" disables).\n");
			return false;
		}
	}
	return true;
}

void CV_SetCVar(consvar_t *var, const char *text, bool stealth)
{
	if (!var || !text || !var->string)
		return;
	if (!strcasecmp(text, var->string))
		return;
	if (!(var->flags & CV_NETVAR))
	{
		if ((var->flags & CV_NOTINNET) && host_hooks.netgame())
		{
			CONS_Printf("This variable can't be changed while in netgame: %s %s\n", var->name, var->string);
			return;
		}
		return Setvalue(var, text, stealth);
	}
	if (!host_hooks.server() && execversion_enabled)
		return Setvalue(var, text, true);
	if (!netvar_change_allowed(var, text))
		return;
	if (host_hooks.netgame())
	{
		uint8_t payload[NETVAR_PAYLOAD_AREA];
		size_t length = CV_BuildNetVarPayload(var, text, stealth, payload, sizeof payload);
		if (!length)
		{
			CONS_Alert(ALERT_WARNING, "The value for %s is too long to send\n", var->name);
			return;
		}
		host_hooks.send_netvar(payload, length);
		return;
	}
	Setvalue(var, text, stealth);
}

void CV_Set(consvar_t *var, const char *text)
{
	CV_SetCVar(var, text, false);
}

void CV_StealthSet(consvar_t *var, const char *text)
{
	CV_SetCVar(var, text, true);
}

static void set_number(consvar_t *var, int32_t number, bool stealth)
{
	char text[64];
	if (is_forceskin(var))
		std::snprintf(text, sizeof text, "%s",
			number >= 0 && number < con_hooks.skin_count() ? con_hooks.skin_name(number) : "None");
	else
		std::snprintf(text, sizeof text, "%d", number);
	CV_SetCVar(var, text, stealth);
}

void CV_SetValue(consvar_t *var, int32_t value)
{
	set_number(var, value, false);
}

void CV_StealthSetValue(consvar_t *var, int32_t value)
{
	set_number(var, value, true);
}

void CV_AddValue(consvar_t *var, int32_t amount)
{
	if (amount == 0 || !var->string)
		return;
	if (is_named(var, "chooseskin"))
		return step_chooseskin(var, amount);
	if (is_playercolor(var))
		return step_playercolor(var, amount);
	if (is_forceskin(var))
		step_forceskin(var, amount);
	else if (!var->PossibleValue)
		set_decimal(var, var->value + amount);
	else if (is_range_table(var->PossibleValue))
		step_range(var, amount);
	else
	{
		if (!var->PossibleValue[0].name)
			return;
		step_named(var, amount);
	}
	var->changed = 1;
}

void CV_ResetAll()
{
	std::vector<consvar_t *> moved;
	for (consvar_t *var : registered_vars)
		if (restore_default(var))
			moved.push_back(var);
	execversion_enabled = false;
	CV_ResetNetVarLoading();
	// Every value is back before any handler runs, so a handler reads the
	// defaults of the others, as at start-up.
	for (consvar_t *var : moved)
		if ((var->flags & CV_CALL) && !(var->flags & CV_NOINIT) && var->func)
			var->func();
}

bool CV_IsSetToDefault(const consvar_t *var)
{
	return var->string && var->defaultvalue && !std::strcmp(var->string, var->defaultvalue);
}

void CV_ClearChangedFlags()
{
	for (consvar_t *var = consvar_vars; var; var = var->next)
		var->changed = 0;
}

// ---------------------------------------------------------------------------
// Cheats and configuration-load mode

bool CV_CheatsEnabled()
{
	return cv_cheats.value != 0;
}

void CV_CheatsChanged()
{
	if (cv_cheats.value)
	{
		con_hooks.cheats_on();
		return;
	}
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (var->flags & CV_CHEAT)
			CV_SetCVar(var, var->defaultvalue, false);
	cht_debug = 0;
	con_hooks.cheats_off();
}

void CV_CheaterWarning(uint8_t playernum, const char *text)
{
	const char *name = host_hooks.player_name(playernum);
	if (host_hooks.netgame() && name)
		CONS_Printf("\x85%s cheats:\x80 %s\n", name, text);
}

void CV_ToggleExecVersion(bool on)
{
	execversion_enabled = on;
}

void CV_EnforceExecVersion()
{
	if (!execversion_enabled)
		CV_StealthSetValue(&cv_execversion, 4);
}

// No variable is filtered by the configuration's version yet: every version
// since the first reads every saved setting as it is.
void CV_InitFilterVar() {}
