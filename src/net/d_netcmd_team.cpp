// Teams and spectating, pause, the scores' reset and the shared random seed: the TEAMCHANGE, PAUSE, CLEARSCORES and
// RANDOMSEED net commands every machine runs in the same tic, and the console commands that send them.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "io/bytereader.h"
#include "math/m_random.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user_round.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{
// The TEAMCHANGE word: the player (server-issued moves only), the team, and who moves the player.
constexpr uint16_t TEAMCHANGE_PLAYER = 0x1F;
constexpr int32_t TEAMCHANGE_TEAMSHIFT = 5;
constexpr uint16_t TEAMCHANGE_FORCED = 0x400;
constexpr uint16_t TEAMCHANGE_AUTOBALANCE = 0x800;
constexpr uint16_t TEAMCHANGE_SCRAMBLE = 0x1000;

constexpr int32_t TEAM_SPECTATOR = 0, TEAM_RED = 1, TEAM_BLUE = 2, TEAM_PLAYING = 3, NUMTEAMS = 4;

constexpr const char *kIllegalTeamChange = "Illegal team change received from player %s\n";

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

// The teams a gametype offers, for the usage lines; null where nobody changes team.
const char *TeamList()
{
	if (G_GametypeHasTeams())
		return "red, blue or spectator";
	if (G_GametypeHasSpectators())
		return "spectator or playing";
	return nullptr;
}

// The team a command's word names in this gametype, or -1.
int32_t ParseTeam(const char *word)
{
	if (G_GametypeHasTeams())
	{
		if (!strcasecmp(word, "red") || !strcmp(word, "1"))
			return TEAM_RED;
		if (!strcasecmp(word, "blue") || !strcmp(word, "2"))
			return TEAM_BLUE;
	}
	else if (G_GametypeHasSpectators())
	{
		if (!strcasecmp(word, "playing") || !strcmp(word, "1"))
			return TEAM_PLAYING;
	}
	else
		return -1;
	if (!strcasecmp(word, "spectator") || !strcmp(word, "0"))
		return TEAM_SPECTATOR;
	return -1;
}

// Whether the move would leave the player where it is. A spectator that asks to join may still withdraw the wish.
bool AlreadyOnTeam(const player_t &player, int32_t team)
{
	if (team == TEAM_SPECTATOR)
		return player.spectator && !(player.pflags & PF_WANTSTOJOIN);
	if (G_GametypeHasTeams())
		return !player.spectator && player.ctfteam == team;
	return !player.spectator;
}

void SendTeamChange(uint8_t localplayer, uint16_t word)
{
	const uint8_t payload[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
	SendNetXCmdForPlayer(localplayer, XD_TEAMCHANGE, payload, sizeof payload);
}

void ChatLine(const char *line)
{
	if (netxcmdhooks.chat_line)
		netxcmdhooks.chat_line(line);
	else
		CON_LogMessage((std::string(line) + "\n").c_str());
}

// The printed line of a move: only the two teams have one.
void AnnounceMove(int32_t slot, int32_t team, uint16_t word)
{
	if (team != TEAM_RED && team != TEAM_BLUE)
		return;
	const char *format = "%s switched to the %c%s%c.\n";
	if (word & TEAMCHANGE_AUTOBALANCE)
		format = "%s was autobalanced to the %c%s%c.\n";
	else if (word & TEAMCHANGE_SCRAMBLE)
		format = "%s was scrambled to the %c%s%c.\n";
	const bool red = team == TEAM_RED;
	CONS_Printf(format, player_names[slot], red ? '\x85' : '\x84', red ? "Red Team" : "Blue Team", '\x80');
}

// Every machine refuses the same illegal move; the server kicks the player it names.
bool RefusedMove(int32_t team, uint16_t word)
{
	return team >= NUMTEAMS || (team != TEAM_SPECTATOR && !(word & TEAMCHANGE_FORCED) && !cv_allowteamchange.value);
}

void Command_Teamchange_f()
{
	HandleTeamChangeCommand(0);
}
void Command_Teamchange2_f()
{
	HandleTeamChangeCommand(1);
}
void Command_Teamchange3_f()
{
	HandleTeamChangeCommand(2);
}
void Command_Teamchange4_f()
{
	HandleTeamChangeCommand(3);
}

void Command_ServerTeamChange_f()
{
	if (!D_CheckServerOrAdmin())
		return;
	const char *teams = TeamList();
	if (!teams)
	{
		CONS_Alert(ALERT_NOTICE, "This command cannot be used in this gametype.\n");
		return;
	}
	if (COM_Argc() < 3)
	{
		CONS_Alert(ALERT_NOTICE, "serverchangeteam <playernum> <team>: switch player to a new team (%s)\n", teams);
		return;
	}
	const int32_t team = ParseTeam(COM_Argv(2));
	if (team < 0)
	{
		CONS_Alert(ALERT_NOTICE, "serverchangeteam <playernum> <team>: switch player to a new team (%s)\n", teams);
		return;
	}
	const int32_t number = std::atoi(COM_Argv(1));
	const int32_t slot = number & TEAMCHANGE_PLAYER;
	if (number < 0 || number >= MAXPLAYERS || !playeringame[slot])
	{
		CONS_Alert(ALERT_NOTICE, "There is no player %d!\n", number);
		return;
	}
	if (AlreadyOnTeam(players[slot], team))
	{
		CONS_Alert(ALERT_NOTICE, "That player is already on that team!\n");
		return;
	}
	SendTeamChange(0, static_cast<uint16_t>(slot | team << TEAMCHANGE_TEAMSHIFT | TEAMCHANGE_FORCED));
}

bool CanPauseHere()
{
	return gamestate == GS_LEVEL || gamestate == GS_INTERMISSION || gamestate == GS_VOTING ||
		gamestate == GS_WAITINGPLAYERS;
}

} // namespace

