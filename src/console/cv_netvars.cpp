/*
 * Carries the values of CV_NETVAR variables between machines and into replays: single changes
 * arrive at Got_NetVar, while whole snapshots are written by CV_SaveVars and applied by
 * CV_LoadVars. A record is an identifier (a 16-bit netid on the network, the name in a replay),
 * the value as zero-terminated text and a stealth byte; a snapshot starts with a 16-bit record
 * count. Snapshots hold only values that differ from the default, so a load first resets the
 * variables. Values a load sets aside wait in the variables themselves until CV_RevertNetVars
 * brings them back.
 */
#include "console/cv_netvars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/command.h"
#include "console/command_internal.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "core/m_misc.h"
#include "core/z_zone.h"

// True while CV_LoadVars applies a snapshot; Got_NetVar then accepts a change from any player.
bool serverloading = false;

void CV_ResetNetVarLoading()
{
	serverloading = false;
}

namespace
{
const char *player_name(int32_t playernum)
{
	const char *name = host_hooks.player_name(playernum);
	return name ? name : "?";
}

// Reads a zero-terminated text that ends before end; nullptr when it does not.
const char *read_text(const uint8_t **p, const uint8_t *end)
{
	// The search stops at end, so a text without its zero byte is never read past the data; on
	// failure *p stays where it was.
	const uint8_t *start = *p;
	const void *zero = std::memchr(start, 0, static_cast<size_t>(end - start));
	if (!zero)
		return nullptr;
	*p = static_cast<const uint8_t *>(zero) + 1;
	return reinterpret_cast<const char *>(start);
}

bool read_u16(const uint8_t **p, const uint8_t *end, uint16_t *out)
{
	if (end - *p < 2)
		return false;
	*out = static_cast<uint16_t>((*p)[0] | (*p)[1] << 8);
	*p += 2;
	return true;
}

bool read_u8(const uint8_t **p, const uint8_t *end, uint8_t *out)
{
	if (end - *p < 1)
		return false;
	*out = **p;
	*p += 1;
	return true;
}

// Moves the current text, and the duty to free it, to revertstring. A second load before
// CV_RevertNetVars finds revertstring filled and leaves it, so the value kept is the one from
// before the first load.
void set_aside(consvar_t *var)
{
	if (var->revertstring)
		return;
	var->revertstring = const_cast<char *>(var->string);
	var->revertowned = var->ownedstring != nullptr;
	var->ownedstring = nullptr;
}

// Writes all of the bytes or none; *p moves only on success.
bool put(uint8_t **p, const uint8_t *end, const void *bytes, size_t length)
{
	if (static_cast<size_t>(end - *p) < length)
		return false;
	std::memcpy(*p, bytes, length);
	*p += length;
	return true;
}
} // namespace

// Returns null for two kinds of failure: a record cut short also sets *p to null, while an unknown
// netid leaves *p just after the record, so reading can go on.
consvar_t *ReadNetVar(const uint8_t **p, const uint8_t *end, const char **text, uint8_t *stealth)
{
	uint16_t netid = 0;
	const char *value = nullptr;
	if (!read_u16(p, end, &netid) || !(value = read_text(p, end)) || !read_u8(p, end, stealth))
	{
		*p = nullptr;
		return nullptr;
	}
	consvar_t *var = CV_FindNetVar(netid);
	if (!var)
	{
		CONS_Alert(ALERT_WARNING, "Netvar not found with netid %hu\n", netid);
		return nullptr;
	}
	if (debugfile)
	{
		std::fprintf(debugfile, "Netvar received: %s [netid=%d] value %s\n", var->name, netid,
			CV_ShownValue(var, value));
		std::fflush(debugfile);
	}
	*text = value;
	return var;
}

consvar_t *ReadDemoVar(const uint8_t **p, const uint8_t *end, const char **text, uint8_t *stealth)
{
	const char *name = nullptr;
	const char *value = nullptr;
	if (!(name = read_text(p, end)) || !(value = read_text(p, end)) || !read_u8(p, end, stealth))
	{
		*p = nullptr;
		return nullptr;
	}
	// A replay may set the game's shared rules, never the viewer's own settings.
	consvar_t *var = nullptr;
	for (consvar_t *v = consvar_vars; v && !var; v = v->next)
		if (!strcasecmp(v->name, name) && (v->flags & CV_NETVAR))
			var = v;
	if (!var)
	{
		CONS_Alert(ALERT_WARNING, "Netvar not found with name %s\n", name);
		return nullptr;
	}
	*text = value;
	return var;
}

void Got_NetVar(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	if (playernum != host_hooks.server_player() && !host_hooks.is_admin(playernum) && !serverloading)
	{
		CONS_Alert(ALERT_WARNING, "Illegal netvar command received from %s\n", player_name(playernum));
		if (host_hooks.server())
			host_hooks.reject_sender(playernum);
		// Skip the record without looking the variable up.
		uint16_t netid;
		uint8_t stealth;
		// Leaves *p at whatever follows the record; a record cut short gives no such position, so
		// the remaining bytes are dropped.
		if (!read_u16(p, end, &netid) || !read_text(p, end) || !read_u8(p, end, &stealth))
			*p = end;
		return;
	}
	const char *text = nullptr;
	uint8_t stealth = 0;
	const uint8_t *cursor = *p;
	consvar_t *var = ReadNetVar(&cursor, end, &text, &stealth);
	*p = cursor ? cursor : end;
	if (!var)
		return;
	// The text lives in the command's bytes; keep a copy while handlers run.
	std::string received = text;
	Setvalue(var, received.c_str(), stealth != 0);
	// Compared after Setvalue has run, so putting a cheat variable back to its default is not
	// announced.
	if ((var->flags & CV_CHEAT) && host_hooks.netgame() && strcasecmp(var->string, var->defaultvalue))
		CONS_Printf("\x85%s cheats:\x80 %s %s\n", player_name(playernum), var->name, received.c_str());
}

