// Definition blocks of followers and follower categories.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "core/m_tokenizer.h"
#include "info/info_colors.h"
#include "info/info_followers.h"
#include "info/info.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "sdl/i_system.h"

namespace
{
// Used as the starting value of a new follower and again in AddFollower when a block sets the
// sound to 0.
constexpr int32_t DEFAULT_HORN = 1093;

// The next key line of the block: the key (its first blank-separated word)
// upper-cased, the value (the next word split at blanks and "=") as written;
// false at the block's end (an empty line, the end, or a line without both).
bool NextKeyValue(deffile_t *f, char **key, char **value)
{
	// The value is one word only: "NAME = Big Bird" yields "Big". Names with blanks are written
	// with underscores, which AddFollower replaces. The value keeps its case, so readers that
	// compare words upper-case it themselves.
	char *line = DEH_NextBlockLine(f);
	if (!line)
		return false;
	char *rest = nullptr;
	*key = M_CutWord(line, " ", &rest);
	if (!*key || !**key)
		return false;
	deh_upper(*key);
	*value = M_CutWord(rest, " =", &rest);
	return *value && **value;
}

template <std::size_t N>
void CopyName(char (&field)[N], const char *value)
{
	// A text longer than the field is cut to N - 1 characters and still terminated.
	std::snprintf(field, N, "%s", value);
}

int32_t FindCategory(const char *name)
{
	// Only categories read so far can be found, so a category block has to come before the
	// followers that name it. Case does not count, and the first match wins.
	for (int32_t i = 0; i < numfollowercategories; i++)
		if (!strcasecmp(followercategories[i].name, name))
			return i;
	return -1;
}

int32_t FindFollowerColor(const char *name)
{
	// The table ends at the row whose name is null.
	for (const CV_PossibleValue_t *row = Followercolor_cons_t; row->name; row++)
		if (!strcasecmp(row->name, name))
			return row->value;
	return -1;
}

followerdef_t FreshFollower()
{
	// Fields not set below start at zero. For the states that matters: FillMissingStates takes
	// zero as not given.
	followerdef_t f{};
	CopyName(f.icon, "MISSING");
	f.category = FOLLOWERCATEGORY_NONE;
	f.defaultcolor = FOLLOWERCOLOR_MATCH;
	f.mode = FOLLOWERMODE_FLOAT;
	f.scale = FRACUNIT;
	f.atangle = 230 * ANG1;
	f.dist = 32 * FRACUNIT;
	f.height = 16 * FRACUNIT;
	f.zoffs = 32 * FRACUNIT;
	f.horzlag = 3 * FRACUNIT;
	f.vertlag = 6 * FRACUNIT;
	f.anglelag = 8 * FRACUNIT;
	f.bobamp = 4 * FRACUNIT;
	f.bobspeed = 70;
	f.hitconfirmtime = 35;
	f.ringtime = 10;
	f.hornsound = DEFAULT_HORN;
	return f;
}

// Ties a key to the field it fills. Two keys may share a field, as HITSTATE and HITCONFIRMSTATE
// do; the later line in the block then wins.
struct state_key
{
	const char *key;
	int32_t followerdef_t::*field;
};
constexpr state_key kStateKeys[] = {
	{"IDLESTATE", &followerdef_t::idlestate},
	{"FOLLOWSTATE", &followerdef_t::followstate},
	{"HURTSTATE", &followerdef_t::hurtstate},
	{"WINSTATE", &followerdef_t::winstate},
	{"LOSESTATE", &followerdef_t::losestate},
	{"HITCONFIRMSTATE", &followerdef_t::hitconfirmstate},
	{"HITSTATE", &followerdef_t::hitconfirmstate},
	{"RINGSTATE", &followerdef_t::ringstate},
};

// The number is stored exactly as read and not multiplied by FRACUNIT. "HORZLAG = 3" is thus far
// below one unit, and CheckMinimums raises it to FRACUNIT.
struct number_key
{
	const char *key;
	int32_t followerdef_t::*field;
};
constexpr number_key kNumberKeys[] = {
	{"SCALE", &followerdef_t::scale},
	{"BUBBLESCALE", &followerdef_t::bubblescale},
	{"DISTANCE", &followerdef_t::dist},
	{"DIST", &followerdef_t::dist},
	{"HEIGHT", &followerdef_t::height},
	{"ZOFFSET", &followerdef_t::zoffs},
	{"ZOFFS", &followerdef_t::zoffs},
	{"HORZLAG", &followerdef_t::horzlag},
	{"VERTLAG", &followerdef_t::vertlag},
	{"ANGLELAG", &followerdef_t::anglelag},
	{"BOBAMP", &followerdef_t::bobamp},
	{"BOBSPEED", &followerdef_t::bobspeed},
	{"HITCONFIRMTIME", &followerdef_t::hitconfirmtime},
	{"HITTIME", &followerdef_t::hitconfirmtime},
	{"RINGTIME", &followerdef_t::ringtime},
};

// What a FOLLOWER block reads besides the record.
struct follower_block
{
	followerdef_t def = FreshFollower();
	// The last valid IDLESTATE, or 0 when there was none; FillMissingStates uses it for states
	// left out.
	int32_t fallbackstate = 0;
	int32_t num; // the index the follower will have
};

// A state or sound number outside its table is warned about and not stored.
bool FitsTable(const follower_block &b, const char *key, int32_t value, int32_t count)
{
	// Stops an index that would point outside the state or sound table. The field then keeps its
	// earlier value.
	if (value >= 0 && value < count)
		return true;
	deh_warning("Follower %d: %s %d out of range (0 - %d)", b.num, key, value, count - 1);
	return false;
}

// True means the key was recognised, not that a value was stored.
bool ReadStateKey(follower_block &b, const char *key, char *value)
{
	for (const state_key &row : kStateKeys)
	{
		if (std::strcmp(row.key, key))
			continue;
		deh_upper(value);
		const int32_t state = get_number(value);
		// Returning false for a bad number would make ReadFollowerKey report a known key as an
		// unknown word as well.
		if (!FitsTable(b, key, state, NUMSTATES))
			return true;
		b.def.*row.field = state;
		if (row.field == &followerdef_t::idlestate)
			b.fallbackstate = state;
		return true;
	}
	return false;
}

bool ReadNumberKey(follower_block &b, const char *key, const char *value)
{
	for (const number_key &row : kNumberKeys)
		if (!std::strcmp(row.key, key))
		{
			b.def.*row.field = get_number(value);
			return true;
		}
	return false;
}

// Unknown words and bad values only warn, leaving the field at its default or earlier value. Keys
// with special handling are tested first, then the two tables.
void ReadFollowerKey(follower_block &b, const char *key, char *value)
{
	followerdef_t &d = b.def;
	if (!std::strcmp(key, "NAME"))
		CopyName(d.name, value);
	else if (!std::strcmp(key, "ICON"))
		CopyName(d.icon, value);
	else if (!std::strcmp(key, "CATEGORY"))
	{
		const int32_t category = FindCategory(value);
		if (category >= 0)
			d.category = static_cast<uint8_t>(category);
		else
			deh_warning("Follower %d: unknown follower category '%s'", b.num, value);
	}
	else if (!std::strcmp(key, "MODE"))
	{
		deh_upper(value);
		if (!std::strcmp(value, "FLOAT") || !std::strcmp(value, "DEFAULT"))
			d.mode = FOLLOWERMODE_FLOAT;
		else if (!std::strcmp(value, "GROUND"))
			d.mode = FOLLOWERMODE_GROUND;
		else
			deh_warning("Follower %d: unknown follower mode '%s'", b.num, value);
	}
	else if (!std::strcmp(key, "DEFAULTCOLOR"))
	{
		const int32_t color = FindFollowerColor(value);
		if (color >= 0)
			d.defaultcolor = static_cast<uint16_t>(color);
		else
			deh_warning("Follower %d: unknown follower color '%s'", b.num, value);
	}
	else if (!std::strcmp(key, "ATANGLE"))
		d.atangle = static_cast<binangle_t>(get_number(value)) * ANG1;
	else if (!std::strcmp(key, "HORNSOUND"))
	{
		const int32_t sound = get_number(value);
		if (FitsTable(b, key, sound, NUMSFX))
			d.hornsound = sound;
	}
	else if (!ReadStateKey(b, key, value) && !ReadNumberKey(b, key, value))
		deh_warning("Follower %d: unknown word '%s'", b.num, key);
}

void RaiseToMinimum(const char *name, int32_t *field, int32_t minimum, const char *key)
{
	if (*field >= minimum)
		return;
	deh_warning("Follower '%s': Value for '%s' is too low! Minimum should be %d. Value was overwritten to %d.", name,
		key, minimum, minimum);
	*field = minimum;
}

// Runs once the whole block has been read, so the values left after repeated keys are the ones
// tested. Defaults from FreshFollower already meet these limits.
void CheckMinimums(followerdef_t &d, const char *name)
{
	RaiseToMinimum(name, &d.dist, 0, "DIST");
	RaiseToMinimum(name, &d.height, 1, "HEIGHT");
	RaiseToMinimum(name, &d.zoffs, 0, "ZOFFS");
	RaiseToMinimum(name, &d.horzlag, FRACUNIT, "HORZLAG");
	RaiseToMinimum(name, &d.vertlag, FRACUNIT, "VERTLAG");
	RaiseToMinimum(name, &d.anglelag, FRACUNIT, "ANGLELAG");
	RaiseToMinimum(name, &d.bobamp, 0, "BOBAMP");
	RaiseToMinimum(name, &d.bobspeed, 0, "BOBSPEED");
	RaiseToMinimum(name, &d.hitconfirmtime, 1, "HITCONFIRMTIME");
	RaiseToMinimum(name, &d.ringtime, 1, "RINGTIME");
	RaiseToMinimum(name, &d.scale, 1, "SCALE");
	RaiseToMinimum(name, &d.bubblescale, 0, "BUBBLESCALE");
}

void FillMissingStates(followerdef_t &d, const char *name, int32_t fallback)
{
	// One row per field, without the HITSTATE alias, so a missing state is warned about once.
	const state_key order[] = {
		{"IDLESTATE", &followerdef_t::idlestate},
		{"FOLLOWSTATE", &followerdef_t::followstate},
		{"HURTSTATE", &followerdef_t::hurtstate},
		{"LOSESTATE", &followerdef_t::losestate},
		{"WINSTATE", &followerdef_t::winstate},
		{"HITCONFIRMSTATE", &followerdef_t::hitconfirmstate},
		{"RINGSTATE", &followerdef_t::ringstate},
	};
	for (const state_key &row : order)
	{
		if (d.*row.field)
			continue;
		// With an idle state of 5 and no HURTSTATE, hurtstate becomes 5 without a warning. Without
		// an idle state, each missing field becomes S_INVISIBLE and is reported.
		if (fallback)
		{
			d.*row.field = fallback;
			continue;
		}
		d.*row.field = S_INVISIBLE;
		deh_warning("Follower '%s' is missing state definition for '%s', no idlestate fallback was found", name,
			row.key);
	}
}

// Checks and completes a read follower and appends it.
void AddFollower(follower_block &b)
{
	followerdef_t &d = b.def;
	// Keeps the name as the block wrote it for the messages, since d.name changes below.
	char written[sizeof d.name];
	std::memcpy(written, d.name, sizeof written);
	for (char &c : d.name)
		if (c == '_')
			c = ' ';
	// Comes after the underscores are replaced, so that the name is compared in the form it is
	// stored: "Big_Bird" is looked up as "Big Bird". It also has to precede the append, or the
	// follower could find itself.
	if (K_FollowerAvailable(d.name) >= 0)
	{
		deh_warning("Follower%d: Name \"%s\" already in use!", b.num, written);
		// The index makes the replacement name: num 12 gives "Follower12".
		std::snprintf(d.name, sizeof d.name, "Follower%d", b.num);
	}
	if (d.mode != FOLLOWERMODE_FLOAT && d.mode != FOLLOWERMODE_GROUND)
	{
		deh_warning("Follower '%s': Value for 'mode' should be between %d and %d.", written, 0, 1);
		d.mode = FOLLOWERMODE_FLOAT;
	}
	CheckMinimums(d, written);
	FillMissingStates(d, written, b.fallbackstate);
	// Sound 0 passes FitsTable, so it is replaced here.
	if (d.hornsound == 0)
		d.hornsound = DEFAULT_HORN;
	CONS_Printf("Added follower '%s'\n", written);
	// The bound keeps the count from being written past the defined categories.
	if (d.category < numfollowercategories)
		followercategories[d.category].numincategory++;
	// The record is copied in last, when it is complete, and the count grows with it.
	followers[numfollowers++] = d;
}

// A full table ends the program for a base file; an add-on's block is read and dropped.
bool TableHasRoom(const deffile_t *f, int32_t used, int32_t size, const char *message)
{
	if (used < size)
		return true;
	if (f->mainfile)
		I_Error("%s", message);
	deh_warning("%s", message);
	return false;
}
} // namespace

