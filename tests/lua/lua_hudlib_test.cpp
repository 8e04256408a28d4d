// The scripts' HUD: the switches of hud.enable and hud.disable, the HUD hooks
// with their draw lists replayed every frame against the same calls drawn at
// once, the userdata of colormaps, pictures and cameras, the drawing
// functions' refusals and the script profiler's windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hwr2/twodee_printer.h"
#include "lua/lua_hudlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_profile.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_patchrotation.h"
#include "resources/r_picformats.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "support/engine_states.h"
#include "support/heap_usage.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "lua/script_hud_calls.h"

namespace unity_lua_lua_hudlib_test
{

using testing::HasSubstr;
using yrvo::test::Captured;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;
using yrvo::test::RunScript;
using yrvo::test::Scoped;
using yrvo::test::ScriptGlobal;

namespace
{
// The mode number SetUp passes to UseMode for the fixture's tests.
// QueriesAnswerFromTheScreenAndTheCaches relies on it: it expects v.width, v.height and v.dupx to
// answer 320, 200 and 1.
constexpr int32_t kMode320x200 = 17;

// Drawing is compared as text. Frame prints the batch left by a hook's recorded list and Immediate
// prints the batch left by the same body called directly, so equal strings mean equal commands in
// equal order. Nothing is rasterised here.
class ScriptHud : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		ASSERT_TRUE(LoadBaseArchive("bios"));
		ASSERT_TRUE(LoadBaseArchive("gfx"));
		AddLumps(yrvo::test::ScriptHudLumps());
		// Runs after both archives and the test lumps are in, so that graphics looked up by name
		// can be found. Its console output is captured to keep the test log short.
		Captured([] { HU_Init(); });
		yrvo::test::JoinPlayers(2);
		// The HUD is drawn for the player stplyr points at, so the players must have joined first.
		// The test of two views points it at players[1] for the second one.
		stplyr = &players[0];
	}

	// Hooks add up until LUA_ClearState. A test that loops over bodies must clear the state
	// between rounds, or the earlier hooks draw and print along with the new one.
	static void AddHook(const std::string &body, const char *kind = "game") { yrvo::test::AddHudHook(body, kind); }
	// One frame of the kind's drawer, as the 2D batch's commands.
	static std::string Frame(int32_t kind, bool newtic)
	{
		// Emptied first, or the commands of an earlier frame would be printed with this one's and
		// equal frames would compare as different.
		ClearTwodee();
		yrvo::test::RunHudFrame(kind, newtic);
		return PrintCommands();
	}
	// The same body drawn at once, as the 2D batch's commands.
	static std::string Immediate(const std::string &body)
	{
		ClearTwodee();
		yrvo::test::DrawHudAtOnce(body);
		return PrintCommands();
	}

	// Puts renderisnewtic back when the fixture goes, which matters to tests that set it to true
	// by hand and leave it so, such as TheGameHookRunsOncePerViewWithItsCamera.
	Scoped<bool> newtic_{renderisnewtic, false};
};

TEST_F(ScriptHud, SwitchesGateTheirElementsByName)
{
	// Asked before the test's first script runs, since the point is the answer while there is no
	// script state to consult. Switch 6 is the one that 'minimap' turns off below.
	EXPECT_TRUE(LUA_HudEnabled(6)) << "no script state: every element is drawn";
	RunScript("rawset(_G, 'before', hud.enabled('minimap')) hud.disable('minimap')");
	EXPECT_EQ(ScriptGlobal("before"), "true");
	EXPECT_FALSE(LUA_HudEnabled(6));
	RunScript("hud.enable('minimap')");
	EXPECT_TRUE(LUA_HudEnabled(6));
	EXPECT_THAT(RunScript("hud.disable('nowhere')"), HasSubstr("invalid option 'nowhere'"));

	// Each name switches off the race HUD's switch of the same number, and that one alone.
	for (int32_t i = 0; i < NUMHUDITEMS; i++)
	{
		SCOPED_TRACE(hud_disable_options[i]);
		RunScript(std::string("hud.disable('") + hud_disable_options[i] + "')");
		// All switches are read back, not just the one turned off. With i at 2, switch 2 must be
		// off and every other one on, which fails if a name reaches two elements or the wrong one.
		for (int32_t j = 0; j < NUMHUDITEMS; j++)
			EXPECT_EQ(K_HudSwitchOn(static_cast<hudswitch_t>(j)), i != j) << j;
		// The script's names and the race HUD's switches are two tables matched by index alone, so
		// an entry added or moved in one must be added or moved in the other.
		EXPECT_EQ(K_HudSwitchName(static_cast<hudswitch_t>(i)), std::string(hud_disable_options[i]));
		// Turned on again so that the next round starts with every switch on and has exactly one
		// off.
		RunScript(std::string("hud.enable('") + hud_disable_options[i] + "')");
	}
	// Registering is accepted with no error, because the inner hud.add has not run yet. The
	// refusal comes only when the ThinkFrame hook is called below.
	EXPECT_EQ(RunScript("addHook('ThinkFrame', function() hud.add(function() end) end)"), "");
	EXPECT_THAT(Captured([] { LUA_HookThinkFrame(); }),
		HasSubstr("This function cannot be called from within a hook or coroutine!"));
}

