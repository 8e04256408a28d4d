/*
 * Runs the frame cycle of the hardware renderer and keeps the state it needs from one frame to the
 * next. StartDisplayUpdate opens a graphics context with a pass on the back buffer and empties the
 * 2D batch; the software screen, wipes and captures then work inside that open pass. Present adds
 * the overlays, flushes the batch, copies the back buffer to the window and at once opens the next
 * frame. The drawing and capture steps give up when the device, state or context is missing or the
 * device has changed. The global functions at the end pass the current device to these steps.
 */
#include "hwr2/i_video_common.h"

#include "core/calltrace.h"

#include <imgui.h>

#include <algorithm>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hwr2/i_video_frame.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "sdl/i_video.h"

namespace yrvo::hwr2
{

// The order of blit_rect is fixed by its use: Present indexes it with the screen effect, so 0 is
// nearest, 1 sharp bilinear, 2 CRT and 3 CRT sharp.
HardwareState::HardwareState()
	: patch_atlas_cache(2048, 3), twodee_renderer(palette_manager, flat_manager, patch_atlas_cache),
	  blit_postimg_screens(&palette_manager), blit_rect{BlitRectPass(BlitRectPass::kNearest),
												  BlitRectPass(BlitRectPass::kSharpBilinear),
												  BlitRectPass(BlitRectPass::kCrt),
												  BlitRectPass(BlitRectPass::kCrtSharp)}
{
}

// Places the scaled picture in the window. x and y are fixed-point positions within the free
// space: -1.0 is the left or top edge, 0 the centre, 1.0 the right or bottom edge. A 1000x800
// window at scale 0.5 with y = -1.0 gives a height of 400, top 0 and a returned row of 400.
rhi::Rect OutputRect(int32_t width, int32_t height, fixed16_t scale, fixed16_t x, fixed16_t y)
{
	// At full scale the position settings have no effect, as no space is left to move in.
	if (scale == FRACUNIT)
		return {0, 0, width, height};
	const double s = std::max(0.0, scale / 65536.0);
	const int32_t w = static_cast<int32_t>(width * s), h = static_cast<int32_t>(height * s);
	const int32_t left = static_cast<int32_t>((x / 65536.0 * 0.5 + 0.5) * (width - width * s));
	const int32_t top = static_cast<int32_t>((y / 65536.0 * 0.5 + 0.5) * (height - height * s));
	// The device counts rows from the bottom.
	return {left, height - top - h, w, h};
}

} // namespace yrvo::hwr2

namespace
{

std::unique_ptr<yrvo::hwr2::HardwareState> g_hw_state;
// The device g_hw_state was built for. Comparing it with the caller's handle shows that the device
// has changed and the kept objects are no longer usable.
yrvo::rhi::Handle<yrvo::rhi::Rhi> g_last_known_rhi;
// Set while a frame is open and emptied once it ends, so a null context tells the other steps that
// there is nothing to draw into.
yrvo::rhi::Rhi::Ctx g_main_context;
bool g_imgui_frame_open = false;

// The debug interface's frame: nothing draws it, but its context sees every frame.
void RestartDebugInterfaceFrame()
{
	if (!ImGui::GetCurrentContext())
		return;
	// ImGui needs every NewFrame closed before the next one. The frame opened here stays open
	// until the next restart or reset, and the flag remembers that.
	if (g_imgui_frame_open)
		ImGui::EndFrame();
	I_FeedDebugInterface();
	// The size has to be set before NewFrame, which reads it.
	ImGui::GetIO().DisplaySize = {static_cast<float>(vid.realwidth), static_cast<float>(vid.realheight)};
	ImGui::NewFrame();
	g_imgui_frame_open = true;
}

// In a network game: whether this machine shows its connection figures. With
// the lagless setting a client does; otherwise anyone once another human
// plays, and the host while it holds its players back by "mindelay".
bool LocalPingShown()
{
	if (!netgame)
		return false;
	// The loop starts at 1, so a player in slot 0 doesn't count as another human.
	bool others = false;
	for (int32_t i = 1; i < MAXPLAYERS; i++)
		others = others || D_IsPlayerHumanAndGaming(i);
	if (server_lagless ? consoleplayer != serverplayer : others)
		return true;
	return cv_mindelay.value && consoleplayer == serverplayer && Playing();
}

// The overlays every finished frame carries, drawn through the ordinary 2D calls. A present that shows the last
// picture again (a wipe's capture) is no new frame for the frame-rate count.
void temp_legacy_finishupdate_draws(bool newframe)
{
	if (newframe)
		SCR_CalculateFPS();
	if (cv_songcredits.value && v_hooks.song_credits)
		v_hooks.song_credits();
	if (cv_ticrate.value)
		SCR_DisplayTicRate();
	if (cv_lua_profile.value > 0 && script_hud_hooks.profile_overlay)
		script_hud_hooks.profile_overlay();
	if (LocalPingShown())
		SCR_DisplayLocalPing();
	if (marathonmode)
		SCR_DisplayMarathonInfo();
	if (cv_closedcaptioning.value)
		SCR_ClosedCaptions();
}

yrvo::rhi::Rhi *CurrentRhi()
{
	return yrvo::sys::get_rhi(yrvo::sys::g_current_rhi);
}

} // namespace

