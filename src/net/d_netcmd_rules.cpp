// The game rules' shared routines: the gametype change, the team scramble planner, the viewable place range and the
// audience.
#include "net/d_netcmd_rules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "info/info_gametypes.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"

// Plans and sends team changes for team gametypes, and keeps a few smaller shared rules. A
// scramble has two stages: D_PlanTeamScramble fills the paired player and team arrays, then
// D_TeamsTic works through them on the server, one entry per ScrambleStep, until the list is used
// up. Autobalance keeps no plan and recounts the teams on each pass. Both send their moves as
// XD_TEAMCHANGE net commands instead of writing ctfteam themselves.
rulehooks_t rulehooks;
uint16_t autobalance = 0;
uint16_t teamscramble = 0;
// Entry i pairs with entry i of scrambleteams; just the first scrambletotal entries belong to the
// plan.
uint8_t scrambleplayers[16];
uint8_t scrambleteams[16];
uint16_t scrambletotal = 0;
uint16_t scramblecount = 0;
uint32_t livestudioaudience_timer = 90;

namespace
{
constexpr uint32_t kAudienceSeconds = 90;

// Null for a number out of range, an empty table slot or a nameless gametype; D_GameTypeChanged
// then prints no message.
const char *GametypeName(int16_t type)
{
	if (type < 0 || type >= numgametypes || !gametypes[type] || !gametypes[type]->name)
		return nullptr;
	return gametypes[type]->name;
}

uint8_t RandomTeam()
{
	return (M_RandomByte() & 1) ? 2 : 1;
}

uint8_t OtherTeam(uint8_t team)
{
	return team == 1 ? 2 : 1;
}

// Mode 1: random teams until one holds half the list, the rest to the other.
void PlanRandom(int32_t count)
{
	// With 5 players half is 2: the first team to get 2 becomes full, and the other takes the
	// remaining 3.
	const int32_t half = count / 2;
	int32_t sizes[3] = {0, 0, 0};
	uint8_t full = 0;
	for (int32_t i = 0; i < count; i++)
	{
		const uint8_t team = full ? OtherTeam(full) : RandomTeam();
		scrambleteams[i] = team;
		if (++sizes[team] >= half && !full)
			full = team;
	}
}

// Mode 2: from the lowest score up, T, the other twice, then alternating from T.
void PlanByScore(int32_t count)
{
	for (int32_t i = 0; i < count; i++)
		for (int32_t j = i + 1; j < count; j++)
			if (players[scrambleplayers[j]].score < players[scrambleplayers[i]].score)
				std::swap(scrambleplayers[i], scrambleplayers[j]);
	const uint8_t first = RandomTeam();
	// With T as the first team and O as the other, six players get T O O T O T, three each.
	for (int32_t i = 0; i < count; i++)
	{
		if (i == 0)
			scrambleteams[i] = first;
		else if (i < 3)
			scrambleteams[i] = OtherTeam(first);
		else
			scrambleteams[i] = (i % 2) ? first : OtherTeam(first);
	}
}

// The host's team change for a player: slot in the low 5 bits, team in the next 5, the kind of move above.
void SendServerTeamMove(int32_t slot, int32_t team, uint16_t kind)
{
	// Slot 3 to team 2 with kind 0xC00 gives 3 + 0x40 + 0xC00 = 0xC43, sent low byte first: 0x43,
	// 0x0C.
	const uint16_t word = static_cast<uint16_t>((slot & 0x1F) + (team & 0x1F) * 0x20 + kind);
	const uint8_t payload[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
	SendNetXCmd(XD_TEAMCHANGE, payload, sizeof payload);
}

// One player of the bigger team moves over when the teams differ by more than an eighth of the players (at least 2).
void AutoBalanceStep()
{
	int32_t red[MAXPLAYERS], blue[MAXPLAYERS], reds = 0, blues = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot] || !players[slot].ctfteam)
			continue;
		if (players[slot].ctfteam == 1)
			red[reds++] = slot;
		else
			blue[blues++] = slot;
	}
	const int32_t total = reds + blues;
	// 16 players allow a difference of 2, so 9 to 7 stays and 10 to 6 moves one player. Below 16
	// the allowance is 1. A wide gap closes over several passes, one player each.
	const int32_t allowed = std::max(1, total >= 8 ? total / 8 : 1);
	if (std::abs(reds - blues) <= allowed)
		return;
	const bool redbigger = reds > blues;
	const int32_t pick = M_RandomKey(redbigger ? reds : blues);
	SendServerTeamMove(redbigger ? red[pick] : blue[pick], redbigger ? 2 : 1, 0xC00);
}

