/*
 * Runs the map vote one tic at a time over the shared state in g_vote, g_votes and g_pickedVote.
 * Y_StartVote must set that state up before Y_VoteTicker does anything. While nothing is picked,
 * the ticker moves the local selectors, counts the time down and has the server ask for a pick.
 * Y_SetPlayersVote records votes and drops their pictures on the pile, and Y_SetupVoteFinish takes
 * the pick in. Equal votes then fix an end tic directly, while differing ones go through the
 * roulette first. Reaching the end tic closes the vote and moves the game on.
 */
#include "race/k_vote.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

y_vote_data g_vote;
uint8_t g_pickedVote = VOTE_NOT_PICKED;
votehooks_t vote_hooks = {};

namespace
{
constexpr int32_t kTicRate = 35;
constexpr int32_t kFirstChoiceTic = 15;
constexpr uint8_t kInputDelay = 5;
constexpr fixed16_t kCatcherStep = 8 * FRACUNIT;
constexpr fixed16_t kCatcherTop = -96 * FRACUNIT;
constexpr fixed16_t kCatcherGrabY = 156 * FRACUNIT + FRACUNIT / 2;
// At 35 tics a second these are 5 seconds after a unanimous vote and 3 seconds after the roulette
// rests.
constexpr int32_t kDecidedTics = 175, kRouletteDecidedTics = 105;
constexpr uint32_t kRouletteMinSteps = 20;
constexpr int32_t kRoulettePlanEvery = 51;
constexpr uint64_t kIgnoredVotesLimit = 3;

constexpr int32_t kSelectSound = sfx_menu1, kTravelSound = sfx_clawzm, kGrabSound = sfx_clawht,
				  kRouletteSound = sfx_itrol1, kPickSound = sfx_ding;

void StartSound(int32_t sfx)
{
	if (vote_hooks.start_sound)
		vote_hooks.start_sound(sfx);
}

void StopSound(int32_t sfx)
{
	if (vote_hooks.stop_sound)
		vote_hooks.stop_sound(sfx);
}

void PlayTune(const char *tune)
{
	if (vote_hooks.play_tune)
		vote_hooks.play_tune(tune);
}

// Level 0 gives x = 46 and level 3 gives 46 + 228 = 274, so the four columns sit evenly about the
// middle of the 320 unit screen.
fixed16_t LevelColumnX(uint8_t level)
{
	return (46 + 76 * level) * FRACUNIT;
}

// A human or bot slot 0-15 that takes part in the vote.
bool SlotVotes(int32_t slot)
{
	// The range test comes first because the slot indexes both arrays. VOTE_SPECIAL fails here;
	// Y_PlayerIDCanVote admits it separately.
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator &&
		(!players[slot].bot || cv_botscanvote.value);
}

// The slots holding a vote, in slot order (no allocation: the ticker lists them every tic).
struct VoterList
{
	// Left uninitialised: only the first count entries mean anything. There is room for each slot
	// up to and including VOTE_SPECIAL.
	uint8_t slot[VOTE_SPECIAL + 1];
	uint32_t count = 0;

