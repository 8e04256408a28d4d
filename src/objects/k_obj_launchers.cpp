// Launchers and boosters: dash rings and rainbow dash rings that pull a zuda
// to their centre and fling it along their pitch, the adventure air booster
// that turns and boosts it through four power levels, sneaker panels (and
// their timed spawners) that give a sneaker to a zuda driving over them,
// trick balloons that pop and throw it up into a trick, and the ark arrows,
// bobbing symbol signs.
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "info/info.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr uint16_t kWhite = 1, kGrey = 3, kPink = 17, kRed = 22, kKetchup = 27, kCreamsicle = 30, kTangerine = 33,
				   kTan = 34, kYellow = 40, kGreen = 55, kTurtle = 57, kTurquoise = 64, kUltramarine = 80, kBlue = 82,
				   kThistle = 85, kMoonset = 88;
// A regular ring's colour by its power (the last for 6 and more); a rainbow ring's cycle.
constexpr uint16_t kRingColors[] = {kGrey, kTan, kYellow, kTangerine, kKetchup, kMoonset, kUltramarine};
constexpr uint16_t kRainbowColors[] = {kPink, kCreamsicle, kTan, kTurtle, kTurquoise, kThistle};
// The air booster's colour by its power level.
constexpr uint16_t kBoosterColors[] = {kYellow, kGreen, kRed, kBlue};

constexpr randclass_t kParticleStream = 3;
constexpr uint8_t kPullTics = 5, kRingPushTics = 17, kBoosterPushTics = 52, kWeightlessPush = 12;
constexpr int32_t kSpringStars = 17;
constexpr int32_t kLargestArkSymbol = 41;

// A dash ring's launch: its state, its overlay's flash state and its pitch, by the pitch kind of args[0].
struct ring_pitch
{
	int32_t state, flash;
	binangle_t pitch;
};

// Kinds other than 1, 4 and 8 launch level. The pitches are binary angles, where 0x40000000 is a
// quarter turn, so they come to about 30, 60 and 90 degrees.
ring_pitch PitchOf(int32_t kind)
{
	switch (kind)
	{
	case 1: return {S_DASHRING_30DEGREES, S_DASHRING_30DEGREES_FLASH1, 0x1555555E};
	case 4: return {S_DASHRING_60DEGREES, S_DASHRING_60DEGREES_FLASH1, 0x2AAAAABC};
	case 8: return {S_DASHRING_VERTICAL, S_DASHRING_VERTICAL_FLASH1, 0x4000001A};
	default: return {S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, 0};
	}
}

fixed16_t Units(int32_t whole)
{
	return whole * FRACUNIT;
}

bool Flipped(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) != 0;
}

// The map thing's flip: the flags and the height the object loses by scaling kept on the ceiling.
void FlipFromThing(mobj_t *mo, const mapthing_t *mthing, fixed16_t height_before)
{
	if (!(mthing->options & MTF_OBJECTFLIP))
		return;
	mo->eflags |= MFE_VERTICALFLIP;
	mo->flags2 |= MF2_OBJECTFLIP;
	// If scaling took the height from 100 to 200, z drops by 100 and the top edge stays where it
	// was. The caller must therefore read the height before it scales.
	mo->z += height_before - mo->height;
}

void Scale(mobj_t *mo, fixed16_t scale)
{
	// Both values are set because an object whose destscale differs from its scale drifts toward
	// it over the following tics.
	mo->destscale = scale;
	P_SetScale(mo, scale);
}

// The middle of an object's height.
fixed16_t Middle(const mobj_t *mo)
{
	return mo->z + mo->height / 2;
}

// ------------------------------------------------------------------ dash rings

