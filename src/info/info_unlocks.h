// The unlockables, medals and condition sets definition files describe.
#pragma once

#include <cstdint>

// Unlockable rows and condition sets; row and set n (1-based) are entry n - 1.
constexpr uint16_t MAXUNLOCKABLES = 1024;
constexpr uint16_t MAXCONDITIONSETS = MAXUNLOCKABLES;

// What an unlockable opens ("TYPE" of its definition; 0 for none).
enum unlocktype_t : int32_t
{
	SECRET_NONE = 0,
	// Kinds 1..7 name one thing through `var` / `vartext`.
	SECRET_EXTRAMEDAL = 1,
	SECRET_CUP = 2,
	SECRET_MAP = 3,
	SECRET_ALTMUSIC = 4,
	SECRET_SKIN = 5,
	SECRET_FOLLOWER = 6,
	SECRET_COLOR = 7,
	// Kinds 8..20 open a feature.
	SECRET_HARDSPEED = 8,
	SECRET_MASTERMODE = 9,
	SECRET_ENCORE = 10,
	SECRET_TIMEATTACK = 11,
	SECRET_PRISONBREAK = 12,
	SECRET_SPECIALATTACK = 13,
	SECRET_SPBATTACK = 14,
	SECRET_ONLINE = 15,
	SECRET_ADDONS = 16,
	SECRET_BLZTV = 17,
	SECRET_SOUNDTEST = 18,
	SECRET_ALTTITLE = 19,
	SECRET_ITEMFINDER = 20,
};

// One unlockable, filled from an UNLOCKABLE block.
struct unlockdef_t
{
	char name[64];         // display name
	char *icon;            // icon picture name; zone text or none
	uint16_t color;        // icon colour
	uint16_t conditionset; // condition set that earns it, 1..1024; 0: the row is empty
	int16_t type;          // unlocktype_t
	int16_t var;           // number of the thing unlocked when no text names it
	char *vartext;         // name of the thing unlocked; zone text or none
	int16_t varcache;      // number resolved from vartext; -1 until resolved
	bool majorunlock;      // shown as a large tile on the challenge grid
};
extern unlockdef_t unlockables[MAXUNLOCKABLES];

// Medal kinds.
enum emblemtype_t : uint8_t
{
	ET_NONE = 0,
	ET_GLOBAL = 1, // found in a level
	ET_MAP = 2,    // earned by finishing the map
	ET_TIME = 3,   // earned by a time
};
// Flags of global medals.
constexpr int32_t GE_NOTMEDAL = 1, GE_TIMED = 2, GE_FOLLOWER = 4;
// Flags of map medals.
constexpr int32_t ME_ENCORE = 1, ME_SPBATTACK = 2;
// Time-medal tags that name the map's automatic time targets.
constexpr int16_t AUTOMEDAL_BRONZE = -4, AUTOMEDAL_SILVER = -3, AUTOMEDAL_GOLD = -2, AUTOMEDAL_PLATINUM = -1;

// One medal, filled from an EMBLEM block.
struct emblemdef_t
{
	uint8_t type;      // emblemtype_t
	int16_t tag;       // object tag of a global medal; the time to beat of a time medal
	char *mapname;     // the map's lump name; zone text or none
	uint16_t mapcache; // map number resolved from mapname; 32760 until resolved
	char sprite;       // letter A..Z
	uint16_t color;    // skin colour
	int32_t flags;     // GE_ or ME_ bits
	int32_t var;       // time of a time medal, time limit of a timed global medal
	int32_t var2;
	char *vartext; // var and var2 as written; zone texts or none
	char *var2text;
};
// Medal rows that definition files defined, the highest medal number seen.
constexpr int32_t MAXEMBLEMS = 4096;
extern emblemdef_t emblemlocations[MAXEMBLEMS];
extern int32_t numemblems;