// The next move of a planned scramble; once every planned player has had their turn, the scramble switches off.
void ScrambleStep()
{
	if (scramblecount >= scrambletotal || scramblecount >= std::size(scrambleplayers))
	{
		CV_SetValue(&cv_teamscramble, 0);
		return;
	}
	const int32_t slot = scrambleplayers[scramblecount], team = scrambleteams[scramblecount];
	if (slot < MAXPLAYERS && players[slot].ctfteam != team)
		SendServerTeamMove(slot, team, 0x1400);
	// Counts even when no move was sent, so a player already on the planned team uses up a turn.
	scramblecount++;
}

bool MovesSomeone(int32_t count)
{
	for (int32_t i = 0; i < count; i++)
		if (players[scrambleplayers[i]].ctfteam != scrambleteams[i])
			return true;
	return false;
}
} // namespace

bool D_PlanTeamScramble(uint16_t mode)
{
	int32_t count = 0;
	// A plan that leaves everyone where they are is drawn again with new random teams; the sixth
	// is kept either way.
	for (int32_t attempt = 0; attempt < 6; attempt++)
	{
		std::fill(std::begin(scrambleplayers), std::end(scrambleplayers), 0);
		std::fill(std::begin(scrambleteams), std::end(scrambleteams), 0);
		scrambletotal = scramblecount = 0;
		count = 0;
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			if (playeringame[slot] && !players[slot].spectator)
				scrambleplayers[count++] = static_cast<uint8_t>(slot);
		if (count < 2)
			return false;
		if (mode == 2)
			PlanByScore(count);
		else
			PlanRandom(count);
		if (MovesSomeone(count))
			break;
	}
	// Set last, so a plan given up for lack of players leaves the total at 0 and ScrambleStep has
	// nothing to send.
	scrambletotal = static_cast<uint16_t>(count);
	return true;
}

void D_TeamsTic()
{
	// Two free bytes are enough: the balance needs cv_teamscramble off and the scramble needs it
	// on, so a tic sends at most one two-byte move.
	if (!server || !G_GametypeHasTeams() || GetFreeXCmdSize(0) < 2)
		return;
	if (leveltime % 175 == 0 && cv_autobalance.value && !cv_teamscramble.value && cv_allowteamchange.value)
		AutoBalanceStep();
	if (leveltime % 5 == 0 && cv_teamscramble.value)
		ScrambleStep();
}

void D_GameTypeChanged(int16_t lastgametype)
{
	const char *oldname = GametypeName(lastgametype);
	const char *newname = GametypeName(gametype);
	if (netgame && oldname && newname && lastgametype != gametype)
		CONS_Printf("Gametype was changed from %s to %s\n", oldname, newname);
	if (!G_GametypeHasTeams())
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			players[slot].ctfteam = 0;
	if (server || IsPlayerAdmin(consoleplayer))
	{
		// The old plan was made for teams that have just been wiped; with the setting at 0,
		// D_TeamsTic stops stepping through it.
		CV_StealthSetValue(&cv_teamscramble, 0);
		teamscramble = 0;
	}
}

bool G_GamestateUsesExitLevel()
{
	if (demo.playback)
		return false;
	return gamestate == GS_LEVEL || gamestate == GS_CREDITS;
}

void GetViewablePlayerPlaceRange(uint8_t *first, uint8_t *last)
{
	*first = MAXPLAYERS;
	*last = 0;
	// The range starts inverted, so the first viewable player sets both ends; first above last
	// means nobody was found.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!G_CouldView(slot))
			continue;
		*first = std::min(*first, players[slot].position);
		*last = std::max(*last, players[slot].position);
	}
}

void LiveStudioAudience()
{
	// From 90, ninety calls count down to 0 and the next one cheers and reloads.
	if (livestudioaudience_timer > 0)
	{
		livestudioaudience_timer--;
		return;
	}
	if (netxcmdhooks.start_sound)
		netxcmdhooks.start_sound("s0813");
	livestudioaudience_timer = kAudienceSeconds;
}

void D_ResetRules()
{
	// The installed rulehooks and the console settings are left as they are.
	autobalance = 0;
	teamscramble = scrambletotal = scramblecount = 0;
	std::fill(std::begin(scrambleplayers), std::end(scrambleplayers), 0);
	std::fill(std::begin(scrambleteams), std::end(scrambleteams), 0);
	livestudioaudience_timer = kAudienceSeconds;
}
