/*
 * Rates players against each other in races and battles. K_UpdatePowerLevels compares one player
 * with the other rated ones and books the changes in clientPowerAdd; the ratings in
 * clientpowerlevels stay as they are until K_CashInPowerLevels or an applied forfeit adds the
 * pending sum. The player's powerlevellap tells how far it has been booked, so BookLaps can fill
 * in the laps still open. A rating of 0 means unrated and keeps a player out of comparisons and
 * averages. K_SetPowerLevelScrambles reads the ratings to draw speed and encore.
 */
#include "race/k_pwrlv.h"

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "math/m_fixed.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "state/g_state.h"
#include "playsim/p_tick.h"
#include "world/p_specials.h"

namespace
{
constexpr randclass_t PR_SCRAMBLE = 11;
constexpr uint8_t kNoScramble = 255;

bool Playing(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

int32_t Slot(const player_t *player)
{
	return static_cast<int32_t>(player - players);
}

// A line of the power-level transcript. Its category is nearly always off, and a booking writes a dozen lines a
// pair: the test comes first so that a booking without it formats nothing.
__attribute__((format(printf, 1, 2))) void Transcript(const char *format, ...)
{
	if ((cht_debug & DBG_PWRLV) != DBG_PWRLV) [[likely]]
		return;
	char line[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(line, sizeof line, format, args);
	va_end(args);
	CONS_Debug(DBG_PWRLV, "%s", line);
}

// The kind of the round's gametype, or -1.
int32_t GametypeKind()
{
	return gametype == 0 ? PWRLV_RACE : gametype == 1 ? PWRLV_BATTLE : -1;
}

bool Rated()
{
	return cv_kartusepwrlv.value && (netgame || (demo.playback && demo.netgame)) && roundqueue.size == 0 &&
		GametypeKind() >= 0;
}

// The uniform cubic B-spline basis in 16.16.
fixed16_t Basis(fixed16_t t)
{
	// The two pieces meet at a distance of 1, where both give 1/6; the peak at 0 is 4/6, and from
	// 2 on the result is 0.
	const fixed16_t a = std::abs(t);
	if (a < FRACUNIT)
	{
		const fixed16_t a2 = FixedMul(a, a), a3 = FixedMul(a2, a);
		return (3 * a3 - 6 * a2 + 4 * FRACUNIT) / 6;
	}
	if (a < 2 * FRACUNIT)
	{
		const fixed16_t b = 2 * FRACUNIT - a;
		return FixedMul(FixedMul(b, b), b) / 6;
	}
	return 0;
}

// Keeps a rating or a sum of one within 16 bits.
int16_t Clamp16(int64_t value)
{
	return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// A booking's share when laps remain: at least one point in its direction.
int16_t PerLap(int16_t h)
{
	// Divides by the laps before the last one, and the floor of 2 keeps the divisor from reaching
	// 0. With 5 laps a change of 30 counts as 7, and one of -2 counts as -1 instead of vanishing.
	const int32_t laps = std::max<int32_t>(numlaps, 2) - 1;
	int16_t share = static_cast<int16_t>(h / laps);
	if (share == 0)
		share = static_cast<int16_t>((h > 0) - (h < 0));
	Transcript("Reduced (%d / %d = %d) because it's not the end of the race\n", h, laps, share);
	return share;
}

// Adds to a pending change, kept so that the rating it moves stays within range.
void AddPending(player_t *player, int32_t change)
{
	player->clientPowerAdd = Clamp16(static_cast<int64_t>(player->clientPowerAdd) + change);
}

// Runs to numlaps + 1 because K_UpdatePowerLevels treats only a lap beyond numlaps as final and
// books it unreduced. A player booked up to lap 2 of 3 gets lap 3 as a share and lap 4 in full.
// Setting powerlevellap at the end makes a second call book nothing, even for a player whose
// bookings were skipped.
void BookLaps(player_t *player, bool forfeit)
{
	for (int32_t lap = player->powerlevellap + 1; lap <= numlaps + 1; lap++)
		K_UpdatePowerLevels(player, static_cast<uint8_t>(std::min(lap, 255)), forfeit);
	player->powerlevellap = static_cast<uint8_t>(std::min(numlaps + 1, 255));
}

// The lowest rating sets the row, and a high average can lift it by one: a minimum of 6800 gives
// row 3 with an average of 7000 and row 4 with 7300. A minimum below 3800 stays in row 1 whatever
// the average.
int32_t TablePosition(uint16_t min, uint16_t avg)
{
	if (min >= 7800 && avg > 8199)
		return 5;
	if (min >= 7800 || (min >= 6800 && avg > 7199))
		return 4;
	if (min >= 6800 || (min >= 5800 && avg > 6199))
		return 3;
	if (min >= 5800 || (min >= 3800 && avg > 4199))
		return 2;
	return 1;
}

// The floor is 1 because a 0 would turn the player into an unrated one.
void SetLevel(int32_t slot, int32_t kind, int64_t level)
{
	clientpowerlevels[slot][kind] = static_cast<uint16_t>(std::clamp<int64_t>(level, 1, PWRLVMAX));
}
} // namespace

int32_t K_UsingPowerLevels()
{
	return Rated() ? GametypeKind() : -1;
}

void K_ClearClientPowerLevels()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		clientpowerlevels[i][PWRLV_RACE] = clientpowerlevels[i][PWRLV_BATTLE] = 0;
		players[i].clientPowerAdd = 0;
	}
}

// Blends the weights 1, 8, 50 and then 125, spaced 5000 rating points apart, with the spline
// basis. Equal ratings give 13, a diff of 5002 gives 55, 9998 gives 112 and -9998 gives 0. The
// clamp holds diff to the widest gap two ratings from 1 to 9999 can have.
int16_t K_CalculatePowerLevelInc(int16_t diff)
{
	const int32_t d = std::clamp<int32_t>(diff, -9998, 9998);
	const fixed16_t x = (d * FRACUNIT - 2 * FRACUNIT) / 5000;
	int64_t sum = Basis(x + FRACUNIT) + 8 * static_cast<int64_t>(Basis(x)) +
		50 * static_cast<int64_t>(Basis(x - FRACUNIT));
	for (int32_t k = 2; k <= 5; k++)
		sum += 125 * static_cast<int64_t>(Basis(x - k * FRACUNIT));
	return static_cast<int16_t>(sum >> FRACBITS);
}

// Higher is better in both modes, so callers only compare two scores. In circuits position 1
// scores 15; position 16 and beyond score 0, which ties with a player out of the contest.
uint32_t K_PowerLevelPlacementScore(const player_t *player)
{
	if ((player->pflags & PF_NOCONTEST) || player->spectator)
		return 0;
	if (gametyperules & GTR_CIRCUIT)
		return static_cast<uint32_t>(std::max(16 - static_cast<int32_t>(player->position), 0));
	return player->roundscore;
}

// Chooses the kind by the gametype's rules, not its number, and does not look at the round queue,
// so it can give an average where K_UsingPowerLevels answers -1.
uint16_t K_CalculatePowerLevelAvg()
{
	if (!netgame || !cv_kartusepwrlv.value)
	{
		Transcript("Not in a netgame, or not using power levels -- no average.\n");
		return 0;
	}
	int32_t kind = -1;
	if (gametyperules & GTR_CIRCUIT)
		kind = PWRLV_RACE;
	else if (gametyperules & GTR_BUMPERS)
		kind = PWRLV_BATTLE;
	if (kind < 0)
	{
		Transcript("Could not set a power level type -- no average.\n");
		return 0;
	}
	int64_t total = 0;
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (Playing(i) && clientpowerlevels[i][kind])
		{
			total += clientpowerlevels[i][kind];
			count++;
		}
	if (!count)
	{
		Transcript("Found no players -- no average.\n");
		return 0;
	}
	return static_cast<uint16_t>(total / count);
}

// Each call moves both players of every pair it books, so a call for the other player books the
// same pair again. The player must still be in the game and not spectating, or nothing is booked.
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool forfeit)
{
	// A final booking counts in full; the earlier ones go through PerLap. A player out of the
	// contest is final at any lap.
	const bool final = lap > numlaps || (player->pflags & PF_NOCONTEST);
	const int32_t slot = Slot(player);
	const int32_t kind = K_UsingPowerLevels();
	if (kind < 0 || slot < 0 || slot >= MAXPLAYERS || !Playing(slot))
		return;
	Transcript("\n========\n");
	Transcript("* Power Level change for player %s (LAP %d) *\n", player_names[slot], lap);
	Transcript("========\n");
	const int16_t level = static_cast<int16_t>(clientpowerlevels[slot][kind]);
	Transcript("%s's PWR.LV: %d\n", player_names[slot], level);
	if (level == 0)
		return;
	player->powerlevellap = std::max(player->powerlevellap, lap);
	const uint32_t score = K_PowerLevelPlacementScore(player);
	Transcript("%s's gametype score: %u\n", player_names[slot], score);
	for (int32_t j = 0; j < MAXPLAYERS; j++)
	{
		const int16_t other = static_cast<int16_t>(clientpowerlevels[j][kind]);
		if (j == slot || !Playing(j) || other == 0)
			continue;
		Transcript("%s VS %s:\n", player_names[slot], player_names[j]);
		Transcript("%s's PWR.LV: %d\n", player_names[j], other);
		int16_t h;
		// A forfeit counts as a loss against every rated opponent, whatever the scores say.
		if (forfeit)
		{
			const int16_t diff = Clamp16(level - other);
			h = static_cast<int16_t>(-K_CalculatePowerLevelInc(diff));
			Transcript("FORFEIT! Diff is %d, increment is %d\n", diff, h);
		}
		else
		{
			const uint32_t theirs = K_PowerLevelPlacementScore(&players[j]);
			Transcript("%s's gametype score: %u\n", player_names[j], theirs);
			if (score == theirs)
			{
				Transcript("TIE, no change.\n");
				continue;
			}
			// The diff is how far the loser was rated above the winner, so upsets pay more. In a
			// final booking a 3000 that beats an 8002 gains 55, while an 8002 that beats a 3000
			// gains 1.
			if (score > theirs)
			{
				const int16_t diff = Clamp16(other - level);
				h = K_CalculatePowerLevelInc(diff);
				Transcript("WON! Diff is %d, increment is %d\n", diff, h);
			}
			else
			{
				const int16_t diff = Clamp16(level - other);
				h = static_cast<int16_t>(-K_CalculatePowerLevelInc(diff));
				Transcript("LOST... Diff is %d, increment is %d\n", diff, h);
			}
		}
		if (!final)
			h = PerLap(h);
		if (h == 0)
		{
			Transcript("Total Result: No increment, no change.\n");
			continue;
		}
		Transcript("Total Result:\n");
		Transcript("Increment: %d\n", h);
		Transcript("%s current: %d\n", player_names[slot], player->clientPowerAdd);
		AddPending(player, h);
		Transcript("%s final: %d\n", player_names[slot], player->clientPowerAdd);
		Transcript("%s current: %d\n", player_names[j], players[j].clientPowerAdd);
		// The opponent gets the opposite amount in its pending sum, not in its rating, so later
		// laps still compare the ratings the round began with.
		AddPending(&players[j], -h);
		Transcript("%s final: %d\n", player_names[j], players[j].clientPowerAdd);
	}
}

