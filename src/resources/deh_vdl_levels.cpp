// Definition blocks of map headers, cups, gametypes and the main configuration.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/host_hooks.h"
#include "core/z_zone.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "info/info_unlocks.h"
#include "math/tables.h"
#include "info/info.h"
#include "resources/deh_hooks.h"
#include "resources/deh_tables.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "resources/p_mapheader.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "state/g_state.h"

namespace
{
// A nonzero number counts as true, so 1 and -1 both do; otherwise the first letter decides, in
// either case, so "yes" and "True" pass. An empty value has '\0' as its first character and gives
// false.
bool IsTrue(const char *value, int32_t number)
{
	// The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
	// above 0x7F can be.
	const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
	return number != 0 || first == 'Y' || first == 'T';
}

// A decimal fraction times 65536 in single precision, truncated toward zero;
// values beyond the fixed-point range stop at its ends.
fixed16_t DecimalToFixed(const char *value)
{
	// "1.5" gives 98304 and "0.7" gives 45875 (45875.2 cut off). Text that does not start with a
	// number makes strtof return 0.
	const float scaled = std::strtof(value, nullptr) * 65536.0f;
	if (std::isnan(scaled))
		return 0;
	// 2147483520 is the largest float below 2^31. The two range checks and the NaN check must come
	// before the cast, because casting a float that does not fit the integer type is undefined.
	if (scaled >= 2147483520.0f)
		return INT32_MAX;
	if (scaled <= -2147483648.0f)
		return INT32_MIN;
	return static_cast<fixed16_t>(scaled);
}

// Calls each(piece) for every comma-separated piece, empty ones included,
// until it returns false.
template <typename Each>
void ForEachPiece(const char *text, Each each)
{
	// The same string is reused for each piece, so the pointer handed to the callback is valid
	// only during that call. A callback that keeps the name has to copy it.
	std::string piece;
	for (const char *c = text;; c++)
	{
		if (*c != ',' && *c != '\0')
		{
			piece += *c;
			continue;
		}
		// The end of the text closes a piece just as a comma does. "A,,B" yields "A", "" and "B",
		// and an empty text still yields one empty piece.
		if (!each(piece.c_str()))
			return;
		piece.clear();
		if (*c == '\0')
			return;
	}
}

// The same, skipping empty pieces.
template <typename Each>
void ForEachName(const char *text, Each each)
{
	// An empty piece answers true here without reaching the callback, so the walk goes on past it.
	ForEachPiece(text, [&](const char *piece) { return *piece == '\0' || each(piece); });
}

// Builds the label handed to deh_strlcpy. The format must take the number first and may take one
// string after it; with no second conversion in the format, the extra argument is ignored. Longer
// results are cut to 159 characters.
std::string Context(const char *format, int32_t num, const char *what = "")
{
	char text[160];
	std::snprintf(text, sizeof text, format, num, what);
	return text;
}
} // namespace

// Map headers ------------------------------------------------------------------

bool DEH_ValidMapName(const char *name)
{
	// Two dots in a row are refused anywhere, while a single dot passes: "a.b" is accepted and
	// "a..b" is not.
	if (std::strstr(name, ".."))
		return false;
	for (const char *c = name; *c; c++)
		if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
			return false;
	// Bytes above 0x7F get this far, and so does an empty name; a caller that needs a non-empty
	// name must check that itself.
	return true;
}

// Asking for the encore block also marks it as in use, so call this only when a value is about to
// be written. The map must already have a header.
maplighting_t *usemaplighting(int32_t map, const char *key)
{
	mapheader_t *header = mapheaderinfo[map];
	if (!std::strncmp(key, "ENCORE", 6))
	{
		header->useencorelighting = true;
		return &header->encorelighting;
	}
	return &header->lighting;
}