// Every drawing call recorded and replayed draws what the call draws at once.
TEST_F(ScriptHud, RecordedCallsDrawWhatTheImmediateCallsDraw)
{
	for (const std::string &body : yrvo::test::HudDrawingCalls())
	{
		SCOPED_TRACE(body);
		// Drops the previous body's hook. Otherwise the frame would hold two bodies' commands
		// while Immediate draws just one.
		LUA_ClearState();
		AddHook(body);
		const std::string recorded = Frame(HUDHOOK_GAME, true);
		// Guards the comparison after it: two empty batches would be equal and prove nothing.
		EXPECT_NE(recorded, "") << "something was drawn";
		EXPECT_EQ(recorded, Immediate(body));
	}
}

TEST_F(ScriptHud, ListsReplayTheLastTicUntilTheNextOne)
{
	RunScript("rawset(_G, 'n', 0)");
	// n counts the hook's runs and also places the fill, so a rerun is visible in the output: the
	// first run draws at x 10, the second at x 20. rawset made the global beforehand, and the hook
	// only assigns to it.
	AddHook("n = n + 1 v.drawFill(n * 10, 0, 5, 5, 31)");
	const std::string first = Frame(HUDHOOK_GAME, true);
	EXPECT_NE(first, "");
	for (int frame = 0; frame < 3; frame++)
		EXPECT_EQ(Frame(HUDHOOK_GAME, false), first) << "frame " << frame << " of the same tic";
	EXPECT_EQ(ScriptGlobal("n"), "1") << "the hook ran once";
	const std::string second = Frame(HUDHOOK_GAME, true);
	EXPECT_NE(second, first) << "a new tic shows the new item alone";
	// The second run has n at 2, hence x 20. Equality with this single fill also shows that the
	// item at x 10 was dropped and not kept in front of the new one.
	EXPECT_EQ(second, Immediate("v.drawFill(20, 0, 5, 5, 31)"));

	// A hook that draws nothing leaves an empty list; so does a cleared one.
	LUA_ClearState();
	AddHook("");
	EXPECT_EQ(Frame(HUDHOOK_GAME, true), "");
	LUA_HUD_ClearDrawList(LUA_HUD_KindList(HUDHOOK_GAME));
	EXPECT_EQ(Frame(HUDHOOK_GAME, false), "");
	// Every drawer finds its list, so the fatal errors of a missing one stay out of any script's reach.
	for (int32_t kind = 0; kind < NUMHUDHOOKKINDS; kind++)
		EXPECT_TRUE(LUA_HUD_IsDrawListValid(LUA_HUD_KindList(kind)));
}

TEST_F(ScriptHud, ListsGrowByDoublingAndKeepLongTexts)
{
	// A new list holds no storage, as the capacity of 0 shows. The first added item brings the
	// first 128 records.
	huddrawlist_h list = LUA_HUD_CreateDrawList();
	EXPECT_EQ(LUA_HUD_DrawListCapacity(list), 0u);
	// 128 records at the first item, 256 at the 128th.
	for (int i = 0; i < 200; i++)
	{
		LUA_HUD_AddDrawFill(list, i, 0, 1, 1, 31);
		// i counts from 0. At i 126 the list has 127 items and still 128 records; at i 127 the
		// 128th item arrives and the capacity is already 256. The list thus grows before it is
		// completely full and keeps at least one record spare.
		EXPECT_EQ(LUA_HUD_DrawListCapacity(list), i < 127 ? 128u : 256u) << "after item " << i;
	}
	EXPECT_EQ(LUA_HUD_DrawListCount(list), 200u);

	const std::string text(600, 'W');
	// Texts are stored with their terminators: "short" takes 6 bytes and the long one 601, 607
	// together. 512 is too small for that, so the text buffer has to reach 1024.
	LUA_HUD_AddDrawString(list, 0, 0, "short", 0, HUDALIGN_LEFT);
	LUA_HUD_AddDrawString(list, 0, 0, text.c_str(), 0, HUDALIGN_LEFT);
	EXPECT_EQ(LUA_HUD_DrawListTextCapacity(list), 1024u) << "256 doubled until 6 + 601 bytes fit";
	LUA_HUD_ClearDrawList(list);
	EXPECT_EQ(LUA_HUD_DrawListCount(list), 0u);
	EXPECT_EQ(LUA_HUD_DrawListCapacity(list), 256u) << "cleared, never shrunk";
	ClearTwodee();
	// A cleared list is still valid to draw: it keeps its storage but has no items, so it adds no
	// commands to the batch.
	LUA_HUD_DrawList(list);
	EXPECT_EQ(PrintCommands(), "");

	// The long text replays whole: as the same call drawn at once.
	LUA_HUD_AddDrawString(list, 0, 0, "short", 0, HUDALIGN_LEFT);
	LUA_HUD_AddDrawString(list, 0, 10, text.c_str(), 0, HUDALIGN_THIN);
	ClearTwodee();
	LUA_HUD_DrawList(list);
	const std::string replayed = PrintCommands();
	ClearTwodee();
	LUA_HUD_DrawAlignedString(0, 0, "short", 0, HUDALIGN_LEFT);
	LUA_HUD_DrawAlignedString(0, 10, text.c_str(), 0, HUDALIGN_THIN);
	EXPECT_EQ(replayed, PrintCommands());
	LUA_HUD_DestroyDrawList(list);
	// Destroying a null handle is allowed and must return quietly, so callers need no check of
	// their own.
	LUA_HUD_DestroyDrawList(nullptr);

	// A steady HUD allocates nothing after its first tic.
	huddrawlist_h steady = LUA_HUD_CreateDrawList();
	// Each tic clears the list and adds 500 items, among them 250 texts of 8 bytes with
	// terminator, 2000 bytes in all. By the doubling above, the first tic takes the records to 512
	// and the text to 2048, and later tics fit in what is there.
	const auto tic = [steady] {
		LUA_HUD_ClearDrawList(steady);
		for (int i = 0; i < 250; i++)
		{
			LUA_HUD_AddDrawFill(steady, i, 0, 1, 1, 31);
			LUA_HUD_AddDrawString(steady, i, 0, "LAP 3/3", 0, HUDALIGN_LEFT);
		}
	};
	tic();
	// Measured after the first tic, which has to allocate. Both the heap and the static zone
	// memory are compared, so growth in either one fails the test.
	const std::size_t heap = yrvo::test::HeapInUse(), zone = Z_TagsUsage(ZT_STATIC, ZT_STATIC);
	tic();
	tic();
	EXPECT_EQ(yrvo::test::HeapInUse(), heap);
	EXPECT_EQ(Z_TagsUsage(ZT_STATIC, ZT_STATIC), zone);
	LUA_HUD_DestroyDrawList(steady);
}