void DashRingLaunch(player_t *player, mobj_t *ring)
{
	mobj_t *mo = player->mo;
	if (mobj_t *ghost = P_SpawnGhostMobj(ring); !Gone(ghost))
	{
		ghost->destscale = ring->scale * 8;
		ghost->scalespeed = ring->scale / 12;
		// The sprite offset grows with the scale and would carry the swelling ghost away from the
		// ring, so it is turned into real height once and then cleared.
		ghost->z += P_MobjFlip(ring) * FixedMul(ghost->spriteyoffset, ghost->scale);
		ghost->spriteyoffset = 0;
	}
	// Puts the middle of the player on the middle of the ring, so the flight starts from the same
	// point however the pull went.
	P_MoveOrigin(mo, ring->x, ring->y, Middle(ring) - mo->height / 2);
	player->dashringpulltics = 0;
	player->dashringpushtics = kRingPushTics;
	mo->rollangle = 0;
	P_ResetPitchRoll(mo);
	player->flashing = 0;
	player->fastfall = 0;
	K_TumbleInterrupt(player);
	// cusval is the power plus 4, so power 0 launches at 48 units and power 6 at 120, times the
	// map scale.
	const fixed16_t speed = FixedMul(Units(ring->cusval * 12), mapobjectscale);
	const binangle_t pitch = PitchOf(ring->extravalue1).pitch;
	// The pitch splits the speed between level and vertical motion: 48 units at 30 degrees become
	// about 41.6 forward and 24 up, or down for a flipped ring. What was left of the pull's
	// momentum is replaced.
	P_InstaThrust(mo, ring->angle, P_ReturnThrustX(nullptr, pitch, speed));
	mo->momz = P_MobjFlip(ring) * P_ReturnThrustY(nullptr, pitch, speed);
	behave::Sound(mo, ring->info->seesound);
}

// The air booster's parts: the booster's hnext chain.
void ColorChain(mobj_t *booster, uint16_t color)
{
	booster->color = color;
	for (mobj_t *part : behave::ChainLinks(booster->hnext, &mobj_t::hnext))
		part->color = color;
}

} // namespace

void Obj_RegularDashRingSpawn(mobj_t *mo)
{
	Scale(mo, FixedMul(mo->scale, 3 * FRACUNIT / 2));
	mo->renderflags |= RF_SEMIBRIGHT;
	mobj_t *overlay = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_OVERLAY);
	if (Gone(overlay))
		return;
	// The links run both ways: the ring's tracer lets Obj_DashRingSetup change the flash state,
	// and the overlay follows its target.
	P_SetTarget2(&mo->tracer, overlay);
	P_SetTarget2(&overlay->target, mo);
	P_SetMobjState(overlay, S_DASHRING_HORIZONTAL_FLASH1);
	overlay->color = kWhite;
	overlay->renderflags |= RF_SEMIBRIGHT;
}

// No overlay is made here, which is why Obj_DashRingSetup tests the tracer before using it.
void Obj_RainbowDashRingSpawn(mobj_t *mo)
{
	Scale(mo, FixedMul(mo->scale, 3 * FRACUNIT / 2));
	mo->renderflags |= RF_FULLBRIGHT;
}

void Obj_DashRingSetup(mobj_t *mo, const mapthing_t *mthing)
{
	const ring_pitch pitch = PitchOf(mthing->args[0]);
	const int32_t power = mthing->args[1] & 0xFF;
	mo->extravalue1 = mthing->args[0];
	mo->cusval = power + 4;
	// Only the colour index stops at 6; the speed goes on rising. Power 9 has the last colour but
	// launches at (9 + 4) * 12 = 156 units.
	mo->color = kRingColors[std::min<int32_t>(power, 6)];
	P_SetMobjState(mo, pitch.state);
	if (!Gone(mo->tracer))
		P_SetMobjState(mo->tracer, pitch.flash);
	mo->spriteyoffset = mo->info->height / 2;
}

void Obj_RainbowDashRingThink(mobj_t *mo)
{
	// Two tics a colour, so the cycle takes 12 tics. As it depends on leveltime alone, rainbow
	// rings change in step, and the colour given at setup is replaced.
	mo->color = kRainbowColors[(leveltime / 2) % 6];
}

// Tells whether a ring or air booster may take the player. One who is free may be taken; one
// carried by something else or still being pulled may not. During a push, the player's tracer
// names the last launcher, which is refused along with others close to it.
bool Obj_DashRingIsUsableByPlayer(const mobj_t *ring, const player_t *player)
{
	if (player->carry == CR_NONE)
		return true;
	if (player->carry != CR_DASHRING || player->dashringpulltics)
		return false;
	const mobj_t *previous = player->mo ? player->mo->tracer : nullptr;
	if (!player->dashringpushtics || Gone(previous))
		return true;
	if (previous == ring)
		return false;
	// Being far enough in one direction suffices: a ring 300 units away on the map and 400 higher
	// passes by its height, while one 300 away and 200 higher is refused.
	const fixed16_t apart = R_PointToDist2(ring->x, ring->y, previous->x, previous->y);
	if (apart >= FixedMul(Units(512), mapobjectscale))
		return true;
	return std::abs(static_cast<int64_t>(ring->z) - previous->z) >= FixedMul(Units(384), mapobjectscale);
}