namespace
{
// One assignment of a level block, as handed to the key readers. The number is parsed once up
// front; value points at the reader's line buffer, so a later change of letter case there is seen
// through this struct too.
struct level_line
{
	int32_t num;
	mapheader_t *header;
	const char *key;
	char *value;
	int32_t number;
};

// Reads up to three tune names into names; NONE empties the list.
void ReadTunes(const level_line &l, char (*names)[7], uint8_t *count, const char *what, const char *discarded)
{
	// The word is compared in capitals, which works because readlevelheader raises the value's
	// case before the tune keys are read.
	if (!std::strcmp(l.value, "NONE"))
	{
		names[0][0] = '\0';
		*count = 0;
		return;
	}
	// Counted locally and written to *count only after the walk, so the list's size changes once,
	// when all its names are in place.
	uint8_t stored = 0;
	ForEachName(l.value, [&](const char *piece) {
		if (stored == MAXMUSNAMES)
		{
			// The discarded format receives the map number and MAXMUSNAMES, in that order.
			// Returning false ends the walk, so a long list warns once and not for each extra
			// name.
			deh_warning(discarded, l.num, MAXMUSNAMES);
			return false;
		}
		// An entry holds six characters and the terminator. A longer name goes through
		// deh_strlcpy, which gets the entry's size and the label for its message.
		if (std::strlen(piece) < sizeof names[0])
			std::strcpy(names[stored++], piece);
		else
			deh_strlcpy(names[stored++], piece, sizeof names[0], Context("Level header %d: %s", l.num, what).c_str());
		return true;
	});
	*count = stored;
}

void ReadTypeOfLevel(const level_line &l)
{
	// A nonzero number is taken as the complete flag mask. Otherwise the value is a list of names
	// whose flags are ORed together, and a value starting with a digit, such as "0", gives an
	// empty mask. In each case the old mask is replaced, not extended.
	if (l.number != 0)
	{
		l.header->typeoflevel = static_cast<uint32_t>(l.number);
		return;
	}
	uint32_t flags = 0;
	if (!std::isdigit(static_cast<unsigned char>(l.value[0])))
	{
		ForEachName(l.value, [&](const char *piece) {
			int32_t i = 0;
			// TYPEOFLEVEL ends with an entry whose name is null. The loop stops there for an
			// unknown word, which is what the test after it relies on.
			for (; TYPEOFLEVEL[i].name; i++)
				if (!std::strcmp(piece, TYPEOFLEVEL[i].name))
					break;
			if (TYPEOFLEVEL[i].name)
				flags |= TYPEOFLEVEL[i].flag;
			else
				deh_warning("Level header %d: unknown typeoflevel flag %s", l.num, piece);
			return true;
		});
	}
	l.header->typeoflevel = flags;
}

void ReadFollowers(const level_line &l)
{
	if (!std::strcmp(l.value, "NONE"))
	{
		P_DeleteHeaderFollowers(l.num);
		return;
	}
	if (!std::strcmp(l.value, "DEFAULT"))
	{
		P_SetDefaultHeaderFollowers(l.num);
		return;
	}
	// The count drops to 0 before parsing, so if no name turns out valid the header has an empty
	// audience, while its old buffer stays allocated for a later Z_Realloc.
	l.header->audiencecount = 0;
	std::vector<int16_t> found;
	ForEachName(l.value, [&](const char *piece) {
		const int32_t follower = resource_hooks.follower_number(piece);
		if (follower == -1)
		{
			deh_warning("Level header %d: unknown follower selection %s", l.num, piece);
			return true;
		}
		// Checked after the lookup, so unknown names do not use up a place. A name listed twice
		// takes two places.
		if (found.size() == MAXHEADERFOLLOWERS)
		{
			deh_warning("Level header %d: too many followers", l.num);
			return false;
		}
		found.push_back(static_cast<int16_t>(follower));
		return true;
	});
	if (found.empty())
	{
		deh_warning("Level header %d: no valid follower types found", l.num);
		return;
	}
	// The list is gathered first so that the buffer is sized once, to the exact number of
	// followers. The count is set last, after the data it describes has been copied.
	l.header->audience = static_cast<int16_t *>(
		Z_Realloc(l.header->audience, found.size() * sizeof(int16_t), ZT_STATIC, nullptr));
	std::memcpy(l.header->audience, found.data(), found.size() * sizeof(int16_t));
	l.header->audiencecount = static_cast<uint8_t>(found.size());
}

void ReadDestructibles(const level_line &l)
{
	mapheader_t *h = l.header;
	// Each line starts the list afresh, so a second line replaces the first one, and NONE needs no
	// more than this reset.
	h->challengedestructiblecount = 0;
	if (!std::strcmp(l.value, "NONE"))
		return;
	ForEachName(l.value, [&](const char *piece) {
		if (h->challengedestructiblecount == MAXDESTRUCTIBLES)
		{
			deh_warning("Level header %d: additional destructibles past %d discarded", l.num, MAXDESTRUCTIBLES);
			return false;
		}
		h->challengedestructibles[h->challengedestructiblecount++] = get_mobjtype(piece);
		return true;
	});
}

// Handles keys of the form LUA.name. The option's name is stored in small letters, while its value
// keeps the case it had in the file, because readlevelheader calls this before raising the case.
void ReadCustomOption(const level_line &l)
{
	// Skips the four characters of "LUA.", so the key must have been checked for that prefix.
	// "LUA.MYOPTION" becomes "myoption".
	std::string name = l.key + 4;
	for (char &c : name)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	if (name.empty() || name[0] < 'a' || name[0] > 'z')
	{
		deh_warning("Level header %d: invalid custom option name \"%s\"", l.num, name.c_str());
		return;
	}
	mapheader_t *h = l.header;
	if (h->customoptioncount >= MAXCUSTOMOPTIONS)
	{
		deh_warning("Level header %d: too many custom parameters", l.num);
		return;
	}
	// The array grows by one entry for each accepted line. Names are not compared with those
	// already stored, so repeating a name adds a second entry. Names and values too long for their
	// fields are cut.
	h->customoptions = static_cast<customoption_t *>(
		Z_Realloc(h->customoptions, (h->customoptioncount + 1) * sizeof(customoption_t), ZT_STATIC, nullptr));
	customoption_t &option = h->customoptions[h->customoptioncount++];
	std::snprintf(option.name, sizeof option.name, "%s", name.c_str());
	std::snprintf(option.value, sizeof option.value, "%s", l.value);
}

// The words stand for fixed sizes: MEDIUM stores 10, for instance. Any other value, a plain number
// included, only warns and leaves the earlier size in place.
void ReadLobbySize(const level_line &l)
{
	static constexpr struct
	{
		const char *word;
		uint8_t size;
	} kSizes[] = {{"DUEL", 2}, {"SMALL", 5}, {"MEDIUM", 10}, {"LARGE", 16}};
	for (const auto &row : kSizes)
	{
		if (!std::strcmp(l.value, row.word))
		{
			l.header->lobbysize = row.size;
			return;
		}
	}
	deh_warning("Level header %d: invalid lobby size '%s'", l.num, l.value);
}

// The bit operations are done as int, so the result is cast back to 16 bits. The other bits of the
// field are left as they were.
void SetFlag(uint16_t *flags, uint16_t bit, bool on)
{
	*flags = static_cast<uint16_t>(on ? *flags | bit : *flags & ~bit);
}

// Keys whose flag bit a boolean sets or clears.
struct flag_key
{
	const char *key;
	// A pointer to member lets one table serve both levelflags and menuflags; a field listed here
	// has to be a uint16_t. NOTIMEATTACK and NORECORDATTACK name the same bit, so the later of the
	// two in a block wins.
	uint16_t mapheader_t::*field;
	uint16_t bit;
};
constexpr flag_key kFlagKeys[] = {
	{"NOZONE", &mapheader_t::levelflags, LF_NOZONE},
	{"SECTIONRACE", &mapheader_t::levelflags, LF_SECTIONRACE},
	{"SUBTRACTNUM", &mapheader_t::levelflags, LF_SUBTRACTNUM},
	{"HIDDEN", &mapheader_t::menuflags, LF2_HIDEINMENU},
	{"NOTIMEATTACK", &mapheader_t::menuflags, LF2_NOTIMEATTACK},
	{"NORECORDATTACK", &mapheader_t::menuflags, LF2_NOTIMEATTACK},
	{"FINISHNEEDED", &mapheader_t::menuflags, LF2_FINISHNEEDED},
	{"NOVISITNEEDED", &mapheader_t::menuflags, LF2_NOVISITNEEDED},
};

// Text keys: the field, its size and the context of the length warning.
struct text_key
{
	const char *key;
	// The arrays differ in length and so in type, which rules out one common member pointer. An
	// offset and a size describe them all, and TEXT_KEY takes both from the same field so that
	// they cannot disagree.
	std::size_t offset;
	std::size_t size;
	const char *what;
};
#define TEXT_KEY(key, field, what) \
	{ \
		key, offsetof(mapheader_t, field), sizeof(mapheader_t::field), what \
	}
constexpr text_key kTextKeys[] = {
	TEXT_KEY("LEVELNAME", lvlttl, "levelname"),
	TEXT_KEY("ZONETITLE", zonttl, "zonetitle"),
	TEXT_KEY("MENUTITLE", menuttl, "menutitle"),
	TEXT_KEY("RELEVANTSKIN", relevantskin, "relevantskin"),
	TEXT_KEY("SCRIPTNAME", scriptname, "scriptname"),
	TEXT_KEY("RUNVDL", runvdl, "runvdl"),
	TEXT_KEY("KEYWORDS", keywords, "keywords"),
	TEXT_KEY("SKYTEXTURE", skytexture, "sky texture"),
};
#undef TEXT_KEY

bool ReadTextKey(const level_line &l)
{
	for (const text_key &row : kTextKeys)
	{
		if (std::strcmp(l.key, row.key))
			continue;
		// Turns the row's offset into the address of the char array inside this header.
		char *field = reinterpret_cast<char *>(l.header) + row.offset;
		const std::size_t length = std::strlen(l.value);
		// The length must be below the field's size to leave room for the terminator, which the +
		// 1 copies along. A value exactly as long as the field already takes the deh_strlcpy path.
		if (length < row.size)
			std::memcpy(field, l.value, length + 1);
		else
			deh_strlcpy(field, l.value, row.size, Context("Level header %d: %s", l.num, row.what).c_str());
		return true;
	}
	return false;
}

bool ReadFlagKey(const level_line &l)
{
	for (const flag_key &row : kFlagKeys)
	{
		if (std::strcmp(l.key, row.key))
			continue;
		// Any value that IsTrue does not accept clears the bit, so a block can also switch off a
		// flag that was set earlier.
		SetFlag(&(l.header->*row.field), row.bit, IsTrue(l.value, l.number));
		return true;
	}
	return false;
}

bool ReadLightingKey(const level_line &l)
{
	const char *key = l.key;
	// The prefix is dropped only for comparing names. The full key is still passed to
	// usemaplighting, which picks the normal or the encore block from it.
	if (!std::strncmp(key, "ENCORE", 6))
		key += 6;
	// Foreign keys must be turned away before usemaplighting runs, since that call can switch on
	// encore lighting as a side effect.
	if (std::strcmp(key, "LIGHTCONTRAST") && std::strcmp(key, "SPRITEBACKLIGHT") && std::strcmp(key, "LIGHTANGLE"))
		return false;
	maplighting_t *lighting = usemaplighting(l.num, l.key);
	if (!std::strcmp(key, "LIGHTCONTRAST"))
		lighting->contrast = static_cast<uint8_t>(l.number);
	else if (!std::strcmp(key, "SPRITEBACKLIGHT"))
		lighting->backlight = static_cast<int8_t>(l.number);
	else if (!std::strcmp(l.value, "EVEN"))
	{
		lighting->directional = false;
		lighting->angle = 0;
	}
	else
	{
		lighting->directional = true;
		// The angle may have a fraction: "22.5" reaches FixedAngle as 1474560.
		lighting->angle = FixedAngle(DecimalToFixed(l.value));
	}
	return true;
}

using level_key_fn = void (*)(const level_line &);
// Readers are plain function pointers, so the lambdas in the tables cannot capture anything and
// take all they need from the level_line. Most of the number keys simply narrow to the field's
// width; MUSICTRACK counts from 1 in the file and from 0 in the header.
struct level_key
{
	const char *key;
	level_key_fn read;
};

void ReadAct(const level_line &l)
{
	// The cast turns negative numbers into very large ones, so a single comparison accepts 0 to 99
	// and refuses -1 as well as 100.
	if (static_cast<uint32_t>(l.number) < 100)
		l.header->actnum = static_cast<uint8_t>(l.number);
	else
		deh_warning("Level header %d: invalid act number %d", l.num, l.number);
}

void ReadPositionMusic(const level_line &l)
{
	mapheader_t *h = l.header;
	if (!std::strcmp(l.value, "NONE"))
		h->positionmusic[0] = '\0';
	else
		deh_strlcpy(h->positionmusic, l.value, sizeof h->positionmusic,
			Context("Level header %d: POSITION!! music", l.num).c_str());
}

// The keys with a number, an expression or a list.
constexpr level_key kOtherKeys[] = {
	{"FOLLOWERS", ReadFollowers},
	{"ACT", ReadAct},
	{"TYPEOFLEVEL", ReadTypeOfLevel},
	{"MUSIC",
		[](const level_line &l) {
			// The three music keys share one reader and differ only in the array, the counter and
			// the message texts they pass.
			ReadTunes(l, l.header->musname, &l.header->musname_size, "music",
				"Level header %d: additional music slots past %d discarded");
		}},
	{"ENCOREMUSIC",
		[](const level_line &l) {
			ReadTunes(l, l.header->encoremusname, &l.header->encoremusname_size, "encore music",
				"Level header %d: additional music slots past %d discarded");
		}},
	{"ASSOCIATEDMUSIC",
		[](const level_line &l) {
			ReadTunes(l, l.header->associatedmus, &l.header->associatedmus_size, "associated music",
				"Level header %d: additional associated music slots past %d discarded");
		}},
	{"POSITIONMUSIC", ReadPositionMusic},
	{"MUSICTRACK", [](const level_line &l) { l.header->mustrack = static_cast<uint16_t>(l.number - 1); }},
	{"MUSICPOS", [](const level_line &l) { l.header->muspos = static_cast<uint32_t>(get_number(l.value)); }},
	{"WEATHER", [](const level_line &l) { l.header->weather = static_cast<uint8_t>(get_precip(l.value)); }},
	{"PRECUTSCENENUM", [](const level_line &l) { l.header->precutscenenum = static_cast<uint8_t>(l.number); }},
	{"CUTSCENENUM", [](const level_line &l) { l.header->cutscenenum = static_cast<uint8_t>(l.number); }},
	{"PALETTE", [](const level_line &l) { l.header->palette = static_cast<uint16_t>(l.number); }},
	{"ENCOREPAL", [](const level_line &l) { l.header->encorepal = static_cast<uint16_t>(l.number); }},
	{"NUMLAPS", [](const level_line &l) { l.header->numlaps = static_cast<uint8_t>(l.number); }},
	{"LAPSPERSECTION",
		[](const level_line &l) { l.header->lapspersection = std::max<uint8_t>(1, static_cast<uint8_t>(l.number)); }},
	{"SKYBOXSCALE",
		[](const level_line &l) {
			// Writes all three axes at once. A later SKYBOXSCALEX, Y or Z line then changes one of
			// them, while the reverse order loses the single setting.
			mapheader_t *h = l.header;
			h->skybox_scalex = h->skybox_scaley = h->skybox_scalez = static_cast<int16_t>(l.number);
		}},
	{"SKYBOXSCALEX", [](const level_line &l) { l.header->skybox_scalex = static_cast<int16_t>(l.number); }},
	{"SKYBOXSCALEY", [](const level_line &l) { l.header->skybox_scaley = static_cast<int16_t>(l.number); }},
	{"SKYBOXSCALEZ", [](const level_line &l) { l.header->skybox_scalez = static_cast<int16_t>(l.number); }},
	{"DARKNESS", [](const level_line &l) { l.header->darkness = DecimalToFixed(l.value); }},
	{"GRAVITY", [](const level_line &l) { l.header->gravity = DecimalToFixed(l.value); }},
	{"LEVELFLAGS", [](const level_line &l) { l.header->levelflags = static_cast<uint16_t>(get_number(l.value)); }},
	{"MENUFLAGS", [](const level_line &l) { l.header->menuflags = static_cast<uint16_t>(get_number(l.value)); }},
	{"MOBJSCALE", [](const level_line &l) { l.header->mobj_scale = get_number(l.value); }},
	{"DEFAULTWAYPOINTRADIUS", [](const level_line &l) { l.header->waypointradius = get_number(l.value); }},
	{"DESTROYOBJECTSFORCHALLENGES", ReadDestructibles},
	{"LOBBYSIZE", ReadLobbySize},
};

// Every key of the block: its reader, or none when a table of its kind handles it.
const std::unordered_map<std::string_view, level_key_fn> &LevelKeys()
{
	// Built on the first call and kept from then on. The string_view keys do not own their text;
	// that is fine because they point at string literals, which live as long as the program.
	static const std::unordered_map<std::string_view, level_key_fn> keys = [] {
		std::unordered_map<std::string_view, level_key_fn> map;
		// emplace keeps the first entry for a name, so a key listed in two tables is read by the
		// table added earliest.
		for (const level_key &row : kOtherKeys)
			map.emplace(row.key, row.read);
		// A function pointer cannot remember a table row, so these lambdas call a reader that
		// searches the table again by key.
		for (const text_key &row : kTextKeys)
			map.emplace(row.key, [](const level_line &l) { ReadTextKey(l); });
		for (const flag_key &row : kFlagKeys)
			map.emplace(row.key, [](const level_line &l) { ReadFlagKey(l); });
		// A new lighting key has to be added both here and in ReadLightingKey, which makes its own
		// check of the name.
		for (const char *key : {"LIGHTCONTRAST", "SPRITEBACKLIGHT", "LIGHTANGLE", "ENCORELIGHTCONTRAST",
				 "ENCORESPRITEBACKLIGHT", "ENCORELIGHTANGLE"})
			map.emplace(key, [](const level_line &l) { ReadLightingKey(l); });
		return map;
	}();
	return keys;
}

void ReadLevelKey(const level_line &l)
{
	const auto found = LevelKeys().find(l.key);
	if (found == LevelKeys().end())
		deh_warning("Level header %d: unknown word '%s'", l.num, l.key);
	else
		found->second(l);
}

// The header of map name, created when the map is new; -1 when the table is
// full and the block comes from an add-on.
int32_t FindOrCreateHeader(const deffile_t *f, const char *name)
{
	int32_t num = resource_hooks.map_number(name);
	// An index inside the table may still have no header, so both conditions are needed before the
	// map counts as existing.
	if (num < nummapheaders && mapheaderinfo[num])
	{
		// Only an add-on that changes a map already present marks the game as modified here;
		// adding a new map does not.
		if (!f->mainfile)
			resource_hooks.set_game_modified(multiplayer, true);
		return num;
	}
	num = nummapheaders;
	// A null result means that the slot may be allocated. Otherwise a base file stops the program
	// with the message, while an add-on gets a warning and loses just this block.
	if (const char *error = P_MapHeaderAllocError(num))
	{
		if (f->mainfile)
			I_Error("%s", error);
		deh_warning("%s", error);
		return -1;
	}
	P_AllocMapHeader(static_cast<int16_t>(num));
	if (!mapheaderinfo[num]->lumpname)
		P_NameMapHeader(num, name);
	return num;
}
} // namespace

