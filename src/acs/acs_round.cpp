// The call-functions through which map scripts talk to the players and steer
// the round: the dialogue box (owned by one script at a time, by its era),
// printed text, announcer messages, the music, the end of the round and warps,
// freezing the level, adding bots and ending the podium.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "acs/acs_callfunc.h"
#include "acs/acs_thread.h"
#include "audio/music.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "hud/hu_stuff.h"
#include "hud/k_dialogue.h"
#include "hud/k_hud.h"
#include "kart/k_color.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_bot.h"
#include "race/k_podium.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "state/g_state.h"

namespace yrvo::acs
{

namespace
{

constexpr uint16_t kMapNotFound = 32760;
constexpr int32_t kTalkSound = 1380;

std::string Text(vm::Thread *thread, int32_t value)
{
	return std::string(thread->stringText(value));
}

// Whether the thread may use the dialogue: never in a network game; a thread
// without an era takes a new one, and it keeps the box while no later script took it.
bool OwnsDialogue(vm::Thread *thread)
{
	if (netgame)
		return false;
	ThreadInfo &info = GameThread(thread).info;
	if (info.dialogueEra == 0)
		info.dialogueEra = g_dialogue.GetNewEra();
	return g_dialogue.EraIsValid(info.dialogueEra);
}

// The call's optional "only for the activator" argument: met without it, or
// when the activator's player is shown in a local view.
bool ForThisView(vm::Thread *thread, const int32_t *args, uint32_t argc, uint32_t index)
{
	if (argc <= index || args[index] == 0)
		return true;
	const player_t *player = GameThread(thread).info.player();
	return player && P_IsDisplayPlayer(player);
}

// The round ends at once; the server tells every machine.
void ExitNow()
{
	G_BeginLevelExit();
	exitcountdown = 1;
	if (server)
		SendNetXCmdForPlayer(0, XD_EXITLEVEL, nullptr, 0);
}

} // namespace

bool CallFunc_DialogueSetSpeaker(vm::Thread *thread, const int32_t *args, uint32_t)
{
	if (OwnsDialogue(thread))
		g_dialogue.SetSpeaker(Text(thread, args[0]).c_str(), args[1]);
	return false;
}

bool CallFunc_DialogueSetCustomSpeaker(vm::Thread *thread, const int32_t *args, uint32_t)
{
	if (!OwnsDialogue(thread))
		return false;
	const std::string portraitName = Text(thread, args[1]);
	patch_t *portrait = nullptr;
	const uint8_t *colormap = nullptr;
	if (!portraitName.empty())
	{
		portrait = W_CachePatchName(portraitName.c_str(), ZT_CACHE);
		uint16_t color;
		if (ACS_ColorFromName(Text(thread, args[2]), color))
			colormap = R_GetTranslationColormap(TC_DEFAULT, color, GTC_CACHE);
	}
	int32_t voice;
	if (!ACS_FindSound(Text(thread, args[3]), voice) || voice == sfx_None)
		voice = kTalkSound;
	g_dialogue.SetSpeaker(Text(thread, args[0]), portrait, colormap, voice);
	return false;
}

bool CallFunc_DialogueNewText(vm::Thread *thread, const int32_t *args, uint32_t)
{
	if (OwnsDialogue(thread))
		g_dialogue.NewText(Text(thread, args[0]));
	return false;
}

bool CallFunc_DialogueWaitDismiss(vm::Thread *thread, const int32_t *, uint32_t)
{
	if (!OwnsDialogue(thread))
		return false;
	g_dialogue.SetDismissable(true);
	thread->waitTag(3, GameThread(thread).info.dialogueEra);
	return true;
}

bool CallFunc_DialogueWaitText(vm::Thread *thread, const int32_t *, uint32_t)
{
	if (!OwnsDialogue(thread))
		return false;
	g_dialogue.SetDismissable(false);
	thread->waitTag(3, GameThread(thread).info.dialogueEra);
	return true;
}

bool CallFunc_DialogueAutoDismiss(vm::Thread *thread, const int32_t *, uint32_t)
{
	if (OwnsDialogue(thread))
		g_dialogue.Dismiss();
	return false;
}

bool CallFunc_AddMessage(vm::Thread *thread, const int32_t *args, uint32_t)
{
	K_AddMessage(Text(thread, args[0]).c_str(), args[1] != 0, args[2] != 0);
	return false;
}

bool CallFunc_AddMessageForPlayer(vm::Thread *thread, const int32_t *args, uint32_t)
{
	if (player_t *player = GameThread(thread).info.player())
		K_AddMessageForPlayer(player, Text(thread, args[0]).c_str(), args[1] != 0, args[2] != 0);
	return false;
}

bool CallFunc_ClearPersistentMessages(vm::Thread *, const int32_t *, uint32_t)
{
	K_ClearPersistentMessages();
	return false;
}

bool CallFunc_ClearPersistentMessageForPlayer(vm::Thread *thread, const int32_t *, uint32_t)
{
	if (player_t *player = GameThread(thread).info.player())
		K_ClearPersistentMessageForPlayer(player);
	return false;
}

bool CallFunc_MusicPlay(vm::Thread *thread, const int32_t *args, uint32_t argc)
{
	if (ForThisView(thread, args, argc, 1))
		Music_Play(Text(thread, args[0]).c_str());
	return false;
}

bool CallFunc_MusicStopAll(vm::Thread *thread, const int32_t *args, uint32_t argc)
{
	if (ForThisView(thread, args, argc, 0))
		Music_StopAll();
	return false;
}

bool CallFunc_MusicRemap(vm::Thread *thread, const int32_t *args, uint32_t argc)
{
	if (ForThisView(thread, args, argc, 2))
		Music_Remap(Text(thread, args[0]).c_str(), Text(thread, args[1]).c_str());
	return false;
}

// Dims the level music over fade tics, holds it and brings it back (for good
// without a hold, or with -1); a window already running is left alone.
bool CallFunc_MusicDim(vm::Thread *, const int32_t *args, uint32_t argc)
{
	if (g_musicfade.start >= leveltime || g_musicfade.end >= leveltime)
		return false;
	const int32_t fade = args[0];
	g_musicfade.start = leveltime;
	// Summed wide and held at the largest time: a long dim must not wrap into an end in the past.
	constexpr int64_t kForever = std::numeric_limits<uint32_t>::max();
	const int64_t end = argc < 2 || args[1] == -1 ? kForever : int64_t{leveltime} + 2 * int64_t{fade} + args[1];
	g_musicfade.end = static_cast<uint32_t>(std::clamp<int64_t>(end, 0, kForever));
	g_musicfade.length = fade;
	g_musicfade.restored = 0;
	return false;
}

bool CallFunc_MapWarp(vm::Thread *thread, const int32_t *args, uint32_t)
{
	if (exitcountdown == 1)
		return false;
	const std::string name = Text(thread, args[0]);
	if (name.empty())
	{
		CONS_Alert(ALERT_WARNING, "MapWarp level name was not provided.\n");
		return false;
	}
	const uint16_t map = G_MapNumber(name.c_str());
	if (map == kMapNotFound)
	{
		CONS_Alert(ALERT_WARNING, "MapWarp level %s is not valid or loaded.\n", name.c_str());
		return false;
	}
	nextmapoverride = map + 1;
	if (args[1] == 0)
		skipstats = 1;
	ExitNow();
	return false;
}

bool CallFunc_ExitLevel(vm::Thread *, const int32_t *args, uint32_t argc)
{
	if (exitcountdown == 1)
		return false;
	if (argc >= 1)
		skipstats = args[0] == 0 ? 1 : 0;
	ExitNow();
	return false;
}

bool CallFunc_StopLevelExit(vm::Thread *, const int32_t *, uint32_t)
{
	exitcountdown = 0;
	return false;
}

bool CallFunc_Freeze(vm::Thread *, const int32_t *args, uint32_t)
{
	P_SetFreezeLevel(args[0] != 0);
	return false;
}

bool CallFunc_AddBot(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::string name = Text(thread, args[0]);
	const int32_t found = name.empty() ? -1 : R_SkinAvailable(name.c_str());
	const uint8_t skin = found >= 0 && found < numskins ? static_cast<uint8_t>(found) : R_BotDefaultSkin();
	const uint8_t difficulty = static_cast<uint8_t>(std::clamp(args[1], 1, 13));
	const int32_t style = static_cast<uint32_t>(args[2]) <= 1 ? args[2] : 0;
	uint8_t slot = 0;
	thread->push(K_AddBot(skin, difficulty, style, &slot) ? slot - 1 : -1);
	return false;
}

// The podium's scene is over: the results screen comes up.
bool CallFunc_PodiumFinish(vm::Thread *, const int32_t *, uint32_t)
{
	K_FinishCeremony();
	return false;
}

namespace
{
// The print buffer's text, the buffer emptied.
std::string TakePrint(vm::Thread *thread)
{
	std::string text;
	text.swap(thread->printBuffer);
	return text;
}
} // namespace

bool CallFunc_EndPrint(vm::Thread *thread, const int32_t *, uint32_t)
{
	const std::string text = TakePrint(thread);
	if (player_t *player = GameThread(thread).info.player())
		HU_DoTitlecardCEcho(player, text.c_str(), true);
	return false;
}

bool CallFunc_EndPrintBold(vm::Thread *thread, const int32_t *, uint32_t)
{
	HU_DoTitlecardCEcho(nullptr, TakePrint(thread).c_str(), true);
	return false;
}

bool CallFunc_EndLog(vm::Thread *thread, const int32_t *, uint32_t)
{
	CONS_Printf("%s\n", TakePrint(thread).c_str());
	return false;
}

} // namespace yrvo::acs
