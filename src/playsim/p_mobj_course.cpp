// Course decoration, gimmicks and game-mode objects: medals, the shrine,
// prison drops, balloons, the finish sign, spikes, flames, flags, the camera
// path mover, rocks, UFOs, propellers, frogs, snakes and moving capsules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "info/sfx_numbers.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "resources/r_skins.h"
#include "world/p_specials.h"

using namespace behave;

namespace
{

// Updates one course object per call. P_CourseObjectThink picks the routine by type, and each
// routine reads its phase from general fields of the object, such as movecount, threshold,
// extravalue1 and the flag bits, so the same field means something else for another type. Larger
// things are built from several objects linked by hnext or tracer: the owner places sign parts,
// flag segments, tongue joints, propeller blades and snake joints. Snake bodies raise heads, and
// heads raise and drop joints. A result of true means the object carries on; calls that may remove
// it are followed by a test or end the routine.
constexpr randclass_t kSignClass = 21, kUFOClass = 22, kCreatureClass = 0;
constexpr int32_t sfx_melody = sfx_s0181, sfx_prisondrop = sfx_prdrop, sfx_spikestomp = sfx_sstomp,
				  sfx_frogjump = sfx_fjump, sfx_frogtongue = sfx_ftongu, sfx_snakedust = sfx_sndust;
// The tongue goes out at most 15 steps of 8 scaled units, 120 in all, and 11 joints divide it into
// 12 equal parts.
constexpr int32_t kTongueSteps = 15, kTongueJoints = 11;
// A path segment is 65536 long, so at this speed it takes 36 tics.
constexpr fixed16_t kAltViewSpeed = 1872;

// A sparkle from a local draw: it only decorates this machine's view.
mobj_t *Sparkle(mobj_t *mo, int32_t xy, int32_t zmax, int32_t state)
{
	const fixed16_t x = M_RandomRange(-xy, xy) * FRACUNIT, y = M_RandomRange(-xy, xy) * FRACUNIT;
	const fixed16_t z = M_RandomRange(0, zmax) * FRACUNIT;
	mobj_t *spark = P_SpawnMobjFromMobj(mo, x, y, z, MT_SPARK);
	// Setting the state can remove the new object. Callers get null then, and test for it before
	// they colour or push the sparkle.
	if (Gone(spark) || !P_SetMobjState(spark, state))
		return nullptr;
	spark->flags |= MF_NOCLIPTHING;
	return spark;
}

bool Medal(mobj_t *mo)
{
	if (mo->flags2 & MF2_STRONGBOX)
	{
		Obj_AudienceThink(mo, true, false);
		// The audience routine may have removed the medal, so nothing below may run on it.
		if (Gone(mo))
			return false;
	}
	mo->frame &= ~FF_TRANSMASK;
	mo->renderflags &= ~RF_TRANSMASK;
	int32_t level = 0;
	// Health is the medal's number plus one, so medal 0 still has health.
	const int32_t number = mo->health - 1;
	// A medal that can still be won sparkles; one already collected, or not to be picked up, is
	// drawn at level 5.
	if (!P_EmblemWasCollected(number) && P_CanPickupEmblem(nullptr, number))
	{
		if (leveltime % 3 == 0)
		{
			const int32_t r = FixedInt(mo->radius), h = FixedInt(mo->height);
			if (mobj_t *spark = Sparkle(mo, r, h, mobjinfo[MT_EMERALDSPARK].spawnstate))
			{
				spark->color = mo->color;
				spark->momz += P_MobjFlip(mo) * 6 * mapobjectscale;
				// Starts at almost nothing and grows towards mapobjectscale.
				P_SetScale(spark, 2);
				spark->destscale = mapobjectscale;
			}
		}
	}
	else
		level = 5;
	// A positive reactiontime is a lifetime counted from the start of the race. Testing for
	// leveltime above starttime also keeps the subtraction from wrapping below zero.
	if (mo->reactiontime > 0 && leveltime > starttime)
	{
		const int32_t remaining = mo->reactiontime - static_cast<int32_t>(leveltime - starttime);
		if (remaining < 1)
			return Remove(mo);
		// Fades over the last nine tics, from level 1 at nine left to level 9 at one. The larger
		// level wins, so a medal already at 5 starts to fade further at four left.
		if (remaining <= 9)
			level = std::max(level, 10 - remaining);
	}
	SetTranslucency(mo, level);
	return true;
}

bool MelodyPlayed()
{
	return behave_hooks.melody_played && behave_hooks.melody_played();
}

bool AncientShrine(mobj_t *mo)
{
	const bool playing = !Gone(mo->tracer);
	// The tracer lasts as long as the melody plays; fuse 1 is its last tic, so the reward comes at
	// the end, and only if it was not given before.
	if (playing && mo->tracer->fuse == 1 && !MelodyPlayed())
	{
		if (behave_hooks.mark_melody)
			behave_hooks.mark_melody();
		// The melody is marked first, so that the unlock check can take it into account. The
		// jingle is for the case in which that check reports nothing new, and the save comes last
		// to include both.
		if (!(inter_hooks.update_unlockables && inter_hooks.update_unlockables()))
			Sound(nullptr, sfx_melody);
		if (inter_hooks.save_soon)
			inter_hooks.save_soon();
	}
	bool lit = false;
	if (playing)
	{
		if (leveltime % 3 == 0)
			if (mobj_t *spark = Sparkle(mo, 48, 64, S_MORB1))
			{
				spark->color = kPlague;
				spark->momz = P_MobjFlip(mo) * 6 * mo->scale;
				P_SetScale(spark, 2);
			}
		lit = leveltime & 1;
	}
	// Writes only on a change. This also puts the plain look back once the tracer is gone, because
	// lit is false then.
	if (lit != (mo->colorized != 0))
	{
		mo->colorized = lit;
		mo->color = lit ? kPlague : 0;
		mo->spriteyoffset = lit;
	}
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | (MelodyPlayed() ? 1u : 0u);
	return true;
}

bool PrisonDropFirstTic(mobj_t *mo)
{
	// In a netgame MF2_AMBUSH is not set, so this routine is called again on each tic and the drop
	// just stays.
	if (inter_hooks.game && inter_hooks.game().netgame)
		return true;
	if (!(behave_hooks.prison_target_shines && behave_hooks.prison_target_shines()))
		return Remove(mo);
	P_SetMobjStateNF(mo, S_PRISONBLZDROP_CD);
	mo->renderflags = (mo->renderflags & ~RF_BRIGHTMASK) | RF_SEMIBRIGHT;
	Sound(nullptr, sfx_prisondrop);
	mo->z += P_MobjFlip(mo);
	// Marks the set-up as done; from now on PrisonDrop goes past this routine.
	mo->flags2 |= MF2_AMBUSH;
	if (!Gone(mo->target))
		P_SetMobjStateNF(mo->target, S_PRISONBLZDROP_FLAREB1);
	return true;
}

bool PrisonDrop(mobj_t *mo)
{
	// Three marks carry the state: MF2_AMBUSH means set up, MF2_STRONGBOX means landed, and an
	// extravalue1 other than 0 starts the fading.
	if (!(mo->flags2 & MF2_AMBUSH))
		return PrisonDropFirstTic(mo);
	if (mo->extravalue1 == 0 && P_IsObjectOnGround(mo))
	{
		// The pit test comes before the landing mark, so a drop that falls into a pit goes and
		// does not settle there.
		if (P_CheckDeathPitCollide(mo))
			return Remove(mo);
		mo->momx = 0;
		mo->flags2 |= MF2_STRONGBOX;
	}
	if (mo->state != &states[S_PRISONBLZDROP_CD])
		return true;
	if (mo->extravalue1 == 0)
	{
		const bool landed = mo->flags2 & MF2_STRONGBOX;
		// One full turn takes 35 tics on the ground and 11 in the air.
		mo->angle += landed ? ANGLE_MAX / 35 : ANGLE_MAX / 11;
		if (!landed)
			P_SpawnGhostMobj(mo);
		if (leveltime % 3 == 0)
			if (mobj_t *spark = Sparkle(mo, 48, 64, mobjinfo[MT_EMERALDSPARK].spawnstate))
			{
				spark->color = M_RandomFixed() < FRACUNIT / 2 ? kUltramarine : kMagenta;
				spark->momz = P_MobjFlip(mo) * 8 * mo->scale;
				P_SetScale(spark, 3 * spark->scale);
			}
		// The flare follows in height only and keeps its own x and y.
		if (!Gone(mo->target))
			P_MoveOrigin(mo->target, mo->target->x, mo->target->y, mo->z);
		return true;
	}
	// Once started the count runs on by itself: 7 gives level 2, 34 gives level 9, and at 35 the
	// drop is removed.
	mo->extravalue1++;
	mo->angle += ANGLE_MAX / 11;
	SetTranslucency(mo, std::min(mo->extravalue1 * 10 / 35, 10));
	if (mo->extravalue1 > 34)
		return Remove(mo);
	return true;
}

bool Balloon(mobj_t *mo)
{
	// A full bob takes about 74.5 tics; extravalue2 shifts the phase, so balloons need not move in
	// step.
	const binangle_t phase = static_cast<binangle_t>(mo->extravalue2 + static_cast<int32_t>(leveltime)) * 0x36FA22Cu;
	// The height in extravalue1 is the top of the bob, not its middle: the sine is lowered by its
	// own size, so the balloon moves between there and 32 scaled units below.
	mo->z = mo->extravalue1 + FixedMul(16 * Sin(phase), mo->scale) - 16 * mo->scale;
	return true;
}

// ------------------------------------------------------------------ finish sign

bool IronmanFace(const player_t *player)
{
	const skin_t *skin = player->mo && player->mo->skin ? player->mo->skin : nullptr;
	const int32_t speed = behave_hooks.game_speed ? behave_hooks.game_speed() : 0;
	// Needs both the skin's flag and a game speed other than 0; without the speed hook the answer
	// is false.
	return skin && (skin->flags & SF_IRONMAN) && speed != 0;
}

void ShowOnSign(mobj_t *part, const player_t *player)
{
	const mobj_t *racer = player->mo;
	if (Gone(racer))
		return;
	// States are known by their place in the table, so the pointer is turned back into an index; a
	// part without a state counts as 0.
	const int32_t state = part->state ? static_cast<int32_t>(part->state - states) : 0;
	if (state == S_SIGN_BACK)
	{
		// The hook may change the frame as well as the colour, so it works on a copy that is
		// written back afterwards.
		uint32_t frame = part->frame;
		part->color = behave_hooks.sign_color ? behave_hooks.sign_color(racer->color, &frame) : racer->color;
		part->frame = frame;
		return;
	}
	// Parts in any other state, such as a post, keep their look.
	if (state != S_SIGN_FACE && state != S_ZUDA_SIGN && state != S_SIGN_ERROR)
		return;
	part->skin = racer->skin;
	part->color = racer->color;
	const int32_t face = IronmanFace(player) ? S_SIGN_ERROR : S_ZUDA_SIGN;
	if (state != face)
		P_SetMobjState(part, face);
	// The sprite is replaced after the state change, which would set its own sprite again, and the
	// change may have removed the part.
	if (!Gone(part) && cv_shittysigns.value)
		part->sprite = SPR_PLAY;
}

void PlaceSignParts(mobj_t *sign, const player_t *shown)
{
	for (mobj_t *part : ChainLinks(sign->hnext, &mobj_t::hnext))
	{
		if (Gone(part))
			continue;
		const int32_t state = part->state ? static_cast<int32_t>(part->state - states) : 0;
		const bool face = state == S_SIGN_FACE || state == S_ZUDA_SIGN || state == S_SIGN_ERROR || state == S_SIGN_BACK;
		// A part's extravalue2 is its place around the sign in quarter turns, and extravalue1 its
		// distance in scaled units.
		const binangle_t dir = sign->angle + static_cast<binangle_t>(part->extravalue2) * ANGLE_90;
		// The picture and the back stand a single fixed-point step, 1/65536 of a unit, further out
		// than the rest, so they do not share a plane with the board.
		const fixed16_t dist = part->extravalue1 * sign->scale + (face ? 1 : 0);
		const fixed16_t z = sign->z + (23 + (face ? 5 : 0)) * sign->scale;
		P_MoveOrigin(part, sign->x + FixedMul(dist, Cos(dir)), sign->y + FixedMul(dist, Sin(dir)), z);
		part->angle = dir + ANGLE_90;
		// With nobody to show, the parts move but keep the picture they have.
		if (shown)
			ShowOnSign(part, shown);
	}
}

const player_t *RandomRacer()
{
	int32_t candidates[MAXPLAYERS], n = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			candidates[n++] = i;
	// No number is drawn when nobody qualifies, and the caller gets null.
	return n ? &players[candidates[P_RandomKey(kSignClass, n)]] : nullptr;
}

bool Sign(mobj_t *mo)
{
	// The phases are in movecount: 0 waits, 1 comes down spinning, 2 has landed and turns to its
	// final facing. The landing height is in movefactor and the final facing, in degrees, in
	// extravalue1.
	if (mo->movecount == 0)
		return true;
	const player_t *winner = !Gone(mo->target) ? mo->target->player : nullptr;
	const player_t *shown = nullptr;
	const binangle_t facing = FixedAngle(mo->extravalue1 * FRACUNIT);
	if (mo->movecount == 1)
	{
		// Looks at the height after this tic's move, so the sign is caught before it goes below
		// its landing height.
		if (mo->z + mo->momz > mo->movefactor)
		{
			// The number of tics left at 6 scaled units per tic. At scale 1 and 312 units up it is
			// 52, which is when the sound starts.
			const int32_t steps = std::abs(mo->z - mo->movefactor) / std::max(6 * mo->scale, 1);
			// The sparkles run through four heights, 24, 32, 40 and 48 scaled units, one per tic.
			const fixed16_t sz = mo->z + (static_cast<fixed16_t>((leveltime % 4) * 8) + 24) * mo->scale;
			P_SpawnMobj(mo->x + FixedMul(48 * mo->scale, Cos(mo->angle)),
				mo->y + FixedMul(48 * mo->scale, Sin(mo->angle)), sz, MT_SIGNSPARKLE);
			if (steps == 52)
				Sound(mo, mo->info->seesound);
			mo->angle += ANGLE_45;
			mo->momz = -6 * mo->scale;
			// A new face is chosen while the sign shows its back, once per turn of eight tics, and
			// no more in the last eight steps. The comparison is exact, so it needs a starting
			// angle that is a multiple of 45 degrees away from the facing.
			if (mo->angle == facing + ANGLE_180 && steps > 8)
			{
				shown = RandomRacer();
				if (!shown)
					shown = winner;
			}
		}
		else
		{
			Sound(mo, mo->info->attacksound);
			mo->z = mo->movefactor;
			mo->momz = 0;
			mo->movecount = 2;
			// The winner is put up on landing; without one the last face stays.
			shown = winner;
		}
	}
	else if (mo->angle != facing)
	{
		const binangle_t step = ANGLE_11hh;
		// Keeps turning one way and snaps to the facing when one step or less remains, because a
		// fixed step would rarely hit it exactly.
		mo->angle = AngleDelta(mo->angle, facing) <= step ? facing : mo->angle + step;
	}
	PlaceSignParts(mo, shown);
	return true;
}

// ------------------------------------------------------------------ small gimmicks

bool WallSpikeBase(mobj_t *mo)
{
	if (Gone(mo->target))
		return Remove(mo);
	// Takes the frame number from the spike and keeps its own other frame bits.
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | (mo->target->frame & FF_FRAMEMASK);
	return true;
}

bool Flame(mobj_t *mo)
{
	const bool flip = mo->eflags & MFE_VERTICALFLIP;
	if (mo->flags2 & MF2_BOSSNOTRAP)
	{
		mobj_t *holder = mo->target;
		if (Gone(holder))
		{
			P_RemoveMobj(mo->tracer);
			return Remove(mo);
		}
		// The holder's speed is added so that the flame sits where the holder will be after its
		// move, not where it was.
		mo->z = holder->z + holder->momz + (flip ? 0 : holder->height);
	}
	if (!Gone(mo->tracer))
	{
		mobj_t *corona = mo->tracer;
		const fixed16_t z = flip ? mo->z + mo->height - corona->height - 20 * mo->scale - mo->height
								 : mo->z + 20 * mo->scale;
		P_MoveOrigin(corona, mo->x, mo->y, z);
	}
	return true;
}

bool WavingFlag(mobj_t *mo)
{
	// Three waves with different periods are mixed: 4, 32 and 18 degrees per tic, so 90, 11.25 and
	// 20 tics a cycle. The mix repeats less visibly than one wave would.
	const fixed16_t s1 = Sin(FixedAngle(static_cast<fixed16_t>(leveltime << 18)));
	const fixed16_t s2 = Sin(FixedAngle(static_cast<fixed16_t>(leveltime << 21)));
	const binangle_t a3 = FixedAngle(static_cast<fixed16_t>(leveltime * 0x120000u));
	const fixed16_t wave = (s1 + s2) / 2 + Sin(a3) + Cos(a3);
	// One unit of the wave is 22.5 degrees here. The sum stays below 2.42, so the cloth swings at
	// most about 54 degrees from the flag's own angle.
	mo->movedir = static_cast<int32_t>(mo->angle + static_cast<binangle_t>(wave) * 4096u);
	mobj_t *before = mo;
	binangle_t angle = static_cast<binangle_t>(mo->movedir);
	for (mobj_t *segment : ChainLinks(mo->tracer, &mobj_t::tracer))
	{
		// Each segment takes the angle that the one before it had a tic ago, so the wave runs down
		// the chain by one segment per tic. The old angle must be saved before it is overwritten.
		const binangle_t old = segment->angle;
		segment->angle = angle;
		segment->movedir = static_cast<int32_t>(old);
		const fixed16_t top = before->z + before->height;
		P_MoveOrigin(segment, before->x + FixedMul(before->radius, Cos(angle)),
			before->y + FixedMul(before->radius, Sin(angle)), top - segment->scale / 2);
		// The next segment is attached to this one's new place, so the chain has to be walked from
		// the pole outwards.
		before = segment;
		angle = old;
	}
	return true;
}

bool SmashingSpikeBall(mobj_t *mo)
{
	mo->momx = mo->momy = 0;
	if (mo->state == &states[S_SMASHSPIKE_FALL] && P_IsObjectOnGround(mo))
	{
		if (!P_SetMobjState(mo, S_SMASHSPIKE_STOMP1))
			return false;
		Sound(mo, sfx_spikestomp);
	}
	else if (mo->state == &states[S_SMASHSPIKE_RISE2])
	{
		// The home height is in movecount; for a flipped ball, up and down are exchanged.
		const bool back = (mo->eflags & MFE_VERTICALFLIP) ? mo->z <= mo->movecount : mo->z >= mo->movecount;
		if (back)
		{
			// Stops the climb before floating, or the ball would drift on past its home height.
			mo->momz = 0;
			return P_SetMobjState(mo, S_SMASHSPIKE_FLOAT);
		}
	}
	return true;
}

bool AltViewMan(mobj_t *mo)
{
	mo->momx = mo->momy = mo->momz = 0;
	if (mo->movefactor < 1)
		mo->movefactor = kAltViewSpeed;
	if (!Gone(mo->tracer))
	{
		mobj_t *next = mo->tracer;
		// The progress along the segment is in movecount, where 65536 would be the whole. The
		// start of the segment is kept in extravalue1, extravalue2 and cusval, its angle in
		// movedir and its pitch in lastlook.
		const fixed16_t t = mo->movecount;
		// The momentum is set to the gap between here and the wanted point, so the normal move
		// lands there and no error builds up.
		mo->momx = Easing_Linear(t, mo->extravalue1, next->x) - mo->x;
		mo->momy = Easing_Linear(t, mo->extravalue2, next->y) - mo->y;
		mo->momz = Easing_Linear(t, mo->cusval, next->z) - mo->z;
		// The difference is read as signed, so the camera turns the short way: from 350 to 10
		// degrees it goes 20 forward, not 340 back.
		mo->angle = static_cast<binangle_t>(mo->movedir) +
			static_cast<binangle_t>(
				FixedMul(t, static_cast<fixed16_t>(next->angle - static_cast<binangle_t>(mo->movedir))));
		mo->pitch = static_cast<binangle_t>(mo->lastlook) +
			static_cast<binangle_t>(
				FixedMul(t, static_cast<fixed16_t>(next->pitch - static_cast<binangle_t>(mo->lastlook))));
		mo->movecount += mo->movefactor;
		if (mo->movecount > 65535)
		{
			// The remainder is carried into the next segment, which keeps the speed even across
			// waypoints. At 1872 per tic the 36th step reaches 67392 and leaves 1856.
			mo->movecount &= 0xFFFF;
			mo->extravalue1 = next->x;
			mo->extravalue2 = next->y;
			mo->cusval = next->z;
			mo->movedir = static_cast<int32_t>(next->angle);
			mo->lastlook = static_cast<int32_t>(next->pitch);
			// With no next waypoint the tracer becomes null, and the mover stays where it is from
			// the next call on.
			P_SetTarget2(&mo->tracer, P_GetNextTubeWaypoint(next, false));
		}
	}
	// An object to look at overrides the angle and pitch worked out from the path, so this has to
	// come last.
	if (!Gone(mo->target))
	{
		mobj_t *look = mo->target;
		mo->angle = R_PointToAngle2(mo->x, mo->y, look->x, look->y);
		const fixed16_t dist = R_PointToDist2(mo->x, mo->y, look->x, look->y);
		mo->pitch = R_PointToAngle2(0, 0, dist, look->z + look->height / 2 - mo->z);
	}
	return true;
}

bool FallingRock(mobj_t *mo)
{
	if (!mo->momx && !mo->momy && !mo->momz && OnGround(mo))
		mo->fuse = 35;
	P_MobjCheckWater(mo);
	// The water check can remove the rock, so its existence is tested afterwards.
	return !Gone(mo);
}

bool WanderingUFO(mobj_t *mo)
{
	if (!mo->spawnpoint || mo->fuse)
		return true;
	// After a turn for home the UFO flies on for three tics before the distance is tested again;
	// near home the counter stays at or below 0 and the test runs each tic.
	if (--mo->movecount > 0)
		return true;
	const fixed16_t hx = mo->spawnpoint->x * FRACUNIT, hy = mo->spawnpoint->y * FRACUNIT;
	if (R_PointToDist2(mo->x, mo->y, hx, hy) >= 840 * mapobjectscale)
	{
		mo->movecount = 3;
		const int32_t r = P_RandomRange(kUFOClass, 0, 90);
		// Folds 0 to 90 into a deviation between -45 and 44 degrees: 30 stays 30, 60 becomes -15,
		// 90 becomes -45. The UFO heads roughly home, not straight there.
		const int32_t deviation = r < 45 ? r : 45 - r;
		mo->angle = R_PointToAngle2(mo->x, mo->y, hx, hy) + static_cast<binangle_t>(deviation) * ANG1;
	}
	return true;
}

bool Propeller(mobj_t *mo)
{
	const binangle_t turn = FixedAngle(mo->info->speed);
	for (mobj_t *blade : ChainLinks(mo->hnext, &mobj_t::hnext))
	{
		blade->angle += turn;
		// The blades turn one unit away from the hub, whatever its scale, and keep their own
		// height.
		P_MoveOrigin(blade, mo->x + Cos(blade->angle), mo->y + Sin(blade->angle), blade->z);
	}
	if (!behave_hooks.sound_playing || !behave_hooks.sound_playing(mo, mo->info->seesound))
		Sound(mo, mo->info->seesound);
	return true;
}

// ------------------------------------------------------------------ frog

void RemoveChain(mobj_t *first, mobj_t *mobj_t::*next)
{
	// The links are collected before the first one is removed, so no link is read from a removed
	// object.
	for (mobj_t *link : ChainLinks(first, next))
		P_RemoveMobj(link);
}

// Also works with the tongue already gone: the link and both counters are cleared in any case,
// which makes the frog ready for a new attack.
void DropTongue(mobj_t *frog)
{
	mobj_t *tongue = frog->tracer;
	if (!Gone(tongue))
	{
		// The joints go first, as they can be reached only through the tongue.
		RemoveChain(tongue->hnext, &mobj_t::hnext);
		P_RemoveMobj(tongue);
	}
	P_SetTarget2(&frog->tracer, static_cast<mobj_t *>(nullptr));
	frog->movecount = frog->threshold = 0;
}

void PlaceTongueJoints(mobj_t *frog, mobj_t *tongue)
{
	std::vector<mobj_t *> joints = ChainLinks(tongue->hnext, &mobj_t::hnext);
	mobj_t *last = tongue;
	// Fills the chain up to its full number, which is normally work for the first call alone. If
	// spawning fails, the joints that exist are placed and the next call tries again.
	while (static_cast<int32_t>(joints.size()) < kTongueJoints)
	{
		mobj_t *joint = P_SpawnMobj(frog->x, frog->y, tongue->z, MT_FROGTONGUE_JOINT);
		if (Gone(joint))
			break;
		P_SetTarget2(&joint->target, frog);
		if (!joints.empty())
			last = joints.back();
		P_SetTarget2(&last->hnext, joint);
		joints.push_back(joint);
	}
	for (std::size_t i = 0; i < joints.size(); i++)
	{
		// Spreads the joints evenly between frog and tongue, with neither end taken: the first
		// lies at 1/12 of the way, the sixth at the middle.
		const fixed16_t f = static_cast<fixed16_t>((i + 1) * FRACUNIT / (kTongueJoints + 1));
		P_MoveOrigin(joints[i], frog->x + FixedMul(tongue->x - frog->x, f), frog->y + FixedMul(tongue->y - frog->y, f),
			frog->z + FixedMul(tongue->z - frog->z, f) + frog->height / 2);
	}
}

bool Frog(mobj_t *mo)
{
	if (mo->state == &states[S_FROGGER])
	{
		// Runs on each sitting tic, so a tongue left over from a broken attack does not remain.
		DropTongue(mo);
		if (--mo->reactiontime > 0)
			return true;
		if (mo->flags2 & MF2_AMBUSH)
		{
			mo->momz = P_MobjFlip(mo) * P_RandomRange(kCreatureClass, 12, 16) * mo->scale;
			Sound(mo, sfx_frogjump);
			return P_SetMobjState(mo, S_FROGGER_JUMP);
		}
		// P_SpawnMobjFromMobj scales its offsets by the frog's scale, so the height, which is
		// scaled already, is divided by it first.
		mobj_t *tongue = P_SpawnMobjFromMobj(mo, 0, 0, FixedDiv(mo->height / 2, std::max(mo->scale, 1)), MT_FROGTONGUE);
		if (!Gone(tongue))
		{
			P_SetTarget2(&tongue->target, mo);
			P_SetTarget2(&mo->tracer, tongue);
		}
		return P_SetMobjState(mo, S_FROGGER_ATTACK);
	}
	if (mo->state == &states[S_FROGGER_ATTACK])
	{
		mobj_t *tongue = mo->tracer;
		if (Gone(tongue))
			return P_SetMobjState(mo, S_FROGGER);
		// Both counters are 0 only at the start of an attack, so the sound comes once. The number
		// of steps made is in movecount; threshold is 0 on the way out and 1 on the way back.
		if (mo->movecount == 0 && mo->threshold == 0)
			Sound(mo, sfx_frogtongue);
		const fixed16_t step = 8 * mo->scale;
		if (mo->threshold == 0)
		{
			const fixed16_t nx = tongue->x + FixedMul(step, Cos(mo->angle)),
							ny = tongue->y + FixedMul(step, Sin(mo->angle));
			// The move may remove the tongue, so Gone is tested before its heights are read.
			const bool blocked = !P_TryMove(tongue, nx, ny, true, nullptr) || Gone(tongue) ||
				tongue->z <= tongue->floorz || tongue->z + tongue->height >= tongue->ceilingz;
			if (Gone(tongue))
				return P_SetMobjState(mo, S_FROGGER);
			// A blocked step is not counted, because the second test is skipped then; the way back
			// is as long as the steps that were counted.
			if (blocked || ++mo->movecount >= kTongueSteps)
				mo->threshold = 1;
		}
		else if (--mo->movecount <= 0)
		{
			DropTongue(mo);
			return P_SetMobjState(mo, S_FROGGER);
		}
		else
			P_MoveOrigin(tongue, tongue->x - FixedMul(step, Cos(mo->angle)), tongue->y - FixedMul(step, Sin(mo->angle)),
				tongue->z);
		PlaceTongueJoints(mo, tongue);
		return true;
	}
	// At take-off the frog still touches the ground but moves upwards; the test of the speed keeps
	// that from passing for a landing.
	if (mo->state == &states[S_FROGGER_JUMP] && P_IsObjectOnGround(mo) && mo->momz * P_MobjFlip(mo) <= 0)
	{
		mo->reactiontime = mo->info->reactiontime;
		return P_SetMobjState(mo, S_FROGGER);
	}
	return true;
}

// ------------------------------------------------------------------ snakes

bool IsBlueSnake(const mobj_t *mo)
{
	return mo->type == MT_BLUEROBRA || mo->type == MT_BLUEROBRA_HEAD || mo->type == MT_BLUEROBRA_JOINT;
}

bool SnakeBody(mobj_t *mo)
{
	if (mo->health <= 0)
		return true;
	const bool blue = IsBlueSnake(mo);
	// The height at which the head hovers, in units above the floor; 0 means not chosen yet. Blue
	// snakes take it from the map thing's angle, or 128 without one, others draw 64 to 192.
	if (mo->extravalue2 == 0)
		mo->extravalue2 = blue ? (mo->spawnpoint ? mo->spawnpoint->angle : 128)
							   : P_RandomRange(kCreatureClass, 64, 192);
	if (!Gone(mo->tracer))
		return true;
	// Reached only without a head, so the wait starts to run when the head is lost, though it was
	// loaded when that head was made.
	if (--mo->reactiontime > 0)
		return true;
	mobj_t *head = P_SpawnMobjFromMobj(mo, 0, 0, 0, blue ? MT_BLUEROBRA_HEAD : MT_ROBRA_HEAD);
	if (Gone(head))
	{
		mo->reactiontime = 20 * std::max(mo->info->reactiontime, 1);
		return true;
	}
	P_SetTarget2(&head->target, mo->target);
	// Body and head hold each other in their tracers: the body sees when to grow a new head, the
	// head when its body is gone.
	P_SetTarget2(&head->tracer, mo);
	head->extravalue2 = mo->extravalue2;
	if (!blue)
		head->angle = mo->angle;
	P_SetTarget2(&mo->tracer, head);
	mo->reactiontime = 20 * std::max(mo->info->reactiontime, 1);
	return true;
}

void SnakeJoints(mobj_t *head)
{
	const mobjtype_t type = IsBlueSnake(head) ? MT_BLUEROBRA_JOINT : MT_ROBRA_JOINT;
	const fixed16_t spacing = std::max(32 * head->scale, 1);
	// One joint for each full spacing below the head: at scale 1 and 200 units up, 200 / 32 gives
	// 6. A head below the floor gets none, and 256 is the limit.
	const int32_t want = std::clamp((head->z - head->floorz) / spacing, 0, 256);
	std::vector<mobj_t *> joints = ChainLinks(head->hnext, &mobj_t::hnext);
	while (static_cast<int32_t>(joints.size()) > want)
	{
		mobj_t *last = joints.back();
		joints.pop_back();
		// The last link is cut before its joint is removed, so the chain never ends in a removed
		// object.
		P_SetTarget2(&(joints.empty() ? head : joints.back())->hnext, static_cast<mobj_t *>(nullptr));
		P_RemoveMobj(last);
	}
	while (static_cast<int32_t>(joints.size()) < want)
	{
		mobj_t *joint = P_SpawnMobjFromMobj(head, 0, 0, 0, type);
		if (Gone(joint))
			break;
		P_SetScale(joint, 7 * head->scale / 8);
		joint->destscale = joint->scale;
		P_SetTarget2(&joint->target, head);
		P_SetTarget2(&(joints.empty() ? head : joints.back())->hnext, joint);
		joints.push_back(joint);
	}
	for (std::size_t i = 0; i < joints.size(); i++)
	{
		// The joints hang straight below the head, the first one spacing down; they spin with its
		// vertical speed, and backwards when it sinks.
		P_MoveOrigin(joints[i], head->x, head->y, head->z - static_cast<fixed16_t>(i + 1) * spacing);
		joints[i]->angle += static_cast<binangle_t>(head->momz) * 64u;
	}
}

bool SnakeHead(mobj_t *mo)
{
	// A head belongs to its body, as a joint to its head: one without a live body (placed alone, or by an item
	// pattern) goes, so a map cannot raise columns of joints that nothing holds.
	if (Gone(mo->tracer))
		return Remove(mo);
	if (leveltime % 10 == 0)
	{
		mobj_t *dust = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_BBZDUST);
		if (!Gone(dust))
		{
			P_SetScale(dust, mo->scale / 2);
			dust->destscale = dust->scale;
			P_InstaThrust(dust, static_cast<binangle_t>(P_RandomKey(kCreatureClass, 360)) * ANG1,
				std::abs(mo->momz) / 2);
		}
		if (std::abs(mo->momz) > 2 * FRACUNIT)
			Sound(mo, sfx_snakedust);
	}
	// The speed is changed towards this height and not set to it, so the head overshoots and
	// swings up and down around it.
	const fixed16_t goal = mo->floorz + mo->extravalue2 * FRACUNIT;
	const fixed16_t speed = mo->info->speed;
	if (mo->z < goal)
	{
		mo->momz += speed;
		if (mo->momz > 0 && mo->z > goal + 64 * FRACUNIT)
			mo->momz /= 2;
	}
	else
	{
		mo->momz -= speed;
		// Brakes the fall near the floor. This branch needs a height at or above the goal, so it
		// matters for goals less than 72 units up.
		if (mo->momz < 0 && mo->z - mo->floorz < 72 * FRACUNIT)
			mo->momz /= 2;
	}
	SnakeJoints(mo);
	return true;
}

