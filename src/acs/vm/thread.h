// A running script: its module and code position, its data stack, the frames
// of the functions it called with their locals, its print buffer and what it
// waits for. The map scope owns its threads and runs them once per tic
// (MapScope::exec); everything a script does is bounded: its jumps per run
// (Environment::branchLimit), its stack, its call depth, its print buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "acs/vm/limits.h"

namespace yrvo::acs::vm
{

class Environment;
class MapScope;
class Serial;
class Module;
struct ModuleScope;
struct ScriptInfo;

// Who started a script; the game derives its record from this.
struct ThreadInfo
{
	virtual ~ThreadInfo() = default;
};

enum class ThreadState : uint8_t
{
	kRunning,    // runs when its delay is over
	kPaused,     // suspended: a plain start of its script resumes it
	kWaitScript, // until no thread of the script (waitValue) runs
	kWaitTag,    // until the environment's checkTag(waitKind, waitValue) says the wait is over
	kStopped,    // ended; the scope drops it after the pass
};

// Why a thread was killed (Environment::printKill). 1 to 4 are the published
// kinds; the rest are this machine's own.
enum class KillKind : uint32_t
{
	kOutOfBounds = 1,  // a jump or a read outside the code
	kUnknownCode = 2,  // an instruction that is not known (data: its number)
	kUnknownFunc = 3,  // a call-function or function number that is not known (data: the number)
	kBranchLimit = 4,  // the jumps of one run spent
	kStack = 5,        // the data stack over- or underflowed
	kCallDepth = 6,    // too many nested calls or their locals
	kDivideByZero = 7, // a division or modulus by zero
};

class Thread
{
public:
	explicit Thread(Environment &env) : env(env) {}
	virtual ~Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;

	// Starts the script of the module in the scope with its arguments (past
	// the script's locals they are dropped). The game's thread also takes
	// its activator from info.
	virtual void start(const ScriptInfo *script, const Module *module, MapScope *scope, const ThreadInfo *info,
		const int32_t *args, std::size_t argc);
	// Ends the thread (the scope drops it after the pass).
	virtual void stop();
	virtual const ThreadInfo *getInfo() const { return nullptr; }

	// Where it stands (acs/vm/serial.h); the game's thread adds its activator.
	// A load fills a thread of the scope that was just made.
	virtual void saveState(Serial &serial) const;
	virtual void loadState(Serial &serial);

	// Runs until the script waits, delays, suspends, ends or is killed.
	void exec();
	// The byte offset in its module of the instruction that killed the thread.
	uint32_t killLocation() const { return killAt_; }

	// What call-functions use.
	void push(int32_t value);
	// Waits on a tag: the thread stops running until checkTag(kind, tag) is true.
	void waitTag(uint32_t kind, int32_t tag);
	// The string-table entry a string value names (the thread's module's
	// strings for a number, the environment's for a one's complement), or kNoString.
	uint32_t stringEntry(int32_t value) const;
	std::string_view stringText(int32_t value) const;
	// The print buffer (BEGINPRINT empties it; the print endings read and empty it).
	std::string printBuffer;

	Environment &env;
	MapScope *scope = nullptr;
	const Module *module = nullptr; // the module of the code running now
	const ScriptInfo *script = nullptr;
	const Module *scriptModule = nullptr;
	ThreadState state = ThreadState::kStopped;
	int32_t delay = 0;
	int32_t result = 0; // SETRESULTVALUE; a result start returns it
	uint32_t waitKind = 0;
	int32_t waitValue = 0;
	uint32_t codePtr = 0; // byte offset in module's bytes

	// The function frames: the caller's place, its module and locals.
	struct Frame
	{
		const Module *module;
		uint32_t returnPtr;
		uint32_t localBase; // of the caller
		uint32_t localCount;
		bool discard; // CALLDISCARD: the result is dropped
	};
	std::vector<Frame> frames;
	std::vector<int32_t> locals; // every frame's locals, the running one last
	uint32_t localBase = 0, localCount = 0;
	int32_t stack[kMaxDataStack] = {};
	uint32_t sp = 0;

private:
	void kill(KillKind kind, uint32_t data);
	bool run(uint32_t jumps);                   // false: stopped running this tic; jumps: those taken this run already
	bool runHot(uint32_t &pc, uint32_t &jumps); // true: delayed for this tic
	ModuleScope *moduleScope();
	const ModuleScope *cachedScope_ = nullptr;
	const Module *cachedScopeModule_ = nullptr;
	uint32_t killAt_ = 0;
};

} // namespace yrvo::acs::vm
