/*
 * Decides which bots race and how strong they are, in cups and in match races, and keeps the lives
 * and rank rules that go with them. At level start K_LevelStartBots fills the places by one of
 * four routes: match race, saved cup, new cup or next round. During a round, results leave a
 * pending difficulty change on each finishing bot, which the next round's update applies before
 * the rival mark may move. Bots that drop out are given a new character by K_RetireBots. Other
 * modules reach these functions through the hook tables filled at the end, so those must be
 * installed before play.
 */
#include "race/k_grandprix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <numeric>
#include <vector>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "info/info_cups.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"
#include "race/k_bot.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "state/g_state.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda_position.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "race/k_podium.h"
#include "race/k_powerup.h"
#include "race/k_pwrlv.h"
#include "race/k_rank.h"
#include "console/console.h"
#include "kart/k_zuda.h"
#include "playsim/p_mobj.h"
#include "race/k_vote.h"

// Cups, marathons, attack modes and tutorials fix their own rules, so the answer is no there
// whatever the argument. The argument matters only during demo playback.
bool K_CanChangeRules(bool allowreplays)
{
	if (grandprixinfo.gp || marathonmode || modeattacking || gametype == GT_TUTORIAL || tutorialchallenge == 2)
		return false;
	return allowreplays || !demo.playback;
}

// Works out how many bots the match should have, then adds or removes only the difference, so bots
// already present keep their slots and skins. The tutorial challenge is the exception: its bots
// are rebuilt each time.
void K_UpdateMatchRaceBots()
{
	constexpr randclass_t kBotSkinStream = 25;
	constexpr uint8_t kTutorialChallengeRunning = 2;
	const bool tutorial = tutorialchallenge == kTutorialChallengeRunning;

	std::vector<uint8_t> pool(demo.playback ? demo.numskins : static_cast<std::size_t>(std::max(numskins, 0)));
	std::iota(pool.begin(), pool.end(), uint8_t{0});
	std::vector<bool> taken(pool.size());

	// Zero means no bots: wanted then becomes 0 and the last loop removes those still competing.
	// It stays zero when none of the branches below applies, as in a marathon.
	int32_t difficulty = 0;
	// The server's facts, as every machine of a network game knows them: each fills the same places.
	const bool dedicatedserver = D_ServerIsDedicated();
	// A dedicated server leaves one place fewer, matching the candidate search below, which skips
	// slot 0 there.
	int32_t limit = dedicatedserver ? MAXPLAYERS - 1 : MAXPLAYERS;
	if (gamestate == GS_TITLESCREEN || (!(gametyperules & GTR_BOTS) && !cv_forcebots.value))
		difficulty = 0;
	else if (tutorial)
	{
		// This branch must come before the K_CanChangeRules test, which refuses the running
		// tutorial challenge and would leave it without bots.
		difficulty = 4;
		limit = 8;
	}
	else if (K_CanChangeRules(true))
	{
		if (netgame)
			limit = std::min<int32_t>(limit, D_ServerMaxPlayers());
		difficulty = cv_kartbot.value;
		// A value of 0 sets no extra cap. The limit can only shrink here, so the tightest of the
		// slot count, the server's maximum and this setting wins.
		if (cv_maxplayers.value > 0)
			limit = std::min(limit, cv_maxplayers.value);
	}

	int32_t waiting = 0, humans = 0, bots = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot])
			continue;
		player_t &player = players[slot];
		if (player.spectator)
		{
			// A spectator asking to join holds a place back from the bots but is not counted as a
			// human, and the skin is not marked as taken.
			waiting += (player.pflags & PF_WANTSTOJOIN) != 0;
			continue;
		}
		if (player.skin >= 0 && static_cast<std::size_t>(player.skin) < taken.size())
			taken[player.skin] = true;
		if (player.bot)
		{
			bots++;
			player.botstate.difficulty = static_cast<uint8_t>(difficulty);
			player.botstate.style = 0;
		}
		else
			humans++;
	}
	// With a limit of 8, one spectator waiting and three humans racing, 8 - 1 - 3 leaves 4 bots.
	// More people than the limit gives 0 rather than a negative count.
	const int32_t wanted = difficulty == 0 ? 0 : std::max(0, limit - waiting - humans);

	if (tutorial)
	{
		for (int32_t slot = MAXPLAYERS - 1; slot >= 0; slot--)
			if (playeringame[slot] && players[slot].bot)
				CL_RemovePlayer(slot, KR_LEAVE);
		// Starting from zero makes the code below add the full number again. The emptied pool
		// makes each of them use R_BotDefaultSkin, with no random draw.
		bots = 0;
		pool.clear();
	}

	if (bots < wanted)
	{
		// Skins in use or locked leave the pool, each replaced by the last entry still wanted.
		std::size_t size = pool.size();
		// The index stays put after a replacement, because the entry moved in from the end has not
		// been tested yet.
		for (std::size_t i = 0; i < size;)
		{
			if (!taken[pool[i]] && R_SkinUsable(-1, pool[i], true))
				i++;
			else
				pool[i] = pool[--size];
		}
		pool.resize(size);

		int32_t candidate = dedicatedserver ? 1 : 0;
		while (bots < wanted)
		{
			uint8_t skin = R_BotDefaultSkin();
			if (!pool.empty())
			{
				// Drawing by index and filling the gap from the back keeps skins distinct until
				// the pool runs out; after that the default skin repeats. The entry order decides
				// which skin a random number picks, so reordering the pool changes the result for
				// the same seed.
				const std::size_t index = static_cast<std::size_t>(
					P_RandomKey(kBotSkinStream, static_cast<int32_t>(pool.size())));
				skin = pool[index];
				pool[index] = pool.back();
				pool.pop_back();
			}
			while (candidate < MAXPLAYERS && playeringame[candidate])
				candidate++;
			if (candidate >= MAXPLAYERS)
				break;
			K_SetBot(candidate, skin, static_cast<uint8_t>(difficulty), 0);
			if (debugfile)
				std::fprintf(debugfile, "Everyone added bot %d\n", candidate);
			candidate++;
			bots++;
		}
	}
	// Surplus bots go from the highest slot down. This loop and the adding one above never both
	// have work, since one needs too few bots and the other too many.
	for (int32_t slot = MAXPLAYERS - 1; slot >= 0 && bots > wanted; slot--)
	{
		if (playeringame[slot] && players[slot].bot && !players[slot].spectator)
		{
			CL_RemovePlayer(slot, KR_LEAVE);
			bots--;
		}
	}
	DRPC_UpdatePresence();
}