bool SnakeJoint(mobj_t *mo)
{
	// A joint ends itself once its head is gone, so nobody has to walk the chain when a snake
	// loses its head.
	if (Gone(mo->target))
		return Remove(mo);
	return true;
}

// ------------------------------------------------------------------ moving prison capsule

mobj_t *NextCapsuleWaypoint(mobj_t *mo, const mobj_t *at)
{
	// A negative cvmem means travelling backwards along the sequence.
	const bool backward = mo->cvmem < 0;
	mobj_t *next = backward ? P_GetPreviousTubeWaypoint(at, false) : P_GetNextTubeWaypoint(at, false);
	if (next)
		return next;
	// At the end of the path an ambush capsule turns round and goes back the way it came; others
	// start again from the opposite end. A sequence of one has no way back either, and the ambush
	// capsule then gets null.
	if (mo->flags2 & MF2_AMBUSH)
	{
		mo->cvmem = backward ? 1 : -1;
		return backward ? P_GetNextTubeWaypoint(at, false) : P_GetPreviousTubeWaypoint(at, false);
	}
	return backward ? P_GetLastTubeWaypoint(mo->lastlook) : P_GetFirstTubeWaypoint(mo->lastlook);
}

bool PrisonCapsule(mobj_t *mo)
{
	const bool floating = mo->extravalue1 != 0;
	// Bobs by at most half a unit per tic over about 50 tics. While it follows a path, this is
	// replaced by the climb towards the waypoint.
	if (floating)
		mo->momz = P_MobjFlip(mo) * (Sin(static_cast<binangle_t>(leveltime * 86471490u)) / 2);
	mobj_t *waypoint = mo->target;
	if (Gone(waypoint))
		return true;
	fixed16_t speed = mo->movefactor;
	// A sequence of one waypoint answers itself: the loop ends when the speed is spent.
	for (int32_t hops = 0; hops < 64; hops++)
	{
		// A capsule that does not float ignores the height of the waypoints.
		const fixed16_t dx = waypoint->x - mo->x, dy = waypoint->y - mo->y, dz = floating ? waypoint->z - mo->z : 0;
		// At least 1, so a capsule exactly on its waypoint does not divide by zero below.
		const fixed16_t dist = std::max<fixed16_t>(FixedHypot(FixedHypot(dx, dy), dz), 1);
		if (dist >= speed)
		{
			mo->momx = FixedMul(FixedDiv(dx, dist), speed);
			mo->momy = FixedMul(FixedDiv(dy, dist), speed);
			if (floating)
				mo->momz = FixedMul(FixedDiv(dz, dist), speed);
			return true;
		}
		// The waypoint is closer than one tic's travel, so the capsule is put there and spends the
		// rest on the next stretch: with speed 10 and 4 to go, 6 remain. This keeps the pace even
		// round corners.
		P_MoveOrigin(mo, waypoint->x, waypoint->y, floating ? waypoint->z : mo->z);
		mo->momx = mo->momy = 0;
		speed -= dist;
		mobj_t *next = NextCapsuleWaypoint(mo, waypoint);
		if (!next)
		{
			CONS_Alert(ALERT_WARNING, "Moving capsule could not find next waypoint! (seq: %d)\n", mo->lastlook);
			// Dropping the target ends the search, so the warning appears once and the capsule
			// stays at the last waypoint.
			P_SetTarget2(&mo->target, static_cast<mobj_t *>(nullptr));
			return true;
		}
		P_SetTarget2(&mo->target, next);
		mo->movecount = next->health;
		waypoint = next;
		if (speed <= 0)
			break;
	}
	return true;
}

} // namespace

