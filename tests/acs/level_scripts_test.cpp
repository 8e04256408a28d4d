// A map's script module loaded with its level, through the test world: the
// map's BEHAVIOR lump (a map WAD inside a PK3, a map in a WAD file), none,
// libraries found and missing in "ACS/", modules refused, and the scopes the
// next level's load resets.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acsasm/acsasm.h"
#include "console/console.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/p_setup_level.h"
#include "resources/w_wad.h"
#include "world/level_test_util.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace unity_acs_level_scripts_test
{
using testing::HasSubstr;
using testing::Not;
using yrvo::acsasm::Assemble;
using yrvo::fixtures::Bytes;
using yrvo::fixtures::LevelPk3;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::WadBuilder;
namespace vm = yrvo::acs::vm;

// The map's module: it imports MYLIB, has one string, and sets variable 0 to 5 where the library
// sets its own to 9, so a test can tell from the value whose variables it is looking at. One
// script goes by number and the other by name.
const char *const kBehavior = "load \"MYLIB\"\nstring \"hello\"\nmapvar 0 = 5\n"
							  "script 1 type 1\n terminate\nscript \"Lap\" type 5\n terminate\n";
const char *const kLibrary = "library\nmapvar 0 = 9\nfunction \"Help\" returns\n returnval\n";

// The tests first call StartWith to set up the level's files, then add libraries, then Load, since
// an import is looked up while the level loads. What the load prints ends up in log, where
// ScriptLines picks out the part about scripts.
class LevelScripts : public level_test::LevelTest
{
protected:
	void SetUp() override
	{
		LevelTest::SetUp();
		// The messages about the steps of a load appear only with this category on. The tests that
		// call Reset halfway set it again.
		cht_debug = DBG_SETUP;
	}
	bool Load()
	{
		return Logged([&] { return P_LoadLevel(false, false); });
	}
	static LevelPk3 WithBehavior(const Bytes &behavior)
	{
		LevelPk3 level;
		// Appended to the map's own lumps, so the module travels in the map WAD inside the PK3.
		level.maplumps.push_back({"BEHAVIOR", behavior});
		return level;
	}
	void AddLibrary(const std::string &name, const Bytes &bytes)
	{
		// A library is found by its path, "ACS/" plus the import name, which here also names the
		// archive.
		ASSERT_NE(AddArchive(name + ".pk3", Pk3Builder().File("ACS/" + name + ".o", bytes).Build()), INT16_MAX);
	}
	// A view of the live scope, not a copy: another load or a reset changes what it shows.
	static const std::vector<vm::ModuleScope> &Modules() { return ACSEnv.mapScope().modules(); }
	// The lines of log that hold one of the words.
	std::string Lines(const std::vector<std::string> &words) const
	{
		std::string found;
		std::size_t start = 0;
		while (start < log.size())
		{
			std::size_t end = log.find('\n', start);
			// The last line may lack its newline; it is then taken up to the end of the log.
			if (end == std::string::npos)
				end = log.size();
			const std::string line = log.substr(start, end - start);
			for (const std::string &word : words)
				if (line.find(word) != std::string::npos)
				{
					found += line + "\n";
					// Leaves the word loop, so a line that holds two of the words is listed once.
					break;
				}
			start = end + 1;
		}
		return found;
	}
	// Comparing this with an exact text also catches an extra message about scripts, not just a
	// missing one.
	std::string ScriptLines() const { return Lines({"ACS", "BEHAVIOR", "scripts will not"}); }
};

TEST_F(LevelScripts, ABehaviorLumpInAPk3MapBecomesMapScopesModule)
{
	StartWith(WithBehavior(Assemble(kBehavior)));
	AddLibrary("MYLIB", Assemble(kLibrary));
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"Successfully found BEHAVIOR lump.\n"
		"Loading ACS module directly from lump 'MYLIB'...\n");
	EXPECT_TRUE(ACSEnv.globalScope().active);
	EXPECT_TRUE(ACSEnv.hubScope().active);
	EXPECT_TRUE(ACSEnv.mapScope().active);
	// The map's own module comes first and its import second; the checks below rely on that order.
	ASSERT_EQ(Modules().size(), 2u);
	const vm::Module *map = Modules()[0].module;
	EXPECT_EQ(ACSEnv.strings.text(map->name.name), "MAP01");
	// The module is filed under the lump of the map itself, which here is a whole WAD, and not
	// under a lump number for BEHAVIOR.
	EXPECT_EQ(map->name.lump, static_cast<uint32_t>(mapheaderinfo[0]->maplump));
	EXPECT_TRUE(W_IsLumpWad(map->name.lump));
	EXPECT_EQ(map->scripts.size(), 2u);
	EXPECT_EQ(Modules()[0].variables, (std::vector<int32_t>{5}));
	EXPECT_EQ(Modules()[1].variables, (std::vector<int32_t>{9}));
	EXPECT_TRUE(Modules()[1].module->library);
	EXPECT_EQ(ACSEnv.mapScope().getText(0), "hello");
	EXPECT_EQ(ACSEnv.mapScope().findScriptByName(ACSEnv.strings.find("Lap")), &map->scripts[1]);
	// The library's "Help" stays with the library and is not counted among the map's functions.
	EXPECT_EQ(map->functions.size(), 0u);
}

