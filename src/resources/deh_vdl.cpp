/*
 * Reads the blocks of a definition file into the game's tables of things, frames, sounds, skin
 * colours, sprites and lights, and hands out free slots to definition files and scripts. A block
 * reader takes a line at a time, splits it into key and value in word form or assignment form, and
 * stores the value in the row whose number the caller passed. Values pass through the name
 * lookups, where a leading digit means a number and other text is searched for as a name. Free
 * slots go through one table of kinds, so files and scripts share the allocators and differ only
 * in how a failure is reported. The row number is used as an index without a check, so callers
 * must pass one that fits the table.
 */
#include "resources/deh_vdl.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "info/info_gametypes.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "info/info_colors.h"
#include "info/info.h"
#include "info/info_lights.h"
#include "info/info_precip.h"
#include "resources/deh_hooks.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"
#include "resources/dehacked.h"
#include "resources/w_hooks.h"
#include "sdl/i_system.h"

namespace
{
bool StartsWithDigit(const char *text)
{
	// The cast is needed because isdigit is undefined for a negative char. A minus sign is no
	// digit, so the lookups treat "-1" as a name.
	return std::isdigit(static_cast<unsigned char>(text[0]));
}

// Gives a pointer into word itself, past the prefix when it is there. The comparison is
// case-sensitive, so callers pass upper-case words.
const char *SkipPrefix(const char *word, const char *prefix)
{
	const std::size_t length = std::strlen(prefix);
	return std::strncmp(word, prefix, length) ? word : word + length;
}

// The line buffer of the block readers; one block is read at a time.
char blockline[MAXLINELEN];

struct line_reader
{
	// Borrowed. The reader keeps no other state, so a temporary one continues where the last
	// stopped.
	deffile_t *f;

	// The next line of the block with its comment cut off; none at the block's
	// end (an empty line or the end of the file). Lines starting with "#" are skipped.
	char *Next()
	{
		for (;;)
		{
			// Each call overwrites the shared buffer, so a line and the key and value cut from it
			// hold only until the next call.
			char *line = myfgets(blockline, MAXLINELEN, f);
			if (!line || line[0] == '\n')
				return nullptr;
			if (char *comment = std::strchr(line, '#'))
			{
				// Only a "#" in the first column skips the line. One further on is cut off
				// together with the newline, and what stands before it is still handed out.
				if (comment == line)
					continue;
				*comment = '\0';
			}
			return line;
		}
	}
};

// Word form: the key is the first blank-separated word, the value the next
// word split at blanks and "=", both upper-cased. False (the block ends) when
// either is missing.
bool SplitWords(char *line, char **key, char **value)
{
	char *rest = nullptr;
	*key = M_CutWord(line, " ", &rest);
	// The key is cut at blanks only, so "SPEED = 10" gives SPEED and 10, while "SPEED=10" is one
	// word without a value and ends the block. The value stops at the next blank, so an expression
	// must be written without blanks.
	if (!*key)
		return false;
	deh_upper(*key);
	*value = M_CutWord(rest, " =", &rest);
	if (!*value)
		return false;
	deh_upper(*value);
	return true;
}

// Warns about a value outside 0 .. count - 1 of its table; true when it fits.
bool FitsTable(int32_t value, int32_t count, const char *block, int32_t num, const char *key)
{
	if (value >= 0 && value < count)
		return true;
	// The value is only reported, not clamped. Callers skip the assignment on false, which leaves
	// the table's old entry in place.
	deh_warning("%s %d: %s %d out of range (0 - %d)", block, num, key, value, count - 1);
	return false;
}
} // namespace

// Empties the shared line buffer, so that no text of an earlier block remains in it.
void DEH_ResetBlockLine()
{
	blockline[0] = '\0';
}

// Gives readers elsewhere the same comment and end-of-block rules as the readers here. The result
// points into the shared buffer and is overwritten by the next line read.
char *DEH_NextBlockLine(deffile_t *f)
{
	return line_reader{f}.Next();
}

bool deh_splitwords(char *line, char **key, char **value)
{
	return SplitWords(line, key, value);
}

// Skips the rest of a block, up to and including its empty line or to the end of the file. It
// reads into a buffer of its own, so a line still held in the shared one survives.
void ignorelines(deffile_t *f)
{
	std::vector<char> buffer(MAXLINELEN);
	while (char *line = myfgets(buffer.data(), MAXLINELEN, f))
		if (line[0] == '\n')
			return;
}

// Assignment form, for values that may hold blanks or lower case. It expects one blank on each
// side of the "=": in "NAME = Dark Red" the blank before it is cut to give NAME, and the value
// starts two characters after it, as "Dark Red". On false, key and value are left unset.
bool deh_splitassignment(char *line, char **key, char **value)
{
	char *equals = std::strchr(line, '=');
	if (!equals)
		return false;
	*equals = '\0';
	// The test keeps a line that starts with "=" from writing in front of the buffer. The one for
	// the value likewise stops at the terminator when nothing follows the "=".
	if (equals > line)
		equals[-1] = '\0';
	*key = line;
	*value = equals[1] != '\0' ? equals + 2 : equals + 1;
	deh_upper(*key);
	return true;
}

