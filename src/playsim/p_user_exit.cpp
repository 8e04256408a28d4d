// Leaving the round: finishing, time over, griefing and joining from the
// spectators; the small queries about players that go with it.
#include <algorithm>
#include <cstdio>

#include "console/command.h"
#include "console/console.h"
#include "core/host_hooks.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "console/cvar_table.h"
#include "info/info_cups.h"
#include "info/sfx_numbers.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_inter_local.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "playsim/p_user_round.h"
#include "playsim/p_user_round_local.h"
#include "state/g_state.h"

// Takes players out of a round and back into it. P_DoPlayerExit and P_DoTimeOver end a player's
// run; both can start the shared finish music and the level's end, and each guards itself so that
// a second call for the same player does nothing. The griefing check can ask for a slow player's
// team change or kick them, and P_SpectatorJoinGame brings a spectator in. The round's counters
// are reached through P_RoundVars, which points at the game's own variables or, until those are
// installed, at fallbacks kept here.
round_hooks_t round_hooks;

namespace
{
// The counters used while the game has not installed its own.
bool ownlegitimateexit, ownspectategriefed;
uint32_t ownmusiccountdown, ownexitcountdown, ownracecountdown, ownmapreset;
int32_t ownnumtargets, ownmaptargets;

constexpr int32_t kGriefDistance = 12; // whole units of progress a tic must make, times the scale
constexpr uint8_t kKickGriefing = 8;
constexpr uint32_t kBumpTime = 6; // tics a zuda bump lasts
constexpr randclass_t PR_TEAMCHOICE = 11;

void StartFinishMusic(const roundgame_t &game)
{
	// A running countdown is left alone, so the first finisher's music is not restarted by the
	// next. With no tally delay it starts at 280, or 175 in attack modes.
	uint32_t &countdown = *P_RoundVars().musiccountdown;
	if (countdown != 0)
		return;
	if (round_hooks.music_play)
		round_hooks.music_play("finish_silence");
	const int32_t delay = round_hooks.tally_delay ? round_hooks.tally_delay() : 0;
	countdown = static_cast<uint32_t>(delay + 175 + (game.modeattacking ? 0 : 105));
}

void MarkLegitimateExit(player_t *player)
{
	*P_RoundVars().legitimateexit = true;
	player->roundconditions.recheck = true;
	if (round_hooks.recheck_all)
		round_hooks.recheck_all();
}

void BeginLevelExitUnlessRunning()
{
	if (*P_RoundVars().exitcountdown == 0 && round_hooks.begin_level_exit)
		round_hooks.begin_level_exit();
}

// Players red (1) and blue (2) have in the game.
int32_t TeamCount(int32_t team)
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && !players[i].spectator && players[i].ctfteam == team;
	return count;
}

// Fewer players decides first, then the lower score, and a random number is drawn only when both
// tie. With 3 red and 2 blue the answer is 2, whatever the scores.
int32_t ChooseTeam(const roundgame_t &game)
{
	const int32_t red = TeamCount(1), blue = TeamCount(2);
	if (red != blue)
		return red < blue ? 1 : 2;
	if (game.redscore != game.bluescore)
		return game.redscore < game.bluescore ? 1 : 2;
	return 1 + P_RandomKey(PR_TEAMCHOICE, 2);
}
} // namespace

void P_ResetRoundFallbacks()
{
	ownlegitimateexit = ownspectategriefed = false;
	ownmusiccountdown = ownexitcountdown = ownracecountdown = ownmapreset = 0;
	ownnumtargets = ownmaptargets = 0;
}

roundgame_t P_RoundGame()
{
	return round_hooks.game ? round_hooks.game() : roundgame_t{};
}

// Null pointers are replaced one by one, so callers can dereference the result unchecked even when
// the game installed only some. The struct is a copy but its targets are not, so writes through it
// last.
roundvars_t P_RoundVars()
{
	roundvars_t vars = round_hooks.vars;
	vars.legitimateexit = vars.legitimateexit ? vars.legitimateexit : &ownlegitimateexit;
	vars.musiccountdown = vars.musiccountdown ? vars.musiccountdown : &ownmusiccountdown;
	vars.exitcountdown = vars.exitcountdown ? vars.exitcountdown : &ownexitcountdown;
	vars.racecountdown = vars.racecountdown ? vars.racecountdown : &ownracecountdown;
	vars.mapreset = vars.mapreset ? vars.mapreset : &ownmapreset;
	vars.spectateGriefed = vars.spectateGriefed ? vars.spectateGriefed : &ownspectategriefed;
	vars.numtargets = vars.numtargets ? vars.numtargets : &ownnumtargets;
	vars.maptargets = vars.maptargets ? vars.maptargets : &ownmaptargets;
	return vars;
}

