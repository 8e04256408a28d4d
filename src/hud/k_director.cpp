/*
 * Picks which racer each local view should show. Every update rebuilds a table of racers by place,
 * with the gap to the racer behind and a boredom count for that pair, then chooses a target and
 * asks change to cut to it. A hit on the watched player overrides this choice until its timer runs
 * out and the view is sent to the attacker. The bookkeeping also runs for inactive directors,
 * because only the cut itself tests active.
 */
#include "hud/k_director.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "game/g_party.h"
#include "hud/k_hud.h"
#include "hud/k_hud_debug.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "screen/v_video.h"
#include "state/g_state.h"

std::array<DirectorInfo, 4> g_directorinfo;

namespace
{
bool InRace(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator;
}

bool Finished(int32_t slot)
{
	return players[slot].exiting != 0;
}

// A distance to the finish in map units of a level at its own scale.
int32_t MapUnits(uint32_t distance)
{
	// Clamping first keeps a distance above INT32_MAX from turning negative in the signed cast.
	return P_ScaleFromMap(static_cast<fixed16_t>(std::min<uint32_t>(distance, INT32_MAX)), FRACUNIT);
}

// The player a mobj belongs to, or -1.
int32_t PlayerOf(const mobj_t *mo)
{
	if (!mo || P_MobjWasRemoved(mo) || !mo->player)
		return -1;
	return static_cast<int32_t>(mo->player - players);
}
} // namespace

int32_t DirectorInfo::watched() const
{
	const int32_t shown = displayplayers[viewnum];
	return shown >= 0 && shown < MAXPLAYERS ? shown : -1;
}

// Holds ordinary cuts back during the cooldown and while the shown player's trickpanel is set.
bool DirectorInfo::may_cut() const
{
	const int32_t shown = watched();
	return cooldown == 0 && (shown < 0 || players[shown].trickpanel == 0);
}

// Forcing skips the cooldown and trick checks, but an inactive director or a finished player still
// blocks the cut. Each cut restarts the cooldown.
void DirectorInfo::change(int32_t player, bool force)
{
	if (!active || player < 0 || player >= MAXPLAYERS || Finished(player))
		return;
	if (!force && !may_cut())
		return;
	G_ResetView(static_cast<uint8_t>(viewnum + 1), player, true);
	cooldown = kCooldown;
}

void DirectorInfo::update_positions()
{
	// Only the players are cleared. Boredom has to survive from tic to tic, and it belongs to the
	// pair of places, not to the racers holding them.
	for (Position &entry : positions)
		entry.player = -1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (InRace(slot) && players[slot].position >= 1 && players[slot].position <= kPositions)
			positions[players[slot].position - 1].player = slot;
	for (int32_t i = 0; i + 1 < kPositions; i++)
	{
		Position &ahead = positions[i];
		const int32_t behind = positions[i + 1].player;
		if (ahead.player < 0 || behind < 0)
		{
			ahead.gap = kNoGap;
			continue;
		}
		const int64_t difference = static_cast<int64_t>(players[behind].distancetofinish) -
			players[ahead.player].distancetofinish;
		// The absolute value is needed because a racer listed behind can briefly be nearer the
		// finish than the one ahead.
		ahead.gap = MapUnits(static_cast<uint32_t>(std::min<int64_t>(std::llabs(difference), INT32_MAX)));
		// Boredom rises by one for each tic the gap is wide and falls by one for each tic it is
		// close, so a brief change in distance does not flip the decision.
		ahead.boredom = ahead.gap >= kBoringGap ? std::min(ahead.boredom + 1, kBoredomMax)
												: std::max(ahead.boredom - 1, 0);
	}
	positions[kPositions - 1].gap = kNoGap;
	maxdist = positions[0].player >= 0 ? MapUnits(players[positions[0].player].distancetofinish) : -1;
}

// The position index (1 to 15) of the racer worth watching, or -1 for no decision.
int32_t DirectorInfo::choose_position() const
{
	int32_t chosen = -1;
	for (int32_t i = 1; i < kPositions; i++)
	{
		const int32_t slot = positions[i].player;
		if (slot < 0)
			return -1;
		// Entry i - 1 holds the gap between i - 1 and i, so this finds the frontmost chaser still
		// in a close enough fight.
		if (positions[i - 1].boredom <= kBoredomLimit && !Finished(slot) && !(players[slot].pflags & PF_ELIMINATED))
		{
			chosen = i;
			break;
		}
	}
	if (chosen < 0)
		return -1;
	// Near the start the fight is the whole pack: watch its last member.
	if (maxdist >= kFarFromFinish)
		while (chosen + 1 < kPositions && positions[chosen].gap <= kPackGap)
			chosen++;
	return chosen;
}

