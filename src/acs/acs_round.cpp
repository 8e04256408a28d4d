#include "acs/acs_callfunc.h"

#include <string>

#include "acs/acs_thread.h"
#include "console/console.h"
#include "hud/hu_stuff.h"
#include "playsim/d_player.h"
#include "race/k_podium.h"

namespace yrvo::acs
{

// Stand-ins (acs): each pushes 0 for its answer and does nothing else; the dialogue, messages, music and round flow
// bring the real ones.
bool CallFunc_AddBot(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

// The podium's scene is over: the results screen comes up.
bool CallFunc_PodiumFinish(vm::Thread *, const int32_t *, uint32_t)
{
	K_FinishCeremony();
	return false;
}

// Stand-ins (acs): each does nothing and does not wait; the dialogue, messages, music and round flow bring the real
// ones.
bool CallFunc_MapWarp(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_StopLevelExit(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ExitLevel(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_MusicPlay(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_MusicStopAll(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_MusicRemap(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_Freeze(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_MusicDim(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueSetSpeaker(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueSetCustomSpeaker(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueNewText(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueWaitDismiss(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueWaitText(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_DialogueAutoDismiss(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_AddMessage(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_AddMessageForPlayer(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ClearPersistentMessages(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ClearPersistentMessageForPlayer(vm::Thread *, const int32_t *, uint32_t)
{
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
