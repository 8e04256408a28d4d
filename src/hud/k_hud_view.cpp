// Overlays over the whole view: the kart's cut-out in first person and the
// screen that announces a challenger.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/g_game.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "render/r_fps.h"
#include "render/r_things.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{
// One record per local view, indexed by the low two bits of viewcontext. Drawing eases these
// values from call to call, so they have to outlive a frame.
std::array<firstpersonstate_t, 4> g_firstperson{};

// The challenger sign's picture for each of its 52 steps.
constexpr uint8_t kChallengerFrames[52] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11,
	12, 12, 13, 13, 14, 14, 14, 14, 14, 14, 15, 16, 17, 18, 19, 20, 19, 20, 19, 20, 19, 20, 19, 20, 21, 22, 23, 24};

int32_t Sign(int32_t v)
{
	return (v > 0) - (v < 0);
}

// The wobble of the cut-out by the kart's slide and hit-lag, 16.16.
void Wobble(const player_t &p, const mobj_t &mo, fixed16_t scale, fixed16_t *xoff, fixed16_t *yoff)
{
	// The angle between the kart's motion and its facing. Driving straight gives 0, so x is 0 and
	// y is -4 units, which the last clamp and shift turn into 0; a full sideways slide moves x by
	// 40 units.
	const binangle_t slide = R_PointToAngle2(0, 0, p.rmomx, p.rmomy) - p.drawangle;
	fixed16_t x = -P_ReturnThrustY(&mo, slide, 40 * FRACUNIT);
	fixed16_t y = -P_ReturnThrustX(&mo, slide, 4 * FRACUNIT);
	if (mo.hitlag > 0 && (mo.eflags & MFE_DAMAGEHITLAG))
	{
		// 3276 is about a twentieth of FRACUNIT, so ten tics of hit-lag scale the wobble by about
		// a half. The product is capped in 64 bits before it is narrowed.
		fixed16_t shake = static_cast<fixed16_t>(std::min<int64_t>(static_cast<int64_t>(mo.hitlag) * 3276, INT32_MAX));
		if (r_splitscreen && mo.hitlag > 20)
			shake = std::min(shake, FRACUNIT);
		if (leveltime & 1)
			shake = -shake;
		x = FixedMul(x, shake), y = FixedMul(y, shake);
	}
	y = std::max(y, -4 * FRACUNIT) + 4 * FRACUNIT;
	if (r_splitscreen)
		x = FixedMul(x, scale);
	*xoff = x, *yoff = y;
}

uint32_t ObjectTranslucency(const mobj_t &mo)
{
	uint32_t level = (mo.renderflags & RF_TRANSMASK) >> RF_TRANSSHIFT;
	// The frame's own level counts only when the render flags hold 0.
	if (!level)
		level = (mo.frame & FF_TRANSMASK) >> FF_TRANSSHIFT;
	return std::min<uint32_t>(level, 10) << V_ALPHASHIFT;
}
} // namespace

const firstpersonstate_t &K_FirstPersonState(int32_t view)
{
	return g_firstperson[view & 3];
}

void K_ResetFirstPerson()
{
	g_firstperson.fill({});
}

void K_drawZudaFirstPerson()
{
	if (!stplyr || !stplyr->mo || P_MobjWasRemoved(stplyr->mo))
		return;
	const player_t &p = *stplyr;
	const mobj_t &mo = *p.mo;
	firstpersonstate_t &state = g_firstperson[viewcontext & 3];

	int32_t dir = p.steering > 400 ? 2 : p.steering < -400 ? -2 : Sign(p.steering);
	if (encoremode)
		dir = -dir;
	// The picture moves one step per call, so a swing from -2 to 2 passes through the three
	// pictures between.
	state.pnum += Sign(dir - state.pnum);
	// Each call covers an eighth of the remaining distance: steering 800 aims at 16, so a turn of
	// 0 becomes 2.
	state.turn -= (state.turn - p.steering / 50) / 8;
	state.drift -= (state.drift - p.drift * 16) / 8;

	const bool single = r_splitscreen == 0;
	const fixed16_t scale = single ? FRACUNIT : r_splitscreen == 1 ? FRACUNIT * 2 / 3 : FRACUNIT / 2;
	fixed16_t x = (r_splitscreen <= 1 ? 160 : 80) * FRACUNIT;
	fixed16_t y = (single ? 200 : 100) * FRACUNIT;
	if (single && (leveltime & 1) && p.speed < 20 * mo.scale)
		y += FRACUNIT;
	// One real screen pixel in 16.16 units; the lower bound of 1 keeps the divisor from being
	// zero.
	if (r_splitscreen == 1)
		y += FRACUNIT / std::max(1, std::min(vid.dupx, vid.dupy));

	fixed16_t xoff, yoff;
	Wobble(p, mo, scale, &xoff, &yoff);
	xoff -= (state.turn + state.drift) * scale;
	// Below this speed the sideways offset shrinks in proportion, so at 5 * mo.scale it is halved
	// and at rest it is gone.
	if (p.drawangle == mo.angle && p.speed < 10 * mo.scale && mo.scale > 0)
	{
		const fixed16_t slow = FixedDiv(p.speed, 10 * mo.scale);
		xoff = FixedMul(xoff, slow);
		if (single)
			yoff = FixedMul(yoff, slow);
	}
	if (single && mo.momz > 0)
		y += mo.momz / 3;
	if (encoremode)
		xoff = -xoff;

	uint32_t flags = V_SPLITSCREEN | V_SNAPTOBOTTOM | ObjectTranslucency(mo);
	// Left and right share the same pictures; a negative step is the mirrored one.
	if (state.pnum < 0)
		flags |= V_FLIP;
	const uint8_t *colormap = nullptr;
	if (leveltime & 1)
		colormap = K_HudColormap(TC_RAINBOW, K_DriftSparkColor(&p, p.driftcharge));
	else if (mo.colorized)
		colormap = K_HudColormap(TC_RAINBOW, mo.color);
	V_DrawStretchyFixedPatch(x + xoff, single ? y + yoff : y, scale, scale, flags,
		kp_fpview[std::min(std::abs(state.pnum), 2)], colormap);
}

void K_drawChallengerScreen()
{
	V_DrawFadeScreen(0xFF00, 16);
	// As mapreset falls from 105 to 54 the step runs from 0 to 51, then stays on the last picture.
	// At 80 the step is 25, which shows picture 12. The cast keeps the subtraction signed.
	const int32_t step = std::clamp(105 - static_cast<int32_t>(mapreset), 0, 51);
	K_HudPatch(0, 0, 0, kp_challenger[kChallengerFrames[step]], nullptr);
}
