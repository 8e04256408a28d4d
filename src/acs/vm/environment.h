// The environment of map scripts: the string table, the module cache and the
// scopes (global > hub > map, each numbered) with their variables and arrays.
// The game derives its environment from this class and gives it the module
// names and bytes (getModuleName, loadModule).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acs/vm/limits.h"
#include "acs/vm/module.h"
#include "acs/vm/serial.h"
#include "acs/vm/strings.h"
#include "acs/vm/thread.h"

namespace yrvo::acs::vm
{

class Environment;

// A game function a script calls (an instruction registered to it, or a
// call-function number): the thread, its argument words and their count.
// It pushes exactly one word when it has a result and answers true only when
// the thread must stop running for this tic (it now waits).
using CallFunc = bool (*)(Thread *thread, const int32_t *args, uint32_t argc);

// An instruction bound to a call-function: the immediates that follow it
// (W a word, B a byte in compressed code, S: the preceding word is a module
// string) and the count of arguments it takes from the data stack.
struct CodeData
{
	std::string operands;
	uint32_t stackArgs = 0;
	uint32_t func = 0; // call-function index
};

// A script and the module that holds it.
struct ScriptRef
{
	const Module *module = nullptr;
	const ScriptInfo *script = nullptr;
	explicit operator bool() const { return script != nullptr; }
};
class HubScope;
class MapScope;

// An array of a hub or global scope: any index, only the set elements kept.
class SparseArray
{
public:
	int32_t get(uint32_t index) const
	{
		const auto it = values_.find(index);
		return it == values_.end() ? 0 : it->second;
	}
	void set(uint32_t index, int32_t value);
	std::size_t count() const { return values_.size(); }
	const std::map<uint32_t, int32_t> &values() const { return values_; }
	void clear() { values_.clear(); }

private:
	std::map<uint32_t, int32_t> values_;
};

// A module's variables and arrays inside a map scope.
struct ModuleScope
{
	const Module *module = nullptr;
	std::vector<int32_t> variables;           // by map variable number
	std::vector<std::vector<int32_t>> arrays; // by map variable number; empty when none
};

class GlobalScope
{
public:
	GlobalScope(Environment &env, uint32_t number) : env(env), number(number) {}
	HubScope &getHubScope(uint32_t number);
	HubScope *findHubScope(uint32_t number) const;
	// Clears the variables and arrays and resets every hub scope.
	void reset();
	// The threads of the active hub scopes' active map scopes.
	void exec();
	bool hasActiveThread() const;
	// Its variables, arrays and hub scopes (acs/vm/serial.h); a load adds to a reset scope.
	void saveState(Serial &serial) const;
	void loadState(Serial &serial);

	Environment &env;
	const uint32_t number;
	bool active = false;
	int32_t variables[kGlobalVariables] = {};
	SparseArray arrays[kGlobalArrays];

private:
	std::map<uint32_t, std::unique_ptr<HubScope>> hubs_;
};

class HubScope
{
public:
	HubScope(GlobalScope &global, uint32_t number) : global(global), number(number) {}
	MapScope &getMapScope(uint32_t number);
	MapScope *findMapScope(uint32_t number) const;
	// Clears the hub's variables and arrays and marks it inactive.
	void reset();
	void exec();
	bool hasActiveThread() const;
	void saveState(Serial &serial) const;
	void loadState(Serial &serial);

	GlobalScope &global;
	const uint32_t number;
	bool active = false;
	int32_t variables[kHubVariables] = {};
	SparseArray arrays[kHubArrays];

private:
	std::map<uint32_t, std::unique_ptr<MapScope>> maps_;
};

class MapScope
{
public:
	MapScope(HubScope &hub, uint32_t number) : hub(hub), number(number) {}
	// Adds the modules and, after each, the libraries it imports (each module
	// once), with their variables and arrays at their initial values.
	void addModules(std::span<Module *const> modules);
	// Ends every thread, drops the modules with their variables and arrays
	// and marks it inactive.
	void reset();

	// The text of an ACS string value: a string of the scope's first module
	// (its index), an environment string (one's complement of its index), or
	// none (kNoString).
	uint32_t getString(int32_t value) const;
	uint32_t getString(int32_t value, const Module *module) const;
	std::string_view getText(int32_t value) const;

	// The script of that number or name string in the scope's modules (the
	// first module first); null when none.
	const ScriptInfo *findScript(int32_t number) const;
	const ScriptInfo *findScriptByName(uint32_t name) const;

	ModuleScope *findModuleScope(const Module *module);
	const std::vector<ModuleScope> &modules() const { return modules_; }

	// Scripts with their modules; a numbered script is never found by name
	// and the other way round.
	ScriptRef findScriptRef(int32_t number) const;
	ScriptRef findScriptRefByName(uint32_t name) const;

