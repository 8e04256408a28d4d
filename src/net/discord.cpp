// Chat-service presence.
#include "net/discord.h"

#include <algorithm>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

discordinfo_t discordInfo;

void D_BuildDiscordInfo(uint8_t payload[3])
{
	payload[0] = D_MaxPlayers();
	payload[1] = static_cast<uint8_t>(cv_allownewplayer.value != 0);
	payload[2] = static_cast<uint8_t>(cv_discordinvites.value != 0);
}

void Got_DiscordInfo(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t maxplayers = in.u8();
	const uint8_t allowed = in.u8();
	const uint8_t invites = in.u8();
	*p = in.ok() ? in.cursor() : end;
	if (playernum != serverplayer || !in.ok())
	{
		CONS_Alert(ALERT_WARNING, "Illegal Discord info command received from %s\n",
			playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : "?");
		if (server && playernum >= 0 && playernum < MAXPLAYERS)
			SendKick(playernum, KICK_MSG_CON_FAIL);
		return;
	}
	discordInfo = {std::min<uint8_t>(maxplayers, MAXPLAYERS), allowed != 0, invites != 0};
	DRPC_UpdatePresence();
}

// Stand-in (master server): does nothing; the real one sends the current game's presence to the chat service.
void DRPC_UpdatePresence() {}

void DRPC_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_discordasks, DRPC_UpdatePresence);
	CV_SetChangeHandler(cv_discordrp, DRPC_UpdatePresence);
}

// Stand-in (master server): notes the call; the real one answers the chat service.
void Discord_RunCallbacks()
{
	CallTrace_Note("Discord_RunCallbacks");
}

// Stand-in (master server): notes the call; the real one connects to the chat service and shows the game there.
void DRPC_Init()
{
	CallTrace_Note("DRPC_Init");
}
