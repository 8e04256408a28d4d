// The game-data file: the progress record (game/m_cond.h) saved and loaded as
// a UBJSON document, the records of characters that are not loaded, and the
// crash mark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "resources/r_skinrecord.h"

struct skin_t;

// Total tics played over all runs of the program; 0 without a progress record.
uint32_t G_TotalPlayTime();

// A character the saved progress has statistics for that no loaded skin is.
struct unloaded_skin_t
{
	char name[17];
	uint32_t namehash; // quickncasehash of name
	skinrecord_t records;
	unloaded_skin_t *next; // allocated with new
};

// Remembered characters, newest first.
extern unloaded_skin_t *unloadedskins;
// A remembered character became skin number skinnum (255: it is gone): every
// cup result that named it names the skin instead.
void G_ForgetUnloadedSkin(const unloaded_skin_t *node, uint8_t skinnum);
// The remembered character of the skin's name (number skinnum) hands the skin
// its saved statistics and is forgotten; nothing when none is remembered.
void G_TakeOverUnloadedSkin(skin_t *skin, int32_t skinnum);
// Frees every remembered character; cup results that named one name none.
void G_FreeUnloadedSkins();
// Frees every remembered character and forgets the crash-mark path: no
// progress read, as at start-up.
void G_ResetGameData();

// The file's magic and the format version this build writes.
constexpr uint32_t GD_VERSION_MAGIC = 0xBA5ED321;
constexpr uint8_t GD_VERSION_MINOR = 1;
// Case-insensitive hash of the time-attack folder name (at most 64 characters).
uint32_t G_TimeAttackFolderHash(const char *folder);

namespace yrvo
{

// The document of the game-data file; keys as in the file.
struct GamedataPlaytimeJson
{
	uint32_t total, netgame, timeattack, spbattack, race, battle, prisons, special, custom, menus, statistics, tumble;
};
struct GamedataRingsJson
{
	uint32_t total;
};
struct GamedataRoundsJson
{
	uint32_t race, battle, prisons, special, custom;
};
struct GamedataChallengeKeysJson
{
	uint32_t pendingkeyrounds;
	uint8_t pendingkeyroundoffset;
	uint16_t keyspending;
	uint16_t nubikeys;
};
struct GamedataMilestonesJson
{
	uint8_t gonerlevel;
	bool everloadedaddon, everfinishcredits, eversavedreplay, everseenspecial, nubikeytutorial, majorkeyskipattempted,
		finishedtutorialchallenge, enteredtutorialchallenge, sealedswapalerted, tutorialdone;
};
struct GamedataPrisonBlzPickupsJson
{
	uint16_t thisprisonblzpickup;
	uint16_t prisonblzstothispickup;
};
struct GamedataChallengeGridJson
{
	uint32_t width;
	std::vector<uint16_t> grid;
};
struct GamedataSkinRecordsPlaytimeJson
{
	uint32_t total, race, battle, prisons, special, custom, tumble;
};
struct GamedataSkinRecordsJson
{
	uint32_t wins, rounds;
	GamedataSkinRecordsPlaytimeJson time;
};
struct GamedataSkinJson
{
	GamedataSkinRecordsJson records;
};
struct GamedataMapVisitedJson
{
	bool visited, beaten, encore, spbattack, mysticmelody;
};
struct GamedataMapStatsTimeAttackJson
{
	uint32_t besttime, bestlap;
};
struct GamedataMapStatsSpbAttackJson
{
	uint32_t besttime, bestlap;
};
struct GamedataMapStatsPlaytimeJson
{
	uint32_t total, netgame, race, battle, prisons, special, custom, timeattack, spbattack;
};
struct GamedataMapStatsJson
{
	GamedataMapStatsTimeAttackJson timeattack;
	GamedataMapStatsSpbAttackJson spbattack;
	GamedataMapStatsPlaytimeJson time;
};
struct GamedataMapJson
{
	GamedataMapVisitedJson visited;
	GamedataMapStatsJson stats;
};
struct GamedataSprayCanJson
{
	std::string map;
	std::string color;
};
struct GamedataCupRecordsJson
{
	uint8_t bestplacement;
	uint8_t bestgrade;
	bool gotemerald;
	std::string bestskin;
};
struct GamedataCupJson
{
	std::string name;
	std::vector<GamedataCupRecordsJson> records;
};
struct GamedataSealedSwapJson
{
	std::string name;
};
struct GamedataJson
{
	GamedataPlaytimeJson playtime;
	GamedataRingsJson rings;
	GamedataRoundsJson rounds;
	GamedataChallengeKeysJson challengekeys;
	GamedataMilestonesJson milestones;
	GamedataPrisonBlzPickupsJson prisons;
	uint32_t tafolderhash;
	std::vector<bool> emblems;
	std::vector<bool> unlockables;
	std::vector<bool> unlockpending;
	std::vector<bool> conditionsets;
	GamedataChallengeGridJson challengegrid;
	uint32_t timesBeaten;
	std::map<std::string, GamedataSkinJson> skins;
	std::map<std::string, GamedataMapJson> maps;
	std::vector<GamedataSprayCanJson> spraycans;
	std::map<std::string, GamedataCupJson> cups;
	std::vector<GamedataSealedSwapJson> sealedswaps;
};

// Conversions to and from the document value: a missing key reads as its
// default, a value of the wrong type raises the library's type error.
#define YRVO_GAMEDATA_JSON(T) \
	void to_json(nlohmann::json &j, const T &value); \
	void from_json(const nlohmann::json &j, T &value);
YRVO_GAMEDATA_JSON(GamedataPlaytimeJson)
YRVO_GAMEDATA_JSON(GamedataRingsJson)
YRVO_GAMEDATA_JSON(GamedataRoundsJson)
YRVO_GAMEDATA_JSON(GamedataChallengeKeysJson)
YRVO_GAMEDATA_JSON(GamedataMilestonesJson)
YRVO_GAMEDATA_JSON(GamedataPrisonBlzPickupsJson)
YRVO_GAMEDATA_JSON(GamedataChallengeGridJson)
YRVO_GAMEDATA_JSON(GamedataSkinRecordsPlaytimeJson)
YRVO_GAMEDATA_JSON(GamedataSkinRecordsJson)
YRVO_GAMEDATA_JSON(GamedataSkinJson)
YRVO_GAMEDATA_JSON(GamedataMapVisitedJson)
YRVO_GAMEDATA_JSON(GamedataMapStatsTimeAttackJson)
YRVO_GAMEDATA_JSON(GamedataMapStatsSpbAttackJson)
YRVO_GAMEDATA_JSON(GamedataMapStatsPlaytimeJson)
YRVO_GAMEDATA_JSON(GamedataMapStatsJson)
YRVO_GAMEDATA_JSON(GamedataMapJson)
YRVO_GAMEDATA_JSON(GamedataSprayCanJson)
YRVO_GAMEDATA_JSON(GamedataCupRecordsJson)
YRVO_GAMEDATA_JSON(GamedataCupJson)
YRVO_GAMEDATA_JSON(GamedataSealedSwapJson)
YRVO_GAMEDATA_JSON(GamedataJson)
#undef YRVO_GAMEDATA_JSON

// The document of the progress record as it stands.
GamedataJson gamedata_document();
// The whole file: header and UBJSON body of the document.
std::vector<uint8_t> gamedata_file_bytes(const GamedataJson &document);
// Writes the game-data file when the progress record is loaded.
bool save_ng_gamedata();
// Resets the progress record and reads the game-data file into it.
void load_ng_gamedata();

} // namespace yrvo