	bool empty() const { return count == 0; }
	uint32_t size() const { return count; }
	uint8_t operator[](uint32_t i) const { return slot[i]; }
	const uint8_t *begin() const { return slot; }
	const uint8_t *end() const { return slot + count; }
};

VoterList VotingSlots()
{
	VoterList slots;
	for (int32_t i = 0; i <= VOTE_SPECIAL; i++)
		if (g_votes[i] != VOTE_NOT_PICKED)
			slots.slot[slots.count++] = static_cast<uint8_t>(i);
	return slots;
}

void EndVoteAndGoOn()
{
	// Y_EndVote comes first because it fills in a next map that is still unset and clears loaded,
	// which stops the ticker.
	Y_EndVote();
	G_AfterIntermission();
}

// One step of value toward target, step units at most.
fixed16_t Approach(fixed16_t value, fixed16_t target)
{
	// The last step lands exactly on the target, which the equality tests in MoveCatcher depend
	// on: 0 toward 20 units goes 8, 16, 20.
	if (std::abs(target - value) <= kCatcherStep)
		return target;
	return value + (target > value ? kCatcherStep : -kCatcherStep);
}

// Across first, then down or up; true when it stands on its destination.
bool MoveCatcher(y_vote_catcher &catcher)
{
	if (catcher.x != catcher.destX)
		catcher.x = Approach(catcher.x, catcher.destX);
	else if (catcher.y != catcher.destY)
		catcher.y = Approach(catcher.y, catcher.destY);
	return catcher.x == catcher.destX && catcher.y == catcher.destY;
}

// Starts the catcher above the screen in the selected column with x already at its destination, so
// it only has to descend. The 252.5 units down take 32 tics at 8 units each.
void Launch(y_vote_player &player)
{
	y_vote_catcher &c = player.catcher;
	c.action = 1;
	c.x = c.destX = LevelColumnX(player.selection);
	c.y = kCatcherTop;
	c.destY = kCatcherGrabY;
	c.clawFrame = 0;
	c.level = VOTE_NOT_PICKED;
	StartSound(kTravelSound);
}

// Action 1 descends, 2 closes the claw, 3 lifts the picture a little, 4 sends it back to the top,
// and 5 casts the vote once it arrives there. A launch takes about 100 tics from start to cast
// vote.
void StepLocalCatcher(y_vote_player &player, int32_t slot)
{
	y_vote_catcher &c = player.catcher;
	// Movement goes on while delay counts down; only the next action has to wait.
	const bool arrived = MoveCatcher(c);
	if (c.delay > 0)
	{
		c.delay--;
		return;
	}
	switch (c.action)
	{
	case 1:
		if (!arrived)
			break;
		StopSound(kTravelSound);
		StartSound(kGrabSound);
		c.action = 2;
		break;
	case 2:
		if (++c.clawFrame >= 3)
		{
			c.level = player.selection;
			c.delay = 20;
			c.action = 3;
		}
		break;
	case 3:
		c.destY -= 30 * FRACUNIT;
		c.delay = 15;
		c.action = 4;
		break;
	case 4:
		c.destY = kCatcherTop;
		StartSound(kTravelSound);
		c.action = 5;
		break;
	case 5:
		if (!arrived)
			break;
		// TickSelection leaves a player alone while action is nonzero, so selection is still the
		// level that was grabbed.
		D_ModifyClientVote(static_cast<uint8_t>(slot), static_cast<int8_t>(player.selection));
		c.action = 0;
		// TickSelection also skips a catcher with a delay, so the player can't launch again for
		// the next 5 tics.
		c.delay = 5;
		StopSound(kTravelSound);
		break;
	default: c.action = 0; break;
	}
}

// The second half of a vote's trip, started by Y_SetPlayersVote: action 6 lowers the picture to
// the pile, 7 opens the claw and 8 leaves by the top.
void StepPileCatcher(y_vote_catcher &c)
{
	const bool arrived = MoveCatcher(c);
	if (c.delay > 0)
	{
		c.delay--;
		return;
	}
	switch (c.action)
	{
	case 6:
		if (arrived)
		{
			c.level = VOTE_NOT_PICKED; // the picture now lies on the pile
			c.action = 7;
		}
		break;
	case 7:
		// From the starting value 3 this passes on the third tic, when clawFrame reads 1.
		if (c.clawFrame-- <= 1)
		{
			c.destY = kCatcherTop;
			c.action = 8;
		}
		break;
	case 8:
		if (arrived)
			c.action = 0;
		break;
	default: c.action = 0; break;
	}
}

// Each vote's picture slides half the way to its place, its catcher along.
void MovePile()
{
	for (int32_t i = 0; i <= VOTE_SPECIAL; i++)
	{
		y_vote_pile &entry = g_vote.pile[i];
		if (g_votes[i] == VOTE_NOT_PICKED)
		{
			entry.catcher.action = 0;
			continue;
		}
		const fixed16_t dx = entry.destX - entry.x, dy = entry.destY - entry.y;
		// Halving never quite arrives, so the slide ends once both axes are within one unit. A gap
		// of 25 units shrinks to 12.5, 6.25, 3.125, 1.56 and 0.78 in five tics.
		if (std::abs(dx) > FRACUNIT || std::abs(dy) > FRACUNIT)
		{
			entry.x += dx / 2, entry.y += dy / 2;
			// Position and destination shift by the same amount, so the catcher keeps its
			// remaining travel and still meets the moving picture.
			entry.catcher.x += dx / 2, entry.catcher.destX += dx / 2;
			entry.catcher.y += dy / 2, entry.catcher.destY += dy / 2;
		}
		StepPileCatcher(entry.catcher);
	}
}

// The sound of a decided vote. The sound table has no cheer for a pick won by this machine's own party, so every
// machine rings the pick's bell.
void PickSound()
{
	StartSound(kPickSound);
}

void SetNextMapFromLevel(uint8_t level)
{
	// The level indexes g_voteLevels unchecked, so callers must pass one below VOTE_NUM_LEVELS.
	// Only the lowest bit of encore counts.
	nextmap = g_voteLevels[level].map;
	deferencoremode = (g_voteLevels[level].encore & 1) != 0;
}

// The server: levels offered and ignored in three votes running get the server's own vote.
void CastIgnoredLevelVote()
{
	int32_t voters = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		voters += SlotVotes(i) ? 1 : 0;
	// With two voters or fewer the tally is skipped altogether, so no level's unpickedvotes
	// changes.
	if (voters <= 2)
		return;
	bool voted[VOTE_NUM_LEVELS] = {};
	for (const uint8_t slot : VotingSlots())
		if (g_votes[slot] < VOTE_NUM_LEVELS)
			voted[g_votes[slot]] = true;
	std::vector<int8_t> ignored;
	for (int8_t k = 0; k < VOTE_NUM_LEVELS; k++)
	{
		const int16_t map = g_voteLevels[k].map;
		mapheader_t *header = map >= 0 && map < nummapheaders ? mapheaderinfo[map] : nullptr;
		if (!header)
			continue;
		// A vote clears the level's count and its absence adds one. A level ignored three times
		// qualifies, and goes on qualifying until some later tally finds a vote for it.
		if (voted[k])
			header->unpickedvotes = 0;
		else if (++header->unpickedvotes >= kIgnoredVotesLimit)
			ignored.push_back(k);
	}
	if (!ignored.empty())
		D_ModifyClientVote(VOTE_NOT_PICKED, ignored[M_RandomKey(static_cast<int32_t>(ignored.size()))]);
}

bool EveryoneVoted()
{
	// With no eligible slot at all this returns true, so the selection closes without waiting for
	// the timer.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (SlotVotes(i) && g_votes[i] == VOTE_NOT_PICKED)
			return false;
	return true;
}

void TickLocalChoice(y_vote_player &player, int32_t view)
{
	if (player.inputDelay > 0)
	{
		player.inputDelay--;
		return;
	}
	const bool blocked = vote_hooks.input_blocked && vote_hooks.input_blocked();
	if (g_vote.timer != 0 && !blocked)
	{
		// Left wins when both directions are held. The number of levels is added before the
		// remainder so that moving left from 0 wraps: (0 + 4 - 1) % 4 = 3.
		const int32_t move = G_PlayerInputDown(view, gc_left, 0) ? -1 : G_PlayerInputDown(view, gc_right, 0) ? 1 : 0;
		if (move)
			player.selection = static_cast<uint8_t>((player.selection + VOTE_NUM_LEVELS + move) % VOTE_NUM_LEVELS);
		else if (G_PlayerInputDown(view, gc_a, 0))
			Launch(player);
		else
			return;
		StartSound(kSelectSound);
		player.inputDelay = kInputDelay;
	}
	else if (g_vote.timer == 0 && !player.timedOut)
	{
		// Out of time: whatever is under the selector is launched, even with a menu open. The
		// timedOut flag limits this to one launch per vote.
		Launch(player);
		player.timedOut = true;
		player.inputDelay = kInputDelay;
	}
}

void TickSelection()
{
	// The countdown below waits too, so these opening tics don't use up voting time.
	if (g_vote.tic < kFirstChoiceTic)
		return;
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
	{
		if (g_pickedVote != VOTE_NOT_PICKED)
			break;
		const int32_t slot = g_localplayers[view];
		y_vote_player &player = g_vote.players[view];
		// A bot is never steered from here, even where it holds a machine's first view (a dedicated server).
		if (slot < 0 || slot >= MAXPLAYERS || players[slot].bot || g_votes[slot] != VOTE_NOT_PICKED ||
			player.catcher.action != 0 || player.catcher.delay > 0 || !Y_PlayerIDCanVote(slot))
			continue;
		TickLocalChoice(player, view);
	}
	// Bots get no catcher: the server casts for them directly, each with a chance of roughly one
	// in a hundred per tic, which spreads their votes out.
	if (server && cv_botscanvote.value)
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i] && players[i].bot && !players[i].spectator && g_votes[i] == VOTE_NOT_PICKED &&
				M_RandomFixed() % 100 == 0)
				D_ModifyClientVote(static_cast<uint8_t>(i), static_cast<int8_t>(M_RandomKey(VOTE_NUM_LEVELS)));
	if (EveryoneVoted())
	{
		g_vote.timer = 0;
		// Nobody is left to wait for, so the grace period is marked as already spent and only the
		// short pick count remains.
		g_vote.selectFinalize = VOTE_SELECT_FINALIZE;
	}
	else if (g_vote.timer > 0)
	{
		g_vote.timer--;
		g_vote.selectFinalize = g_vote.pickFinalize = 0;
		return;
	}
	else if (g_vote.timer < 0)
		return;
	// Reached with votes still absent after the time ran out. The 140 tics of grace outlast the
	// 100 or so that a timed-out catcher needs to deliver its vote.
	if (g_vote.selectFinalize < VOTE_SELECT_FINALIZE)
	{
		g_vote.selectFinalize++;
		return;
	}
	if (g_vote.pickFinalize < VOTE_PICK_FINALIZE)
	{
		g_vote.pickFinalize++;
		return;
	}
	if (g_vote.endtic != -1)
		return;
	// Stops the ticker from calling this function again, so the tally and the request for a pick
	// happen once. The tally goes first because it may add the server's own vote.
	g_vote.selecting = false;
	if (server)
	{
		CastIgnoredLevelVote();
		D_PickVote();
	}
}

