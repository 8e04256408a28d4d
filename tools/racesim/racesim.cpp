// racesim [-map MAP] [-bots N] [-level LEVEL] [-tics T] [-home DIR] [-file ADDON] [-seed S] [-record REPLAY]
//         [-playdemo REPLAY] [-cup CUP] [-vote]
// A race of bots without a window, sound or local player: the game starts as
// a dedicated server whose free places the bots take, runs its tics as fast as
// it can until every bot has finished or T tics have passed, and prints the
// standings, the position changes and the speed of the simulation. An add-on
// given with -file is loaded as the server's own (its maps can be raced).
// The last line is the world's determinism digest as the race leaves it.
// Each race draws its own seed; -seed S fixes it, so that a race is the same
// on every run and build (the played time kept in the home folder is left
// out of it). -record REPLAY keeps the race as a replay (a relative name in
// the home folder).
// With -playdemo the replay plays instead, as fast as it can, to its end (or
// its round's end) or T tics: the same table tells its field as the replay
// last showed it.
// With -cup the cup is played as a Grand Prix on this machine: slot 0 is the
// human, driven by the bot builder's commands (a choice of this tool), the rest
// is the cup's field. Each round prints its standings with points, lives and
// the bots' difficulties and rises; after the last one the rank and its grade,
// then the podium ceremony runs until every kart has reached its place (or
// time runs out), its results screen is confirmed through to the end, and the
// podium places and the cup's best results kept in the progress are printed.
// Each round's table ends with the world's digest as the round left it.
// With -vote the server's bots may vote ("botscanvote"): once the level has
// loaded the server starts a map vote, and the offered levels, every vote,
// the pick and the next map the vote loads are printed.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <iterator>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "math/m_random.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "race/k_vote.h"
#include "racesim_cup.h"
#include "rendershot_setup.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"
#include "worlddigest/world_digest.h"

namespace
{
struct Options
{
	std::string map = "MAP01";
	int32_t bots = 16;
	std::string level = "Lv.5";
	std::string home;
	std::string addon;
	std::string replay;
	std::string cup;
	bool vote = false;
	std::string record;
	std::optional<uint32_t> seed;
	int32_t tics = 35 * 60 * 10;
};

bool Number(const char *text, int32_t low, int32_t high, int32_t &value)
{
	char *end = nullptr;
	const long n = std::strtol(text, &end, 10);
	if (!*text || *end || n < low || n > high)
		return false;
	value = static_cast<int32_t>(n);
	return true;
}

bool Parse(int argc, char **argv, Options &options)
{
	for (int i = 1; i < argc; i++)
	{
		const std::string arg = argv[i];
		if (arg == "-vote")
		{
			options.vote = true;
			continue;
		}
		if (i + 1 >= argc)
			return false;
		const char *value = argv[++i];
		if (arg == "-map")
			options.map = value;
		else if (arg == "-home")
			options.home = value;
		else if (arg == "-file")
			options.addon = value;
		else if (arg == "-level")
			options.level = value;
		else if (arg == "-playdemo")
			options.replay = value;
		else if (arg == "-cup")
			options.cup = value;
		else if (arg == "-record")
			options.record = value;
		else if (arg == "-seed")
		{
			int32_t seed = 0;
			if (!Number(value, 0, INT32_MAX, seed))
				return false;
			options.seed = static_cast<uint32_t>(seed);
		}
		else if (arg == "-bots")
		{
			if (!Number(value, 1, MAXPLAYERS, options.bots))
				return false;
		}
		else if (arg == "-tics")
		{
			if (!Number(value, 1, 35 * 3600 * 4, options.tics))
				return false;
		}
		else
			return false;
	}
	return true;
}

bool Racing(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

bool AllFinished()
{
	bool any = false;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Racing(slot))
			continue;
		any = true;
		if (!players[slot].exiting)
			return false;
	}
	return any;
}

int32_t PositionChanges()
{
	int32_t changes = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && players[slot].position != players[slot].oldposition)
			changes++;
	return changes;
}

// One line of the standings, taken while the level runs (a replay's end
// clears its players).
struct standing_t
{
	int32_t place, slot;
	std::string name, skin;
	uint32_t difficulty;
	bool bot, finished;
	uint32_t time;
};

