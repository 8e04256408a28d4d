#include "acs/acs_callfunc.h"

namespace yrvo::acs
{

// Stand-ins (acs): each pushes 0 for its answer and does nothing else; the object counts bring the real ones.
bool CallFunc_ThingCount(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_CountEnemies(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

bool CallFunc_CountPushables(vm::Thread *thread, const int32_t *, uint32_t)
{
	thread->push(0);
	return false;
}

} // namespace yrvo::acs
