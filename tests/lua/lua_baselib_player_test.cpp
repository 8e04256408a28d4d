/*
 * Runs short scripts in a small loaded level and checks how the script functions for players,
 * objects, sounds, weather and quakes answer: the value they return, the engine state they change
 * or the error text they raise. The fixture sets up the map, three player slots and a few script
 * globals, and several tests hand a table of snippets to its helper. The rows of a table run in
 * order on one world and one script state, so the effects of an earlier row reach the later ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/sounds.h"
#include "game/g_demo.h"
#include "game/g_party.h"
#include "info/info.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_baselib_player_test
{

using testing::HasSubstr;
using yrvo::test::RunScript;
using yrvo::test::Scoped;
using yrvo::test::ScriptGlobal;

struct call_case
{
	std::string script;   // run with mo a ring, p player 0 (with its object), far player 5
	std::string expected; // the value of result, or the error's text
};

// Slot 0 and slot 2 share this machine's console; slot 5 plays on another machine.
class ScriptPlayerFunctions : public TestWorld
{
protected:
	ScriptPlayerFunctions()
	{
		LoadMap(yrvo::fixtures::SplitRoom());
		gamestate = GS_LEVEL;
		consoleplayer = serverplayer = 0;
		addedtogame = true;
		for (int slot : {0, 2, 5})
		{
			playeringame[slot] = 1;
			playerconsole[slot] = static_cast<uint8_t>(slot == 2 ? 0 : slot);
			G_BuildLocalSplitscreenParty(slot);
		}
		players[0].mo = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
		// This back pointer marks the ring as a player's object, so state 0 is refused for p.mo,
		// while the same call on mo removes it.
		players[0].mo->player = &players[0];
		ring = P_SpawnMobj(96 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
		RunScript("");
		yrvo::test::SetScriptGlobal("mo", ring, "MOBJ_T*");
		RunScript("rawset(_G, 'p', players[0]) rawset(_G, 'near', players[2]) rawset(_G, 'far', players[5])");
	}

	// Empty output means the snippet ran to its end, and the stored value must then match in full.
	// An error stops the script before rawset and leaves an earlier row's result in the global, so
	// the output is looked at first. A snippet that never assigns result stores "nil".
	static void ExpectOutcomes(const std::vector<call_case> &cases)
	{
		for (const call_case &c : cases)
		{
			SCOPED_TRACE(c.script);
			const std::string output = RunScript(
				"local result " + c.script + " rawset(_G, 'result', tostring(result))");
			if (output.empty())
				EXPECT_EQ(ScriptGlobal("result"), c.expected);
			else
				EXPECT_THAT(output, HasSubstr(c.expected));
		}
	}

	mobj_t *ring = nullptr;
};

TEST_F(ScriptPlayerFunctions, PlayerObjectAndEnvironmentCallsCheckTheirArguments)
{
	pslope_t *slope = P_AddSlope(0);
	slope->o = {0, 0, 5 * FRACUNIT};
	sectors[0].f_slope = slope;
	// Without a slope P_GetZAt returns its fourth argument, which is then required.
	// K_SpawnMineExplosion names colour 255 for 65535 because the number is cut to its low 8 bits,
	// while K_DeclareWeakspot keeps all 16. Rings stop at 20: from 15, a gift of 10 adds 5 and
	// returns 5.
	ExpectOutcomes({
		{"result = P_GetZAt(nil, 1, 2, 3)", "3"},
		{"result = P_GetZAt(nil, 1, 2)", "bad argument #4"},
		{"result = P_GetZAt(sectors[0].f_slope, 0, 0) == 5 * FRACUNIT", "true"},
		{"result = P_SetMobjStateNF(mo, -1)", "state -1 out of range (0 - 10356)"},
		{"result = P_SetMobjStateNF(p.mo, 0)", "Attempt to remove player mobj with S_NULL."},
		{"P_SetSkyboxMobj(mo, 2)", "skybox mobj index 2 is out of range for P_SetSkyboxMobj argument #2"},
		{"P_SetSkyboxMobj(nil)", "TODO: P_SetSkyboxMobj is unimplemented"},
		{"P_SetSkyboxMobj(mo, true)", "TODO: P_SetSkyboxMobj is unimplemented"},
		{"result = K_GetEffectiveFollowerColor(65535, 5)", "5"},
		{"result = K_GetEffectiveFollowerColor(7, 5)", "7"},
		{"result = K_GetEffectiveFollowerColor(7, 65535)", "colour out of range"},
		{"result = P_DamageMobj(mo, p)", "MOBJ_T* expected, got userdata"},
		{"P_StartQuake(1, 2, nil, 5)", "table expected, got number"},
		{"P_SwitchWeather(1) result = P_FindNextHighestFloor(sectors[0]) == sectors[0].floorheight", "true"},
		{"result = EV_StartCrumble(sectors[0], nil)", "FFLOOR_T* expected"},
		{"S_StartSound(nil, 11396)", "sfx 11396 out of range (0 - 11395)"},
		{"S_StartSound(nil, -1)", "sfx -1 out of range (0 - 11395)"},
		{"S_StartSound(mo, 11395) S_StopSound(mo) result = S_IdPlaying(0)", "false"},
		{"S_StopSound(nil)", "accessed mobj_t/sector_t doesn't exist anymore"},
		{"S_StopSound(p)", "accessed mobj_t/sector_t doesn't exist anymore"},
		{"result = S_OriginPlaying(sectors[0])", "false"},
		{"K_PlayAttackTaunt(mo)", "K_PlayAttackTaunt: mobj_t isn't a player object."},
		{"K_SpinPlayer(p, nil, nil, 300)", "spin kind 300 out of range (0 - 255)"},
		{"K_DoSneaker(p, 3)", "sneaker kind 3 out of range (0 - 2)"},
		{"K_GivePowerUp(p, 1, 10)", "power-up kind 1 out of range"},
		{"result = K_PowerUpRemaining(p, 32)", "0"},
		{"result = K_GetItemPatch(-1)", "item -1 out of range"},
		{"K_SpawnMineExplosion(mo, 65535)", "colour 255 out of range"},
		{"K_DeclareWeakspot(mo, 0, 65535)", "colour 65535 out of range"},
		{"HU_DoTitlecardCEcho()", "PLAYER_T* expected, got no value"},
		{"result = K_GetZudaFlashing(p) >= 0", "true"},
		{"p.rings = 15 result = P_GivePlayerRings(p, 10) .. ' ' .. p.rings", "5 20"},
		{"result = P_GivePlayerRings(near, 10)", "0"},
		{"result = K_SpawnBattlePoints", "nil"},
	});
	EXPECT_EQ(globalweather, 1);
	EXPECT_THAT(RunScript("P_SetMobjStateNF(mo, 0)"), testing::IsEmpty());
	EXPECT_TRUE(P_MobjWasRemoved(ring)) << "state 0 removes an object of no player";
}

TEST_F(ScriptPlayerFunctions, QuakesTakeTheirEpicentreFromAnObjectOrATable)
{
	struct quake_case
	{
		const char *call;
		int32_t radius;
		bool point;
		vector3_t at;
	};
	// Without a radius the quake gets 512 units, and without a fourth argument it has no
	// epicentre. A table may name its coordinates or list them in order, and a missing z counts as
	// 0. The 64 here is a raw fixed-point value, not 64 units.
	const quake_case cases[] = {
		{"P_StartQuake(FRACUNIT, 35)", 512 * FRACUNIT, false, {}},
		{"P_StartQuake(FRACUNIT, 35, 64, {x = 1, y = 2})", 64, true, {1, 2, 0}},
		{"P_StartQuake(FRACUNIT, 35, 64, {10, 20, 30})", 64, true, {10, 20, 30}},
		{"P_StartQuake(FRACUNIT, 35, 64, mo)", 64, true, {96 * FRACUNIT, 32 * FRACUNIT, 0}},
	};
	for (const quake_case &c : cases)
	{
		SCOPED_TRACE(c.call);
		ASSERT_EQ(RunScript(c.call), "");
		ASSERT_NE(g_quakes, nullptr);
		EXPECT_EQ(g_quakes->time, 35);
		EXPECT_EQ(g_quakes->intensity, FRACUNIT);
		EXPECT_EQ(g_quakes->radius, c.radius);
		ASSERT_EQ(g_quakes->epicenter != nullptr, c.point);
		if (c.point)
		{
			EXPECT_EQ(g_quakes->epicenter->x, c.at.x);
			EXPECT_EQ(g_quakes->epicenter->y, c.at.y);
			EXPECT_EQ(g_quakes->epicenter->z, c.at.z);
		}
	}
}

// P_DamageMobj(mo, p) complains about the type of p in the first test; with hud_running set it
// reports the HUD guard instead, so the guard runs before that argument is checked. Calls that
// only ask a question still answer.
TEST_F(ScriptPlayerFunctions, GuardsComeBeforeOptionalRecords)
{
	const Scoped<int32_t> hud(hud_running, 1);
	ExpectOutcomes({
		{"result = P_DamageMobj(mo, p)", "HUD rendering code should not call this function!"},
		{"P_ResetPlayer(p)", "HUD rendering code should not call this function!"},
		{"result = P_PlayerInPain(p)", "false"},
		{"K_AddHitLag(mo, 1)", "HUD rendering code should not call this function!"},
		{"result = K_IsPlayerLosing(p)", "false"},
		{"S_StartSoundAtVolume(mo, 1, 999) result = 1", "1"},
	});
	gamestate = GS_TITLESCREEN;
	ExpectOutcomes({
		{"P_ResetPlayer(p)", "HUD rendering code should not call this function!"},
		{"result = P_GetZAt(nil, 1, 2, 3)", "3"},
	});
}

TEST_F(ScriptPlayerFunctions, LevelGuardAndRemovedRecords)
{
	pslope_t *slope = P_AddSlope(0);
	sectors[0].f_slope = slope;
	RunScript("rawset(_G, 'slope', sectors[0].f_slope)");
	// The script still holds slope and mo, but their records are now invalid. gamestate stays
	// GS_LEVEL, so the errors come from the record check and not from the level guard.
	LUA_InvalidateLevel();
	ExpectOutcomes({
		{"result = P_GetZAt(slope, 0, 0)", "accessed pslope_t doesn't exist anymore."},
		{"P_Thrust(mo, 0, 1)", "accessed mobj_t doesn't exist anymore"},
	});
	gamestate = GS_TITLESCREEN;
	ExpectOutcomes({
		{"P_FlashPal(p, 1, 1)", "This can only be used in a level!"},
		{"result = S_OriginPlaying(nil)", "This can only be used in a level!"},
		{"result = K_GetEffectiveFollowerColor(3, 4)", "3"},
	});
}

// A party-filtered call acts on the machine whose local party holds the player only.
TEST_F(ScriptPlayerFunctions, ThePartyFilterActsForLocalPlayersOnly)
{
	struct party_case
	{
		const char *who;
		bool replaying;
		bool acts;
	};
	// near acts because slot 2 has the same console as slot 0. In a replay a named player no
	// longer counts as local, but nil still lets the call act.
	const party_case cases[] = {
		{"nil", false, true},
		{"p", false, true},
		{"near", false, true},
		{"far", false, false},
		{"p", true, false},
		{"nil", true, true},
	};
	for (const party_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.who) + (c.replaying ? " in a replay" : ""));
		const Scoped<decltype(demo.playback)> replay(demo.playback, c.replaying);
		// Cleared for each case, so a caption left by the one before cannot pass for this one's. A
		// text that is set keeps its first 31 characters.
		S_sfx[0].caption[0] = '\0';
		const std::string output = RunScript(
			std::string("S_StartMusicCaption('a caption longer than thirty-one characters', 10, ") + c.who + ")");
		EXPECT_EQ(output, "");
		EXPECT_STREQ(S_sfx[0].caption, c.acts ? "a caption longer than thirty-on" : "");
	}
	// gone and far are one userdata, which the script keeps after the slot is emptied and the
	// record invalidated. The caption call refuses it, while the weather call treats it like nil
	// and acts.
	RunScript("rawset(_G, 'gone', far)");
	playeringame[5] = 0;
	LUA_InvalidatePlayer(&players[5]);
	EXPECT_THAT(RunScript("S_StartMusicCaption('x', 10, gone)"), HasSubstr("accessed player_t doesn't exist anymore"));
	EXPECT_THAT(RunScript("P_SwitchWeather(2, gone)"), testing::IsEmpty()) << "the lenient filter takes it as none";
	EXPECT_EQ(globalweather, 2);
}

} // namespace unity_lua_lua_baselib_player_test