	// Starts: plain (false when a thread of the script runs already; a
	// paused one is resumed instead), forced (a new thread always), result
	// (a new thread run at once until it first stops: its result word, 0
	// when it could not start). A start past kMaxThreads fails.
	bool scriptStart(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	bool scriptStartForced(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	int32_t scriptStartResult(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	// The scripts of a start type in module order, plain or forced.
	void scriptStartType(uint32_t type, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	void scriptStartTypeForced(uint32_t type, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	// Pauses or stops the script's threads; false when none runs.
	bool scriptPause(ScriptRef script);
	bool scriptStop(ScriptRef script);
	// Whether a thread of the script has not ended.
	bool scriptRunning(const ScriptInfo *script) const;

	// Runs every thread once, in start order; a thread started meanwhile
	// joins the end and runs in the same pass.
	void exec();
	bool hasActiveThread() const;
	const std::vector<std::unique_ptr<Thread>> &threads() const { return threads_; }
	// Its module scopes and the threads that have not ended; a load replaces them.
	void saveState(Serial &serial) const;
	void loadState(Serial &serial);

	HubScope &hub;
	const uint32_t number;
	bool active = false;

private:
	void addModule(Module *module);
	void loadModuleScope(Serial &serial);
	void loadThread(Serial &serial);
	Thread *startThread(ScriptRef script, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	Thread *findThread(const ScriptInfo *script) const;
	void startType(uint32_t type, bool forced, const ThreadInfo *info, const int32_t *args, std::size_t argc);
	std::vector<ModuleScope> modules_;
	std::vector<std::unique_ptr<Thread>> threads_;
	std::vector<std::unique_ptr<Thread>> ended_; // dropped while their pass runs
	bool executing_ = false;
};

class Environment
{
public:
	Environment();
	virtual ~Environment();
	Environment(const Environment &) = delete;
	Environment &operator=(const Environment &) = delete;

	// The module of that name, loaded (through loadModule) the first time it
	// is asked for; a module that is being loaded is returned as it is, so an
	// import cycle loads each module once. Raises ReadError when the module is
	// refused or the import chain grows past kMaxImportDepth.
	Module *getModule(const ModuleName &name);
	Module *findModule(const ModuleName &name) const;
	std::size_t moduleCount() const { return modules_.size(); }

	// The name of a library a module imports; this default finds no lump.
	virtual ModuleName getModuleName(std::string_view text);
	// Gives the module its bytes (Module::readBytecode), or leaves it empty.
	virtual void loadModule(Module &module) = 0;

	// Script types: an ACS0 script number n is type n / 1000, number n % 1000;
	// an ACSE type is used as stored.
	struct ScriptType
	{
		uint32_t type;
		int32_t number;
	};
	virtual ScriptType getScriptTypeACS0(uint32_t number) const;
	virtual uint32_t getScriptTypeACSE(uint32_t type) const { return type; }

	GlobalScope &getGlobalScope(uint32_t number);
	GlobalScope *findGlobalScope(uint32_t number) const;

	// The game's functions: entered once, then bound to instruction
	// numbers or call-function numbers (a later binding replaces one).
	uint32_t addCallFunc(CallFunc func);
	void addCodeDataACS0(uint32_t code, std::string_view operands, uint32_t stackArgs, uint32_t func);
	void addFuncDataACS0(uint32_t number, uint32_t func);
	const CodeData *findCodeData(uint32_t code) const;
	CallFunc findFuncData(uint32_t number) const;
	CallFunc callFunc(uint32_t index) const { return index < callFuncs_.size() ? callFuncs_[index] : nullptr; }

	// Runs the threads of every active map scope once; whether any thread
	// would run (not paused).
	void exec();
	bool hasActiveThread() const;

	// What the game decides: whether a wait on a tag is over (default:
	// always), a line special a script calls, a killed thread's report, a
	// start refused past kMaxThreads, and the thread objects.
	virtual bool checkTag(uint32_t kind, int32_t tag);
	virtual int32_t callSpecImpl(Thread *thread, int32_t special, const int32_t *args, uint32_t argc);
	virtual void printKill(Thread *thread, uint32_t kind, uint32_t data);
	virtual void printThreadLimit(const ScriptRef &script);
	virtual std::unique_ptr<Thread> allocThread();

	// The jumps one thread may take in one run; the next one kills it.
	uint32_t branchLimit = kBranchLimit;

	// Everything back to the state after construction: no modules, no
	// strings, every scope reset and inactive.
	virtual void reset();
	// The whole state (acs/vm/serial.h). A load resets first and raises
	// SerialError for data it refuses; the caller resets again then.
	void saveState(Serial &serial) const;
	void loadState(Serial &serial);

	StringTable strings;

private:
	void saveStrings(Serial &serial) const;
	void loadStrings(Serial &serial);
	void saveModules(Serial &serial) const;
	void loadModules(Serial &serial);
	std::map<ModuleName, std::unique_ptr<Module>> modules_;
	std::map<uint32_t, std::unique_ptr<GlobalScope>> globals_;
	uint32_t loadDepth_ = 0;
	std::vector<CallFunc> callFuncs_;
	std::map<uint32_t, CodeData> codeData_;
	std::map<uint32_t, uint32_t> funcData_;
};

} // namespace yrvo::acs::vm