std::vector<standing_t> Standings()
{
	std::vector<standing_t> table;
	for (int32_t place = 1; place <= MAXPLAYERS; place++)
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			const player_t &p = players[slot];
			if (!Racing(slot) || p.position != place)
				continue;
			table.push_back({place, slot, player_names[slot], p.skin < numskins ? skins[p.skin].name : "?",
				p.botstate.difficulty, p.bot, p.exiting != 0, p.realtime});
		}
	return table;
}

void PrintStandings(const std::vector<standing_t> &table)
{
	std::printf("place slot name skin difficulty finished time\n");
	for (const standing_t &s : table)
		std::printf("%2d %2d %-16s %-12s %2u %s %u%s\n", s.place, s.slot, s.name.c_str(), s.skin.c_str(), s.difficulty,
			s.finished ? "yes" : "no ", s.time, s.bot ? "" : " (player)");
}

std::string MapName(int16_t map)
{
	return map >= 0 && map < nummapheaders && mapheaderinfo[map] ? mapheaderinfo[map]->lumpname : "?";
}

// Steps tics until done() or the limit; false at the limit.
template <typename Done>
bool StepUntil(int32_t &tics, int32_t limit, Done done)
{
	namespace shot = yrvo::rendershot;
	while (!done())
	{
		if (tics++ >= limit)
			return false;
		shot::StepTic();
	}
	return true;
}

// The server's vote after its level has loaded, printed as it goes, until the next level is in.
int32_t RunVote(int32_t limit)
{
	int32_t tics = 0;
	// The bots join once the level runs.
	if (!StepUntil(tics, limit, [] { return gamestate == GS_LEVEL && leveltime > TICRATE; }))
		return 1;
	CV_Set(&cv_botscanvote, "Yes");
	D_SetupVote(gametype);
	if (!StepUntil(tics, limit, [] { return gamestate == GS_VOTING; }))
		return 1;
	for (int32_t k = 0; k < VOTE_NUM_LEVELS; k++)
		std::printf("offered %d: %s%s\n", k, MapName(g_voteLevels[k].map).c_str(),
			g_voteLevels[k].encore ? " (encore)" : "");
	uint8_t seen[VOTE_SPECIAL + 1];
	std::fill(std::begin(seen), std::end(seen), VOTE_NOT_PICKED);
	bool picked = false;
	const bool voted = StepUntil(tics, limit, [&] {
		for (int32_t slot = 0; slot <= VOTE_SPECIAL; slot++)
			if (g_votes[slot] != seen[slot] && g_votes[slot] != VOTE_NOT_PICKED)
				std::printf("vote: slot %d for level %d\n", slot, g_votes[slot]);
		std::copy(std::begin(g_votes), std::end(g_votes), std::begin(seen));
		if (!picked && g_pickedVote != VOTE_NOT_PICKED)
		{
			picked = true;
			std::printf("pick: slot %d, level %d\n", g_pickedVote, g_vote.pickedLevel);
		}
		return gamestate == GS_LEVEL;
	});
	if (!voted)
		return 1;
	std::printf("next map: %s\n", MapName(static_cast<int16_t>(gamemap - 1)).c_str());
	return 0;
}
// The start-up's map drew its seed from the clock, before the tool could fix
// it: that map is started again with the level's streams drawn from the seed
// (and no played time mixed in), and only that start brings the bots, whose
// skins come from those streams. The first start's map command runs in the
// same tic as the second, before it.
void StartSeeded(uint32_t seed, const Options &options)
{
	M_PlayTimeHook = nullptr;
	std::srand(seed);
	COM_ImmedExecute(("bots " + options.level).c_str());
	COM_ImmedExecute(("map " + options.map).c_str());
}

// What the race shows tic by tic while its level runs: the order's changes,
// the respawns begun, the standings and the world's digest (whose time is
// kept apart from the race's).
struct RaceWatch
{
	int32_t changes = 0, respawns = 0;
	std::vector<standing_t> table;
	std::optional<uint64_t> digest;
	uint32_t digesttic = 0;
	double digesting = 0;
	bool respawning[MAXPLAYERS] = {};

