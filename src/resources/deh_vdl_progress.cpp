// Definition blocks of wipes, weather, unlockables and medals.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/z_zone.h"
#include "info/info_unlocks.h"
#include "info/info_precip.h"
#include "info/info_wipes.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"

namespace
{
bool IsTrue(const char *value, int32_t number)
{
	// A non-zero number decides first; otherwise the first character alone counts, so "TRUE" and
	// "yes" are true, while "0", "FALSE" and an empty value are false.
	return number != 0 || value[0] == 'T' || value[0] == 'Y' || value[0] == 't' || value[0] == 'y';
}

// Replaces an owned zone text with a copy of value.
void ReplaceText(char **field, const char *value)
{
	// The field owns its text, so the old one is freed before the pointer is overwritten. For that
	// reason value must not point into the old text.
	Z_Free(*field);
	*field = Z_StrDup(value);
}

struct wipe_slot
{
	const char *key;
	uint8_t slot;
	// Whether the value -1 is accepted for this wipe; readwipes then stores WIPE_NONE.
	bool maydisable;
};

// Slots are indexes into wipedefs. A _FINAL slot is its _TOBLACK slot plus 13, as with VOTING at 3
// and 16; slots 6, 10, 11 and 19 have no word.
constexpr wipe_slot kWipeSlots[] = {
	{"CREDITS_INTERMEDIATE", 0, false},
	{"LEVEL_TOBLACK", 1, false},
	{"INTERMISSION_TOBLACK", 2, true},
	{"VOTING_TOBLACK", 3, true},
	{"CONTINUING_TOBLACK", 4, true},
	{"TITLESCREEN_TOBLACK", 5, true},
	{"CREDITS_TOBLACK", 7, true},
	{"EVALUATION_TOBLACK", 8, true},
	{"CEREMONY_TOBLACK", 9, true},
	{"ENCORE_TOINVERT", 12, false},
	{"ENCORE_TOWHITE", 13, false},
	{"LEVEL_FINAL", 14, false},
	{"INTERMISSION_FINAL", 15, false},
	{"VOTING_FINAL", 16, false},
	{"CONTINUING_FINAL", 17, false},
	{"TITLESCREEN_FINAL", 18, false},
	{"CREDITS_FINAL", 20, false},
	{"EVALUATION_FINAL", 21, false},
	{"CEREMONY_FINAL", 22, false},
};

const wipe_slot *FindWipeSlot(const char *key)
{
	for (const wipe_slot &slot : kWipeSlots)
		if (!std::strcmp(slot.key, key))
			return &slot;
	return nullptr;
}

// clang-format off
constexpr const char *kUnlockableTypes[] = {
	"EXTRAMEDAL", "CUP", "MAP", "ALTMUSIC", "SKIN", "FOLLOWER", "COLOR", "HARDSPEED", "MASTERMODE", "ENCORE",
	"TIMEATTACK", "PRISONBREAK", "SPECIALATTACK", "SPBATTACK", "ONLINE", "ADDONS", "BLZTV", "SOUNDTEST",
	"ALTTITLE", "ITEMFINDER",
};
// clang-format on
static_assert(std::size(kUnlockableTypes) == SECRET_ITEMFINDER);

void ReadUnlockableKey(unlockdef_t &row, int32_t num, const char *key, char *value)
{
	if (!std::strcmp(key, "NAME"))
	{
		char what[48];
		std::snprintf(what, sizeof what, "Unlockable %d: name", num);
		deh_strlcpy(row.name, value, sizeof row.name, what);
		return;
	}
	// NAME has returned by now, so the name keeps its case while the other values are compared and
	// stored in upper case.
	deh_upper(value);
	const int32_t number = deh_number(value);
	if (!std::strcmp(key, "CONDITIONSET"))
		row.conditionset = static_cast<uint16_t>(number);
	else if (!std::strcmp(key, "MAJORUNLOCK"))
		row.majorunlock = IsTrue(value, number);
	else if (!std::strcmp(key, "TYPE"))
	{
		// TYPE and VAR both put varcache back to -1, so nothing cached for the earlier pair
		// survives, in whichever order the two keys come.
		row.type = parseunlockabletype(value);
		row.varcache = -1;
	}
	else if (!std::strcmp(key, "VAR"))
	{
		// VAR is kept both as text and as its leading number: "12" gives var 12, while a name
		// without digits gives var 0 and leaves the text to tell what was meant.
		ReplaceText(&row.vartext, value);
		row.varcache = -1;
		row.var = static_cast<int16_t>(number);
	}
	else if (!std::strcmp(key, "ICON"))
		ReplaceText(&row.icon, value);
	else if (!std::strcmp(key, "COLOR"))
		row.color = static_cast<uint16_t>(get_number(value));
	else
		deh_warning("Unlockable %d: unknown word '%s'", num, key);
}

// Any word but these three falls back to its leading number, so "2" gives 2 and an unknown word
// gives 0.
uint8_t EmblemType(const char *value, int32_t number)
{
	if (!std::strcmp(value, "GLOBAL"))
		return ET_GLOBAL;
	if (!std::strcmp(value, "MAP"))
		return ET_MAP;
	if (!std::strcmp(value, "TIME"))
		return ET_TIME;
	return static_cast<uint8_t>(number);
}

void ReadEmblemSprite(emblemdef_t &medal, int32_t num, const char *value, int32_t number)
{
	// A sprite is given as a letter or as its place in the alphabet: "C" is taken as it stands,
	// and 3 becomes 3 + 64 = 67, which is also 'C'.
	const int32_t letter = value[0] >= 'A' && value[0] <= 'Z' ? value[0] : number + 64;
	// The number 0 gives 64 and 27 gives 91, both just outside the letters. A refused value leaves
	// the sprite alone, so reademblemdata can still fill in its default.
	if (letter < 'A' || letter > 'Z')
	{
		deh_warning("Emblem %d: sprite must be from A - Z (1 - 26)", num);
		return;
	}
	medal.sprite = static_cast<char>(letter);
}

void ReadEmblemKey(emblemdef_t &medal, int32_t num, const char *key, const char *value)
{
	const int32_t number = deh_number(value);
	if (!std::strcmp(key, "TYPE"))
		medal.type = EmblemType(value, number);
	else if (!std::strcmp(key, "TAG"))
		medal.tag = static_cast<int16_t>(get_number(value));
	else if (!std::strcmp(key, "MAPNAME"))
	{
		ReplaceText(&medal.mapname, value);
		medal.mapcache = 32760;
	}
	else if (!std::strcmp(key, "SPRITE"))
		ReadEmblemSprite(medal, num, value, number);
	else if (!std::strcmp(key, "COLOR"))
		medal.color = static_cast<uint16_t>(get_number(value));
	else if (!std::strcmp(key, "VAR"))
	{
		// The text is kept next to its value, and here the value is a whole expression read by
		// get_number, not just the leading number that an unlockable's VAR takes.
		ReplaceText(&medal.vartext, value);
		medal.var = get_number(value);
	}
	else if (!std::strcmp(key, "VAR2"))
	{
		ReplaceText(&medal.var2text, value);
		medal.var2 = get_number(value);
	}
	else if (!std::strcmp(key, "FLAGS"))
		medal.flags = get_number(value);
	else
		deh_warning("Emblem %d: unknown word '%s'", num, key);
}
} // namespace