void K_UpdatePowerLevelsFinalize(player_t *player, bool forfeit)
{
	BookLaps(player, forfeit);
}

// Comes after the sum of all bookings: a first place with a negative sum gets 1 instead, if at
// least two rated players are in. The rest trims the change to the range: 9990 with 30 pending
// gives 9, and 20 with -50 pending gives -19, which ends at 1.
int16_t K_FinalPowerIncrement(const player_t *player, int16_t level, int16_t pending)
{
	if (pending == 0)
		return 0;
	int64_t change = pending;
	const int32_t kind = K_UsingPowerLevels();
	if (change <= 0 && player->position == 1 && kind >= 0)
	{
		int32_t rated = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			rated += Playing(i) && clientpowerlevels[i][kind] != 0;
		if (rated >= 2)
			change = 1;
	}
	const int64_t result = static_cast<int64_t>(level) + change;
	if (result >= PWRLVMAX + 1)
		change -= result - PWRLVMAX;
	else if (result <= 0)
		change -= result - 1;
	return Clamp16(change);
}

void K_CashInPowerLevels()
{
	Transcript("\n========\n");
	Transcript("Cashing in power level changes...\n");
	Transcript("========\n");
	const int32_t kind = K_UsingPowerLevels();
	for (int32_t i = 0; i < MAXPLAYERS && kind >= 0; i++)
	{
		// Tests only that the slot is in the game, so a player who now spectates still receives
		// the changes booked before.
		if (!playeringame[i])
			continue;
		const int16_t level = static_cast<int16_t>(clientpowerlevels[i][kind]);
		const int16_t change = K_FinalPowerIncrement(&players[i], level, players[i].clientPowerAdd);
		if (level)
			SetLevel(i, kind, static_cast<int64_t>(level) + change);
		Transcript("%s: %d -> %d (%d)\n", player_names[i], level, clientpowerlevels[i][kind], change);
	}
	// Clears every slot, even when no kind is in use, so that no pending change leaks into a later
	// round.
	for (player_t &player : players)
		player.clientPowerAdd = 0;
	SV_UpdateStats();
	Transcript("========\n");
}