namespace yrvo::hwr2
{
// Drops the state and forgets the device and the open context, so captures and wipes do nothing
// until StartDisplayUpdate builds everything again. An open ImGui frame is closed only if its
// context still exists, but the flag is cleared either way.
void ResetHardwareState()
{
	g_hw_state.reset();
	g_last_known_rhi = {};
	g_main_context = {};
	if (g_imgui_frame_open && ImGui::GetCurrentContext())
		ImGui::EndFrame();
	g_imgui_frame_open = false;
}
} // namespace yrvo::hwr2

namespace yrvo::sys
{
rhi::Handle<rhi::GraphicsContext> main_graphics_context()
{
	return g_main_context;
}

hwr2::HardwareState *main_hardware_state()
{
	// g_hw_state keeps ownership; the pointer is null before the first frame and goes stale when
	// the device changes or the state is reset.
	return g_hw_state.get();
}
} // namespace yrvo::sys

namespace yrvo::hwr2
{
void StartDisplayUpdate(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device)
{
	if (rendermode == render_opengl || rendermode == render_none)
		return;
	if (!rhi)
		return;
	if (!g_hw_state || device != g_last_known_rhi)
	{
		// The old device's objects went with it: dropped without device calls.
		g_hw_state.reset();
		g_hw_state = std::make_unique<HardwareState>();
		g_last_known_rhi = device;
	}
	g_main_context = rhi->begin_graphics();
	// This pass stays open until Present ends it, so whatever is drawn in between lands in the
	// back buffer.
	g_hw_state->backbuffer.begin_pass(*rhi, g_main_context);
	g_hw_state->palette_manager.update(*rhi, g_main_context);
	yrvo::g_2d = Twodee();
	Patch_ResetFreedThisFrame();
	RestartDebugInterfaceFrame();
}

namespace
{
void Present(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device, bool newframe)
{
	if (rendermode == render_none)
		return;
	// The overlays go into the 2D batch, so they must come before the flush. Standing ahead of the
	// renderer checks, they also run for OpenGL and without a device.
	temp_legacy_finishupdate_draws(newframe);
	if (rendermode == render_opengl)
	{
		if (v_hooks.hw_finish_update)
			v_hooks.hw_finish_update(cv_vidwait.value != 0);
		if (capture_hooks.save_legacy_frame)
			capture_hooks.save_legacy_frame();
		return;
	}
	// Without a device (no window: SDL's dummy driver) nothing draws the frame's 2D batch; it is dropped, or it
	// would grow frame after frame.
	if (!rhi)
	{
		yrvo::g_2d.clear();
		return;
	}
	// A frame opened on a device that has since gone is not drawn.
	if (g_main_context && g_hw_state && device == g_last_known_rhi)
	{
		HardwareState &hw = *g_hw_state;
		const rhi::Rhi::Ctx ctx = g_main_context;
		if (capture_hooks.draw_recording_overlay)
			capture_hooks.draw_recording_overlay();
		// The flush has to happen while the back buffer's pass is still open; the pass begun after
		// it targets the window instead.
		hw.twodee_renderer.flush(*rhi, ctx, yrvo::g_2d);
		rhi->end_render_pass(ctx);
		rhi->begin_default_render_pass(ctx, true);
		const rhi::Rect output = OutputRect(vid.realwidth, vid.realheight, cv_scr_scale.value, cv_scr_x.value,
			cv_scr_y.value);
		// All the blits are set up alike, though only the one chosen by the effect is drawn.
		for (BlitRectPass &blit : hw.blit_rect)
		{
			blit.texture = hw.backbuffer.color();
			blit.texture_width = static_cast<uint32_t>(vid.width);
			blit.texture_height = static_cast<uint32_t>(vid.height);
			blit.output = output;
			blit.keep_aspect = true;
			blit.flip_output = true;
		}
		const int32_t effect = cv_scr_effect.value;
		// An effect outside 1 to 3 falls back to plain nearest: 2 selects linear filtering and
		// blit_rect[2], while 7 selects nearest filtering and blit_rect[0].
		const bool filtered = effect >= 1 && effect <= 3;
		const auto filter = filtered ? rhi::TextureFilterMode::kLinear : rhi::TextureFilterMode::kNearest;
		rhi->update_texture_settings(ctx, hw.backbuffer.color(), rhi::TextureWrapMode::kClamp,
			rhi::TextureWrapMode::kClamp, filter, filter);
		hw.blit_rect[filtered ? effect : 0].draw(*rhi, ctx);
		rhi->end_render_pass(ctx);
		rhi->end_graphics(ctx);
		// The context has ended, so it is forgotten before anything can draw into it again.
		g_main_context = {};
		hw.palette_manager.destroy_per_frame_resources(*rhi);
	}
	rhi->present();
	rhi->finish();
	// Opens the next frame straight away, so later drawing finds a context. If the device has
	// changed, this is also where the state is rebuilt for it.
	StartDisplayUpdate(rhi, device);
}
} // namespace

void FinishDisplayUpdate(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device)
{
	Present(rhi, device, true);
}

void CaptureVideoFrame(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device)
{
	if (!rhi || !g_hw_state || !g_main_context || device != g_last_known_rhi)
		return;
	ScreenshotPass &capture = g_hw_state->screen_capture;
	capture.width = static_cast<uint32_t>(vid.width);
	capture.height = static_cast<uint32_t>(vid.height);
	capture.capture(*rhi, g_main_context);
}

namespace
{
// The wipe texture, (re)made at the game screen's size.
void KeepWipeTexture(rhi::Rhi &rhi, rhi::Handle<rhi::Texture> &texture)
{
	const uint32_t width = static_cast<uint32_t>(vid.width), height = static_cast<uint32_t>(vid.height);
	if (texture)
	{
		// A texture of the right size is used again. Otherwise it is destroyed and the new handle
		// is written through the reference into the caller's field.
		const rhi::TextureDetails details = rhi.get_texture_details(texture);
		if (details.width == width && details.height == height)
			return;
		rhi.destroy_texture(texture);
	}
	texture = rhi.create_texture({rhi::PixelFormat::kRGBA8, width, height, rhi::TextureWrapMode::kClamp,
		rhi::TextureWrapMode::kClamp, rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
}

// Draws a capture over the whole base target as it was taken.
void RedrawCapture(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, BlitRectPass &blit, rhi::Handle<rhi::Texture> capture)
{
	const rhi::TextureDetails details = rhi.get_texture_details(capture);
	blit.texture = capture;
	blit.texture_width = details.width;
	blit.texture_height = details.height;
	blit.output = {0, 0, vid.width, vid.height};
	blit.keep_aspect = false;
	blit.flip_output = true;
	blit.draw(rhi, ctx);
}
} // namespace

// Copies the screen as drawn so far into one of the two wipe textures and then presents.
// Presenting opens a new frame, so the context taken at the top must not be used after that.
void CaptureWipeScreen(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device, bool endscreen)
{
	HardwareState *hw = g_hw_state.get();
	const rhi::Rhi::Ctx ctx = g_main_context;
	if (!rhi || !hw || !ctx || device != g_last_known_rhi)
		return;
	rhi::Handle<rhi::Texture> &capture = endscreen ? hw->wipe_end : hw->wipe_start;
	KeepWipeTexture(*rhi, capture);
	// Draws still waiting in the 2D batch would be missing from the copy without this flush.
	hw->twodee_renderer.flush(*rhi, ctx, yrvo::g_2d);
	const rhi::TextureDetails target = rhi->get_texture_details(hw->backbuffer.color());
	// The area is limited to what the back buffer holds: a 1280x800 screen over a 640x400 target
	// copies only 640x400.
	const rhi::Rect area = {0, 0, std::min(vid.width, static_cast<int32_t>(target.width)),
		std::min(vid.height, static_cast<int32_t>(target.height))};
	rhi->copy_framebuffer_to_texture(ctx, capture, area, area);
	// The wipe starts from the start screen: the end one is not shown before it.
	if (endscreen && hw->wipe_start)
		RedrawCapture(*rhi, ctx, hw->blit_rect[0], hw->wipe_start);
	Present(rhi, device, false);
}

void DrawWipe(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device, bool reverse)
{
	HardwareState *hw = g_hw_state.get();
	const rhi::Rhi::Ctx ctx = g_main_context;
	if (!rhi || !hw || !ctx || device != g_last_known_rhi)
		return;
	PostprocessWipePass &wipe = hw->wipe;
	// A reversed wipe uses the same two captures with their roles exchanged.
	wipe.start = reverse ? hw->wipe_end : hw->wipe_start;
	wipe.end = reverse ? hw->wipe_start : hw->wipe_end;
	wipe.width = static_cast<uint32_t>(vid.width);
	wipe.height = static_cast<uint32_t>(vid.height);
	wipe.draw(*rhi, ctx);
}

void DisplaySoftwareScreen(rhi::Rhi *rhi, rhi::Handle<rhi::Rhi> device)
{
	HardwareState *hw = g_hw_state.get();
	const rhi::Rhi::Ctx ctx = g_main_context;
	if (!rhi || !hw || !ctx || device != g_last_known_rhi)
		return;
	hw->software_screen_renderer.draw(*rhi, ctx);
	// r_splitscreen counts the extra views, so 0 means one view; the result is held to 4.
	const uint32_t count = std::min<uint32_t>(r_splitscreen + 1u, 4);
	BlitPostimgScreens &blit = hw->blit_postimg_screens;
	blit.screens = count;
	blit.target_width = static_cast<uint32_t>(vid.width);
	blit.target_height = static_cast<uint32_t>(vid.height);
	for (uint32_t i = 0; i < count; i++)
	{
		PostimgScreenConfig &view = blit.views[i];
		// Clears the last frame's settings. A single view keeps the default source area, since
		// neither branch below sets one.
		view = {};
		view.source = hw->software_screen_renderer.screen_texture();
		view.indexed = true;
		// Two views are the upper and lower halves, so view 1 starts at (0, 0.5). Three or four
		// use quarters, where view 2 starts at (0, 0.5) and view 3 at (0.5, 0.5).
		if (count == 2)
		{
			view.src_origin = {0.f, i * 0.5f};
			view.src_extent = {1.f, 0.5f};
		}
		else if (count > 2)
		{
			view.src_origin = {(i & 1) * 0.5f, (i >> 1) * 0.5f};
			view.src_extent = {0.5f, 0.5f};
		}
		const int32_t type = postimgtype[i];
		// cv_reducevfx turns off only the water and heat effects; the flip and the mirror still
		// apply.
		view.water = type == 1 && !cv_reducevfx.value;
		view.heat = type == 4 && !cv_reducevfx.value;
		view.vflip = type == 3;
		view.mirror = type == 5;
	}
	blit.draw(*rhi, ctx);
}
} // namespace yrvo::hwr2

// The handle travels with the pointer because a changed device is recognised by its handle.
void I_StartDisplayUpdate()
{
	yrvo::hwr2::StartDisplayUpdate(CurrentRhi(), yrvo::sys::g_current_rhi);
}

void I_FinishUpdate()
{
	yrvo::hwr2::FinishDisplayUpdate(CurrentRhi(), yrvo::sys::g_current_rhi);
}

void I_CaptureVideoFrame()
{
	yrvo::hwr2::CaptureVideoFrame(CurrentRhi(), yrvo::sys::g_current_rhi);
}

void SCR_CaptureWipeScreen(bool endscreen)
{
	yrvo::hwr2::CaptureWipeScreen(CurrentRhi(), yrvo::sys::g_current_rhi, endscreen);
}

void SCR_DrawWipe(bool reverse)
{
	yrvo::hwr2::DrawWipe(CurrentRhi(), yrvo::sys::g_current_rhi, reverse);
}

void VID_DisplaySoftwareScreen()
{
	yrvo::hwr2::DisplaySoftwareScreen(CurrentRhi(), yrvo::sys::g_current_rhi);
}
