// The debug interface's pass on the OpenGL 2 device with a live interface
// context: its draw lists reach the window's framebuffer in place, in their
// colours, cut by their clip rectangles.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <cstdlib>

#include "hwr2/pass.h"
#include "rhi/gl2_test_support.h"
#include "screen/screen.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::Rgba;

class ImguiPassDisplay : public rhi::test::Gl2Device
{
protected:
	void SetUp() override
	{
		Gl2Device::SetUp();
		if (HasFatalFailure())
			return;
		// The window as large as the screen the pass projects, so one
		// interface unit is one pixel.
		SDL_SetWindowSize(window_, vid.width, vid.height);
		// The drawable takes the new size at the next swap.
		SDL_PumpEvents();
		SDL_GL_SwapWindow(window_);
		int w = 0, h = 0;
		SDL_GL_GetDrawableSize(window_, &w, &h);
		ASSERT_EQ(w, vid.width);
		ASSERT_EQ(h, vid.height);
		ImGui::CreateContext();
		ImGuiIO &io = ImGui::GetIO();
		io.IniFilename = nullptr;
		io.LogFilename = nullptr;
		io.DisplaySize = ImVec2(static_cast<float>(vid.width), static_cast<float>(vid.height));
		io.Fonts->Build();
		ImGui::NewFrame();
	}

	void TearDown() override
	{
		if (ImGui::GetCurrentContext())
			ImGui::DestroyContext();
		Gl2Device::TearDown();
	}

	// Clears the window, runs the pass's phases over this frame's interface
	// and reads the window back, top row first.
	std::vector<Rgba> DrawFrame()
	{
		rhi_->begin_default_render_pass(ctx_, true);
		rhi_->end_render_pass(ctx_);
		ImguiPass pass;
		pass.prepass(*rhi_);
		pass.transfer(*rhi_, ctx_);
		pass.graphics(*rhi_, ctx_);
		std::vector<Rgba> pixels = Read({0, 0, vid.width, vid.height});
		pass.postpass(*rhi_);
		return pixels;
	}
};

struct Box
{
	int x0, y0, x1, y1;
	bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

TEST_F(ImguiPassDisplay, DrawListsLandInPlaceCutByTheirClipRectangles)
{
	struct Fill
	{
		Box rect;
		Box clip;
		Rgba color;
	};
	const Box whole{0, 0, vid.width, vid.height};
	const std::vector<Fill> fills = {
		{{40, 50, 200, 150}, whole, {200, 40, 90, 255}},
		// Cut to the top right: a scissor flipped upside down would show the bottom right.
		{{220, 0, 320, 200}, {240, 0, 320, 60}, {30, 180, 250, 255}},
		// A clip rectangle with nothing inside draws nothing.
		{{0, 160, 100, 200}, {50, 170, 50, 190}, {255, 255, 0, 255}},
	};
	ImDrawList *list = ImGui::GetForegroundDrawList();
	for (const Fill &f : fills)
	{
		list->PushClipRect(ImVec2(float(f.clip.x0), float(f.clip.y0)), ImVec2(float(f.clip.x1), float(f.clip.y1)));
		list->AddRectFilled(ImVec2(float(f.rect.x0), float(f.rect.y0)), ImVec2(float(f.rect.x1), float(f.rect.y1)),
			IM_COL32(f.color.r, f.color.g, f.color.b, f.color.a));
		list->PopClipRect();
	}

	const std::vector<Rgba> got = DrawFrame();
	int bad = 0;
	for (int y = 0; y < vid.height; y++)
		for (int x = 0; x < vid.width; x++)
		{
			Rgba want{0, 0, 0, 255};
			for (const Fill &f : fills)
				if (f.rect.contains(x, y) && f.clip.contains(x, y))
					want = f.color;
			const Rgba &pixel = got[static_cast<std::size_t>(y * vid.width + x)];
			const bool near = std::abs(pixel.r - want.r) <= 1 && std::abs(pixel.g - want.g) <= 1 &&
				std::abs(pixel.b - want.b) <= 1;
			if (!near && bad++ < 5)
				ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << testing::PrintToString(pixel) << " against "
							  << testing::PrintToString(want);
		}
	EXPECT_EQ(bad, 0);
}

TEST_F(ImguiPassDisplay, AFrameWithNothingDrawnLeavesTheWindowAlone)
{
	const std::vector<Rgba> got = DrawFrame();
	for (const Rgba &pixel : got)
		ASSERT_EQ((Rgba{pixel.r, pixel.g, pixel.b, 0}), (Rgba{0, 0, 0, 0}));
}

} // namespace
} // namespace yrvo::hwr2::test
