// The scripts' data in a save as a joining client and a replay meet it: the
// bytes of each value, tables shared, cyclic and used as keys, object fields and
// NetVars, the table limit, and every damaged block refused without a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "lua/lua_archive.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/netcmd_test_util.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "support/test_world.h"
#include "world/p_setup.h"

namespace unity_lua_lua_archive_test
{
namespace
{
using testing::HasSubstr;
using yrvo::test::Captured;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
	Bytes all;
	for (const Bytes &part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

// The block of a replay with one field v on player 0: its count, name and value.
Bytes PlayerField(const Bytes &value)
{
	return Concat({{0x01, 0x00, 'v', 0x00}, value});
}

// A race level with player 0 in it and the script state built.
class ScriptArchive : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		gamemap = 1;
		log = Captured([] { ASSERT_TRUE(P_LoadLevel(false, false)); });
		G_SetGamestate(GS_LEVEL);
		yrvo::test::JoinPlayer(0);
		players[0].followerskin = -1; // no followers are loaded
		players[0].kartspeed = players[0].kartweight = 5;
		RunScript(""); // the state's greeting is printed once
	}

	// The block as LUA_Archive writes it; the messages it printed in log.
	Bytes Archive(bool network, std::size_t room = 1 << 20)
	{
		Bytes storage(room);
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		log = Captured([&] { LUA_Archive(&save, network); });
		failed = save.failed;
		storage.resize(static_cast<std::size_t>(save.p - save.buffer));
		return storage;
	}

	// Reads the block; false when it was refused, the messages in log. The
	// bytes the read took are in used.
	bool Read(Bytes bytes, bool network)
	{
		bytes.push_back(0xA5); // a byte of the block after it, which must stay unread
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
		log = Captured([&] { LUA_UnArchive(&save, network); });
		used = static_cast<std::size_t>(save.p - save.buffer);
		return !save.failed;
	}

	// Script text whose answer is left in the global "result", read back as text.
	static std::string Eval(const std::string &expression)
	{
		EXPECT_EQ(RunScript("rawset(_G, 'result', " + expression + ")"), "");
		return ScriptGlobal("result");
	}

