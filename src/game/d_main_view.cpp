// The frame's views of the level, shared by the display and the render shot.
#include "game/d_main.h"

#include <algorithm>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

legacy_view_hooks_t legacy_view_hooks = {.render_player_view = [] {}};

void D_SetViewWindow(uint8_t view)
{
	view &= 3;
	uint8_t *const *rows[] = {ylookup1, ylookup2, ylookup3, ylookup4};
	const int32_t height = std::clamp(viewheight, 0, MAXVIEWBUFFERHEIGHT);
	std::copy_n(rows[view], height, ylookup);
	const bool stacked = r_splitscreen == 1;
	viewwindowx = !stacked && (view & 1) ? viewwidth : 0;
	viewwindowy = (stacked ? view == 1 : view >= 2) ? viewheight : 0;
	topleft = screens[0] ? screens[0] + static_cast<std::ptrdiff_t>(viewwindowy) * vid.width + viewwindowx : nullptr;
	viewssnum = view;
}

namespace
{
void FillSoftwareScreen(uint8_t colour)
{
	if (screens[0])
		std::fill_n(screens[0], static_cast<std::size_t>(vid.width) * static_cast<std::size_t>(vid.height), colour);
}
} // namespace

void D_RenderLevelViews()
{
	R_ApplyLevelInterpolators(R_UsingFrameInterpolation() ? rendertimefrac : FRACUNIT);
	const bool software = rendermode == render_soft;
	// The legacy renderer takes its view sizes from the same set-up.
	if (!software && setsizeneeded)
		R_ExecuteSetViewSize();
	if (software)
	{
		for (uint8_t i = 0; i <= r_splitscreen; i++)
		{
			R_SetViewContext(i);
			R_InterpolateViewRollAngle(rendertimefrac);
			R_CheckViewMorph(i);
		}
		if (setsizeneeded)
			R_ExecuteSetViewSize();
		// The software screen itself is cleared under the views: the 2D batch
		// is drawn over the presented views and would cover them.
		if (cv_homremoval.value == 1)
			FillSoftwareScreen(31);
		else if (cv_homremoval.value == 2)
			FillSoftwareScreen(static_cast<uint8_t>((timeinmap & 15) | 0x20));
		// Three views leave the fourth quarter empty.
		if (r_splitscreen == 2 && screens[0])
			for (int32_t y = viewheight; y < 2 * viewheight && y < vid.height; y++)
				std::fill_n(screens[0] + static_cast<std::ptrdiff_t>(y) * vid.width + viewwidth,
					std::min(viewwidth, vid.width - viewwidth), uint8_t{31});
	}
	for (uint8_t i = 0; i <= r_splitscreen; i++)
	{
		const player_t *player = &players[displayplayers[i]];
		if (!player->mo && player->playerstate != PST_DEAD)
			continue;
		if (!software)
		{
			viewssnum = i;
			legacy_view_hooks.render_player_view();
			continue;
		}
		D_SetViewWindow(i);
		R_RenderPlayerView();
	}
	if (software)
	{
		D_SetViewWindow(0);
		for (uint8_t i = 0; i <= r_splitscreen; i++)
			R_ApplyViewMorph(i);
	}
	R_RestoreLevelInterpolators();
}