void Command_Pause()
{
	const uint8_t state = COM_Argc() > 1 ? std::atoi(COM_Argv(1)) != 0 : !paused;
	if (cv_pause.value == 0 && !D_CheckServerOrAdmin())
		return;
	if (state && !CanPauseHere())
	{
		CONS_Printf("You can't pause here.\n");
		return;
	}
	if (modeattacking)
		return;
	const uint8_t payload[2] = {state, static_cast<uint8_t>(dedicated ? 1 : 0)};
	SendNetXCmd(XD_PAUSE, payload, sizeof payload);
}

namespace
{
void Command_Clearscores_f()
{
	if (!server && !IsPlayerAdmin(consoleplayer))
		return;
	SendNetXCmd(XD_CLEARSCORES, nullptr, 0);
}
} // namespace

void HandleTeamChangeCommand(uint8_t localplayer)
{
	char command[16] = "changeteam";
	if (localplayer > 0)
		std::snprintf(command, sizeof command, "changeteam%d", localplayer + 1);
	const char *teams = TeamList();
	if (!teams)
	{
		CONS_Alert(ALERT_NOTICE, "This command cannot be used in this gametype.\n");
		return;
	}
	const int32_t team = COM_Argc() > 1 ? ParseTeam(COM_Argv(1)) : -1;
	if (team < 0)
	{
		CONS_Printf("%s <team>: switch to a new team (%s)\n", command, teams);
		return;
	}
	if (localplayer > splitscreen)
		return; // no such view on this machine
	const int32_t slot = g_localplayers[localplayer];
	if (!ValidSlot(slot) || !playeringame[slot])
		return;
	if (AlreadyOnTeam(players[slot], team))
	{
		CONS_Alert(ALERT_NOTICE, "You're already on that team!\n");
		return;
	}
	if (team != TEAM_SPECTATOR && !cv_allowteamchange.value)
	{
		CONS_Alert(ALERT_NOTICE, "The server is not allowing team changes at the moment.\n");
		return;
	}
	SendTeamChange(localplayer, static_cast<uint16_t>(team << TEAMCHANGE_TEAMSHIFT));
}

void Got_Teamchange(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint16_t word = in.u16();
	*p = in.cursor();
	if (!ValidSlot(playernum))
		return;
	const bool authority = D_SentByServerOrAdmin(playernum);
	const bool teams = G_GametypeHasTeams();
	if (!in.ok() || (!teams && !G_GametypeHasSpectators()))
	{
		// The server's own moves (the griefing check's) mean nothing where nobody spectates.
		if (!authority || !in.ok())
			D_IllegalSender(playernum, kIllegalTeamChange);
		return;
	}
	int32_t slot = playernum;
	if (word & TEAMCHANGE_FORCED)
	{
		slot = word & TEAMCHANGE_PLAYER;
		if (!authority || slot >= MAXPLAYERS)
		{
			D_IllegalSender(playernum, kIllegalTeamChange);
			return;
		}
	}
	if (!playeringame[slot])
		return;
	player_t &player = players[slot];
	const int32_t team = word >> TEAMCHANGE_TEAMSHIFT & 0x1F;
	if (RefusedMove(team, word))
	{
		D_IllegalSender(slot, kIllegalTeamChange);
		return;
	}
	if (team == TEAM_SPECTATOR && player.spectator && !(player.pflags & PF_WANTSTOJOIN))
		return;
	if (teams ? team != TEAM_SPECTATOR && !player.spectator && player.ctfteam == team
			  : team == TEAM_PLAYING && !player.spectator)
		return;
	const bool wasplaying = !player.spectator;
	if (netxcmdhooks.team_switch &&
		!netxcmdhooks.team_switch(&player, team, !wasplaying, word & TEAMCHANGE_AUTOBALANCE,
			word & TEAMCHANGE_SCRAMBLE))
		return;
	if (wasplaying)
	{
		if (gamestate == GS_LEVEL && player.mo && !P_MobjWasRemoved(player.mo))
			P_DamageMobj(player.mo, nullptr, nullptr, 1, DMG_SPECTATOR);
		P_SetPlayerSpectator(slot);
	}
	if (team != TEAM_SPECTATOR)
		player.pflags |= PF_WANTSTOJOIN;
	else
		player.pflags &= ~PF_WANTSTOJOIN;
	if (teams)
		player.ctfteam = static_cast<uint8_t>(team);
	AnnounceMove(slot, team, word);
	if (team == TEAM_SPECTATOR && wasplaying && !(word & (TEAMCHANGE_AUTOBALANCE | TEAMCHANGE_SCRAMBLE)))
	{
		char line[64];
		std::snprintf(line, sizeof line, "\x82*%s became a spectator.", player_names[slot]);
		ChatLine(line);
	}
	if (gamestate == GS_LEVEL && wasplaying)
		FinalisePlaystateChange(slot);
}

