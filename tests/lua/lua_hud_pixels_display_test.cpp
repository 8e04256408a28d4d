// The script HUD as pixels: each drawing call recorded into a hook's list and
// replayed, then drawn at once, each rasterised by the 2D renderer on the
// OpenGL 2 device into a target read back; both give the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "hwr2/twodee.h"
#include "hwr2/twodee_renderer.h"
#include "lua/lua_hudlib.h"
#include "lua/script_hud_calls.h"
#include "playsim/d_player.h"
#include "rhi/gl2_test_support.h"
#include "screen/screen.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"

namespace unity_lua_lua_hud_pixels_display_test
{
namespace
{

using yrvo::rhi::test::Rgba;

class ScriptHudPixels : public yrvo::rhi::test::Gl2Device
{
protected:
	void SetUp() override
	{
		Gl2Device::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(LoadBaseArchive("bios"));
		ASSERT_TRUE(LoadBaseArchive("gfx"));
		yrvo::fixtures::WadBuilder wad;
		for (const auto &[name, bytes] : yrvo::test::ScriptHudLumps())
			wad.Lump(name, bytes);
		ASSERT_NE(AddArchive("hud.wad", wad.Build()), INT16_MAX);
		LoadTestPalette();
		SCR_Recalc();
		yrvo::test::Captured([] { HU_Init(); });
		yrvo::test::JoinPlayers(2);
		stplyr = &players[0];
		target_ = MakeTexture(yrvo::rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(vid.width),
			static_cast<uint32_t>(vid.height));
		palettes_.update(*rhi_, ctx_);
	}

	// The 2D batch rasterised into the cleared target, read back top row first; the batch is emptied.
	std::vector<Rgba> Rasterise(yrvo::hwr2::TwodeeRenderer &renderer)
	{
		BeginPass(target_, yrvo::rhi::AttachmentLoadOp::kClear, {0.2f, 0.4f, 0.6f, 1});
		renderer.flush(*rhi_, ctx_, yrvo::g_2d);
		std::vector<Rgba> pixels = Read({0, 0, vid.width, vid.height});
		rhi_->end_render_pass(ctx_);
		return pixels;
	}

	yrvo::rhi::Handle<yrvo::rhi::Texture> target_;
	yrvo::hwr2::PaletteManager palettes_;
	yrvo::hwr2::FlatTextureManager flats_;
	yrvo::test::Scoped<bool> newtic_{renderisnewtic, false};
};

// The first pixel where two read-backs differ, or -1.
int FirstDifference(const std::vector<Rgba> &a, const std::vector<Rgba> &b)
{
	for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
		if (!(a[i] == b[i]))
			return static_cast<int>(i);
	return a.size() == b.size() ? -1 : 0;
}

TEST_F(ScriptHudPixels, ReplayedCallsRasteriseToTheImmediateCallsPixels)
{
	yrvo::hwr2::PatchAtlasCache cache(2048, 3);
	yrvo::hwr2::TwodeeRenderer renderer(palettes_, flats_, cache);
	const std::vector<Rgba> empty = Rasterise(renderer);
	for (const std::string &body : yrvo::test::HudDrawingCalls())
	{
		SCOPED_TRACE(body);
		yrvo::test::Captured([] { LUA_ClearState(); });
		yrvo::test::AddHudHook(body);
		yrvo::test::RunHudFrame(HUDHOOK_GAME, true);
		const std::vector<Rgba> replayed = Rasterise(renderer);
		EXPECT_NE(FirstDifference(replayed, empty), -1) << "something was drawn";
		yrvo::test::DrawHudAtOnce(body);
		const std::vector<Rgba> immediate = Rasterise(renderer);
		const int at = FirstDifference(replayed, immediate);
		EXPECT_EQ(at, -1) << "at (" << at % vid.width << ", " << at / vid.width << ")";
	}
}

} // namespace
} // namespace unity_lua_lua_hud_pixels_display_test
