/*
 * Builds the finish line's beam and draws it as two spirals of pieces that run against each other,
 * and picks a race's lap count. K_GenerateFinishBeamLine must find the line first; until it does,
 * K_RunFinishLineBeam draws nothing. Each run works out the positions from leveltime alone and
 * spawns separate pieces for each local view, so no state of the animation is kept between tics.
 * The one shared state is g_beam, which holds the line and its ends.
 */
#include "race/k_race.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <strings.h>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "math/m_fixed.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

constexpr int16_t kFinishLineSpecial = 2001;
// The beam's pulse during the countdown: a short tone of the built-in table.
constexpr int32_t kBeamPulseSound = 169;
constexpr uint32_t kBeamFrameBright = 4;

// The beam line and its two vertices belong to this module, not to the map,
// so no map change leaves them dangling.
struct FinishBeam
{
	// Set last, once the line and its ends are filled in; the line must not be read while this is
	// false.
	bool valid = false;
	vertex_t vertices[2]{};
	line_t line{};
	mobj_t *beampoints[2]{};
};
FinishBeam g_beam;

void SetVertex(int which, fixed16_t x, fixed16_t y)
{
	g_beam.vertices[which] = vertex_t{};
	g_beam.vertices[which].x = x;
	g_beam.vertices[which].y = y;
}

// Takes the first two beam points in the order of mapthings, which also sets the beam's direction.
// With fewer than two it clears what it found, and the caller falls back to the finish lines.
bool BeamFromPoints()
{
	const int32_t number = mobjinfo[MT_BEAMPOINT].doomednum;
	int found = 0;
	for (size_t i = 0; number >= 0 && i < nummapthings && found < 2; i++)
		if (mapthings[i].type == number && !P_MobjWasRemoved(mapthings[i].mobj))
			g_beam.beampoints[found++] = mapthings[i].mobj;
	if (found != 2)
	{
		g_beam.beampoints[0] = g_beam.beampoints[1] = nullptr;
		return false;
	}
	SetVertex(0, g_beam.beampoints[0]->x, g_beam.beampoints[0]->y);
	SetVertex(1, g_beam.beampoints[1]->x, g_beam.beampoints[1]->y);
	return true;
}

// Across every finish-line piece: centred on their box, along their common
// angle, as long as the box's diagonal.
bool BeamFromFinishLines()
{
	// Starts inside out so that the first vertex replaces all four edges. The 64 bits let the
	// width and height be taken without overflow before they are capped.
	int64_t box[4] = {INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN}; // top, bottom, left, right
	bool any = false;
	binangle_t angle = 0;
	for (size_t i = 0; i < numlines; i++)
	{
		const line_t &line = lines[i];
		if (line.special != kFinishLineSpecial)
			continue;
		// Pieces at different angles have no common direction to draw along, so there is no beam
		// at all.
		if (any && line.angle != angle)
			return false;
		angle = line.angle;
		any = true;
		for (const vertex_t *v : {line.v1, line.v2})
		{
			box[0] = std::max<int64_t>(box[0], v->y);
			box[1] = std::min<int64_t>(box[1], v->y);
			box[2] = std::min<int64_t>(box[2], v->x);
			box[3] = std::max<int64_t>(box[3], v->x);
		}
	}
	if (!any)
		return false;
	const fixed16_t cx = static_cast<fixed16_t>((box[2] + box[3]) / 2);
	const fixed16_t cy = static_cast<fixed16_t>((box[0] + box[1]) / 2);
	const fixed16_t width = static_cast<fixed16_t>(std::min<int64_t>(box[3] - box[2], INT32_MAX));
	const fixed16_t height = static_cast<fixed16_t>(std::min<int64_t>(box[0] - box[1], INT32_MAX));
	// Goes half the diagonal to each side of the centre. For a level line from x 0 to 256 that is
	// 128 either way, which brings the ends back to about 0 and 256.
	const fixed16_t half = FixedHypot(width, height) / 2;
	const fixed16_t hx = FixedMul(half, finecosine[angle >> ANGLETOFINESHIFT]);
	const fixed16_t hy = FixedMul(half, finesine[angle >> ANGLETOFINESHIFT]);
	SetVertex(0, cx - hx, cy - hy);
	SetVertex(1, cx + hx, cy + hy);
	return true;
}

// Moves on one colour every 4 tics, with the reverse spiral five colours ahead: at tic 8 they are
// Blossom and Turtle. An unknown name gives colour 0.
uint16_t BeamColour(bool reverse)
{
	static const char *const kColours[] = {"Periwinkle", "Slate", "Blossom", "Raspberry", "Orange", "Yellow", "Lime",
		"Turtle", "Robin", "Ridu"};
	const char *name = kColours[(leveltime / 4 + (reverse ? 5 : 0)) % 10];
	for (int32_t i = 1; i < numskincolors; i++)
		if (strcasecmp(skincolors[i].name, name) == 0)
			return static_cast<uint16_t>(i);
	return 0;
}