// Until a real tally is put in place, each human is graded E, which GradeTerm turns into -2 for
// the bots.
grandprixhooks_t grandprixhooks = {
	[](const player_t *) -> int32_t { return GRADE_E; },
};

// Speeds 0, 1 and 2 give 3, 6 and 9, before the clamp to MAXBOTDIFFICULTY.
uint8_t K_BotStartingDifficulty(uint8_t gamespeed)
{
	const uint8_t difficulty = static_cast<uint8_t>(3 * gamespeed + 3);
	return std::clamp<uint8_t>(difficulty, 1, MAXBOTDIFFICULTY);
}

// Four places per human, but at least 8: one or two humans race in a field of 8, three in a field
// of 12.
uint8_t K_GetGPPlayerCount(uint8_t humans)
{
	return static_cast<uint8_t>(std::clamp(4 * humans, 8, MAXPLAYERS));
}

// One point for each racer beaten, plus a bonus for the first three places that grows with the
// field. In a field of 8, first place earns 7 + 5 = 12, second 6 + 3 = 9, third 5 + 1 = 6 and last
// 0. Position 0, meaning no place, also earns nothing.
uint32_t K_CalculateGPRankPoints(uint8_t position, uint8_t numplayers)
{
	if (position == 0 || position >= numplayers)
		return 0;
	uint32_t points = static_cast<uint32_t>(numplayers - position);
	static constexpr uint8_t kBonus[4][3] = {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 3, 1}};
	const uint8_t row = numplayers >= 7 ? 3 : numplayers >= 5 ? 2 : numplayers >= 3 ? 1 : 0;
	if (position <= 3)
		points += kBonus[row][position - 1];
	return points;
}

