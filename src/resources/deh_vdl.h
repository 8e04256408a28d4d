// Definition-file block readers and the name lookups of their values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct deffile_t;

// Skips lines up to and including the next empty line.
void ignorelines(deffile_t *f);

// The next line of a block with its comment cut off ("#" to the line's end;
// lines starting with "#" are skipped); none at the block's end (an empty line
// or the end of the lump). The line stays valid until the next call.
char *DEH_NextBlockLine(deffile_t *f);
// Empties the line buffer DEH_NextBlockLine reads into.
void DEH_ResetBlockLine();

// Word form: the key is the first blank-separated word, the value the next
// token split at blanks and "=", both upper-cased. False when either is missing.
bool deh_splitwords(char *line, char **key, char **value);

// Splits "KEY = value" in place: the key is the text before the blank written
// before "=", the value begins two characters after it. A line starting with
// "=" has an empty key; a value past the line's end is empty. False without "=".
bool deh_splitassignment(char *line, char **key, char **value);

void readfreeslots(deffile_t *f);
void readthing(deffile_t *f, int32_t num);
void readframe(deffile_t *f, int32_t num);
void readsound(deffile_t *f, int32_t num);
void readskincolor(deffile_t *f, int32_t num);
void readsprite2(deffile_t *f, int32_t num);
void readlight(deffile_t *f, int32_t num);

// Map headers, cups, gametypes and the main configuration.
struct cupheader_t;
struct maplighting_t;
// Reads a LEVEL block into the header of map `name` (upper case, a checked
// name), creating it when the map is new.
void readlevelheader(deffile_t *f, const char *name);
// Deletes every map header and un-resolves every cup's maps.
void clear_levels();
// The lighting record a lighting key addresses (ENCORE... the encore lighting).
maplighting_t *usemaplighting(int32_t map, const char *key);
void readcupheader(deffile_t *f, cupheader_t *cup);
// Un-resolves map index `map` in every cup and clears its header's cup.
void invalidateacrosscups(uint16_t map);
// None for an empty text or "/"; otherwise a zone copy.
char *MapNameOrRemoval(const char *text);
// The first cup of exactly that name (case counts), or none.
cupheader_t *VDLhelper_cupbyname(const char *name);
struct gametypedef_t;
// Adds a gametype of that name (the constant made from the identifier, or
// from the name when it is empty) with the values' rules, levels, limits,
// speed and pictures; the refusal's text, empty when it was added. *full
// tells that the table had no room.
std::string DEH_AddGametype(const char *name, const char *identifier, const gametypedef_t &values, bool *full);
// Reads a GAMETYPE block and adds the gametype `name` (case kept) when it may.
void readgametype(deffile_t *f, const char *name);
// Reads a MAINCFG block; mainfile while the base files load.
void readmaincfg(deffile_t *f, bool mainfile);
// A name a map header may have: no path separators, "..", or control bytes.
bool DEH_ValidMapName(const char *name);
// A progress file name an add-on may choose.
bool DEH_ValidGameDataName(const char *name);

// A block line split as "KEY = value" with its newline dropped; false at the
// block's end (its end, an empty line or a line without "=").
bool DEH_NextAssignment(deffile_t *f, char **key, char **value);

// Wipes, weather, unlockables, medals and condition sets.
void readwipes(deffile_t *f);
// Weather kind num (1..70).
void readweather(deffile_t *f, int32_t num);
// Unlockable row index (0-based).
void readunlockable(deffile_t *f, int32_t index);
// Medal number num (1-based).
void reademblemdata(deffile_t *f, int32_t num);
// The unlockable kind of an upper-case word; 0 for none.
int16_t parseunlockabletype(const char *word);
// Condition set `set` (0-based): emptied, then one condition per line.
void readconditionset(deffile_t *f, uint16_t set);
// Cutscene and text prompt index (0-based); created on first use.
void readcutscene(deffile_t *f, int32_t index);
void readtextprompt(deffile_t *f, int32_t index);
// Appends one follower or follower category.
void readfollower(deffile_t *f);
void readfollowercategory(deffile_t *f);

// Name lookups of block headers and values; a text starting with a digit is a number.
int32_t get_mobjtype(const char *word);
int32_t get_state(const char *word);
int32_t get_sprite(const char *word);
uint16_t get_skincolor(const char *word);
int32_t get_sprite2(const char *word);
int32_t get_sfx(const char *word);
int32_t get_precip(const char *word);

// Who asks for a free slot, which decides what a full table does.
enum class freeslot_caller
{
	base_file,  // fatal
	addon_file, // counted warning, nothing allocated
	script,     // console warning, nothing returned
};
// Clears the free-slot names while no definition lump or script free-slot call has run yet.
void DEH_ClearFreeslotsOnce();
// Gives a free slot of a kind (MT, S, SPR, SPR2, SKINCOLOR, SFX, TOL, PRECIP)
// the name, printing what the caller's front end prints. The number is
// returned when a slot was taken; nothing for a name already declared, an
// unknown kind or a full table.
std::optional<int32_t> DEH_AllocateFreeslot(const char *kind, const char *name, freeslot_caller caller, uint16_t wad);

// The script call freeslot(text) for one argument: the number allocated, or
// nothing; a text without a kind or a name gives the script error in `error`
// (empty otherwise).
std::optional<int32_t> DEH_ScriptFreeslot(const char *text, uint16_t wad, std::string *error);

// Checks that the definition tables and their name lists agree.
void DEH_TableCheck();
