#include "game/g_game.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "audio/sounds.h"
#include "console/console.h"
#include "game/d_main.h"
#include "console/command.h"
#include "core/z_zone.h"
#include "objects/info.h"
#include "world/p_mapheader.h"
#include "core/calltrace.h"
#include "world/p_setup.h"

bool demorecording = false;
bool usedCheats = false;

// Stand-in: the real one also prints the notice and ends a running time attack.
void G_SetUsedCheats()
{
	usedCheats = true;
}

// Stand-in: the real one ends the replay being recorded or played (saving it).
void G_CheckDemoStatus()
{
	demorecording = false;
}

// Stand-in: the real one clears the responding flag of the keyboard and of
// every registered gamepad.
void G_ResetAllDeviceResponding() {}

// Stand-in: the real one registers an added gamepad and drops a removed one.
void HandleGamepadDeviceEvents(const inputevent_t *) {}

// Stand-in: the real game-state machine and the time-attack and marathon modes set these.
gamestate_t gamestate = GS_NULL;
int16_t gamemap = 1;
roundqueue_t roundqueue;

// Stand-in: the real run queues the maps as a Grand Prix at the intense
// difficulty, starts the first with a local map change, plays each through the
// level start and ends with a congratulation card and the audience sound; this
// one loads each map at once and prints the closing line.
void G_RunTextmapConversion(const uint16_t *maps, std::size_t count)
{
	textmapwritefailures = 0;
	roundqueue.writetextmap = 1;
	for (std::size_t i = 0; i < count; i++)
	{
		roundqueue.size = static_cast<uint8_t>(count - i);
		gamemap = static_cast<int16_t>(maps[i] + 1);
		if (!P_LoadLevel(false, false))
			textmapwritefailures++;
	}
	roundqueue = roundqueue_t{};
	if (textmapwritefailures)
		CONS_Alert(ALERT_ERROR, "writetextmap: %d of %d TEXTMAPs could not be written\n", textmapwritefailures,
			static_cast<int>(count));
	else
		CONS_Printf("\n\n\x83writetextmap: Find your TEXTMAPs in %s\n", yrvohome);
}
uint8_t paused = 0;
uint8_t modeattacking = 0;
uint8_t marathonmode = 0;

bool multiplayer = false;
bool modifiedgame = false;

// Stand-in: the real one marks the game as modified only once the base archives
// are loaded and while the add-ons menu is not loading files, and with major
// ends a running time attack or leaves a marathon run. This one sets the flag
// and notes the call.
void G_SetGameModified(bool silent, bool major)
{
	modifiedgame = true;
	CallTrace_Note("G_SetGameModified", "%s%s", silent ? "silent" : "loud", major ? " major" : "");
}

int32_t nummapheaders = 0;
int32_t basenummapheaders = 0;

cupheader_t *kartcupheaders = nullptr;
uint16_t numkartcupheaders = 0;
uint16_t basenumkartcupheaders = 0;
unloaded_cupheader_t *unloadedcupheaders = nullptr;
int32_t displayplayers[4] = {};
uint8_t r_splitscreen = 0;

namespace
{
enum : uint8_t
{
	int_none = 0,
	int_time = 1,
	int_scoreortimeattack = 3,
};

gametypedef_t gametype_race = {"Race", "GT_RACE", GTR_CIRCUIT | GTR_BOTS | GTR_ENCORE, TOL_RACE, int_time, -1, 0, 0, "",
	""};
gametypedef_t gametype_battle = {"Battle", "GT_BATTLE",
	GTR_BUMPERS | GTR_SPHERES | GTR_CLOSERPLAYERS | GTR_BATTLESTARTS | GTR_PAPERITEMS | GTR_POWERSTONES | GTR_KARMA |
		GTR_ITEMARROWS | GTR_PRISONS | GTR_POINTLIMIT | GTR_TIMELIMIT | GTR_OVERTIME,
	TOL_BATTLE, int_scoreortimeattack, 0, 0, 3, "TT_RNDB", "TT_RNSB"};
gametypedef_t gametype_special = {"Special", "GT_SPECIAL",
	GTR_CIRCUIT | GTR_CATCHER | GTR_ROLLINGSTART | GTR_SPECIALSTART | GTR_NOPOSITION, TOL_SPECIAL, int_time, -1, 0, 0,
	"TT_RNDSS", "TT_RNSSS"};
gametypedef_t gametype_versus = {"Versus", "GT_VERSUS",
	GTR_BUMPERS | GTR_SPHERES | GTR_CLOSERPLAYERS | GTR_BOSS | GTR_POINTLIMIT | GTR_ENCORE | GTR_NOCUPSELECT,
	TOL_VERSUS, int_scoreortimeattack, 0, 0, 0, "", ""};
gametypedef_t gametype_tutorial = {"Tutorial", "GT_TUTORIAL",
	GTR_CHECKPOINTS | GTR_NOMP | GTR_NOCUPSELECT | GTR_NOPOSITION, TOL_TUTORIAL, int_none, 0, 0, 0, "", ""};
} // namespace