TEST_F(LevelScripts, AMapInAWadFileHasItsBehaviorAfterItsMarker)
{
	StartWith(LevelPk3{});
	AddLibrary("MYLIB", Assemble(kLibrary));
	// Lends its map text and nodes, so the WAD holds the same level as the PK3 in another
	// container.
	const LevelPk3 base;
	const Bytes wad = WadBuilder()
						  .Marker("MAP01")
						  .Lump("TEXTMAP", base.text.Text())
						  .Lump("ZNODES", base.nodes.Build())
						  .Lump("BEHAVIOR", Assemble("format compat\n" + std::string(kBehavior)))
						  .Marker("ENDMAP")
						  .Build();
	std::string added;
	ASSERT_NE(AddArchive("map.wad", wad, &added), INT16_MAX) << added;
	// MAP01 now exists twice. The remembered lump numbers are cleared before the lookup, and the
	// map header is pointed at the new marker by hand, since it was filled in before this file was
	// added.
	W_ClearLumpNumCache();
	mapheaderinfo[0]->maplump = static_cast<int32_t>(W_CheckNumForMap("MAP01", true));
	// The newest file's marker, a lump of no bytes: its BEHAVIOR follows it.
	ASSERT_EQ(WADFILENUM(static_cast<lumpnum_t>(mapheaderinfo[0]->maplump)), numwadfiles - 1) << added;
	ASSERT_EQ(W_LumpLength(static_cast<lumpnum_t>(mapheaderinfo[0]->maplump)), 0u);
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"Successfully found BEHAVIOR lump.\n"
		"Loading ACS module directly from lump 'MYLIB'...\n");
	ASSERT_EQ(Modules().size(), 2u);
	// Only this WAD's BEHAVIOR was assembled as "format compat", so the layout shows which file
	// the module came from.
	EXPECT_EQ(Modules()[0].module->layout, vm::Layout::kCompatACSE);
}

TEST_F(LevelScripts, AMapWithoutBehaviorRunsNoScripts)
{
	StartWith(LevelPk3{});
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"No BEHAVIOR lump found.\n"
		"ACS module has no data, ignoring...\n");
	// The map still gets a module, one without scripts, and its scope is active like that of a map
	// with scripts.
	ASSERT_EQ(Modules().size(), 1u);
	EXPECT_TRUE(Modules()[0].module->scripts.empty());
	EXPECT_TRUE(ACSEnv.mapScope().active);
	// An empty BEHAVIOR lump is no module either.
	Reset();
	cht_debug = DBG_SETUP;
	// A lump of zero bytes is present, yet it takes the same path as a missing one.
	StartWith(WithBehavior({}));
	ASSERT_TRUE(Load()) << log;
	EXPECT_THAT(log, HasSubstr("No BEHAVIOR lump found.\nACS module has no data, ignoring...\n"));
	// Without the Setup category the steps are not told.
	Reset();
	cht_debug = 0;
	StartWith(LevelPk3{});
	ASSERT_TRUE(Load()) << log;
	// The level loads as before; what is gone is the talk about it.
	EXPECT_EQ(ScriptLines(), "");
}

TEST_F(LevelScripts, AMissingLibraryIsWarnedOfAndTheMapsScriptsStay)
{
	StartWith(WithBehavior(Assemble(kBehavior)));
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"Successfully found BEHAVIOR lump.\n"
		"WARNING: Could not find ACS module \"MYLIB\"; scripts will not function properly!\n");
	// The import keeps its place in the list as a module with layout kNone and no lump, and the
	// map's two scripts remain usable.
	ASSERT_EQ(Modules().size(), 2u);
	EXPECT_EQ(Modules()[0].module->scripts.size(), 2u);
	EXPECT_EQ(Modules()[1].module->layout, vm::Layout::kNone);
	EXPECT_EQ(Modules()[1].module->name.lump, LUMPERROR);
}

TEST_F(LevelScripts, ImportNamesAreOnlyLumpNamesOfTheAcsFolder)
{
	// A name longer than 64 characters is not found, a path neither; a lump of that name outside "ACS/" is not it.
	const std::string longname(65, 'L');
	StartWith(WithBehavior(
		Assemble("load \"" + longname + "\"\nload \"../MYLIB\"\nload \"PLAYPAL\"\nscript 1\n terminate\n")));
	// MYLIB is there to be found, so the failure of "../MYLIB" is due to the path and not to an
	// absent file.
	AddLibrary("MYLIB", Assemble(kLibrary));
	ASSERT_TRUE(Load()) << log;
	EXPECT_THAT(log,
		HasSubstr("Could not find ACS module \"" + longname + "\"; scripts will not function properly!\n"));
	EXPECT_THAT(log, HasSubstr("Could not find ACS module \"../MYLIB\"; scripts will not function properly!\n"));
	EXPECT_THAT(log, HasSubstr("Could not find ACS module \"PLAYPAL\"; scripts will not function properly!\n"));
	EXPECT_THAT(log, Not(HasSubstr("directly from lump")));
	// The map's module and a placeholder for each of the three failed imports.
	ASSERT_EQ(Modules().size(), 4u);
}

