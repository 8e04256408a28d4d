/*
 * Runs map scripts through a tree of scopes: the environment owns global scopes, these own hub
 * scopes, these own map scopes, and a map scope owns its threads and the variable values of its
 * modules. Environment::exec walks down the tree past inactive scopes, and MapScope::exec runs the
 * threads whose wait and delay are over. The script starts share startThread, which applies the
 * thread limit and appends the thread, so a pass under way still reaches it. Scopes hold bare
 * pointers to the cached modules, so they must be destroyed before them.
 */
#include "acs/vm/environment.h"

#include <algorithm>

#include "acs/vm/error.h"

namespace yrvo::acs::vm
{

void SparseArray::set(uint32_t index, int32_t value)
{
	// Since get answers 0 for a missing index, storing 0 erases the element: after set(5, 7) and
	// set(5, 0), count() no longer includes index 5.
	if (value == 0)
		values_.erase(index);
	else
		values_[index] = value;
}

// ----------------------------------------------------------------- global scope

HubScope &GlobalScope::getHubScope(uint32_t hubnumber)
{
	// The lookup itself creates a null slot for a new number, filled just below. The new scope is
	// inactive, so exec passes it by until its active flag is set.
	std::unique_ptr<HubScope> &hub = hubs_[hubnumber];
	if (!hub)
		hub = std::make_unique<HubScope>(*this, hubnumber);
	return *hub;
}

HubScope *GlobalScope::findHubScope(uint32_t hubnumber) const
{
	const auto it = hubs_.find(hubnumber);
	return it == hubs_.end() ? nullptr : it->second.get();
}

void GlobalScope::exec()
{
	if (active)
		for (auto &[n, hub] : hubs_)
			hub->exec();
}

bool GlobalScope::hasActiveThread() const
{
	if (active)
		for (const auto &[n, hub] : hubs_)
			if (hub->hasActiveThread())
				return true;
	return false;
}

void GlobalScope::reset()
{
	// Hub scopes are reset but stay in hubs_, so references to them remain valid.
	for (auto &[n, hub] : hubs_)
		hub->reset();
	std::fill(std::begin(variables), std::end(variables), 0);
	for (SparseArray &array : arrays)
		array.clear();
	active = false;
}

// ----------------------------------------------------------------- hub scope

MapScope &HubScope::getMapScope(uint32_t mapnumber)
{
	std::unique_ptr<MapScope> &map = maps_[mapnumber];
	if (!map)
		map = std::make_unique<MapScope>(*this, mapnumber);
	return *map;
}

MapScope *HubScope::findMapScope(uint32_t mapnumber) const
{
	const auto it = maps_.find(mapnumber);
	return it == maps_.end() ? nullptr : it->second.get();
}

void HubScope::exec()
{
	if (active)
		for (auto &[n, map] : maps_)
			if (map->active)
				map->exec();
}

bool HubScope::hasActiveThread() const
{
	if (active)
		for (const auto &[n, map] : maps_)
			if (map->active && map->hasActiveThread())
				return true;
	return false;
}

void HubScope::reset()
{
	// The map scopes in maps_ are not touched here: their threads and modules stay, but exec no
	// longer reaches them while the hub is inactive.
	std::fill(std::begin(variables), std::end(variables), 0);
	for (SparseArray &array : arrays)
		array.clear();
	active = false;
}

// ----------------------------------------------------------------- map scope

void MapScope::addModule(Module *module)
{
	// A module already present ends the recursion, which is what stops an import cycle.
	if (!module || findModuleScope(module))
		return;
	ModuleScope scope;
	scope.module = module;
	scope.variables.resize(module->variables.size());
	for (std::size_t i = 0; i < module->variables.size(); i++)
		scope.variables[i] = module->variables[i].value;
	for (const MapArray &array : module->arrays)
	{
		// Arrays are indexed by map variable number, so numbers without an array leave empty
		// vectors: a lone array numbered 3 makes four entries, 0 to 2 empty.
		if (scope.arrays.size() <= array.number)
			scope.arrays.resize(array.number + 1);
		std::vector<int32_t> &values = scope.arrays[array.number];
		// Elements without a stored initial value start at 0.
		values.assign(array.size, 0);
		std::copy(array.values.begin(), array.values.end(), values.begin());
	}
	// The scope is stored before the libraries are visited, so a library importing this module
	// finds it. If A imports B and C, and B imports A, the order is A, B, C.
	modules_.push_back(std::move(scope));
	for (Module *library : module->libraries)
		addModule(library);
}

void MapScope::addModules(std::span<Module *const> modules)
{
	for (Module *module : modules)
		addModule(module);
}

void MapScope::reset()
{
	// A thread may reset its own scope (through a line special): it ends
	// with the others but lives until its pass is over.
	for (std::unique_ptr<Thread> &thread : threads_)
	{
		thread->stop();
		if (executing_)
			ended_.push_back(std::move(thread));
	}
	// Emptying the list also ends the loop of a running pass, whose index is now past the size.
	threads_.clear();
	modules_.clear();
	active = false;
}

ScriptRef MapScope::findScriptRef(int32_t scriptnumber) const
{
	// The first match wins, so a script in an earlier module hides one with the same number in a
	// later one.
	for (const ModuleScope &scope : modules_)
		if (const ScriptInfo *script = scope.module->findScript(scriptnumber))
			return {scope.module, script};
	return {};
}

ScriptRef MapScope::findScriptRefByName(uint32_t name) const
{
	for (const ModuleScope &scope : modules_)
		if (const ScriptInfo *script = scope.module->findScriptByName(name))
			return {scope.module, script};
	return {};
}

Thread *MapScope::findThread(const ScriptInfo *script) const
{
	// Forced starts can give a script several threads; this finds the oldest that has not ended,
	// paused ones included.
	for (const std::unique_ptr<Thread> &thread : threads_)
		if (thread->script == script && thread->state != ThreadState::kStopped)
			return thread.get();
	return nullptr;
}

bool MapScope::scriptRunning(const ScriptInfo *script) const
{
	return script && findThread(script);
}

Thread *MapScope::startThread(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	if (!script)
		return nullptr;
	// Stopped threads can stay listed until a pass ends, so they are left out of the count against
	// the limit.
	std::size_t live = 0;
	for (const std::unique_ptr<Thread> &thread : threads_)
		live += thread->state != ThreadState::kStopped;
	if (live >= kMaxThreads)
	{
		hub.global.env.printThreadLimit(script);
		return nullptr;
	}
	std::unique_ptr<Thread> thread = hub.global.env.allocThread();
	thread->start(script.script, script.module, this, info, args, argc);
	threads_.push_back(std::move(thread));
	// The list owns threads by pointer, so this address stays good when the vector grows.
	return threads_.back().get();
}

bool MapScope::scriptStart(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	if (!script)
		return false;
	if (Thread *running = findThread(script.script))
	{
		if (running->state != ThreadState::kPaused)
			return false;
		// The resumed thread keeps its own activator and arguments; info and args go unused. Its
		// remaining delay still counts, but a script or tag wait it was paused in is not taken up
		// again.
		running->state = ThreadState::kRunning;
		return true;
	}
	return startThread(script, info, args, argc) != nullptr;
}

bool MapScope::scriptStartForced(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	return startThread(script, info, args, argc) != nullptr;
}

int32_t MapScope::scriptStartResult(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	Thread *thread = startThread(script, info, args, argc);
	if (!thread)
		return 0;
	thread->exec();
	// The result is read before the erase below, which destroys the thread. A thread that only
	// waits stays listed, and later passes carry it on.
	const int32_t result = thread->result;
	// Outside a pass the ended thread is taken away at once: a pass runs only
	// while some thread is active, so starts like this one would pile up.
	if (!executing_ && thread->state == ThreadState::kStopped)
		std::erase_if(threads_, [thread](const std::unique_ptr<Thread> &t) { return t.get() == thread; });
	return result;
}

void MapScope::startType(uint32_t type, bool forced, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	// A refused start does not end the loop; the remaining scripts of the type are still tried.
	for (const ModuleScope &scope : modules_)
		for (const ScriptInfo &script : scope.module->scripts)
			if (script.type == type)
			{
				const ScriptRef ref{scope.module, &script};
				if (forced)
					scriptStartForced(ref, info, args, argc);
				else
					scriptStart(ref, info, args, argc);
			}
}

void MapScope::scriptStartType(uint32_t type, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	startType(type, false, info, args, argc);
}

void MapScope::scriptStartTypeForced(uint32_t type, const ThreadInfo *info, const int32_t *args, std::size_t argc)
{
	startType(type, true, info, args, argc);
}

bool MapScope::scriptPause(ScriptRef script)
{
	bool any = false;
	for (const std::unique_ptr<Thread> &thread : threads_)
		if (script && thread->script == script.script && thread->state != ThreadState::kStopped)
		{
			// This overwrites whatever state the thread was in, waits included; exec then skips it
			// until a plain start resumes it.
			thread->state = ThreadState::kPaused;
			any = true;
		}
	return any;
}

bool MapScope::scriptStop(ScriptRef script)
{
	bool any = false;
	for (const std::unique_ptr<Thread> &thread : threads_)
		if (script && thread->script == script.script && thread->state != ThreadState::kStopped)
		{
			// The thread is only marked as ended and stays in the list, because a pass may be
			// walking it; the sweep in exec removes it.
			thread->stop();
			any = true;
		}
	return any;
}

namespace
{
// Whether a waiting thread may run again.
bool WaitOver(const MapScope &scope, Thread &thread)
{
	switch (thread.state)
	{
	case ThreadState::kRunning: return true;
	// A number that no module has gives a null script, which counts as not running, so the wait
	// ends at once.
	case ThreadState::kWaitScript: return !scope.scriptRunning(scope.findScriptRef(thread.waitValue).script);
	case ThreadState::kWaitTag: return thread.env.checkTag(thread.waitKind, thread.waitValue);
	default: return false;
	}
}
} // namespace

void MapScope::exec()
{
	// A script can lead back into this method. Only the outermost pass may remove threads, or the
	// indexes of the pass around it would shift.
	const bool outer = !executing_;
	executing_ = true;
	// By index: threads started meanwhile are appended, and run in this pass.
	for (std::size_t i = 0; i < threads_.size(); i++)
	{
		Thread &thread = *threads_[i];
		if (!WaitOver(*this, thread))
			continue;
		thread.state = ThreadState::kRunning;
		// The delay counts passes, this one included: with delay 3 the thread is skipped at 2 and
		// at 1, then runs in the third pass as it reaches 0.
		if (thread.delay > 0 && --thread.delay > 0)
			continue;
		thread.exec();
	}
	if (!outer)
		return;
	executing_ = false;
	std::erase_if(threads_,
		[](const std::unique_ptr<Thread> &thread) { return thread->state == ThreadState::kStopped; });
	ended_.clear();
}

bool MapScope::hasActiveThread() const
{
	// Threads that wait or sit out a delay count as active, so passes go on until their time
	// comes.
	for (const std::unique_ptr<Thread> &thread : threads_)
		if (thread->state != ThreadState::kPaused && thread->state != ThreadState::kStopped)
			return true;
	return false;
}

ModuleScope *MapScope::findModuleScope(const Module *module)
{
	// The pointer leads into modules_, so adding a module or resetting the scope can invalidate
	// it.
	for (ModuleScope &scope : modules_)
		if (scope.module == module)
			return &scope;
	return nullptr;
}

uint32_t MapScope::getString(int32_t value, const Module *module) const
{
	if (value < 0)
	{
		// For example, -1 gives index 0 and -3 gives index 2. An index the table does not hold
		// becomes kNoString.
		const uint32_t index = ~static_cast<uint32_t>(value);
		return hub.global.env.strings.contains(index) ? index : kNoString;
	}
	return module ? module->string(static_cast<uint32_t>(value)) : kNoString;
}

uint32_t MapScope::getString(int32_t value) const
{
	// Without modules, values from 0 up give kNoString, while negative ones still reach the
	// environment's strings.
	return getString(value, modules_.empty() ? nullptr : modules_.front().module);
}

std::string_view MapScope::getText(int32_t value) const
{
	const uint32_t index = getString(value);
	return index == kNoString ? std::string_view() : hub.global.env.strings.text(index);
}

const ScriptInfo *MapScope::findScript(int32_t scriptnumber) const
{
	for (const ModuleScope &scope : modules_)
		if (const ScriptInfo *script = scope.module->findScript(scriptnumber))
			return script;
	return nullptr;
}

const ScriptInfo *MapScope::findScriptByName(uint32_t name) const
{
	for (const ModuleScope &scope : modules_)
		if (const ScriptInfo *script = scope.module->findScriptByName(name))
			return script;
	return nullptr;
}

// ----------------------------------------------------------------- environment

Environment::Environment() = default;

Environment::~Environment()
{
	// The scopes point at the modules.
	globals_.clear();
	modules_.clear();
}

Module *Environment::findModule(const ModuleName &name) const
{
	const auto it = modules_.find(name);
	return it == modules_.end() ? nullptr : it->second.get();
}

Module *Environment::getModule(const ModuleName &name)
{
	// The slot is entered before loading, so a nested request for the same name meets this module
	// with loading set instead of starting over.
	std::unique_ptr<Module> &slot = modules_[name];
	if (!slot)
		slot = std::make_unique<Module>(*this, name);
	Module *module = slot.get();
	if (module->loaded || module->loading)
		return module;
	// loadDepth_ counts the loads now nested in each other, so a long row of imports side by side
	// does not reach the limit.
	if (loadDepth_ >= kMaxImportDepth)
		throw ReadError("import chain deeper than " + std::to_string(kMaxImportDepth) + " modules");
	module->loading = true;
	loadDepth_++;
	try
	{
		loadModule(*module);
	}
	catch (...)
	{
		// The depth must drop on this path too, or each failed load would use up some of the limit
		// for good.
		loadDepth_--;
		module->clear();
		throw;
	}
	loadDepth_--;
	module->loading = false;
	module->loaded = true;
	return module;
}

ModuleName Environment::getModuleName(std::string_view text)
{
	return {strings.intern(text), 0xFFFFFFFFu};
}

Environment::ScriptType Environment::getScriptTypeACS0(uint32_t number) const
{
	// Script 4012 becomes type 4, number 12; script 12 becomes type 0, number 12.
	return {number / 1000, static_cast<int32_t>(number % 1000)};
}

GlobalScope &Environment::getGlobalScope(uint32_t number)
{
	std::unique_ptr<GlobalScope> &global = globals_[number];
	if (!global)
		global = std::make_unique<GlobalScope>(*this, number);
	return *global;
}

GlobalScope *Environment::findGlobalScope(uint32_t number) const
{
	const auto it = globals_.find(number);
	return it == globals_.end() ? nullptr : it->second.get();
}

uint32_t Environment::addCallFunc(CallFunc func)
{
	callFuncs_.push_back(func);
	// The index is the function's place in the list. Bindings store it, so the order of entries
	// must not change afterwards.
	return static_cast<uint32_t>(callFuncs_.size() - 1);
}

void Environment::addCodeDataACS0(uint32_t code, std::string_view operands, uint32_t stackArgs, uint32_t func)
{
	codeData_[code] = CodeData{std::string(operands), stackArgs, func};
}

void Environment::addFuncDataACS0(uint32_t number, uint32_t func)
{
	funcData_[number] = func;
}

const CodeData *Environment::findCodeData(uint32_t code) const
{
	const auto it = codeData_.find(code);
	return it == codeData_.end() ? nullptr : &it->second;
}

CallFunc Environment::findFuncData(uint32_t number) const
{
	const auto it = funcData_.find(number);
	// An unbound number and an index outside the list both give null.
	return it == funcData_.end() ? nullptr : callFunc(it->second);
}

void Environment::exec()
{
	for (auto &[n, global] : globals_)
		global->exec();
}

bool Environment::hasActiveThread() const
{
	for (const auto &[n, global] : globals_)
		if (global->hasActiveThread())
			return true;
	return false;
}

bool Environment::checkTag(uint32_t, int32_t)
{
	return true;
}

int32_t Environment::callSpecImpl(Thread *, int32_t, const int32_t *, uint32_t)
{
	return 0;
}

void Environment::printKill(Thread *, uint32_t, uint32_t) {}

void Environment::printThreadLimit(const ScriptRef &) {}

std::unique_ptr<Thread> Environment::allocThread()
{
	return std::make_unique<Thread>(*this);
}

void Environment::reset()
{
	for (auto &[n, global] : globals_)
		global->reset();
	// Scopes go before the modules they point at. The function list and its bindings are kept, so
	// functions entered earlier still serve modules loaded after a reset.
	globals_.clear();
	modules_.clear();
	strings.clear();
	loadDepth_ = 0;
}

} // namespace yrvo::acs::vm