gametypedef_t *gametypes[MAXGAMETYPES + 1] = {
	&gametype_race,
	&gametype_battle,
	&gametype_special,
	&gametype_versus,
	&gametype_tutorial,
	nullptr,
};
int16_t numgametypes = 5;
int16_t gametype = 0;
uint8_t gamespeed = 1;

tolinfo_t TYPEOFLEVEL[NUMTOLNAMES] = {
	{"RACE", TOL_RACE},
	{"BATTLE", TOL_BATTLE},
	{"SPECIAL", TOL_SPECIAL},
	{"VERSUS", TOL_VERSUS},
	{"TUTORIAL", TOL_TUTORIAL},
	{"TV", TOL_TV},
};
uint32_t lastcustomtol = 0x200;

int32_t G_GetGametypeByName(const char *name)
{
	for (int32_t i = 0; gametypes[i]; i++)
		if (!strcasecmp(gametypes[i]->name, name))
			return i;
	return -1;
}

char *G_PrepareGametypeConstant(const char *name)
{
	const std::size_t length = std::strlen(name);
	char *constant = static_cast<char *>(Z_Calloc(length + 4, ZT_STATIC, nullptr));
	std::memcpy(constant, "GT_", 3);
	char *out = constant + 3;
	for (const char *in = name; *in; in++)
	{
		if (std::strchr(" !#%&()*+,-./:;<=>?@[]^{}~", *in))
			continue;
		*out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*in)));
	}
	return constant;
}

void G_AddTOL(uint32_t newtol, const char *name)
{
	for (tolinfo_t &row : TYPEOFLEVEL)
	{
		if (&row == &TYPEOFLEVEL[NUMTOLNAMES - 1])
			return; // the end row stays empty
		if (row.name)
			continue;
		row.name = Z_StrDup(name);
		row.flag = newtol;
		return;
	}
}

void G_LoadGameSettings()
{
	S_InitRuntimeSounds();
	for (int32_t color = 0; color < MAXSKINCOLORS; color++)
	{
		Color_cons_t[color] = {color, skincolors[color].name};
		Followercolor_cons_t[color + 2] = Color_cons_t[color];
	}
	Color_cons_t[MAXSKINCOLORS] = {0, nullptr};
	Followercolor_cons_t[0] = {65534, "Opposite"};
	Followercolor_cons_t[1] = {65535, "Match"};
	Followercolor_cons_t[MAXSKINCOLORS + 2] = {0, nullptr};
}

// Map numbers -----------------------------------------------------------------

namespace
{
struct nextmap_code
{
	const char *name;
	uint16_t code;
};
constexpr nextmap_code kNextmapCodes[] = {
	{"TITLE", NEXTMAP_TITLE},
	{"EVALUATION", NEXTMAP_EVALUATION},
	{"CREDITS", NEXTMAP_CREDITS},
	{"CEREMONY", NEXTMAP_CEREMONY},
	{"VOTING", NEXTMAP_VOTING},
	{"TUTORIALCHALLENGE", NEXTMAP_TUTORIALCHALLENGE},
};

// Map names by hash: open addressing with linear probing over slots that
// hold the hash, the header's index and where its name sits in a copy of all
// names, so a lookup touches two small arrays and never the headers. Headers
// are named in index order, so along a probe sequence the first slot of a name
// is the first header of that name.
class map_name_index
{
public:
	void Add(uint32_t hash, int32_t index, const char *name)
	{
		if ((used_ + 1) * 2 > slots_.size())
			Grow();
		const uint32_t offset = static_cast<uint32_t>(names_.size());
		const std::size_t length = std::strlen(name);
		for (std::size_t i = 0; i <= length; i++)
			names_.push_back(Fold(name[i]));
		entries_.push_back({hash, index, offset, static_cast<uint32_t>(length)});
		Place(entries_.back());
		used_++;
	}

