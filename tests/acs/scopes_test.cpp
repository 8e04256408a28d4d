// Scopes: global 0 > hub 0 > map 0, their variables and arrays (hub and
// global arrays sparse), active flags and resets; a map scope's modules with
// their map variables and arrays at their initial values; string values.
#include <gtest/gtest.h>

#include "acs/vm/environment.h"
#include "acsasm/acsasm.h"

namespace unity_acs_scopes_test
{
using yrvo::acsasm::Assemble;
using yrvo::acsasm::MemoryEnvironment;
namespace vm = yrvo::acs::vm;

TEST(Scopes, NestAndResetTheirVariables)
{
	MemoryEnvironment env;
	vm::GlobalScope &global = env.getGlobalScope(0);
	vm::HubScope &hub = global.getHubScope(0);
	vm::MapScope &map = hub.getMapScope(0);
	EXPECT_EQ(&map.hub, &hub);
	EXPECT_EQ(&hub.global, &global);
	EXPECT_EQ(&global.getHubScope(0), &hub);
	EXPECT_EQ(hub.findMapScope(1), nullptr);
	EXPECT_FALSE(global.active || hub.active || map.active);
	global.active = hub.active = map.active = true;
	global.variables[63] = 5;
	hub.variables[255] = 6;
	// Sparse arrays: any index, only the set ones kept.
	global.arrays[0].set(4000000000u, 7);
	hub.arrays[255].set(12, 8);
	hub.arrays[255].set(13, 0);
	EXPECT_EQ(global.arrays[0].get(4000000000u), 7);
	EXPECT_EQ(global.arrays[0].get(3), 0);
	EXPECT_EQ(hub.arrays[255].count(), 1u);
	hub.reset();
	EXPECT_FALSE(hub.active);
	EXPECT_EQ(hub.variables[255], 0);
	EXPECT_EQ(hub.arrays[255].count(), 0u);
	EXPECT_EQ(global.variables[63], 5);
	global.reset();
	EXPECT_FALSE(global.active);
	EXPECT_EQ(global.variables[63], 0);
	EXPECT_EQ(global.arrays[0].count(), 0u);
}

TEST(Scopes, AMapScopeHoldsItsModulesAndTheirLibrariesOnce)
{
	MemoryEnvironment env;
	env.files["MAP"] = Assemble("load \"LIB\"\nload \"LIB\"\nmapvar 1 = 3\narray 2 3 = 9\nstring \"map text\"\n"
								"script 1 type 1\n terminate\nscript \"Go\"\n terminate\n");
	env.files["LIB"] = Assemble("library\nload \"MAP\"\nmapvar 0 = 4\nstring \"lib text\"\nscript 2\n terminate\n");
	vm::MapScope &map = env.getGlobalScope(0).getHubScope(0).getMapScope(0);
	vm::Module *module = env.get("MAP");
	map.addModules({&module, 1});
	ASSERT_EQ(map.modules().size(), 2u);
	EXPECT_EQ(map.modules()[0].module, module);
	EXPECT_EQ(map.modules()[0].variables, (std::vector<int32_t>{0, 3}));
	ASSERT_EQ(map.modules()[0].arrays.size(), 3u);
	EXPECT_EQ(map.modules()[0].arrays[2], (std::vector<int32_t>{9, 0, 0}));
	EXPECT_EQ(map.modules()[1].variables, (std::vector<int32_t>{4}));
	// Scripts of every module, the first module first.
	EXPECT_EQ(map.findScript(2)->offset, module->libraries[0]->scripts[0].offset);
	EXPECT_EQ(map.findScript(1), &module->scripts[0]);
	EXPECT_EQ(map.findScript(3), nullptr);
	EXPECT_EQ(map.findScriptByName(env.strings.find("Go")), &module->scripts[1]);
	// String values: a module string of the first module, an environment string, or none.
	EXPECT_EQ(map.getText(0), "map text");
	EXPECT_EQ(map.getString(1), vm::kNoString);
	const uint32_t entry = env.strings.intern("game text");
	EXPECT_EQ(map.getText(static_cast<int32_t>(~entry)), "game text");
	EXPECT_EQ(map.getString(static_cast<int32_t>(~uint32_t{100000})), vm::kNoString);
	EXPECT_EQ(map.getString(0, module->libraries[0]), env.strings.find("lib text"));
	map.reset();
	EXPECT_TRUE(map.modules().empty());
	EXPECT_EQ(map.getString(0), vm::kNoString);
}

TEST(Scopes, TheEnvironmentsResetForgetsEverything)
{
	MemoryEnvironment env;
	env.files["MAP"] = Assemble("string \"x\"\nscript 1\n terminate\n");
	vm::Module *module = env.get("MAP");
	env.getGlobalScope(0).getHubScope(0).getMapScope(0).addModules({&module, 1});
	env.reset();
	EXPECT_EQ(env.moduleCount(), 0u);
	EXPECT_EQ(env.strings.size(), 0u);
	EXPECT_EQ(env.findGlobalScope(0), nullptr);
	// Read again, the strings are numbered as the first time.
	EXPECT_EQ(env.get("MAP")->strings, (std::vector<uint32_t>{1}));
}

} // namespace unity_acs_scopes_test