// Only records the capture; the movement follows in Obj_DashRingPlayerThink. The push count of an
// earlier launcher is cleared, since it would otherwise run alongside the pull and end the carry
// when it reached 0.
void Obj_DashRingTouch(mobj_t *ring, mobj_t *toucher)
{
	player_t *player = toucher->player;
	if (!player || !Obj_DashRingIsUsableByPlayer(ring, player))
		return;
	P_SetTarget2(&toucher->tracer, ring);
	player->carry = CR_DASHRING;
	player->dashringpulltics = kPullTics;
	player->dashringpushtics = 0;
	player->turbine = 0;
}

void Obj_DashRingPlayerThink(player_t *player)
{
	mobj_t *mo = player->mo;
	if (player->carry != CR_DASHRING || Gone(mo))
		return;
	// A player who respawns or turns spectator is let go at once, neither pulled back to the ring nor pushed on.
	if (player->spectator || player->respawn.state != RESPAWNST_NONE)
	{
		player->carry = CR_NONE;
		player->dashringpulltics = player->dashringpushtics = 0;
		P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
		return;
	}
	if (player->dashringpulltics)
	{
		mobj_t *ring = mo->tracer;
		// If the ring vanishes during the pull, the player is released without a launch.
		if (Gone(ring))
		{
			player->carry = CR_NONE;
			player->dashringpulltics = 0;
		}
		else
		{
			constexpr fixed16_t kThird = 21845;
			// Each tic's momentum is a third of the gap left, so with free movement a distance of
			// 90 units shrinks to 60, then 40. The launch closes whatever remains.
			mo->momx = FixedMul(kThird, ring->x - mo->x);
			mo->momy = FixedMul(kThird, ring->y - mo->y);
			mo->momz = FixedMul(kThird, Middle(ring) - Middle(mo));
			// Read as a signed number, the roll unwinds the short way: -90 degrees goes to -30,
			// not round through 270.
			mo->rollangle = static_cast<binangle_t>(FixedMul(kThird, static_cast<fixed16_t>(mo->rollangle)));
			if (--player->dashringpulltics == 0)
			{
				if (ring->type == MT_DASHRING)
				{
					player->springstars = kSpringStars;
					player->springcolor = ring->color;
				}
				else
				{
					// The mark of an earlier spring is taken off before the pogo spring.
					// DashRingLaunch must come after it, as it sets the final momentum on all
					// three axes.
					mo->eflags &= ~MFE_SPRUNG;
					K_DoPogoSpring(mo, 0, 0);
				}
				DashRingLaunch(player, ring);
			}
		}
	}
	if (player->dashringpushtics)
	{
		if (leveltime & 1)
			if (mobj_t *ghost = P_SpawnGhostMobj(mo); !Gone(ghost))
			{
				ghost->colorized = 1;
				ghost->fuse = 3;
			}
		// The tracer is kept until the push ends, because Obj_DashRingIsUsableByPlayer compares
		// new rings with it.
		if (--player->dashringpushtics == 0)
		{
			player->carry = CR_NONE;
			P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
		}
	}
}

// Gravity is off for the whole pull and for push counts of 12 and up. A ring's push starts at 17,
// so its last 11 counts bring gravity back; an air booster's starts at 52 and stays weightless
// much longer.
bool Obj_DashRingPlayerHasNoGravity(const player_t *player)
{
	return player->dashringpulltics != 0 || player->dashringpushtics >= kWeightlessPush;
}

// ------------------------------------------------------------------ adventure air booster