	void Clear()
	{
		slots_.clear();
		entries_.clear();
		names_.clear();
		used_ = 0;
	}

	// The index of the first header of that name, or -1.
	int32_t Find(const char *name) const
	{
		// The name folded to lower case while its hash is taken.
		char folded[65];
		uint32_t hash = 5381;
		std::size_t length = 0;
		for (; name[length] && length < 64; length++)
		{
			folded[length] = Fold(name[length]);
			hash = (hash * 33) ^ static_cast<uint8_t>(folded[length]);
		}
		folded[length] = '\0';
		const bool longer = name[length] != '\0';
		if (slots_.empty())
			return -1;
		const std::size_t mask = slots_.size() - 1;
		for (std::size_t i = Spread(hash) & mask;; i = (i + 1) & mask)
		{
			const slot &s = slots_[i];
			if (s.index < 0)
				return -1;
			if (s.hash != hash)
				continue;
			const char *stored = &names_[s.offset];
			if (longer ? SameName(stored, name) : s.length == length && !std::memcmp(stored, folded, length))
				return s.index;
		}
	}

private:
	struct slot
	{
		uint32_t hash;
		int32_t index;   // -1: a free slot
		uint32_t offset; // of the lower-cased name in names_
		uint32_t length;
	};

	static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

	static bool SameName(const char *a, const char *b)
	{
		for (; *a && Fold(*a) == Fold(*b); a++, b++)
		{
		}
		return Fold(*a) == Fold(*b);
	}

	// Names that differ only in their last characters have hashes that differ
	// only in a few bits; multiplying spreads them over the table.
	static std::size_t Spread(uint32_t hash)
	{
		const uint64_t mixed = hash * 0x9E3779B97F4A7C15ull;
		return static_cast<std::size_t>(mixed >> 32);
	}

	void Place(const slot &entry)
	{
		const std::size_t mask = slots_.size() - 1;
		std::size_t i = Spread(entry.hash) & mask;
		while (slots_[i].index >= 0)
			i = (i + 1) & mask;
		slots_[i] = entry;
	}

	// Doubles the table, placing the names again in the order they came.
	void Grow()
	{
		slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, slot{0, -1, 0, 0});
		for (const slot &entry : entries_)
			Place(entry);
	}

	std::vector<slot> slots_;
	std::vector<slot> entries_; // in the order they were added
	std::vector<char> names_;
	std::size_t used_ = 0;
};

map_name_index &MapNameIndex()
{
	static map_name_index index;
	return index;
}
} // namespace

void G_IndexMapName(int32_t index)
{
	const mapheader_t *header = mapheaderinfo[index];
	MapNameIndex().Add(header->namehash, index, header->lumpname);
}

void G_ClearMapNameIndex()
{
	MapNameIndex().Clear();
}

uint16_t G_MapNumber(const char *name)
{
	if ((name[0] == 'N' || name[0] == 'n') && !strncasecmp(name, "NEXTMAP_", 8))
	{
		for (const nextmap_code &row : kNextmapCodes)
			if (!strcasecmp(name + 8, row.name))
				return row.code;
		return NEXTMAP_INVALID;
	}
	const int32_t index = MapNameIndex().Find(name);
	return index < 0 ? NEXTMAP_INVALID : static_cast<uint16_t>(index);
}

const char *G_BuildMapName(int32_t map1)
{
	if (map1 < 1 || map1 > nummapheaders || !mapheaderinfo[map1 - 1])
		return nullptr;
	return mapheaderinfo[map1 - 1]->lumpname;
}

// Main-configuration settings -------------------------------------------------

char *tutorialchallengemap = nullptr;
char *podiummap = nullptr;
uint16_t skincolor_redteam = 22, skincolor_blueteam = 82, skincolor_redring = 21, skincolor_bluering = 81;
uint16_t invulntics = 700, sneakertics = 700, flashingtics = 52, fenroflytics = 280, underwatertics = 1050,
		 spacetimetics = 402, extralifetics = 140, vespralinktics = 70;
