// Talk points: map markers that run their map thing's special when a player
// comes within their radius. A visible one spins inside a ring of coloured
// orbs; a one-shot one fades out over 12 tics after it fires.
//
// Point: args[0] its radius in whole units, args[1] repeatable, args[2]
// disabled, args[3] hidden; extravalue1 the fade's countdown. Orb: target its
// point, angle its place on the ring, extravalue1 its turn a tic.
#include <algorithm>
#include <array>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

constexpr int32_t kFadeTics = 12;
// Two pi in 16.16, as the ring's circumference takes it.
constexpr fixed16_t kTwoPi = 411769;
constexpr std::array<uint16_t, 10> kOrbColors{0, 68, 63, 48, 42, 30, 28, 100, 90, 76};
constexpr binangle_t kOrbTurn = ANGLE_45 / 8; // 5.625 degrees
constexpr binangle_t kSpin = ANGLE_45 / 4;    // 11.25 degrees

fixed16_t Radius(const mobj_t *point)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(int64_t{point->args[0]} * FRACUNIT, INT32_MIN, INT32_MAX));
}

// The ring's place at angle: the point's radius, drawn as wide as the point.
void RingPlace(const mobj_t *point, binangle_t angle, fixed16_t *x, fixed16_t *y)
{
	const fixed16_t r = FixedMul(Radius(point), point->spritexscale);
	*x = point->x + FixedMul(behave::Cos(angle), r);
	*y = point->y + FixedMul(behave::Sin(angle), r);
}

void SpawnOrbs(mobj_t *point)
{
	const fixed16_t radius = Radius(point);
	const fixed16_t b = std::min(FixedDiv(320 * mapobjectscale, radius), FRACUNIT);
	if (b <= 0)
		return;
	const fixed16_t spacing = FixedDiv(88 * mapobjectscale, b);
	if (spacing <= 0)
		return;
	// In 64 bits: a ring of the widest radius still gets its 22 orbs.
	const int64_t count = ((int64_t{kTwoPi} * radius) >> FRACBITS) / spacing;
	if (count <= 0)
		return;
	const binangle_t step = 0xFFFFFFFFu / static_cast<uint32_t>(count);
	for (int64_t i = 0; i < count; i++)
	{
		const binangle_t theta = static_cast<binangle_t>(i) * step;
		fixed16_t x, y;
		RingPlace(point, theta, &x, &y);
		mobj_t *orb = P_SpawnMobj(x, y, point->z, MT_SCRIPT_THING_ORB);
		if (Gone(orb))
			continue;
		P_SetTarget2(&orb->target, point);
		orb->color = kOrbColors[static_cast<uint8_t>(i) % kOrbColors.size()];
		orb->colorized = true;
		orb->angle = theta;
		orb->sprzoff = 20 * mapobjectscale;
		orb->extravalue1 = static_cast<int32_t>((uint64_t{kOrbTurn} * static_cast<uint32_t>(b)) >> FRACBITS);
	}
}

void Fade(mobj_t *point)
{
	const int32_t k = --point->extravalue1;
	if (k <= 0)
	{
		P_RemoveMobj(point);
		return;
	}
	point->spritexscale = kFadeTics * FRACUNIT / k;
	point->angle += ANGLE_135 / static_cast<uint32_t>(k);
	const uint32_t level = static_cast<uint32_t>(9 - k * 9 / kFadeTics);
	point->renderflags = (point->renderflags & ~RF_TRANSMASK) | (level << RF_TRANSSHIFT);
}

// The player in the lowest slot standing inside the point's radius; none when nobody is.
player_t *Visitor(const mobj_t *point)
{
	const fixed16_t radius = Radius(point);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t &p = players[i];
		if (playeringame[i] && !p.spectator && !Gone(p.mo) &&
			R_PointToDist2(point->x, point->y, p.mo->x, p.mo->y) < radius)
			return &p;
	}
	return nullptr;
}

} // namespace

void Obj_TalkPointInit(mobj_t *point)
{
	if (point->args[3])
	{
		point->renderflags |= RF_DONTDRAW;
		return;
	}
	SpawnOrbs(point);
}

void Obj_TalkPointThink(mobj_t *point)
{
	if (point->args[2])
		return;
	if (point->extravalue1)
	{
		Fade(point);
		return;
	}
	point->angle += kSpin;
	player_t *player = Visitor(point);
	if (!player)
		return;
	P_ActivateThingSpecial(point, player->mo);
	if (Gone(point))
		return;
	if (!point->args[1])
	{
		point->renderflags |= RF_FULLBRIGHT;
		point->extravalue1 = kFadeTics;
	}
	if (!point->args[3] && P_IsDisplayPlayer(player))
		behave::Sound(nullptr, sfx_hint);
}

void Obj_TalkPointOrbThink(mobj_t *orb)
{
	const mobj_t *point = orb->target;
	if (Gone(point))
	{
		P_RemoveMobj(orb);
		return;
	}
	orb->angle += static_cast<binangle_t>(orb->extravalue1);
	fixed16_t x, y;
	RingPlace(point, orb->angle, &x, &y);
	P_MoveOrigin(orb, x, y, point->z);
	if (Gone(orb))
		return;
	const binangle_t phase = static_cast<binangle_t>(orb->extravalue1) * static_cast<binangle_t>(leveltime) +
		orb->angle;
	orb->spriteyoffset = 8 * behave::Sin(phase);
}