void Obj_AdventureAirBoosterSetup(mobj_t *mo, const mapthing_t *mthing)
{
	const fixed16_t before = mo->height;
	const fixed16_t s = mthing->args[0] ? mo->scale * 2 : mo->scale;
	// Keeps the full size for Obj_AdventureAirBoosterFuse, which needs it after a touch has shrunk
	// the booster.
	mo->movefactor = s;
	Scale(mo, s);
	// A quarter of the full scale per tic, so shrinking away and growing back take about four tics
	// each.
	mo->scalespeed = mo->scale / 4;
	FlipFromThing(mo, mthing, before);

	const binangle_t a = mo->angle;
	// Offsets along the booster's facing and to its side, before scaling. With the booster facing
	// angle 0 the arrows stand at y -112.5 and 112.5.
	const struct
	{
		fixed16_t along, side;
		int32_t state;
		uint32_t frame;
		binangle_t angle;
	} parts[] = {
		{Units(-32), 0, S_ADVENTUREAIRBOOSTER, 1, a + ANGLE_90},
		{Units(-40), 0, S_ADVENTUREAIRBOOSTER, 0, a + ANGLE_90},
		{Units(32), 0, S_ADVENTUREAIRBOOSTER, 3, a + ANGLE_90},
		{Units(24), 0, S_ADVENTUREAIRBOOSTER, 2, a + ANGLE_90},
		{0, -Units(225) / 2, S_ADVENTUREAIRBOOSTER_ARROW, 0, a + ANGLE_45},
		{0, Units(225) / 2, S_ADVENTUREAIRBOOSTER_ARROW, 0, a - ANGLE_45},
	};
	mobj_t *prev = mo;
	for (const auto &part : parts)
	{
		const fixed16_t x = FixedMul(part.along, Cos(a)) + FixedMul(part.side, Cos(a + ANGLE_90));
		const fixed16_t y = FixedMul(part.along, Sin(a)) + FixedMul(part.side, Sin(a + ANGLE_90));
		mobj_t *piece = P_SpawnMobjFromMobj(mo, x, y, 0, MT_ADVENTUREAIRBOOSTER_PART);
		if (Gone(piece))
			continue;
		P_SetMobjState(piece, part.state);
		// The four body pieces share one state and differ by frame, so the frame is written after
		// the state is set; the flag bits beside it are kept.
		if (part.state == S_ADVENTUREAIRBOOSTER)
			piece->frame = (piece->frame & ~FF_FRAMEMASK) | part.frame;
		piece->angle = part.angle;
		P_SetTarget2(&piece->target, mo);
		P_SetTarget2(&piece->hprev, prev);
		P_SetTarget2(&prev->hnext, piece);
		// prev moves on only after a successful spawn, so a piece that couldn't be made leaves no
		// gap in the chain ColorChain walks.
		prev = piece;
	}

	if (mobj_t *hitbox = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_ADVENTUREAIRBOOSTER_HITBOX); !Gone(hitbox))
	{
		hitbox->angle = a;
		hitbox->z -= P_MobjFlip(mo) * (hitbox->height / 2);
		P_SetTarget2(&hitbox->target, mo);
		P_SetTarget2(&mo->tracer, hitbox);
	}
	// Level 1 matches green in kBoosterColors; the two must be changed together.
	mo->extravalue1 = 1;
	ColorChain(mo, kGreen);
}