uint32_t gameovertics = 525;
uint8_t ammoremovaltics = 70;
uint8_t use1upSound = 0, maxXtraLife = 2;
char gamedatafilename[64] = "queldata.dat";
char timeattackfolder[64] = "quelvarine";
char savegamename[256] = "";
char gpbackup[256] = "";
bool savemoddata = false;
bool majormods = false;

static void FreeUnloadedCups()
{
	while (unloaded_cupheader_t *unloaded = unloadedcupheaders)
	{
		unloadedcupheaders = unloaded->next;
		Z_Free(unloaded);
	}
}

void G_ClearRecords()
{
	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheader_t *header = mapheaderinfo[i])
		{
			maprecord_t &record = header->records;
			record.timeattack_besttime = record.timeattack_bestlap = 0;
			record.spbattack_besttime = record.spbattack_bestlap = 0;
		}
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		std::fill(std::begin(cup->windata), std::end(cup->windata), cupwindata_t{0, 0, 0, 255, nullptr});
	P_FreeUnloadedMapHeaders();
	FreeUnloadedCups();
}

uint32_t gametyperules;
bool g_timeattackstart;
int32_t nextmapoverride;
int32_t skipstats;
bool stoppedclock;

// Stand-in: the real one asks the time-attack state (mode, start, the
// clock's wait); until time attack exists the flag above answers.
bool G_TimeAttackStart()
{
	return g_timeattackstart;
}

// Stand-in: the real one rebuilds the player record for a new level, keeping what lasts between maps; this
// one only notes the call.
void G_PlayerReborn(int32_t, bool)
{
	CallTrace_Note("G_PlayerReborn");
}

// Stand-in: the real one spawns the player's object at a start; this one only notes the call.
void G_SpawnPlayer(int32_t)
{
	CallTrace_Note("G_SpawnPlayer");
}

// Stand-in: the real one tells whether a time-attack retry is in progress; this one only notes the call.
bool G_IsModeAttackRetrying()
{
	CallTrace_Note("G_IsModeAttackRetrying");
	return false;
}

// Stand-in: the real one clears the time-attack retry flag; this one only notes the call.
void G_ClearRetryFlag()
{
	CallTrace_Note("G_ClearRetryFlag");
}

// Stand-in: the real one shows the title card before the level starts; this one only notes the call.
void G_PreLevelTitleCard()
{
	CallTrace_Note("G_PreLevelTitleCard");
}

// Stand-in: the real one starts the level's title card; this one only notes the call.
void G_StartTitleCard()
{
	CallTrace_Note("G_StartTitleCard");
}

// Stand-in: the real one returns the best recorded time of the map, negative for none; this one only notes
// the call.
int32_t G_GetBestTime(int16_t)
{
	CallTrace_Note("G_GetBestTime");
	return -1;
}

// Stand-in: the real one keeps the Grand Prix's save at a level start; this one only notes the call.
void G_HandleSaveLevel(bool)
{
	CallTrace_Note("G_HandleSaveLevel");
}

// Stand-in: the real one tells whether the gametype lets players spectate; this one only notes the call.
bool G_GametypeHasSpectators()
{
	CallTrace_Note("G_GametypeHasSpectators");
	return false;
}

// Stand-in: the real one switches the object-placement mode; the level start turns it off; this one only
// notes the call.
void G_SetPlayerObjectPlacement(bool)
{
	CallTrace_Note("G_SetPlayerObjectPlacement");
}

// Stand-in: the real one copies each playing player's tic command of the current game tic from the network
// buffer; this one only notes the call.
void G_CopyLevelTiccmds()
{
	CallTrace_Note("G_CopyLevelTiccmds");
}

int32_t cursaveslot = -1;

gamestate_t wipegamestate = GS_NULL;
bool encoremode = false, prevencoremode = false;
uint8_t tutorialchallenge = 0;
bool titlemapinaction = false;
bool g_attractnowipe = false;
bool g_reloadingMap = false;
int32_t pausedelay = 0;
bool grandprixactive = false;
uint8_t grandprixgamespeed = 0;

