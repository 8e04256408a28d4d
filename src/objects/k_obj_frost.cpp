// The ice and flower gimmicks: freeze thrusters (vents that blow freezing dust
// always or on a cycle, and wall nozzles), the dust that traps a kart in an ice
// cube until its player breaks out by pressing buttons, the cloud clusters that
// hold a kart still a moment and bounce it up, and the bulb that swallows a kart
// and shoots it up and on.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_things.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// Vents and nozzles throw dust made by Dust; when it meets a kart, Obj_IceDustCollide may call
// Freeze, which sets icefrozen and spawns the cube's pieces. The pieces last while icefrozen is
// set, Obj_IceCubeInput counts presses, and Obj_IceCubeBurst clears the flag. Clouds and bulbs
// work in two steps: a touch handler stores the launch speed and direction and starts a countdown,
// then a per-tic player function holds the kart still and launches it at the end. Both steps share
// the kart's tracer to remember what holds it, so its type is checked before a launch.
constexpr randclass_t kDustStream = 28, kShardStream = 3, kPuffStream = 3;
// Ticks a timed vent warns before it blows again.
constexpr int32_t kWarnTics = 51;
// These are tics, except kBreakHits, which counts button presses.
constexpr int32_t kTouchGap = 35, kFirstPressTic = 23, kBreakHits = 5, kAfterBurstFlash = 104;
constexpr uint16_t kRed = 22;

// An object that no map thing placed reads 0 for all its arguments, so it gets the default
// behaviour.
int32_t Arg(const mobj_t *mo, int32_t i)
{
	return mo->spawnpoint ? mo->spawnpoint->args[i] : 0;
}

// Buttons down now but not in the previous command, so holding one down counts once.
uint32_t Pressed(const player_t *player)
{
	return player->cmd.buttons & ~player->oldcmd.buttons;
}

// Freezing dust with the common momentum and the thruster's strength.
mobj_t *Dust(fixed16_t x, fixed16_t y, fixed16_t z, bool strong)
{
	mobj_t *dust = P_SpawnMobj(x, y, z, MT_GGZICEDUST);
	if (Gone(dust))
		return nullptr;
	dust->momx = P_RandomRange(kDustStream, -2, 2) * 4 * mapobjectscale;
	dust->momy = P_RandomRange(kDustStream, -2, 2) * 4 * mapobjectscale;
	// Obj_IceDustCollide reads this flag: strong dust freezes even a shielded kart.
	dust->extravalue1 = strong;
	return dust;
}

// Dust leaves on one tic in three, but the sound is looked after on all calls.
void Blow(mobj_t *vent)
{
	if (leveltime % 3 == 0)
	{
		mobj_t *dust = Dust(vent->x, vent->y, vent->z, Arg(vent, 1) != 0);
		if (dust)
		{
			P_SetScale(dust, mapobjectscale / 2);
			dust->destscale = 2 * mapobjectscale;
			dust->scalespeed = mapobjectscale / 6;
			const bool flipped = (vent->eflags & MFE_VERTICALFLIP) != 0;
			const fixed16_t end = flipped ? vent->floorz + 1 : vent->ceilingz;
			// The dust covers a tenth of the way to the ceiling, or to the floor when flipped, in
			// a tic. With 320 units of room it moves 32 a tic, or 64 if the first argument is set.
			// The 64-bit difference can't overflow.
			fixed16_t rise = static_cast<fixed16_t>(std::abs(static_cast<int64_t>(vent->z) - end) / 10);
			if (Arg(vent, 0))
				rise *= 2;
			if (!flipped)
				dust->flags2 |= MF2_OBJECTFLIP;
			dust->momz = flipped ? -rise : rise;
		}
	}
	// With no sound_playing hook installed the sound counts as silent and is started again on each
	// call.
	if (!(behave_hooks.sound_playing && behave_hooks.sound_playing(vent, sfx_v3u7f)))
		behave::Sound(vent, sfx_v3u7f);
}