void Obj_AdventureAirBoosterHitboxTouch(mobj_t *hitbox, mobj_t *toucher)
{
	player_t *player = toucher->player;
	mobj_t *booster = hitbox->target;
	if (!player || Gone(booster) || !Obj_DashRingIsUsableByPlayer(booster, player))
		return;
	const int32_t level = booster->extravalue1;
	// 55 units plus 41.25 per level: 55, 96.25, 137.5 and 178.75 for levels 0 to 3, times the map
	// scale.
	const fixed16_t speed = FixedMul(0x370000 + level * 0x294000, mapobjectscale);
	const fixed16_t moving = FixedHypot(toucher->momx, toucher->momy);
	// A toucher at rest has no direction of travel, and the angle of a zero vector would say
	// nothing about it, so its facing is used.
	const binangle_t incoming = moving ? R_PointToAngle2(0, 0, toucher->momx, toucher->momy) : toucher->angle;
	const binangle_t angle = K_ReflectAngle(incoming, hitbox->angle, moving, speed);

	toucher->momz = 0;
	P_InstaThrust(toucher, angle, speed);
	P_SetTarget2(&toucher->tracer, booster);
	player->carry = CR_DASHRING;
	// The booster skips the pull and goes straight to the push. With the tracer set to the
	// booster, it can't take the same player again until that push is over.
	player->dashringpulltics = 0;
	player->dashringpushtics = kBoosterPushTics;
	player->springstars = kSpringStars;
	player->springcolor = booster->color;
	player->turbine = 0;
	player->flashing = 0;
	player->fastfall = 0;
	K_TumbleInterrupt(player);
	behave::Sound(toucher, booster->info->seesound);

	for (int32_t i = 0; i < 12; i++)
	{
		fixed16_t offset[3];
		// A random fraction from 0 up to 1 of 450 units, less 225, spreads the particles evenly to
		// both sides of the hitbox's origin.
		for (fixed16_t &o : offset)
			o = FixedMul(Units(450), P_RandomFixed(kParticleStream)) - Units(225);
		mobj_t *dvd = P_SpawnMobjFromMobj(hitbox, offset[0], offset[1], offset[2], MT_DVDPARTICLE);
		if (Gone(dvd))
			continue;
		dvd->color = booster->color;
		P_SetMobjState(dvd, S_DVDSHINE1);
		P_SetScale(dvd, hitbox->scale * P_RandomRange(kParticleStream, 2, 4));
		dvd->tics = P_RandomRange(kParticleStream, 1, 8);
		dvd->fuse = 17;
		// The particle shrinks to almost nothing in the 17 tics its fuse allows. Its speed below
		// is 0.8 to 1.2 times that of the toucher.
		dvd->destscale = 1;
		dvd->scalespeed = dvd->scale / 17;
		P_InstaThrust(dvd, angle, FixedMul(speed, P_RandomRange(kParticleStream, 52428, 78643)));
	}

	// The booster dwindles out of sight, and when this fuse runs out Obj_AdventureAirBoosterFuse
	// lets it grow back.
	booster->fuse = 17;
	booster->destscale = 1;

	const binangle_t a = booster->angle;
	const fixed16_t lift = mobjinfo[MT_ADVENTUREAIRBOOSTER_HITBOX].height / 2;
	const int32_t exhausts[] = {S_ADVENTUREAIRBOOSTER_EXHAUST1, S_ADVENTUREAIRBOOSTER_EXHAUST2,
		S_ADVENTUREAIRBOOSTER_EXHAUST1};
	// Three exhausts in a row, 225 units ahead of the booster and at -112.5, 0 and 112.5 to the
	// side, with the second state in the middle.
	for (int32_t i = 0; i < 3; i++)
	{
		const fixed16_t side = (i - 1) * (Units(225) / 2);
		const fixed16_t x = FixedMul(Units(225), Cos(a)) + FixedMul(side, Cos(a + ANGLE_90));
		const fixed16_t y = FixedMul(Units(225), Sin(a)) + FixedMul(side, Sin(a + ANGLE_90));
		mobj_t *exhaust = P_SpawnMobjFromMobj(booster, x, y, lift, MT_PARTICLE);
		if (Gone(exhaust))
			continue;
		exhaust->angle = a;
		exhaust->color = booster->color;
		P_SetMobjState(exhaust, exhausts[i]);
	}

	// The level steps from 1 to 2, 3, 0 and back to 1, with an extra sound on leaving the top
	// level. The colour changes last, so the player's spring stars, the particles and the exhausts
	// still get the colour of the level that was used.
	int32_t next = level + 1;
	if (level >= 3)
	{
		next = 0;
		behave::Sound(toucher, booster->info->activesound);
	}
	booster->extravalue1 = next;
	ColorChain(booster, kBoosterColors[next]);
}

void Obj_AdventureAirBoosterFuse(mobj_t *mo)
{
	mo->destscale = mo->movefactor;
	mobj_t *ghost = P_SpawnGhostMobj(mo);
	if (Gone(ghost))
		return;
	// The booster is still tiny here, so the ghost takes its target size and its growth per tic
	// from the stored full scale, not from the current one.
	ghost->destscale = mo->movefactor * 8;
	ghost->scalespeed = mo->movefactor;
	ghost->height = mo->height;
}

// ------------------------------------------------------------------ sneaker panels

void Obj_SneakerPanelSpriteScale(mobj_t *mo)
{
	// Smaller panels switch to another state and enlarge the sprite to make up for the object's
	// scale: at scale 0.5 the sprite is doubled and at 0.25 quadrupled, so both are drawn at a net
	// 1.0.
	int32_t state = S_SNEAKERPANEL;
	fixed16_t sprite = FRACUNIT;
	if (mo->scale <= FRACUNIT / 4)
		state = S_SNEAKERPANEL_TINY, sprite = 4 * FRACUNIT;
	else if (mo->scale <= FRACUNIT / 2)
		state = S_SNEAKERPANEL_SMALL, sprite = 2 * FRACUNIT;
	P_SetMobjState(mo, state);
	mo->spritexscale = mo->spriteyscale = sprite;
}