mapthing_t *playerstarts[16], *redctfstarts[16], *bluectfstarts[16], *deathmatchstarts[MAXDMSTARTS];
mapthing_t *faultstart = nullptr;
int32_t numdmstarts = 0, numredctfstarts = 0, numbluectfstarts = 0, numfaultstarts = 0;

uint32_t timeinmap = 0;
int32_t modulothing, nummaprings, numgotboxes, nummapboxes, numtargets, maptargets, nummapspraycans,
	numchallengedestructibles;
bool stagefailed, exitfadestarted, g_exit, battleovertime, g_endcam, franticitems, spectateGriefed;
uint32_t musiccountdown, exitcountdown, racecountdown, wantedcalcdelay, wantedfrequency, mapreset;
uint8_t encorescramble = 255, speedscramble = 255;
int32_t spbplace = -1;

// Resets ------------------------------------------------------------------------

void G_ResetCups()
{
	while (cupheader_t *cup = kartcupheaders)
	{
		kartcupheaders = cup->next;
		for (char *name : cup->levellist)
			Z_Free(name);
		for (char *name : {cup->bonusgame[0], cup->bonusgame[1], cup->specialstage, cup->altpodium})
			Z_Free(name);
		Z_Free(cup);
	}
	numkartcupheaders = basenumkartcupheaders = 0;
	FreeUnloadedCups();
}

void G_ResetGametypes()
{
	constexpr int16_t builtin = 5;
	for (int16_t i = builtin; i < numgametypes; i++)
	{
		Z_Free(const_cast<char *>(gametypes[i]->name));
		Z_Free(const_cast<char *>(gametypes[i]->constant));
		Z_Free(gametypes[i]);
		gametypes[i] = nullptr;
	}
	numgametypes = builtin;
	constexpr int32_t builtintols = 6;
	for (int32_t i = builtintols; i < NUMTOLNAMES; i++)
	{
		Z_Free(const_cast<char *>(TYPEOFLEVEL[i].name));
		TYPEOFLEVEL[i] = {nullptr, 0};
	}
	lastcustomtol = 0x200;
}

void G_ResetGame()
{
	demorecording = usedCheats = false;
	gamestate = wipegamestate = GS_NULL;
	gamemap = 1;
	roundqueue = roundqueue_t{};
	paused = modeattacking = marathonmode = 0;
	multiplayer = modifiedgame = majormods = false;
	std::fill(std::begin(displayplayers), std::end(displayplayers), 0);
	r_splitscreen = 0;
	gametype = 0;
	gamespeed = 1;
	gametyperules = 0;
	g_timeattackstart = stoppedclock = false;
	nextmapoverride = skipstats = 0;
	cursaveslot = -1;
	encoremode = prevencoremode = titlemapinaction = g_attractnowipe = g_reloadingMap = false;
	tutorialchallenge = 0;
	pausedelay = 0;
	grandprixactive = false;
	grandprixgamespeed = 0;
	timeinmap = 0;
	modulothing = nummaprings = numgotboxes = nummapboxes = numtargets = maptargets = nummapspraycans =
		numchallengedestructibles = 0;
	stagefailed = exitfadestarted = g_exit = battleovertime = g_endcam = franticitems = spectateGriefed = false;
	musiccountdown = exitcountdown = racecountdown = wantedcalcdelay = wantedfrequency = mapreset = 0;
	encorescramble = speedscramble = 255;
	spbplace = -1;
	G_ResetMainConfig();
}

void G_ResetMainConfig()
{
	Z_Free(tutorialchallengemap);
	Z_Free(podiummap);
	tutorialchallengemap = podiummap = nullptr;
	skincolor_redteam = 22;
	skincolor_blueteam = 82;
	skincolor_redring = 21;
	skincolor_bluering = 81;
	invulntics = sneakertics = 700;
	flashingtics = 52;
	fenroflytics = 280;
	underwatertics = 1050;
	spacetimetics = 402;
	extralifetics = 140;
	vespralinktics = 70;
	gameovertics = 525;
	ammoremovaltics = 70;
	use1upSound = 0;
	maxXtraLife = 2;
	std::snprintf(gamedatafilename, sizeof gamedatafilename, "queldata.dat");
	std::snprintf(timeattackfolder, sizeof timeattackfolder, "quelvarine");
	savegamename[0] = gpbackup[0] = '\0';
	savemoddata = false;
}
