// The state actions of the race's own items and effects: what a Ridu, a
// land mine, a Ruvazed shot and a special-stage bomb leave when they blow up,
// the lightning sparks and invincibility sparkles that follow their zuda, the
// dust cloud of a popped box, a big explosion's flash and smoke, and the
// animated arrow sign.
#include <algorithm>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_collide.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

constexpr uint16_t kKetchup = 27;
constexpr randclass_t kBoomStream = 19, kSmokeStream = 20, kCloudStream = 17, kArrowStream = 3;
// A 36th of the 32-bit circle, rounded up slightly: 36 steps overshoot a full turn by 104 angle
// units, far too little to see.
constexpr binangle_t kTenDegrees = 119304650;
// A frame drawn additively, in the blend bits the renderer reads.
constexpr uint32_t kFrameAdd = FF_ADD;

bool LiveTarget(const mobj_t *actor)
{
	return actor->target && !P_MobjWasRemoved(actor->target);
}

// Whole units to fixed point; the result fits for values from -32768 to 32767.
fixed16_t Whole(int32_t units)
{
	return units * FRACUNIT;
}

} // namespace

void A_RiduExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RiduExplode)
	if (mobj_t *boom = P_SpawnMobj(actor->x, actor->y, actor->z, MT_BOOMEXPLODE))
	{
		boom->scale = 2 * actor->scale;
		boom->color = kKetchup;
	}
	for (int32_t i = 0; i < 2; i++)
	{
		const fixed16_t x = Whole(P_RandomRange(kBoomStream, -8, 8));
		const fixed16_t y = Whole(P_RandomRange(kBoomStream, -8, 8));
		const fixed16_t z = Whole(P_RandomRange(kBoomStream, 0, 8));
		mobj_t *particle = P_SpawnMobj(actor->x + x, actor->y + y, actor->z + z, MT_BOOMPARTICLE);
		// The speed limits are scaled, then cut to whole units for the random range: 7, 5 and 15
		// at normal scale become 3, 2 and 7 at half scale.
		const int32_t s = FixedMul(7 * FRACUNIT, actor->scale) / FRACUNIT;
		const int32_t low = FixedMul(5 * FRACUNIT, actor->scale) / FRACUNIT;
		const int32_t high = FixedMul(15 * FRACUNIT, actor->scale) / FRACUNIT;
		const fixed16_t momx = Whole(P_RandomRange(kBoomStream, -s, s));
		const fixed16_t momy = Whole(P_RandomRange(kBoomStream, -s, s));
		const fixed16_t momz = Whole(P_RandomRange(kBoomStream, low, std::max(low, high)));
		// Tested after the momentum draws, so a failed spawn uses up as many random numbers as a
		// successful one.
		if (!particle)
			continue;
		particle->scale = 2 * actor->scale;
		particle->momx = momx;
		particle->momy = momy;
		particle->momz = momz;
		particle->tics = 70;
		particle->color = kKetchup;
	}
}

void A_SSMineFlash(mobj_t *actor)
{
	K_MineFlashScreen(actor->target);
}

// A placed mine's tic while armed: it ticks every second and looks for a zuda near it (farther just after landing).
void A_SSMineSearch(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SSMineSearch)
	if (actor->flags2 & MF2_DEBRIS)
		return;
	// Counted on the level clock and not on the mine's age, so armed mines tick together.
	if (leveltime % 35 == 0)
		behave::Sound(actor, actor->info->activesound);
	const fixed16_t reach = actor->info->painchance;
	// In the state S_SSMINE_DEPLOY8 the reach is half as large again: 192 units would become 288.
	K_DoMineSearch(actor, actor->state == &states[S_SSMINE_DEPLOY8] ? (3 * reach) >> 1 : reach);
}

// The mine's blast (var1: it spins karts out instead), once: the blast marks the mine as debris.
void A_SSMineExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SSMineExplode)
	if (actor->flags2 & MF2_DEBRIS)
		return;
	// The attack runs before the explosion is drawn because its returned hitlag times the effect.
	// It can also remove the mine, hence the check that follows.
	const int32_t hitlag = K_MineExplodeAttack(actor, (3 * actor->info->painchance) >> 1, locvar1 != 0);
	if (P_MobjWasRemoved(actor))
		return;
	// The owner's colour is used when the target is a live player object; otherwise the default
	// one is.
	const bool owned = LiveTarget(actor) && actor->target->player;
	K_SpawnMineExplosion(actor, owned ? actor->target->color : kKetchup, hitlag);
}