void Decide(int32_t tics)
{
	g_vote.endtic = g_vote.tic + tics;
	SetNextMapFromLevel(g_vote.pickedLevel);
	PickSound();
}

void TickRoulette()
{
	const VoterList slots = VotingSlots();
	if (slots.empty())
	{
		EndVoteAndGoOn();
		return;
	}
	const uint32_t b = static_cast<uint32_t>(slots.size());
	if (g_vote.stepDelay > 0)
		g_vote.stepDelay--;
	else
	{
		g_vote.steps++;
		// The wait between steps grows as the roulette slows: 0 tics at step 1, 1 at step 6, 3 at
		// step 20, and 5 from step 29 on.
		g_vote.stepDelay = static_cast<uint8_t>(7 * g_vote.steps < 240 ? 7 * g_vote.steps / 40 : 5);
		StartSound(kRouletteSound);
	}
	g_vote.highlight = slots[(g_vote.steps + g_pickedVote) % b];
	if (g_vote.steps <= kRouletteMinSteps)
		return;
	if (g_vote.stopStep != 0 && g_vote.steps >= g_vote.stopStep)
	{
		// The roulette comes to rest on the pick: the level it shows is the level that loads.
		g_vote.highlight = g_pickedVote;
		Decide(kRouletteDecidedTics);
		return;
	}
	// A stop is planned once, and only on tics where rouletteTic is a multiple of 51.
	if (g_vote.stopStep != 0 || g_vote.rouletteTic % kRoulettePlanEvery != 0)
		return;
	// Looks for a step 3 to 5 ahead that would light the pick. With slots 0, 2 and 5, pick 2 and
	// step 21, k = 5 gives (21 + 5 + 2) % 3 = 1, which is slot 2. If none fits, a later planning
	// tic tries again.
	for (const uint32_t k : {5u, 4u, 3u})
		if (slots[(g_vote.steps + k + g_pickedVote) % b] == g_pickedVote)
		{
			// Now and then the stop falls one step late, beyond the pick; the highlight is set
			// back to the pick when it rests.
			g_vote.stopStep = g_vote.steps + k + (M_RandomFixed() <= 16383 ? 1 : 0);
			PlayTune("vote_end");
			return;
		}
}
} // namespace