bool P_RoundLosing(const player_t *player)
{
	return round_hooks.losing && round_hooks.losing(player);
}

bool P_RoundPartyLocal(const player_t *player)
{
	return player && round_hooks.party_local && round_hooks.party_local(P_PlayerNum(player));
}

void P_DoPlayerExit(player_t *player, uint32_t flags)
{
	const roundgame_t game = P_RoundGame();
	if (player->exiting || *P_RoundVars().mapreset)
		return;
	player->pflags |= flags;
	const bool party = P_RoundPartyLocal(player);
	if (!game.replay && party && !player->spectator)
		MarkLegitimateExit(player);
	// Set before the calls below, so P_CheckRacers and the position and losing hooks run with this
	// player already marked as finished.
	player->exiting = 1;
	if (!player->spectator && game.circuit && round_hooks.update_positions)
		round_hooks.update_positions();
	const bool losing = P_RoundLosing(player);
	if (losing && round_hooks.lose_life)
		round_hooks.lose_life(player);
	if (!player->spectator && round_hooks.clear_fake_skin)
		round_hooks.clear_fake_skin(player);
	// A circuit waits until P_CheckRacers allows it; in other gametypes the first exit already
	// begins the level's end.
	if (!game.circuit || P_CheckRacers())
		BeginLevelExitUnlessRunning();
	if (round_hooks.finalize_power_levels)
		round_hooks.finalize_power_levels(player);
	if (!(losing && game.specialstage) && party)
		StartFinishMusic(game);
	if (!player->spectator && !game.spheres)
	{
		// A player in ring debt keeps no rings rather than a count wrapped past zero.
		const int32_t kept = std::clamp(player->rings + player->pickuprings, 0, 20);
		player->hudrings = kept;
		if (game.grandprix && game.gpeventmode != 2 && !losing && !player->bot)
		{
			// A life is earned for passing a multiple of 20: a total of 35 with 10 kept goes from
			// 1 to 2, giving one. As kept is at most 20, one exit cannot earn more than one this
			// way.
			const int32_t before = player->totalring / 20, after = (player->totalring + kept) / 20;
			if (after > before)
				player->xtralife = static_cast<uint8_t>(after - before);
		}
		if (game.specialstage && !losing && round_hooks.make_reappear && player->mo)
			round_hooks.make_reappear(player->mo);
	}
	if (!game.replay && round_hooks.finished)
		round_hooks.finished(player, losing);
	if (round_hooks.finish_script)
		round_hooks.finish_script(player);
}

void P_RacerLeftRace()
{
	if (P_CheckRacers() && gamestate == GS_LEVEL && P_RoundGame().circuit)
		BeginLevelExitUnlessRunning();
}

void P_DoAllPlayersExit(uint32_t flags, bool givelife)
{
	const roundgame_t game = P_RoundGame();
	uint32_t &countdown = *P_RoundVars().musiccountdown;
	// Read before the loop, because P_DoPlayerExit can start the countdown; the sounds at the end
	// play only when it was not running beforehand.
	const bool wasrunning = countdown != 0;
	const bool life = givelife && !(flags & PF_NOCONTEST) && game.grandprix && game.gpeventmode != 2;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		if (!playeringame[i] || player->spectator || player->exiting)
			continue;
		// The exit may assign xtralife, so the extra life is added after it; the other way round,
		// a life earned by rings would overwrite it.
		P_DoPlayerExit(player, flags);
		if (life)
			player->xtralife++;
	}
	if (wasrunning || !mobj_hooks.start_sound)
		return;
	if (game.specialstart)
		mobj_hooks.start_sound(nullptr, 516);
	else if (countdown == 0)
		mobj_hooks.start_sound(nullptr, 342);
	else if (countdown != 1)
		mobj_hooks.start_sound(nullptr, 428);
}