bool RaceStarted()
{
	return leveltime >= starttime;
}

uint32_t PieceFrame(binangle_t aiming)
{
	if (RaceStarted() || G_TimeAttackStart())
		return kBeamFrameBright;
	// Rounds the angle to the nearest eighth of a turn and mirrors the second half onto the first,
	// so the steps of 45 degrees from 0 show frames 0, 1, 2, 3, 3, 2, 1, 0.
	uint32_t t = aiming + (1u << 28);
	if (t > (1u << 31))
		t = 0xEFFFFFFFu - aiming;
	return t >> 29;
}

// The players of the local views that can see the beam.
template <typename F>
void ForEachView(F f)
{
	for (int32_t view = 0; view <= std::min<int32_t>(r_splitscreen, 3); view++)
	{
		const int32_t slot = displayplayers[view];
		// Skips views without a player object, so the callbacks may use player->mo without a test
		// of their own.
		if (slot < 0 || slot >= MAXPLAYERS || !playeringame[slot] || P_MobjWasRemoved(players[slot].mo))
			continue;
		f(view, &players[slot]);
	}
}

mobj_t *SpawnForView(const player_t *player, fixed16_t x, fixed16_t y, fixed16_t z, int32_t state)
{
	mobj_t *mo = P_SpawnMobj(x, y, z, MT_THOK);
	if (P_MobjWasRemoved(mo))
		return nullptr;
	P_SetMobjState(mo, state);
	// Setting a state can remove the object, so it is tested again before use.
	if (P_MobjWasRemoved(mo))
		return nullptr;
	// Hides the object from all views but this player's, since every view gets a copy at its own
	// player's height.
	mo->renderflags = (mo->renderflags & ~ZUDA_DONTDRAW) | (ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(player));
	return mo;
}

// Two posts at each end of the line, facing along the beam.
void SpawnEndPosts(const player_t *player, const line_t *line, fixed16_t ux, fixed16_t uy, binangle_t pieceangle)
{
	const fixed16_t scale = mapobjectscale;
	const fixed16_t z = player->mo->z + 48 * scale;
	for (int end = 0; end < 2; end++)
	{
		const vertex_t *v = end == 0 ? line->v1 : line->v2;
		// Turns the offset around at the far end, so at both ends the posts stand 3 and 24 units
		// in towards the middle.
		const fixed16_t inward = end == 0 ? 1 : -1;
		const auto at = [&](fixed16_t along, int32_t state) {
			return SpawnForView(player, v->x + inward * FixedMul(ux, along), v->y + inward * FixedMul(uy, along), z,
				state);
		};
		mobj_t *outer = at(3 * scale, S_FINISHBEAMEND1);
		mobj_t *inner = at(24 * scale, S_FINISHBEAMEND2);
		for (mobj_t *post : {outer, inner})
			if (post)
				post->angle = pieceangle;
		if (outer && inner)
			P_SetTarget2(&outer->tracer, inner);
	}
}

// Full volume within 320 map units of the beam, silent at 1280.
void Pulse(const player_t *player, fixed16_t nearest)
{
	const fixed16_t scale = mapobjectscale;
	// The clamp keeps the quotient between 0 and 1: 800 units away gives a volume of 127. A view
	// that got no piece still has INT32_MAX here and ends up silent.
	const fixed16_t d = std::clamp(nearest, 320 * scale, 1280 * scale);
	const int32_t volume = FixedMul(FRACUNIT - FixedDiv(d - 320 * scale, 960 * scale), 255);
	if (zuda_effect_hooks.start_sound_at_volume)
		zuda_effect_hooks.start_sound_at_volume(player->mo, kBeamPulseSound, volume);
}

} // namespace

void K_ClearFinishBeamLine()
{
	g_beam = {};
}

const line_t *K_GetFinishBeamLine()
{
	return g_beam.valid ? &g_beam.line : nullptr;
}

bool K_GenerateFinishBeamLine()
{
	// Clears first, so a failed search leaves no beam from before.
	K_ClearFinishBeamLine();
	if (!BeamFromPoints() && !BeamFromFinishLines())
		return false;
	line_t &line = g_beam.line;
	// The line points into g_beam itself, so a copy of g_beam would still refer to these vertices.
	line.v1 = &g_beam.vertices[0];
	line.v2 = &g_beam.vertices[1];
	line.dx = line.v2->x - line.v1->x;
	line.dy = line.v2->y - line.v1->y;
	line.angle = R_PointToAngle2(0, 0, line.dx, line.dy);
	line.flags = 0;
	g_beam.valid = true;
	return true;
}

