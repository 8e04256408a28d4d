// The frame in the software render mode: the presentation objects of the
// current device, the bracket of every displayed frame (start, finish and
// present), the software screen's hand-over and the frame capture.
#pragma once

#include <array>
#include <memory>

#include "hwr2/patch_atlas.h"
#include "hwr2/postprocess_wipe.h"
#include "hwr2/resource_management.h"
#include "hwr2/screen_capture.h"
#include "hwr2/software_screen.h"
#include "hwr2/twodee_renderer.h"
#include "hwr2/upscale_backbuffer.h"
#include "math/m_fixed.h"
#include "rhi/rhi.h"

namespace yrvo::hwr2
{

// The presentation objects of one device, made in this order; the 2D
// renderer keeps references to the managers, so the state stays in place.
struct HardwareState
{
	HardwareState();
	HardwareState(const HardwareState &) = delete;
	HardwareState &operator=(const HardwareState &) = delete;

	PaletteManager palette_manager;
	FlatTextureManager flat_manager;
	PatchAtlasCache patch_atlas_cache;
	TwodeeRenderer twodee_renderer;
	SoftwareScreenRenderer software_screen_renderer;
	BlitPostimgScreens blit_postimg_screens;
	PostprocessWipePass wipe;
	std::array<BlitRectPass, 4> blit_rect;
	ScreenshotPass screen_capture;
	UpscaleBackbuffer backbuffer;
	rhi::Handle<rhi::Texture> wipe_start;
	rhi::Handle<rhi::Texture> wipe_end;
};

// The image's rectangle on a width x height window for the screen scale and
// offsets (16.16; -1 puts it at the left or top edge, 1 at the right or
// bottom), in the device's coordinates (origin at the bottom left).
rhi::Rect OutputRect(int32_t width, int32_t height, fixed16_t scale, fixed16_t x, fixed16_t y);

// The frame bracket, the capture and the software screen's hand-over on the
// device behind the handle (rhi nullptr: there is none). The program's calls
// below pass the current device; a new handle remakes the presentation
// objects at the next frame start.
void StartDisplayUpdate(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device);
void FinishDisplayUpdate(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device);
void CaptureVideoFrame(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device);
void DisplaySoftwareScreen(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device);
// The screen wipe's capture into wipe_start or wipe_end (the frame is then
// presented) and one wipe frame drawn from them (SCR_CaptureWipeScreen, SCR_DrawWipe).
void CaptureWipeScreen(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device, bool endscreen);
void DrawWipe(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device, bool reverse);

// The presentation objects and the device they were made for forgotten,
// without device calls (the device goes with them).
void ResetHardwareState();

} // namespace yrvo::hwr2

namespace yrvo::sys
{
// The graphics context of the frame under way; empty between frames.
rhi::Handle<rhi::GraphicsContext> main_graphics_context();
// The presentation objects of the current device; nullptr before the first frame.
hwr2::HardwareState *main_hardware_state();
} // namespace yrvo::sys

// Reads the finished frame back for a pending screenshot or a recording movie.
void I_CaptureVideoFrame();
