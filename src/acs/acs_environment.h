// The game's environment of map scripts: the one instance,
// ACSEnv, over the project's script machine (acs/vm/). It names the libraries
// a module imports after the newest lump of that name in an archive's "ACS/"
// folder and reads a module's bytes from its lump or its map's BEHAVIOR lump.
#pragma once

#include <memory>
#include <string>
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

	// Whether a thread's wait on a tag is over: kind 0 a polyobject, 1 the
	// movers of a tag's sectors, 2 a camera, 3 the dialogue; any other kind
	// is over at once.
	bool checkTag(uint32_t kind, int32_t tag) override;
	// A script's line special: the first two words also as texts (none for
	// a word that names no string), the thread's activator; answers 1.
	int32_t callSpecImpl(vm::Thread *thread, int32_t special, const int32_t *args, uint32_t argc) override;
	// The console report of a killed thread.
	void printKill(vm::Thread *thread, uint32_t kind, uint32_t data) override;
	void printThreadLimit(const vm::ScriptRef &script) override;
	std::unique_ptr<vm::Thread> allocThread() override;
	// The script's name, or its number when it has none.
	std::string scriptTitle(const vm::Thread &thread) const;

	// The scopes the game uses: global 0 > hub 0 > map 0.
	vm::GlobalScope &globalScope() { return getGlobalScope(0); }
	vm::HubScope &hubScope() { return getGlobalScope(0).getHubScope(0); }
	vm::MapScope &mapScope() { return getGlobalScope(0).getHubScope(0).getMapScope(0); }
};

// A text as the string value scripts hold: its entry in the environment's
// table, as a one's complement (null is the empty text).
int32_t StringValue(const char *text);

} // namespace yrvo::acs

// The one environment, made before the game starts; ACS_Reset puts it back.
extern yrvo::acs::Environment ACSEnv;
