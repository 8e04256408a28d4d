// The Grand Prix record: a cup's rounds played in a row. The game flow reads
// and counts it; the cups and the rank (race/) fill it.
#pragma once

#include <cstdint>

enum gpevent_t : uint8_t
{
	GPEVENT_NONE = 0,
	GPEVENT_BONUS = 1,
	GPEVENT_SPECIAL = 2,
};

// Grades of a cup: 0 E, 1 D, 2 C, 3 B, 4 A, 5 S.
enum gp_rank_e : uint8_t
{
	GRADE_E,
	GRADE_D,
	GRADE_C,
	GRADE_B,
	GRADE_A,
	GRADE_S,
};

inline constexpr uint8_t RANK_NEUTRAL_POSITION = 3;
inline constexpr uint8_t RANK_MAX_ROUNDS = 10;
inline constexpr uint8_t RANK_MAX_HUMANS = 4;

// One local human's part of a ranked round, from its end-of-round tally.
struct gpRank_Level_Perplayer_t
{
	uint8_t position;
	uint8_t rings;
	uint16_t laps; // lap points
	uint16_t prisons;
	int32_t finished; // no PF_NOCONTEST
	int32_t grade;
};
// One ranked round.
struct gpRank_Level_t
{
	int16_t map;        // the level's number
	int32_t type;       // the event mode in a Grand Prix; else 1 outside race, 0 in race
	uint32_t time;      // best realtime of the local humans; all ones for none
	uint16_t totallaps; // lap points possible
	uint16_t totalprisons;
	gpRank_Level_Perplayer_t perPlayer[RANK_MAX_HUMANS];
};
// What the humans earned over a cup, against what they could have; the
// functions of race/k_rank fill and grade it (Init, Update and Rejigger are
// defined there).
struct gpRank_t
{
	uint8_t humans;   // competing humans, at most 4
	uint8_t places;   // K_GetGPPlayerCount(humans)
	uint8_t position; // best podium place of a human
	uint8_t skin;     // that human's skin, 255 none
	uint32_t points;
	uint32_t totalpoints;
	uint32_t laps;
	uint32_t totallaps;
	uint32_t continues;
	uint32_t prisons;
	uint32_t totalprisons;
	uint32_t rings;
	uint32_t totalrings;
	int32_t emerald; // the special stage was won
	int32_t posscore, pointsscore, lapsscore, prisonsscore, ringsscore, continuesscore;
	int32_t totalscore;
	uint8_t roundcount;
	gpRank_Level_t roundlist[RANK_MAX_ROUNDS];

	void Init();
	void Update();
	void Rejigger(uint16_t removedmap, uint16_t removedgametype, uint16_t addedmap, uint16_t addedgametype);
};

struct cupheader_t;
struct grandprixinfo_t
{
	bool gp;          // a grand prix runs
	cupheader_t *cup; // none for a Grand Prix of single maps
	bool encore;
	uint8_t gamespeed;      // 0 easy, 1 normal, 2 hard
	bool masterbots;        // every bot at 13, no rises
	bool wonround;          // the humans won the round just played; cleared at the next level start
	bool initialize;        // the field and the rank are set up at the next level start
	uint8_t eventmode;      // gpevent_t
	uint32_t catcherdamage; // damage dealt to special-stage catchers in this Grand Prix; spares later attempts
	gpRank_t rank;
};
extern grandprixinfo_t grandprixinfo;

// A saved cup to resume, filled by the save loader: a bot row per slot.
struct savedata_bot_t
{
	int32_t valid;
	uint8_t skin;
	uint8_t difficulty;
	int32_t rival;
	int32_t score;
};
struct savedata_t
{
	int32_t score;
	uint8_t lives; // below 1: no save pending
	uint16_t totalring;
	uint8_t skin; // the human's character, colour and follower to resume with
	uint16_t skincolor;
	int32_t followerskin; // -1 none
	uint16_t followercolor;
	savedata_bot_t bots[16];
};
extern savedata_t savedata;

// No Grand Prix in play, as at start-up; no save pending.
void K_ResetGrandPrix();