// False means that no line is left or that the line did not split into a key and a value; the
// reading loops end their block in both cases.
bool DEH_NextAssignment(deffile_t *f, char **key, char **value)
{
	char *line = DEH_NextBlockLine(f);
	if (!line)
		return false;
	// A newline left in place would become part of the value, and "MAP\n" would not match "MAP".
	deh_dropnewline(line);
	return deh_splitassignment(line, key, value);
}

void readwipes(deffile_t *f)
{
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		const int32_t number = deh_number(value);
		if (number < -1 || number > 99)
		{
			deh_warning("Wipes: bad value '%s'", value);
			continue;
		}
		const wipe_slot *slot = FindWipeSlot(key);
		if (!slot)
		{
			deh_warning("Wipes: unknown word '%s'", key);
			continue;
		}
		// -1 passes the range check above for every key, so the slots that must keep a wipe are
		// sorted out here, once the slot is known.
		if (number == -1 && !slot->maydisable)
		{
			deh_warning("Wipes: can't disable wipe of type '%s'", key);
			continue;
		}
		wipedefs[slot->slot] = number == -1 ? WIPE_NONE : static_cast<uint8_t>(number);
	}
}

void readweather(deffile_t *f, int32_t num)
{
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		if (!std::strcmp(key, "TYPE"))
		{
			deh_upper(value);
			precipprops[num].type = get_mobjtype(value);
		}
		else if (!std::strcmp(key, "EFFECTS"))
			precipprops[num].effects = get_number(value);
		else
			deh_warning("Weather %d : unknown word '%s'", num, key);
	}
}

// The result is the position plus one, because 0 is kept for no match: "EXTRAMEDAL" gives 1 and
// "ITEMFINDER" 20. The order of the table is therefore part of the format, and the comparison
// expects upper case.
int16_t parseunlockabletype(const char *word)
{
	for (int16_t i = 0; i < static_cast<int16_t>(std::size(kUnlockableTypes)); i++)
		if (!std::strcmp(kUnlockableTypes[i], word))
			return static_cast<int16_t>(i + 1);
	return SECRET_NONE;
}

void readunlockable(deffile_t *f, int32_t index)
{
	unlockdef_t &row = unlockables[index];
	// A block replaces the whole row, and keys it leaves out end up zero. The owned texts have to
	// be freed before the row is cleared, or their pointers would be lost.
	Z_Free(row.icon);
	Z_Free(row.vartext);
	row = {};
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
		ReadUnlockableKey(row, index + 1, key, value);
}

void reademblemdata(deffile_t *f, int32_t num)
{
	// num counts from 1 here, whereas readunlockable takes an index from 0.
	emblemdef_t &medal = emblemlocations[num - 1];
	Z_Free(medal.mapname);
	Z_Free(medal.vartext);
	Z_Free(medal.var2text);
	medal = {};
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		deh_upper(value);
		ReadEmblemKey(medal, num, key, value);
	}
	// The defaults come after the loop, so they also replace a COLOR that was given as 0.
	if (!medal.sprite)
		medal.sprite = 'A';
	if (!medal.color)
		medal.color = 36;
}