void K_SetPowerLevelScrambles(int32_t skip)
{
	// A setting of -1 asks for a draw. With both settings fixed there is nothing to draw, and the
	// scrambles keep their old values.
	if (skip || (cv_kartspeed.value != -1 && cv_kartencore.value != -1))
		return;
	const uint16_t avg = K_CalculatePowerLevelAvg();
	uint16_t min = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (Playing(i) && clientpowerlevels[i][PWRLV_RACE] && (!min || clientpowerlevels[i][PWRLV_RACE] < min))
			min = clientpowerlevels[i][PWRLV_RACE];
	CONS_Debug(DBG_GAMELOGIC, "Min: %d, Avg: %d\n", min, avg);
	if (!avg || !min)
	{
		CONS_Debug(DBG_GAMELOGIC, "No average/minimum, no scramblin'.\n");
		speedscramble = encorescramble = kNoScramble;
		return;
	}
	const int32_t position = TablePosition(min, avg);
	CONS_Debug(DBG_GAMELOGIC, "Table position: %d\n", position);
	uint8_t speed = 1;
	bool encore = false;
	switch (position)
	{
	case 5:
		speed = 2;
		encore = P_RandomFixed(PR_SCRAMBLE) < FRACUNIT / 2;
		break;
	case 4:
		// The chance of speed 2 is about 70% in row 4 and 30% in row 3. Both draws are made even
		// if one setting is fixed, so the number of random calls depends on the row alone.
		speed = P_RandomFixed(PR_SCRAMBLE) < 0xB333 ? 2 : 1;
		encore = P_RandomFixed(PR_SCRAMBLE) < FRACUNIT / 2;
		break;
	case 3:
		speed = P_RandomFixed(PR_SCRAMBLE) < 0x4CCC ? 2 : 1;
		encore = P_RandomFixed(PR_SCRAMBLE) < FRACUNIT / 4;
		break;
	case 2: encore = P_RandomFixed(PR_SCRAMBLE) < FRACUNIT / 8; break;
	default: break;
	}
	CONS_Debug(DBG_GAMELOGIC, "Rolled speed: %d\n", speed);
	CONS_Debug(DBG_GAMELOGIC, "Rolled encore: %s\n", encore ? "true" : "false");
	// A drawn value is stored only for a setting of -1; the debug setting forces encore past both
	// the draw and a fixed choice.
	speedscramble = cv_kartspeed.value == -1 ? speed : kNoScramble;
	if (cv_debugencorevote.value)
		encorescramble = 1;
	else
		encorescramble = cv_kartencore.value == -1 ? static_cast<uint8_t>(encore) : kNoScramble;
}

// Call it while the player still counts as playing: the booking skips spectators and empty slots,
// yet BookLaps would mark the laps as done.
void K_PlayerForfeit(int32_t playernum, bool apply)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	player_t *player = &players[playernum];
	if (player->jointime < 2 || gamestate != GS_LEVEL || leveltime <= starttime + 700)
		return;
	// Set before the power-level tests, so a late leaver is noted even when no rating can change.
	spectateGriefed = true;
	int32_t playing = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		playing += Playing(i);
	const int32_t kind = GametypeKind();
	if (!cv_kartusepwrlv.value || playing < 2 || roundqueue.size != 0 || kind < 0)
		return;
	const int16_t level = static_cast<int16_t>(clientpowerlevels[playernum][kind]);
	if (level == 0)
		return;
	BookLaps(player, true);
	const int16_t change = K_FinalPowerIncrement(player, level, player->clientPowerAdd);
	// Clearing the pending change keeps K_CashInPowerLevels from adding it again. Without apply it
	// stays pending for that call.
	if (apply && change != 0)
	{
		SetLevel(playernum, kind, static_cast<int64_t>(level) + change);
		player->clientPowerAdd = 0;
	}
}