void FinalisePlaystateChange(int32_t playernum)
{
	if (!ValidSlot(playernum))
		return;
	player_t &player = players[playernum];
	demo_extradata[playernum] |= DXD_PLAYSTATE;
	if (player.spectator)
	{
		if (netgame && player.jointime >= 2 && player.spectatorreentry == 0)
		{
			int32_t present = 0;
			for (int32_t i = 0; i < MAXPLAYERS; i++)
				present += playeringame[i] && !players[i].spectator;
			int32_t seconds = cv_spectatorreentry.value;
			if (present == 1 && cv_duelspectatorreentry.value > seconds)
				seconds = cv_duelspectatorreentry.value;
			player.spectatorreentry = static_cast<uint32_t>(TICRATE * seconds);
		}
		if (gametyperules & GTR_POINTLIMIT)
			player.roundscore = 0;
		if (netxcmdhooks.player_forfeit)
			netxcmdhooks.player_forfeit(playernum, true);
		if (player.mo && !P_MobjWasRemoved(player.mo))
			player.mo->health = 1;
		if (cheat_hooks.strip_items)
			cheat_hooks.strip_items(&player);
	}
	G_ResetViews();
	if (inter_hooks.check_bumpers)
		inter_hooks.check_bumpers();
	P_RacerLeftRace();
}

void Got_Pause(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t state = in.u8();
	const uint8_t fromdedicated = in.u8();
	*p = in.cursor();
	if (!ValidSlot(playernum) || !in.ok())
		return;
	if (netgame && cv_pause.value == 0 && !D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal pause command received from %s\n");
		return;
	}
	if (modeattacking && !demo.playback)
		return;
	paused = state ? 1 : 0;
	if (!demo.playback)
	{
		if (netgame)
			CONS_Printf(paused ? "Game paused by %s\n" : "Game unpaused by %s\n",
				fromdedicated ? "SERVER" : player_names[playernum]);
		if (netxcmdhooks.pause_audio)
			netxcmdhooks.pause_audio(paused != 0);
	}
	I_UpdateMouseGrab();
	G_ResetAllDeviceRumbles();
}

void Got_Clearscores(const uint8_t **, const uint8_t *, int32_t playernum)
{
	if (!ValidSlot(playernum))
		return;
	if (!D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal clear scores command received from %s\n");
		return;
	}
	for (player_t &player : players)
		player.score = 0;
	CONS_Printf("Scores have been reset by the server.\n");
}

void Got_RandomSeed(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint32_t seed = in.u32();
	*p = in.cursor();
	if (in.ok() && playernum == serverplayer)
		P_ClearRandom(seed);
}

void D_RegisterTeamCommands()
{
	RegisterNetXCmd(XD_TEAMCHANGE, Got_Teamchange);
	COM_AddCommand("serverchangeteam", Command_ServerTeamChange_f);
	RegisterNetXCmd(XD_CLEARSCORES, Got_Clearscores);
	COM_AddDebugCommand("clearscores", Command_Clearscores_f);
}

void D_RegisterChangeteamCommands()
{
	COM_AddCommand("changeteam", Command_Teamchange_f);
	COM_AddCommand("changeteam2", Command_Teamchange2_f);
	COM_AddCommand("changeteam3", Command_Teamchange3_f);
	COM_AddCommand("changeteam4", Command_Teamchange4_f);
}