// The block is read even when the table is full, so that its lines are used up and not left for
// whoever reads the lump next.
void readfollower(deffile_t *f)
{
	const bool room = TableHasRoom(f, numfollowers, MAXFOLLOWERS, "Out of Followers\nLoad less addons to fix this.");
	follower_block b;
	// Matches the slot AddFollower fills, since nothing is appended while the block is read.
	b.num = numfollowers;
	char *key = nullptr;
	char *value = nullptr;
	while (NextKeyValue(f, &key, &value))
		ReadFollowerKey(b, key, value);
	if (room)
		AddFollower(b);
}

// Simpler than readfollower: other keys are skipped without a warning, and underscores in the name
// stay. A follower's CATEGORY must therefore spell the name the same way, apart from case.
void readfollowercategory(deffile_t *f)
{
	const bool room = TableHasRoom(f, numfollowercategories, MAXFOLLOWERCATEGORIES,
		"Out of Follower categories\nLoad less addons to fix this.");
	// Zeroed so that numincategory starts at 0; AddFollower raises it for each follower placed
	// here.
	followergroup_t group{};
	CopyName(group.icon, "MISSING");
	char *key = nullptr;
	char *value = nullptr;
	while (NextKeyValue(f, &key, &value))
	{
		if (!std::strcmp(key, "NAME"))
			CopyName(group.name, value);
		else if (!std::strcmp(key, "ICON"))
			CopyName(group.icon, value);
	}
	if (!room)
		return;
	CONS_Printf("Added follower category '%s'\n", group.name);
	followercategories[numfollowercategories++] = group;
}