TEST_F(ScriptHud, AHookMayRecordOnlyBoundedWork)
{
	// The loop asks for far more items than the list takes. The refusal is a script error that
	// ends the hook, so a runaway loop stops there, and the items recorded before it stay in the
	// list.
	AddHook("for i = 1, 100000 do v.drawFill(0, 0, 1, 1, 31) end");
	std::string out = Captured([] { Frame(HUDHOOK_GAME, true); });
	EXPECT_THAT(out, HasSubstr("too many HUD draw calls"));
	EXPECT_EQ(LUA_HUD_DrawListCount(LUA_HUD_KindList(HUDHOOK_GAME)), kHudDrawListMaxItems);

	LUA_ClearState();
	// Here the bytes of text run out, not the number of items. Each string takes 60001 bytes with
	// its terminator; four of them, 240004 bytes, are accepted and a fifth, which would make
	// 300005, is refused.
	AddHook("local s = string.rep('x', 60000) for i = 1, 10 do v.drawString(0, 0, s) end");
	out = Captured([] { Frame(HUDHOOK_GAME, true); });
	EXPECT_THAT(out, HasSubstr("too many HUD draw calls"));
	EXPECT_EQ(LUA_HUD_DrawListCount(LUA_HUD_KindList(HUDHOOK_GAME)), 4u);
}

TEST_F(ScriptHud, DrawingFunctionsRefuseBadArguments)
{
	struct Case
	{
		const char *call;
		const char *message;
	};
	// These calls are made after the hook has returned. The last case shows the order of the
	// checks: a wrong argument type is reported before the refusal to draw outside a hook.
	const Case outside[] = {
		{"V.draw(0, 0, nil)", "HUD rendering code should not be called outside of rendering hooks!"},
		{"V.width()", "HUD rendering code should not be called outside of rendering hooks!"},
		{"V.drawFill(0, 0, 1, 1, 'red')", "bad argument #5 to 'drawFill' (number expected, got string)"},
	};
	AddHook("");
	Frame(HUDHOOK_GAME, true);
	for (const Case &c : outside)
	{
		SCOPED_TRACE(c.call);
		EXPECT_THAT(RunScript(c.call), HasSubstr(c.message));
	}
	// Where a message names a range, the argument lies one step outside it, as with 33 for 0 to
	// 32. For fadeScreen the colour picks the range: 0xFF00 is held to the 0 to 32 of colormaps,
	// and 31 to the 0 to 10 of transmaps.
	const Case inside[] = {
		{"v.drawScaled(0, 0, -1, v.cachePatch('HUDTEST'))", "negative scale"},
		{"v.drawStretched(0, 0, -1, 1, v.cachePatch('HUDTEST'))", "negative horizontal scale"},
		{"v.drawStretched(0, 0, 1, -1, v.cachePatch('HUDTEST'))", "negative vertical scale"},
		{"v.fadeScreen(0xFF00, 33)", "COLORMAP fade strength 33 out of range (0 - 32)"},
		{"v.fadeScreen(31, 11)", "TRANSMAP fade strength 11 out of range (0 - 10)"},
		{"v.getColormap(-119)", "translation colormap index is out of range"},
		{"v.getColormap(255)", "skin number 255 is out of range (>254)"},
		{"v.getSprite2Patch(255, 0)", "skin number 255 out of range (0 - 254)"},
		{"local c = v.getColormap(nil, 0) local x = c[256]", "colormap index 256 out of range (0 - 255)"},
		{"local c = v.getColormap(nil, 0) local x = c[-1]", "colormap index -1 out of range (0 - 255)"},
		{"v.cachePatch('HUDTEST').width = 3", "'patch_t' struct cannot be edited by Lua."},
		{"local x = v.cachePatch('HUDTEST').nothing", "invalid option 'nothing'"},
		{"v.drawString(0, 0, 'x', 0, 'middle')", "invalid option 'middle'"},
		{"v.draw(0, 0, v.getColormap())", "PATCH_T* expected"},
	};
	for (const Case &c : inside)
	{
		SCOPED_TRACE(c.call);
		// Without this the hooks of earlier cases would run too, and their messages would be mixed
		// into the output searched here.
		LUA_ClearState();
		AddHook(c.call);
		EXPECT_THAT(Captured([] { Frame(HUDHOOK_GAME, true); }), HasSubstr(c.message));
	}
}