// Condition kinds; the definition-file keyword is the name without "UC_".
enum conditiontype_t : uint32_t
{
	UC_PLAYTIME = 1,
	UC_ROUNDSPLAYED = 2,
	UC_TOTALRINGS = 3,
	UC_TOTALTUMBLETIME = 4,
	UC_GAMECLEAR = 5,
	UC_OVERALLTIME = 6,
	UC_MAPVISITED = 7,
	UC_MAPBEATEN = 8,
	UC_MAPENCORE = 9,
	UC_MAPSPBATTACK = 10,
	UC_MAPMYSTICMELODY = 11,
	UC_MAPTIME = 12,
	UC_CHARACTERWINS = 13,
	UC_ALLCUPRECORDS = 14,
	UC_ALLCHAOS = 15,
	UC_ALLSUPER = 16,
	UC_ALLEMERALDS = 17,
	UC_TOTALMEDALS = 18,
	UC_EMBLEM = 19,
	UC_UNLOCKABLE = 20,
	UC_CONDITIONSET = 21,
	UC_UNLOCKPERCENT = 22,
	UC_ADDON = 23,
	UC_CREDITS = 24,
	UC_REPLAY = 25,
	UC_CRASH = 26,
	UC_TUTORIALSKIP = 27,
	UC_TUTORIALDONE = 28,
	UC_PASSWORD = 29,
	UC_SPRAYCAN = 30,
	UC_PRISONBLZCD = 31,
	UC_AND = 32,
	UC_THEN = 33,
	UC_COMMA = 34,
	UC_DESCRIPTIONOVERRIDE = 35,
	UC_PREFIX_GRANDPRIX = 36,
	UC_PREFIX_BONUSROUND = 37,
	UC_PREFIX_TIMEATTACK = 38,
	UC_PREFIX_PRISONBREAK = 39,
	UC_PREFIX_SEALEDSTAR = 40,
	UC_PREFIX_ISMAP = 41,
	UC_ISMAP = 42,
	UC_ISCHARACTER = 43,
	UC_ISENGINECLASS = 44,
	UC_HASFOLLOWER = 45,
	UC_ISDIFFICULTY = 46,
	UC_ISGEAR = 47,
	UC_PODIUMCUP = 48,
	UC_PODIUMEMERALD = 49,
	UC_PODIUMPRIZE = 50,
	UC_PODIUMNOCONTINUES = 51,
	UC_FINISHCOOL = 52,
	UC_FINISHPERFECT = 53,
	UC_FINISHALLPRISONS = 54,
	UC_SURVIVE = 55,
	UC_NOCONTEST = 56,
	UC_SMASHUFO = 57,
	UC_CHASEDBYSPB = 58,
	UC_MAPDESTROYOBJECTS = 59,
	UC_MAKERETIRE = 60,
	UC_FINISHPLACE = 61,
	UC_FINISHPLACEEXACT = 62,
	UC_FINISHGRADE = 63,
	UC_FINISHTIME = 64,
	UC_FINISHTIMEEXACT = 65,
	UC_FINISHTIMELEFT = 66,
	UC_RINGS = 67,
	UC_RINGSEXACT = 68,
	UC_SPEEDOMETER = 69,
	UC_DRAFTDURATION = 70,
	UC_GROWCONSECUTIVEBEAMS = 71,
	UC_TRIGGER = 72,
	UC_FALLOFF = 73,
	UC_TOUCHOFFROAD = 74,
	UC_TOUCHSNEAKERPANEL = 75,
	UC_RINGDEBT = 76,
	UC_FAULTED = 77,
	UC_TRIPWIREHYUU = 78,
	UC_WHIPHYUU = 79,
	UC_SPBNEUTER = 80,
	UC_LANDMINEDUNK = 81,
	UC_HITMIDAIR = 82,
	UC_HITDRAFTERLOOKBACK = 83,
	UC_GIANTRACERSHRUNKENORBI = 84,
	UC_RETURNMARKTOSENDER = 85,
	UC_TRACKHAZARD = 86,
	UC_TARGETATTACKMETHOD = 87,
	UC_DERURIZEMISER = 88,
	UC_WETPLAYER = 89,
};
constexpr uint32_t UC_LAST = UC_WETPLAYER;

// One condition of a set.
struct condition_t
{
	uint32_t id;   // conditions with the same id must all hold
	uint32_t type; // conditiontype_t
	int32_t requirement;
	int16_t extra1;
	int16_t extra2;
	char *text; // owned zone text or none
};
// One condition set: alternatives of condition groups, in definition order.
struct conditiongroup_t
{
	uint32_t numconditions;
	condition_t *condition;
};
extern conditiongroup_t conditionSets[MAXCONDITIONSETS];

// Appends a condition to set `set` (0-based); the condition takes `text`.
void M_AddRawCondition(uint16_t set, uint8_t id, uint32_t type, int32_t requirement, int16_t extra1, int16_t extra2,
	char *text);
// Frees the set's conditions and texts and leaves it empty.
void M_FreeConditionSet(uint16_t set);
// Every unlockable row empty, its texts freed.
void M_ClearUnlockables();
// Every medal row empty, its texts freed, and no medal numbered.
void M_FreeEmblems();
