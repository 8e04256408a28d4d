#include "acs/acs_callfunc.h"

namespace yrvo::acs
{

// Stand-ins (acs): each pushes 0 for its answer and does nothing else; the map changes, sounds and waits bring the real
// ones.
bool CallFunc_LineSide(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

// Stand-ins (acs): each does nothing and does not wait; the map changes, sounds and waits bring the real ones.
bool CallFunc_TagWait(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_PolyWait(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ChangeFloor(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ChangeCeiling(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ClearLineSpecial(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SectorSound(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_AmbientSound(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetLineTexture(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetLineSpecial(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_ThingSound(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_CameraWait(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetLineRenderStyle(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

} // namespace yrvo::acs