void Obj_SneakerPanelSpawn(mobj_t *mo)
{
	mo->renderflags |= RF_OBJECTSLOPESPLAT | RF_NOSPLATBILLBOARD;
	Obj_SneakerPanelSpriteScale(mo);
}

void Obj_SneakerPanelSetup(mobj_t *mo, const mapthing_t *mthing)
{
	if (mthing->options & MTF_OBJECTFLIP)
	{
		mo->eflags |= MFE_VERTICALFLIP;
		mo->flags2 |= MF2_OBJECTFLIP;
	}
	// The check is run for the floor, ceiling and slopes it leaves in g_tm. A panel takes a slope
	// only when it rests on that surface, so one in mid-air stays level. The flip must be set
	// first, as it picks the surface.
	if (P_CheckPosition(mo, mo->x, mo->y, nullptr))
	{
		if (Flipped(mo) && mo->z + mo->height >= g_tm.ceilingz)
			mo->standingslope = g_tm.ceilingslope;
		else if (!Flipped(mo) && mo->z <= g_tm.floorz)
			mo->standingslope = g_tm.floorslope;
	}
	Obj_SneakerPanelSpriteScale(mo);
}

void Obj_SneakerPanelCollide(mobj_t *panel, mobj_t *other)
{
	player_t *player = other->player;
	if (!player || !P_IsObjectOnGround(other) || Flipped(panel) != Flipped(other))
		return;
	const fixed16_t dist = R_PointToDist2(panel->x, panel->y, other->x, other->y);
	// The offset is turned into the panel's own axes, so the 64-unit square rotates with it. On a
	// panel facing 45 degrees, a zuda 80 units straight ahead is outside, though its map offsets
	// are only about 57 each.
	const binangle_t turn = R_PointToAngle2(panel->x, panel->y, other->x, other->y) - panel->angle;
	const fixed16_t reach = FixedMul(Units(64), panel->scale);
	if (std::abs(FixedMul(dist, Cos(turn))) > reach || std::abs(FixedMul(dist, Sin(turn))) > reach)
		return;
	fixed16_t base = panel->z;
	if (const pslope_t *slope = panel->standingslope)
	{
		// Samples the slope at the panel's two ends along the incline. The toucher's feet may be
		// no higher than the upper end, and its head must reach the lower one.
		const fixed16_t dx = FixedMul(panel->radius, Cos(slope->xydirection));
		const fixed16_t dy = FixedMul(panel->radius, Sin(slope->xydirection));
		const fixed16_t a = P_GetZAt(slope, panel->x + dx, panel->y + dy, panel->z);
		const fixed16_t b = P_GetZAt(slope, panel->x - dx, panel->y - dy, panel->z);
		if (other->z > std::max(a, b))
			return;
		base = std::min(a, b);
	}
	else if (other->z > panel->z + panel->height)
		return;
	if (other->z + other->height < base)
		return;
	// A count of 0 means a fresh contact and is set to 3; one still running is set to 2.
	player->floorboost = player->floorboost == 0 ? 3 : 2;
	K_DoSneaker(player, 0);
}

void Obj_SneakerPanelSpawnerSpawn(mobj_t *mo)
{
	mo->fuse = mo->reactiontime;
}

void Obj_SneakerPanelSpawnerSetup(mobj_t *mo, const mapthing_t *mthing)
{
	// An interval of 0 keeps the one from the object's type. reactiontime is set along with the
	// fuse because Obj_SneakerPanelSpawnerFuse reloads the fuse from it.
	if (mthing->args[0])
		mo->fuse = mo->reactiontime = mthing->args[0];
}

void Obj_SneakerPanelSpawnerFuse(mobj_t *mo)
{
	// Actions take their parameters from these globals, so they are cleared before this direct
	// call.
	var1 = var2 = 0;
	A_SpawnSneakerPanel(mo);
	if (!Gone(mo))
		mo->fuse = mo->reactiontime;
}

void A_SpawnSneakerPanel(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpawnSneakerPanel)
	mobj_t *panel = P_SpawnMobj(actor->x, actor->y, actor->z, MT_SNEAKERPANEL);
	if (Gone(panel))
		return;
	panel->angle = actor->angle;
	Obj_SneakerPanelSpriteScale(panel);
}

