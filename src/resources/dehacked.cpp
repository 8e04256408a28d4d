/*
 * Turns the text of a VDL lump into changes of the game's tables, block by block.
 * DEH_LoadDehackedText reads header lines with myfgets, and DispatchLine finds the handler for the
 * first word in one of two tables. The handler checks its number or name and passes the same
 * deffile_t to a block reader, which moves the shared cursor past the block; the range, name and
 * game-data checks skip a refused block with ignorelines, so that its lines are not taken for
 * headers. The flags and counters below are global and describe one load at a time, and FinishLump
 * acts on them once the text is used up.
 */
#include "resources/dehacked.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "info/info_unlocks.h"
#include "info/info.h"
#include "info/info_cups.h"
#include "info/info_lights.h"
#include "info/info_precip.h"
#include "info/info_scenes.h"
#include "resources/deh_vdl.h"
#include "resources/p_mapheader.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "resources/sounds.h"
#include "state/g_state.h"
#include "state/m_menustate.h"

bool deh_loaded = false;
// Opens the emblem, unlockable and condition blocks to a lump that is no main file, and makes
// FinishLump load the game data. Each load starts with it cleared.
bool gamedataadded = false;
bool titlechanged = false;
bool introchanged = false;
// Line being read, or -1 outside a load, when warnings carry no line number. The first line read
// makes it 0.
int32_t dbg_line = -1;
uint32_t deh_num_warning = 0;
// Together with developer mode, turns a load that had warnings into a fatal error.
bool deh_startupfiles = false;
// The first index is 0 for states and 1 for things. The second is 0 for the current use and 1 for
// the use at the last DEH_UpdateMaxFreeslots, which tells old rows from new ones.
int32_t freeslotusage[2][2];

// Returns to the state before any load. Unlike the start of a single load, it also forgets the
// freeslot use and deh_loaded.
void DEH_Reset()
{
	deh_loaded = gamedataadded = titlechanged = introchanged = deh_startupfiles = false;
	dbg_line = -1;
	deh_num_warning = 0;
	std::memset(freeslotusage, 0, sizeof freeslotusage);
	DEH_ClearFreeslotsOnce();
	DEH_ResetBlockLine();
}

void deh_warning(const char *format, ...)
{
	char message[1000];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof message, format, args);
	va_end(args);
	if (dbg_line == -1)
		CONS_Alert(ALERT_WARNING, "%s\n", message);
	else
		CONS_Alert(ALERT_WARNING, "Line %u: %s\n", static_cast<uint32_t>(dbg_line), message);
	deh_num_warning++;
}

void deh_strlcpy(char *dst, const char *src, std::size_t size, const char *what)
{
	// The terminator needs a byte of its own, so a field of 16 holds 15 characters. Longer text is
	// still copied, cut to fit, after the warning.
	if (std::strlen(src) >= size)
		deh_warning("%s exceeds max length of %s", what, std::to_string(size - 1).c_str());
	std::snprintf(dst, size, "%s", src);
}

namespace
{
bool AtEnd(const deffile_t *f)
{
	return f->curpos >= f->data + f->size;
}

// After a backslash: "\\" is a backslash, two hexadecimal digits spell a byte,
// anything else a question mark. Never reads past the lump's end.
char DecodeBackslash(deffile_t *f)
{
	if (AtEnd(f))
		return '?';
	// The character after the backslash is used up even when it is no valid escape, so "\n"
	// written as two characters becomes a single question mark.
	const char next = *f->curpos++;
	if (next == '\\')
		return '\\';
	const int high = M_HexDigitValue(next);
	if (high < 0 || AtEnd(f))
		return '?';
	// "\41" gives 4 * 16 + 1 = 65, the letter A. A second character that is no digit is used up
	// too.
	const int low = M_HexDigitValue(*f->curpos++);
	return low < 0 ? '?' : static_cast<char>(high * 16 + low);
}

// After a caret: "^^" is a caret, a hexadecimal digit a text colour code.
char DecodeCaret(deffile_t *f)
{
	if (AtEnd(f))
		return static_cast<char>(0x80);
	const char next = *f->curpos++;
	if (next == '^')
		return '^';
	const int code = M_HexDigitValue(next);
	// "^4" gives 0x84. A character that is no hexadecimal digit is used up and gives 0x80.
	return static_cast<char>(0x80 + (code < 0 ? 0 : code));
}

// Reads one byte with its escape into *out; false for a dropped carriage return.
inline bool ReadDecoded(deffile_t *f, char *out)
{
	// The caller must have checked that a byte is left. One call may move the cursor by up to
	// three bytes, and a dropped carriage return leaves *out unwritten.
	const char c = *f->curpos++;
	if (c == '\r')
		return false;
	*out = c == '\\' ? DecodeBackslash(f) : c == '^' ? DecodeCaret(f) : c;
	return true;
}
} // namespace