// Lookups ----------------------------------------------------------------

namespace
{
// The first free-slot name equal to word, searched up to the first free entry.
int32_t FindFreeName(char *const *names, int32_t count, const char *word)
{
	// Stopping at the first null entry relies on names being filled from the front without holes,
	// as FirstFreeName does.
	for (int32_t i = 0; i < count && names[i]; i++)
		if (!std::strcmp(names[i], word))
			return i;
	return -1;
}

// Four letters with an unset fifth byte, compared with the first four bytes of word.
bool FourLettersEqual(const char *entry, const char *word)
{
	// Only four letters of word count, so a longer word matches on its beginning. A shorter one
	// must end where the entry ends.
	return entry[4] == '\0' && !std::strncmp(entry, word, 4);
}
} // namespace

namespace
{
// A number as written, else the named entry (prefix optional) that find gives;
// a name find does not know is warned about and gives 0.
template <typename Find>
int32_t NumberOrName(const char *word, const char *prefix, const char *kind, Find find)
{
	if (StartsWithDigit(word))
		return deh_number(word);
	word = SkipPrefix(word, prefix);
	// Zero is a valid row, so a failed search has to be negative. For "S_FOO" find is given "FOO",
	// and the warning puts the prefix back.
	if (const int32_t found = find(word); found >= 0)
		return found;
	deh_warning("Couldn't find %s named '%s%s'", kind, prefix, word);
	return 0;
}

// The first of count four-letter names equal to word's first four letters, or -1.
int32_t FindFourLetterName(const char (*names)[5], int32_t count, const char *word)
{
	for (int32_t i = 0; i < count; i++)
		if (FourLettersEqual(names[i], word))
			return i;
	return -1;
}
} // namespace

// Free slots are searched before the built-in names, so an added type hides a built-in one of the
// same name. The same holds for states.
int32_t get_mobjtype(const char *word)
{
	return NumberOrName(word, "MT_", "mobjtype", DEH_FindMobjTypeName);
}

int32_t get_state(const char *word)
{
	return NumberOrName(word, "S_", "state", DEH_FindStateName);
}

int32_t get_sprite(const char *word)
{
	return NumberOrName(word, "SPR_", "sprite",
		[](const char *name) { return FindFourLetterName(sprnames, NUMSPRITES, name); });
}

// Kept apart from NumberOrName because an unknown colour gives SKINCOLOR_GREEN instead of row 0.
uint16_t get_skincolor(const char *word)
{
	if (StartsWithDigit(word))
		return static_cast<uint16_t>(deh_number(word));
	word = SkipPrefix(word, "SKINCOLOR_");
	// Added colours come first and hide built-in ones of the same name. Their table starts at 0,
	// so the index is shifted by SKINCOLOR_FIRSTFREESLOT.
	if (const int32_t i = FindFreeName(FREE_SKINCOLORS, NUMCOLORFREESLOTS, word); i >= 0)
		return static_cast<uint16_t>(SKINCOLOR_FIRSTFREESLOT + i);
	for (int32_t i = 0; i < SKINCOLOR_FIRSTFREESLOT; i++)
		if (!std::strcmp(COLOR_ENUMS[i], word))
			return static_cast<uint16_t>(i);
	deh_warning("Couldn't find skincolor named 'SKINCOLOR_%s'", word);
	return SKINCOLOR_GREEN;
}

int32_t get_sprite2(const char *word)
{
	return NumberOrName(word, "SPR2_", "sprite",
		[](const char *name) { return FindFourLetterName(spr2names, NUMPLAYERSPRITES, name); });
}

int32_t get_sfx(const char *word)
{
	if (StartsWithDigit(word))
		return deh_number(word);
	// One prefix at most is removed: "DSFOO" and "SFX_FOO" both give "FOO". A sound whose own name
	// starts with "DS" must therefore be written with "SFX_".
	if (!std::strncmp(word, "DS", 2))
		word += 2;
	else
		word = SkipPrefix(word, "SFX_");
	// Entries without a name or with an empty one are passed over, otherwise a bare "SFX_" would
	// match an empty entry. Case is ignored because word-form values arrive in upper case.
	for (int32_t i = 0; i < NUMSFX; i++)
		if (S_sfx[i].name && S_sfx[i].name[0] && !strcasecmp(word, S_sfx[i].name))
			return i;
	deh_warning("Couldn't find sfx named 'SFX_%s'", word);
	return 0;
}

int32_t get_precip(const char *word)
{
	if (StartsWithDigit(word))
		return deh_number(word);
	// "PREC" stands for "PRECIP_"; a shorter text is skipped only to its end.
	if (!std::strncmp(word, "PREC", 4))
		word += std::min<std::size_t>(7, std::strlen(word));
	for (int32_t i = 0; i < MAXPRECIP; i++)
		if (precipprops[i].name && !strcasecmp(word, precipprops[i].name))
			return i;
	deh_warning("Couldn't find weather type named 'PRECIP_%s'", word);
	// An unknown weather name gives 1, unlike the other lookups, which give 0 or green.
	return 1;
}

// Free slots -----------------------------------------------------------------