// The caller sets how wild the shards are: reach bounds the sideways speed, lift the upward speed,
// and times multiplies the momentum taken over from the kart.
void Shard(mobj_t *zuda, int32_t scale, int32_t reach, int32_t lift, int32_t times)
{
	const fixed16_t s = zuda->scale;
	const fixed16_t dx = P_RandomRange(kShardStream, -64, 64) * s;
	const fixed16_t dy = P_RandomRange(kShardStream, -64, 64) * s;
	const fixed16_t dz = P_RandomRange(kShardStream, 0, 64) * s;
	mobj_t *shard = P_SpawnMobj(zuda->x + dx, zuda->y + dy, zuda->z + dz, MT_GGZICESHATTER);
	if (Gone(shard))
		return;
	P_SetMobjState(shard, P_RandomRange(kShardStream, 0, 1) == 0 ? S_GGZPARTICLE21 : S_GGZPARTICLE11);
	if (Gone(shard))
		return;
	shard->fuse = 140;
	P_SetScale(shard, scale * s);
	// The target scale is a tiny fraction rather than zero, so a shard dwindles until its fuse
	// ends it.
	shard->destscale = 1;
	shard->momx = times * zuda->momx + P_RandomRange(kShardStream, -reach, reach) * s;
	shard->momy = times * zuda->momy + P_RandomRange(kShardStream, -reach, reach) * s;
	shard->momz = times * zuda->momz + P_RandomRange(kShardStream, 0, lift) * s;
}

void Freeze(player_t *player, mobj_t *zuda)
{
	// The player's state is set before the pieces spawn, so the kart is frozen even if a piece
	// fails and the loop ends early.
	player->icefrozen = 1;
	player->icecubehits = 0;
	player->icecubefrozenat = static_cast<int32_t>(leveltime);
	player->icecubeshake = 0;
	const binangle_t offsets[] = {0, ANGLE_90, ANGLE_180, ANGLE_270};
	// A facing is its offset plus a quarter turn; the last one, 270 plus 90 degrees, wraps to 0.
	const binangle_t facings[] = {ANGLE_90, ANGLE_180, ANGLE_270, 0};
	for (int32_t k = 0; k < 4; k++)
	{
		const binangle_t at = zuda->angle + offsets[k];
		const fixed16_t reach = 33 * zuda->scale;
		mobj_t *piece = P_SpawnMobj(zuda->x + FixedMul(reach, Cos(at)), zuda->y + FixedMul(reach, Sin(at)), zuda->z,
			MT_GGZICECUBE);
		if (Gone(piece))
			return;
		P_SetTarget2(&piece->owner, zuda);
		// Obj_IceCubeThink needs the offset to keep the piece on its own side as the kart turns.
		piece->extravalue1 = static_cast<int32_t>(offsets[k]);
		piece->angle = zuda->angle + facings[k];
	}
}

} // namespace

void Obj_FreezeThrusterInit(mobj_t *vent)
{
	// The map thing's angle isn't a direction here but the length in tics of a blowing or resting
	// phase. Zero means a vent that never switches.
	if (vent->spawnpoint)
		vent->extravalue2 = vent->spawnpoint->angle;
	vent->threshold = vent->extravalue2;
	// A timed vent starts out blowing unless its third argument is set; an untimed one blows from
	// the start, and its zero threshold keeps the thinker from switching it off.
	vent->extravalue1 = vent->extravalue2 ? Arg(vent, 2) == 0 : 1;
}

void Obj_FreezeThrusterThink(mobj_t *vent)
{
	// With an interval of 100 the hundredth call flips the phase and reloads the count. Testing
	// the threshold first keeps an untimed vent from counting below zero.
	if (vent->threshold && --vent->threshold == 0)
	{
		vent->extravalue1 = !vent->extravalue1;
		vent->threshold = vent->extravalue2;
	}
	if (!vent->extravalue1)
	{
		const bool warning = vent->threshold <= kWarnTics;
		// Bit 1 of leveltime changes every two tics, so the warning shows as two tics of colour
		// and two without.
		vent->colorized = warning && !(leveltime & 2);
		if (vent->colorized)
			vent->color = kRed;
		return;
	}
	// A vent may start blowing in the middle of a coloured blink, so the tint is cleared here.
	vent->colorized = 0;
	Blow(vent);
}

