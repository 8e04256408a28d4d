// The finished frame read back from the base-resolution target as packed RGB
// rows, top row first, for the screenshot writer and the movie recorder.
#pragma once

#include <cstdint>
#include <vector>

#include "rhi/rhi.h"

namespace yrvo::hwr2
{

// Media recording's writers and flags (M_InstallCaptureHooks, part of
// D_InstallHooks in app/); nothing is captured while no writer asks for it.
struct capture_hooks_t
{
	bool (*screenshot_pending)();
	bool (*movie_recording)();
	void (*save_screenshot)(uint32_t width, uint32_t height, const uint8_t *rgb);
	void (*save_frame)(uint32_t width, uint32_t height, const uint8_t *rgb);
	// Draws the recording statistics into the 2D pass of each presented frame.
	void (*draw_recording_overlay)();
	// The legacy renderer's frame just presented, read back by the writers
	// themselves: every presented frame, wipes, loading and the title card included.
	void (*save_legacy_frame)();
};
extern capture_hooks_t capture_hooks;

class ScreenshotPass
{
public:
	ScreenshotPass() = default;
	ScreenshotPass(ScreenshotPass &&) noexcept = default;
	ScreenshotPass &operator=(ScreenshotPass &&) noexcept = default;
	ScreenshotPass(const ScreenshotPass &) = delete;
	ScreenshotPass &operator=(const ScreenshotPass &) = delete;

	// Reads width x height of the open pass back and hands it to the writers
	// that want it; nothing when none does.
	void capture(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	// The last frame read, packed RGB rows top first.
	const std::vector<uint8_t> &packed_data() const { return packed_data_; }

	uint32_t width = 0, height = 0;

private:
	std::vector<uint8_t> pixel_data_;
	std::vector<uint8_t> packed_data_;
};

} // namespace yrvo::hwr2