// An existing header is not reset first: the block changes only the fields it names, so an add-on
// can adjust part of a map's header.
void readlevelheader(deffile_t *f, const char *name)
{
	const int32_t num = FindOrCreateHeader(f, name);
	if (num < 0)
	{
		// The rest of the block has to be consumed, or the caller would go on reading in the
		// middle of it.
		ignorelines(f);
		return;
	}
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		level_line l{num, mapheaderinfo[num], key, value, deh_number(value)};
		if (!std::strncmp(key, "LUA.", 4))
		{
			ReadCustomOption(l);
			continue;
		}
		// The three titles keep the letter case of the file. All other values are raised to
		// capitals in place, because the readers compare them with capitalised words.
		if (std::strcmp(key, "LEVELNAME") && std::strcmp(key, "MENUTITLE") && std::strcmp(key, "ZONETITLE"))
			deh_upper(value);
		ReadLevelKey(l);
	}
}

void clear_levels()
{
	definition_hooks.forget_spray_can_maps(); // while the headers still tell the maps' names
	// Goes from the last header to the first and lowers nummapheaders before each free, so the
	// count never covers a header that is already gone.
	for (int32_t i = nummapheaders - 1; i >= 0; i--)
	{
		nummapheaders = i;
		P_FreeMapHeader(i);
	}
	P_ClearMapNameIndex();
	// The cached entries are map numbers, which mean nothing once the table is empty. The cups
	// keep their lists of map names.
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		for (uint16_t &level : cup->cachedlevels)
			level = NEXTMAP_INVALID;
	// The command is only queued here; it runs when the command buffer is next processed, not
	// inside this function.
	if (resource_hooks.playing())
		COM_BufAddText("exitgame\n");
}

