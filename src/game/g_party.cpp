/*
 * Keeps two tables of parties, one entry per console: the local split-screen players of that
 * console, and the merged party its screen shows. Joining copies the joiner's local members into
 * the party of each console already in the group, and leaving falls back to the local entry, so
 * consoles that play together hold matching copies. Players reach their entry through
 * playerconsole, which must be set before a party is built. The view half picks whom each view
 * follows. Both halves write displayplayers and r_splitscreen, so code that changes parties must
 * expect the views to change too.
 */
#include "game/g_party.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/g_build_ticcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/st_stuff.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "state/d_netstate.h"

Party local_party[MAXPLAYERS];
Party final_party[MAXPLAYERS];
uint8_t playerconsole[MAXPLAYERS];

namespace
{
bool ValidPlayer(int32_t player)
{
	return player >= 0 && player < MAXPLAYERS;
}

// The console of a player; consoles are numbered like player slots.
int32_t ConsoleOf(int32_t player)
{
	// An entry outside the slot range falls back to the player's own number, so the result can
	// index the party tables whenever player itself is valid.
	return playerconsole[player] < MAXPLAYERS ? playerconsole[player] : player;
}

bool ValidView(uint8_t view)
{
	return view >= 1 && view <= MAXSPLITSCREENPLAYERS;
}

const Party &FinalPartyOf(int32_t player)
{
	return final_party[ConsoleOf(player)];
}

// A machine shows parties only while it plays or watches a replay.
bool Showing()
{
	return addedtogame || demo.playback;
}
} // namespace

bool Party::contains(int32_t player) const
{
	return position(player) < count;
}

// Returning count for an absent player lets callers test membership with one comparison; in an
// empty party that is 0 < 0, so nobody is found.
int32_t Party::position(int32_t player) const
{
	for (uint8_t i = 0; i < count; i++)
		if (members[i] == player)
			return i;
	return count;
}

// A full party, an invalid slot and a duplicate are ignored without notice. Members keep the order
// in which they were added, and G_JoinParty relies on that order.
void Party::add(int32_t player)
{
	if (count < std::size(members) && ValidPlayer(player) && !contains(player))
		members[count++] = static_cast<uint8_t>(player);
}

void Party::remove(int32_t player)
{
	const int32_t at = position(player);
	if (at >= count)
		return;
	// Closes the gap and keeps the order: removing 5 from {2, 5, 7} moves 7 to index 1, clears
	// index 2 and leaves count at 2. Entries past count therefore stay zero.
	std::copy(members + at + 1, members + count, members + at);
	members[--count] = 0;
}

void Party::rebuild_displayplayers() const
{
	if (!Showing() || !contains(consoleplayer) || count == 0)
		return;
	for (uint8_t i = 0; i < count; i++)
	{
		// Must be written before G_FixCamera, which reads the followed player back from
		// displayplayers.
		displayplayers[i] = members[i];
		if (G_GamestateUsesLevel())
			G_FixCamera(static_cast<uint8_t>(i + 1));
	}
	// r_splitscreen counts the extra views, so a party of one stores 0.
	r_splitscreen = static_cast<uint8_t>(count - 1);
	R_ExecuteSetViewSize();
}

void FinalPartyManager::reset(int32_t console, const Party &party)
{
	if (!ValidPlayer(console))
		return;
	// The copy is needed because the loop removes players from final_party[console] itself;
	// walking the live entry would skip members as they shift down.
	const Party old = final_party[console];
	for (uint8_t i = 0; i < old.count; i++)
	{
		Party &other = final_party[ConsoleOf(old.members[i])];
		// Goes through all slots of the console, since a split-screen console may own several
		// players and the other parties must lose each of them.
		for (int32_t p = 0; p < MAXPLAYERS; p++)
			if (ConsoleOf(p) == console)
				other.remove(p);
		if (&other != &final_party[console])
			other.rebuild_displayplayers();
	}
	final_party[console].rebuild_displayplayers();
	// Copied only after the old partners have been cleaned, so the cleaning cannot strip this
	// console's players from its new entry.
	final_party[console] = party;
	final_party[console].rebuild_displayplayers();
}