void Y_ResetVote()
{
	g_vote = {};
	// The ticker increments tic before using it, so the first tic is 0 and can't match the
	// undecided endtic of -1.
	g_vote.tic = g_vote.endtic = -1;
	g_pickedVote = VOTE_NOT_PICKED;
}

bool Y_PlayerIDCanVote(int32_t slot)
{
	return slot == VOTE_SPECIAL || SlotVotes(slot);
}

void Y_StartVote()
{
	Y_ResetVote();
	if (vote_hooks.stop_all_sounds)
		vote_hooks.stop_all_sounds();
	g_vote.timer = cv_votetime.value * kTicRate;
	g_vote.selecting = true;
	for (int32_t k = 0; k < MAXSPLITSCREENPLAYERS; k++)
	{
		// Split-screen players start on different levels.
		g_vote.players[k].selection = static_cast<uint8_t>(k);
		g_vote.players[k].catcher.level = g_vote.players[k].catcher.player = VOTE_NOT_PICKED;
	}
	std::fill(std::begin(g_votes), std::end(g_votes), VOTE_NOT_PICKED);
	for (int32_t i = 0; i <= VOTE_SPECIAL; i++)
	{
		y_vote_catcher &c = g_vote.pile[i].catcher;
		c.small = true;
		c.player = static_cast<uint8_t>(i);
		c.level = VOTE_NOT_PICKED;
	}
	if (vote_hooks.screen_start)
		vote_hooks.screen_start();
	// Set after the state above is ready, since the ticker and Y_SetupVoteFinish both refuse to
	// work until then.
	g_vote.loaded = true;
	Automate_Run(AEV_VOTESTART);
}

