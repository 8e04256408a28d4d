#include "acs/vm/environment.h"

#include <algorithm>

#include "acs/vm/error.h"

namespace yrvo::acs::vm
{

void SparseArray::set(uint32_t index, int32_t value)
{
	if (value == 0)
		values_.erase(index);
	else
		values_[index] = value;
}

// ----------------------------------------------------------------- global scope

HubScope &GlobalScope::getHubScope(uint32_t hubnumber)
{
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

void GlobalScope::reset()
{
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

void HubScope::reset()
{
	std::fill(std::begin(variables), std::end(variables), 0);
	for (SparseArray &array : arrays)
		array.clear();
	active = false;
}

// ----------------------------------------------------------------- map scope

void MapScope::addModule(Module *module)
{
	if (!module || findModuleScope(module))
		return;
	ModuleScope scope;
	scope.module = module;
	scope.variables.resize(module->variables.size());
	for (std::size_t i = 0; i < module->variables.size(); i++)
		scope.variables[i] = module->variables[i].value;
	for (const MapArray &array : module->arrays)
	{
		if (scope.arrays.size() <= array.number)
			scope.arrays.resize(array.number + 1);
		std::vector<int32_t> &values = scope.arrays[array.number];
		values.assign(array.size, 0);
		std::copy(array.values.begin(), array.values.end(), values.begin());
	}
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
	modules_.clear();
	active = false;
}

ModuleScope *MapScope::findModuleScope(const Module *module)
{
	for (ModuleScope &scope : modules_)
		if (scope.module == module)
			return &scope;
	return nullptr;
}

uint32_t MapScope::getString(int32_t value, const Module *module) const
{
	if (value < 0)
	{
		const uint32_t index = ~static_cast<uint32_t>(value);
		return hub.global.env.strings.contains(index) ? index : kNoString;
	}
	return module ? module->string(static_cast<uint32_t>(value)) : kNoString;
}

uint32_t MapScope::getString(int32_t value) const
{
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
	std::unique_ptr<Module> &slot = modules_[name];
	if (!slot)
		slot = std::make_unique<Module>(*this, name);
	Module *module = slot.get();
	if (module->loaded || module->loading)
		return module;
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

void Environment::reset()
{
	for (auto &[n, global] : globals_)
		global->reset();
	globals_.clear();
	modules_.clear();
	strings.clear();
	loadDepth_ = 0;
}

} // namespace yrvo::acs::vm