	bool failed = false;
	std::size_t used = 0;
};

TEST_F(ScriptArchive, EachValueTakesItsShortestEncodingAndReadsBackEqual)
{
	struct value_case
	{
		const char *script;
		Bytes bytes;
	};
	const Bytes a254(254, 'a'), a255(255, 'a');
	const value_case cases[] = {
		{"127", {0x03, 0x7F}},
		{"-128", {0x03, 0x80}},
		{"128", {0x04, 0x80, 0x00}},
		{"-32768", {0x04, 0x00, 0x80}},
		{"65536", {0x05, 0x00, 0x00, 0x01, 0x00}},
		{"-2147483647 - 1", {0x05, 0x00, 0x00, 0x00, 0x80}},
		{"true", {0x01}},
		{"false", {0x02}},
		{"string.rep('a', 254)", Concat({{0x06, 0xFE}, a254})},
		{"string.rep('a', 255)", Concat({{0x07, 0xFF, 0x00, 0x00, 0x00}, a255})},
		{"'a\\0b'", {0x06, 0x03, 'a', 0x00, 'b'}},
		{"mobjinfo[MT_RING]", {0x09, static_cast<uint8_t>(MT_RING), static_cast<uint8_t>(MT_RING >> 8)}},
		{"states[1]", {0x0A, 0x01, 0x00}},
		{"players[0]", {0x0C, 0x00}},
		{"sectors[0]", {0x12, 0x00, 0x00}},
		{"lines[0]", {0x0F, 0x00, 0x00}},
		{"mapheaderinfo[1]", {0x16, 0x00, 0x00}},
	};
	for (const value_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		ASSERT_EQ(RunScript(std::string("players[0].v = ") + c.script), "");
		EXPECT_EQ(Archive(false), PlayerField(c.bytes));
		ASSERT_EQ(RunScript("players[0].v = nil"), "");
		ASSERT_TRUE(Read(PlayerField(c.bytes), false)) << log;
		EXPECT_EQ(used, PlayerField(c.bytes).size());
		EXPECT_EQ(Eval(std::string("players[0].v == ") + c.script), "true");
	}
}

TEST_F(ScriptArchive, WhatCannotBeArchivedIsWrittenAsNilAndTold)
{
	ASSERT_EQ(RunScript("players[0].v = print"), "");
	EXPECT_EQ(Archive(false), PlayerField({0x00}));
	EXPECT_THAT(log, HasSubstr("Type of value for player entry 'v' (function) could not be archived!"));
	ASSERT_EQ(RunScript("players[0].v = {[print] = 1, x = print}"), "");
	Archive(false);
	EXPECT_THAT(log, HasSubstr("of table 1 could not be archived!"));
	EXPECT_THAT(log, HasSubstr("Type of value for table 1 entry 'x' (function) could not be archived!"));
	ASSERT_TRUE(Read(Archive(false), false));
	EXPECT_THAT(log, HasSubstr("A nil key in table 1 was found!"));
	EXPECT_EQ(Eval("next(players[0].v)"), "nil") << "the function key's pair is dropped, the function value is nil";
}

TEST_F(ScriptArchive, ARecordWritesAtMostTheFieldsItsCountCanTellAndNoNameTooLongToRead)
{
	ASSERT_EQ(RunScript("for i = 1, 65536 do players[0]['f' .. i] = i end"), "");
	Bytes block = Archive(false);
	ASSERT_GE(block.size(), 2u);
	EXPECT_EQ(block[0], 0xFF);
	EXPECT_EQ(block[1], 0xFF) << "65,535 fields, not the count's 0";
	ASSERT_TRUE(Read(block, false)) << log;
	EXPECT_EQ(used, block.size());
	EXPECT_EQ(Eval("(function() local n = 0 for i = 1, 65536 do if players[0]['f' .. i] then n = n + 1 end end "
				   "return n end)()"),
		"65535");

	LUA_ClearState();
	ASSERT_EQ(RunScript("players[0][string.rep('n', 1024)] = 1 players[0][string.rep('n', 1023)] = 2"), "");
	block = Archive(false);
	EXPECT_THAT(log, HasSubstr("Name of player entry"));
	ASSERT_TRUE(Read(block, false)) << "what the writer writes, the reader takes";
	EXPECT_EQ(Eval("players[0][string.rep('n', 1023)]"), "2");
}

TEST_F(ScriptArchive, PlayerZeroAlwaysWritesItsCountAndAnEmptySlotNothing)
{
	EXPECT_EQ(Archive(false), (Bytes{0x00, 0x00}));
	playeringame[3] = 1;
	ASSERT_EQ(RunScript("players[3].w = 1"), "");
	EXPECT_EQ(Archive(false), (Bytes{0x00, 0x00, 0x01, 0x00, 'w', 0x00, 0x03, 0x01}));
	ASSERT_EQ(RunScript("players[3].w = nil"), "");
	EXPECT_EQ(Archive(false), (Bytes{0x00, 0x00, 0x00, 0x00})) << "an empty field table writes 0";
}

TEST_F(ScriptArchive, TablesComeBackSharedCyclicAndAsKeysInAFreshState)
{
	ASSERT_EQ(RunScript("local t = {n = 1} t.self = t "
						"local k = {x = 5} t[k] = 'key' "
						"local mt = {} registerMetatable(mt) rawset(_G, 'mt', mt) "
						"players[0].t = t players[0].u = t "
						"players[0].m = setmetatable({}, mt) players[0].plain = setmetatable({}, {})"),
		"");
	const Bytes block = Archive(false);
	LUA_ClearState();
	LUA_ResetBaseLib(); // the metatables are numbered from 1 again, as in a new process
	ASSERT_EQ(RunScript("local mt = {} registerMetatable(mt) rawset(_G, 'mt', mt)"), "");
	ASSERT_TRUE(Read(block, false)) << log;
	EXPECT_EQ(used, block.size());
	EXPECT_EQ(Eval("players[0].t.self == players[0].t and players[0].u == players[0].t"), "true");
	EXPECT_EQ(Eval("(function() for k, v in pairs(players[0].t) do if type(k) == 'table' then return k.x .. v "
				   "end end end)()"),
		"5key");
	EXPECT_EQ(Eval("getmetatable(players[0].m) == mt"), "true");
	EXPECT_EQ(Eval("getmetatable(players[0].plain)"), "nil");
}

TEST_F(ScriptArchive, ObjectsAndNetVarsTravelInTheNetworkBlock)
{
	mobj_t *keeper = P_SpawnMobj(0, 0, 0, MT_RING);
	mobj_t *gone = P_SpawnMobj(64 * FRACUNIT, 0, 0, MT_RING);
	keeper->mobjnum = 1;
	gone->mobjnum = 2;
	yrvo::test::SetScriptGlobal("keeper", keeper, "MOBJ_T*");
	yrvo::test::SetScriptGlobal("gone", gone, "MOBJ_T*");
	ASSERT_EQ(RunScript("keeper.friend = gone keeper.self = keeper keeper.tree = {leaf = {1}} "
						"rawset(_G, 'a', 1) rawset(_G, 'b', 'two') rawset(_G, 'c', {3}) "
						"addHook('NetVars', function(save) local x, y, z = save(a, b, c) "
						"rawset(_G, 'a', x) rawset(_G, 'b', y) rawset(_G, 'c', z) end)"),
		"");
	P_RemoveMobj(gone);
	const Bytes block = Archive(true);
	const Bytes objects = Concat({{0x00, 0x00}, {0x01, 0x00, 0x00, 0x00, 0x03, 0x00}});
	ASSERT_GE(block.size(), objects.size());
	EXPECT_EQ(Bytes(block.begin(), block.begin() + static_cast<long>(objects.size())), objects);
	EXPECT_THAT(std::string(block.begin(), block.end()), HasSubstr(std::string("friend\0\0", 8)))
		<< "the removed object is nil";
	ASSERT_EQ(RunScript("rawset(_G, 'a', nil) rawset(_G, 'b', nil) rawset(_G, 'c', nil) keeper.tree = nil"), "");
	ASSERT_TRUE(Read(block, true)) << log;
	EXPECT_EQ(used, block.size());
	EXPECT_EQ(Eval("a .. b .. c[1]"), "1two3");
	EXPECT_EQ(Eval("keeper.tree.leaf[1] + (keeper.self == keeper and 1 or 0)"), "2");
	EXPECT_EQ(Eval("keeper.friend"), "nil");
}

TEST_F(ScriptArchive, TheTableAfterTheLastNumberIsNil)
{
	ASSERT_EQ(RunScript("local t = {} for i = 1, 65536 do t[i] = {} end players[0].t = t"), "");
	const Bytes block = Archive(false);
	EXPECT_THAT(log, HasSubstr("Too many tables to archive!"));
	ASSERT_EQ(RunScript("players[0].t = nil"), "");
	ASSERT_TRUE(Read(block, false)) << log;
	EXPECT_EQ(Eval("type(players[0].t[65534]) .. type(players[0].t[65535]) .. #players[0].t"), "tablenil65534");
}

TEST_F(ScriptArchive, ABlockThatDoesNotFitFailsWithoutPassingTheEnd)
{
	ASSERT_EQ(RunScript("players[0].v = string.rep('a', 100)"), "");
	const Bytes block = Archive(true, 40);
	EXPECT_TRUE(failed);
	EXPECT_LE(block.size(), 40u);
}

TEST_F(ScriptArchive, WithoutAStateTheBlockIsReadAndDroppedWithTheSameBounds)
{
	mobj_t *mo = P_SpawnMobj(0, 0, 0, MT_RING);
	mo->mobjnum = 1;
	yrvo::test::SetScriptGlobal("mo", mo, "MOBJ_T*");
	ASSERT_EQ(RunScript("local t = {'x'} t.t = t players[0].t = t mo.u = {t, {}}"), "");
	const Bytes block = Archive(true);
	LUA_Shutdown();
	ASSERT_TRUE(Read(block, true)) << log;
	EXPECT_EQ(used, block.size()) << "the next block stays aligned";
	Bytes cut(block.begin(), block.end() - 3); // the last table's end byte and metatable number
	EXPECT_FALSE(Read(cut, true));
	EXPECT_EQ(gL, nullptr) << "no state was built for a network block";
}

TEST_F(ScriptArchive, RecordsThatAreNotThereReadAsNil)
{
	const Bytes records[] = {
		{0x0C, 0x10},                   // slot 16
		{0x12, 0xFF, 0xFF},             // a sector past the level's
		{0x0D, 0xFF, 0x7F},             // a map thing past the level's
		{0x0E, 0xFF, 0x7F},             // a vertex past the level's
		{0x0B, 0x39, 0x30, 0x00, 0x00}, // an object number nobody has
		{0x0B, 0x00, 0x00, 0x00, 0x00}, // object number 0
		{0x13, 0x00, 0x00, 0x05, 0x00}, // a 3D floor the sector does not have
		{0x15, 0x63, 0x00},             // a slope id the level does not have
		{0x09, 0xFF, 0xFF},             // a type row past the table
		{0x16, 0xFF, 0x7F},             // a map header past the table
	};
	for (const Bytes &value : records)
	{
		SCOPED_TRACE(testing::PrintToString(value));
		ASSERT_TRUE(Read(PlayerField(value), false)) << log;
		EXPECT_EQ(used, PlayerField(value).size());
		EXPECT_EQ(Eval("players[0].v"), "nil");
	}
}

TEST_F(ScriptArchive, DamagedBlocksAreRefusedWhole)
{
	ASSERT_EQ(RunScript("local mt = {} registerMetatable(mt) "
						"players[0].t = setmetatable({s = string.rep('b', 300), [1] = {true}}, mt)"),
		"");
	const Bytes good = Archive(false);
	ASSERT_TRUE(Read(good, false)) << log;
	for (std::size_t length = 0; length < good.size(); length++)
	{
		SCOPED_TRACE(length);
		EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + static_cast<long>(length)), false));
	}
	struct damage_case
	{
		const char *what;
		Bytes block;
		const char *message;
	};
	const Bytes longname(kArchiveMaxFieldName + 1, 'n');
	const damage_case cases[] = {
		{"type byte 0x18", PlayerField({0x18}), nullptr},
		{"type byte 0xFE", PlayerField({0xFE}), nullptr},
		{"the end byte as a field value", PlayerField({0xFF}), nullptr},
		{"a string past the data", PlayerField({0x07, 0x00, 0x00, 0x00, 0x01, 'a'}), nullptr},
		{"a name past the limit", Concat({{0x01, 0x00}, longname, {0x00, 0x01}}), nullptr},
		{"a name without its end", {0x01, 0x00, 'v'}, nullptr},
		{"table number 0", PlayerField({0x08, 0x00, 0x00}), nullptr},
		{"a table number past the next new one", PlayerField({0x08, 0x02, 0x00, 0xFF, 0x00, 0x00}), nullptr},
		{"a count past the data", {0xFF, 0xFF, 'v', 0x00, 0x01}, nullptr},
		{"an unknown metatable", PlayerField({0x08, 0x01, 0x00, 0xFF, 0x63, 0x00}), "Unknown metatable ID 99"},
		{"a key without its value", PlayerField({0x08, 0x01, 0x00, 0x03, 0x01, 0xFF}), nullptr},
	};
	for (const damage_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_FALSE(Read(c.block, false));
		if (c.message)
		{
			EXPECT_THAT(log, HasSubstr(c.message));
		}
	}
	const Bytes longest(kArchiveMaxFieldName, 'n');
	EXPECT_TRUE(Read(Concat({{0x01, 0x00}, longest, {0x00, 0x01}}), false)) << "the longest name is read";
}