TEST_F(LevelScripts, ARefusedModuleIsReportedAndTheLevelPlaysWithoutScripts)
{
	Bytes cut = Assemble(kBehavior);
	// Three bytes off the end leave the last chunk, 6 bytes long, with 3, which is what the
	// message reports. The module is refused before its import is tried, so no warning about MYLIB
	// appears although it was not added.
	cut.resize(cut.size() - 3);
	StartWith(WithBehavior(cut));
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"Successfully found BEHAVIOR lump.\n"
		"ERROR: Failed to load ACS module 'MAP01': chunk at 0x6A runs past the end (6 bytes, 3 left)\n");
	// A refused module leaves nothing behind, unlike a map without BEHAVIOR, which has an empty
	// one. The load itself still succeeds.
	EXPECT_TRUE(Modules().empty());
	EXPECT_TRUE(ACSEnv.mapScope().active);
	EXPECT_EQ(gamestate, GS_LEVEL);
}

TEST_F(LevelScripts, ARefusedLibraryFailsTheImportOfTheMapsModule)
{
	StartWith(WithBehavior(Assemble(kBehavior)));
	// The lump exists under the right name, so the search succeeds and it is the header that
	// fails.
	AddLibrary("MYLIB", yrvo::fixtures::ToBytes("ACSX not a module"));
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(ScriptLines(),
		"Attempting to load ACS module from the BEHAVIOR lump of map 'MAP01'...\n"
		"Successfully found BEHAVIOR lump.\n"
		"Loading ACS module directly from lump 'MYLIB'...\n"
		"ERROR: Failed to load ACS module 'MYLIB': bad header: not ACS0, ACSE or ACSe\n"
		"ERROR: Failed to load ACS module 'MAP01': failed import\n");
	// A broken library takes the map's module down with it, while one that is merely missing does
	// not. The log gives the cause first, then the failed import.
	EXPECT_TRUE(Modules().empty());
}

TEST_F(LevelScripts, TheNextLevelsLoadResetsTheHubAndMapScopes)
{
	StartWith(WithBehavior(Assemble(kBehavior)));
	AddLibrary("MYLIB", Assemble(kLibrary));
	ASSERT_TRUE(Load()) << log;
	// A different mark goes into each scope, to see after the second load which of them survive.
	ACSEnv.globalScope().variables[1] = 11;
	ACSEnv.hubScope().variables[2] = 22;
	ACSEnv.hubScope().arrays[3].set(4, 44);
	// Overwrites the 5 that the module set at its start.
	ACSEnv.mapScope().findModuleScope(Modules()[0].module)->variables[0] = 55;
	const std::size_t strings = ACSEnv.strings.size();
	ASSERT_TRUE(Load()) << log;
	// The module is loaded once: the second level takes it from the cache.
	EXPECT_EQ(ScriptLines(), "");
	// The global scope is carried from level to level; the hub's variables and arrays begin again
	// at nothing.
	EXPECT_EQ(ACSEnv.globalScope().variables[1], 11);
	EXPECT_EQ(ACSEnv.hubScope().variables[2], 0);
	EXPECT_EQ(ACSEnv.hubScope().arrays[3].count(), 0u);
	ASSERT_EQ(Modules().size(), 2u);
	// Back to the module's own start value, though the module came from the cache: the 55 was held
	// by the scope and not by the module.
	EXPECT_EQ(Modules()[0].variables, (std::vector<int32_t>{5}));
	// Loading the same map again adds no strings to the table.
	EXPECT_EQ(ACSEnv.strings.size(), strings);
	EXPECT_TRUE(ACSEnv.hubScope().active && ACSEnv.mapScope().active);
	// Between the levels, the invalidation leaves both inactive and empty.
	ACS_InvalidateMapScope();
	EXPECT_FALSE(ACSEnv.hubScope().active || ACSEnv.mapScope().active);
	EXPECT_TRUE(Modules().empty());
}

TEST_F(LevelScripts, TheEnginesResetEmptiesTheEnvironment)
{
	StartWith(WithBehavior(Assemble(kBehavior)));
	ASSERT_TRUE(Load()) << log;
	// Makes sure there is something to empty, or the zero after the reset would prove nothing.
	EXPECT_GT(ACSEnv.moduleCount(), 0u);
	ACS_Reset();
	// Goes further than a level change, which keeps the cached modules and the strings.
	EXPECT_EQ(ACSEnv.moduleCount(), 0u);
	EXPECT_EQ(ACSEnv.strings.size(), 0u);
	// The global scope is ready for use straight after a reset; the hub scope stays off until a
	// level loads.
	EXPECT_TRUE(ACSEnv.globalScope().active);
	EXPECT_FALSE(ACSEnv.hubScope().active);
	EXPECT_TRUE(Modules().empty());
}

} // namespace unity_acs_level_scripts_test