bool P_CourseObjectThink(mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_EMBLEM: return Medal(mo);
	case MT_ANCIENTSHRINE: return AncientShrine(mo);
	case MT_PRISONBLZDROP: return PrisonDrop(mo);
	case MT_BALLOON: return Balloon(mo);
	case MT_SIGN: return Sign(mo);
	case MT_WALLSPIKEBASE: return WallSpikeBase(mo);
	case MT_FLAME: return Flame(mo);
	case MT_WAVINGFLAG1:
	case MT_WAVINGFLAG2: return WavingFlag(mo);
	case MT_SMASHINGSPIKEBALL: return SmashingSpikeBall(mo);
	case MT_ALTVIEWMAN: return AltViewMan(mo);
	case MT_FALLINGROCK: return FallingRock(mo);
	case MT_CDUFO: return WanderingUFO(mo);
	case MT_EZZPROPELLER: return Propeller(mo);
	case MT_FROGGER: return Frog(mo);
	case MT_ROBRA:
	case MT_BLUEROBRA: return SnakeBody(mo);
	case MT_ROBRA_HEAD:
	case MT_BLUEROBRA_HEAD: return SnakeHead(mo);
	case MT_ROBRA_JOINT:
	case MT_BLUEROBRA_JOINT: return SnakeJoint(mo);
	case MT_BATTLECAPSULE: return PrisonCapsule(mo);
	default: return true;
	}
}