namespace
{
// Bytes myfgets cannot copy as they are: escapes, carriage returns and the line's end.
constexpr auto kSpecialBytes = [] {
	// Indexed by unsigned char, since a plain char can be negative for bytes from 0x80 up.
	std::array<bool, 256> special{};
	for (unsigned char c : {'\\', '^', '\r', '\n'})
		special[c] = true;
	return special;
}();
} // namespace

// Returns null only at the end of the data. The newline is kept in the buffer, and a line that
// does not fit goes on in the next call.
char *myfgets(char *buf, std::size_t size, deffile_t *f)
{
	if (AtEnd(f))
		return nullptr;
	dbg_line++;
	const char *end = f->data + f->size;
	std::size_t stored = 0;
	while (stored + 1 < size && f->curpos < end)
	{
		// Copy the run of ordinary bytes at once.
		const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(end - f->curpos), size - 1 - stored);
		std::size_t run = 0;
		while (run < limit && !kSpecialBytes[static_cast<unsigned char>(f->curpos[run])])
			run++;
		std::memcpy(buf + stored, f->curpos, run);
		stored += run;
		f->curpos += run;
		// The run may have stopped at the limit and not at a special byte; reading on would then
		// pass the end of the data or use the place kept for the terminator.
		if (stored + 1 >= size || f->curpos >= end)
			break;
		// The raw newline is tested before decoding, so one spelled as the escape "\0A" is stored
		// without ending the line.
		if (*f->curpos == '\n')
		{
			buf[stored++] = *f->curpos++;
			break;
		}
		if (ReadDecoded(f, &buf[stored]))
			stored++;
	}
	buf[stored] = '\0';
	return buf;
}

char *myhashfgets(char *buf, std::size_t size, deffile_t *f)
{
	if (AtEnd(f))
		return nullptr;
	std::size_t stored = 0;
	while (stored + 1 < size && !AtEnd(f))
	{
		// The raw byte is tested, not the decoded one: "\23" puts a "#" into the text without
		// ending it. The closing "#" is used up but not stored.
		const char raw = *f->curpos;
		if (raw == '#')
		{
			f->curpos++;
			break;
		}
		// This text spans lines, so they are counted here to keep the numbers in later warnings
		// right.
		if (raw == '\n')
			dbg_line++;
		if (ReadDecoded(f, &buf[stored]))
			stored++;
	}
	buf[stored] = '\0';
	return buf;
}

int32_t get_number(const char *text)
{
	std::string error;
	const int32_t value = resource_hooks.eval_expression(text, &error);
	if (!error.empty())
	{
		// deh_warning adds its own newline. The message goes through "%s" because it may quote
		// text that holds percent signs.
		while (!error.empty() && error.back() == '\n')
			error.pop_back();
		deh_warning("%s", error.c_str());
	}
	// The value is returned after an error as well; callers get the warning but no other sign of
	// failure.
	return value;
}

void DEH_UpdateMaxFreeslots()
{
	freeslotusage[0][1] = freeslotusage[0][0];
	freeslotusage[1][1] = freeslotusage[1][0];
}

