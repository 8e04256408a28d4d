/*
 * Runs Lua scripts against a small split room and checks the object bindings: fields, references,
 * iteration, spawning and movement calls, map things and skins. ScriptObjects spawns three rings
 * and hands them to Lua, and ScriptObjectFunctions adds a player who owns the first. A test runs a
 * script, then compares its printed output, a script global or the C object itself. The script
 * table counts from 1 and the C array from 0, so rings[2] in a script is rings[1] in C++.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/g_game.h"
#include "info/info.h"
#include "info/info_colors.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "resources/skin_test_util.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_mobjlib_test
{

using testing::HasSubstr;
using yrvo::test::Captured;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;
using yrvo::test::SetScriptGlobal;

class ScriptObjects : public TestWorld
{
protected:
	ScriptObjects()
	{
		// The map has to exist before the rings are spawned into it, and gamestate must say a
		// level is running for scripts to read them.
		LoadMap(yrvo::fixtures::SplitRoom());
		gamestate = GS_LEVEL;
		// The rings are spawned one straight after another, so they are neighbours in the thinker
		// list. The iteration test relies on that.
		for (mobj_t *&ring : rings)
			ring = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
		RunScript("rawset(_G, 'rings', {})");
		for (mobj_t *ring : rings)
		{
			lua_getglobal(gL, "rings");
			// The length is read while the table is still on top of the stack; once the ring is
			// pushed, -1 would mean the ring.
			const int n = static_cast<int>(lua_objlen(gL, -1));
			LUA_PushUserdata(gL, ring, "MOBJ_T*");
			// The ring is now on top and the table below it at -2. The call pops the ring and the
			// next line pops the table, so the stack ends each round as it began.
			lua_rawseti(gL, -2, n + 1);
			lua_pop(gL, 1);
		}
	}

	// The expression's value through tostring, or the error its evaluation printed.
	std::string Value(const std::string &expression)
	{
		// If the expression raises, rawset is never reached and result keeps an older value, which
		// is why printed output takes precedence over the global.
		const std::string output = RunScript("rawset(_G, 'result', tostring(" + expression + "))");
		return output.empty() ? ScriptGlobal("result") : output;
	}

	// Runs the script (mo: the second ring) and expects the value it leaves in its local result, or the text of
	// the error it raises.
	void ExpectOutcome(const std::string &script, const char *expected)
	{
		SCOPED_TRACE(script);
		const std::string output = RunScript(
			"local mo = rings[2] local result " + script + " rawset(_G, 'result', tostring(result))");
		if (output.empty())
			EXPECT_EQ(ScriptGlobal("result"), expected);
		else
			EXPECT_THAT(output, HasSubstr(expected));
	}

	// Scripts keep their own handles to these objects. After a removal the tests mostly ask the
	// script handle, which reports valid as false.
	mobj_t *rings[3] = {};
};

TEST_F(ScriptObjects, FieldsReadWriteOrRefuseByTheirKind)
{
	struct field_case
	{
		const char *script;   // run with mo the second ring
		const char *expected; // the value of result, or the error's text
	};
	// Out-of-range values are treated by field. A radius of -5 becomes 0, and a scale of 100 is
	// raised to 655, which is FRACUNIT / 100. color and eflags keep 16 bits, so 65536 + 5 is
	// stored as 5, while 65535 survives the cut and is refused as too large. Type, state and
	// sprite numbers are refused at the count itself: 1710 fails because 1709 is the last type.
	const field_case cases[] = {
		{"result = mo.x == 32 * FRACUNIT", "true"},
		{"result = mo.valid", "true"},
		{"mo.x = 0", "'mobj_t' field 'x' should not be set directly. Use 'P_Move', 'P_TryMove', or 'P_SetOrigin'"},
		{"mo.subsector = nil", "'mobj_t' field 'subsector' should not be set directly. Use 'P_Move'"},
		{"mo.sprite = 1590", "sprite number 1590 is invalid."},
		{"mo.sprite = 3 result = mo.sprite", "3"},
		{"mo.info = nil", "'mobj_t' field 'info' should not be set directly."},
		{"result = mo.mobjnum", "'mobj_t' field 'mobjnum' is not implemented for Lua and cannot be accessed."},
		{"mo.radius = -5 result = mo.radius", "0"},
		{"mo.scale = 100 result = mo.scale", "655"},
		{"mo.color = 65536 + 5 result = mo.color", "5"},
		{"mo.color = 65535", "mobj.color 65535 out of range (0 - "},
		{"mo.type = 1710", "mobj.type 1710 out of range (0 - 1709)."},
		{"mo.state = 10357", "state 10357 out of range (0 - 10356)"},
		{"mo.skin = 'nobody'", "mobj.skin 'nobody' not found!"},
		{"mo.colorized = 1", "boolean expected, got number"},
		{"mo.momz = -3 result = mo.momz", "-3"},
		{"mo.eflags = 65536 + 7 result = mo.eflags", "7"},
		{"result = mo.info == mobjinfo[MT_RING]", "true"},
		{"result = mo.args[9]", "0"},
		{"result = mo.args[10]", "'mapthing_t.args' index cannot be 10"},
		{"result = mo.stringargs[0]", "nil"},
		{"result = mo.target", "nil"},
	};
	for (const field_case &c : cases)
		ExpectOutcome(c.script, c.expected);
	// The case with 5 ran before the one with 65535, so 5 must still be there.
	EXPECT_EQ(rings[1]->color, 5) << "a refused colour changed nothing";
	EXPECT_EQ(rings[1]->type, MT_RING);
}

TEST_F(ScriptObjects, FlagAndSizeWritesRelinkAndRefreshTheFloor)
{
	mobj_t *ring = rings[0];
	const fixed16_t floor = ring->floorz;
	// A floor height that no position check would give. Writing z with its own value leaves z
	// alone but must replace this with the real floor.
	ring->floorz = floor + 99 * FRACUNIT;
	RunScript("rings[1].z = rings[1].z");
	EXPECT_EQ(ring->floorz, floor) << "the floor came from a position check";
	EXPECT_EQ(g_tm.thing, nullptr) << "the try-move state was put back";

	// MF_NOBLOCKMAP decides whether an object is linked into the blockmap, so writing flags has to
	// unlink and relink it. Changing the bit alone would leave the links out of step with the
	// flag.
	RunScript("rings[1].flags = rings[1].flags | MF_NOBLOCKMAP");
	EXPECT_TRUE(ring->flags & MF_NOBLOCKMAP);
	// bprev is the object's link back into its blockmap list, so null means it is in none.
	EXPECT_EQ(ring->bprev, nullptr) << "out of the blockmap";
	RunScript("rings[1].flags = rings[1].flags & ~MF_NOBLOCKMAP");
	EXPECT_NE(ring->bprev, nullptr) << "back in it";
}

TEST_F(ScriptObjects, ReferencesAreCountedAndDropTheirRemovedObjects)
{
	// The object may already be referenced, so the counts below are compared with this starting
	// value.
	const int32_t before = rings[1]->thinker.references;
	// Two fields naming the same object count twice. Clearing tracer then gives back one of the
	// two.
	RunScript("rings[1].target = rings[2] rings[1].tracer = rings[2]");
	EXPECT_EQ(rings[0]->target, rings[1]);
	EXPECT_EQ(rings[1]->thinker.references, before + 2);
	RunScript("rings[1].tracer = nil");
	EXPECT_EQ(rings[1]->thinker.references, before + 1);
	EXPECT_THAT(RunScript("rings[1].target = 5"), HasSubstr("MOBJ_T* expected, got number"));

	// target still points at the ring at this moment. The next read from the script finds it
	// removed, returns nil and clears the C field, so the check of rings[0]->target has to come
	// after that read.
	P_RemoveMobj(rings[1]);
	EXPECT_EQ(Value("rings[1].target"), "nil");
	EXPECT_EQ(rings[0]->target, nullptr) << "the read dropped the reference";
	EXPECT_EQ(Value("rings[2].valid"), "false");
	EXPECT_THAT(RunScript("local x = rings[2].x"),
		HasSubstr("accessed mobj_t doesn't exist anymore, please check 'valid' before using mobj_t."));
	EXPECT_THAT(RunScript("rings[2].momx = 1"), HasSubstr("accessed mobj_t doesn't exist anymore"));
}

TEST_F(ScriptObjects, ScriptFieldsBelongToTheirObject)
{
	RunScript("rings[1].laps = 3");
	// A name the object does not define is stored for that one object. Neither another ring nor
	// the shared type record sees it.
	EXPECT_EQ(Value("rings[1].laps"), "3");
	EXPECT_EQ(Value("rings[2].laps"), "nil");
	EXPECT_EQ(Value("rings[1].info.laps"), "nil") << "nor its type";
	P_RemoveMobj(rings[0]);
	EXPECT_EQ(Value("rings[1].valid"), "false");
}

TEST_F(ScriptObjects, OutsideALevelObjectsReadInvalidAndRefuseWrites)
{
	// The rings still exist; only the state has changed. valid reads false instead of raising,
	// other reads raise, and writes have a message of their own.
	const yrvo::test::Scoped<gamestate_t> title(gamestate, GS_TITLESCREEN);
	EXPECT_EQ(Value("rings[1].valid"), "false");
	EXPECT_THAT(RunScript("local x = rings[1].x"), HasSubstr("Do not access an mobj_t field outside a level!"));
	EXPECT_THAT(RunScript("rings[1].momx = 1"), HasSubstr("This can only be used in a level!"));
	EXPECT_THAT(RunScript("for mo in mobjs.iterate() do end"), HasSubstr("This can only be used in a level!"));
}

TEST_F(ScriptObjects, IterationSurvivesRemovalsInTheLoop)
{
	const int32_t count = [] {
		int32_t n = 0;
		// The list is circular and its head is no object, so the walk ends on returning to the
		// head. Comparing the function leaves out entries that are not live objects.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			n += th->function == P_MobjThinker;
		return n;
	}();
	RunScript("rawset(_G, 'n', 0) for mo in mobjs.iterate() do rawset(_G, 'n', n + 1) end");
	EXPECT_EQ(ScriptGlobal("n"), std::to_string(count));

	// Removing the object in hand goes on with the next one; objects spawned in the loop are reached.
	RunScript("rawset(_G, 'n', 0) rawset(_G, 'spawned', false) for mo in mobjs.iterate() do rawset(_G, 'n', n + 1) "
			  "if mo == rings[2] then P_RemoveMobj(mo) end "
			  "if not spawned then rawset(_G, 'spawned', true) P_SpawnMobj(0, 0, 0, MT_RING) end "
			  "if mo == rings[3] then rawset(_G, 'after', n) end end");
	// The removed ring was counted before it was removed, and the ring spawned in the first round
	// is reached as well: with three objects at the start the loop makes four rounds.
	EXPECT_EQ(ScriptGlobal("n"), std::to_string(count + 1));
	// Set in the round of the third ring, so it shows that the walk went past the removed second
	// one.
	EXPECT_NE(ScriptGlobal("after"), "nil");

	// Removing the one in hand and the one after it leaves nowhere to go on from.
	ASSERT_EQ(rings[0]->thinker.next, &rings[1]->thinker);
	ASSERT_EQ(rings[1]->thinker.next, &rings[2]->thinker) << "the removed second ring lies between";
	// The second ring is already gone, so removing the first and third takes away both the object
	// in hand and the live one after it.
	const std::string output = RunScript("for mo in mobjs.iterate() do if mo == rings[1] then "
										 "P_RemoveMobj(rings[1]) P_RemoveMobj(rings[3]) end end");
	EXPECT_THAT(output, HasSubstr("next thinker invalidated during iteration"));
	// Calls the step function by hand with values a loop would not supply: first a control value
	// that is no object, then a plain table as the state.
	EXPECT_THAT(RunScript("local f, s = mobjs.iterate() f(s, 5)"),
		HasSubstr("next thinker invalidated during iteration"));
	EXPECT_THAT(RunScript("local f = mobjs.iterate() f({}, nil)"), HasSubstr("iteration state expected"));
}

TEST_F(ScriptObjects, SpawnAndRemoveFunctionsCheckTheirArguments)
{
	struct call_case
	{
		const char *call;
		const char *expected; // what it prints or the error's text; none for a quiet call
	};
	// 1709 is the last type, so it is quiet and 1710 raises. The distances add half a unit before
	// the integer division, so a result slightly off 5 still prints 5. P_ReturnThrustX takes nil
	// as angle 0. R_GetNameByColor keeps 16 bits, so 65536 + 5 means colour 5. The texture name
	// '-' gives 0 and an unknown name -1. The expected texts also show that print puts each
	// argument on a line of its own.
	const call_case cases[] = {
		{"P_SpawnMobj(0, 0, 0, 1709)", nullptr},
		{"P_SpawnMobj(0, 0, 0, 1710)", "mobj type 1710 out of range (0 - 1709)"},
		{"P_SpawnMobj(0, 0, 0, -1)", "mobj type -1 out of range (0 - 1709)"},
		{"P_SpawnMobj(0, 0, 0)", "bad argument #4 to 'P_SpawnMobj' (number expected, got no value)"},
		{"assert(P_SpawnMobjFromMobj(rings[1], 0, 0, 0, MT_RING).type == MT_RING)", nullptr},
		{"P_RemoveMobj(5)", "MOBJ_T* expected, got number"},
		{"local ok, mo = P_TryMove(rings[1], 40 * FRACUNIT, 40 * FRACUNIT) print(ok, mo == rings[1])", "true\ntrue\n"},
		{"local ok, mo = P_CheckPosition(rings[1], 0, 0) assert(mo == rings[1])", nullptr},
		{"P_SetScale(rings[1], 1) assert(rings[1].scale == 655)", nullptr},
		{"print((R_PointToDist2(0, 0, 3 * FRACUNIT, 4 * FRACUNIT) + FRACUNIT / 2) / FRACUNIT)", "5\n"},
		{"print((P_AproxDistance(3 * FRACUNIT, 4 * FRACUNIT) + FRACUNIT / 2) / FRACUNIT)", "5\n"},
		{"assert(P_ReturnThrustX(nil, 0, FRACUNIT) == FRACUNIT and P_ReturnThrustX(0, FRACUNIT) == FRACUNIT)", nullptr},
		{"assert(P_CheckSight(rings[1], rings[2]))", nullptr},
		{"assert(P_ZMovement(rings[1]) ~= nil and P_RingZMovement(rings[1]) == nil)", nullptr},
		{"print(R_GetNameByColor(R_GetColorByName(skincolors[5].name)) == skincolors[5].name)", "true\n"},
		{"print(R_GetColorByName('no such colour'))", "0\n"},
		{"R_GetNameByColor(0)", "skincolor 0 out of range (1 - "},
		{"R_GetNameByColor(65536 + 5)", nullptr},
		{"print(R_CheckTextureNumForName('-'), R_CheckTextureNumForName('NOSUCHTX'))", "0\n-1\n"},
	};
	for (const call_case &c : cases)
	{
		SCOPED_TRACE(c.call);
		const std::string output = RunScript(c.call);
		if (c.expected)
			EXPECT_THAT(output, HasSubstr(c.expected));
		else
			EXPECT_EQ(output, "");
	}
	// P_TryMove put it at 40 units. The later P_CheckPosition at (0, 0) tested a place without
	// moving the ring there.
	EXPECT_EQ(rings[0]->x, 40 * FRACUNIT) << "the move moved it";
	EXPECT_EQ(g_tm.thing, nullptr) << "the try-move state was put back";

	// The next call has a removed object and an impossible type, so its message tells which of the
	// two is checked first.
	P_RemoveMobj(rings[2]);
	EXPECT_THAT(RunScript("P_SpawnMobjFromMobj(rings[3], 0, 0, 0, 99999)"),
		HasSubstr("accessed mobj_t doesn't exist anymore"))
		<< "validity before the type";
	EXPECT_THAT(RunScript("P_RemoveMobj(rings[3])"), HasSubstr("accessed mobj_t doesn't exist anymore"));
	const yrvo::test::Scoped<int32_t> hud(hud_running, 1);
	EXPECT_THAT(RunScript("P_SpawnMobj(0, 0, 0, MT_RING)"),
		HasSubstr("HUD rendering code should not call this function!"));
}

TEST_F(ScriptObjects, MapThingsAreReadOnlyViewsOfTheLevelsThings)
{
	// The map's own things are replaced by two made here, and the count must match the table
	// because scripts take their bounds from it.
	nummapthings = 2;
	mapthings = P_LevelTable<mapthing_t>(2);
	mapthings[1].type = 7;
	mapthings[1].args[9] = 12;
	mapthings[1].mobj = rings[0];
	// A thing and its object point at each other. A script gets the object only if it points back,
	// so mapthings[0], whose object does not, reads mobj as nil.
	rings[0]->spawnpoint = &mapthings[1];
	mapthings[0].mobj = rings[1]; // its object came from elsewhere
	// Indices outside the table and unknown fields read nil instead of raising. The loop adds
	// index plus one for each thing: 0 + 1 and 1 + 1 make 3, so a skipped or repeated thing would
	// show.
	const char *const cases[][2] = {
		{"result = #mapthings", "2"},
		{"result = mapthings[-1]", "nil"},
		{"result = mapthings[2]", "nil"},
		{"result = mapthings[1].type", "7"},
		{"result = #mapthings[1]", "1"},
		{"result = mapthings[1].args[9]", "12"},
		{"result = mapthings[1].mobj == rings[1]", "true"},
		{"result = rings[1].spawnpoint == mapthings[1]", "true"},
		{"result = mapthings[0].mobj", "nil"},
		{"result = mapthings[1].bogus", "nil"},
		{"mapthings[1].type = 3", "a userdata value"},
		{"mapthings.iterate()", "Don't call mapthings.iterate() directly, use it as 'for mapthing in"},
		{"result = 0 for mt in mapthings.iterate do result = result + #mt + 1 end", "3"},
		{"rings[1].spawnpoint = 5", "MAPTHING_T* expected, got number"},
	};
	for (const auto &c : cases)
		ExpectOutcome(c[0], c[1]);
	// Keeps one handle across two events: removing the object makes its mobj read nil, and
	// invalidating the map things then makes the handle itself invalid.
	RunScript("rawset(_G, 'kept', mapthings[1])");
	P_RemoveMobj(rings[0]);
	ExpectOutcome("result = kept.mobj", "nil");
	LUA_InvalidateMapthings();
	ExpectOutcome("result = kept.valid", "false");
}

TEST_F(ScriptObjects, SkinsReadByNumberOrNameAndRefuseWrites)
{
	yrvo::fixtures::WadBuilder wad;
	skintest::AddSkin(wad, "name = alpha\nkartspeed = 3\n");
	skintest::AddSkin(wad, "name = beta\nkartspeed = 4\n");
	ASSERT_NE(AddArchive("chars.wad", wad.Build()), INT16_MAX);
	// The archive added last has the index numwadfiles - 1, so the skins have to be loaded before
	// another archive is added.
	Captured([] { R_AddSkins(static_cast<uint16_t>(numwadfiles - 1), true); });
	ASSERT_EQ(numskins, 2);
	// The last of the 33 sound slots, numbered 0 to 32, so that the cases can read the end of the
	// range and 33 can fail.
	skins[1].soundsid[32] = 77;
	// Names are matched without regard to case, so 'BETA' finds beta. A number from 0 to 254 with
	// no skin behind it reads nil, as 2 does here, but 255 is out of range and raises. An unknown
	// name reads nil, while an unknown field of a skin raises.
	const char *const cases[][2] = {
		{"result = #skins", "2"},
		{"result = skins[1] == skins['BETA']", "true"},
		{"result = skins[1].kartspeed .. ' ' .. #skins.beta", "4 1"},
		{"result = skins[2]", "nil"},
		{"result = skins[255]", "skins[] index 255 out of range (0 - 254)"},
		{"result = skins.nobody", "nil"},
		{"result = skins[0].rivals", "'skin_t' field 'rivals' is not implemented for Lua and cannot be accessed."},
		{"result = skins[0].bogus", "invalid option 'bogus'"},
		{"skins[0].kartspeed = 9", "'skin_t' struct cannot be edited by Lua."},
		{"result = #skins[1].soundsid .. ' ' .. skins[1].soundsid[32]", "33 77"},
		{"result = skins[1].soundsid[33]", "'skinsound_t' cannot be 33"},
		{"result = skins[1].sprites[255].numframes", "0"},
		{"result = skins[1].sprites[256]", "'skin_t' field 'sprites' index 256 out of range (0 - 255)"},
		{"result = '' for skin in skins.iterate do result = result .. skin.name end", "alphabeta"},
		{"mo.skin = 'beta' result = mo.skin", "beta"},
	};
	for (const auto &c : cases)
		ExpectOutcome(c[0], c[1]);
	EXPECT_EQ(rings[1]->skin, &skins[1]);
}

// Player 0 plays with the first ring as its object.
class ScriptObjectFunctions : public ScriptObjects
{
protected:
	ScriptObjectFunctions()
	{
		// The slot must be marked as in the game, and player and object must point at each other,
		// since the calls below start from either side.
		playeringame[0] = 1;
		players[0].mo = rings[0];
		rings[0]->player = &players[0];
	}

	struct call_case
	{
		std::string call;
		std::string expected; // what it prints or the error's text; empty for a quiet call
	};

	void ExpectCalls(const std::vector<call_case> &cases)
	{
		for (const call_case &c : cases)
		{
			SCOPED_TRACE(c.call);
			const std::string output = RunScript(c.call);
			if (c.expected.empty())
				EXPECT_EQ(output, "");
			else
				EXPECT_THAT(output, HasSubstr(c.expected));
		}
	}
};

TEST_F(ScriptObjectFunctions, SpawningAndMovementWrappersKeepTheirArgumentRules)
{
	// The bounds are the same as for object fields: 1710 is no type and 10357 no state. 3 + 256
	// shows that an offset too large for a byte is accepted. The slope made for rings[2] is
	// removed again by the next case, which the check after the list confirms.
	ExpectCalls({
		{"P_SpawnLockOn(players[0], rings[2], 10357)", "state 10357 out of range (0 - 10356)"},
		{"P_SpawnLockOn(players[0], rings[2], 0)", "TODO: P_SpawnLockOn is deprecated"},
		{"P_SpawnParaloop(0, 0, 0, 64 * FRACUNIT, 4, MT_RING, 0, 10357)", "state 10357 out of range (0 - 10356)"},
		{"P_SpawnParaloop(0, 0, 0, 64 * FRACUNIT, 4, 1710, 0)", "mobj type 1710 out of range (0 - 1709)"},
		{"print(P_SpawnFakeShadow(rings[2], 3 + 256).valid)", "true\n"},
		{"print(P_CreateFloorSpriteSlope(rings[2]) ~= nil)", "true\n"},
		{"P_RemoveFloorSpriteSlope(rings[2])", ""},
		{"P_ColorTeamMissile(rings[2], players[0])", ""},
		{"P_ColorTeamMissile(rings[2], rings[3])", "PLAYER_T* expected"},
		{"P_CheckHoopPosition(rings[2], 0, 0, 0)", "bad argument #5 to 'P_CheckHoopPosition'"},
		{"P_MaceRotate(rings[2], 0, 0)", ""},
		{"P_MovePlayer(rings[2])", "PLAYER_T* expected"},
		{"print(type(P_DoSpring(rings[3], rings[2])))", "boolean\n"},
	});
	EXPECT_EQ(rings[1]->floorspriteslope, nullptr);
	const std::string twice = RunScript(
		"P_SpawnLockOn(players[0], rings[1], 0) P_SpawnLockOn(players[0], rings[1], 0)");
	// The first and last occurrence differ only if the text appears at least twice. If it were
	// absent, both searches would give npos and the check would fail.
	EXPECT_NE(twice.find("deprecated"), twice.rfind("deprecated")) << "warned on every call";
}

TEST_F(ScriptObjectFunctions, AHoopTouchesOnlyAPlayerInsideItsBoxWhateverTheRadius)
{
	mobj_t *hoop = P_SpawnMobj(200 * FRACUNIT, 200 * FRACUNIT, 0, MT_RING);
	SetScriptGlobal("hoop", hoop, "MOBJ_T*");
	// The hook's printed line is the evidence of a touch, so an empty output means that none
	// happened.
	RunScript("addHook('TouchSpecial', function(special, toucher) "
			  "print('touched by ' .. tostring(toucher == rings[1])) return true end)");
	// Offsets are taken from a point 28 units above the player's z, where the height test has its
	// middle.
	const fixed16_t x = rings[0]->x, y = rings[0]->y, z = rings[0]->z + 28 * FRACUNIT;
	const auto call = [&](fixed16_t dx, fixed16_t dz, const char *radius) {
		return RunScript("P_CheckHoopPosition(hoop, " + std::to_string(x + dx) + ", " + std::to_string(y) + ", " +
			std::to_string(z + dz) + ", " + radius + ")");
	};
	// The limit is 24 units and exclusive: exactly 24 misses, and one fixed-point step less
	// touches. The radius of 0 and of 999 units make no difference.
	EXPECT_EQ(call(24 * FRACUNIT, 0, "0"), "") << "24 units away is outside";
	EXPECT_EQ(call(0, 24 * FRACUNIT, "999 * FRACUNIT"), "");
	EXPECT_EQ(call(24 * FRACUNIT - 1, 0, "0"), "touched by true\n");
	EXPECT_EQ(call(0, 1 - 24 * FRACUNIT, "999 * FRACUNIT"), "touched by true\n");
}

TEST_F(ScriptObjectFunctions, QueriesAnswerAndEnemyRoutinesKeepTheHudGuard)
{
	// The point (32, 32) is projected on the line from (0, 0) to (64, 0), which gives (32, 0). A
	// line is given by a record or by four numbers, so three numbers are refused. Two points on
	// opposite sides must answer 0 and 1 in some order; adding them tests that without fixing
	// which side is which.
	ExpectCalls({
		{"P_ClosestPointOnLine(32 * FRACUNIT, 32 * FRACUNIT, 0, 0, 64 * FRACUNIT)",
			"arguments 3 to 6 not all given (expected 4 fixed-point integers)"},
		{"local x, y = P_ClosestPointOnLine(32 * FRACUNIT, 32 * FRACUNIT, 0, 0, 64 * FRACUNIT, 0) print(x / FRACUNIT, "
		 "y)",
			"32\n0\n"},
		{"local a = P_PointOnLineSide(0, FRACUNIT, 0, 0, 64 * FRACUNIT, 0)"
		 " local b = P_PointOnLineSide(0, -FRACUNIT, 0, 0, 64 * FRACUNIT, 0) print(a + b)",
			"1\n"},
		{"local s = P_PointOnLineSide(0, 0, lines[0]) assert(s == 0 or s == 1)", ""},
		{"P_PointOnLineSide(0, 0, rings[1])", "LINE_T* expected"},
		{"print(P_FloorzAtPos(32 * FRACUNIT, 32 * FRACUNIT, 0, 16 * FRACUNIT))", "0\n"},
		{"assert(P_CeilingzAtPos(32 * FRACUNIT, 32 * FRACUNIT, 0, 16 * FRACUNIT) > 0)", ""},
		{"print(type(P_TraceBlockingLines(rings[1], rings[2])))", "boolean\n"},
		{"print(type(P_CheckMeleeRange(rings[2])), type(P_CheckMissileRange(rings[2])))", "boolean\nboolean\n"},
		{"P_NewChaseDir(rings[2])", ""},
		{"print(type(P_LookForPlayers(rings[2])), type(P_BossTargetPlayer(rings[2], true)))", "boolean\nboolean\n"},
		{"print(P_GetClosestAxis(rings[2]))", "No axis points found!"},
		{"print(P_IsValidSprite2(rings[2], 0), P_IsValidSprite2(rings[2], 256))", "false\nfalse\n"},
		{"print(P_CheckDeathPitCollide(rings[2]), P_IsObjectInGoop(rings[2]), P_InQuicksand(rings[2]))",
			"false\nfalse\nfalse\n"},
		{"P_InsideANonSolidFFloor(rings[2], 5)", "FFLOOR_T* expected"},
		{"print(R_PointInSubsector(32 * FRACUNIT, 32 * FRACUNIT) ~= nil)", "true\n"},
	});
	// Asking about sight stays allowed while the HUD draws, but the two enemy routines are
	// refused.
	const yrvo::test::Scoped<int32_t> hud(hud_running, 1);
	ExpectCalls({
		{"assert(P_CheckSight(rings[1], rings[2]))", ""},
		{"P_CheckMeleeRange(rings[2])", "HUD rendering code should not call this function!"},
		{"P_LookForPlayers(rings[2])", "HUD rendering code should not call this function!"},
	});
}

TEST_F(ScriptObjectFunctions, FrameLettersAndSkinsFollowTheirTables)
{
	const std::string count = std::to_string(numskins);
	// Frames run A to Z, then 0 to 9, then a to z, then ! and @: '0' is 26, 'z' is 36 + 25 = 61
	// and '@' is 63. Only the first character counts, and an empty or unknown one gives 255. Going
	// back, 64 has no letter and gives character 255, read as -1, while 256 wraps to frame 0 and
	// gives A. The skin number equal to the count is the first one refused.
	ExpectCalls({
		{"print(R_Char2Frame('A'), R_Char2Frame('0'), R_Char2Frame('z'), R_Char2Frame('!'), R_Char2Frame('@'))",
			"0\n26\n61\n62\n63\n"},
		{"print(R_Char2Frame('#'), R_Char2Frame(''), R_Char2Frame('AB'))", "255\n255\n0\n"},
		{"print(R_Frame2Char(26))", "0\n48\n"},
		{"local s, n = R_Frame2Char(64) print(s == string.char(255), n)", "true\n-1\n"},
		{"print(R_Frame2Char(256))", "A\n65\n"},
		{"R_SetPlayerSkin(players[0])", "argument #2 not given (expected number or string)"},
		{"R_SetPlayerSkin(players[0], " + count + ")",
			"skin " + count + " (argument #2) out of range (0 - " + std::to_string(numskins - 1) + ")"},
		{"R_SetPlayerSkin(players[0], 'nobody')", "skin nobody (argument 2) is not loaded"},
		{"R_SkinUsable(players[0], -1)", "skin -1 (argument #2) out of range"},
	});
	// Finding a subsector needs a loaded level. The side test with plain coordinates is arithmetic
	// alone and still answers.
	gamestate = GS_TITLESCREEN;
	ExpectCalls({
		{"R_PointInSubsector(0, 0)", "This can only be used in a level!"},
		{"R_PointInSubsectorOrNil(0, 0)", "This can only be used in a level!"},
		{"print(P_PointOnLineSide(0, FRACUNIT, 0, 0, 64 * FRACUNIT, 0) + P_PointOnLineSide(0, -FRACUNIT, 0, 0, 64 * "
		 "FRACUNIT, 0))",
			"1\n"},
	});
}

TEST_F(ScriptObjectFunctions, AGoneSkinUserAnswersForThisMachineOnlyAlone)
{
	yrvo::fixtures::WadBuilder wad;
	skintest::AddSkin(wad, "name = alpha\n");
	ASSERT_NE(AddArchive("chars.wad", wad.Build()), INT16_MAX);
	Captured([] { R_AddSkins(static_cast<uint16_t>(numwadfiles - 1), true); });
	// The handle is taken while the player is in the game, because the test is about one that
	// outlives its player.
	RunScript("rawset(_G, 'gone', players[0])");
	playeringame[0] = 0;
	LUA_InvalidatePlayer(&players[0]);
	EXPECT_EQ(RunScript("print(R_SkinUsable(gone, 'alpha'))"), "true\n");
	// Alone, a handle to a departed player is still answered. With multiplayer set the same handle
	// is refused, so the caller must name a present player.
	const yrvo::test::Scoped<bool> multi(multiplayer, true);
	EXPECT_THAT(RunScript("R_SkinUsable(gone, 0)"),
		HasSubstr("player_t (argument #1) must be provided in multiplayer games"));
}

} // namespace unity_lua_lua_mobjlib_test