// One variable with netid 0x0102 and value "5" gives the count 01 00, then 02 01 35 00 00: seven
// bytes. When space runs out, the result is false and *p has not moved, though bytes from there on
// may already be overwritten.
bool CV_SaveVars(uint8_t **p, const uint8_t *end, bool replay)
{
	uint8_t *start = *p;
	uint8_t *cursor = start + 2;
	if (end - start < 2)
		return false;
	uint16_t count = 0;
	for (consvar_t *var = consvar_vars; var; var = var->next)
	{
		if (!(var->flags & CV_NETVAR) || !std::strcmp(var->string, var->defaultvalue))
			continue;
		const uint8_t id[2] = {static_cast<uint8_t>(var->netid & 0xFF), static_cast<uint8_t>(var->netid >> 8)};
		const uint8_t stealth = 0;
		bool fits = replay ? put(&cursor, end, var->name, std::strlen(var->name) + 1) : put(&cursor, end, id, 2);
		fits = fits && put(&cursor, end, var->string, std::strlen(var->string) + 1) && put(&cursor, end, &stealth, 1);
		if (!fits)
			return false;
		count++;
	}
	start[0] = static_cast<uint8_t>(count & 0xFF);
	start[1] = static_cast<uint8_t>(count >> 8);
	*p = cursor;
	return true;
}

// Returns the number of bytes the snapshot took, or 0 when it is damaged, in which case no
// variable has changed.
size_t CV_LoadVars(const uint8_t *bytes, size_t length, netvar_reader_t reader, bool set_aside_values)
{
	const uint8_t *end = bytes + length;
	const uint8_t *cursor = bytes;
	uint16_t count = 0;
	if (!read_u16(&cursor, end, &count))
	{
		CONS_Alert(ALERT_WARNING, "Network variable snapshot is damaged\n");
		return 0;
	}

	// Check the whole snapshot before anything changes: a damaged one is refused.
	struct record_t
	{
		const uint8_t *start;
	};
	std::vector<record_t> records;
	for (uint16_t i = 0; i < count; i++)
	{
		records.push_back({cursor});
		uint16_t netid;
		uint8_t stealth;
		// Any reader other than ReadNetVar is checked against the layout with names; a reader for
		// a third layout needs its own case here.
		bool whole = reader == ReadNetVar ? read_u16(&cursor, end, &netid) : read_text(&cursor, end) != nullptr;
		whole = whole && read_text(&cursor, end) && read_u8(&cursor, end, &stealth);
		if (!whole)
		{
			CONS_Alert(ALERT_WARNING, "Network variable snapshot is damaged\n");
			return 0;
		}
	}

	serverloading = true;
	for (consvar_t *var = consvar_vars; var; var = var->next)
	{
		if (!(var->flags & CV_NETVAR))
			continue;
		// Has to come before the reset, which replaces the text to be kept.
		if (set_aside_values)
			set_aside(var);
		Setvalue(var, var->defaultvalue, true);
	}
	struct setting_t
	{
		consvar_t *var;
		const char *text;
		uint8_t stealth;
	};
	// The texts point into the snapshot's bytes, which must stay in place until the last Setvalue.
	// If a variable appears twice, its later record is applied last.
	std::vector<setting_t> settings;
	for (const record_t &record : records)
	{
		const uint8_t *p = record.start;
		setting_t setting{nullptr, nullptr, 0};
		if ((setting.var = reader(&p, end, &setting.text, &setting.stealth)))
			settings.push_back(setting);
	}
	// "cheats" first: the cheat gate of the other records must see the game's
	// setting, not the default it was just reset to.
	std::stable_partition(settings.begin(), settings.end(), [](const setting_t &s) { return s.var == &cv_cheats; });
	for (const setting_t &setting : settings)
		Setvalue(setting.var, setting.text, setting.stealth != 0);
	serverloading = false;
	// The checking pass left cursor just after the last record; the readers moved copies of their
	// own.
	return static_cast<size_t>(cursor - bytes);
}

// A client, and any machine playing a replay, keeps its own values for later.
size_t CV_LoadNetVars(const uint8_t *bytes, size_t length)
{
	return CV_LoadVars(bytes, length, ReadNetVar, !host_hooks.server() || host_hooks.replay_playing());
}

size_t CV_LoadDemoVars(const uint8_t *bytes, size_t length)
{
	return CV_LoadVars(bytes, length, ReadDemoVar, true);
}

void CV_RevertNetVars()
{
	for (consvar_t *var = consvar_vars; var; var = var->next)
	{
		if (!var->revertstring)
			continue;
		char *text = var->revertstring;
		bool owned = var->revertowned;
		// Cleared before Setvalue, so whatever that call sets off finds nothing set aside here,
		// and a second revert does nothing.
		var->revertstring = nullptr;
		var->revertowned = 0;
		if (text == var->string)
		{
			// Still the value shown (configuration-load mode kept it): the variable takes its text back.
			var->ownedstring = owned ? text : nullptr;
			continue;
		}
		// A value that does not move is left alone, as any change to the value a variable has: no handler runs
		// and nothing is said of it.
		if (strcasecmp(text, var->string) != 0)
			Setvalue(var, text, false);
		// Freed only now because Setvalue reads the text; text the variable did not own is left
		// alone.
		if (owned)
			Z_Free(text);
	}
}