void G_ObliterateParties()
{
	std::fill(std::begin(local_party), std::end(local_party), Party{});
	std::fill(std::begin(final_party), std::end(final_party), Party{});
}

void G_ResetParties()
{
	G_ObliterateParties();
	std::memset(playerconsole, 0, sizeof playerconsole);
}

void G_DestroyParty(int32_t player)
{
	if (!ValidPlayer(player))
		return;
	// The local entry is indexed by the slot itself, the final one by the player's console. When
	// player 1 joins console 0, console 0 thus keeps its local members and only its shown party is
	// emptied.
	local_party[player] = Party{};
	final_party[ConsoleOf(player)] = Party{};
}

void G_BuildLocalSplitscreenParty(int32_t player)
{
	if (!ValidPlayer(player))
		return;
	const int32_t console = ConsoleOf(player);
	local_party[console].add(player);
	// The shown party is replaced, not extended: members merged from other consoles are dropped
	// from this console's entry.
	final_party[console] = local_party[console];
	final_party[console].rebuild_displayplayers();
}

// Refuses the join when the joiner's console is already in the host's party, or when the total is
// too large: three members plus a joining pair make five, so nothing changes.
void G_JoinParty(int32_t host, int32_t joiner)
{
	if (!ValidPlayer(host) || !ValidPlayer(joiner))
		return;
	const int32_t hostconsole = ConsoleOf(host), joinerconsole = ConsoleOf(joiner);
	const Party &hostparty = final_party[hostconsole];
	const Party &joining = local_party[joinerconsole];
	for (uint8_t i = 0; i < hostparty.count; i++)
		if (ConsoleOf(hostparty.members[i]) == joinerconsole)
			return;
	if (hostparty.count + joining.count > 4)
		return;
	// Collected before any member is added, because the loop below also extends the host's own
	// entry. A console's players enter a party side by side, so one per run is enough: with 0 and
	// 1 on console 0 and 4 on console 4, {0, 1, 4} gives 0 and 4.
	int32_t representatives[4];
	int32_t numrepresentatives = 0;
	for (uint8_t i = 0; i < hostparty.count; i++)
		if (i == 0 || ConsoleOf(hostparty.members[i]) != ConsoleOf(hostparty.members[i - 1]))
			representatives[numrepresentatives++] = hostparty.members[i];
	// An empty host party has no members to stand for it, so the host does.
	if (numrepresentatives == 0)
		representatives[numrepresentatives++] = host;
	for (int32_t r = 0; r < numrepresentatives; r++)
	{
		Party &party = final_party[ConsoleOf(representatives[r])];
		for (uint8_t i = 0; i < joining.count; i++)
			party.add(joining.members[i]);
		party.rebuild_displayplayers();
	}
	// Comes last, since it copies the host's entry with the joiners already in it; it also takes
	// the joiner out of the parties of its former partners.
	FinalPartyManager::reset(joinerconsole, final_party[hostconsole]);
}

void G_LeaveParty(int32_t player)
{
	if (!ValidPlayer(player))
		return;
	const int32_t console = ConsoleOf(player);
	FinalPartyManager::reset(console, local_party[console]);
}

// Touches the local entry only. The shown party keeps the player until it is rebuilt from the
// local one, as G_LeaveParty does.
void G_RemoveFromLocalParty(int32_t player)
{
	if (ValidPlayer(player))
		local_party[ConsoleOf(player)].remove(player);
}

uint8_t G_PartySize(int32_t player)
{
	return ValidPlayer(player) ? FinalPartyOf(player).count : 0;
}

uint8_t G_LocalSplitscreenPartySize(int32_t player)
{
	return ValidPlayer(player) ? local_party[ConsoleOf(player)].count : 0;
}

uint8_t G_PartyMember(int32_t player, int32_t index)
{
	if (!ValidPlayer(player) || index < 0 || index >= FinalPartyOf(player).count)
		return 255;
	return FinalPartyOf(player).members[index];
}