void DEH_ClearFreeslotsOnce()
{
	// This function does not set deh_loaded itself. Until a caller sets it, each call clears the
	// names again.
	if (deh_loaded)
		return;
	// The resolver's index and the name tables must be cleared together, or the resolver would go
	// on answering for slots that have lost their names.
	DEH_ForgetFreeNames();
	DEH_ClearFreeslotNames();
}

namespace
{
// What an allocator needs to know about one wanted slot.
struct freeslot_request
{
	// The name without its kind, in upper case from both readers. It points into the caller's
	// line, so it must be copied to outlive the call.
	const char *name;
	freeslot_caller caller;
	// The archive that asks; only the sprite allocator uses it.
	uint16_t wad;
};

// A full table: fatal from a base file, a counted warning from an add-on, a
// console warning from a script.
std::optional<int32_t> Full(const freeslot_request &r, const char *what, const char *scriptmessage)
{
	switch (r.caller)
	{
	case freeslot_caller::base_file:
		// I_Error does not return, so this case needs no break.
		I_Error("Out of %s Freeslots while allocating \"%s\"\nLoad less addons to fix this.", what, r.name);
	case freeslot_caller::addon_file:
		deh_warning("Out of %s Freeslots while allocating \"%s\"\nLoad less addons to fix this.", what, r.name);
		break;
	case freeslot_caller::script: CONS_Alert(ALERT_WARNING, "%s", scriptmessage); break;
	}
	return std::nullopt;
}

int32_t FirstFreeName(char *const *names, int32_t count)
{
	for (int32_t i = 0; i < count; i++)
		if (!names[i])
			return i;
	return -1;
}

// Shared by the kinds whose names live in a table of pointers. It does not search for an earlier
// use of the name, so declaring a name twice takes two slots. The message is a format with one
// "%s" for the name.
std::optional<int32_t> AllocateNamed(const freeslot_request &r, char **names, int32_t count, freename_kind kind,
	int32_t first, const char *what, const char *message, const char *scriptmessage)
{
	const int32_t i = FirstFreeName(names, count);
	if (i < 0)
		return Full(r, what, scriptmessage);
	names[i] = Z_StrDup(r.name);
	// The note carries only kind and index, so the name must already be in the table.
	DEH_NoteFreeName(kind, i);
	CONS_Printf(message, r.name);
	// The result is the number in the full table: the third free slot, i = 2, gives first + 2.
	return first + i;
}

std::optional<int32_t> AllocateState(const freeslot_request &r)
{
	std::optional<int32_t> state = AllocateNamed(r, FREE_STATES, NUMSTATEFREESLOTS, freename_kind::state,
		S_FIRSTFREESLOT, "State", "State S_%s allocated.\n", "Ran out of free State slots!\n");
	// Only a slot really handed out is counted.
	if (state)
		freeslotusage[0][0]++;
	return state;
}

std::optional<int32_t> AllocateMobjType(const freeslot_request &r)
{
	std::optional<int32_t> type = AllocateNamed(r, FREE_MOBJS, NUMMOBJFREESLOTS, freename_kind::mobjtype,
		MT_FIRSTFREESLOT, "Mobj", "MobjType MT_%s allocated.\n", "Ran out of free MobjType slots!\n");
	if (type)
		freeslotusage[1][0]++;
	return type;
}

std::optional<int32_t> AllocateSkincolor(const freeslot_request &r)
{
	std::optional<int32_t> color = AllocateNamed(r, FREE_SKINCOLORS, NUMCOLORFREESLOTS, freename_kind::skincolor,
		SKINCOLOR_FIRSTFREESLOT, "Skincolor", "Skincolor SKINCOLOR_%s allocated.\n",
		"Ran out of free skincolor slots!\n");
	if (color)
	{
		skincolors[*color].spraycan = SPRAYCAN_NONE;
		// SetColorField checks INVCOLOR against this count, so it must grow with each added
		// colour.
		numskincolors++;
	}
	return color;
}

std::optional<int32_t> AllocateSound(const freeslot_request &r)
{
	std::string name = r.name;
	// DEH_ScriptFreeslot has upper-cased the whole text, so a script's sound name is turned to
	// lower case here. Names from files stay in upper case, which get_sfx accepts because it
	// ignores case.
	if (r.caller == freeslot_caller::script)
		for (char &c : name)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	const int32_t sfx = S_TryAddSoundFx(name.c_str(), false, 0, false);
	if (sfx == sfx_None)
	{
		// Trying first and calling the strict function only on failure lets the base file stop
		// with the sound code's own message.
		if (r.caller == freeslot_caller::base_file)
			S_AddSoundFx(name.c_str(), false, 0, false); // its own fatal error
		return Full(r, "Sound", "Ran out of free SFX slots!\n");
	}
	CONS_Printf("Sound sfx_%s allocated.\n", name.c_str());
	return sfx;
}

// A sprite declared again keeps its slot; the fifth byte notes the archive
// that declared it again, so its frames are not taken from that archive on.
std::optional<int32_t> AllocateSprite(const freeslot_request &r)
{
	// Used slots are compared with the name until the first unused one, which is taken. Slots are
	// handed out in order, so those taken earlier by this function are all compared.
	for (int32_t i = SPR_FIRSTFREESLOT; i <= SPR_LASTFREESLOT; i++)
	{
		if (DEH_SpriteSlotUsed(i))
		{
			if (!std::strncmp(sprnames[i], r.name, 4))
			{
				// Only the first archive to declare the sprite again is noted; later ones leave
				// the mark as it is.
				if (sprnames[i][4] == '\0')
					sprnames[i][4] = static_cast<char>(r.wad & 0xFF);
				// Nothing new was allocated, which the caller sees as no value.
				return std::nullopt;
			}
			continue;
		}
		// All five bytes are cleared because strncpy with four letters adds no terminator, and an
		// old mark in the fifth byte would hide the name from the lookups.
		std::memset(sprnames[i], 0, sizeof sprnames[i]);
		std::strncpy(sprnames[i], r.name, 4);
		DEH_MarkSpriteSlotUsed(i);
		CONS_Printf("Sprite SPR_%s allocated.\n", r.name);
		return i;
	}
	return Full(r, "Sprite", "Ran out of free sprite slots!\n");
}

std::optional<int32_t> AllocateSprite2(const freeslot_request &r)
{
	// The length takes in the terminator of a short name: "AB" compares three bytes and so differs
	// from "ABCD", while names of four or more letters compare four.
	for (int32_t i = SPR2_FIRSTFREESLOT; i < free_spr2; i++)
		if (!std::memcmp(spr2names[i], r.name, std::min<std::size_t>(4, std::strlen(r.name) + 1)))
			return std::nullopt;
	if (free_spr2 >= NUMPLAYERSPRITES)
		return Full(r, "SPR2", "Ran out of free SPR2 slots!\n");
	const int32_t set = free_spr2++;
	std::memset(spr2names[set], 0, sizeof spr2names[set]);
	std::strncpy(spr2names[set], r.name, 4);
	// A new set starts with 0 as its default until a block with a DEFAULT line changes it.
	spr2defaults[set] = 0;
	if (r.caller == freeslot_caller::script)
		CONS_Printf("Sprite SPR2_%s allocated.\n", r.name);
	return set;
}

std::optional<int32_t> AllocateTypeOfLevel(const freeslot_request &r)
{
	// The table ends at the entry without a name. Built-in and added names are both compared.
	for (int32_t i = 0; TYPEOFLEVEL[i].name; i++)
		if (!std::strcmp(TYPEOFLEVEL[i].name, r.name))
			return std::nullopt;
	// The next flag is a single bit that doubles with each allocation: 0x10000 is handed out, then
	// 0x20000. Reaching the top bit means full, so that bit is never handed out here and the
	// result stays positive as a signed number.
	if (lastcustomtol == 0x80000000u)
		return Full(r, "Typeoflevel", "Ran out of free typeoflevel slots!\n");
	const uint32_t flag = lastcustomtol;
	G_AddTOL(flag, r.name);
	lastcustomtol <<= 1;
	if (r.caller == freeslot_caller::script)
		CONS_Printf("TypeOfLevel TOL_%s allocated.\n", r.name);
	return static_cast<int32_t>(flag);
}

std::optional<int32_t> AllocatePrecip(const freeslot_request &r)
{
	// Only the added weather kinds are compared; a name equal to a built-in one still gets a slot.
	for (int32_t i = PRECIP_FIRSTFREESLOT; i < precip_freeslot; i++)
		if (precipprops[i].name && !std::strcmp(precipprops[i].name, r.name))
			return std::nullopt;
	if (precip_freeslot >= MAXPRECIP)
		return Full(r, "Precipitation", "Ran out of free PRECIP slots!\n");
	const int32_t kind = precip_freeslot++;
	// The name is copied because the request's text belongs to the caller's line buffer.
	precipprops[kind].name = Z_StrDup(r.name);
	if (r.caller == freeslot_caller::script)
		CONS_Printf("Weather PRECIP_%s allocated.\n", r.name);
	return kind;
}

struct freeslot_kind
{
	const char *kind;
	std::optional<int32_t> (*allocate)(const freeslot_request &);
};

// Kinds are compared as whole words, so "S", "SPR" and "SPR2" do not clash and the order of rows
// is free. A new kind needs only a row here and its allocator.
constexpr freeslot_kind kFreeslotKinds[] = {
	{"SFX", AllocateSound},
	{"SPR", AllocateSprite},
	{"S", AllocateState},
	{"MT", AllocateMobjType},
	{"SKINCOLOR", AllocateSkincolor},
	{"SPR2", AllocateSprite2},
	{"TOL", AllocateTypeOfLevel},
	{"PRECIP", AllocatePrecip},
};

const freeslot_kind *FindKind(const char *kind)
{
	for (const freeslot_kind &row : kFreeslotKinds)
		if (!std::strcmp(row.kind, kind))
			return &row;
	return nullptr;
}

// Splits "KIND_NAME" in place: the kind is the first run of characters other
// than "_" (leading ones skipped), the name the rest up to the newline; both
// upper-cased. False when either is missing.
bool SplitFreeslotLine(char *line, char **kind, char **name)
{
	while (*line == '_')
		line++;
	// Only the first underscore after the kind splits, so "S_MY_STATE" gives S and MY_STATE.
	char *underscore = std::strchr(line, '_');
	if (!*line || !underscore)
		return false;
	*underscore = '\0';
	*kind = line;
	*name = underscore + 1;
	// The newline has to go before the test for an empty name, otherwise "S_" at the end of a line
	// would pass with a newline as its name.
	deh_dropnewline(*name);
	if (!**name)
		return false;
	deh_upper(*kind);
	deh_upper(*name);
	return true;
}
} // namespace