	void Tic()
	{
		if (gamestate != GS_LEVEL)
			return;
		if (leveltime > starttime)
			changes += PositionChanges();
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			const bool now = Racing(slot) && players[slot].respawn.state != RESPAWNST_NONE;
			respawns += now && !respawning[slot];
			respawning[slot] = now;
		}
		table = Standings();
		const auto began = std::chrono::steady_clock::now();
		digest = yrvo::digest::WorldDigest();
		digesttic = leveltime;
		digesting += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
	}
};

} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	Options options;
	if (!Parse(argc, argv, options))
	{
		std::fprintf(stderr,
			"usage: racesim [-map MAP] [-bots N] [-level LEVEL] [-tics T] [-home DIR] [-file ADDON] [-seed S] "
			"[-record REPLAY] [-playdemo REPLAY] [-cup CUP] [-vote]\n");
		return 2;
	}
	// A dedicated server whose places the bots take; nothing is asked of outside servers. A replay plays on a
	// machine of its own, with neither.
	// With a cup, a game on this machine with its human in slot 0; the cup starts after start-up.
	const bool playback = !options.replay.empty(), cup = !options.cup.empty();
	std::vector<std::string> words = {"racesim", "+holepunchserver", "", "+stunserver", "", "-nolog", "-noaudio",
		"-noconsole"};
	if (playback)
		words.insert(words.end(), {"-playdemo", options.replay});
	else if (!cup)
	{
		// Any free port of the loopback address: nobody joins, and the default port may be another server's.
		words.insert(words.end(),
			{"-dedicated", "-port", "0", "-bindaddr", "127.0.0.1", "+maxplayers", std::to_string(options.bots), "-warp",
				options.map});
		if (!options.seed)
			words.insert(words.end(), {"+bots", options.level});
		if (!options.record.empty())
			words.insert(words.end(), {"-record", options.record});
	}
	if (options.vote && !cup && !playback)
		words.insert(words.end(), {"+cheats", "On"}); // "botscanvote" is a server cheat
	if (!options.home.empty())
		words.insert(words.begin() + 1, {"-home", options.home});
	if (!options.addon.empty())
		words.insert(words.end(), {"-file", options.addon});
	yrvo::rendershot::UseArguments(words);

	namespace shot = yrvo::rendershot;
	shot::UseSteppedClock();
	shot::Options start;
	shot::StartGame(start, false);
	if (cup)
	{
		const int32_t status = yrvo::racesim::RunCup({.cup = options.cup, .tics = options.tics}).status;
		I_ShutdownSystem();
		return status;
	}
	demo.quitafterplaying = false; // the table comes after the replay
	if (!playback)
	{
		SV_StayAwakeWithoutNodes(); // the race runs with nobody watching
		if (options.seed)
			StartSeeded(*options.seed, options);
	}
	if (options.vote && !playback)
	{
		const int32_t status = RunVote(options.tics);
		I_ShutdownSystem();
		return status;
	}
	const auto began = std::chrono::steady_clock::now();
	int32_t tics = 0;
	bool raced = false, played = false;
	RaceWatch watch;
	const auto going = [&] {
		// The round goes on to its end after the replay's last tic; a replay kept past the round's end stops there.
		if (playback)
			return !(played && !G_DemoReadable()) && !(raced && gamestate != GS_LEVEL);
		return !AllFinished() && !(raced && gamestate != GS_LEVEL);
	};
	while (tics < options.tics && going())
	{
		raced = raced || gamestate == GS_LEVEL;
		const bool readable = G_DemoReadable();
		played = played || readable;
		shot::StepTic();
		tics++;
		// After the replay's last tic its level plays on without it: what it tells is that tic.
		if (!playback || readable)
			watch.Tic();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() -
		watch.digesting;
	PrintStandings(watch.table);
	std::printf("position changes: %d\nrespawns: %d\ntics: %d\ntics per second: %.0f\nreal-time ratio: %.1f\n",
		watch.changes, watch.respawns, tics, tics / seconds, tics / seconds / TICRATE);
	if (watch.digest)
		std::printf("world digest: %016" PRIx64 " (level tic %u)\n", *watch.digest, watch.digesttic);
	if (demo.recording)
		G_CheckDemoStatus(); // the race ends here, before its round
	const int status = playback ? (played && (!G_DemoReadable() || gamestate != GS_LEVEL) ? 0 : 1)
								: (raced && (AllFinished() || gamestate != GS_LEVEL) ? 0 : 1);
	I_ShutdownSystem();
	return status;
}