// ------------------------------------------------------------------ trick balloons

void Obj_TrickBalloonMobjSpawn(mobj_t *mo)
{
	const mobjtype_t point = mo->type == MT_TRICKBALLOON_RED ? MT_TRICKBALLOON_RED_POINT : MT_TRICKBALLOON_YELLOW_POINT;
	P_SpawnMobj(mo->x, mo->y, mo->z, point);
}

void Obj_TrickBalloonTouchSpecial(mobj_t *balloon, mobj_t *toucher)
{
	const int32_t state = balloon->state ? static_cast<int32_t>(balloon->state - states) : S_NULL;
	const bool red = balloon->type == MT_TRICKBALLOON_RED;
	const bool idle = red ? (state == S_TRICKBALLOON_RED1 || state == S_TRICKBALLOON_RED2)
						  : (state == S_TRICKBALLOON_YELLOW1 || state == S_TRICKBALLOON_YELLOW2);
	// A balloon that is popping or not yet back in its idle states ignores touches, so one pop
	// gives one throw.
	if (!idle)
		return;
	if (player_t *player = toucher->player)
	{
		player->trickpanel = 1;
		player->tricktime = 0;
		player->pflags |= PF_TRICKDELAY;
	}
	// A toucher without a player is thrown as well; only the trick fields above need one. The red
	// balloon asks for twice the yellow one's lift, and the level speed is then replaced by 42
	// units at the balloon's scale along the toucher's facing.
	K_DoPogoSpring(toucher, red ? Units(32) : Units(16), 0);
	P_InstaThrust(toucher, toucher->angle, balloon->scale * 42);
	behave::Sound(balloon, balloon->info->deathsound);
	P_SetMobjState(balloon, red ? S_TRICKBALLOON_RED_POP1 : S_TRICKBALLOON_YELLOW_POP1);
}

// ------------------------------------------------------------------ ark arrows

void Obj_ArkArrowSpawn(mobj_t *mo)
{
	// A phase taken from the position, which Obj_ArkArrowThink adds as degrees, so that signs in
	// different places don't bob together.
	mo->extravalue2 = FixedMul(mo->x + mo->y, mapobjectscale);
}

void Obj_ArkArrowSetup(mobj_t *mo, const mapthing_t *mthing)
{
	int32_t symbol = mthing->args[0];
	// A negative ID is as much out of range as a large one: never a state below the first arrow.
	if (symbol < 0 || symbol > kLargestArkSymbol)
	{
		CONS_Alert(ALERT_WARNING, "Ark Arrow with symbol ID %d is larger than maximum symbol ID (%d)!\n", symbol,
			kLargestArkSymbol);
		symbol = 0;
	}
	// The symbols are picked by offset, so the states from the spawn state to 41 beyond it must
	// stay in symbol order.
	P_SetMobjState(mo, mo->info->spawnstate + symbol);
	if (Gone(mo))
		return;
	const fixed16_t before = mo->height;
	mo->angle += ANGLE_90;
	Scale(mo, FixedMul(mo->scale, 2 * FRACUNIT) * 4);
	mo->z += P_MobjFlip(mo) * 4 * FixedMul(mapobjectscale, Units(19));
	if (mthing->options & MTF_OBJECTFLIP)
		mo->z += before - mo->height;
	// Taken after the scaling and the lift. Obj_ArkArrowThink works out z from this height afresh,
	// so the bob doesn't drift.
	mo->extravalue1 = mo->z;
}

void Obj_ArkArrowThink(mobj_t *mo)
{
	if (cv_reducevfx.value)
	{
		mo->frame &= ~(FF_ANIMATE | FF_FRAMEMASK);
		return;
	}
	mo->frame |= FF_ANIMATE;
	// Five degrees a tic makes a full bob in 72 tics. The sine is then moved to 0 to 1, so the
	// sign rises between 0 and 64 units from its stored height and stands at 32 when the sine is
	// 0.
	const binangle_t phase = FixedAngle(static_cast<fixed16_t>(leveltime * 5 * FRACUNIT) + mo->extravalue2);
	const fixed16_t bob = FixedMul(Units(64), FixedMul(Sin(phase) + FRACUNIT, FRACUNIT / 2));
	mo->z = mo->extravalue1 + P_MobjFlip(mo) * FixedMul(mapobjectscale, bob);
}