namespace
{
// K_LevelStartBots carries the seed of this stream into the replay's start, so bot skins must be
// drawn on it and no other. K_UpdateMatchRaceBots has its own constant with the same value; the
// two must agree.
constexpr randclass_t kBotSkinStream = 25;

bool Competing(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

// Skins a new bot may take: usable and not yet taken, drawn on the bots' stream.
class BotSkinPool
{
public:
	BotSkinPool()
		: count_(demo.playback ? demo.numskins : static_cast<std::size_t>(std::clamp(numskins, 0, MAXSKINS))),
		  taken_(count_)
	{
	}
	void Take(int32_t skin)
	{
		if (skin >= 0 && static_cast<std::size_t>(skin) < taken_.size())
			taken_[skin] = true;
	}
	// Out-of-range numbers count as taken, so a failed lookup can never be handed to a bot.
	bool Taken(int32_t skin) const
	{
		return skin < 0 || static_cast<std::size_t>(skin) >= taken_.size() || taken_[skin];
	}
	// Leaves only the usable untaken skins; call once, before the draws.
	void Compact()
	{
		for (std::size_t skin = 0; skin < count_; skin++)
			if (!taken_[skin] && R_SkinUsable(-1, static_cast<int32_t>(skin), true))
				pool_.push_back(static_cast<uint8_t>(skin));
	}
	// Each skin comes out once. When none is left the default skin is returned without touching
	// the random stream.
	uint8_t Draw()
	{
		if (pool_.empty())
			return R_BotDefaultSkin();
		const std::size_t index = static_cast<std::size_t>(
			P_RandomKey(kBotSkinStream, static_cast<int32_t>(pool_.size())));
		const uint8_t skin = pool_[index];
		pool_[index] = pool_.back();
		pool_.pop_back();
		return skin;
	}

private:
	// Must stay declared before taken_, whose size is initialised from it.
	std::size_t count_;
	std::vector<bool> taken_;
	std::vector<uint8_t> pool_;
};

// The difficulty of each bot of a new cup, hardest first.
uint8_t LadderDifficulty(uint8_t start, std::size_t bot)
{
	// Steps below the starting difficulty, by the bot's place in the order of creation. A start of
	// 6 gives 6, 5, 4, 3, 3, 2, 2, 2 for the first eight, and the floor of 1 catches the rest.
	static constexpr uint8_t kDrop[MAXPLAYERS] = {0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8};
	if (grandprixinfo.masterbots)
		return MAXBOTDIFFICULTY;
	return static_cast<uint8_t>(std::max(1, start - kDrop[std::min<std::size_t>(bot, MAXPLAYERS - 1)]));
}

bool BotSpectatesRound()
{
	return K_BotDefaultSpectator();
}

// A bot's claim to the rival mark: harder and higher-scoring than the weakest.
uint16_t RivalValue(const player_t &bot, int32_t left, int32_t done, uint32_t lowestscore, uint8_t lowestdifficulty)
{
	// Neither lead is negative, because the caller's minimums include this bot. With 3 rounds
	// left, 2 done, a difficulty lead of 2 and a score lead of 10, the value is 3 × 2 + 2 × 10 =
	// 26.
	const int64_t value = int64_t{left} * (bot.botstate.difficulty - lowestdifficulty) +
		int64_t{done} * (int64_t{bot.score} - lowestscore);
	return static_cast<uint16_t>(value);
}

// Gives the rival mark to the bot with the highest RivalValue, but with some inertia so that it
// does not change hands over small differences.
void MoveRivalMark()
{
	int32_t left = 1, done = 1;
	if (grandprixinfo.cup && roundqueue.size)
	{
		// Early in a cup the rounds left weigh most, which favours difficulty; later the rounds
		// done favour score. Outside a cup both weigh 1.
		left = grandprixinfo.cup->numlevels - roundqueue.position;
		done = roundqueue.position;
	}
	uint32_t lowestscore = 65535;
	uint8_t lowestdifficulty = MAXBOTDIFFICULTY;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Competing(slot))
			continue;
		lowestscore = std::min(lowestscore, players[slot].score);
		if (players[slot].bot)
			lowestdifficulty = std::min(lowestdifficulty, players[slot].botstate.difficulty);
	}
	int32_t best = -1, rival = -1;
	uint16_t bestvalue = 0, rivalvalue = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Competing(slot) || !players[slot].bot)
			continue;
		const uint16_t value = RivalValue(players[slot], left, done, lowestscore, lowestdifficulty);
		// The strict comparison leaves ties with the lower slot.
		if (best < 0 || value > bestvalue)
		{
			best = slot;
			bestvalue = value;
		}
		if (players[slot].botstate.rival && rival < 0)
		{
			rival = slot;
			rivalvalue = value;
		}
	}
	if (best < 0 || best == rival)
		return;
	// The challenger must lead by at least 5: against a rival at 20, a value of 24 changes nothing
	// and 25 takes the mark.
	if (rival >= 0 && rivalvalue + 5 > bestvalue)
		return;
	if (rival >= 0)
		players[rival].botstate.rival = false;
	players[best].botstate.rival = true;
}
} // namespace