// A fiery shadow: once, it leaves its after-image in its place and hides; each call, it burns a kart standing at
// its very height near it (one not already hurt, flashing, invincible or grown or shrunk).
void A_RandomShadowFrame(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RandomShadowFrame)
	constexpr fixed16_t kLarge = 3 * FRACUNIT / 2;
	// extravalue1 records that the after-image has been left, so later calls go straight to the
	// search.
	if (!actor->extravalue1)
	{
		mobj_t *image = P_SpawnGhostMobj(actor);
		if (!P_MobjWasRemoved(image))
		{
			P_SetScale(image, kLarge);
			image->scale = image->destscale = kLarge;
			// A tic count of -1 holds the state for good, so the image does not time out through
			// its states.
			image->tics = -1;
		}
		actor->renderflags |= RF_DONTDRAW;
		actor->extravalue1 = 1;
	}
	P_SetScale(actor, kLarge);
	// The search leaves the player it found in actor->target, which is checked and then read as
	// the kart.
	if (!P_LookForPlayers(actor, false, false, 380 * FRACUNIT) || !LiveTarget(actor))
		return;
	mobj_t *kart = actor->target;
	const player_t *player = kart->player;
	if (!player || player->flashing || player->spinouttimer || player->invincibilitytimer || player->growshrinktimer)
		return;
	// The heights must be equal to the last fraction, so a kart on a slightly higher floor or in
	// the air is spared.
	if (!P_IsObjectOnGround(kart) || kart->z != actor->z)
		return;
	P_DamageMobj(kart, actor, actor, 1, DMG_NORMAL);
	// Damage can remove the kart, and the thrust, the flash and the sound below all use it.
	if (P_MobjWasRemoved(kart))
		return;
	// Throws the kart along the shadow's facing, replacing its own horizontal speed.
	P_InstaThrust(kart, actor->angle, 16 * FRACUNIT);
	mobj_t *boom = P_SpawnMobj(kart->x, kart->y, kart->z, MT_THOK);
	if (!P_MobjWasRemoved(boom))
	{
		P_SetMobjStateNF(boom, S_QUICKBOOM1);
		P_SetScale(boom, 4 * FRACUNIT);
		boom->color = kKetchup;
	}
	behave::Sound(kart, sfx_fire2);
}

void A_LandMineExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LandMineExplode)
	const int32_t delay = actor->reactiontime ? actor->reactiontime : 8;
	// delay, the reactiontime or 8 when that is 0, is shared by the explosion and
	// Obj_SpawnZavikKi, so both get the same timing.
	const uint16_t color = LiveTarget(actor) ? actor->target->color : kKetchup;
	K_SpawnLandMineExplosion(actor, color, delay);
	// Ties the mine's remaining life to the tics left in its present state.
	actor->fuse = actor->tics;
	Obj_SpawnZavikKi(actor, delay);
}

void A_RuvazedExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RuvazedExplode)
	mobj_t *boom = P_SpawnMobj(actor->x, actor->y, actor->z, MT_RUVAZEDBOOM);
	if (!boom)
		return;
	P_SetScale(boom, 2 * actor->scale);
	// Setting the wanted scale as well keeps the explosion from shrinking or growing away from
	// double size.
	boom->destscale = boom->scale;
	behave::Sound(boom, actor->info->deathsound);
}

void A_SpecialStageBombExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpecialStageBombExplode)
	K_SpawnLandMineExplosion(actor, kKetchup, actor->hitlag);
	// The 24 follows the bomb's scale while the 512 follows the map's, so a bigger bomb changes
	// just the first.
	P_StartQuakeFromMobj(5, 24 * actor->scale, 512 * mapobjectscale, actor);
}

void A_LightningFollowPlayer(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LightningFollowPlayer)
	if (!LiveTarget(actor))
		return;
	const mobj_t *target = actor->target;
	// extravalue1 is a distance in whole units along the spark's own angle, sized by the target:
	// 40 at a scale of 1.5 puts it 60 units out.
	const fixed16_t offset = FixedMul(Whole(actor->extravalue1), target->scale);
	P_MoveOrigin(actor, target->x + FixedMul(offset, behave::Cos(actor->angle)),
		target->y + FixedMul(offset, behave::Sin(actor->angle)), target->z);
	K_MatchGenericExtraFlags(actor, target);
	// Taking over the target's momentum keeps the spark moving with it between calls.
	actor->momx = target->momx;
	actor->momy = target->momy;
	actor->momz = target->momz;
}