// Changes only a to z, so colour codes and other bytes from 0x80 up stay as they are, whatever the
// locale.
void deh_upper(char *text)
{
	for (; *text; text++)
		if (*text >= 'a' && *text <= 'z')
			*text = static_cast<char>(*text - 'a' + 'A');
}

void deh_dropnewline(char *text)
{
	const std::size_t length = std::strlen(text);
	if (length && text[length - 1] == '\n')
		text[length - 1] = '\0';
}

// Reads leading digits and ignores the rest: "12abc" gives 12 and a word gives 0. A result of 0
// can thus mean either zero or no number, which NumberOrName tells apart.
int32_t deh_number(const char *text)
{
	return static_cast<int32_t>(std::strtoll(text, nullptr, 10));
}

namespace
{
// What one block header holds while it is dispatched.
struct block_header
{
	deffile_t *f;
	const char *word;     // upper case
	char *argument;       // upper case; none for the words without one
	const char *original; // the untouched line
	int32_t number;       // the argument's leading number
};

// Number of a header argument that may also be a name.
template <typename Lookup>
int32_t NumberOrName(const block_header &h, Lookup lookup)
{
	// "0" stays the number 0 because of its first character; a word also reads as 0 but starts
	// otherwise, so it is looked up by name.
	if (h.number == 0 && h.argument[0] != '0')
		return lookup(h.argument);
	return h.number;
}

// Warns and skips the block unless low <= number <= high.
bool InRange(const block_header &h, int32_t number, int32_t low, int32_t high, const char *format)
{
	if (number >= low && number <= high)
		return true;
	// The format takes the number and the upper bound; the lower bound has to be written into its
	// text.
	deh_warning(format, number, high);
	ignorelines(h.f);
	return false;
}

// Marks the game modified when a block changes a row that existed before this archive.
void NoteChangedRow(int32_t number, int32_t firstfree, int32_t usedbefore)
{
	// With firstfree 100 and usedbefore 3, rows up to 102 were there already and 103 is new.
	// Filling in a new row does not mark the game modified.
	if (number < firstfree + usedbefore)
		resource_hooks.set_game_modified(multiplayer, true);
}

void DoWipes(const block_header &h)
{
	readwipes(h.f);
}

void DoFollower(const block_header &h)
{
	readfollower(h.f);
}

void DoFollowerCategory(const block_header &h)
{
	readfollowercategory(h.f);
}

void DoFreeslot(const block_header &h)
{
	readfreeslots(h.f);
}

void DoMainConfig(const block_header &h)
{
	resource_hooks.set_game_modified(multiplayer, true);
	readmaincfg(h.f, h.f->mainfile);
}

void DoThing(const block_header &h)
{
	const int32_t type = NumberOrName(h, get_mobjtype);
	if (!InRange(h, type, 1, NUMMOBJTYPES - 1, "Thing %d out of range (1 - %d)"))
		return;
	NoteChangedRow(type, MT_FIRSTFREESLOT, freeslotusage[1][1]);
	readthing(h.f, type);
}

void DoSkincolor(const block_header &h)
{
	const int32_t color = NumberOrName(h, get_skincolor);
	if (!InRange(h, color, 1, numskincolors - 1, "Skincolor %d out of range (1 - %d)"))
		return;
	readskincolor(h.f, color);
}

void DoSprite2(const block_header &h)
{
	const int32_t set = NumberOrName(h, get_sprite2);
	// Only slots claimed as freeslots may be changed, and free_spr2 is the first one still
	// unclaimed. InRange does not serve here, as its message has no place for a variable lower
	// bound.
	if (set < SPR2_FIRSTFREESLOT || set >= free_spr2)
	{
		deh_warning("Sprite2 number %d out of range (%d - %d)", set, SPR2_FIRSTFREESLOT, free_spr2 - 1);
		ignorelines(h.f);
		return;
	}
	readsprite2(h.f, set);
}

void DoLight(const block_header &h)
{
	// Row 0 is no light; the table has NUMLIGHTS rows, so the last is NUMLIGHTS - 1.
	if (InRange(h, h.number, 1, NUMLIGHTS - 1, "Light number %d out of range (1 - %d)"))
		readlight(h.f, h.number);
}

// Refuses a name longer than `longest` characters.
bool NameFits(const block_header &h, std::size_t longest, const char *format)
{
	const std::size_t length = std::strlen(h.argument);
	if (length <= longest)
		return true;
	// The format must take two strings and a number, which is why the length is turned into text.
	deh_warning(format, h.argument, std::to_string(length).c_str(), static_cast<int>(longest));
	ignorelines(h.f);
	return false;
}

void DoLevel(const block_header &h)
{
	if (!NameFits(h, 63, "Map header's lumpname %s is too long (%s characters VS %d max)"))
		return;
	// The name later names files (map texts, replays).
	if (!DEH_ValidMapName(h.argument))
	{
		deh_warning("Map header's lumpname %s is not a valid name", h.argument);
		ignorelines(h.f);
		return;
	}
	readlevelheader(h.f, h.argument);
}

void DoGametype(const block_header &h)
{
	const char *blank = std::strchr(h.original, ' ');
	if (!blank)
		return;
	// The name comes from the untouched line, because the argument is upper-cased and ends at the
	// first blank: "GAMETYPE Foo Bar" must give "Foo Bar".
	std::string name(blank + 1);
	// The first control or non-ASCII byte, including the line's newline, becomes a terminator, and
	// c_str() below then ends the name there.
	for (char &c : name)
		if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
			c = '\0';
	readgametype(h.f, name.c_str());
}

void DoCutscene(const block_header &h)
{
	if (InRange(h, h.number, 1, MAXCUTSCENES, "Cutscene number %d out of range (1 - %d)"))
		readcutscene(h.f, h.number - 1);
}

void DoPrompt(const block_header &h)
{
	if (InRange(h, h.number, 1, MAX_PROMPTS, "Prompt number %d out of range (1 - %d)"))
		readtextprompt(h.f, h.number - 1);
}

void DoFrame(const block_header &h)
{
	// State 0 is a valid target, unlike thing 0 or sound 0, so the range starts at 0 and an
	// argument beginning with '0' means that state at once.
	const int32_t state = h.argument[0] == '0' ? 0 : NumberOrName(h, get_state);
	if (!InRange(h, state, 0, NUMSTATES - 1, "Frame %d out of range (0 - %d)"))
		return;
	NoteChangedRow(state, S_FIRSTFREESLOT, freeslotusage[0][1]);
	readframe(h.f, state);
}

void DoSound(const block_header &h)
{
	const int32_t sound = NumberOrName(h, get_sfx);
	if (InRange(h, sound, 1, NUMSFX - 1, "Sound %d out of range (1 - %d)"))
		readsound(h.f, sound);
}

// Progression blocks need a game-data file of the lump's own, or a base file.
bool HasGameData(const block_header &h)
{
	// The reason for refusing is the missing game data, so a warning is given and the block is
	// skipped just as for a number out of range.
	if (gamedataadded || h.f->mainfile)
		return true;
	deh_warning("You must define a custom gamedata to use \"%s\"", h.word);
	ignorelines(h.f);
	return false;
}

void DoEmblem(const block_header &h)
{
	// The || stops at the first refusal, so the block is skipped once; a second ignorelines could
	// swallow the block after it.
	if (!HasGameData(h) || !InRange(h, h.number, 1, MAXEMBLEMS, "Emblem number %d out of range (1 - %d)"))
		return;
	// The count follows the highest number used: with 2 emblems, a block for number 5 raises it to
	// 5, and 3 and 4 count as well.
	if (h.number > numemblems)
		numemblems = h.number;
	reademblemdata(h.f, h.number);
}

void DoUnlockable(const block_header &h)
{
	if (HasGameData(h) && InRange(h, h.number, 1, MAXUNLOCKABLES, "Unlockable number %d out of range (1 - %d)"))
		readunlockable(h.f, h.number - 1);
}

void DoConditionSet(const block_header &h)
{
	if (HasGameData(h) && InRange(h, h.number, 1, MAXCONDITIONSETS, "Condition set number %d out of range (1 - %d)"))
		readconditionset(h.f, static_cast<uint16_t>(h.number - 1));
}

// A warning caption with the block's name filled in.
std::string Caption(const char *format, const char *name)
{
	char caption[128];
	std::snprintf(caption, sizeof caption, format, name);
	return caption;
}

// Letter case does not matter and at most 16 characters count: "A" and "a" both give (5381 * 33) ^
// 97 = 177604. The result is compared with the hashes of the unloaded cups, so a change here would
// keep them from being found.
uint32_t CupNameHash(const char *name)
{
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < 16 && name[i]; i++)
		hash = (hash * 33) ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(name[i])));
	return hash;
}