TEST_F(ScriptHud, QueriesAnswerFromTheScreenAndTheCaches)
{
	// The answers can only be asked for inside a hook, so the hook joins them into one global that
	// the test reads afterwards. table.concat accepts strings and numbers only, hence the tostring
	// around truth values and a possible nil.
	AddHook("rawset(_G, 'got', table.concat({tostring(v.patchExists('HUDTEST')), tostring(v.patchExists('NOPE')),"
			"v.cachePatch('HUDTEST').width, v.cachePatch('HUDTEST').height, tostring(v.cachePatch('HUDTEST').valid),"
			"v.width(), v.height(), (v.dupx()), v.renderer(), tostring((v.getSpritePatch('PLAY'))),"
			"v.stringWidth('Hello', 0, 'small') == v.stringWidth('Hello') / 2 and 'yes' or 'no',"
			"v.getColormap(-121)[3]}, ' '))"
			"local r = {} for i = 1, 50 do local n = v.RandomRange(10, 1) if n < 1 or n > 10 then r.bad = n end end "
			"rawset(_G, 'range', tostring(r.bad))");
	Frame(HUDHOOK_GAME, true);
	// Only the start is compared. The last item is a colormap entry whose value is left open; that
	// it can be read at all is what counts, since an error would have kept 'got' from being set.
	EXPECT_THAT(ScriptGlobal("got"), testing::StartsWith("true false 8 6 true 320 200 1 software nil yes "));
	EXPECT_EQ(ScriptGlobal("range"), "nil") << "RandomRange takes its bounds in either order";
}

// HUD code runs on each machine's own screen: it draws from the local random
// generator and may not call what changes the game.
TEST_F(ScriptHud, HudHooksLeaveTheGameAsItWas)
{
	// One seed for each random class, taken before any hook runs. Every class is compared
	// afterwards, so a draw from any of the game's generators shows.
	std::vector<uint32_t> seeds;
	for (int c = 0; c < PRNUMCLASS; c++)
		seeds.push_back(P_GetRandSeed(static_cast<randclass_t>(c)));
	AddHook("for i = 1, 20 do v.RandomByte() v.RandomFixed() v.RandomKey(5) v.SignedRandom() "
			"v.RandomChance(FRACUNIT/2) v.RandomRange(1, 9) end");
	// The next two hooks each call a function that would change the game. They are separate hooks
	// because an error ends the hook it happens in, and the count of 2 below also shows that one
	// failing hook does not stop the next.
	AddHook("P_RandomByte()");
	AddHook("P_SpawnMobj(0, 0, 0, MT_RING)");
	const std::string out = Captured([] { Frame(HUDHOOK_GAME, true); });
	const std::string refusal = "HUD rendering code should not call this function!";
	std::size_t refusals = 0;
	for (std::size_t at = out.find(refusal); at != std::string::npos; at = out.find(refusal, at + 1))
		refusals++;
	EXPECT_EQ(refusals, 2u) << out;
	for (int c = 0; c < PRNUMCLASS; c++)
		EXPECT_EQ(P_GetRandSeed(static_cast<randclass_t>(c)), seeds[static_cast<std::size_t>(c)]) << c;
}

