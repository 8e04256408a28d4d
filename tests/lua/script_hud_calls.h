// The script HUD's drawing as the tests drive it: a picture and tall digits
// of the tests' own, a hook of a kind whose body draws, one frame of the
// kind's drawer (the hooks into its list on a new tic, the list replayed into
// the 2D batch), the same body drawn at once, and the drawing calls every
// test of the replay compares with their immediate calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "lua/lua_hudlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "render/r_fps.h"
#include "support/test_world.h"

namespace yrvo::test
{

// "HUDTEST" (8 x 6) and the tall digits "STTNUM0".."STTNUM9" (the base data has none).
inline std::vector<std::pair<std::string, fixtures::Bytes>> ScriptHudLumps()
{
	std::vector<std::pair<std::string, fixtures::Bytes>> lumps = {{"HUDTEST", fixtures::SolidPatch(8, 6)}};
	for (int digit = 0; digit < 10; digit++)
		lumps.emplace_back("STTNUM" + std::to_string(digit), fixtures::SolidPatch(6, 10, 100 + digit));
	return lumps;
}

// A HUD hook of the kind whose body draws; it keeps its drawing table as V.
inline void AddHudHook(const std::string &body, const char *kind = "game")
{
	if (!gL)
		Captured([] { LUA_ClearState(); });
	const std::string out = RunScript(
		std::string("hud.add(function(v, ...) rawset(_G, 'V', v) ") + body + " end, '" + kind + "')");
	EXPECT_EQ(out, "") << body;
}

// One frame of the kind's drawer into the 2D batch: on a new tic the hooks run into its list; the list is drawn.
inline void RunHudFrame(int32_t kind, bool newtic)
{
	renderisnewtic = newtic;
	LUA_HUD_NewTic(kind);
	LUA_HUD_RunHooks(kind);
	LUA_HUD_Replay(kind);
}

// The same body drawn at once into the 2D batch, as a hook without a list draws it.
inline void DrawHudAtOnce(const std::string &body)
{
	hud_running = 1;
	const std::string out = RunScript("local v = V " + body);
	hud_running = 0;
	EXPECT_EQ(out, "") << body;
}

// Every drawing function with its options, each call a body of its own.
inline const std::vector<std::string> &HudDrawingCalls()
{
	static const std::vector<std::string> calls = {
		"v.draw(10, 20, v.cachePatch('HUDTEST'))",
		"v.draw(10, 20, v.cachePatch('HUDTEST'), V_SNAPTORIGHT|V_50TRANS|0x7F, v.getColormap(-125, 5))",
		"v.drawScaled(10*FRACUNIT, 20*FRACUNIT, FRACUNIT*2, v.cachePatch('HUDTEST'))",
		"v.drawStretched(FRACUNIT, 2*FRACUNIT, FRACUNIT/2, 3*FRACUNIT, v.cachePatch('HUDTEST'), V_FLIP)",
		"v.drawNum(100, 50, 1234)",
		"v.drawPaddedNum(100, 50, -7)",
		"v.drawPaddedNum(100, 50, 42, 5, V_30TRANS)",
		// The ping digits' place is in fixed point, as their drawer takes it.
		"v.drawPingNum(100*FRACUNIT, 50*FRACUNIT, 250, 0, v.getStringColormap(V_REDMAP))",
		"v.drawFill()",
		"v.drawFill(4, 5, 30, 40, 112|V_SNAPTOTOP)",
		"v.fadeScreen(31, 5)",
		"v.fadeScreen(0xFF00, 16)",
		"v.fadeScreen(31, 10)",
		"v.drawString(160, 100, 'Hello', V_YELLOWMAP)",
		"v.drawString(160, 100, 'Hello', 0, 'center')",
		"v.drawString(160, 100, 'Hello', 0, 'right')",
		"v.drawString(160, 100, 'Hello', 0, 'small')",
		"v.drawString(160, 100, 'Hello', 0, 'small-center')",
		"v.drawString(160, 100, 'Hello', 0, 'small-right')",
		"v.drawString(160, 100, 'Hello', 0, 'thin')",
		"v.drawString(160, 100, 'Hello', 0, 'thin-center')",
		"v.drawString(160, 100, 'Hello', 0, 'thin-right')",
		"v.drawTitleCardString(20, 60, 'TRACK', 0, false, 10, 20)",
		"v.drawZudaString(20, 60, '1:23')",
		"for i = 1, 3 do v.drawFill(i * 10, i, 5, 5, i) v.drawString(i, 100, 'n' .. i) end",
	};
	return calls;
}

} // namespace yrvo::test