void DirectorInfo::update()
{
	update_positions();
	if (cooldown > 0)
		cooldown--;
	if (attacktimer > 0)
	{
		// The timer reaching zero forces the cut, so a running cooldown cannot swallow it. Until
		// then the early return suspends the usual choice.
		if (--attacktimer == 0 && active && attacker >= 0 && attacker < MAXPLAYERS && !Finished(attacker))
			change(attacker, true);
		return;
	}
	const int32_t leader = positions[0].player, second = positions[1].player;
	if (leader < 0 && second < 0)
		return;
	// With nobody in second place, or outside circuit game types, there is no chase to follow and
	// the leader is shown.
	if (leader >= 0 && (second < 0 || !(gametyperules & GTR_CIRCUIT)))
	{
		if (watched() != leader)
			change(leader, false);
		return;
	}
	const int32_t chosen = choose_position();
	if (chosen < 0)
		return;
	const int32_t target = positions[chosen].player;
	if (watched() == target)
		return;
	if (players[target].positiondelay == 0)
		change(target, false);
	// Read again because the call above may have moved the view. A target whose place is still
	// settling is accepted here only if the shown player has a settled place other than the chosen
	// one.
	const int32_t shown = watched();
	if (shown >= 0 && players[shown].position != chosen + 1 && players[shown].positiondelay == 0)
		change(target, false);
}

void K_ResetDirector()
{
	for (size_t view = 0; view < g_directorinfo.size(); view++)
	{
		g_directorinfo[view] = DirectorInfo{};
		// The fresh object loses its view number, which watched and change need to address the
		// right view.
		g_directorinfo[view].viewnum = static_cast<uint8_t>(view);
	}
}

void K_InitDirector()
{
	K_ResetDirector();
}

void K_UpdateDirector()
{
	for (int32_t view = 0; view <= std::min<int32_t>(r_splitscreen, 3); view++)
		g_directorinfo[view].update();
}

void K_ToggleDirector(uint8_t view, bool on)
{
	if (view >= g_directorinfo.size())
		return;
	DirectorInfo &director = g_directorinfo[view];
	// Switching on or off clears the cooldown so the first cut need not wait; repeating the
	// current setting leaves it running.
	if (director.active != on)
		director.cooldown = 0;
	director.active = on;
}

bool K_DirectorIsEnabled(uint8_t view)
{
	return view < g_directorinfo.size() && g_directorinfo[view].active;
}

// A view qualifies only while it shows someone other than its own party member.
bool K_DirectorIsAvailable(uint8_t view)
{
	if (view > r_splitscreen || view >= G_PartySize(consoleplayer))
		return false;
	return displayplayers[view] != G_PartyMember(consoleplayer, view);
}

// Credits the inflictor's player first and falls back to the source, for example when the
// inflictor belongs to no player. Another hit before the cut replaces the attacker and restarts
// the delay.
void K_DirectorFollowAttack(player_t *victim, mobj_t *inflictor, mobj_t *source)
{
	if (!victim)
		return;
	int32_t attacker = PlayerOf(inflictor);
	if (attacker < 0)
		attacker = PlayerOf(source);
	if (attacker < 0 || Finished(attacker))
		return;
	const int32_t slot = static_cast<int32_t>(victim - players);
	for (int32_t view = 0; view <= std::min<int32_t>(r_splitscreen, 3); view++)
		if (displayplayers[view] == slot)
		{
			g_directorinfo[view].attacker = attacker;
			g_directorinfo[view].attacktimer = DirectorInfo::kAttackDelay;
		}
}

std::vector<debugtext_t> K_DirectorDebuggerLines()
{
	std::vector<debugtext_t> lines;
	if (!cv_kartdebugdirector.value)
		return lines;
	// The setting counts screens from 1; values outside 1 to 4 are clamped to the nearest view.
	const DirectorInfo &d = g_directorinfo[std::clamp(cv_devmode_screen.value - 1, 0, 3)];
	const auto add = [&lines](int32_t x, int32_t y, std::string text) {
		lines.push_back({x, y, FRACUNIT, V_70TRANS, 2, std::move(text), 0});
	};
	add(10, 0, "PLACE");
	add(40, 0, "CONF?");
	add(80, 0, "GAP");
	add(120, 0, "BORED");
	add(150, 0, fmt::format("COOLDOWN: {}", d.cooldown));
	add(230, 0, fmt::format("MAXDIST: {}", d.maxdist));
	for (int32_t i = 0; i + 1 < DirectorInfo::kPositions; i++)
	{
		const int32_t ahead = d.positions[i].player, behind = d.positions[i + 1].player;
		if (ahead < 0 || behind < 0)
			break;
		const int32_t y = 10 * (i + 1);
		add(10, y, fmt::format("{}", i));
		add(20, y, fmt::format("{}", i + 1));
		if (players[ahead].positiondelay)
			add(40, y, "NG");
		add(80, y, fmt::format("{}", d.positions[i].gap));
		const int32_t boredom = d.positions[i].boredom;
		// Uses the same limit as choose_position, so a row reading BORED is a pair the director
		// passes over.
		add(120, y, boredom > DirectorInfo::kBoredomLimit ? std::string("BORED") : fmt::format("{}", boredom));
		add(150, y, player_names[ahead]);
		add(230, y, player_names[behind]);
	}
	return lines;
}
