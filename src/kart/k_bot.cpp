#include "kart/k_bot.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"

#include "math/tables.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

void K_UpdateBotControllers(const int32_t *args)
{
	const mtag_t tag = static_cast<mtag_t>(static_cast<uint16_t>(args[0]));
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Sectors(tag, n);
		if (index < 0)
			return;
		botcontroller_t &controller = sectors[index].botController;
		controller.trick = static_cast<uint8_t>(args[1]);
		controller.flags = static_cast<uint32_t>(args[2]);
		controller.forceangle = FixedAngle(args[3] << 16);
	}
}

// Stand-in (bots): notes the call and gives an empty command; the real one steers the bot along the waypoints.
void K_BuildBotTiccmd(player_t *, ticcmd_t *cmd)
{
	CallTrace_Note("K_BuildBotTiccmd");
	*cmd = ticcmd_t{};
	cmd->flags = TCF_BOT;
}

// Stand-in (grand prix): notes the call; the real one raises the bot's difficulty by its standing.
void K_IncreaseBotDifficulty(player_t *)
{
	CallTrace_Note("K_IncreaseBotDifficulty");
}

// Stand-in (grand prix): notes the call; the real one makes up the bot's time and position.
void K_FakeBotResults(player_t *)
{
	CallTrace_Note("K_FakeBotResults");
}

// Stand-in (bots): is neutral; the real one weighs the map's difficulty.
int32_t K_BotMapModifier()
{
	return 1 << 16;
}

// Stand-in (bots): avoids none; the real one avoids damaging, pit and offroad floors.
bool K_BotHatesThisSector(const player_t *, sector_t *, int32_t, int32_t)
{
	return false;
}

// Stand-in (race): no bot takes one; the real one lets a bot take a shortcut when its item can carry it through.
bool K_BotCanTakeCut(const player_t *)
{
	return false;
}

// Stand-in (race): notes the call and answers for bots alone; the real one also counts finished players and the podium.
bool K_PlayerUsesBotMovement(const player_t *player)
{
	CallTrace_Note("K_PlayerUsesBotMovement");
	return player->bot;
}

// Stand-in (bots): notes the call; the bots' item use comes with their item logic.
void K_SetBotItemConfirm(player_t *player, int32_t count)
{
	CallTrace_Note("K_SetBotItemConfirm", "%d %d", player ? static_cast<int>(player - players) : -1, count);
}

// Stand-in (bots): notes the call; the bots' item use brings the priority the bot waits for in its roulette.
void K_BotPickItemPriority(player_t *player)
{
	CallTrace_Note("K_BotPickItemPriority", "%d", static_cast<int32_t>(player - players));
}
