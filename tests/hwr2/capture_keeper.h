// The presenter's capture writers replaced by ones that keep each frame, for
// tests that read what the capture hands on; the real writers come back after.
#pragma once

#include <cstdint>
#include <vector>

#include "hwr2/screen_capture.h"

namespace hwr2test
{

struct CapturedFrame
{
	bool screenshot; // else a movie frame
	uint32_t width, height;
	std::vector<uint8_t> rgb;
};

class CaptureKeeper
{
public:
	CaptureKeeper() : saved_(yrvo::hwr2::capture_hooks)
	{
		state() = {};
		yrvo::hwr2::capture_hooks = {
			[] { return state().screenshot; },
			[] { return state().movie; },
			[](uint32_t w, uint32_t h, const uint8_t *rgb) { Keep(true, w, h, rgb); },
			[](uint32_t w, uint32_t h, const uint8_t *rgb) { Keep(false, w, h, rgb); },
			nullptr,
			nullptr,
		};
	}
	~CaptureKeeper() { yrvo::hwr2::capture_hooks = saved_; }
	CaptureKeeper(const CaptureKeeper &) = delete;
	CaptureKeeper &operator=(const CaptureKeeper &) = delete;

	// The writers that want the next frame.
	void Want(bool screenshot, bool movie)
	{
		state().screenshot = screenshot;
		state().movie = movie;
	}
	const std::vector<CapturedFrame> &frames() const { return state().frames; }

private:
	struct State
	{
		bool screenshot = false, movie = false;
		std::vector<CapturedFrame> frames;
	};
	static State &state()
	{
		static State kept;
		return kept;
	}
	static void Keep(bool screenshot, uint32_t w, uint32_t h, const uint8_t *rgb)
	{
		if (screenshot)
			state().screenshot = false; // as the screenshot writer clears its request
		state().frames.push_back({screenshot, w, h, {rgb, rgb + static_cast<std::size_t>(w) * h * 3}});
	}

	yrvo::hwr2::capture_hooks_t saved_;
};

} // namespace hwr2test