// Cups --------------------------------------------------------------------------

void invalidateacrosscups(uint16_t map)
{
	// EmptyCupList and ReplaceCupMap pass whatever their slot holds, which may be a map that was
	// never resolved. A number outside the table must therefore do nothing.
	if (map >= nummapheaders)
		return;
	// A map can be cached by several cups or slots, so each cup is searched in full and not just
	// the one the header points to.
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		for (uint16_t &level : cup->cachedlevels)
			if (level == map)
				level = NEXTMAP_INVALID;
	if (mapheaderinfo[map])
		mapheaderinfo[map]->cup = nullptr;
}

// An empty text or "/" means no map and gives null. Otherwise the result is a new zone copy that
// belongs to the caller and is released with Z_Free.
char *MapNameOrRemoval(const char *text)
{
	if (text[0] == '\0' || !std::strcmp(text, "/"))
		return nullptr;
	return Z_StrDup(text);
}

cupheader_t *VDLhelper_cupbyname(const char *name)
{
	// This must match the way namehash was computed: start at 5381, then for each of the first 16
	// characters, in small letters, multiply by 33 and XOR. "a" gives 177573 ^ 97 = 177604. The
	// hash ignores letter case but the strcmp after it does not, so the name must match exactly.
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < 16 && name[i]; i++)
		hash = (hash * 33) ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(name[i])));
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->namehash == hash && !std::strcmp(cup->name, name))
			return cup;
	return nullptr;
}