// Builds the field of a new cup: old bots leave, humans are seated in slot order up to
// RANK_MAX_HUMANS, and bots fill the remaining places.
void K_InitGrandPrixBots()
{
	const uint8_t start = K_BotStartingDifficulty(grandprixinfo.gamespeed);
	BotSkinPool pool;
	std::vector<int32_t> competitorskins;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot])
			continue;
		player_t &player = players[slot];
		if (player.bot)
			CL_RemovePlayer(slot, KR_LEAVE);
		else if (competitorskins.size() >= RANK_MAX_HUMANS || player.spectator)
			player.spectator = true;
		else
		{
			competitorskins.push_back(player.skin);
			pool.Take(player.skin);
		}
	}
	const uint8_t humans = static_cast<uint8_t>(competitorskins.size());
	const uint8_t places = K_GetGPPlayerCount(humans);
	// Without a character loaded there is none to give a bot: the humans race alone.
	const std::size_t wanted = numskins > 0 ? places - humans : 0;
	std::vector<uint8_t> botskins;
	// The outer loop runs over rival ranks, so each human's first rival is considered before
	// anyone's second. Rivals enter the list first and therefore also receive the hardest
	// difficulties of the ladder.
	for (int32_t rival = 0; rival < 3; rival++)
	{
		for (const int32_t skin : competitorskins)
		{
			if (botskins.size() >= wanted || skin < 0 || skin >= numskins)
				continue;
			const int32_t found = R_SkinAvailable(skins[skin].rivals[rival]);
			if (found >= 0 && !pool.Taken(found))
			{
				botskins.push_back(static_cast<uint8_t>(found));
				pool.Take(found);
			}
		}
	}
	// Comes after the rivals are taken, so a random draw cannot repeat one of them.
	pool.Compact();
	while (botskins.size() < wanted)
		botskins.push_back(pool.Draw());

	uint8_t slot = 0;
	for (std::size_t bot = 0; bot < wanted; bot++)
		if (!K_AddBot(botskins[bot], LadderDifficulty(start, bot), 0, &slot))
			break;
}

void K_UpdateGrandPrixBots()
{
	if (K_PodiumSequence())
		return;
	const bool spectate = BotSpectatesRound();
	// Set before the rest, because Competing skips spectators: when the bots sit out a round,
	// their pending difficulty changes are not applied and the rival mark does not move.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && players[slot].bot)
			players[slot].spectator = spectate;
	if (grandprixinfo.wonround)
	{
		bool rivalseen = false;
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			if (!Competing(slot) || !players[slot].bot)
				continue;
			botstate_t &bot = players[slot].botstate;
			// The change is stored in an unsigned byte but may be negative: 254 is read back here
			// as -2.
			const int32_t rise = static_cast<int8_t>(bot.diffincrease);
			bot.difficulty = static_cast<uint8_t>(std::clamp(bot.difficulty + rise, 1, int32_t{MAXBOTDIFFICULTY}));
			bot.diffincrease = 0;
			// Only the first marked bot keeps the mark; MoveRivalMark clears a single old rival
			// and relies on there being no second.
			if (bot.rival && rivalseen)
				bot.rival = false;
			rivalseen = rivalseen || bot.rival;
		}
	}
	MoveRivalMark();
}