uint8_t G_LocalSplitscreenPartyMember(int32_t player, int32_t index)
{
	if (!ValidPlayer(player) || index < 0 || index >= local_party[ConsoleOf(player)].count)
		return 255;
	return local_party[ConsoleOf(player)].members[index];
}

// Unused entries hold 0, which is also a valid player number, so read the array only up to
// G_PartySize.
const uint8_t *G_PartyArray(int32_t player)
{
	return ValidPlayer(player) ? FinalPartyOf(player).members : nullptr;
}

// An invalid player gives 0, the same answer as for the first member.
uint8_t G_PartyPosition(int32_t player)
{
	return ValidPlayer(player) ? static_cast<uint8_t>(FinalPartyOf(player).position(player)) : 0;
}

uint8_t G_LocalSplitscreenPartyPosition(int32_t player)
{
	if (!ValidPlayer(player))
		return 0;
	return static_cast<uint8_t>(local_party[ConsoleOf(player)].position(player));
}

bool G_IsPartyLocal(int32_t player)
{
	return ValidPlayer(player) && Showing() && FinalPartyOf(player).contains(consoleplayer);
}

void G_SyncDemoParty(int32_t player, int32_t views)
{
	// Leaving and joining rewrite displayplayers and r_splitscreen, so the views and their number
	// are saved first and written back at the end.
	int32_t viewing[4];
	std::copy(std::begin(displayplayers), std::end(displayplayers), viewing);
	const int32_t oldviews = r_splitscreen;
	views = std::clamp(views, 0, 3);
	G_LeaveParty(player);
	for (int32_t i = 0; i <= oldviews; i++)
		G_LeaveParty(viewing[i]);
	for (int32_t i = 0; i <= views; i++)
		G_JoinParty(consoleplayer, viewing[i]);
	r_splitscreen = static_cast<uint8_t>(views);
	std::copy(std::begin(viewing), std::end(viewing), displayplayers);
	R_ExecuteSetViewSize();
}

// Views -------------------------------------------------------------------------------

bool G_CouldView(int32_t player)
{
	if (!ValidPlayer(player) || !playeringame[player])
		return false;
	const player_t &p = players[player];
	if (p.spectator || p.exiting || (p.pflags & PF_NOCONTEST))
		return false;
	// With the console player on a team, only players of that team qualify; with team 0 there is
	// no such limit.
	if ((gametyperules & GTR_TEAMS) && ValidPlayer(consoleplayer) && players[consoleplayer].ctfteam != 0)
		return p.ctfteam == players[consoleplayer].ctfteam;
	return true;
}

bool G_CanView(int32_t player, uint8_t view, bool onlyactive)
{
	if (!ValidPlayer(player) || !playeringame[player])
		return false;
	const player_t &p = players[player];
	if (p.spectator || (p.pflags & PF_ELIMINATED))
		return false;
	const int32_t views = r_splitscreen + 1;
	const int32_t own = std::min<int32_t>(view, views);
	for (int32_t v = 1; v <= views; v++)
		if (v != own && displayplayers[v - 1] == player)
			return true;
	// Without onlyactive, players who have finished, are out of the contest or belong to another
	// team still pass.
	return !onlyactive || G_CouldView(player);
}

int32_t G_FindView(int32_t start, uint8_t view, bool onlyactive, bool reverse)
{
	start = std::clamp(start, -1, MAXPLAYERS);
	const int32_t step = reverse ? -1 : 1;
	const int32_t farend = reverse ? MAXPLAYERS - 1 : 0;
	// From start to the end, then from the far end back to just before start.
	int32_t slot = std::clamp(start, 0, MAXPLAYERS - 1);
	// Stepping past either end wraps: with 16 slots, a reverse search from -1 begins at 15 and a
	// forward one from 16 begins at 0.
	if (start < 0 || start >= MAXPLAYERS)
		slot = farend;
	// One try per slot, so the start slot is tested once and a fruitless search ends.
	for (int32_t tries = 0; tries < MAXPLAYERS; tries++)
	{
		if (G_CanView(slot, view, onlyactive))
			return slot;
		slot += step;
		if (slot < 0 || slot >= MAXPLAYERS)
			slot = farend;
	}
	return -1;
}