namespace
{

struct part_t
{
	// Offsets from the nozzle before scaling; Obj_SidewaysFreezeThrusterInit multiplies them by
	// the nozzle's scale and turns them to its angle.
	fixed16_t ahead, side, up; // units
	bool across;               // faces the side rather than the front
	uint32_t frame;
};

// The nozzle's nine pieces: its centre, its mouth, a ring round the mouth and two side pieces.
std::vector<part_t> NozzleParts()
{
	constexpr fixed16_t U = FRACUNIT;
	std::vector<part_t> parts{{0, 0, 0, true, 0}, {24 * U, 0, 0, true, 1}};
	// The ring's pieces sit on the diagonals: at 45 degrees one lies about 22.6 units to the side
	// and as far up.
	for (binangle_t theta : {ANGLE_45, ANGLE_135, ANGLE_225, ANGLE_315})
		parts.push_back({0, 32 * Sin(theta), 32 * Cos(theta), false, 2});
	parts.push_back({12 * U, 32 * U, 0, false, 3});
	parts.push_back({12 * U, -32 * U, 0, false, 3});
	return parts;
}

} // namespace

void Obj_SidewaysFreezeThrusterInit(mobj_t *nozzle)
{
	// The nozzle grows first because the part offsets below use its new scale: at a starting scale
	// of one, a piece 32 units aside ends up 48 aside.
	P_SetScale(nozzle, nozzle->scale * 3 / 2);
	nozzle->destscale = nozzle->scale;
	nozzle->z += P_MobjFlip(nozzle) * 24 * mapobjectscale;
	const binangle_t a = nozzle->angle, b = a + ANGLE_90;
	for (const part_t &p : NozzleParts())
	{
		const fixed16_t ahead = FixedMul(p.ahead, nozzle->scale), side = FixedMul(p.side, nozzle->scale);
		const fixed16_t x = FixedMul(ahead, Cos(a)) + FixedMul(side, Cos(b));
		const fixed16_t y = FixedMul(ahead, Sin(a)) + FixedMul(side, Sin(b));
		mobj_t *part = P_SpawnMobjFromMobjUnscaled(nozzle, x, y, FixedMul(p.up, nozzle->scale), MT_THRUSTERPART);
		if (Gone(part))
			return;
		part->angle = p.across ? b : a;
		// Adding to the frame, rather than setting it, keeps the flags that came with the part's
		// state.
		part->frame += p.frame;
	}
}

void Obj_SidewaysFreezeThrusterThink(mobj_t *nozzle)
{
	if (leveltime & 1)
		return;
	for (int32_t i = 0; i < 2; i++)
	{
		const fixed16_t ahead = 12 * nozzle->scale;
		mobj_t *dust = Dust(nozzle->x + FixedMul(ahead, Cos(nozzle->angle)),
			nozzle->y + FixedMul(ahead, Sin(nozzle->angle)), nozzle->z, Arg(nozzle, 0) != 0);
		if (!dust)
			return;
		// The spread is up to 8 degrees either way. A negative draw becomes a large unsigned
		// number, and the product wraps round to the right angle.
		dust->angle = nozzle->angle + static_cast<binangle_t>(P_RandomRange(kDustStream, -8, 8)) * ANG1;
		// This thrust adds to the sideways drift that Dust has already given, so the jet is
		// slightly uneven.
		P_Thrust(dust, dust->angle, 64 * mapobjectscale);
		dust->momz = P_RandomRange(kDustStream, -5, 5) * mapobjectscale;
		P_SetScale(dust, 3 * mapobjectscale / 4);
		dust->destscale = 2 * mapobjectscale;
		dust->scalespeed = mapobjectscale / 6;
	}
}