namespace
{
// Frees the last `count` entries of a name list and un-resolves their maps.
void EmptyCupList(cupheader_t *cup, char **names, uint8_t *count, int32_t firstslot)
{
	// Works backwards, so the lowered count is also the index to clear. In cachedlevels, slots 0
	// to 4 belong to the level list, 5 and 6 to the bonus games, 7 to the special stage and 8 to
	// the other podium; with two bonus games, slots 6 and then 5 are handled.
	while (*count > 0)
	{
		(*count)--;
		if (names[*count])
			Z_Free(names[*count]);
		names[*count] = nullptr;
		invalidateacrosscups(cup->cachedlevels[firstslot + *count]);
	}
}

void ReadLevelList(cupheader_t *cup, const char *value)
{
	// The old list is dropped before the new one is read, so a line replaces the levels and never
	// adds to them.
	EmptyCupList(cup, cup->levellist, &cup->numlevels, 0);
	ForEachName(value, [&](const char *piece) {
		if (cup->numlevels == 5)
		{
			deh_warning("%s Cup: reached max levellist (%d)", cup->name, 5);
			return false;
		}
		cup->levellist[cup->numlevels] = Z_StrDup(piece);
		cup->cachedlevels[cup->numlevels++] = NEXTMAP_INVALID;
		return true;
	});
}

void ReadBonusGame(cupheader_t *cup, const char *value)
{
	EmptyCupList(cup, cup->bonusgame, &cup->numbonus, 5);
	// Empty pieces matter here, unlike in the level list: an empty piece or "/" ends the bonus
	// list. "A,/,B" leaves one bonus game, and "/" alone leaves none.
	ForEachPiece(value, [&](const char *piece) {
		if (cup->numbonus == 2)
		{
			deh_warning("%s Cup: reached max bonus list (%d)", cup->name, 2);
			return false;
		}
		char *name = MapNameOrRemoval(piece);
		cup->bonusgame[cup->numbonus] = name;
		cup->cachedlevels[5 + cup->numbonus] = NEXTMAP_INVALID;
		if (!name)
			return false;
		cup->numbonus++;
		return true;
	});
}

// Replaces the single map of a cup slot (special stage, other podium).
void ReplaceCupMap(cupheader_t *cup, char **field, int32_t slot, const char *value)
{
	// Has to come first, while the slot still holds the old map's number; the last line of this
	// function overwrites it.
	invalidateacrosscups(cup->cachedlevels[slot]);
	if (*field)
		Z_Free(*field);
	*field = MapNameOrRemoval(value);
	cup->cachedlevels[slot] = NEXTMAP_INVALID;
}

void ReadMonitor(cupheader_t *cup, const char *value, int32_t number)
{
	// Digits and letters form one range: 1 to 9 stand for themselves, then 'A' (65 - 55) is 10 and
	// 'Z' (90 - 55) is 35. Small letters work too, since readcupheader has already raised the
	// value's case.
	if (number >= 1 && number <= 9)
		cup->monitor = static_cast<uint8_t>(number);
	else if (value[0] >= 'A' && value[0] <= 'Z' && value[1] == '\0')
		cup->monitor = static_cast<uint8_t>(value[0] - 55);
	else
		deh_warning("%s Cup: Invalid monitor type \"%s\" (should be 1-9 or A-Z)", cup->name, value);
}

// Keys that change progress need a progress file of the add-on's own.
bool MayChangeProgress(const deffile_t *f, const char *key)
{
	// gamedataadded is set by SwitchGameData, so an add-on's GAMEDATA line has to be read before
	// the cup blocks that use these keys.
	if (f->mainfile || gamedataadded)
		return true;
	deh_warning("You must define a custom gamedata to use \"%s\"", key);
	return false;
}
} // namespace

void readcupheader(deffile_t *f, cupheader_t *cup)
{
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		// Applies to every key of the block, so the cup's display name and its map names are
		// stored in capitals as well.
		deh_upper(value);
		const int32_t number = deh_number(value);
		if (!std::strcmp(key, "MONITOR"))
			ReadMonitor(cup, value, number);
		else if (!std::strcmp(key, "REALNAME"))
			deh_strlcpy(cup->realname, value, sizeof cup->realname,
				(std::string(cup->name) + " Cup: realname").c_str());
		else if (!std::strcmp(key, "ICON"))
			deh_strlcpy(cup->icon, value, sizeof cup->icon, (std::string(cup->name) + " Cup: icon").c_str());
		else if (!std::strcmp(key, "LEVELLIST"))
			ReadLevelList(cup, value);
		else if (!std::strcmp(key, "BONUSGAME"))
			ReadBonusGame(cup, value);
		else if (!std::strcmp(key, "SPECIALSTAGE"))
			ReplaceCupMap(cup, &cup->specialstage, 7, value);
		else if (!std::strcmp(key, "ALTPODIUM"))
			ReplaceCupMap(cup, &cup->altpodium, 8, value);
		else if (!std::strcmp(key, "EMERALDNUM"))
		{
			if (!MayChangeProgress(f, key))
				continue;
			// The unsigned cast refuses negative numbers together with those above 14; 0 to 14 are
			// accepted.
			if (static_cast<uint32_t>(number) > 14)
				deh_warning("%s Cup: invalid emerald number %d", cup->name, number);
			else
				cup->emeraldnum = static_cast<uint8_t>(number);
		}
		else if (!std::strcmp(key, "PLAYCREDITS"))
		{
			if (MayChangeProgress(f, key))
				cup->playcredits = IsTrue(value, number);
		}
		else
			deh_warning("%s Cup: unknown word '%s'", cup->name, key);
	}
}

// Gametypes ---------------------------------------------------------------------

