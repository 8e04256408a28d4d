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
#include <string_view>
#include <vector>

#include "acs/vm/limits.h"
#include "acs/vm/module.h"
#include "acs/vm/strings.h"

namespace yrvo::acs::vm
{

class Environment;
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
	// Drops the modules with their variables and arrays and marks it inactive.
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

	HubScope &hub;
	const uint32_t number;
	bool active = false;

private:
	void addModule(Module *module);
	std::vector<ModuleScope> modules_;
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

	// Everything back to the state after construction: no modules, no
	// strings, every scope reset and inactive.
	virtual void reset();

	StringTable strings;

private:
	std::map<ModuleName, std::unique_ptr<Module>> modules_;
	std::map<uint32_t, std::unique_ptr<GlobalScope>> globals_;
	uint32_t loadDepth_ = 0;
};

} // namespace yrvo::acs::vm