// Gives a new cup the best results the saved progress kept for a cup of its name.
void AdoptUnloadedCup(cupheader_t *cup)
{
	// link points at the pointer that leads to the current entry, so the first entry is unlinked
	// in the same way as a later one.
	for (unloaded_cupheader_t **link = &unloadedcupheaders; *link; link = &(*link)->next)
	{
		unloaded_cupheader_t *unloaded = *link;
		// The hash rules out most entries cheaply, but two names can share one, so the name has
		// the last word.
		if (unloaded->namehash != cup->namehash || strcasecmp(unloaded->name, cup->name))
			continue;
		std::memcpy(cup->windata, unloaded->windata, sizeof cup->windata);
		*link = unloaded->next;
		Z_Free(unloaded);
		return;
	}
}

cupheader_t *CreateCup(const char *name, uint32_t hash)
{
	auto *cup = static_cast<cupheader_t *>(Z_Calloc(sizeof(cupheader_t), ZT_STATIC, nullptr));
	// The id is the count before this cup is added, so ids run from 0 in the order of creation.
	cup->id = numkartcupheaders;
	cup->monitor = 1;
	deh_strlcpy(cup->name, name, sizeof cup->name, Caption("Cup header %s: name", name).c_str());
	cup->namehash = hash;
	for (uint16_t &level : cup->cachedlevels)
		level = NEXTMAP_INVALID;
	cup->lockcache = MAXUNLOCKABLES;
	// The default title leaves out everything up to the first underscore: "AB_STAR" gives "STAR"
	// and "AB_C_D" gives "C_D". A name without one is used whole.
	const char *underscore = std::strchr(name, '_');
	deh_strlcpy(cup->realname, underscore ? underscore + 1 : name, sizeof cup->realname,
		Caption("%s Cup: realname (default)", name).c_str());
	// Needs name and namehash, both set above, to find the saved results.
	AdoptUnloadedCup(cup);
	// New cups go to the end, which keeps the list in the order of their ids.
	cupheader_t **tail = &kartcupheaders;
	while (*tail)
		tail = &(*tail)->next;
	*tail = cup;
	numkartcupheaders++;
	CONS_Printf("Added cup %d ('%s')\n", cup->id, cup->name);
	return cup;
}

