#include "acs/acs_callfunc.h"

namespace yrvo::acs
{

// Stand-ins (acs): each pushes 0 for its answer and does nothing else; the property reads and writes bring the real
// ones.
bool CallFunc_GetLineProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetLineUserProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetSectorProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetSectorUserProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetSideProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetSideUserProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetThingProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_GetThingUserProperty(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

// Stand-ins (acs): each does nothing and does not wait; the property reads and writes bring the real ones.
bool CallFunc_SetLineProperty(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetSectorProperty(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetSideProperty(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

bool CallFunc_SetThingProperty(vm::Thread *, const int32_t *, uint32_t)
{
	return false;
}

} // namespace yrvo::acs