TEST_F(ScriptHud, PicturesAndColormapsThatWentAwayAreRefused)
{
	// The first frame only keeps the picture. The second stores kept.valid before it draws, so the
	// flag is recorded although the draw then ends the hook with an error.
	AddHook("if not kept then rawset(_G, 'kept', v.cachePatch('HUDTEST')) return end "
			"rawset(_G, 'valid', tostring(kept.valid)) v.draw(0, 0, kept)");
	Frame(HUDHOOK_GAME, true);
	Patch_FreeTags(ZT_PATCH, ZT_PATCH);
	EXPECT_THAT(Captured([] { Frame(HUDHOOK_GAME, true); }),
		HasSubstr("accessed patch_t doesn't exist anymore, please check 'valid' before using patch_t."));
	EXPECT_EQ(ScriptGlobal("valid"), "false");

	// A translation kept past the level memory it lived in is refused too.
	LUA_ClearState();
	// Same two steps as above: the first frame keeps the colormap and returns, later frames draw
	// with it. The second frame below must succeed, so that the later refusal can come only from
	// the freed level memory.
	AddHook("if not kept then rawset(_G, 'kept', v.getColormap(-125, 5)) return end "
			"v.draw(0, 0, v.cachePatch('HUDTEST'), 0, kept)");
	EXPECT_EQ(Captured([] { Frame(HUDHOOK_GAME, true); }), "");
	EXPECT_EQ(Captured([] { Frame(HUDHOOK_GAME, true); }), "") << "kept while the level lasts";
	// The cache is flushed before the level memory is freed, so that it is not left holding
	// translations that lived there.
	R_FlushTranslationColormapCache();
	Z_FreeTags(ZT_LEVEL, ZT_LEVEL);
	EXPECT_THAT(Captured([] { Frame(HUDHOOK_GAME, true); }), HasSubstr("accessed colormap doesn't exist anymore"));
	// Reading an entry outside a hook gives the same refusal, so the check belongs to the colormap
	// itself and not just to the drawing functions.
	EXPECT_THAT(RunScript("local x = kept[3]"), HasSubstr("accessed colormap doesn't exist anymore"));
}

TEST_F(ScriptHud, SpritePicturesComeByNameNumberFrameAndRotation)
{
	yrvo::fixtures::WadBuilder wad;
	// Frame A has one picture for all directions. Frame B has eight directions, where a lump such
	// as THOKB2B8 serves 2 as it is and 8 mirrored. The widths 8, 4 and 6 tell which picture came
	// back.
	wad.Marker("S_START")
		.Lump("THOKA0", yrvo::fixtures::SolidPatch(8, 16))
		.Lump("THOKB1", yrvo::fixtures::SolidPatch(4, 4))
		.Lump("THOKB2B8", yrvo::fixtures::SolidPatch(6, 6))
		.Lump("THOKB3B7", yrvo::fixtures::SolidPatch(6, 6))
		.Lump("THOKB4B6", yrvo::fixtures::SolidPatch(6, 6))
		.Lump("THOKB5", yrvo::fixtures::SolidPatch(6, 6))
		.Marker("S_END");
	ASSERT_NE(AddArchive("sprites.wad", wad.Build()), INT16_MAX);
	Captured([] { R_InitSprites(); });
	AddHook("local function w(...) local p, flip = v.getSpritePatch(...) "
			"  return p and (p.width .. (flip and 'f' or '')) or 'none' end "
			"rawset(_G, 'got', table.concat({w('THOK'), w('THOK', 0, 0), w(SPR_THOK, 0, 1), w('THOK', 1, 1),"
			"  w('THOK', 1, 2), w('THOK', 1, 8), w('THOK', 1, 9), w('THOK', 2), w('PLAY'), w('NOPE'), w(-1),"
			"  tostring(v.getSpritePatch('THOK', 0, 0) == v.getSpritePatch('THOK', 0, 1))}, ' '))");
	Frame(HUDHOOK_GAME, true);
	// Frame A gives 8 for no rotation, 0 and 1. Frame B gives 4 from the front, 6 for rotation 2
	// and the same picture flipped, 6f, for 8. Rotation 9, the absent third frame, a sprite
	// without frames, an unknown name and -1 all give nothing. The final true means that one
	// picture gives equal userdata each time.
	EXPECT_EQ(ScriptGlobal("got"), "8 8 8 4 6 6f none none none none none true");
}

TEST_F(ScriptHud, CharacterPicturesComeBySkinAndAnimationSet)
{
	yrvo::fixtures::WadBuilder wad;
	wad.Lump("S_SKIN", std::string("name = alpha\n"))
		.Lump("STINA0", yrvo::fixtures::SolidPatch(8, 16))
		.Lump("STINB0", yrvo::fixtures::SolidPatch(4, 4));
	ASSERT_NE(AddArchive("chars.wad", wad.Build()), INT16_MAX);
	// The archive just added is the last one, hence numwadfiles - 1. The assert on numskins then
	// fixes alpha as skin 0, the number the script uses.
	Captured([] { R_AddSkins(static_cast<uint16_t>(numwadfiles - 1), true); });
	ASSERT_EQ(numskins, 1);
	AddHook("local function w(...) local p = v.getSprite2Patch(...) return p and p.width or 'none' end "
			"rawset(_G, 'got', table.concat({w('alpha', 'STIN'), w(0, 'STIN', 1), w(0, 'STIN', false, 1),"
			"  w(1, 'STIN'), w('nobody', 'STIN'), w(0, 'NOPE'), w(0, 'STIN', 5)}, ' '))");
	Frame(HUDHOOK_GAME, true);
	// The frame may follow the set directly or come after a truth argument, so both (0, 'STIN', 1)
	// and (0, 'STIN', false, 1) give the second frame, 4 wide. A skin, set or frame that does not
	// exist gives nil without an error.
	EXPECT_EQ(ScriptGlobal("got"), "8 4 4 none none none none");
}