void Y_VoteTicker()
{
	if (paused || P_AutoPause() || !g_vote.loaded)
		return;
	if (vote_hooks.script_thinker)
		vote_hooks.script_thinker();
	if (++g_vote.tic == g_vote.endtic)
	{
		EndVoteAndGoOn();
		return;
	}
	// Votes of slots that left or became spectators are dropped first; the check below relies on
	// this to notice that the winner is gone.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (!SlotVotes(i))
			g_votes[i] = VOTE_NOT_PICKED;
	if (server && g_pickedVote != VOTE_NOT_PICKED && g_votes[g_pickedVote] == VOTE_NOT_PICKED && !g_vote.repickSent)
	{
		// Keeps the request from being repeated each tic; Y_SetupVoteFinish clears it when a pick
		// arrives.
		g_vote.repickSent = true;
		D_PickVote();
	}
	if (g_vote.tic == 0)
		PlayTune("vote");
	if (g_pickedVote != VOTE_NOT_PICKED)
	{
		g_vote.timer = 0;
		g_vote.rouletteTic++;
		if (g_vote.endtic == -1)
			TickRoulette();
	}
	else if (g_vote.selecting)
		TickSelection();
	// The roulette may just have ended the vote for want of votes, and then nothing here should
	// move any more.
	if (!g_vote.loaded)
		return;
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
		StepLocalCatcher(g_vote.players[view], g_localplayers[view]);
	Y_SortPile();
	MovePile();
}

void Y_EndVote()
{
	// The cast makes a negative nextmap read as a large number, for example -1 as 65535.
	if (static_cast<uint16_t>(nextmap) >= NEXTMAP_INVALID)
		SetNextMapFromLevel(0);
	g_vote.loaded = false;
	g_vote.endtic = -1;
}

void Y_SetPlayersVote(int32_t slot, int32_t choice)
{
	if (gamestate != GS_VOTING || slot < 0 || slot > VOTE_SPECIAL)
		return;
	g_votes[slot] = choice >= 0 && choice < VOTE_NUM_LEVELS ? static_cast<uint8_t>(choice) : VOTE_NOT_PICKED;
	// Must follow the change to g_votes, because the places depend on which slots hold a vote. The
	// new picture then starts right at its place, while the others slide over to theirs.
	Y_SortPile();
	y_vote_pile &entry = g_vote.pile[slot];
	entry.x = entry.destX, entry.y = entry.destY;
	y_vote_catcher &c = entry.catcher;
	c.x = c.destX = entry.destX;
	c.y = kCatcherTop;
	c.destY = entry.destY;
	c.clawFrame = 3;
	c.action = 6;
	c.delay = 0;
	c.level = g_votes[slot];
}

