// Earthquakes: view shakes that ease out over their duration, optionally
// weakened with distance from an epicentre. Presentation only.
#include <algorithm>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "state/g_state.h"
#include "math/m_easing.h"
#include "math/m_vector.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "race/k_battle.h"
#include "world/p_specials.h"

// Head of a doubly linked list, newest quake first.
earthquake_t *g_quakes = nullptr;

// The zeroed block leaves radius, epicenter and mobj unset, which means a quake felt equally
// everywhere until the caller fills them in.
static earthquake_t *NewQuake(int32_t tics, fixed16_t intensity)
{
	auto *quake = static_cast<earthquake_t *>(Z_Calloc(sizeof(earthquake_t), ZT_LEVEL, nullptr));
	quake->time = quake->startTime = tics;
	quake->intensity = intensity;
	quake->next = g_quakes;
	if (g_quakes)
		g_quakes->prev = quake;
	g_quakes = quake;
	return quake;
}

// Allocates the epicentre once and then overwrites it, so a quake that follows a mobj doesn't
// allocate every tic.
static void SetEpicenter(earthquake_t *quake, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (!quake->epicenter)
		quake->epicenter = static_cast<vector3_t *>(Z_Calloc(sizeof(vector3_t), ZT_LEVEL, nullptr));
	*quake->epicenter = {x, y, z};
}

static void CenterOnMobj(earthquake_t *quake, const mobj_t *mobj)
{
	SetEpicenter(quake, mobj->x, mobj->y, mobj->z + mobj->height / 2);
}

// A quake of no or negative duration starts nothing: a negative one would
// never count down to its end.
void P_StartQuake(int32_t tics, fixed16_t intensity, fixed16_t radius, const vector3_t *epicenter)
{
	if (tics <= 0 || intensity <= 0)
		return;
	earthquake_t *quake = NewQuake(tics, intensity);
	// Without a radius the epicentre is ignored, since falloff needs both.
	if (radius > 0)
	{
		quake->radius = radius;
		if (epicenter)
			SetEpicenter(quake, epicenter->x, epicenter->y, epicenter->z);
	}
}

void P_StartQuakeFromMobj(int32_t tics, fixed16_t intensity, fixed16_t radius, mobj_t *mobj)
{
	if (tics <= 0 || intensity <= 0 || radius <= 0 || P_MobjWasRemoved(mobj))
		return;
	earthquake_t *quake = NewQuake(tics, intensity);
	quake->radius = radius;
	quake->mobj = mobj;
	CenterOnMobj(quake, mobj);
}

// Unlinks the quake before freeing it, moving the head when it has no predecessor. The quake owns
// its epicentre, so both go together.
void P_FreeQuake(earthquake_t *quake)
{
	if (quake->prev)
		quake->prev->next = quake->next;
	else
		g_quakes = quake->next;
	if (quake->next)
		quake->next->prev = quake->prev;
	if (quake->epicenter)
		Z_Free(quake->epicenter);
	Z_Free(quake);
}

void P_FreeQuakes()
{
	// Frees no blocks: they are tagged ZT_LEVEL and left to the zone's level purge.
	g_quakes = nullptr;
}

void P_RunQuakes()
{
	for (earthquake_t *quake = g_quakes, *next; quake; quake = next)
	{
		// Read before the quake can be freed below.
		next = quake->next;
		// Tested before the countdown, so a quake of 3 tics runs down to 0 in three calls and is
		// freed on the fourth.
		if (quake->time == 0)
		{
			P_FreeQuake(quake);
			continue;
		}
		quake->time--;
		// Once its mobj is removed, a quake keeps shaking from the last position recorded.
		if (quake->epicenter && !P_MobjWasRemoved(quake->mobj))
			CenterOnMobj(quake, quake->mobj);
	}
}

// The part of the quake that has passed, 0 to 1.0. Worked in 64 bits: the
// shifted difference overflows for quakes over 32,767 tics, and is negative
// for a quake started after this tic's countdown.
static fixed16_t PassedFraction(const earthquake_t *quake)
{
	if (quake->startTime <= 0)
		return FRACUNIT;
	// The extra 1 makes the first tic after a countdown full strength: with startTime 10, time 9
	// gives 0 and time 0 gives 0.9.
	const int64_t passed = static_cast<int64_t>(quake->startTime) - quake->time - 1;
	const int64_t fraction = passed * FRACUNIT / quake->startTime;
	return static_cast<fixed16_t>(std::clamp<int64_t>(fraction, 0, FRACUNIT));
}

static fixed16_t Falloff(const earthquake_t *quake, const vector3_t *viewposition, fixed16_t strength, int32_t reduced)
{
	const vector3_t *center = quake->epicenter;
	const fixed16_t horizontal = FixedHypot(viewposition->x - center->x, viewposition->y - center->y);
	fixed16_t distance = FixedHypot(horizontal, viewposition->z - center->z);
	// Full strength holds within 256 scaled units of the epicentre, or 128 when reduced. At scale
	// 1.0 with radius 1024, a distance of 768 leaves 512, a share of 0.5, and the cubic easing
	// keeps seven eighths of the strength. It reaches zero at 1280, not at the radius.
	distance = std::max(0, distance - (256 * mapobjectscale) / (reduced + 1));
	const fixed16_t share = std::min(FixedDiv(distance, quake->radius >> reduced), FRACUNIT);
	return Easing_InCubic(share, strength, 0);
}

// The rumble of the road under a fast kart: offroad and steps.
static fixed16_t RoadFeel(int32_t view)
{
	const player_t *player = &players[displayplayers[view]];
	const mobj_t *mo = player->mo;
	// A kart that is airborne or barely moving feels no road.
	if (P_MobjWasRemoved(mo) || player->speed <= mo->scale || !P_IsObjectOnGround(mo))
		return 0;
	fixed16_t feel = 0;
	// Grows with the boost power lost: at 0.75 it adds 1.0 before map scaling.
	if (player->boostpower < FRACUNIT)
		feel += FixedMul(4 * (FRACUNIT - player->boostpower), mapobjectscale);
	if (player->stairjank)
		feel += FixedMul(player->stairjank * FRACUNIT * 5 / 17, mapobjectscale);
	return feel;
}

void P_DoQuakeOffset(uint8_t view, const vector3_t *viewposition, vector3_t *offset)
{
	if (cv_screenshake.value == 0)
		return;
	const int32_t reduced = (gametyperules & GTR_PRISONS) && !battleprisons ? 1 : 0;

	fixed16_t shake = 0;
	// Strengths of overlapping quakes add up; the cap below bounds the total.
	for (const earthquake_t *quake = g_quakes; quake; quake = quake->next)
	{
		fixed16_t strength = Easing_InCubic(PassedFraction(quake), quake->intensity, 0);
		if (quake->radius > 0 && quake->epicenter)
			strength = Falloff(quake, viewposition, strength, reduced);
		shake += strength;
	}
	shake += RoadFeel(view);

	const fixed16_t height = FixedMul(cv_cam_height[view].value, mapobjectscale) * 3;
	// The cap is three quarters of the scaled camera height, or three eighths when reduced.
	fixed16_t cap = height / 4;
	if (reduced)
	{
		shake /= 2;
		cap = height / 8;
	}
	shake = std::min(shake, cap);
	// Flips the sign every tic, which turns the strength into a shake; neighbouring views move in
	// opposite directions.
	if ((view + leveltime) & 1)
		shake = -shake;
	// Comes after the cap, so this setting halves even a capped shake.
	if (cv_screenshake.value == 1)
		shake /= 2;
	offset->z += shake;
}