// Super sets come from their own frames when the skin has them, else by the same fallbacks as a
// kart's animation: the super set of the fallback first, then the plain set.
TEST_F(ScriptHud, CharacterPicturesChooseTheSuperSetWhenTheSkinHasIt)
{
	yrvo::fixtures::WadBuilder wad;
	// Every set has a width of its own: STIN 8, SLWN 10, and their super sets 12 and 14. The width
	// alone therefore names the set that was chosen.
	wad.Lump("S_SKIN", std::string("name = alpha\n"))
		.Lump("STINA0", yrvo::fixtures::SolidPatch(8, 16))
		.Lump("SLWNA0", yrvo::fixtures::SolidPatch(10, 16))
		.Lump("XSTNA0", yrvo::fixtures::SolidPatch(12, 16))
		.Lump("XSLWA0", yrvo::fixtures::SolidPatch(14, 16));
	ASSERT_NE(AddArchive("supers.wad", wad.Build()), INT16_MAX);
	const uint16_t wadnum = static_cast<uint16_t>(numwadfiles - 1);
	Captured([&] { R_AddSkins(wadnum, true); });
	ASSERT_EQ(numskins, 1);
	// Skin lumps name no super set: the test gives STIN and SLWN theirs by hand.
	const uint16_t lumps = wadfiles[wadnum]->numlumps;
	constexpr int32_t kStin = 0, kSlwn = 7;
	ASSERT_STREQ(spr2names[kSlwn], "SLWN");
	// A super set sits at the plain set's index with the FF_SPR2SUPER bit added, so 7 and the bit
	// together lead to SLWN's. The assert above guards the fixed index against a change in the
	// order of the names.
	ASSERT_TRUE(R_AddSingleSpriteDef("XSTN", &skins[0].sprites[kStin | FF_SPR2SUPER], wadnum, 0, lumps));
	ASSERT_TRUE(R_AddSingleSpriteDef("XSLW", &skins[0].sprites[kSlwn | FF_SPR2SUPER], wadnum, 0, lumps));
	struct Case
	{
		const char *call;
		const char *width;
	};
	// FF_SPR2SUPER on its own is set 0, which is STIN, with the super bit, and so gives 12 just as
	// the name with true does.
	const Case cases[] = {
		{"0, 'STIN'", "8"}, {"0, 'STIN', true", "12"}, {"0, 'STIN', false", "8"}, {"0, FF_SPR2SUPER", "12"},
		{"0, FF_SPR2SUPER, false", "8"}, // the truth argument decides over the number's flag
		{"'alpha', 'SLWN', true", "14"},
		{"0, 'SLWL', true", "14"},                      // no SLWL frames: SLWN's super set before its plain one
		{"0, 'SLWL'", "10"}, {"0, 'FSTN', true", "12"}, // nor FSTN's: STIN's super set
	};
	for (const Case &c : cases)
	{
		AddHook(std::string("local p = v.getSprite2Patch(") + c.call + ") rawset(_G, 'got', p and p.width or 'none')");
		Frame(HUDHOOK_GAME, true);
		EXPECT_EQ(ScriptGlobal("got"), c.width) << c.call;
		Captured([] { LUA_ClearState(); });
	}
}

// A roll angle gives the frame's rolled copy (its third result true), the one the renderer draws.
TEST_F(ScriptHud, ARollAngleGivesTheRolledPicture)
{
	yrvo::fixtures::WadBuilder wad;
	wad.Marker("S_START").Lump("THOKA0", yrvo::fixtures::SolidPatch(8, 16)).Marker("S_END");
	ASSERT_NE(AddArchive("sprites.wad", wad.Build()), INT16_MAX);
	Captured([] { R_InitSprites(); });
	const int32_t thok = [] {
		for (int32_t i = 0; i < NUMSPRITES; i++)
			if (std::string(sprnames[i]) == "THOK")
				return i;
		return -1;
	}();
	ASSERT_GE(thok, 0);
	// Each answer is written as width x height, with f for a flipped and r for a rolled picture.
	// Asking twice for the same angle must give equal userdata.
	AddHook("local function w(...) local p, flip, rolled = v.getSpritePatch(...) "
			"  if not p then return 'none' end "
			"  return p.width .. 'x' .. p.height .. (flip and 'f' or '') .. (rolled and 'r' or '') end "
			"rawset(_G, 'got', table.concat({w('THOK', 0, 1), w('THOK', 0, 1, 0), w('THOK', 0, 1, ANGLE_90),"
			"  w('THOK', 0, 1, ANGLE_MAX), tostring(v.getSpritePatch('THOK', 0, 1, ANGLE_90) == "
			"  v.getSpritePatch('THOK', 0, 1, ANGLE_90))}, ' '))");
	Frame(HUDHOOK_GAME, true);
	// The expected picture comes from the function that makes rolled sprites, called with the same
	// frame and angle. The size of the rolled canvas is thus not written into the test.
	const patch_t *rolled = Patch_GetRotatedSprite(&sprites[thok].framelist[0], 0, 0, false, true, &spriteinfo[thok],
		R_GetRollAngle(ANGLE_90));
	ASSERT_NE(rolled, nullptr);
	// The upright 8 x 16 picture lies on its side in the rolled canvas.
	int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
	for (int32_t y = 0; y < rolled->height; y++)
		for (int32_t x = 0; x < rolled->width; x++)
			if (Picture_GetPatchPixel(rolled, PICFMT_PATCH, x, y, 0))
				left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
				bottom = std::max(bottom, y);
	// Rotation may round an edge by a pixel, hence the tolerance of 1 around 16 wide and 8 high.
	EXPECT_NEAR(right - left + 1, 16, 1);
	EXPECT_NEAR(bottom - top + 1, 8, 1);
	// A full turn (ANGLE_MAX rounds to 360 degrees) is no roll: the plain picture.
	EXPECT_EQ(ScriptGlobal("got"),
		"8x16 8x16 " + std::to_string(rolled->width) + "x" + std::to_string(rolled->height) + "r 8x16 true");
}