// Expects kind and name in upper case. No value can mean an unknown kind, a full table or a name
// already declared, so the caller cannot tell these apart from the result.
std::optional<int32_t> DEH_AllocateFreeslot(const char *kind, const char *name, freeslot_caller caller, uint16_t wad)
{
	const freeslot_kind *row = FindKind(kind);
	if (!row)
	{
		// Scripts get no warning here, only the missing value.
		if (caller != freeslot_caller::script)
			deh_warning("Freeslots: unknown enum class '%s' for '%s_%s'", kind, kind, name);
		return std::nullopt;
	}
	return row->allocate({name, caller, wad});
}

// Allocates from a script's "KIND_NAME" text. A malformed text fills error; no value with an empty
// error means that the text was well formed but no new slot was given.
std::optional<int32_t> DEH_ScriptFreeslot(const char *text, uint16_t wad, std::string *error)
{
	error->clear();
	// The text is split in place, so it works on a copy and the messages can still quote the
	// original.
	std::string copy = text;
	char *line = copy.data();
	if (char *newline = std::strchr(line, '\n'))
		*newline = '\0';
	while (*line == '_')
		line++;
	char message[1100];
	if (!*line)
	{
		std::snprintf(message, sizeof message, "Unknown enum type in '%s'\n", text);
		*error = message;
		return std::nullopt;
	}
	char *underscore = std::strchr(line, '_');
	if (!underscore || !underscore[1])
	{
		std::snprintf(message, sizeof message, "Missing enum name in '%s'\n", text);
		*error = message;
		return std::nullopt;
	}
	*underscore = '\0';
	char *kind = line;
	char *name = underscore + 1;
	deh_upper(kind);
	deh_upper(name);
	// The order matters: clearing after deh_loaded is set would do nothing, and clearing after the
	// allocation would wipe the new name.
	DEH_ClearFreeslotsOnce();
	deh_loaded = true;
	return DEH_AllocateFreeslot(kind, name, freeslot_caller::script, wad);
}