namespace
{
// Checks each saved bot before the loader changes anything, so a bad row rejects the save as a
// whole instead of leaving it half restored. A row that points at a human's slot is rejected too.
bool SaveIsSound()
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const savedata_bot_t &row = savedata.bots[slot];
		if (!row.valid)
			continue;
		if (row.skin >= numskins || row.difficulty < 1 || row.difficulty > MAXBOTDIFFICULTY ||
			(playeringame[slot] && !players[slot].bot))
		{
			CONS_Alert(ALERT_ERROR,
				"K_LoadGrandPrixSaveGame: The saved bot of slot %d (character %u, difficulty %u) cannot be restored.\n",
				slot, row.skin, row.difficulty);
			return false;
		}
	}
	return true;
}
} // namespace

bool K_LoadGrandPrixSaveGame()
{
	if (splitscreen)
		return false;
	if (!SaveIsSound())
		return false;
	player_t &console = players[std::clamp(consoleplayer, 0, MAXPLAYERS - 1)];
	console.lives = savedata.lives;
	console.score = static_cast<uint32_t>(savedata.score);
	console.totalring = savedata.totalring;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const savedata_bot_t &row = savedata.bots[slot];
		if (!row.valid || !K_SetBot(slot, row.skin, row.difficulty, 0))
			continue;
		player_t &bot = players[slot];
		bot.botstate.rival = row.rival != 0;
		bot.score = static_cast<uint32_t>(row.score);
		bot.spectator = BotSpectatesRound();
	}
	return true;
}

namespace
{
void SetUpLevelBots()
{
	if (!grandprixinfo.gp)
	{
		K_UpdateMatchRaceBots();
		return;
	}
	if (savedata.lives >= 1)
	{
		const bool restored = K_LoadGrandPrixSaveGame();
		// Non-zero lives mark a save waiting to be loaded. They are cleared even after a failed
		// load, so it is tried once and the level falls through to the ordinary cup setup.
		savedata.lives = 0;
		if (restored)
			return;
	}
	if (grandprixinfo.initialize)
	{
		K_InitGrandPrixRank(&grandprixinfo.rank);
		K_InitGrandPrixBots();
		grandprixinfo.initialize = false;
		return;
	}
	K_UpdateGrandPrixBots();
	// Cleared only after the update has read it, so one win raises the bots once.
	grandprixinfo.wonround = false;
}
} // namespace

void K_LevelStartBots()
{
	if (demo.playback)
		return;
	SetUpLevelBots();
	// A replay starts its streams from their level-start seeds and brings its
	// bots along without drawing their skins: the draws made here are taken
	// into the bot stream's start, so a replay of this level stays in step.
	const uint32_t seed = P_GetRandSeed(kBotSkinStream);
	P_SetRandSeedNet(kBotSkinStream, seed, seed);
}

namespace
{
// Turns the humans' average grade, rounded down, into a shift of -2 to +1 for the bots. With no
// human competing the average counts as E.
int32_t GradeTerm()
{
	int32_t sum = 0, count = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (Competing(slot) && !players[slot].bot)
		{
			sum += grandprixhooks.tally_grade(&players[slot]);
			count++;
		}
	}
	const int32_t average = count ? sum / count : GRADE_E;
	switch (average)
	{
	case GRADE_E: return -2;
	case GRADE_D: return -1;
	case GRADE_C:
	case GRADE_B: return 0;
	case GRADE_A: return grandprixinfo.gp && grandprixinfo.gamespeed == 0 ? 0 : 1;
	default: return 1;
	}
}
} // namespace