TEST_F(ScriptHud, DrawOnMinimapDrawsInTheFirstViewOnceTheTitleHasLeft)
{
	patch_t *map = W_CachePatchLongName("HUDTEST", ZT_PATCH);
	// The minimap is set up from the 8 x 6 test picture and bounds of -512 to 512 both ways, which
	// puts the drawn point 0, 0 in the middle.
	Scoped<minimapinfo_t> minimap{minimapinfo, minimapinfo_t{map, -512, -512, 512, 512, 1024, 1024, 8, 6, 0, 0, 0}};
	Scoped<gamestate_t> state{gamestate, GS_LEVEL};
	Scoped<uint8_t> splits{r_splitscreen, 1};
	AddHook("v.drawOnMinimap(0, 0, FRACUNIT, v.cachePatch('HUDTEST'))");
	struct Case
	{
		int32_t exitticker;
		uint8_t view;
		bool drawn;
	};
	// Exit tickers 4 and 5 are the two sides of the limit: nothing at 4, drawn from 5 on. The last
	// case has a ticker well past it but the second view, and draws nothing.
	const Case cases[] = {{0, 0, false}, {4, 0, false}, {5, 0, true}, {40, 0, true}, {40, 1, false}};
	for (const Case &c : cases)
	{
		Scoped<int32_t> ticker{lt_exitticker, c.exitticker};
		R_SetViewContext(c.view);
		const std::string recorded = Frame(HUDHOOK_GAME, true);
		EXPECT_EQ(recorded != "", c.drawn) << c.exitticker << " " << int{c.view};
		// Holds for the undrawn cases as well: the direct call must come out empty under the same
		// conditions as the recorded one.
		EXPECT_EQ(recorded, Immediate("v.drawOnMinimap(0, 0, FRACUNIT, v.cachePatch('HUDTEST'))"));
	}
	R_SetViewContext(0);
}

TEST_F(ScriptHud, TheGameHookRunsOncePerViewWithItsCamera)
{
	Scoped<uint8_t> splits{r_splitscreen, 1};
	RunScript("rawset(_G, 'seen', '')");
	AddHook("local p, cam = ... seen = seen .. cam.pnum .. ' '");
	renderisnewtic = true;
	// The tic is opened once and the hooks then run for both views, which is why the steps are
	// called here directly and not through Frame. The hooks need renderisnewtic to be true.
	LUA_HUD_NewTic(HUDHOOK_GAME);
	for (uint8_t view = 0; view < 2; view++)
	{
		R_SetViewContext(view);
		stplyr = &players[view];
		LUA_HUD_RunHooks(HUDHOOK_GAME);
	}
	// cam.pnum counts from 1, so view 0 reports 1 and view 1 reports 2. Two entries also show one
	// run for each view.
	EXPECT_EQ(ScriptGlobal("seen"), "1 2 ");
	EXPECT_EQ(camnum, 2);
	R_SetViewContext(0);
}

TEST_F(ScriptHud, EachKindRunsWithItsArguments)
{
	Scoped<int32_t> ticker{lt_ticker, 5}, end{lt_endtime, 100};
	RunScript("rawset(_G, 'seen', '')");
	for (const char *kind : {"scores", "title", "titlecard", "intermission"})
		AddHook(std::string("local a, b, c = ... seen = seen .. '") + kind +
				"(' .. select('#', ...) .. ' ' .. tostring(b) .. ' ' .. tostring(c) .. ') '",
			kind);
	for (int32_t kind : {HUDHOOK_SCORES, HUDHOOK_TITLE, HUDHOOK_TITLECARD, HUDHOOK_INTERMISSION, HUDHOOK_GAME})
		Frame(kind, true);
	// Only the title card gets arguments: three, of which the second is lt_ticker, 5, and the
	// third is lt_endtime plus 35, 135. The game kind was run as well and adds nothing, since no
	// hook here was added for it.
	EXPECT_EQ(ScriptGlobal("seen"), "scores(0 nil nil) title(0 nil nil) titlecard(3 5 135) intermission(0 nil nil) ");
}