int32_t G_CountPlayersPotentiallyViewable(bool active)
{
	int32_t count = 0;
	for (int32_t p = 0; p < MAXPLAYERS; p++)
		if (playeringame[p] && !players[p].spectator && (!active || G_CouldView(p)))
			count++;
	return count;
}

void G_FixCamera(uint8_t view)
{
	if (!ValidView(view))
		return;
	const int32_t shown = displayplayers[view - 1];
	if (ValidPlayer(shown))
	{
		localangle[view - 1] = players[shown].controlangle;
		P_ResetCamera(&players[shown], &camera[view - 1]);
	}
	// Runs even when the view follows no valid player.
	R_ResetViewInterpolation(view);
}

void G_ResetView(uint8_t view, int32_t player, bool onlyactive)
{
	if (!ValidView(view))
		return;
	const int32_t views = r_splitscreen + 1;
	const bool adding = view > views;
	if (adding)
	{
		const int32_t viewable = G_CountPlayersPotentiallyViewable(onlyactive);
		if (viewable < views)
			return;
		// The new view number is limited to the players there are to watch: asking for view 4 with
		// three viewable gives view 3 and r_splitscreen 2.
		view = static_cast<uint8_t>(std::min<int32_t>(view, viewable));
		r_splitscreen = static_cast<uint8_t>(view - 1);
		R_ExecuteSetViewSize();
	}
	const int32_t old = displayplayers[view - 1];
	// A request below the current slot searches downward, so stepping back past an unviewable
	// player goes on to the next lower one.
	int32_t shown = G_FindView(std::clamp(player, -1, MAXPLAYERS), view, onlyactive, old > player);
	if (shown == -1)
	{
		// Nobody passed the search, so the view takes the console party's member at the same
		// position, or stays as it was when the party is too small.
		if (G_PartySize(consoleplayer) < view)
			return;
		shown = G_PartyMember(consoleplayer, view - 1);
	}
	const int32_t owner = g_localplayers[view - 1];
	// Runs before displayplayers changes, so the hook still finds the old player there.
	LUA_HookViewpointSwitch(ValidPlayer(owner) ? &players[owner] : nullptr, &players[shown], true);
	displayplayers[view - 1] = shown;
	if (adding)
		for (int32_t k = views + 1; k <= view; k++)
			G_FixCamera(static_cast<uint8_t>(k));
	else if (shown != old)
		G_FixCamera(view);
	if (demo.playback)
	{
		// Must precede the sync, which rebuilds the party around consoleplayer from the views just
		// written.
		if (view == 1)
			consoleplayer = shown;
		G_SyncDemoParty(old, r_splitscreen);
	}
	if (demo.quitafterplaying)
		ST_changeDemoView();
}

void G_AdjustView(uint8_t view, int32_t offset, bool onlyactive)
{
	if (!ValidView(view))
		return;
	const int32_t previous = displayplayers[view - 1];
	// The sum may leave the slot range; G_ResetView clamps it and the search wraps. From slot 0,
	// offset -1 goes on at the highest slot.
	G_ResetView(view, previous + offset, onlyactive);
	if (displayplayers[view - 1] == -1)
		displayplayers[view - 1] = previous;
}

void G_ResetViews()
{
	int32_t views = r_splitscreen + 1;
	const int32_t viewable = G_CountPlayersPotentiallyViewable(false);
	if (viewable < views)
	{
		// Never shrinks below the console's own party: three views with one viewable player and a
		// party of two become two views.
		views = std::clamp<int32_t>(std::max<int32_t>(viewable, G_PartySize(consoleplayer)), 1, 4);
		r_splitscreen = static_cast<uint8_t>(views - 1);
		R_ExecuteSetViewSize();
	}
	for (int32_t view = 1; view <= views; view++)
	{
		const int32_t kept = displayplayers[view - 1];
		// Searching from the player already shown keeps that player when still viewable, and
		// otherwise takes the next suitable slot upward.
		G_ResetView(static_cast<uint8_t>(view), kept, false);
		if (displayplayers[view - 1] == -1)
			displayplayers[view - 1] = kept;
	}
}
