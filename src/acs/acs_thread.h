// The game's map-script threads: each carries its activator, who or what
// started the script (an object, a line and its side, a sector, a
// polyobject), and the era of the dialogue the script owns.
#pragma once

#include <cstdint>

#include "acs/vm/thread.h"

struct mobj_t;
struct line_t;
struct sector_t;
struct polyobj_t;
struct player_t;

namespace yrvo::acs
{

struct ThreadInfo : vm::ThreadInfo
{
	// An empty record of the running level.
	ThreadInfo();
	// A counted copy of the object, the rest copied.
	ThreadInfo(const ThreadInfo &other);
	ThreadInfo &operator=(const ThreadInfo &other);
	// Drops the object reference, only in the level that took it: an earlier
	// level's objects are gone without counting.
	~ThreadInfo() override;
	// Back to the empty record of the running level (the reference dropped).
	void release();
	void setObject(mobj_t *object);
	// The object, or null when there is none or it was removed.
	mobj_t *presentObject() const;
	// The player of a present object that is a player's.
	player_t *player() const;

	uint32_t era;
	mobj_t *mo = nullptr; // counted: set through setObject
	line_t *line = nullptr;
	uint8_t side = 0;
	sector_t *sector = nullptr;
	polyobj_t *po = nullptr;
	int32_t dialogueEra = 0;

private:
	void dropObject();
};

class Thread : public vm::Thread
{
public:
	explicit Thread(vm::Environment &env) : vm::Thread(env) {}
	// Takes the activator from info (an empty one without); the result word starts at 1.
	void start(const vm::ScriptInfo *script, const vm::Module *module, vm::MapScope *scope, const vm::ThreadInfo *info,
		const int32_t *args, std::size_t argc) override;
	// Ends the thread and drops its activator.
	void stop() override;
	const vm::ThreadInfo *getInfo() const override { return &info; }
	// The machine's thread state, then the activator as five numbers: the
	// object's save number, line, side, sector and polyobject (index + 1; 0
	// for none). A load checks them against the level's tables.
	void saveState(vm::Serial &serial) const override;
	void loadState(vm::Serial &serial) override;

	ThreadInfo info;
};

// The game's record of a thread (every thread of ACSEnv is one).
inline Thread &GameThread(vm::Thread *thread)
{
	return *static_cast<Thread *>(thread);
}

} // namespace yrvo::acs