// Stores how far the bot's difficulty should move before the next round; K_UpdateGrandPrixBots
// applies it. Positions must be settled by now, since the whole result rests on them.
void K_IncreaseBotDifficulty(player_t *bot)
{
	bot->botstate.diffincrease = 0;
	if (grandprixinfo.masterbots)
		return;
	int32_t count = 0, best = 255, ahead = 0, expected = 1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Competing(slot))
			continue;
		const player_t &other = players[slot];
		count++;
		if (!other.bot)
		{
			// best is the leading human's position and ahead that of the last human not behind
			// this bot, or 0 if there is none.
			best = std::min<int32_t>(best, other.position);
			if (other.position <= bot->position)
				ahead = std::max<int32_t>(ahead, other.position);
		}
		if (&other == bot)
			continue;
		// The expected place is one behind all humans and all bots that are harder or have more
		// points.
		if (!other.bot)
			expected++;
		else if (other.botstate.difficulty > bot->botstate.difficulty || other.score > bot->score)
			expected++;
	}
	// In a field of 8 with the only human first, a bot expected 2nd that came 5th gets (3 + 4 - 1
	// - 1 + 5 - 2) / 3 = 2, before the grade shift. With no human racing, best stays 255 and the
	// result falls far below zero.
	const int32_t base = (std::abs(expected - bot->position) + (count + 1) / 2 - best - ahead + bot->position - 2) / 3;
	bot->botstate.diffincrease = static_cast<uint8_t>(base + GradeTerm());
}

void K_FakeBotResults(player_t *bot)
{
	const fixed16_t step = FixedMul(32 * mapobjectscale, K_GetZudaGameSpeedScalar(gamespeed));
	// Assumed travel in whole units per tic, at least 1 so that the division below cannot be by
	// zero. At 32 units, a bot 3200 units from the finish gets 100 tics added to its time.
	const uint32_t pertic = std::max<uint32_t>(1, static_cast<uint32_t>(std::max(step, 0)) >> FRACBITS);
	bool finished = false;
	uint32_t furthest = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Competing(slot))
			continue;
		finished = finished || players[slot].exiting;
		furthest = std::max(furthest, players[slot].distancetofinish);
	}
	if (!finished)
		return;
	// The bot furthest from the finish, ties included, is retired instead of given a time, and its
	// difficulty is left alone.
	if (bot->distancetofinish >= furthest)
	{
		bot->pflags |= PF_NOCONTEST;
		return;
	}
	bot->exiting = 1;
	bot->realtime += bot->distancetofinish / pertic;
	bot->distancetofinish = 0;
	K_IncreaseBotDifficulty(bot);
}

namespace
{
uint8_t ReplacementDifficulty()
{
	if (!grandprixinfo.gp)
		return static_cast<uint8_t>(std::clamp<int32_t>(cv_kartbot.value, 1, MAXBOTDIFFICULTY));
	if (grandprixinfo.masterbots)
		return MAXBOTDIFFICULTY;
	// Newcomers start below the cup's opening level and catch up with the rounds: at speed 1, 6 -
	// 4 = 2, and at queue position 3 this becomes 5.
	int32_t difficulty = K_BotStartingDifficulty(grandprixinfo.gamespeed) - 4;
	if (roundqueue.size)
		difficulty += roundqueue.position;
	return static_cast<uint8_t>(std::clamp<int32_t>(difficulty, 1, MAXBOTDIFFICULTY));
}

bool Retiring(int32_t slot)
{
	return Competing(slot) && players[slot].bot && (players[slot].pflags & PF_NOCONTEST);
}
} // namespace

void K_RetireBots()
{
	// No replacements during an event or once the cup's last level is reached, as no ordinary
	// round follows for them.
	if (grandprixinfo.gp &&
		(grandprixinfo.eventmode != GPEVENT_NONE ||
			(grandprixinfo.cup && roundqueue.size && roundqueue.position >= grandprixinfo.cup->numlevels)))
		return;
	BotSkinPool pool;
	// Retiring bots still count as competing here, so a newcomer cannot draw the skin of a bot
	// that is leaving.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Competing(slot))
			pool.Take(players[slot].skin);
	pool.Compact();
	const uint8_t difficulty = ReplacementDifficulty();
	// The old names step aside first, so no new name is told apart from one about to go.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Retiring(slot))
			player_names[slot][0] = '0';
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Retiring(slot))
			continue;
		player_t &bot = players[slot];
		const uint8_t skin = pool.Draw();
		std::memcpy(bot.availabilities, R_GetSkinAvailabilities(false, skin), sizeof bot.availabilities);
		bot.botstate.difficulty = difficulty;
		bot.botstate.diffincrease = 0;
		SetPlayerSkinByNum(slot, skin);
		bot.dye = skins[skin].prefcolor;
		K_SetNameForBot(slot, skins[skin].realname);
		bot.score = 0;
		// Without this the slot would still look retired and be replaced again on the next call.
		bot.pflags &= ~PF_NOCONTEST;
	}
}

