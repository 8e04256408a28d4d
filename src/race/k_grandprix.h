// The grand prix: a cup's rounds played in a row, and the rule settings it locks.
#pragma once

#include <cstdint>

struct player_t;

enum gpevent_t : uint8_t
{
	GPEVENT_NONE = 0,
	GPEVENT_BONUS = 1,
	GPEVENT_SPECIAL = 2,
};
// What the rank of a Grand Prix counts.
struct gprank_t
{
	uint8_t numPlayers;
	uint32_t continuesUsed; // retries
	uint32_t rings;
	uint32_t winPoints;
	uint32_t laps;
	bool specialWon;
};
// Stand-in: the real record also holds the cup, the round and the players'
// standings; what the game tic reads of it exists so far.
struct grandprixinfo_t
{
	bool gp; // a grand prix runs
	uint8_t gamespeed;
	bool masterbots;
	bool wonround;
	uint8_t eventmode; // gpevent_t
	gprank_t rank;
};
extern grandprixinfo_t grandprixinfo;
// No Grand Prix in play, as at start-up.
void K_ResetGrandPrix();

// Whether the rule settings may change the round now: never in a grand prix,
// a marathon, an attack mode or the tutorial gametype; otherwise always with
// allowreplays, else only while no replay plays back.
bool K_CanChangeRules(bool allowreplays);

// Updates the bots of a match race.
void K_UpdateMatchRaceBots();

// Rank points for a finishing position among that many players.
uint32_t K_CalculateGPRankPoints(uint8_t position, uint8_t numplayers);
// Updates the Grand Prix rank at a round's end.
void K_UpdateGPRank();
// Makes a bot one step harder after a won round.
void K_IncreaseBotDifficulty(player_t *player);
// Gives a bot that did not finish made-up results.
void K_FakeBotResults(player_t *player);
// A player pays a life (a retry, a lost round).
void K_PlayerLoseLife(player_t *player);