void readfreeslots(deffile_t *f)
{
	std::vector<char> buffer(MAXLINELEN);
	// The base file's failures are fatal and an add-on's are warnings, as Full decides.
	const freeslot_caller caller = f->mainfile ? freeslot_caller::base_file : freeslot_caller::addon_file;
	while (char *line = myfgets(buffer.data(), MAXLINELEN, f))
	{
		if (line[0] == '\n')
			return;
		if (char *comment = std::strchr(line, '#'))
		{
			if (comment == line)
				continue;
			*comment = '\0';
		}
		char *kind = nullptr;
		char *name = nullptr;
		// A line that does not split ends the block, and the lines after it are left for the
		// caller.
		if (!SplitFreeslotLine(line, &kind, &name))
			return;
		DEH_AllocateFreeslot(kind, name, caller, f->wad);
	}
}

// Object-side blocks ---------------------------------------------------------

namespace
{
// How a value is read: decimal takes a plain number, the others go through get_number, and state
// and sound are also checked against their table's size.
enum class field_kind
{
	decimal,
	expression,
	state,
	sound,
};

struct thing_field
{
	const char *key;
	// A pointer to member, so one table can serve every thing; only int32_t fields of mobjinfo_t
	// fit.
	int32_t mobjinfo_t::*field;
	field_kind kind;
};

// MAPTHINGNUM and DOOMEDNUM are two words for one field. When a block gives both, the later line
// wins.
constexpr thing_field kThingFields[] = {
	{"MAPTHINGNUM", &mobjinfo_t::doomednum, field_kind::decimal},
	{"DOOMEDNUM", &mobjinfo_t::doomednum, field_kind::decimal},
	{"SPAWNSTATE", &mobjinfo_t::spawnstate, field_kind::state},
	{"SPAWNHEALTH", &mobjinfo_t::spawnhealth, field_kind::expression},
	{"SEESTATE", &mobjinfo_t::seestate, field_kind::state},
	{"SEESOUND", &mobjinfo_t::seesound, field_kind::sound},
	{"REACTIONTIME", &mobjinfo_t::reactiontime, field_kind::expression},
	{"ATTACKSOUND", &mobjinfo_t::attacksound, field_kind::sound},
	{"PAINSTATE", &mobjinfo_t::painstate, field_kind::state},
	{"PAINCHANCE", &mobjinfo_t::painchance, field_kind::expression},
	{"PAINSOUND", &mobjinfo_t::painsound, field_kind::sound},
	{"MELEESTATE", &mobjinfo_t::meleestate, field_kind::state},
	{"MISSILESTATE", &mobjinfo_t::missilestate, field_kind::state},
	{"DEATHSTATE", &mobjinfo_t::deathstate, field_kind::state},
	{"XDEATHSTATE", &mobjinfo_t::xdeathstate, field_kind::state},
	{"DEATHSOUND", &mobjinfo_t::deathsound, field_kind::sound},
	{"SPEED", &mobjinfo_t::speed, field_kind::expression},
	{"RADIUS", &mobjinfo_t::radius, field_kind::expression},
	{"HEIGHT", &mobjinfo_t::height, field_kind::expression},
	{"DISPOFFSET", &mobjinfo_t::dispoffset, field_kind::expression},
	{"MASS", &mobjinfo_t::mass, field_kind::expression},
	{"DAMAGE", &mobjinfo_t::damage, field_kind::expression},
	{"ACTIVESOUND", &mobjinfo_t::activesound, field_kind::sound},
	{"FLAGS", &mobjinfo_t::flags, field_kind::expression},
	{"RAISESTATE", &mobjinfo_t::raisestate, field_kind::state},
};

const thing_field *FindThingField(const char *key)
{
	// Built at the first call and kept. The keys and rows it points to are constants that live as
	// long as the program.
	static const std::unordered_map<std::string_view, const thing_field *> fields = [] {
		std::unordered_map<std::string_view, const thing_field *> index;
		for (const thing_field &row : kThingFields)
			index.emplace(row.key, &row);
		return index;
	}();
	const auto found = fields.find(key);
	return found == fields.end() ? nullptr : found->second;
}

void SetThingField(int32_t num, const thing_field &field, const char *key, const char *value)
{
	int32_t &target = mobjinfo[num].*field.field;
	if (field.kind == field_kind::decimal)
	{
		target = deh_number(value);
		// The hook runs after the store, so whatever it rebuilds sees the new number.
		if (field.field == &mobjinfo_t::doomednum)
			resource_hooks.thing_numbers_changed();
		return;
	}
	const int32_t number = get_number(value);
	// The check comes before the store, so a number that does not fit leaves the thing's earlier
	// state or sound in place.
	if (field.kind == field_kind::state && !FitsTable(number, NUMSTATES, "Thing", num, key))
		return;
	if (field.kind == field_kind::sound && !FitsTable(number, NUMSFX, "Thing", num, key))
		return;
	target = number;
}
} // namespace

