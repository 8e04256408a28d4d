#include "game/f_wipe.h"

#include <cstdio>
#include <mutex>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "hud/st_stuff.h"
#include "info/info_wipes.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_video.h"

uint8_t g_wipemode = 0;
uint8_t g_wipetype = 0;
uint8_t g_wipeframe = 0;
int32_t g_wipereverse = 0;
int32_t g_wipeencorewiggle = 0;
bool WipeInAction = false;
uint32_t lastwipetic = 0;
bool WipeStageTitle = false;
wipe_hooks_t wipe_hooks;

void F_ResetWipes()
{
	F_ResetWipeDefs();
	g_wipemode = g_wipetype = g_wipeframe = 0;
	g_wipereverse = g_wipeencorewiggle = 0;
	WipeInAction = WipeStageTitle = false;
	lastwipetic = 0;
}

namespace
{
constexpr uint8_t kMaxWipeFrames = 100;

// The mask lump of a kind's frame, LUMPERROR when there is none.
lumpnum_t MaskLump(uint8_t kind, uint8_t frame, char (&name)[12])
{
	std::snprintf(name, sizeof name, "FADE%02u%02u", kind, frame);
	return W_CheckNumForName(name);
}

// A mask is one byte per pixel at 80x50, 160x100, 320x200 or 640x400.
bool MaskSizeAllowed(std::size_t size)
{
	return size == 4000 || size == 16000 || size == 64000 || size == 256000;
}

enum class maskstate_t
{
	usable,
	missing,
	badsize,
};

maskstate_t CheckMask(uint8_t kind, uint8_t frame)
{
	char name[12];
	const lumpnum_t lump = MaskLump(kind, frame, name);
	if (lump == LUMPERROR || W_LumpLength(lump) == 0)
		return maskstate_t::missing;
	if (!MaskSizeAllowed(W_LumpLength(lump)))
	{
		CONS_Alert(ALERT_WARNING, "Fade mask lump %s of incorrect size, ignored\n", name);
		return maskstate_t::badsize;
	}
	return maskstate_t::usable;
}

// Waits for the clock to move past the last wipe frame. The first frame after
// the loop's own frames (no wipe frame yet since) waits for a tic of its own
// too: the loop has shown a frame in the current tic.
void WaitForNextTic()
{
	I_UpdateTime();
	if (!lastwipetic)
		lastwipetic = I_GetTime();
	while (I_GetTime() == lastwipetic)
	{
		I_Sleep(static_cast<uint32_t>(cv_sleep.value));
		I_UpdateTime();
	}
	lastwipetic = I_GetTime();
}

void DrawWipeFrame(int32_t slot, uint8_t kind, uint8_t frame, bool reverse, bool encorewiggle)
{
	if (rendermode == render_opengl)
	{
		wipe_hooks.draw_wipe(kind, frame);
		return;
	}
	if (rendermode != render_soft)
		return;
	g_wipemode = static_cast<uint8_t>(slot);
	g_wipetype = kind;
	g_wipeframe = frame;
	g_wipereverse = reverse;
	g_wipeencorewiggle = encorewiggle ? frame : 0;
	display_hooks.draw_wipe(reverse);
}

// What every wipe frame does besides drawing: input to the console and the
// controls, the menus over the wipe, the frame shown, the connection kept.
void FinishWipeFrame(bool drawmenu)
{
	I_OsPolling();
	D_ProcessEvents(false);
	I_UpdateNoBlit();
	if (drawmenu && rendermode != render_none)
	{
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		M_Drawer();
	}
	display_hooks.finish_update();
	NetKeepAlive();
}
} // namespace

void F_WipeStartScreen()
{
	if (rendermode == render_opengl)
		wipe_hooks.start_screen();
	else if (rendermode == render_soft)
		display_hooks.capture_wipe_screen(false);
}

void F_WipeEndScreen()
{
	if (rendermode == render_opengl)
		wipe_hooks.end_screen();
	else if (rendermode == render_soft)
		display_hooks.capture_wipe_screen(true);
}

void F_RunWipe(int32_t slot, uint8_t kind, bool drawmenu, const char *colormap, bool reverse, bool encorewiggle)
{
	WipeInAction = true;
	for (uint8_t frame = 0; kind < kMaxWipeFrames && frame < kMaxWipeFrames; frame++)
	{
		if (CheckMask(kind, frame) != maskstate_t::usable)
			break;
		// The fade's colormap must exist once there is a frame to draw.
		if (frame == 0 && colormap)
			W_GetNumForName(colormap);
		WaitForNextTic();
		DrawWipeFrame(slot, kind, frame, reverse, encorewiggle);
		FinishWipeFrame(drawmenu);
	}
	WipeInAction = false;
}

void F_WipeStageTitle()
{
	if (!WipeStageTitle || !G_IsTitleCardAvailable())
		return;
	ST_runTitleCard();
	ST_drawTitleCard();
}

bool F_WipeExists(uint8_t kind)
{
	char name[12];
	return kind < kMaxWipeFrames && MaskLump(kind, 0, name) != LUMPERROR;
}

uint8_t F_GetWipeLength(uint8_t kind)
{
	if (kind >= kMaxWipeFrames)
		return 0;
	uint8_t frame = 0;
	char name[12];
	while (frame < kMaxWipeFrames && MaskLump(kind, frame, name) != LUMPERROR)
		frame++;
	return static_cast<uint8_t>(frame - 1);
}

// Slots 0 to 11 fade to black, 12 inverts, 13 goes to white; 14 to 24 fade to
// black as a crossfade; the last two have no style.
bool F_WipeIsToBlack(int32_t slot)
{
	return (slot >= 0 && slot <= 11) || (slot >= 14 && slot <= 24);
}

bool F_WipeIsToWhite(int32_t slot)
{
	return slot == 13;
}

bool F_WipeIsToInvert(int32_t slot)
{
	return slot == 12;
}

bool F_WipeIsCrossfade(int32_t slot)
{
	return slot >= 14 && slot <= 24;
}