// The block in its place in the network save: a client's load takes the
// fields, and a damaged block fails the load with the save's message.
TEST_F(ScriptArchive, TheNetworkSaveCarriesTheBlockAndRefusesItDamaged)
{
	ASSERT_EQ(RunScript("players[0].keptscore = 7 rawset(_G, 'count', 3) "
						"addHook('NetVars', function(save) rawset(_G, 'count', save(count)) end)"),
		"");
	Bytes storage(NETSAVEGAMESIZE);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	ASSERT_TRUE(P_SaveNetGame(&save, true));
	storage.resize(static_cast<std::size_t>(save.p - save.buffer));
	// The world a joining client starts from.
	ASSERT_EQ(RunScript("rawset(_G, 'count', 0)"), "");
	yrvo::test::RemovePlayer(0);
	gamestate = GS_NULL;
	Bytes copy = storage;
	savebuffer_t load;
	P_SaveBufferFromExisting(&load, copy.data(), copy.size());
	bool loaded = false;
	log = Captured([&] { loaded = P_LoadNetGame(&load, true); });
	ASSERT_TRUE(loaded) << log;
	EXPECT_EQ(Eval("players[0].keptscore + count"), "10");

	// Player 0's field, no object fields (-1), then the NetVars value, whose type byte is damaged.
	const Bytes fields = {'k', 'e', 'p', 't', 's', 'c', 'o', 'r', 'e', 0x00, 0x03, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x03,
		0x03};
	auto at = std::search(storage.begin(), storage.end(), fields.begin(), fields.end());
	ASSERT_NE(at, storage.end());
	at[16] = 0x20;
	yrvo::test::RemovePlayer(0);
	gamestate = GS_NULL;
	P_SaveBufferFromExisting(&load, storage.data(), storage.size());
	log = Captured([&] { loaded = P_LoadNetGame(&load, true); });
	EXPECT_FALSE(loaded);
	EXPECT_THAT(log, HasSubstr("Bad $$$.sav at archive block script data"));
}
} // namespace
} // namespace unity_lua_lua_archive_test