void A_VtraxBoomFlash(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VtraxBoomFlash)
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const mobj_t *mo = players[i].mo;
		if (!playeringame[i] || !mo || P_MobjWasRemoved(mo))
			continue;
		// Joins the flat distance with the height difference, so players far above or below are
		// left out too. The limit is one fixed-point step short of 1536 units.
		const fixed16_t d = FixedHypot(R_PointToDist2(actor->x, actor->y, mo->x, mo->y), mo->z - actor->z);
		if (d <= 0x5FFFFFF)
			P_FlashPal(&players[i], 1, 2);
	}
}

void A_VtraxBoomSmoke(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VtraxBoomSmoke)
	const int32_t n = locvar1;
	// Bounds both the spread and the number of puffs: -1 gives 4 puffs within 24 units, 0 gives 8
	// within 47, and 64 gives 264 within 1519. Below -2 the random range would turn upside down.
	if (n < -1 || n > 64)
		return;
	const int32_t r = 47 + 23 * n;
	for (int32_t i = 0; i < 8 + 4 * n; i++)
	{
		const fixed16_t a = P_RandomRange(kSmokeStream, -r, r) * actor->scale;
		const fixed16_t b = P_RandomRange(kSmokeStream, -r, r) * actor->scale;
		const fixed16_t c = P_RandomRange(kSmokeStream, 0, 72) * actor->scale;
		mobj_t *smoke = P_SpawnMobj(actor->x + a, actor->y + b, actor->z + c, MT_THOK);
		// The new state may fail or remove the puff, so its fields are touched just after both
		// checks.
		if (!smoke || !P_SetMobjState(smoke, S_VTRAXSMOKE1) || P_MobjWasRemoved(smoke))
			continue;
		// Varies the first state's length by -3 to 4 tics, so the puffs do not change in step.
		smoke->tics += P_RandomRange(kSmokeStream, -3, 4);
		smoke->scale = 3 * actor->scale;
	}
}

void A_FlameShieldPaper(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FlameShieldPaper)
	for (const int32_t side : {0, 1})
	{
		// Side 0 stands 8 scaled units out at plus 90 degrees and takes its frame from locvar1;
		// side 1 mirrors it with locvar2.
		const binangle_t out = side == 0 ? actor->angle + ANGLE_90 : actor->angle - ANGLE_90;
		const fixed16_t reach = 8 * actor->scale;
		mobj_t *paper = P_SpawnMobj(actor->x + FixedMul(reach, behave::Cos(out)),
			actor->y + FixedMul(reach, behave::Sin(out)), actor->z, MT_FLAMESHIELDPAPER);
		if (!paper)
			continue;
		P_SetTarget2(&paper->target, actor);
		P_SetScale(paper, actor->scale);
		paper->destscale = actor->scale;
		if (!P_SetMobjState(paper, S_FLAMESHIELDPAPER) || P_MobjWasRemoved(paper))
			continue;
		paper->angle = side == 0 ? actor->angle + ANGLE_45 : actor->angle - ANGLE_45;
		// Done after the state change, which sets frame itself. The low byte alone is replaced, so
		// the state's drawing flags survive.
		paper->frame = (paper->frame & ~0xFFu) | static_cast<uint32_t>((side == 0 ? locvar1 : locvar2) & 0xFF);
		paper->extravalue1 = side;
	}
}

void A_InvincSparkleRotate(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(InvincSparkleRotate)
	if (!LiveTarget(actor) || actor->target->health <= 0)
		return;
	const mobj_t *target = actor->target;
	// The bob's phase joins the orbit angle with the level clock, so sparkles at different angles
	// rise and fall at different times.
	const binangle_t wave = actor->angle + static_cast<binangle_t>(leveltime) * kTenDegrees;
	// movefactor is the orbit's radius, extravalue1 the middle height over the target and cvmem
	// the height of the bob, each in fixed point.
	P_MoveOrigin(actor, target->x + FixedMul(actor->movefactor, behave::Cos(actor->angle)),
		target->y + FixedMul(actor->movefactor, behave::Sin(actor->angle)),
		target->z + actor->extravalue1 + FixedMul(actor->cvmem, behave::Cos(wave)));
	actor->momx = target->momx;
	actor->momy = target->momy;
	actor->momz = target->momz;
	// extravalue2 counts steps of ten degrees per call: 3 takes the sparkle round in 12 calls.
	actor->angle += static_cast<binangle_t>(actor->extravalue2) * kTenDegrees;
	// Spawned after the move, so the short-lived ghosts trace the path.
	mobj_t *ghost = P_SpawnGhostMobj(actor);
	if (ghost && !P_MobjWasRemoved(ghost))
	{
		ghost->frame |= kFrameAdd;
		ghost->fuse = 4;
	}
}