void DoCup(const block_header &h)
{
	if (!NameFits(h, 15, "Cup header's name %s is too long (%s characters VS %d max)"))
		return;
	const uint32_t hash = CupNameHash(h.argument);
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
	{
		if (cup->namehash == hash && !std::strcmp(cup->name, h.argument))
		{
			// Editing a cup that exists marks the game modified; creating one below does not.
			resource_hooks.set_game_modified(multiplayer, true);
			readcupheader(h.f, cup);
			return;
		}
	}
	readcupheader(h.f, CreateCup(h.argument, hash));
}

void DoWeather(const block_header &h)
{
	const int32_t kind = NumberOrName(h, get_precip);
	if (InRange(h, kind, 1, MAXPRECIP - 1, "Weather number %d out of range (1 - %d)"))
		readweather(h.f, kind);
}

constexpr int32_t QUELVARINE_VERSION = 2;

void DoVersion(const block_header &h)
{
	// A wrong version only warns, and the blocks after it are still read.
	if (!std::isdigit(static_cast<unsigned char>(h.argument[0])))
		deh_warning("Quelvarine version definition has incorrect format, use \"QUELVARINE %d\"", QUELVARINE_VERSION);
	else if (h.number != QUELVARINE_VERSION)
		deh_warning("Patch is for Quelvarine version %d, only version %d is supported", h.number, QUELVARINE_VERSION);
}