void readthing(deffile_t *f, int32_t num)
{
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		char *key = nullptr;
		char *value = nullptr;
		if (!SplitWords(line, &key, &value))
			break;
		if (const thing_field *field = FindThingField(key))
			SetThingField(num, *field, key, value);
		else
			deh_warning("Thing %d: unknown word '%s'", num, key);
	}
}

namespace
{
void SetFrameAction(int32_t num, const char *value)
{
	char name[32];
	std::snprintf(name, sizeof name, "%s", value);
	// In word form the newline can still hang on the last value and would spoil the comparison.
	// The copy holds at most 31 characters; a longer name is cut.
	name[std::strcspn(name, "\r\n")] = '\0';
	deh_upper(name);
	// Actions defined by scripts are tried first, so one can take the place of a built-in action
	// of the same name.
	if (resource_hooks.bind_script_action(&states[num], name))
		return;
	const actionpointer_t *actions = definition_hooks.actions();
	for (int32_t i = 0; actions[i].name; i++)
	{
		if (!std::strcmp(actions[i].name, name))
		{
			states[num].action = actions[i].action;
			return;
		}
	}
	// The state keeps the action it had.
	deh_warning("Unknown action %s", name);
}

// Sets one field of a frame. Sprite and next state index other tables, so they are checked and
// keep their old value when out of range; the other numbers are stored as read.
void SetFrameField(int32_t num, const char *key, const char *value)
{
	state_t &state = states[num];
	if (!std::strcmp(key, "SPRITENUMBER") || !std::strcmp(key, "SPRITENAME"))
	{
		const int32_t sprite = StartsWithDigit(value) ? deh_number(value) : get_sprite(value);
		if (FitsTable(sprite, NUMSPRITES, "Frame", num, key))
			state.sprite = sprite;
	}
	else if (!std::strcmp(key, "SPRITESUBNUMBER") || !std::strcmp(key, "SPRITEFRAME"))
		state.frame = static_cast<uint32_t>(get_number(value));
	else if (!std::strcmp(key, "DURATION"))
		state.tics = get_number(value);
	else if (!std::strcmp(key, "NEXT"))
	{
		const int32_t next = get_state(value);
		if (FitsTable(next, NUMSTATES, "Frame", num, key))
			state.nextstate = next;
	}
	else if (!std::strcmp(key, "VAR1"))
		state.var1 = get_number(value);
	else if (!std::strcmp(key, "VAR2"))
		state.var2 = get_number(value);
	else if (!std::strcmp(key, "ACTION"))
		SetFrameAction(num, value);
	else
		deh_warning("Frame %d: unknown word '%s'", num, key);
}
} // namespace

void readframe(deffile_t *f, int32_t num)
{
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		char *key = nullptr;
		char *value = nullptr;
		if (!SplitWords(line, &key, &value))
			break;
		SetFrameField(num, key, value);
	}
}

