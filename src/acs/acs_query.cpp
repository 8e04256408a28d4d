#include "acs/acs_callfunc.h"

namespace yrvo::acs
{

// Stand-ins (acs): each pushes 0 for its answer and does nothing else; the game and player queries bring the real ones.
bool CallFunc_Random(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerCount(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GameType(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GameSpeed(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_Timer(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_IsNetworkGame(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerTeam(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerRings(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerScore(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerNumber(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_ActivatorTID(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_strcmp(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_strcasecmp(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_HaveUnlockableTrigger(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_HaveUnlockable(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerSkin(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetObjectDye(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerEmeralds(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerLap(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_LowestLap(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_EncoreMode(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PrisonBreak(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_TimeAttack(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GrandPrix(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetGrabbedSprayCan(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerBot(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PositionStart(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_FreePlay(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_CheckTutorialChallenge(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerLosing(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PlayerExiting(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_PodiumPosition(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

} // namespace yrvo::acs