void Obj_IceDustCollide(mobj_t *dust, mobj_t *zuda)
{
	player_t *player = zuda->player;
	if (!player || Gone(zuda))
		return;
	// A kart standing in dust is handled once per 35 tics: after a touch at tic 100 the next one
	// counts at 135. Ignored touches don't renew the stamp, and a stamp of zero means no touch
	// yet.
	if (static_cast<int64_t>(leveltime) - player->icecubelasttouch < kTouchGap && player->icecubelasttouch)
		return;
	player->icecubelasttouch = static_cast<int32_t>(leveltime);
	const bool shielded = player->flashing || player->growshrinktimer > 0 || player->invincibilitytimer ||
		player->vedevartimer;
	// The flashing given after breaking out counts as a shield, so weak dust can't freeze the kart
	// again until it ends.
	if (!dust->extravalue1 && shielded)
	{
		K_DoInstashield(player);
		return;
	}
	if (!player->icefrozen)
		Freeze(player, zuda);
}

bool Obj_IceCubeThink(mobj_t *piece)
{
	mobj_t *zuda = piece->owner;
	// Clearing icefrozen is all it takes to get rid of the cube, since its pieces then remove
	// themselves here.
	if (Gone(zuda) || !zuda->player || !zuda->player->icefrozen)
		return behave::Remove(piece);
	piece->scale = piece->destscale = zuda->scale;
	const binangle_t at = zuda->player->drawangle + static_cast<binangle_t>(piece->extravalue1);
	const fixed16_t reach = 33 * piece->scale;
	P_MoveOrigin(piece, zuda->x + FixedMul(reach, Cos(at)), zuda->y + FixedMul(reach, Sin(at)), zuda->z);
	if (Gone(piece))
		return false;
	// The frame is rebuilt from the state's own frame each time, so hits don't pile up: after
	// three presses it is the base frame plus 3.
	piece->frame = (piece->state ? piece->state->frame : 0) + zuda->player->icecubehits;
	piece->angle = at + ANGLE_90;
	return true;
}

void Obj_IceCubeInput(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (!player->icefrozen || Gone(zuda))
		return;
	// Several of these buttons pressed in the same tic still make one hit.
	if (!(Pressed(player) & (BT_ACCELERATE | BT_DRIFT | BT_ATTACK)))
		return;
	// A kart frozen at tic 200 can start breaking out at 223; earlier presses are dropped, not
	// saved up.
	if (static_cast<int64_t>(leveltime) < static_cast<int64_t>(player->icecubefrozenat) + kFirstPressTic)
		return;
	player->icecubehits++;
	player->icecubeshake = 10;
	behave::Sound(zuda, sfx_v3u94);
	for (int32_t i = 0; i < 6; i++)
		Shard(zuda, 3, 14, 14, 1);
	if (player->icecubehits >= kBreakHits)
	{
		Obj_IceCubeBurst(player);
		// The flashing is set here and not in Obj_IceCubeBurst, so a burst called from elsewhere
		// doesn't grant it.
		player->flashing = kAfterBurstFlash;
	}
}

void Obj_IceCubeBurst(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (!Gone(zuda))
	{
		for (int32_t i = 0; i < 20; i++)
			Shard(zuda, 5, 64, 20, 2);
		behave::Sound(zuda, sfx_glgz1);
	}
	// Cleared even when the kart object is gone, so the player doesn't stay frozen without one.
	player->icefrozen = 0;
}

// ------------------------------------------------------------------ clouds

namespace
{

// A puff of the dust trail after a launch, near the kart (x drawn before y, whatever the compiler's argument order).
void TrailPuff(mobj_t *zuda)
{
	const fixed16_t dx = P_RandomRange(kPuffStream, -8, 8) * mapobjectscale;
	const fixed16_t dy = P_RandomRange(kPuffStream, -8, 8) * mapobjectscale;
	P_SpawnMobj(zuda->x + dx, zuda->y + dy, zuda->z, MT_DRIFTDUST);
}

} // namespace