namespace
{
// Gathers the whole block before a gametype is created, so the order of the lines hardly matters
// and nothing is registered halfway. The defaults apply to keys the block leaves out.
struct gametype_values
{
	uint32_t rules = 0;
	uint32_t tol = 0;
	uint8_t intermission = 0;
	// The same value that the word ANY gives; AddGametype stores it as -1.
	uint8_t speed = 255;
	int32_t pointlimit = 0;
	int32_t timelimit = 0;
	std::string identifier;
	char gppic[9] = "";
	char gppicmini[9] = "";
};

void ReadGametypeSpeed(gametype_values &v, const char *name, const char *value)
{
	static constexpr struct
	{
		const char *word;
		uint8_t speed;
	} kSpeeds[] = {{"EASY", 0}, {"NORMAL", 1}, {"HARD", 2}, {"ANY", 255}};
	// Only these words are known, in any letter case. A number such as "1" ends in the warning and
	// leaves the speed unchanged.
	for (const auto &row : kSpeeds)
	{
		if (!strcasecmp(value, row.word))
		{
			v.speed = row.speed;
			return;
		}
	}
	deh_warning("readgametype %s: unknown gamespeed name %s", name, value);
}

void ReadGametypeLevels(gametype_values &v, const char *name, const char *value, int32_t number)
{
	// Follows the same scheme as ReadTypeOfLevel: a nonzero number is the whole mask, otherwise
	// the named flags are combined from zero.
	if (number != 0)
	{
		v.tol = static_cast<uint32_t>(number);
		return;
	}
	v.tol = 0;
	ForEachName(value, [&](const char *piece) {
		int32_t i = 0;
		for (; TYPEOFLEVEL[i].name; i++)
			if (!strcasecmp(piece, TYPEOFLEVEL[i].name))
				break;
		if (TYPEOFLEVEL[i].name)
			v.tol |= TYPEOFLEVEL[i].flag;
		else
			deh_warning("readgametype %s: unknown typeoflevel flag %s", name, piece);
		return true;
	});
}

// The position of a name in GAMETYPERULE_LIST is its bit number, so the list's order has to follow
// the rule bits. The third name, index 2, sets 1u << 2 = 4.
int32_t RuleBit(const char *key)
{
	for (int32_t i = 0; i < static_cast<int32_t>(std::size(GAMETYPERULE_LIST)); i++)
		if (!std::strcmp(key, GAMETYPERULE_LIST[i]))
			return i;
	return -1;
}

void ReadGametypeLine(gametype_values &v, const char *name, const char *key, const char *casedvalue, const char *value)
{
	const int32_t number = deh_number(value);
	if (!std::strcmp(key, "RULES"))
		v.rules = static_cast<uint32_t>(get_number(value));
	else if (!std::strcmp(key, "IDENTIFIER"))
		v.identifier = value;
	else if (!std::strcmp(key, "GPPIC"))
		std::snprintf(v.gppic, sizeof v.gppic, "%s", value);
	else if (!std::strcmp(key, "GPPICMINI"))
		std::snprintf(v.gppicmini, sizeof v.gppicmini, "%s", value);
	else if (!std::strcmp(key, "DEFAULTPOINTLIMIT"))
		v.pointlimit = number;
	else if (!std::strcmp(key, "DEFAULTTIMELIMIT"))
		v.timelimit = number;
	else if (!std::strcmp(key, "INTERMISSIONTYPE"))
		v.intermission = static_cast<uint8_t>(get_number(casedvalue));
	else if (!std::strcmp(key, "GAMESPEED"))
		ReadGametypeSpeed(v, name, value);
	else if (!std::strcmp(key, "TYPEOFLEVEL"))
		ReadGametypeLevels(v, name, value, number);
	else if (const int32_t bit = RuleBit(key); bit >= 0)
	{
		// Rule keys can only add a bit; a false value leaves it as it was. RULES assigns the whole
		// mask, so it has to stand before the single rule keys or it wipes them out.
		if (IsTrue(value, number))
			v.rules |= 1u << bit;
	}
	else
		deh_warning("readgametype %s: unknown word '%s'", name, key);
}

// Why a gametype of this name cannot be added; none when it can.
std::string GametypeNameProblem(const char *name)
{
	char message[160];
	if (name[0] == '\0')
		return "Custom gametype must have a name";
	if (std::strlen(name) > 31)
	{
		std::snprintf(message, sizeof message, "Custom gametype \"%s\"'s name must be %d long at most", name, 31);
		return message;
	}
	// The comparison respects letter case, so two names that differ only in case count as
	// different gametypes.
	for (int32_t i = 0; i < numgametypes; i++)
	{
		if (!std::strcmp(gametypes[i]->name, name))
		{
			std::snprintf(message, sizeof message, "Custom gametype \"%s\"'s name is already in use", name);
			return message;
		}
	}
	return {};
}

void AddGametype(const deffile_t *f, const char *name, const gametype_values &v)
{
	// Starts from zero; the name and the constant stay empty here because DEH_AddGametype fills
	// them in itself.
	gametypedef_t values{};
	values.rules = v.rules;
	values.tol = v.tol;
	values.intermission = v.intermission;
	// 255 becomes -1 in the signed field, while 0, 1 and 2 stay as they are.
	values.speed = static_cast<int8_t>(v.speed);
	values.pointlimit = v.pointlimit;
	values.timelimit = v.timelimit;
	std::memcpy(values.gppic, v.gppic, sizeof values.gppic);
	std::memcpy(values.gppicmini, v.gppicmini, sizeof values.gppicmini);
	bool full = false;
	const std::string problem = DEH_AddGametype(name, v.identifier.c_str(), values, &full);
	// Only a full table in a base file stops the program. A name that is refused gives a warning
	// there too, and the gametype is left out.
	if (full && f->mainfile)
		I_Error("%s", problem.c_str());
	if (!problem.empty())
		deh_warning("%s", problem.c_str());
}
} // namespace

// Returns an empty string on success and the reason otherwise. *full is written on every call and
// lets the caller tell a full table from a bad name, so the pointer must not be null.
std::string DEH_AddGametype(const char *name, const char *identifier, const gametypedef_t &values, bool *full)
{
	*full = numgametypes >= MAXGAMETYPES;
	if (*full)
	{
		char message[200];
		std::snprintf(message, sizeof message,
			"Out of Gametype Freeslots while allocating \"%s\"\nLoad less addons to fix this.", name);
		return message;
	}
	if (std::string problem = GametypeNameProblem(name); !problem.empty())
		return problem;
	auto *def = static_cast<gametypedef_t *>(Z_Calloc(sizeof(gametypedef_t), ZT_STATIC, nullptr));
	if (!def)
		I_Error("Out of memory allocating gametype \"%s\"", name);
	*def = values;
	// The name and constant are set after the struct assignment, which would overwrite them
	// otherwise. The definition owns its copy of the name, so the caller's text may go away.
	def->name = Z_StrDup(name);
	def->constant = G_PrepareGametypeConstant(identifier && *identifier ? identifier : name);
	gametypes[numgametypes++] = def;
	// Keeps the array ended by a null pointer. With the last free place in use this writes index
	// MAXGAMETYPES, so the array needs one entry more than that limit.
	gametypes[numgametypes] = nullptr;
	CONS_Printf("Added gametype %s\n", name);
	return {};
}

