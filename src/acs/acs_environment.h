// The game's environment of map scripts: the one instance,
// ACSEnv, over the project's script machine (acs/vm/). It names the libraries
// a module imports after the newest lump of that name in an archive's "ACS/"
// folder and reads a module's bytes from its lump or its map's BEHAVIOR lump.
#pragma once

#include <string_view>

#include "acs/vm/environment.h"

namespace yrvo::acs
{

class Environment : public vm::Environment
{
public:
	// Global scope 0, created and active.
	Environment();

	// The string-table entry of the text and the newest lump of that name in
	// "ACS/" (all ones when there is none, or the name is longer than
	// vm::kMaxNameLength).
	vm::ModuleName getModuleName(std::string_view text) override;
	// Its steps: a missing lump warns; a lump that is not a map is
	// read directly; a map's BEHAVIOR lump is looked for; no bytes are
	// ignored; bytes the reader refuses are reported ("Failed to load ACS
	// module '%s': %s") and raise a ReadError "failed import".
	void loadModule(vm::Module &module) override;
	// Everything back to the state after construction.
	void reset() override;

	// The scopes the game uses: global 0 > hub 0 > map 0.
	vm::GlobalScope &globalScope() { return getGlobalScope(0); }
	vm::HubScope &hubScope() { return getGlobalScope(0).getHubScope(0); }
	vm::MapScope &mapScope() { return getGlobalScope(0).getHubScope(0).getMapScope(0); }
};

} // namespace yrvo::acs

// The one environment, made before the game starts; ACS_Reset puts it back.
extern yrvo::acs::Environment ACSEnv;