namespace
{
// Removes the line's newline for the assignment form.
void DropNewline(char *line)
{
	line[std::strcspn(line, "\n")] = '\0';
}
} // namespace

void readsound(deffile_t *f, int32_t num)
{
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		// An assignment value runs to the end of the line, so the newline would otherwise become
		// part of a caption.
		DropNewline(line);
		char *key = nullptr;
		char *value = nullptr;
		if (!deh_splitassignment(line, &key, &value))
			break;
		sfxinfo_t &sound = S_sfx[num];
		// Read before the key is known; the caption branch ignores it and uses the text.
		const int32_t number = deh_number(value);
		if (!std::strcmp(key, "SINGULAR"))
			sound.singular = number;
		else if (!std::strcmp(key, "PRIORITY"))
			sound.priority = number;
		else if (!std::strcmp(key, "FLAGS"))
			sound.flags = number;
		else if (!std::strcmp(key, "VOLUME"))
			sound.volume = number;
		else if (!std::strcmp(key, "CAPTION") || !std::strcmp(key, "DESCRIPTION"))
		{
			char what[64];
			std::snprintf(what, sizeof what, "Sound effect %d: caption", num);
			deh_strlcpy(sound.caption, value, sizeof sound.caption, what);
		}
		else
			deh_warning("Sound %d : unknown word '%s'", num, key);
	}
}

namespace
{
// The next character a renamed colour tries in its last place: 1-9, then A-Z.
char NextRenameCharacter(char c)
{
	// The character after "9" in ASCII is a colon, so the step to "A" is made by hand.
	return c == '9' ? 'A' : static_cast<char>(c + 1);
}

bool NameTaken(const char *name, int32_t num)
{
	// R_GetColorByName gives 0 when it finds nothing, so a clash with colour 0 cannot be seen in
	// its result and is tested apart.
	if (!strcasecmp(name, skincolors[0].name))
		return true;
	const uint16_t found = R_GetColorByName(name);
	// A colour may be given the name it already has.
	return found && found != num;
}

// A name that clashes with another colour's gets a digit or letter at its end.
void RenameDuplicate(char *name, int32_t num)
{
	const std::string given = name;
	const std::size_t length = std::strlen(name);
	// A name with room gets one more character, a full one loses its last. Either way the
	// terminator lands at most at index SKINCOLOR_NAME_LENGTH, the buffer's last byte.
	const std::size_t last = length < SKINCOLOR_NAME_LENGTH ? length : length - 1;
	name[last] = '0';
	name[last + 1] = '\0';
	// If "Red" is taken, "Red0" is tried, then "Red1" and so on. The search ends at "Z" whether or
	// not that name is free, so it cannot run on forever.
	while (name[last] != 'Z' && R_GetColorByName(name))
		name[last] = NextRenameCharacter(name[last]);
	deh_warning("Skincolor %d: name %s is a duplicate of another skincolor's name - renamed to %s", num, given.c_str(),
		name);
}

void SetColorName(int32_t num, const char *value)
{
	char what[64];
	std::snprintf(what, sizeof what, "Skincolor %d: name", num);
	char name[SKINCOLOR_NAME_LENGTH + 1];
	deh_strlcpy(name, value, sizeof name, what);
	if (name[0] && NameTaken(name, num))
		RenameDuplicate(name, num);
	// The name is stored only after the check, so the colour table still holds the old name while
	// clashes are looked for.
	std::memcpy(skincolors[num].name, name, sizeof name);
}

void SetColorRamp(int32_t num, char *value)
{
	int32_t i = 0;
	// M_CutWord moves value on to the rest of the list. Entries after the sixteenth are dropped,
	// and a shorter list leaves the remaining shades unchanged.
	for (char *entry = M_CutWord(value, ",", &value); entry && i < 16; entry = M_CutWord(value, ",", &value))
		skincolors[num].ramp[i++] = static_cast<uint8_t>(get_number(entry));
	resource_hooks.colour_ramp_changed(static_cast<uint16_t>(num));
}

bool ReadsTrue(const char *value)
{
	// The assignment form keeps the value's case, so "True" and "YES" count as true here and
	// "true" does not.
	return deh_number(value) != 0 || value[0] == 'T' || value[0] == 'Y';
}

void SetColorField(int32_t num, const char *key, char *value)
{
	skincolor_t &color = skincolors[num];
	if (!std::strcmp(key, "NAME"))
		SetColorName(num, value);
	else if (!std::strcmp(key, "RAMP"))
		SetColorRamp(num, value);
	else if (!std::strcmp(key, "INVCOLOR"))
	{
		const auto inverse = static_cast<uint16_t>(get_number(value));
		// The cast turns a negative number into a large one, so this single comparison catches
		// both ends: -1 becomes 65535 and gives green.
		color.invcolor = inverse < numskincolors ? inverse : SKINCOLOR_GREEN;
	}
	else if (!std::strcmp(key, "INVSHADE"))
		color.invshade = static_cast<uint8_t>(get_number(value) % 16);
	else if (!std::strcmp(key, "CHATCOLOR"))
		color.chatcolor = static_cast<uint16_t>(get_number(value));
	else if (!std::strcmp(key, "ACCESSIBLE"))
	{
		// For colours up to and including FIRSTSUPERCOLOR the word is accepted but has no effect.
		if (num > FIRSTSUPERCOLOR)
			color.accessible = ReadsTrue(value);
	}
	else
		deh_warning("Skincolor %d: unknown word '%s'", num, key);
}
} // namespace