void A_SpawnItemDebrisCloud(mobj_t *actor)
{
	const mobj_t *target = actor->target;
	YRVO_ACTION_ENTRY(SpawnItemDebrisCloud)
	if (!target || P_MobjWasRemoved(target) || !target->player)
		return;
	const player_t *player = target->player;
	const int32_t full = std::max(1, locvar1); // a count of 0 would divide the fade by nothing
	const fixed16_t ratio = FixedDiv(player->speed, K_GetZudaSpeed(player, false, false));
	// Falls from full strength at top speed to the minimum of 1 at half speed or less: with a full
	// count of 8, three quarters of top speed gives 4.
	const int32_t amount = std::max(1, FixedMul(full, 2 * ratio - FRACUNIT));
	// The stored amount can go down but not up, so the cloud does not regain strength when the
	// player speeds up again.
	actor->extravalue2 = std::min(actor->extravalue2, amount);
	const fixed16_t fade = static_cast<fixed16_t>(static_cast<int64_t>(actor->extravalue2) * FRACUNIT / full);
	// Half the radius in whole units with the target's scale divided out, because spawning from an
	// object applies that scale to the offsets again.
	const int32_t s = static_cast<int16_t>((target->radius / 2) / std::max(1, target->scale));
	const fixed16_t a = Whole(P_RandomRange(kCloudStream, -s, s));
	const fixed16_t b = Whole(P_RandomRange(kCloudStream, -s, s));
	const fixed16_t c = Whole(P_RandomRange(kCloudStream, 0, 4 * s));
	mobj_t *puff = P_SpawnMobjFromMobj(const_cast<mobj_t *>(target), a, b, c, MT_SPINDASHDUST);
	if (!puff)
		return;
	puff->color = target->color;
	puff->colorized = true;
	puff->momz = puff->scale * P_MobjFlip(puff);
	puff->angle = R_PointToAngle2(target->x, target->y, puff->x, puff->y);
	P_InstaThrust(puff, puff->angle, 3 * puff->scale);
	// Adds the faded share of the target's momentum to the outward push, so a strong cloud is
	// carried along and a weak one stays behind.
	puff->momx += FixedMul(target->momx, fade);
	puff->momy += FixedMul(target->momy, fade);
	puff->momz += FixedMul(target->momz, fade);
}

void A_MayonakaArrow(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MayonakaArrow)
	const int32_t style = actor->args[0];
	// Starts the counter at a random point so that signs do not run in step. A draw of 0 leaves it
	// unset, and the next call draws again.
	if (actor->extravalue1 == 0)
		actor->extravalue1 = P_RandomRange(kArrowStream, 0, style == 1 ? 17 : 105);
	else
		actor->extravalue1++;
	const uint32_t base = style == 1 ? 6 : style == 2 ? 3 : 0;
	// Style 1 rests on frame 6 or 9, swapped at the end of each cycle through extravalue2.
	uint32_t frame = base + 3 * static_cast<uint32_t>(actor->extravalue2 & 1);
	// Below 106 the sign rests, from 106 to 118 it shows the second frame on odd tics, from 119 to
	// 121 it holds the third, and 122 restarts the count.
	if (actor->extravalue1 >= 122)
	{
		actor->extravalue1 = 0;
		if (style == 1)
			actor->extravalue2 ^= 1;
	}
	else if (actor->extravalue1 >= 119)
		frame = base + 2;
	else if (actor->extravalue1 >= 106 && (leveltime & 1))
		frame = base + 1;
	// The whole field is rewritten on each call, so the paper-sprite flag has to be added again.
	actor->frame = frame | FF_PAPERSPRITE;
	actor->momz = 0;
}
