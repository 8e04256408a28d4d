/*
 * Chooses the flat colours of highlighted surfaces, turns a light number into the light drawn, and
 * keeps a set of the texture numbers reported while render debugging is on. R_CheckDebugHighlight
 * leaves its choice in r8_flatcolor and R_SetHighlightColour copies it into a column record, so
 * the check has to come first. Both the colour and R_AdjustLightLevel depend on
 * debugrender_highlight, which overrides contrast-free lighting and the map's darkness while it is
 * set.
 */
#include "render/r_debug.h"

#include <algorithm>
#include <unordered_set>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "math/m_fixed.h"
#include "render/r_data.h"
#include "render/r_debug_local.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "resources/p_mapheader.h"
#include "world/r_defs.h"

uint32_t debugrender_highlight = 0;
uint8_t r8_flatcolor = 0;

namespace
{

std::unordered_set<int32_t> frame_list;

// The current map's darkness setting; none outside a known map.
fixed16_t MapDarkness()
{
	if (!mapheaderinfo || gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return 0;
	return mapheaderinfo[gamemap - 1]->darkness;
}

// Values of 31.0 or more, or negative ones, become 31.0.
fixed16_t CapToFullBright(fixed16_t light)
{
	constexpr fixed16_t kFull = 31 * FRACUNIT;
	return static_cast<uint32_t>(light) >= static_cast<uint32_t>(kFull) ? kFull : light;
}

} // namespace

void R_ResetDebugRender()
{
	debugrender_highlight = 0;
	r8_flatcolor = 0;
	frame_list.clear();
}

void R_CheckDebugHighlight(uint32_t category)
{
	if (!debugrender_highlight)
		return;
	r8_flatcolor = 31;
	// The category must be a single bit: a combination equals no 1u << bit and keeps colour 31.
	for (uint32_t bit = 0; bit < NUM_DEBUGRENDER_HIGHLIGHT; bit++)
		if (category == (1u << bit) && (debugrender_highlight & category))
			r8_flatcolor = yrvo::r_debug::detail::kHighlightOptions[bit].colour;
}

void R_SetHighlightColour(drawcolumndata_t *dc)
{
	dc->flatcolor = r8_flatcolor;
	dc->flatcolormap = colormaps;
}

int32_t R_AdjustLightLevel(int32_t light)
{
	constexpr fixed16_t kThirtyOne = 31 * FRACUNIT;
	// The contrast setting runs from -1 to 1: a whole light range either way.
	const fixed16_t contrast = FixedMul(cv_debugrender_contrast.value, kThirtyOne);
	// Highlighting ignores the light passed in: contrast 0 gives 15.5, cut to 15, contrast 1 gives
	// 0 and contrast -1 gives 31.
	if (debugrender_highlight)
		return (kThirtyOne / 2 - contrast / 2) / FRACUNIT;
	// A nonzero contrast replaces the darkness below: light 20 at contrast 0.5 becomes 20 - 15.5 =
	// 4.5, cut to 4.
	if (contrast)
		return CapToFullBright(static_cast<fixed16_t>(static_cast<uint32_t>(light) << FRACBITS) - contrast) / FRACUNIT;

	const fixed16_t d = FixedMul(FixedMul(g_darkness.value[viewcontext & 3], MapDarkness()), kThirtyOne);
	fixed16_t f = FRACUNIT;
	if (d > 0)
	{
		// 923521 is 31 to the fourth power, so f is (light / 31)^4 and darkness bites hardest on
		// bright surfaces: with d at 15.5, light 31 falls to 15 but light 16 only to 14.
		const uint32_t fourth = static_cast<uint32_t>(light) * static_cast<uint32_t>(light) *
			static_cast<uint32_t>(light) * static_cast<uint32_t>(light);
		f = FixedDiv2(static_cast<fixed16_t>(fourth), 923521);
	}
	const fixed16_t r = static_cast<fixed16_t>(
		(static_cast<uint32_t>(light) << FRACBITS) - static_cast<uint32_t>(FixedMul(d, f)));
	return CapToFullBright(r) >> FRACBITS;
}

uint8_t R_DebugLineColor(const line_t *line)
{
	const bool first_half = I_GetTime() % 70 < 35;
	switch (line->special)
	{
	case 2001: return first_half ? 31 : 73;
	case 2003: return first_half ? 35 : 0;
	case 2005: return first_half ? 134 : 54;
	default: return 0;
	}
}

namespace yrvo::r_debug
{

void add_texture_to_frame_list(int32_t texture)
{
	if (cht_debug & DBG_RENDER)
		frame_list.insert(texture);
}

void clear_frame_list()
{
	frame_list.clear();
}

int32_t frame_list_size()
{
	return static_cast<int32_t>(frame_list.size());
}

bool frame_list_contains(int32_t texture)
{
	return frame_list.count(texture) != 0;
}

} // namespace yrvo::r_debug
