/*
 * Plays a cup by stepping the started game one tic at a time and reading its global state after
 * each step. The work is driven by changes of gamestate: leaving a level prints a round, entering
 * one reports replaced bots, and the ceremony prints the rank and then the podium. The hooks must
 * be in place before the cup starts, since they supply slot 0's commands and the confirm presses
 * that no person gives here. The output stream is shared by the printing helpers and set at the
 * start of each run.
 */
#include "racesim_cup.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <strings.h>
#include <vector>

#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "hud/y_inter.h"
#include "info/info_cups.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_bot.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "race/k_rank.h"
#include "rendershot_setup.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "worlddigest/world_digest.h"

namespace yrvo::racesim
{
namespace
{
constexpr int32_t kHuman = 0;
// How well the bot builder drives the human: a middling bot's skill.
constexpr uint8_t kHumanDifficulty = 5;
constexpr uint8_t kRace = 0; // the gametype
// The scene ends by itself once every kart stands at its place, else after this long.
constexpr uint32_t kSceneTics = 35 * 60;

FILE *g_out = stdout; // the run's printer; nullptr prints nothing

// The format attribute makes the compiler check the arguments against the format string, as it
// does for printf.
__attribute__((format(printf, 1, 2))) void Print(const char *format, ...)
{
	if (!g_out)
		return;
	va_list args;
	va_start(args, format);
	std::vfprintf(g_out, format, args);
	va_end(args);
}

cupheader_t *FindCup(const std::string &name)
{
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (!strcasecmp(cup->name, name.c_str()))
			return cup;
	return nullptr;
}

// The human's commands come from the bot builder, as a bot's do.
void DriveTheHumanByTheBotBuilder()
{
	// It waits for the start signal: the builder's creep on the grid would cross the line early, a fault.
	ticrunnerhooks.uses_bot_movement = [](const player_t *player) {
		// Before starttime slot 0 falls through to the game's own test, so the hook adds slot 0
		// and takes no bot away.
		return (player == &players[kHuman] && leveltime >= starttime) || K_PlayerUsesBotMovement(player);
	};
	// Both hooks get the same function, so the tic runner and the player code agree on who moves
	// as a bot.
	user_hooks.uses_bot_movement = ticrunnerhooks.uses_bot_movement;
	// Confirm at every other tic moves the intermission on; the results screen's is pressed at once.
	intermission_hooks.confirm_pressed = [] { return (gametic & 1) != 0; };
	podium_hooks.confirm_pressed = [] { return true; };
}

// A new run of the cup's rounds, as the menus start one.
bool StartCup(cupheader_t *cup)
{
	// The reset comes first, so that it cannot undo the fields set below.
	K_ResetGrandPrix();
	grandprixinfo.gp = true;
	grandprixinfo.cup = cup;
	grandprixinfo.gamespeed = 1;
	grandprixinfo.initialize = true;
	roundqueue = roundqueue_t{};
	G_GPCupIntoRoundQueue(cup, kRace, false);
	// An empty queue ends here, before a server starts and before entries[0] is read.
	if (!roundqueue.size)
		return false;
	// The position counts from 1 while entries counts from 0, so position 1 goes with entries[0].
	// The map number is shifted the same way: a mapnum of 0 is passed on as 1.
	roundqueue.position = roundqueue.roundnum = 1;
	SV_StartSinglePlayerServer(kRace, false);
	D_MapChange(roundqueue.entries[0].mapnum + 1, kRace, false, true, 0, false, false);
	return true;
}

bool Racing(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

const char *SkinName(const player_t &p)
{
	return p.skin < numskins ? skins[p.skin].name : "?";
}

// Also refills names with this round's racers, which PrintRetirements compares with the next
// level's. This happens even when nothing is printed.
void PrintRound(int32_t round, std::vector<std::string> &names, const std::optional<uint64_t> &digest)
{
	Print("round %d: %s\n", round, G_BuildMapName(gamemap));
	Print("place slot name skin points lives difficulty rise\n");
	// Goes one past MAXPLAYERS, so a racer at position MAXPLAYERS + 1 still gets a row. Racers
	// sharing a position are listed in slot order.
	for (int32_t place = 1; place <= MAXPLAYERS + 1; place++)
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			const player_t &p = players[slot];
			if (!Racing(slot) || p.position != place)
				continue;
			// The rise is read as a signed byte: a stored 255 prints as -1, a stored 2 as +2.
			Print("%2d %2d %-16s %-12s %4u %u %2u %+d%s\n", place, slot, player_names[slot], SkinName(p), p.score,
				p.lives, p.botstate.difficulty, static_cast<int8_t>(p.botstate.diffincrease),
				slot == kHuman ? " (player)" : "");
		}
	if (digest)
		Print("world digest: %016" PRIx64 " (round %d)\n", *digest, round);
	names.assign(MAXPLAYERS, "");
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Racing(slot))
			names[slot] = player_names[slot];
}

// Bots whose place another took between two rounds.
void PrintRetirements(const std::vector<std::string> &before)
{
	// Before the first round the list is empty, so the size bound ends the loop at once and the
	// first level reports nobody.
	for (int32_t slot = 0; slot < MAXPLAYERS && slot < static_cast<int32_t>(before.size()); slot++)
		if (!before[slot].empty() && Racing(slot) && before[slot] != player_names[slot])
			Print("retired: slot %d %s, replaced by %s (difficulty %u)\n", slot, before[slot].c_str(),
				player_names[slot], players[slot].botstate.difficulty);
}

void PrintRank(gpRank_t &rank)
{
	const uint8_t grade = K_CalculateGPGrade(&rank);
	Print("rank: humans %u, places %u, position %u, points %u/%u, laps %u/%u, rings %u/%u, prisons %u/%u, "
		  "continues %u, rounds %u\n",
		rank.humans, rank.places, rank.position, rank.points, rank.totalpoints, rank.laps, rank.totallaps, rank.rings,
		rank.totalrings, rank.prisons, rank.totalprisons, rank.continues, rank.roundcount);
	Print("grade: %c (score %d)\n", K_GetGradeChar(grade), rank.totalscore);
}

// Every kart is on the podium level and has driven to the end of its route (or has none).
bool EveryoneAtTheirPlace()
{
	// A racer without a map object counts as not there yet; with no racers at all the answer is
	// true.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Racing(slot) && (!players[slot].mo || players[slot].currentwaypoint))
			return false;
	return true;
}

void PrintPodium()
{
	Print("podium: %s at tic %u\n", G_BuildMapName(gamemap), leveltime);
	for (int32_t place = 1; place <= MAXPLAYERS; place++)
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			if (Racing(slot) && players[slot].position == place)
			{
				const mobj_t *mo = players[slot].mo;
				Print("%2d %2d %-16s at %d, %d, %d%s%s\n", place, slot, player_names[slot], mo ? mo->x / FRACUNIT : 0,
					mo ? mo->y / FRACUNIT : 0, mo ? mo->z / FRACUNIT : 0, slot == kHuman ? " (player)" : "",
					players[slot].currentwaypoint ? " (on its way)" : "");
			}
}

void PrintProgress(const cupheader_t *cup)
{
	for (int32_t speed = 0; speed < 4; speed++)
	{
		const cupwindata_t &win = cup->windata[speed];
		// A best_placement of 0 means no result is kept, so grade and skin print as a dash.
		Print("gamedata %s speed %d: bestplacement %u bestgrade %c gotemerald %d bestskin %s\n", cup->name, speed,
			win.best_placement, win.best_placement ? K_GetGradeChar(win.best_grade) : '-', win.got_emerald,
			win.best_placement && win.best_skin < numskins ? skins[win.best_skin].name : "-");
	}
	if (!gamedata)
		return;
	Print("gamedata sealedswaps:");
	for (const cupheader_t *swap : gamedata->sealedswaps)
		Print(" %s", swap ? swap->name : "-");
	Print("\n");
}
} // namespace