void K_PlayerLoseLife(player_t *player)
{
	if (!G_GametypeUsesLives() || !G_GametypeAllowsRetrying())
		return;
	// PF_LOSTLIFE makes repeated calls cost one life at most while it is set, and the zero test
	// keeps the count from going below none.
	if (player->spectator || player->bot || player->lives == 0 || (player->pflags & PF_LOSTLIFE))
		return;
	player->lives--;
	player->pflags |= PF_LOSTLIFE;
}

bool K_GPGoodRank()
{
	return K_CalculateGPGrade(&grandprixinfo.rank) >= GRADE_A ||
		(grandprixinfo.masterbots && grandprixinfo.rank.position < 2);
}

void K_InstallGameFlowHooks()
{
	gameflowhooks.ceremony_ticker = K_CeremonyTicker;
	gameflowhooks.using_power_levels = K_UsingPowerLevels;
	gameflowhooks.power_level_average = K_CalculatePowerLevelAvg;
	gameflowhooks.set_power_level_scrambles = K_SetPowerLevelScrambles;
	gameflowhooks.gp_rank_points = K_CalculateGPRankPoints;
	// The wrapper reads grandprixinfo when it is called, not when it is installed, so callers need
	// not know where the rank is kept.
	gameflowhooks.update_gp_rank = [] { K_UpdateGPRank(&grandprixinfo.rank); };
	gameflowhooks.can_change_rules = K_CanChangeRules;
	gameflowhooks.podium_sequence = K_PodiumSequence;
	gameflowhooks.start_ceremony = K_StartCeremony;
	gameflowhooks.gp_good_rank = K_GPGoodRank;
	gameflowhooks.prison_break = [] { return battleprisons; };
	gameflowhooks.podium_position = K_GetPodiumPosition;
	gameflowhooks.podium_grade = K_PodiumGrade;
	gameflowhooks.special_stage_active = [] { return specialstageinfo.valid; };
	gameflowhooks.ufo_smashed = K_SpecialStageUFOSmashed;
	gameflowhooks.lose_life = K_PlayerLoseLife;
	gameflowhooks.increase_bot_difficulty = K_IncreaseBotDifficulty;
	gameflowhooks.fake_bot_results = K_FakeBotResults;
	gameflowhooks.reset_ceremony = K_ResetCeremony;
	gameflowhooks.vote_ticker = Y_VoteTicker;
	gameflowhooks.rejigger_rank = [](uint16_t removedmap, uint16_t removedgametype, uint16_t addedmap,
									  uint16_t addedgametype) {
		K_RejiggerGPRankData(&grandprixinfo.rank, removedmap, removedgametype, addedmap, addedgametype);
	};
	K_InstallWaypointHooks();
	racehooks.podium_waypoints = K_UpdatePodiumWaypoints;
	racehooks.boss_active = K_BossActive;
	racehooks.boss_intro = K_CheckBossIntro;
	racehooks.special_stage = [] { return specialstageinfo.valid; };
	racehooks.init_special_stage = K_InitSpecialStage;
	racehooks.tick_boss_info = K_BossInfoTicker;
	racehooks.tick_special_stage = K_TickSpecialStage;
	racehooks.emeralds = K_NumEmeralds;
	racehooks.bumpers = K_Bumpers;
	racehooks.powerup_remaining = K_PowerUpRemaining;
	racehooks.give_powerup = K_GivePowerUp;
	racehooks.drop_emeralds = [](player_t *player) { K_DropEmeraldsFromPlayer(player, 0xFF); };
	racehooks.check_emeralds = K_CheckEmeralds;
	racehooks.starting_bumpers = K_StartingBumperCount;
	racehooks.check_bumpers = K_CheckBumpers;
	racehooks.player_wanted = K_IsPlayerWanted;
	racehooks.moving_capsule = K_SetupMovingCapsule;
	racehooks.battle_init = K_BattleInit;
}