void DoDunvesto(const block_header &)
{
	deh_warning("Patch is only compatible with Dunvesto.");
}

void DoYrvo(const block_header &)
{
	deh_warning("Patch is only compatible with base Yrvo.");
}

struct dispatch_row
{
	const char *word;
	void (*handler)(const block_header &);
};

// Words that take no argument, tried first.
constexpr dispatch_row kPlainWords[] = {
	{"FREESLOT", DoFreeslot},
	{"MAINCFG", DoMainConfig},
	{"WIPES", DoWipes},
	{"FOLLOWER", DoFollower},
	{"FOLLOWERCATEGORY", DoFollowerCategory},
};

// Keys are in upper case because DispatchLine upper-cases the word before looking it up. Several
// words may share a handler.
constexpr dispatch_row kArgumentWords[] = {
	{"THING", DoThing},
	{"MOBJ", DoThing},
	{"OBJECT", DoThing},
	{"SKINCOLOR", DoSkincolor},
	{"COLOR", DoSkincolor},
	{"SPRITE2", DoSprite2},
	{"LIGHT", DoLight},
	{"LEVEL", DoLevel},
	{"GAMETYPE", DoGametype},
	{"CUTSCENE", DoCutscene},
	{"PROMPT", DoPrompt},
	{"FRAME", DoFrame},
	{"STATE", DoFrame},
	{"SOUND", DoSound},
	{"EMBLEM", DoEmblem},
	{"UNLOCKABLE", DoUnlockable},
	{"CONDITIONSET", DoConditionSet},
	{"CUP", DoCup},
	{"WEATHER", DoWeather},
	{"PRECIP", DoWeather},
	{"PRECIPITATION", DoWeather},
	{"QUELVARINE", DoVersion},
	{"DUNVESTO", DoDunvesto},
	{"YRVO", DoYrvo},
};

template <std::size_t N>
const dispatch_row *FindWord(const dispatch_row (&rows)[N], const char *word)
{
	for (const dispatch_row &row : rows)
		if (!std::strcmp(row.word, word))
			return &row;
	return nullptr;
}

// Hands one block header to its reader.
void DispatchLine(deffile_t *f, char *line, const char *original)
{
	char *rest = nullptr;
	char *word = M_CutWord(line, " ", &rest);
	if (!word)
	{
		deh_warning("No word in this line: %s", original);
		return;
	}
	deh_upper(word);
	block_header h{f, word, nullptr, original, 0};
	// These words are handled before an argument is cut, so whatever follows them on the line is
	// ignored.
	if (const dispatch_row *row = FindWord(kPlainWords, word))
	{
		row->handler(h);
		return;
	}
	h.argument = M_CutWord(rest, " ", &rest);
	if (!h.argument)
	{
		deh_warning("missing argument for '%s'", word);
		return;
	}
	deh_upper(h.argument);
	// The number is worked out for every argument, names included; a handler that also accepts
	// names goes through NumberOrName.
	h.number = deh_number(h.argument);
	if (const dispatch_row *row = FindWord(kArgumentWords, word))
		row->handler(h);
	else
		deh_warning("Unknown word: %s", word);
}

// Sends the game back to the title screen or the intro after a lump changed them.
void ApplyTitleChanges()
{
	// A game in progress is left alone; only the title screen and the menu are restarted.
	if (gamestate != GS_TITLESCREEN && gamestate != GS_MENU)
		return;
	if (!introchanged && !titlechanged)
		return;
	menuactive = false;
	I_UpdateMouseGrab();
	// The intro wins when both were changed. The command is queued and runs later, not inside the
	// load.
	COM_BufAddText(introchanged ? "playintro" : "exitgame");
}