void K_DrawFinishLineBeamForLine(fixed16_t offset, binangle_t aiming, const line_t *line, bool reverse)
{
	if (!line)
		return;
	const fixed16_t scale = mapobjectscale;
	const fixed16_t length = FixedHypot(line->dx, line->dy);
	const fixed16_t ux = FixedDiv(line->dx, length), uy = FixedDiv(line->dy, length);
	const binangle_t pieceangle = line->angle + ANGLE_90 - ((line->flags & 0x40) ? 1 : 0);
	const fixed16_t step = 48 * scale, radius = 48 * scale;
	const uint16_t colour = BeamColour(reverse);
	fixed16_t nearest[4];
	std::fill(std::begin(nearest), std::end(nearest), INT32_MAX);
	for (int64_t along = offset; along < length; along += step)
	{
		const fixed16_t px = line->v1->x + FixedMul(ux, static_cast<fixed16_t>(along));
		const fixed16_t py = line->v1->y + FixedMul(uy, static_cast<fixed16_t>(along));
		const fixed16_t reach = FixedMul(radius, finecosine[aiming >> ANGLETOFINESHIFT]);
		const fixed16_t x = px + FixedMul(reach, finecosine[pieceangle >> ANGLETOFINESHIFT]);
		const fixed16_t y = py + FixedMul(reach, finesine[pieceangle >> ANGLETOFINESHIFT]);
		// Each piece sits on an upright circle of 48 units across the line. Adding the radius puts
		// the lowest point level with the player's own z and the highest 96 units above it.
		const fixed16_t lift = FixedMul(radius, finesine[aiming >> ANGLETOFINESHIFT]) + radius;
		const uint32_t frame = PieceFrame(aiming);
		ForEachView([&](int32_t view, const player_t *player) {
			mobj_t *piece = SpawnForView(player, x, y, player->mo->z + lift, S_FINISHBEAM1);
			if (!piece)
				return;
			piece->frame = (piece->frame & ~FF_FRAMEMASK) | frame;
			piece->color = colour;
			piece->colorized = 1;
			nearest[view] = std::min(nearest[view], R_PointToDist2(player->mo->x, player->mo->y, x, y));
		});
		// Turning each piece 45 degrees further makes the row a spiral with a full turn every
		// eight pieces.
		aiming += reverse ? -ANGLE_45 : ANGLE_45;
	}
	// Only the forward pass sounds, so the two spirals give one tone every 40 tics, and only
	// before the start.
	const bool pulse = !reverse && !RaceStarted() && !G_TimeAttackStart() && leveltime % 40 == 0;
	ForEachView([&](int32_t view, const player_t *player) {
		SpawnEndPosts(player, line, ux, uy, pieceangle);
		if (pulse)
			Pulse(player, nearest[view]);
	});
}

void K_RunFinishLineBeam()
{
	if (gametyperules & GTR_ROLLINGSTART)
		return;
	// After the start the beam stays for as long as the rainbow start can still be had.
	if (RaceStarted() && !rainbowstartavailable)
		return;
	if (!g_beam.valid)
		return;
	const uint32_t scale = static_cast<uint32_t>(mapobjectscale);
	// The spirals move 6 units a tic, so they cross one gap of 48 units in 8 tics. At tic 10 that
	// is 60 units: q is 1 and r is 12.
	const uint32_t travel = leveltime * scale * 6;
	const uint32_t step = 48 * scale;
	const uint32_t q = travel / step, r = travel % step;
	// Each time r wraps, a piece's place in the row shifts by one; the q << 29 term, 45 degrees
	// for each whole step, makes up for it, so no piece jumps in its turn. The sums wrap on
	// purpose, as a full circle is 2 to the 32nd.
	const binangle_t forward = (leveltime << 27) - (q << 29);
	const binangle_t backward = 0u - ((leveltime << 27) + (q << 29));
	K_DrawFinishLineBeamForLine(static_cast<fixed16_t>(r), forward, &g_beam.line, false);
	K_DrawFinishLineBeamForLine(static_cast<fixed16_t>(step - r), backward, &g_beam.line, true);
}

// The setting goes before the map's own count and applies even to a map number without a header;
// -1 leaves the choice to the map. Gametypes without circuit rules have 0 laps.
uint8_t K_RaceLapCount(int16_t map)
{
	if (!(gametyperules & GTR_CIRCUIT))
		return 0;
	if (cv_numlaps.value != -1)
		return static_cast<uint8_t>(cv_numlaps.value);
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map])
		return 0;
	return mapheaderinfo[map]->numlaps;
}
