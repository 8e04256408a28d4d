// The one way into a test world: every test starts from the engine's start-up
// state and leaves through the engine's own resets, with the random streams
// seeded the same for every test. A test asks for what it needs on top:
// nothing more (the foundation), base archives, added archives, or a level
// loaded from a fixture map.
#pragma once

#include <gtest/gtest.h>

#include "core/calltrace.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/node_writer.h"
#include "fixtures/textmap_writer.h"
#include "game/p_setup_level.h"
#include "support/map_lumps.h"
#include "temp_dir.hpp"

namespace yrvo::test
{

// The seed every test's random streams start from.
inline constexpr uint32_t kWorldSeed = 0x1234;

// Puts every engine module that holds game or level state back to its
// start-up state through the module's own reset, then seeds the random
// streams. The stand-ins are reset too.
void ResetEngine();
// Puts back every table definition files fill: map headers, cups, gametypes,
// the main configuration, cutscenes, wipes, progression, followers, the free
// slots and the info, sound, weather, colour and light tables.
void ResetDefinitions();
// Empties the records the stand-ins keep of their calls and puts their
// settable answers back.
void ResetStandIns();
// The engine's start-up steps the test process needs once: the free slots of
// the info tables named and their pristine copies taken.
void StartEngineOnce();

// Runs calls with everything they print kept; returns the printed text.
template <typename F>
std::string Captured(F &&calls)
{
	testing::internal::CaptureStderr();
	calls();
	return testing::internal::GetCapturedStderr();
}

// Runs script text as the top level of a script file in the game's script
// state (built when there is none); returns what it printed.
std::string RunScript(const std::string &text, const std::string &name = "test.lua");
// A script and a part of what it must print; none when it must print nothing.
struct script_case
{
	std::string script;
	const char *message;
};
// Runs each script in turn, checking what it printed.
void ExpectScriptOutputs(const std::vector<script_case> &cases);
// A global of the game's script state as the script's tostring gives it ("nil" without a state).
std::string ScriptGlobal(const char *name);
// Gives the game's script state (which must exist) a global holding the record's userdata.
void SetScriptGlobal(const char *name, void *record, const char *meta);
// Hooks that append their kind's word (and the number a hook is given, if any)
// to the script global "seen", one word and a blank per call.
void RecordHooks(const std::vector<std::string> &kinds);

} // namespace yrvo::test

// A texture table of the given names, numbered from 0, built in the engine's
// table for one scope; the engine's reset frees it.
class ScopedTextures
{
public:
	explicit ScopedTextures(const std::vector<const char *> &names);
	~ScopedTextures();
	ScopedTextures(const ScopedTextures &) = delete;
	ScopedTextures &operator=(const ScopedTextures &) = delete;
};

// The fixture every test world starts from: the engine reset around the test.
// The reset runs before the fixtures' own members are made, so that players,
// textures and maps they set up stand in a clean engine.
class TestWorld : public ::testing::Test
{
protected:
	TestWorld()
	{
		yrvo::test::ResetEngine();
		CallTrace_Start();
	}
	void TearDown() override
	{
		CallTrace_Stop();
		yrvo::test::ResetEngine();
	}

	// Writes an archive into the test's scratch folder; its path.
	std::string Write(const std::string &name, const yrvo::fixtures::Bytes &bytes);
	// Loads a base archive of the data folder ("chars" for chars.pk3) as
	// start-up does; false when it could not be used.
	bool LoadBaseArchive(const std::string &name);
	// Adds an archive the way the running game does; the printed text goes to
	// *output; the archive's number, or INT16_MAX.
	uint16_t AddArchive(const std::string &name, const yrvo::fixtures::Bytes &bytes, std::string *output = nullptr);
	// Adds a level archive the way start-up does: the file, then the map scan;
	// the printed text lands in log. P_LoadLevel then starts its level.
	void StartWith(const yrvo::fixtures::LevelPk3 &level, const std::string &name = "level.pk3");

	// A texture table of the names, numbered from 0, until the test ends or
	// another table is asked for.
	void UseTextures(const std::vector<const char *> &names);

	// The map-text reader alone (P_LoadTextmapMap), for tests of the reader;
	// the printed text lands in log.
	bool LoadMapText(const std::string &text);
	// A fixture map's lumps made the current map; LoadCurrentMap then loads it.
	ScopedMapLumps &UseMap(const yrvo::fixtures::RoomMap &map);
	ScopedMapLumps &UseLumps() { return lumps_; }
	// Loads the current map whole (P_LoadMapFromFile); the printed text lands in log.
	bool LoadCurrentMap();
	// UseMap then LoadCurrentMap, asserting that the map loaded.
	void LoadMap(const yrvo::fixtures::RoomMap &map);
	// The level, its specials, the players and the stand-ins' records
	// forgotten and the random streams seeded again, for another load in the
	// same test.
	void Restart();

	std::string log;
	TempDir scratch_;

private:
	ScopedMapLumps lumps_;
	std::unique_ptr<ScopedTextures> textures_;
};