void Obj_CloudSpawn(mobj_t *cluster)
{
	const mobjtype_t kind = cluster->type == MT_AHZ_CLOUDCLUSTER ? MT_AHZ_CLOUD
		: cluster->type == MT_SSZ_CLOUDCLUSTER                   ? MT_SSZ_CLOUD
																 : MT_AGZ_CLOUD;
	P_SetScale(cluster, 4 * mapobjectscale);
	cluster->destscale = cluster->scale;
	const binangle_t around[] = {cluster->angle, cluster->angle + ANGLE_90, cluster->angle + ANGLE_180,
		cluster->angle - ANGLE_90};
	// Index 0 is the cloud in the middle; the other four stand 128 map units out, a quarter turn
	// apart, hence the k - 1.
	for (int32_t k = 0; k < 5; k++)
	{
		fixed16_t x = cluster->x, y = cluster->y;
		if (k > 0)
		{
			x += FixedMul(128 * mapobjectscale, Cos(around[k - 1]));
			y += FixedMul(128 * mapobjectscale, Sin(around[k - 1]));
		}
		mobj_t *cloud = P_SpawnMobj(x, y, cluster->z, kind);
		if (Gone(cloud))
			return;
		P_SetScale(cloud, 2 * cloud->scale);
		cloud->destscale = cloud->scale;
		if (kind == MT_AGZ_CLOUD && k > 0)
			cloud->frame = (cloud->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>(P_RandomRange(kPuffStream, 0, 3));
	}
}

void Obj_CloudTouched(mobj_t *cloud, mobj_t *zuda)
{
	player_t *player = zuda->player;
	// cloudbuf starts higher than cloud, so it still blocks a new touch for a while after the
	// launch.
	if (!player || player->cloudbuf || player->cloud)
		return;
	player->cloud = 4;
	player->cloudbuf = 11;
	for (int32_t i = 0; i < 5; i++)
	{
		const fixed16_t dx = P_RandomRange(kPuffStream, -32, 32) * mapobjectscale;
		const fixed16_t dy = P_RandomRange(kPuffStream, -32, 32) * mapobjectscale;
		mobj_t *puff = P_SpawnMobj(zuda->x + dx, zuda->y + dy, zuda->z, MT_DRIFTDUST);
		if (Gone(puff))
			continue;
		puff->angle = R_PointToAngle2(zuda->x, zuda->y, puff->x, puff->y);
		P_InstaThrust(puff, puff->angle, P_RandomRange(kPuffStream, 1, 8) * mapobjectscale);
		P_SetObjectMomZ(puff, P_RandomRange(kPuffStream, 4, 10) * FRACUNIT, false);
		puff->destscale = 3 * mapobjectscale;
	}
	// Speed and direction must be saved now, because Obj_PlayerCloudThink zeroes the momentum
	// while it holds the kart. A kart at rest has no direction, so cusval is then left alone.
	zuda->cvmem = FixedHypot(zuda->momx, zuda->momy);
	if (zuda->cvmem)
		zuda->cusval = static_cast<int32_t>(R_PointToAngle2(0, 0, zuda->momx, zuda->momy));
	// Even a slow kart is thrown on at 8 map units a tic or more: a speed of 5 becomes 8.
	zuda->cvmem = std::max(zuda->cvmem, 8 * mapobjectscale);
	P_SetTarget2(&zuda->tracer, cloud);
	behave::Sound(zuda, sfx_v3u8a);
}

void Obj_PlayerCloudThink(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return;
	behave::CountDown(player->cloudbuf);
	if (player->cloudlaunch > 0)
	{
		player->cloudlaunch--;
		if (leveltime % 6 == 0)
			TrailPuff(zuda);
	}
	if (player->cloud <= 0)
		return;
	// A count of 4 holds the kart for four calls; the fourth brings it to zero and goes on to the
	// launch.
	zuda->momx = zuda->momy = zuda->momz = 0;
	player->fastfall = 0;
	if (--player->cloud > 0)
		return;
	mobj_t *cloud = zuda->tracer;
	// If the cloud has gone or the tracer now names something else, the hold ends without a launch
	// and the kart simply falls.
	if (Gone(cloud) || (cloud->type != MT_AHZ_CLOUD && cloud->type != MT_AGZ_CLOUD && cloud->type != MT_SSZ_CLOUD))
		return;
	// The sign follows the kart's own gravity, so a flipped kart is thrown downwards.
	zuda->momz = FixedMul(mapobjectscale, P_MobjFlip(zuda) * (cloud->type == MT_AHZ_CLOUD ? 16 : 32) * FRACUNIT);
	player->cloudlaunch = 35;
	P_InstaThrust(zuda, static_cast<binangle_t>(zuda->cusval), zuda->cvmem);
}

// ------------------------------------------------------------------ bulbs

namespace
{

bool IsBulb(const mobj_t *mo)
{
	return !Gone(mo) && mo->type == MT_AGZ_BULB;
}

// Must be undone whenever the hold ends, or the kart would stay invisible and immune to hits.
void Hide(mobj_t *zuda, bool hidden)
{
	if (hidden)
	{
		zuda->flags &= ~MF_SHOOTABLE;
		zuda->renderflags |= RF_DONTDRAW;
	}
	else
	{
		zuda->flags |= MF_SHOOTABLE;
		zuda->renderflags &= ~RF_DONTDRAW;
	}
}

void Place(mobj_t *part, const mobj_t *bulb, binangle_t angle)
{
	P_MoveOrigin(part, bulb->x, bulb->y, bulb->z);
	if (Gone(part))
		return;
	part->angle = angle;
	part->scale = part->destscale = bulb->scale;
	part->flags2 = bulb->flags2;
	part->eflags = bulb->eflags;
}

void Burst(player_t *player, mobj_t *zuda, mobj_t *bulb)
{
	behave::Sound(zuda, sfx_v3u81);
	const int32_t flip = P_MobjFlip(bulb);
	for (uint32_t k = 1; k <= 15; k++)
	{
		mobj_t *puff = P_SpawnMobj(zuda->x, zuda->y, zuda->z, MT_DRIFTDUST);
		if (Gone(puff))
			continue;
		// The factor is about 22.5 degrees, so the puffs fan out from 22.5 to 337.5.
		P_InstaThrust(puff, k * 0x0FFFFFFFu, 23 * mapobjectscale);
		puff->momz = 8 * mapobjectscale * flip;
	}
	Hide(zuda, false);
	player->nocontrol = 0;
	// The bulb kept these from the moment of the touch. If it is set to shoot straight up both are
	// zero, and the kart gets the upward speed alone.
	P_InstaThrust(zuda, static_cast<binangle_t>(bulb->extravalue2), bulb->extravalue1);
	zuda->momz = FixedMul(mapobjectscale, 96 * FRACUNIT) * flip;
	// Without this pause the kart, still at the bulb's position, could be swallowed again at once.
	player->tulipbuf = 8;
	player->tulip = 0;
	player->tuliplaunch = 35;
	// Obj_BulbTouched turns karts away while the target is set, so clearing it opens the bulb to
	// the next one.
	P_SetTarget2(&bulb->target, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&zuda->tracer, static_cast<mobj_t *>(nullptr));
}

} // namespace

void Obj_TulipSpawnerThink(mobj_t *bulb)
{
	// The head is stored in the tracer last, so a set tracer means that the parts have been built.
	if (!bulb->tracer)
	{
		mobj_t *previous = bulb;
		for (int32_t i = 0; i < 2; i++)
		{
			mobj_t *base = P_SpawnMobj(bulb->x, bulb->y, bulb->z, MT_AGZ_BULB_PART);
			if (Gone(base))
				return;
			P_SetMobjState(base, S_AGZBULB_BASE);
			P_SetTarget2(&previous->hnext, base);
			previous = base;
		}
		mobj_t *head = P_SpawnMobj(bulb->x, bulb->y, bulb->z, MT_AGZ_BULB_PART);
		if (Gone(head))
			return;
		P_SetMobjState(head, S_AGZBULB_NEUTRAL);
		P_SetTarget2(&bulb->tracer, head);
	}
	// About 45 degrees, with a step of about 90 below, so the two bases cross each other.
	binangle_t angle = bulb->angle + 0x2000000D;
	int32_t k = 0;
	for (mobj_t *base : behave::ChainLinks(bulb->hnext, &mobj_t::hnext))
	{
		if (k++ == 2)
			break;
		Place(base, bulb, angle);
		angle += 0x4000001A;
	}
	mobj_t *head = bulb->tracer;
	if (Gone(head))
		return;
	// The head keeps its own angle and takes just its place, scale and flags from the bulb.
	Place(head, bulb, head->angle);
	head->color = behave::kMagenta;
	head->colorized = head->state == &states[S_AGZBULB_ANIM2] && (leveltime & 1);
}

void Obj_BulbTouched(mobj_t *bulb, mobj_t *zuda)
{
	player_t *player = zuda->player;
	if (!player || player->tulip || player->tulipbuf || !Gone(bulb->target) || player->respawn.timer)
		return;
	player->tulip = 17;
	const bool straightup = Arg(bulb, 0) != 0;
	// Read before the momentum is zeroed below, as the launch depends on both values.
	const fixed16_t speed = straightup ? 0 : FixedHypot(zuda->momx, zuda->momy);
	const binangle_t angle = straightup ? 0 : R_PointToAngle2(0, 0, zuda->momx, zuda->momy);
	zuda->momx = zuda->momy = zuda->momz = 0;
	P_MoveOrigin(zuda, bulb->x, bulb->y, bulb->z);
	if (Gone(zuda))
		return;
	player->nocontrol = 1;
	P_SetTarget2(&zuda->tracer, bulb);
	Hide(zuda, true);
	// From here the bulb is occupied. The kart was moved first, so one that vanished in the move
	// leaves the bulb free.
	P_SetTarget2(&bulb->target, zuda);
	bulb->extravalue1 = speed;
	bulb->extravalue2 = static_cast<int32_t>(angle);
	behave::Sound(bulb, sfx_s254);
	if (!Gone(bulb->tracer))
		P_SetMobjState(bulb->tracer, S_AGZBULB_ANIM1);
}

void Obj_PlayerBulbThink(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return;
	if (player->tuliplaunch > 0)
	{
		player->tuliplaunch--;
		if (!(leveltime & 1))
			TrailPuff(zuda);
	}
	behave::CountDown(player->tulipbuf);
	if (player->tulip <= 0)
		return;
	mobj_t *bulb = zuda->tracer;
	// A cloud touch also writes the kart's tracer, so the type is checked as well as whether the
	// object still exists.
	if (!IsBulb(bulb))
	{
		// The bulb went while it held the kart: let the kart go where it is.
		Hide(zuda, false);
		player->nocontrol = 0;
		player->tulip = 0;
		player->tulipbuf = 8;
		return;
	}
	player->tulip--;
	// Position, momentum, hiding and lost control are all renewed on each call, so nothing else
	// can pull the kart out during the hold.
	P_MoveOrigin(zuda, bulb->x, bulb->y, bulb->z);
	if (Gone(zuda))
		return;
	zuda->momx = zuda->momy = zuda->momz = 0;
	Hide(zuda, true);
	player->nocontrol = 1;
	// Starting from 17, the sixteenth call brings the count to 1 and bursts; Burst itself sets it
	// to 0.
	if (player->tulip == 1)
		Burst(player, zuda, bulb);
}