void Y_SetupVoteFinish(int32_t slotvalue, int32_t levelvalue)
{
	if (!g_vote.loaded || gamestate != GS_VOTING)
		return;
	// The command carries both as bytes: "nobody voted" (-1) arrives as 255, refused with any other value out of range.
	const uint8_t slot = static_cast<uint8_t>(slotvalue), level = static_cast<uint8_t>(levelvalue);
	if (slot > VOTE_SPECIAL || level >= VOTE_NUM_LEVELS)
	{
		EndVoteAndGoOn();
		return;
	}
	// Read before the branch below can set endtic, so that only a vote decided by an earlier call
	// has its next map replaced.
	const bool decided = g_vote.endtic != -1;
	if (g_pickedVote == VOTE_NOT_PICKED)
	{
		g_vote.rouletteTic = 0;
		const VoterList slots = VotingSlots();
		if (slots.empty())
		{
			EndVoteAndGoOn();
			return;
		}
		bool same = true;
		for (const uint8_t s : slots)
			same = same && g_votes[s] == g_votes[slots[0]];
		// Unanimous votes need no roulette: setting endtic here keeps the ticker from running it.
		if (same)
		{
			g_vote.endtic = g_vote.tic + kDecidedTics;
			PlayTune("vote_end");
			SetNextMapFromLevel(g_votes[slots[0]]);
			PickSound();
		}
		else
			PlayTune("vote_suspense");
	}
	g_vote.pickedLevel = level;
	g_pickedVote = slot;
	g_vote.repickSent = false;
	g_vote.timer = -1;
	g_vote.selectFinalize = VOTE_SELECT_FINALIZE;
	g_vote.pickFinalize = VOTE_PICK_FINALIZE;
	// A new pick after the vote was decided (the winner left): the next map is the new pick's.
	if (decided)
		SetNextMapFromLevel(level);
}

void Y_SortPile()
{
	const VoterList slots = VotingSlots();
	const int32_t d = static_cast<int32_t>(slots.size());
	auto place = [](uint8_t slot, fixed16_t x, fixed16_t y) {
		g_vote.pile[slot].destX = x;
		g_vote.pile[slot].destY = y;
	};
	if (d == 1)
		place(slots[0], 160 * FRACUNIT, 100 * FRACUNIT);
	else if (d == 2)
	{
		place(slots[0], 135 * FRACUNIT, 100 * FRACUNIT);
		place(slots[1], 185 * FRACUNIT, 100 * FRACUNIT);
	}
	else if (d <= 12)
	{
		// The top row fills left to right and the bottom row right to left, 50 units apart, the
		// odd vote going to the bottom. Five votes give 135 and 185 above, then 210, 160 and 110
		// below. With no votes both loops do nothing.
		const int32_t bottom = (d + 1) / 2, top = d - bottom;
		constexpr fixed16_t kTopY = 83 * FRACUNIT + 5 * FRACUNIT / 8, kBottomY = 116 * FRACUNIT + 3 * FRACUNIT / 8;
		for (int32_t i = 0; i < top; i++)
			place(slots[i], (160 + 25 * (-top + 1 + 2 * i)) * FRACUNIT, kTopY);
		for (int32_t i = 0; i < bottom; i++)
			place(slots[top + i], (160 + 25 * (bottom - 1 - 2 * i)) * FRACUNIT, kBottomY);
	}
	else
		for (int32_t k = 1; k <= d; k++)
		{
			// More than twelve votes form an ellipse, running clockwise in slot order. The last
			// slot gets exactly 90 degrees, the top at (160, 20), and the first sits just right of
			// it. Unsigned overflow is harmless here, since a full turn wraps to the same angle.
			const binangle_t a = static_cast<binangle_t>(d - k) * (4294967295u / static_cast<uint32_t>(d)) + ANGLE_90;
			const uint32_t fine = a >> ANGLETOFINESHIFT;
			place(slots[k - 1], 160 * FRACUNIT + 120 * finecosine[fine], 100 * FRACUNIT - 80 * finesine[fine]);
		}
}
