// Fuzzes the game's call-functions of map scripts inside a level: the input
// becomes a script that calls the map changes, sounds, waits, property
// reads and writes and object counts with arguments taken from the bytes
// (tags, sides, property numbers, names from a small string table, any word),
// on a room whose sector and lines carry tag 1 and whose rings carry thing
// IDs 1 and 2. The script runs at the level start and for a few tics; nothing
// may crash or touch memory outside the level.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acsasm/acsasm.h"
#include "fixtures/node_writer.h"
#include "fuzz_support.h"
#include "info/info.h"
#include "math/m_random.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

#include "map_fuzz.h"

namespace
{
struct Call
{
	bool function; // a call-function number, else an instruction with stack arguments
	uint32_t number, args;
	bool pushes;
};

// clang-format off
const Call kCalls[] = {
	{false, 61, 1, false}, {false, 63, 1, false}, {false, 65, 2, false}, {false, 67, 2, false},
	{false, 80, 0, true}, {false, 83, 0, false}, {false, 94, 2, false}, {false, 95, 2, false},
	{false, 97, 4, false}, {false, 99, 7, false}, {false, 100, 3, false}, {false, 59, 2, true},
	{true, 1, 2, true}, {true, 2, 3, false}, {true, 3, 2, true}, {true, 4, 2, true}, {true, 5, 3, false},
	{true, 6, 2, true}, {true, 7, 3, true}, {true, 8, 4, false}, {true, 9, 3, true}, {true, 10, 2, true},
	{true, 11, 3, false}, {true, 12, 2, true}, {true, 300, 2, true}, {true, 301, 2, true}, {true, 312, 3, true},
	{true, 500, 1, false}, {true, 503, 3, false},
};
const char *const kStrings[] = {"MT_RING", "S_NULL", "RING", "SPR_PLAY", "", "NEWFLAT", "-", "ktalk", "MT_ALTVIEWMAN",
	"x", "SPR2_STIN", "nobody", "Red", "S_RING", "DSKTALK", "ALTVIEWMAN"};
// clang-format on

// Reads the input a byte at a time; past its end every read is 0.
struct Bytes
{
	const uint8_t *data;
	std::size_t size, at = 0;
	bool done() const { return at >= size; }
	uint8_t next() { return at < size ? data[at++] : 0; }
	// Mostly small numbers (tags, sides, property numbers, string indices); 0x80 brings a whole word.
	int32_t word()
	{
		const uint8_t b = next();
		if (b != 0x80)
			return static_cast<int8_t>(b);
		uint32_t w = 0;
		for (int i = 0; i < 4; i++)
			w = w << 8 | next();
		return static_cast<int32_t>(w);
	}
};

std::string ScriptOf(const uint8_t *data, std::size_t size)
{
	std::string source;
	for (const char *text : kStrings)
		source += std::string("string \"") + text + "\"\n";
	source += "script 1 type 1\n";
	Bytes in{data, size};
	for (int steps = 0; steps < 200 && !in.done(); steps++)
	{
		const Call &call = kCalls[in.next() % std::size(kCalls)];
		for (uint32_t i = 0; i < call.args; i++)
			source += " pushnumber " + std::to_string(in.word()) + "\n";
		source += call.function ? " callfunc " + std::to_string(call.args) + " " + std::to_string(call.number) + "\n"
								: " pcode " + std::to_string(call.number) + "\n";
		if (call.pushes)
			source += " drop\n";
	}
	return source + " terminate\n";
}

std::unique_ptr<yrvo::acs::vm::Module> module;

bool UseScript(const std::string &source)
{
	ACSEnv.hubScope().reset();
	ACSEnv.mapScope().reset();
	ACSEnv.hubScope().active = true;
	ACSEnv.mapScope().active = true;
	module = std::make_unique<yrvo::acs::vm::Module>(ACSEnv, yrvo::acs::vm::ModuleName{ACSEnv.strings.intern("FUZZ")});
	try
	{
		const std::vector<uint8_t> bytes = yrvo::acsasm::Assemble(source);
		module->readBytecode(bytes.data(), bytes.size());
	}
	catch (const std::runtime_error &)
	{
		return false;
	}
	yrvo::acs::vm::Module *loaded = module.get();
	ACSEnv.mapScope().addModules({&loaded, 1});
	return true;
}

std::string Room()
{
	TextmapWriter text = yrvo::fixtures::SplitRoom().text;
	text.Set("sector", 0, "id", "1");
	text.Set("sector", 0, "user_speed", "5");
	for (int line = 0; line < 2; line++)
		text.Set("linedef", line, "id", "1");
	return text.Text();
}

void SpawnObjects()
{
	for (int32_t i = 0; i < 4; i++)
		if (mobj_t *mo = P_SpawnMobj((16 + 24 * i) * FRACUNIT, 48 * FRACUNIT, 0, i == 3 ? MT_ALTVIEWMAN : MT_RING))
			P_SetThingTID(mo, static_cast<int16_t>(1 + i % 2));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::string room = [] {
		fuzz_start_console();
		return Room();
	}();
	P_InitThinkers();
	P_InitTIDHash();
	try
	{
		if (P_LoadTextmapMap(room.data(), room.size()))
		{
			P_LoadBlockMap(nullptr, 0);
			P_LinkMapData();
			Taglist_InitGlobalTables();
			P_ClearRandom(0x1234);
			map_fuzz::OneSubsector();
			gamestate = GS_LEVEL;
			SpawnObjects();
			if (UseScript(ScriptOf(data, size)))
			{
				ACS_RunLevelStartScripts();
				for (int tic = 0; tic < 4; tic++)
				{
					ACS_Tick();
					P_Ticker(true);
				}
			}
		}
	}
	catch (const map_fuzz::MapRefused &)
	{
	}
	ACSEnv.mapScope().reset();
	module.reset();
	gamestate = GS_NULL;
	map_fuzz::FreeLevel();
	P_ResetInfo();
	return 0;
}