// The overlay's glyphs: the header and the pending mark until a window closes,
// then the totals and one line per timer that took time.
TEST_F(ScriptHud, TheProfilerOverlayShowsPendingThenTheLastWindow)
{
	// Counts the commands over all lists of the batch after drawing only the overlay. Comparing
	// counts avoids tying the test to exact positions or times.
	const auto glyphs = [] {
		ClearTwodee();
		LUA_RenderTimers();
		std::size_t count = 0;
		for (const auto &list : yrvo::g_2d.lists)
			count += list.cmds.size();
		return count;
	};
	Scoped<int32_t> window{cv_lua_profile.value, 1};
	// The value was written directly, so the change handler has to be called by hand before the
	// profiler takes notice.
	lua_profile_OnChange();
	RunScript("addHook('ThinkFrame', function() for i = 1, 500 do end end)", "lua/busy.lua");
	LUA_ResetTicTimers();
	LUA_HookThinkFrame();
	const std::size_t pending = glyphs();
	EXPECT_GT(pending, 20u);
	LUA_ResetTicTimers(); // with a window of one tic, every tic closes one
	const std::size_t shown = glyphs();
	EXPECT_GT(shown, pending + 40) << "totals and the timer's line";
	// Added by hand with all its times at zero, so it is in the table but must not gain a line.
	g_tic_timers["idle.lua:3 (ThinkFrame)"] = lua_timer_t{};
	EXPECT_EQ(glyphs(), shown) << "a timer that took no time is not listed";
	cv_lua_profile.value = 0;
	lua_profile_OnChange();
	EXPECT_TRUE(g_tic_timers.empty());
}

// The profiler ---------------------------------------------------------------------

class ScriptProfiler : public TestWorld
{
protected:
	void UseWindow(int32_t tics)
	{
		cv_lua_profile.value = tics;
		lua_profile_OnChange();
	}
	void TearDown() override
	{
		// Window 0 switches the profiler off and empties the timers before the world is taken
		// down, so nothing measured here reaches the next test.
		UseWindow(0);
		TestWorld::TearDown();
	}
	// One level tic as the ticker runs it: the timers counted first, then the frame hooks.
	static void Tic()
	{
		LUA_ResetTicTimers();
		LUA_HookThinkFrame();
	}
};

TEST_F(ScriptProfiler, KeysNameTheFunctionsFileLineAndHook)
{
	struct Case
	{
		const char *source, *key;
	};
	// A path loses everything up to its last slash, a leading = is dropped, and a source with
	// neither is used unchanged. The line and the hook's name follow in the same form each time.
	const Case cases[] = {
		{"@addons/pack/lua/hud.lua", "hud.lua:12 (ThinkFrame)"},
		{"@hud.lua", "@hud.lua:12 (ThinkFrame)"},
		{"=stdin", "stdin:12 (ThinkFrame)"},
		{"print(1)", "print(1):12 (ThinkFrame)"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(LUA_TimerKey(c.source, 12, "ThinkFrame"), c.key);
}

TEST_F(ScriptProfiler, WindowsAverageTheHooksPerTic)
{
	// Two hooks defined on one line of one file share a line; a third has its own.
	RunScript("local f = function() end addHook('ThinkFrame', f) addHook('ThinkFrame', f)\n"
			  "addHook('ThinkFrame', function() for i = 1, 1000 do end end)",
		"addons/busy.lua");
	UseWindow(2);
	Tic();
	EXPECT_EQ(g_tic_timers.size(), 2u);
	for (const auto &[key, timer] : g_tic_timers)
		EXPECT_EQ(timer.avg_calls, 0) << key << ": no window closed yet";
	Tic();
	Tic(); // closes the window of two tics
	// Checked with count first, because the [] used below would insert a missing key with zeros
	// and hide the real failure.
	ASSERT_EQ(g_tic_timers.count("busy.lua:1 (ThinkFrame)"), 1u);
	EXPECT_EQ(g_tic_timers["busy.lua:1 (ThinkFrame)"].avg_calls, 2) << "two calls a tic, one line";
	EXPECT_EQ(g_tic_timers["busy.lua:2 (ThinkFrame)"].avg_calls, 1);
	EXPECT_GT(g_tic_timers["busy.lua:2 (ThinkFrame)"].avg_time, 0);
	// The third tic closes the window at its start, before its own hooks run. The average is
	// therefore 4 calls over 2 tics, and the 2 calls counted now already belong to the new window.
	EXPECT_EQ(g_tic_timers["busy.lua:1 (ThinkFrame)"].calls, 2) << "the closing tic opens the next window";

	UseWindow(5);
	EXPECT_EQ(g_tic_timers.size(), 2u) << "another window keeps the timers";
	UseWindow(0);
	EXPECT_TRUE(g_tic_timers.empty());
	Tic();
	EXPECT_TRUE(g_tic_timers.empty()) << "at 0 nothing is timed";
}

TEST_F(ScriptProfiler, HudHooksAreNotTimed)
{
	UseWindow(1);
	RunScript("hud.add(function(v) v.drawFill() end)");
	// RunHooks is called directly, so the new tic has to be announced by hand. This fixture has no
	// scoped value to restore the flag, hence the reset after the call.
	renderisnewtic = true;
	LUA_HUD_RunHooks(HUDHOOK_GAME);
	renderisnewtic = false;
	EXPECT_TRUE(g_tic_timers.empty());
}

} // namespace
} // namespace unity_lua_lua_hudlib_test