void FinishLump()
{
	if (gamedataadded)
	{
		// Maps and cups present by now, including those this lump added, become the base set
		// before the game data is loaded.
		basenummapheaders = nummapheaders;
		basenumkartcupheaders = numkartcupheaders;
		resource_hooks.load_game_data();
	}
	ApplyTitleChanges();
	// Reading is over, so warnings from here on must not name a line of this lump.
	dbg_line = -1;
	if (deh_num_warning == 0)
		return;
	char summary[64];
	std::snprintf(summary, sizeof summary, "%u warning%s in the VDL lump\n", deh_num_warning,
		deh_num_warning == 1 ? "" : "s");
	// Developer mode may be switched on by a password later; an add-on a server
	// sends then must not end the game.
	if (resource_hooks.developer_mode() && deh_startupfiles)
		I_Error("%s%s", summary, "See log.txt for details.\n");
	CONS_Printf("%s", summary);
}

// While it lives, the load's expressions share one prepared state.
class ExpressionBatch
{
public:
	ExpressionBatch() { resource_hooks.begin_expressions(); }
	~ExpressionBatch() { resource_hooks.end_expressions(); }
	// A copy would call end_expressions a second time when destroyed.
	ExpressionBatch(const ExpressionBatch &) = delete;
	ExpressionBatch &operator=(const ExpressionBatch &) = delete;
};
} // namespace

void DEH_LoadDehackedText(const char *text, std::size_t size, uint16_t wad, bool mainfile)
{
	// The readers get a private copy with a terminator, and the size in f leaves that terminator
	// out, so AtEnd stops in front of it.
	std::vector<char> data(size + 1);
	// Empty input may come with a null pointer, which must not reach memcpy.
	if (size)
		std::memcpy(data.data(), text, size);
	data[size] = '\0';
	deffile_t f{data.data(), data.data(), size, wad, mainfile};
	// Lives until the function returns, so the shared state also covers FinishLump and is ended on
	// every way out.
	const ExpressionBatch expressions;

	// Clears what the previous lump left behind; otherwise its warnings would be counted again and
	// its flags would trigger another title change or game-data load.
	DEH_ClearFreeslotsOnce();
	deh_num_warning = 0;
	introchanged = titlechanged = gamedataadded = false;
	dbg_line = -1;

	std::vector<char> line(MAXLINELEN);
	std::vector<char> original(MAXLINELEN);
	while (myfgets(line.data(), MAXLINELEN, &f))
	{
		// Dispatching cuts and upper-cases the line in place, while warnings and DoGametype need
		// it as written.
		std::memcpy(original.data(), line.data(), std::strlen(line.data()) + 1);
		// Skips comments and blank lines between blocks; lines within a block are taken by that
		// block's reader.
		if (line[0] == '#' || line[0] == '\n')
			continue;
		DispatchLine(&f, line.data(), original.data());
	}
	FinishLump();
	deh_loaded = true;
}

namespace
{
// The lump's bytes; none when it cannot be read (corrupt data reads as nothing).
std::vector<char> ReadWholeLump(uint16_t wad, uint16_t lump)
{
	std::vector<char> bytes(W_LumpLengthPwad(wad, lump));
	if (bytes.empty())
		return bytes;
	// Shrinks to the number of bytes really read, so a short read leaves no zero bytes at the end
	// to be parsed.
	bytes.resize(W_ReadLumpHeaderPwad(wad, lump, bytes.data(), bytes.size(), 0));
	return bytes;
}
} // namespace

void DEH_LoadDehackedLumpPwad(uint16_t wad, uint16_t lump, bool mainfile)
{
	const std::vector<char> bytes = ReadWholeLump(wad, lump);
	DEH_LoadDehackedText(bytes.data(), bytes.size(), wad, mainfile);
}

void DEH_LoadDehackedLump(int32_t lumpnum)
{
	// The upper 16 bits are the wad and the lower 16 the lump within it: 0x30012 is lump 18 of wad
	// 3. A lump loaded this way does not count as a main file.
	DEH_LoadDehackedLumpPwad(static_cast<uint16_t>(lumpnum >> 16), static_cast<uint16_t>(lumpnum & 0xFFFF), false);
}