void readgametype(deffile_t *f, const char *name)
{
	gametype_values v;
	std::vector<char> buffer(MAXLINELEN);
	while (char *line = myfgets(buffer.data(), MAXLINELEN, f))
	{
		if (line[0] == '\n')
			break;
		// The value keeps its letter case for the keys that evaluate it.
		std::string cased;
		{
			// Cuts the value out of the line before deh_splitwords gets the buffer: skip leading
			// spaces, then the key, then spaces and "=". "IntermissionType = int_Race" leaves
			// "int_Race".
			const char *start = line + std::strspn(line, " ");
			start += std::strcspn(start, " ");
			start += std::strspn(start, " =");
			cased.assign(start, std::strcspn(start, " =\n"));
		}
		char *key = nullptr;
		char *value = nullptr;
		if (!deh_splitwords(line, &key, &value))
			break;
		ReadGametypeLine(v, name, key, cased.c_str(), value);
	}
	// Reached however the block ends, by an empty line, a line that cannot be split or the end of
	// the input, so the values read up to then are used.
	AddGametype(f, name, v);
}

// Main configuration ------------------------------------------------------------

bool DEH_ValidGameDataName(const char *name)
{
	const std::size_t length = std::strlen(name);
	// A stem is required before the extension, so ".dat" alone is refused. The extension may be
	// written in any letter case.
	if (length <= 4 || strcasecmp(name + length - 4, ".dat"))
		return false;
	for (const char *c = name; *c; c++)
		if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '.' && *c != '_')
			return false;
	// The game's own progress files stay the game's.
	if (!strcasecmp(name, "gamedata.dat") || !strcasecmp(name, "queldata.dat"))
		return false;
	// The stem must hold something other than dots, because SwitchGameData uses it as a folder
	// name. "....dat" has 4 leading dots against a stem of 3 characters and is refused; "..a.dat"
	// has 2 against 3 and passes.
	return std::strspn(name, ".") < length - 4;
}

namespace
{
// A file name the "exec" command may be given: letters, digits, "-", "_" and
// ".", without "..".
bool PlainFileName(const char *name)
{
	if (!*name || std::strstr(name, ".."))
		return false;
	for (const char *c = name; *c; c++)
		if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '_' && *c != '.')
			return false;
	return true;
}

void ExecConfig(const char *value)
{
	// A dot in the value selects a file, run through a queued "exec" command; without one the
	// value names a lump. The file name is placed between quotes in that command, so PlainFileName
	// must have ruled out quotes, spaces and line breaks first.
	if (std::strchr(value, '.'))
	{
		if (!PlainFileName(value))
		{
			deh_warning("Maincfg: EXECCFG needs a plain file name, not '%s'", value);
			return;
		}
		COM_BufAddText(("exec \"" + std::string(value) + "\"\n").c_str());
		return;
	}
	char lumpname[9];
	std::snprintf(lumpname, sizeof lumpname, "%s", value);
	const lumpnum_t lump = W_CheckNumForName(lumpname);
	// A missing lump and an empty one are treated alike, which also keeps W_LumpLength from being
	// asked about LUMPERROR.
	const std::size_t length = lump == LUMPERROR ? 0 : W_LumpLength(lump);
	if (length == 0)
	{
		CONS_Debug(DBG_SETUP, "VDL Error: script lump %s not found/not valid.\n", lumpname);
		return;
	}
	// One byte more than the lump, already zero, because lump data carries no terminator and the
	// command buffer expects a C string.
	std::vector<char> text(length + 1, '\0');
	W_ReadLump(lump, text.data());
	COM_BufInsertText(text.data());
}

// Switches to an add-on's own progress file; false when the name is refused.
bool SwitchGameData(const deffile_t *f, const char *value)
{
	if (!DEH_ValidGameDataName(value))
	{
		if (f->mainfile)
			I_Error("Maincfg: bad data file name '%s'\n", value);
		deh_warning("Maincfg: bad data file name '%s'", value);
		return false;
	}
	// Must run before the file name changes below, so that the progress made so far goes to the
	// old file.
	definition_hooks.save_game_data();
	std::string lower = value;
	for (char &c : lower)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	std::snprintf(gamedatafilename, sizeof gamedatafilename, "%s", lower.c_str());
	savemoddata = true;
	// Drops ".dat": "MYMOD.DAT" gives the folder "mymod", and with it save names starting "mymod"
	// and the backup "gpmymod.bkp". The validity check guarantees that there are four characters
	// to remove.
	const std::string folder = lower.substr(0, lower.size() - 4);
	std::snprintf(timeattackfolder, sizeof timeattackfolder, "%s", folder.c_str());
	const std::string home = host_hooks.home();
	// The "%u" is meant to survive in savegamename for a later format call, so the text is passed
	// as an argument and not as the format itself.
	std::snprintf(savegamename, sizeof savegamename, "%s", (home + "/" + timeattackfolder + "%u.ssg").c_str());
	std::snprintf(gpbackup, sizeof gpbackup, "%s", (home + "/gp" + timeattackfolder + ".bkp").c_str());
	refreshdirmenu |= REFRESHDIR_GAMEDATA;
	// From here on an add-on may also use the other main configuration keys and the cup keys that
	// MayChangeProgress guards.
	gamedataadded = titlechanged = true;
	// The progress in memory belongs to the old file and is already saved. The sound test is
	// checked only after this, against the cleared progress.
	definition_hooks.forget_progress();
	if (resource_hooks.sound_test_playing() && !definition_hooks.sound_test_unlocked())
		resource_hooks.stop_sound_test();
	return true;
}

void ReplaceOwned(char **field, const char *value)
{
	// The field must be null or hold zone memory. The old text is freed before the new one is
	// copied, so value must not point into the field's own string.
	if (*field)
		Z_Free(*field);
	*field = Z_StrDup(value);
}

uint8_t ClampedCutscene(int32_t value)
{
	// Only the low byte counts and the limit is applied after that: 200 becomes 128, while 300 is
	// first reduced to 44 and stays so.
	const uint8_t low = static_cast<uint8_t>(value);
	return low > 128 ? 128 : low;
}

void ReadTitlePicsMode(const char *value)
{
	if (!std::strcmp(value, "USER"))
		ttmode = 2;
	else if (!std::strcmp(value, "HIDE") || !std::strcmp(value, "HIDDEN") || !std::strcmp(value, "NONE"))
	{
		// The hiding words do more than set the mode: they also blank the picture name and set
		// hidetitlepics. A word not listed here changes nothing.
		ttmode = 2;
		ttname[0] = '\0';
		hidetitlepics = 1;
	}
	else if (!std::strcmp(value, "QUELVARINE"))
		ttmode = 1;
}