void P_DoTimeOver(player_t *player)
{
	if (player->pflags & PF_NOCONTEST)
		return;
	const roundgame_t game = P_RoundGame();
	const bool party = P_RoundPartyLocal(player);
	if (party && !game.replay)
		MarkLegitimateExit(player);
	if (netgame && !player->bot && !game.boss)
		CON_LogMessage(va("%s ran out of time.\n", player_names[P_PlayerNum(player)]));
	// This flag is what stops a second time over, and it is set before the life is taken and the
	// damage dealt, so those run with it in place.
	player->pflags |= PF_NOCONTEST;
	if (round_hooks.finalize_power_levels)
		round_hooks.finalize_power_levels(player);
	if (game.lives && round_hooks.lose_life)
		round_hooks.lose_life(player);
	if (player->mo && !P_MobjWasRemoved(player->mo))
	{
		if (mobj_hooks.stop_sound)
			mobj_hooks.stop_sound(player->mo);
		P_DamageMobj(player->mo, nullptr, nullptr, 1, DMG_TIMEOVER);
	}
	if (party)
		StartFinishMusic(game);
	BeginLevelExitUnlessRunning();
	if (round_hooks.start_tally)
		round_hooks.start_tally(player);
}

// ------------------------------------------------------------------ griefing

uint32_t P_IncrementGriefValue(player_t *player, uint32_t value, uint32_t limit)
{
	const mobj_t *mo = player->mo;
	const int64_t d = mo ? (static_cast<int64_t>(kGriefDistance) * mo->scale) >> FRACBITS : kGriefDistance;
	// Progress is how much the distance to the finish fell this tic. At scale 1 it has to reach
	// 12: a gain of 5 adds 1, and a loss of more than 12 adds 2. Flashing, frozen, long airborne
	// or just bumped players are not judged, and their value falls as if they were moving on.
	const int64_t gain = static_cast<int64_t>(player->distancetofinishprev) - player->distancetofinish;
	const bool judged = !player->flashing && !(mo && P_MobjIsFrozen(mo)) && player->airtime <= 52 &&
		(player->justbumped == 0 || player->justbumped + 1u >= kBumpTime);
	if (judged && gain < d)
	{
		const uint32_t step = gain < -d ? 2 : 1;
		if (value + step < limit)
			value += step;
		else if (value < limit)
			value = limit;
		return value;
	}
	if (value > 0 && --value == 0)
		player->griefwarned = false;
	return value;
}

void P_CheckRaceGriefing(player_t *player, bool punish)
{
	if (cv_antigrief.value == 0)
	{
		// A limit of 0 lets the value fall but never rise, so what was gathered before the setting
		// was turned off drains away.
		player->griefvalue = P_IncrementGriefValue(player, player->griefvalue, 0);
		return;
	}
	const uint32_t limit = static_cast<uint32_t>(cv_antigrief.value) * TICRATE;
	player->griefvalue = P_IncrementGriefValue(player, player->griefvalue, limit);
	if (!punish)
		return;
	const int32_t playernum = P_PlayerNum(player);
	// griefwarned keeps the message to once; it is cleared when the value drains back to 0 or a
	// strike is given.
	if (player->griefvalue >= limit / 2 && !player->griefwarned)
	{
		if (round_hooks.message)
			round_hooks.message(player, "Get moving!");
		if (P_RoundPartyLocal(player) && !P_RoundGame().replay && mobj_hooks.start_sound)
			mobj_hooks.start_sound(nullptr, sfx_cftbl0);
		player->griefwarned = true;
	}
	if (player->griefvalue < limit)
		return;
	// Strikes are counted wherever this runs, but only the server sends the command that follows.
	// The value starts again from 0, so the next strike takes the full limit once more.
	player->griefstrikes = static_cast<uint8_t>(std::min(player->griefstrikes + 1, 3));
	player->griefvalue = 0;
	player->griefwarned = false;
	if (!server)
		return;
	if (player->griefstrikes == 3)
	{
		// On the third strike the server's own player and admins are not kicked, and they get no
		// team change either.
		if (playernum != serverplayer && !IsPlayerAdmin(playernum))
			SendKick(playernum, kKickGriefing);
		return;
	}
	// The low byte goes first: player 3 gives 1027, or 0x0403, sent as 0x03 then 0x04.
	const uint16_t change = static_cast<uint16_t>(playernum + 1024);
	const uint8_t payload[2] = {static_cast<uint8_t>(change & 0xFF), static_cast<uint8_t>(change >> 8)};
	SendNetXCmdForPlayer(0, XD_TEAMCHANGE, payload, sizeof payload);
}