void readskincolor(deffile_t *f, int32_t num)
{
	// Set before any line is read, so even an empty block gives the console's colour list this
	// entry.
	Color_cons_t[num].value = num;
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		DropNewline(line);
		char *key = nullptr;
		char *value = nullptr;
		if (!deh_splitassignment(line, &key, &value))
			break;
		SetColorField(num, key, value);
	}
}

void readsprite2(deffile_t *f, int32_t num)
{
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		char *key = nullptr;
		char *value = nullptr;
		if (!SplitWords(line, &key, &value))
			break;
		if (std::strcmp(key, "DEFAULT"))
		{
			deh_warning("Sprite2 %.4s: unknown word '%s'", spr2names[num], key);
			// Unlike a line that does not split, an unknown word does not end the block.
			continue;
		}
		const int32_t fallback = get_number(value);
		if (FitsTable(fallback, NUMPLAYERSPRITES, "Sprite2", num, key))
			spr2defaults[num] = fallback;
	}
}

void readlight(deffile_t *f, int32_t num)
{
	line_reader lines{f};
	while (char *line = lines.Next())
	{
		// Found before M_CutWord writes terminators into the line. The pointer stays good because
		// the cutting happens in place.
		const char *equals = std::strchr(line, '=');
		char *rest = nullptr;
		char *key = M_CutWord(line, " ", &rest);
		if (!key)
			break;
		deh_upper(key);
		float real = 0;
		int32_t whole = 0;
		if (equals)
		{
			// The value is read both ways because the key decides later which is used: radii and
			// offsets take the real number, type and colours the whole one.
			real = static_cast<float>(std::atof(equals + 1));
			whole = deh_number(equals + 1);
		}
		else
		{
			// The line is still carried out with both readings at 0, so a known key without a
			// value sets its field to zero.
			deh_warning("No value found");
			deh_warning("No value found");
		}
		light_t &light = lspr[num];
		if (!std::strcmp(key, "TYPE"))
			light.type = static_cast<uint16_t>(whole);
		else if (!std::strcmp(key, "OFFSETX"))
			light.light_xoffset = real;
		else if (!std::strcmp(key, "OFFSETY"))
			light.light_yoffset = real;
		else if (!std::strcmp(key, "CORONACOLOR"))
			light.corona_color = static_cast<uint32_t>(whole);
		else if (!std::strcmp(key, "CORONARADIUS"))
			light.corona_radius = real;
		else if (!std::strcmp(key, "DYNAMICCOLOR"))
			light.dynamic_color = static_cast<uint32_t>(whole);
		else if (!std::strcmp(key, "DYNAMICRADIUS"))
		{
			light.dynamic_radius = real;
			// The square is stored beside the radius and must change with it: a radius of 3 gives
			// 9.
			light.dynamic_sqrradius = real * real;
		}
		else
			deh_warning("Light %d: unknown word '%s'", num, key);
	}
}

namespace
{
// A name list with a hole has fallen out of step with the table it names.
template <typename Name>
void CheckNameList(const char *list, const Name *names, std::size_t count)
{
	// A table with too few initializers is filled up with null pointers, which is what this finds.
	// A DEH_PLACEHOLDER entry is not empty and passes.
	for (std::size_t i = 0; i < count; i++)
		if (!names[i] || !*names[i])
			I_Error("DEH_TableCheck: %s has no name for entry %zu of %zu", list, i, count);
}
} // namespace

// Stops the program when a name table and its count disagree, since a shifted entry would give
// names the wrong numbers without any other sign.
void DEH_TableCheck()
{
	CheckNameList("STATE_LIST", STATE_LIST.data(), STATE_LIST.size());
	CheckNameList("MOBJTYPE_LIST", MOBJTYPE_LIST.data(), MOBJTYPE_LIST.size());
	CheckNameList("COLOR_ENUMS", COLOR_ENUMS, SKINCOLOR_FIRSTFREESLOT);
	for (int32_t i = 0; i < NUM_INT_CONST; i++)
		if (!INT_CONST[i].n)
			I_Error("DEH_TableCheck: INT_CONST ends at %d of %d", i, NUM_INT_CONST);
	// The row after the last name must be the nameless one that ends the table for readers that
	// walk it without a count.
	if (INT_CONST[NUM_INT_CONST].n)
		I_Error("DEH_TableCheck: INT_CONST runs past its %d names", NUM_INT_CONST);
	// The action table is reached through a hook, so the hook must be installed before this check
	// runs.
	const actionpointer_t *actions = definition_hooks.actions();
	for (int32_t i = 0; i <= NUMACTIONS; i++)
		if (!actions[i].name)
			I_Error("DEH_TableCheck: action %d has no name", i);
}