// Settings set from an expression, with the title screen restarted or not.
template <typename T>
struct expression_key
{
	const char *key;
	// The pointer's type decides the width the expression is cast to, which is why the keys are
	// split into one table for each integer type.
	T *field;
	bool title;
};

template <typename T, std::size_t N>
bool SetExpression(const expression_key<T> (&rows)[N], const char *key, const char *value)
{
	for (const expression_key<T> &row : rows)
	{
		if (std::strcmp(key, row.key))
			continue;
		*row.field = static_cast<T>(get_number(value));
		// ORed in, so a key that does not concern the title screen cannot cancel a restart that an
		// earlier line asked for.
		titlechanged |= row.title;
		return true;
	}
	return false;
}

const expression_key<uint16_t> kU16Keys[] = {
	{"REDTEAM", &skincolor_redteam, false},
	{"BLUETEAM", &skincolor_blueteam, false},
	{"REDRING", &skincolor_redring, false},
	{"BLUERING", &skincolor_bluering, false},
	{"INVULNTICS", &invulntics, false},
	{"SNEAKERTICS", &sneakertics, false},
	{"FLASHINGTICS", &flashingtics, false},
	{"FENROFLYTICS", &fenroflytics, false},
	{"UNDERWATERTICS", &underwatertics, false},
	{"SPACETIMETICS", &spacetimetics, false},
	{"EXTRALIFETICS", &extralifetics, false},
	{"VESPRALINKTICS", &vespralinktics, false},
	{"TITLEPICSTICS", &tttics, true},
};
// TITLESCROLLSPEED and TITLESCROLLXSPEED set the same variable, so the later line counts.
const expression_key<int32_t> kS32Keys[] = {
	{"TITLESCROLLSPEED", &titlescrollxspeed, true},
	{"TITLESCROLLXSPEED", &titlescrollxspeed, true},
	{"TITLESCROLLYSPEED", &titlescrollyspeed, true},
	{"TITLESMUSICSTART", &titlemusicstart, true},
	{"DEMODELAYTIME", &demoDelayTime, true},
	{"DEMOIDLETIME", &demoIdleTime, true},
};
const expression_key<int16_t> kS16Keys[] = {
	{"TITLEPICSX", &ttx, true},
	{"TITLEPICSY", &tty, true},
	{"TITLEPICSLOOP", &ttloop, true},
};
const expression_key<uint8_t> kU8Keys[] = {
	{"AMMOREMOVALTICS", &ammoremovaltics, false},
	{"NUMDEMOS", &numDemos, true},
	{"MAXXTRALIFE", &maxXtraLife, false},
};
const expression_key<uint32_t> kU32Keys[] = {
	{"GAMEOVERTICS", &gameovertics, false},
};

// The keys that are not a plain expression; false for an unknown key.
bool ReadSpecialKey(const char *key, const char *value, int32_t number)
{
	if (!std::strcmp(key, "INTROTOPLAY"))
	{
		introtoplay = ClampedCutscene(get_number(value));
		introchanged = true;
	}
	else if (!std::strcmp(key, "CREDITSCUTSCENE"))
		g_credits_cutscene = ClampedCutscene(get_number(value));
	else if (!std::strcmp(key, "USESEAL"))
		useSeal = IsTrue(value, number);
	else if (!std::strcmp(key, "USE1UPSOUND"))
		use1upSound = IsTrue(value, number);
	else if (!std::strcmp(key, "LOOPTITLE"))
	{
		looptitle = IsTrue(value, number);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "HIDETITLEPICS") || !std::strcmp(key, "TITLEPICSHIDE"))
	{
		hidetitlepics = IsTrue(value, number);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "TITLEMAP"))
	{
		ReplaceOwned(&titlemap, value);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "TUTORIALCHALLENGEMAP"))
		ReplaceOwned(&tutorialchallengemap, value);
	else if (!std::strcmp(key, "BOOTMAP"))
		ReplaceOwned(&bootmap, value);
	else if (!std::strcmp(key, "PODIUMMAP"))
		ReplaceOwned(&podiummap, value);
	else if (!std::strcmp(key, "GAMESTARTCHALLENGE"))
	{
		const int32_t challenge = get_number(value);
		// Challenges are counted from 1 in the file and from 0 in memory: 1 is stored as 0.
		// Anything outside 1 to MAXUNLOCKABLES is stored as MAXUNLOCKABLES, one past the last
		// index.
		gamestartchallenge = challenge >= 1 && challenge <= MAXUNLOCKABLES ? challenge - 1 : MAXUNLOCKABLES;
	}
	else if (!std::strcmp(key, "TITLEPICSMODE"))
	{
		ReadTitlePicsMode(value);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "TITLEPICSNAME"))
	{
		std::snprintf(ttname, sizeof ttname, "%s", value);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "RESETDATA"))
	{
		P_ResetData(number);
		titlechanged = true;
	}
	else if (!std::strcmp(key, "CUSTOMVERSION"))
		std::snprintf(customversionstring, sizeof customversionstring, "%s", value);
	else
		return false;
	return true;
}
} // namespace

// GAMEDATA is handled first because it can open the other keys to an add-on. The expression tables
// and ReadSpecialKey are then tried in turn; each reports whether it knew the key, so the first
// match ends the search and only a key that none knows gives the warning.
void readmaincfg(deffile_t *f, bool mainfile)
{
	bool clearlevels = false;
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
	{
		deh_upper(value);
		const int32_t number = deh_number(value);
		if (!std::strcmp(key, "GAMEDATA"))
		{
			if (SwitchGameData(f, value))
				clearlevels = true;
			continue;
		}
		// Tested again for each line, so in an add-on with no progress file yet, lines above
		// GAMEDATA are refused and those below it are accepted.
		if (!mainfile && !gamedataadded)
		{
			deh_warning("You must define a custom gamedata to use \"%s\"", key);
			continue;
		}
		if (!std::strcmp(key, "CLEARLEVELS"))
			clearlevels = number == 0 || value[0] == 'F' || value[0] == 'N';
		else if (!std::strcmp(key, "EXECCFG"))
		{
			if (mainfile)
				ExecConfig(value);
			else
				deh_warning("Maincfg: EXECCFG is only allowed in the base files");
		}
		else if (!SetExpression(kU16Keys, key, value) && !SetExpression(kS32Keys, key, value) &&
			!SetExpression(kS16Keys, key, value) && !SetExpression(kU8Keys, key, value) &&
			!SetExpression(kU32Keys, key, value) && !ReadSpecialKey(key, value, number))
			deh_warning("Maincfg: unknown word '%s'", key);
	}
	// Done once, after the whole block is read, however many lines asked for it.
	if (clearlevels)
		clear_levels();
}