// The result starts with status 1, so each early return reports failure unless it sets 0 first.
CupResult RunCup(const CupOptions &options)
{
	g_out = options.out;
	CupResult result;
	cupheader_t *cup = FindCup(options.cup);
	if (!cup)
	{
		std::fprintf(stderr, "racesim: no cup named %s\n", options.cup.c_str());
		return result;
	}
	DriveTheHumanByTheBotBuilder();
	if (!StartCup(cup))
	{
		std::fprintf(stderr, "racesim: the cup %s has no race levels\n", cup->name);
		return result;
	}
	std::vector<std::string> names;
	std::optional<uint64_t> leveldigest; // the world as the level's last tic left it
	bool ceremony = false, finished = false;
	gamestate_t last = gamestate;
	for (; result.tics < options.tics; result.tics++)
	{
		// Set again before each tic, so the builder finds this skill even if the tic before
		// changed it.
		players[kHuman].botstate.difficulty = kHumanDifficulty;
		rendershot::StepTic();
		// Taken only inside a level, so after the level is left the value is still that of its
		// last tic. Skipped without output, as it is only printed.
		if (gamestate == GS_LEVEL && g_out)
			leveldigest = digest::WorldDigest();
		// True only on the tic that leaves a level: the first such tic raises rounds from 0 to 1
		// and prints round 1. The call must stay even when output is off, because its argument
		// does the counting.
		if (last == GS_LEVEL && gamestate != GS_LEVEL)
			PrintRound(++result.rounds, names, leveldigest);
		if (gamestate == GS_LEVEL && last != GS_LEVEL)
			PrintRetirements(names);
		if (gamestate == GS_CEREMONY && !ceremony)
		{
			// The flag keeps the rank to one printing, though the ceremony lasts many tics.
			ceremony = true;
			PrintRank(grandprixinfo.rank);
			if (!options.podium)
				break;
		}
		if (ceremony && gamestate == GS_CEREMONY && !K_PodiumRanking() &&
			(EveryoneAtTheirPlace() || leveltime >= kSceneTics))
		{
			PrintPodium();
			K_FinishCeremony();
		}
		last = gamestate;
		if (ceremony && gamestate != GS_CEREMONY)
		{
			finished = true;
			break;
		}
	}
	if (!ceremony)
	{
		Print("no podium ceremony: the cup ended at the title\n");
		PrintRank(grandprixinfo.rank);
		return result;
	}
	if (!options.podium)
	{
		result.status = 0;
		return result;
	}
	PrintProgress(cup);
	Print("ceremony %s\n", finished ? "finished" : "still running");
	result.status = finished ? 0 : 1;
	return result;
}

} // namespace yrvo::racesim
