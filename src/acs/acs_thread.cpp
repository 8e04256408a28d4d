/*
 * Ties a thread's activator to the level it was taken in. The object pointer counts only while era
 * equals thinker_era; under another era it is cleared without P_SetTarget2 and presentObject gives
 * null. Thread::start copies the starter's record into the thread, and Thread::stop releases it.
 */
#include "acs/acs_thread.h"

#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace yrvo::acs
{

ThreadInfo::ThreadInfo() : era(thinker_era) {}

// The member defaults leave mo null, so the assignment finds no reference to drop.
ThreadInfo::ThreadInfo(const ThreadInfo &other) : vm::ThreadInfo(other), era(thinker_era)
{
	*this = other;
}

ThreadInfo &ThreadInfo::operator=(const ThreadInfo &other)
{
	if (this == &other)
		return *this;
	dropObject();
	era = thinker_era;
	// An object of an earlier era is left out of the copy.
	setObject(other.era == thinker_era ? other.mo : nullptr);
	line = other.line;
	side = other.side;
	sector = other.sector;
	po = other.po;
	dialogueEra = other.dialogueEra;
	return *this;
}

ThreadInfo::~ThreadInfo()
{
	dropObject();
}

void ThreadInfo::dropObject()
{
	if (era == thinker_era)
		P_SetTarget2(&mo, static_cast<mobj_t *>(nullptr));
	mo = nullptr;
}

void ThreadInfo::release()
{
	dropObject();
	era = thinker_era;
	line = nullptr;
	side = 0;
	sector = nullptr;
	po = nullptr;
	dialogueEra = 0;
}

void ThreadInfo::setObject(mobj_t *object)
{
	if (era != thinker_era)
	{
		// P_SetTarget2 gets the old pointer too, so a stale one is nulled first.
		mo = nullptr;
		era = thinker_era;
	}
	P_SetTarget2(&mo, object);
}

mobj_t *ThreadInfo::presentObject() const
{
	return era == thinker_era && !P_MobjWasRemoved(mo) ? mo : nullptr;
}

player_t *ThreadInfo::player() const
{
	const mobj_t *object = presentObject();
	return object ? object->player : nullptr;
}

void Thread::start(const vm::ScriptInfo *script, const vm::Module *module, vm::MapScope *scope,
	const vm::ThreadInfo *startInfo, const int32_t *args, std::size_t argc)
{
	vm::Thread::start(script, module, scope, startInfo, args, argc);
	if (startInfo)
		info = *static_cast<const ThreadInfo *>(startInfo);
	else
		info.release();
	result = 1;
}

void Thread::stop()
{
	vm::Thread::stop();
	info.release();
}

} // namespace yrvo::acs