// ------------------------------------------------------------------ joining

void P_SetPlayerSpectator(int32_t playernum)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	const intergame_t game = P_InterGame();
	player_t &player = players[playernum];
	if (!game.teams && !game.spectators)
		return;
	player.spectator = true;
	player.pflags &= ~PF_WANTSTOJOIN;
	player.playerstate = PST_REBORN;
}

bool P_SpectatorJoinGame(player_t *player)
{
	if (!cv_allowteamchange.value)
		return false;
	const roundgame_t game = P_RoundGame();
	// A player who already has a team keeps it. The team hook can refuse, so it is asked before
	// the body is removed or the player is changed here.
	const int32_t team = game.teams && player->ctfteam == 0 ? ChooseTeam(game) : player->ctfteam;
	if (game.teams && round_hooks.team_switch && !round_hooks.team_switch(player, team))
		return false;
	if (player->mo)
	{
		P_RemoveMobj(player->mo);
		player->mo = nullptr;
	}
	player->spectator = false;
	player->pflags &= ~PF_WANTSTOJOIN;
	player->ctfteam = game.teams ? team : 0;
	player->playerstate = PST_REBORN;
	player->joinedround = true;
	const int32_t playernum = P_PlayerNum(player);
	const int32_t position = user_hooks.party_position ? user_hooks.party_position(playernum) : -1;
	if (position >= 0 && position < NUMLOCALVIEWS)
	{
		// The player shown until now is read before set_display_player replaces it, so the Lua
		// hook gets both the newcomer and the old view.
		const int32_t shown = user_hooks.view_player ? user_hooks.view_player(position) : playernum;
		if (shown >= 0 && shown < MAXPLAYERS)
			LUA_HookViewpointSwitch(player, &players[shown], true);
		if (user_hooks.set_display_player)
			user_hooks.set_display_player(position, playernum);
	}
	char text[128];
	if (game.teams)
		std::snprintf(text, sizeof text, "\x82*%s switched to the %c%s%c team.\n", player_names[playernum], 0x85,
			team == 1 ? "RED" : "BLU", 0x82);
	else
		std::snprintf(text, sizeof text, "\x82*%s entered the game.", player_names[playernum]);
	if (round_hooks.chat)
		round_hooks.chat(text);
	return true;
}

// ------------------------------------------------------------------ queries

namespace
{
// The laps of the players racing folded by pick from start; 0 outside lap gametypes.
uint8_t FoldLaps(uint8_t start, const uint8_t &(*pick)(const uint8_t &, const uint8_t &))
{
	if (!P_RoundGame().circuit)
		return 0;
	uint8_t laps = start;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			laps = pick(laps, players[i].laps);
	return laps;
}
} // namespace

uint8_t P_FindLowestLap()
{
	// The search starts at 255, so a circuit with nobody racing gives 255, while other gametypes
	// give 0.
	const uint8_t lowest = FoldLaps(255, std::min<uint8_t>);
	if (P_RoundGame().circuit)
		CONS_Debug(DBG_GAMELOGIC, "Lowest laps found: %d\n", lowest);
	return lowest;
}

uint8_t P_FindHighestLap()
{
	return FoldLaps(0, std::max<uint8_t>);
}

int32_t P_GetNextEmerald()
{
	const roundgame_t game = P_RoundGame();
	if (!game.cup)
		return 0;
	return game.grandprix ? game.cupslot : game.cupemerald;
}

bool P_IsMachineLocalPlayer(const player_t *player)
{
	return player && P_LocalIndex(player) >= 0;
}

// Every kart asks these each tic: they read the views and the replay flag
// themselves, not through the round's snapshot (which scans the unlockables).
bool P_IsDisplayPlayer(const player_t *player)
{
	if (!player)
		return false;
	const int32_t playernum = P_PlayerNum(player);
	// r_splitscreen counts the extra views, so at 0 one view is still checked. A view on its free
	// camera does not count as showing the player.
	for (int32_t view = 0; view <= r_splitscreen && view < NUMLOCALVIEWS; view++)
		if (displayplayers[view] == playernum && !camera[view].freecam)
			return true;
	return false;
}

bool P_IsPartyPlayer(const player_t *player)
{
	return player && !host_hooks.replay_playing() && P_RoundPartyLocal(player);
}
