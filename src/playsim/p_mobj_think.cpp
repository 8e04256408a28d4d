// The object thinker: the fixed order of one object's tic, the scenery cases,
// the dead and boss thinkers and the overlay pass.
#include "playsim/p_mobj_think.h"

#include <algorithm>

#include "lua/lua_script.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_target.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_maputl.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Runs one tic of a map object in a fixed order. P_MobjThinker drops stale references, counts
// hit-lag, clears per-tic flags, fires sector triggers and scales, then hands scenery to
// RunScenery and the rest to RunObject. RunScenery picks a case by type, and its Scenery result
// tells whether P_SceneryThinker follows. RunObject runs the pushable, boss, living or dead
// behaviour, then fuse, movement, crushing and state. Many steps can remove the object, so results
// and Gone tests guard what follows. Overlays queue themselves with P_AddOverlay in their own tic;
// P_RunOverlays places the queue on the targets and empties it.
think_hooks_t think_hooks = {};

namespace
{

// These bits describe a single tic. P_MobjThinker clears them after RunHitlag, because RunHitlag
// still reads MFE_DAMAGEHITLAG on the tic the count reaches 0. A frozen object returns before the
// clearing and so keeps them.
constexpr uint16_t kClearedEachTic = MFE_PUSHED | MFE_SPRUNG | MFE_JUSTBOUNCEDWALL | MFE_DAMAGEHITLAG |
	MFE_SLOPELAUNCHED;
// The random streams of the decorations.
constexpr randclass_t kSplashClass = 3, kDebrisClass = 14, kCapsuleBoomClass = 17, kBoomClass = 19, kSmolderClass = 20;
// The sector special flag of the UDMF key "deleteitems".
constexpr uint32_t kDeleteItemsFlag = 0x100;

bool Gone(const mobj_t *mobj)
{
	return P_MobjWasRemoved(mobj);
}

// Does nothing when no sound hook is installed or the number is 0 or less, so callers can pass a
// table entry without testing it first.
void StartSound(const mobj_t *origin, int32_t sfx)
{
	if (mobj_hooks.start_sound && sfx > 0)
		mobj_hooks.start_sound(origin, sfx);
}

void ToggleDontDraw(mobj_t *mobj)
{
	mobj->renderflags ^= RF_DONTDRAW;
}

// Runs first in the tic, even for objects that then skip thinking. A pointer to a removed object
// becomes null through P_SetTarget2, which gives up the reference as well as the slot, so the
// steps after it can read null as "no partner". A further object pointer in mobj_t has to join
// this list to be covered.
void ClearStaleReferences(mobj_t *mobj)
{
	for (mobj_t **slot :
		{&mobj->target, &mobj->tracer, &mobj->hnext, &mobj->hprev, &mobj->trackernext, &mobj->punt_ref, &mobj->owner})
		if (*slot && Gone(*slot))
			P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

bool SkipsThinking(const mobj_t *mobj)
{
	if (mobj->flags & MF_NOTHINK)
		return true;
	if (!(mobj->flags & MF_BOSS))
		return false;
	// The boss number selects a bit of bossdisabled: number 3 tests 1 << 3 = 8. The unsigned cast
	// turns a negative number into a huge one, so the single test against 16 rejects both ends and
	// keeps the shift in range.
	const uint32_t boss = static_cast<uint32_t>(mobj->args[0]);
	return boss < 16 && (bossdisabled & (1u << boss));
}

// One tic of hit-lag: the object is held (bit 15) while the count runs.
void RunHitlag(mobj_t *mobj)
{
	player_t *player = mobj->player;
	// A player stops only for the part of the count above nullhitlag: with hitlag 5 and nullhitlag
	// 2 there are three held tics, and the count then rests at 2. An object without a player runs
	// down to 0.
	const int32_t free = player ? player->nullhitlag : 0;
	if (mobj->hitlag <= free)
		return;
	// The bit goes on before the decrement, so a count of 1 still holds the object for this whole
	// tic. P_MobjThinker wiped the bit just before this call, so it stays off once the count has
	// run out.
	mobj->eflags |= MFE_HITLAGPAUSE;
	mobj->hitlag--;
	if (player && player->fakeskinflicker > 0)
	{
		ClearFakePlayerSkin(player);
		if (player->fakeskinflicker & 1)
			mobj->renderflags |= RF_DONTDRAW;
		else
			mobj->renderflags &= ~RF_DONTDRAW;
		player->fakeskinflicker--;
	}
	// Tested after the decrement, so the stretch to five times the height comes when two tics of
	// the hit are left.
	if (mobj->type == MT_DROPTARGET && mobj->reactiontime > 0 && mobj->hitlag == 2)
	{
		mobj->spritexscale = FRACUNIT;
		mobj->spriteyscale = 5 * FRACUNIT;
	}
	// The consequences of a hit wait for the end of the hold. Ringburst is set back to 0 once
	// spent, so the same hit cannot burst rings again.
	if (player && mobj->hitlag == 0 && (mobj->eflags & MFE_DAMAGEHITLAG))
	{
		if (player->ringburst)
		{
			P_PlayRinglossSound(mobj);
			P_PlayerRingBurst(player, player->ringburst);
			player->ringburst = 0;
		}
		if (think_hooks.directional_influence)
			think_hooks.directional_influence(player);
	}
}

// Grows or shrinks toward destscale; false when the object shrank away.
bool ScaleTowardDest(mobj_t *mobj)
{
	if (mobj->scale == mobj->destscale)
		return true;
	// The contacts are read before P_SetScale changes the height. In the air the object grows
	// around its middle, a flipped one on the ceiling keeps its top, and the others keep their
	// feet. Growing from height 40 to 48 lowers z by 4 in the air and by 8 on the ceiling.
	const bool onfloor = mobj->z <= mobj->floorz, onceiling = mobj->z + mobj->height >= mobj->ceilingz;
	const bool airborne = (mobj->flags & MF_NOCLIPHEIGHT) || (!onfloor && !onceiling);
	const fixed16_t oldheight = mobj->height;
	// The difference is taken in 64 bits, since two 32-bit scales can lie further apart than 32
	// bits hold. From scale 100 to 130 at scalespeed 20 the steps are 120 and then 130: the last
	// one lands exactly on destscale, so the equality tests can end the scaling.
	const int64_t distance = static_cast<int64_t>(mobj->destscale) - mobj->scale;
	fixed16_t next = mobj->destscale;
	if ((distance < 0 ? -distance : distance) >= mobj->scalespeed)
		next = distance < 0 ? mobj->scale - mobj->scalespeed : mobj->scale + mobj->scalespeed;
	P_SetScale(mobj, next);
	if (airborne)
		mobj->z -= (mobj->height - oldheight) / 2;
	else if ((mobj->eflags & MFE_VERTICALFLIP) && onceiling)
		mobj->z += oldheight - mobj->height;
	if (mobj->scale != mobj->destscale)
		return true;
	if (mobj->player)
	{
		if (mobj->scale <= FRACUNIT)
			mobj->renderflags |= RF_DONTDRAW;
		return true;
	}
	// A player's object has returned above, so shrinking to 0 removes just objects without a
	// player.
	if (mobj->scale != 0)
		return true;
	P_RemoveMobj(mobj);
	return false;
}

// The fake shadow and the fading ghost, before everything else; false when removed.
bool EarlyTypes(mobj_t *mobj)
{
	if (mobj->type == MT_FAKESHADOW)
	{
		// Cleared here and set again below if the tracer is hidden, so the shadow appears and
		// vanishes with the object it follows.
		mobj->renderflags &= ~RF_DONTDRAW;
		mobj_t *tracer = mobj->tracer;
		if (Gone(tracer))
		{
			P_RemoveMobj(mobj);
			return false;
		}
		// The shadow hangs below its tracer by threshold times mapobjectscale. The Gone test at
		// the end of this branch covers a removal during the move.
		P_MoveOrigin(mobj, tracer->x, tracer->y, tracer->z - FixedMul(mapobjectscale, mobj->threshold));
		mobj->angle = tracer->angle;
		mobj->frame = tracer->frame & ~FF_FULLBRIGHT;
		if (tracer->renderflags & RF_DONTDRAW)
			mobj->renderflags |= RF_DONTDRAW;
		return !Gone(mobj);
	}
	if (mobj->type != MT_GHOST || mobj->fuse <= 0)
		return true;
	if (mobj->extravalue1 <= 0)
	{
		// The ghost fades as its fuse runs down: a fuse of 8 gives n = 4 and level 5, or with
		// MF2_BOSSNOTRAP n = 5 and level 4. The level is only ever raised, so a ghost that began
		// more transparent keeps its own level until the fade catches up.
		const int32_t n = (mobj->flags2 & MF2_BOSSNOTRAP) ? mobj->fuse * 2 / 3 : mobj->fuse / 2;
		const int32_t level = static_cast<int32_t>((mobj->renderflags & RF_TRANSMASK) >> RF_TRANSSHIFT);
		if (9 - n > level)
			mobj->renderflags = (mobj->renderflags & ~RF_TRANSMASK) | (static_cast<uint32_t>(9 - n) << RF_TRANSSHIFT);
	}
	else if (mobj->extravalue2 >= 2)
	{
		// Draw bits set on the tracer are left out, so the blinking does not touch them. With
		// extravalue2 at 2 the ghost toggles on each tic; above 2 it shows just on the tic whose
		// fuse equals extravalue2.
		const uint32_t bits = RF_DONTDRAW & ~(Gone(mobj->tracer) ? 0 : mobj->tracer->renderflags);
		if (mobj->extravalue2 == 2)
			mobj->renderflags ^= bits;
		else if (mobj->fuse == mobj->extravalue2)
			mobj->renderflags &= ~bits;
		else
			mobj->renderflags |= bits;
	}
	return true;
}

// A running fuse of a scenery object or an overlay: counts down and, at 0,
// removes the object unless the fuse hook keeps it. False when removed.
bool SceneryFuse(mobj_t *mobj)
{
	// The first test keeps an object without a fuse from counting below 0. A fuse of 1 becomes 0
	// here and ends the object in this same tic.
	if (!mobj->fuse || --mobj->fuse)
		return true;
	// A true answer of the hook keeps the object, but the hook may have removed it itself, so the
	// result comes from Gone and not from the answer.
	if (LUA_HookMobj(mobj, MobjFuse) || Gone(mobj))
		return !Gone(mobj);
	P_RemoveMobj(mobj);
	return false;
}

// Answers whether the object is still there, so that a caller can go on with it straight after the
// call.
bool RemoveWhen(mobj_t *mobj, bool condition)
{
	if (condition)
		P_RemoveMobj(mobj);
	return !condition;
}

bool IsPlayersObject(const mobj_t *mo)
{
	return !Gone(mo) && mo->player;
}

// ------------------------------------------------------------------ scenery cases

// What a scenery case leaves for the rest of the tic.
enum class Scenery
{
	Thinker, // the scenery thinker follows
	Ends,    // the turn ends
};

Scenery WaterDrop(mobj_t *mobj)
{
	P_SceneryCheckWater(mobj);
	// Health doubles as the mark of a drop that has already splashed. It goes to 0 before the
	// state change, so the splash does not repeat on later tics while the drop lies at the floor
	// or the water line.
	if ((mobj->z <= mobj->floorz || mobj->z <= mobj->watertop) && mobj->health > 0)
	{
		mobj->health = 0;
		P_SetMobjState(mobj, mobj->info->deathstate);
		// Add-on rows may give no splash sounds: the draw still takes a count of at least one.
		const int32_t splashes = mobj->info->mass > 1 ? mobj->info->mass : 1;
		// The splash sounds follow deathsound in a row, and mass is their count: with 8 the draw
		// gives deathsound + 0 to deathsound + 7.
		const int32_t sfx = mobj->info->deathsound + P_RandomKey(kSplashClass, splashes);
		if (!Gone(mobj))
			StartSound(mobj, sfx);
	}
	return Scenery::Ends;
}

// Keeps the tracer hopping: on touching its floor, or its ceiling when the centre is flipped, it
// gets a speed of 7 units away from that plane. Both flags must be set on the centre, which is why
// the masked value is compared with the full pair and not just with 0.
void CreatureCentre(mobj_t *mobj)
{
	mobj_t *tracer = mobj->tracer;
	if (Gone(tracer) || (mobj->flags & (MF_NOCLIPTHING | MF_GRENADEBOUNCE)) != (MF_NOCLIPTHING | MF_GRENADEBOUNCE))
		return;
	const bool flip = mobj->flags2 & MF2_OBJECTFLIP;
	if (flip ? tracer->z + tracer->height >= tracer->ceilingz : tracer->z <= tracer->floorz)
		tracer->momz = (flip ? -7 : 7) * FRACUNIT;
}

Scenery Bubble(mobj_t *mobj)
{
	P_SceneryCheckWater(mobj);
	const bool flip = mobj->eflags & MFE_VERTICALFLIP;
	const bool touching = flip ? mobj->z <= mobj->floorz : mobj->z + mobj->height >= mobj->ceilingz;
	// Counted before the test below, so the fuse runs whatever else that test finds. A bubble with
	// a fuse of 0 does not expire this way.
	const bool expired = mobj->fuse && --mobj->fuse <= 0;
	if (!(mobj->eflags & MFE_UNDERWATER) || touching || P_CheckDeathPitCollide(mobj) || expired)
	{
		P_RemoveMobj(mobj);
		return Scenery::Ends;
	}
	// Sideways speed loses a 64th per tic. The division drops the remainder, so a momentum below
	// 64 fixed-point steps no longer changes.
	mobj->momx -= mobj->momx / 64;
	mobj->momy -= mobj->momy / 64;
	return Scenery::Thinker;
}

// The fuse is a clock that runs both ways. With movecount 0 it counts down; on reaching 1 it is
// set to 2 and movecount to 1, and from then on it counts up. The tic that starts with a fuse of
// 32 removes the hoop. P_MoveHoop runs on tics with a fuse of 2 or more and may end the hoop,
// hence the Gone test after it.
Scenery Hoop(mobj_t *mobj)
{
	if (mobj->fuse == 1)
	{
		mobj->fuse = 2;
		mobj->movecount = 1;
		return Scenery::Ends;
	}
	if (mobj->fuse >= 2)
		P_MoveHoop(mobj);
	if (Gone(mobj))
		return Scenery::Ends;
	if (mobj->movecount == 0)
	{
		mobj->fuse--;
		return Scenery::Ends;
	}
	const int32_t old = mobj->fuse++;
	if (old >= 32)
		P_RemoveMobj(mobj);
	return Scenery::Ends;
}

Scenery Overlay(mobj_t *mobj)
{
	mobj_t *target = mobj->target;
	// A target removed before this tic was already set to null by ClearStaleReferences, so this
	// test covers both a missing and a removed one.
	if (!target)
	{
		P_RemoveMobj(mobj);
		return Scenery::Ends;
	}
	if (!SceneryFuse(mobj))
		return Scenery::Ends;
	// Queued before the hit-lag test, so the overlay of a paused target is still placed on it by
	// P_RunOverlays.
	P_AddOverlay(mobj);
	if (target->hitlag)
		return Scenery::Ends;
	if (target->type != MT_FLOATINGITEM)
		return Scenery::Thinker;
	if (target->momz * P_MobjFlip(target) > 0)
	{
		P_SpawnGhostMobj(mobj);
		P_SpawnGhostMobj(target);
	}
	target->colorized = 0;
	target->renderflags &= ~RF_TRANS40;
	mobj->renderflags &= ~RF_TRANS40;
	// Below 35 just the even values of extravalue1 colour the item, so it blinks as the value
	// changes: 34 is coloured, 33 is plain. From 35 up it stays coloured, and 0 leaves it plain.
	// The looks are reset above, so nothing lingers from the previous tic.
	if (target->extravalue1 != 0 && !((target->extravalue1 & 1) && target->extravalue1 < 35))
	{
		target->colorized = 1;
		const bool split = think_hooks.split_screen && think_hooks.split_screen();
		if (!split && IsPlayersObject(target->tracer) && !P_IsDisplayPlayer(target->tracer->player))
		{
			target->renderflags |= RF_TRANS40;
			mobj->renderflags |= RF_TRANS40;
		}
	}
	return Scenery::Thinker;
}

Scenery Smoldering(mobj_t *mobj)
{
	if (leveltime & 1)
		return Scenery::Thinker;
	// The draws are separate statements because C++ does not fix the order in which function
	// arguments are evaluated. Drawn inside the spawn call, the same random stream could hand its
	// values to different axes on different builds.
	const fixed16_t x = P_RandomRange(kSmolderClass, -35, 35) * mobj->scale;
	const fixed16_t y = P_RandomRange(kSmolderClass, -35, 35) * mobj->scale;
	const fixed16_t z = P_RandomRange(kSmolderClass, 0, 70) * mobj->scale;
	mobj_t *smoke = P_SpawnMobj(mobj->x + x, mobj->y + y, mobj->z + z, MT_SMOKE);
	if (Gone(smoke))
		return Scenery::Thinker;
	P_SetMobjState(smoke, S_OPAQUESMOKE1);
	if (Gone(smoke))
		return Scenery::Thinker;
	if (think_hooks.match_extra_flags)
		think_hooks.match_extra_flags(smoke, mobj);
	P_SetScale(smoke, mobj->scale * 2);
	smoke->destscale = mobj->scale * 6;
	smoke->momz = P_MobjFlip(mobj) * P_RandomRange(kSmolderClass, 4, 9) * mobj->scale;
	return Scenery::Thinker;
}

Scenery BoomParticle(mobj_t *mobj)
{
	const fixed16_t x = P_RandomRange(kBoomClass, -16, 16) * mobj->scale;
	const fixed16_t y = P_RandomRange(kBoomClass, -16, 16) * mobj->scale;
	const fixed16_t z = P_MobjFlip(mobj) * P_RandomRange(kBoomClass, 0, 32) * mobj->scale;
	// Odd and even tics alternate between smoke and a small explosion. The explosion starts at
	// half the particle's scale and grows to full; the smoke starts at full and grows to double.
	const bool even = !(leveltime & 1);
	mobj_t *puff = P_SpawnMobj(mobj->x + x, mobj->y + y, mobj->z + z, even ? MT_BOSSEXPLODE : MT_SMOKE);
	if (!Gone(puff))
		P_SetMobjState(puff, even ? S_QUICKBOOM1 : S_OPAQUESMOKE1);
	if (!Gone(puff))
	{
		P_SetScale(puff, even ? mobj->scale / 2 : mobj->scale);
		puff->destscale = even ? mobj->scale : mobj->scale * 2;
		if (even)
			puff->color = mobj->color;
		if (think_hooks.match_extra_flags)
			think_hooks.match_extra_flags(puff, mobj);
	}
	// From 35 tics left the particle shrinks. The goal is a hundredth of its current scale, taken
	// anew each tic, and ScaleTowardDest closes in on it by scalespeed.
	if (mobj->tics <= 35)
		mobj->destscale = mobj->scale / 100;
	return Scenery::Thinker;
}

// A held item follows its holder while it lives; dead, it lies until it lands.
Scenery HeldItem(mobj_t *mobj)
{
	bool remove;
	if (mobj->health > 0)
	{
		const mobj_t *holder = mobj->target;
		remove = !IsPlayersObject(holder) || holder->health <= 0 || holder->player->spectator;
	}
	else
		remove = P_IsObjectOnGround(mobj);
	// RemoveWhen answers true for an item that stays, so P_SceneryThinker follows just for a kept
	// one. A death pit takes the item whether it is held or already dead.
	if (RemoveWhen(mobj, remove || P_CheckDeathPitCollide(mobj)))
		return Scenery::Thinker;
	return Scenery::Ends;
}

bool IsMaceCentre(mobjtype_t type)
{
	return type == MT_MACEPOINT || type == MT_CHAINMACEPOINT || type == MT_CHAINPOINT || type == MT_FIREBARPOINT ||
		type == MT_CUSTOMMACEPOINT;
}

bool IsCreatureCentre(mobjtype_t type)
{
	return (type >= MT_PIPPIT_01_CENTER && type <= MT_PIPPIT_16_CENTER) || type == MT_SECRETPIPPIT_01_CENTER ||
		type == MT_SECRETPIPPIT_02_CENTER;
}

bool IsHeldItem(mobjtype_t type)
{
	switch (type)
	{
	case MT_BOLZANITEM_SHIELD:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU_SHIELD:
	case MT_SSMINE:
	case MT_SINK_SHIELD: return true;
	default: return false;
	}
}

// Scenery routines that are the object's whole tic.
Scenery OwnRoutineOnly(mobj_t *mobj)
{
	// The types here have to match the case group in SceneryCase that leads here. One listed there
	// but not here would end its tic without running a routine.
	switch (mobj->type)
	{
	case MT_OBRUBALL:
	case MT_AIROBRUBALL: Obj_ObruBallThink(mobj); break;
	case MT_PATROLOBRUBALL: Obj_PatrolObruBallThink(mobj); break;
	case MT_BOX_SIDE: Obj_BoxSideThink(mobj); break;
	case MT_SPEAR: Obj_SpearThink(mobj); break;
	case MT_BETA_EMITTER: Obj_FuelCanisterEmitterThink(mobj); break;
	case MT_BETA_PARTICLE_VISUAL: Obj_FuelCanisterVisualThink(mobj); break;
	case MT_EMFAUCET: Obj_EMZFaucetThink(mobj); break;
	case MT_EMRAINGEN: Obj_EMZRainGenerator(mobj); break;
	case MT_SSCANDLE: Obj_SSCandleMobjThink(mobj); break;
	case MT_SS_HOLOGRAM_ROTATOR: Obj_SSHologramRotatorMobjThink(mobj); break;
	case MT_SS_COIN: Obj_SSCoinMobjThink(mobj); break;
	case MT_SS_GOBLET: Obj_SSGobletMobjThink(mobj); break;
	case MT_IPULLUP: Obj_PulleyThink(mobj); break;
	case MT_SCRIPT_THING: Obj_TalkPointThink(mobj); break;
	case MT_SCRIPT_THING_ORB: Obj_TalkPointOrbThink(mobj); break;
	default: break;
	}
	return Scenery::Ends;
}

// A false answer of the routine ends the tic.
Scenery ThinkerUnless(bool answer)
{
	return answer ? Scenery::Thinker : Scenery::Ends;
}
Scenery ThinkerWhileAlive(const mobj_t *mobj)
{
	return ThinkerUnless(!Gone(mobj));
}

Scenery BattleBumperDebris(mobj_t *mobj)
{
	if (mobj->state == &states[S_BATTLEBUMPER_EXDEBRIS2])
		ToggleDontDraw(mobj);
	return Scenery::Thinker;
}

Scenery SpikedTarget(mobj_t *mobj)
{
	// The marker shows where its blob will come down: it goes once the blob has landed (or went).
	const mobj_t *target = mobj->target;
	// The comparison with P_MobjThinker also drops the marker when its target no longer runs as an
	// ordinary object. RemoveWhen answers false after a removal, so the marker turns just while it
	// stays.
	if (RemoveWhen(mobj,
			Gone(target) || target->thinker.function != P_MobjThinker || target->health <= 0 ||
				target->z == target->floorz))
		mobj->angle += ANG2;
	return Scenery::Thinker;
}

// Moves a capsule piece toward its place on the capsule (by momentum).
void PlaceCapsulePiece(mobj_t *piece)
{
	const mobj_t *capsule = piece->target;
	if (Gone(capsule))
		return;
	fixed16_t x = capsule->x, y = capsule->y, z = capsule->z;
	// f is the direction in which the height offsets grow. When the capsule is flipped in one of
	// the two ways below, f is -1 and z starts from its top, so the top piece sits 80 scaled units
	// below that point instead of 80 above the base.
	int32_t f = 1;
	if (capsule->eflags & MFE_VERTICALFLIP)
	{
		f = -1;
		z += capsule->height;
	}
	if (capsule->extravalue1)
	{
		f = -f;
		z += capsule->height;
	}
	piece->scale = capsule->scale;
	piece->destscale = capsule->destscale;
	piece->scalespeed = capsule->scalespeed;
	piece->extravalue2 = capsule->extravalue1;
	piece->flags2 = (piece->flags2 & ~MF2_OBJECTFLIP) | (capsule->flags2 & MF2_OBJECTFLIP);
	const fixed16_t scale = capsule->scale;
	const state_t *st = piece->state;
	if (st == &states[S_BATTLECAPSULE_SIDE1] || st == &states[S_BATTLECAPSULE_SIDE2])
	{
		// The side pieces stand around the capsule in steps of 45 degrees by their extravalue1:
		// number 3 is at 135 degrees and faces 225, a quarter turn further.
		const binangle_t a = static_cast<binangle_t>(piece->extravalue1) * (ANGLE_90 / 2);
		x += P_ReturnThrustX(piece, a, FixedMul(0x39F16B, scale));
		y += P_ReturnThrustY(piece, a, FixedMul(0x39F16B, scale));
		z += 12 * f * scale;
		piece->angle = a + ANGLE_90;
	}
	else if (st == &states[S_BATTLECAPSULE_TOP])
		z += 80 * f * scale;
	else if (st == &states[S_BATTLECAPSULE_BUTTON])
		z += 120 * f * scale;
	else if (st == &states[S_BATTLECAPSULE_SUPPORT] || st == &states[S_BATTLECAPSULE_SUPPORTFLY] ||
		st == &states[S_KARMAWHEEL])
	{
		// extravalue1 picks a corner: 0 is (36, 36), 1 is (-36, 36), 2 is (36, -36) and 3 is (-36,
		// -36), in units of the capsule's scale.
		x += (piece->extravalue1 & 1 ? -36 : 36) * scale;
		y += (piece->extravalue1 >= 2 ? -36 : 36) * scale;
	}
	// The gap to the wanted place becomes momentum, and x, y and z stay as they are. The move
	// itself is left to the P_SceneryThinker call that follows CapsulePiece.
	piece->momx = x - piece->x;
	piece->momy = y - piece->y;
	piece->momz = z - piece->z;
}

// The colour a bumper shows: its target's, or that of the player it was taken from while that one still plays.
uint16_t BumperColor(const mobj_t *bumper, const mobj_t *target)
{
	const mobj_t *from = bumper->tracer;
	if (IsPlayersObject(from) && from->health > 0 && !from->player->spectator)
		return from->color;
	return target->color;
}

// Holds a 64-bit result at the ends of the 32-bit range: twice 0x60000000 becomes INT32_MAX and
// does not wrap to a negative scale. Callers have to widen before they multiply, as with 2ll, or
// the product overflows before it gets here.
fixed16_t ToFixed(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

constexpr int32_t sfx_bumper_popped = 664;

// The ten pieces a bumper's last crystal bursts into.
void BurstBumper(mobj_t *bumper)
{
	for (int32_t i = 0; i < 10; i++)
	{
		const fixed16_t x = P_RandomRange(kDebrisClass, -64, 64) * FRACUNIT;
		const fixed16_t y = P_RandomRange(kDebrisClass, -64, 64) * FRACUNIT;
		const fixed16_t z = P_RandomRange(kDebrisClass, -64, 64) * FRACUNIT;
		mobj_t *debris = P_SpawnMobjFromMobj(bumper, x, y, z, MT_BATTLEBUMPER_DEBRIS);
		if (!Gone(debris))
			debris->destscale = ToFixed(2ll * debris->destscale);
	}
}

// A popped bumper breaks up step by step as its fuse runs out: its crystal and the shell around it (its tracer)
// through three stages, the last bursting into debris. A bumper that burst goes with its shell.
void PoppedBumperThink(mobj_t *bumper)
{
	if (!(behave_hooks.sound_playing && behave_hooks.sound_playing(bumper, sfx_bumper_popped)))
		StartSound(bumper, sfx_bumper_popped);
	// A fuse of 0 or less leaves the bumper as it is. Otherwise the break-up advances just on the
	// tic the count reaches 0.
	if (bumper->fuse <= 0 || --bumper->fuse > 0)
		return;
	struct Step
	{
		int32_t crystal, shell, fuse;
	};
	const int32_t state = bumper->state ? static_cast<int32_t>(bumper->state - states) : S_NULL;
	// The three stages last 12, 24 and 32 tics, 68 together, and the shadow doubles at each,
	// ending 8 times as large. A state outside the chain, which includes the last crystal
	// S_BATTLEBUMPER_EXCRYSTALC1, goes straight to the burst.
	Step step{};
	if (state == S_BATTLEBUMPER1)
		step = {S_BATTLEBUMPER_EXCRYSTALA1, S_BATTLEBUMPER_EXSHELLA1, 12};
	else if (state == S_BATTLEBUMPER_EXCRYSTALA1)
		step = {S_BATTLEBUMPER_EXCRYSTALB1, S_BATTLEBUMPER_EXSHELLB1, 24};
	else if (state == S_BATTLEBUMPER_EXCRYSTALB1)
		step = {S_BATTLEBUMPER_EXCRYSTALC1, S_BATTLEBUMPER_EXSHELLC1, 32};
	else
	{
		BurstBumper(bumper);
		// The shell is reached through the bumper's tracer, so it has to go before the bumper
		// does.
		if (!Gone(bumper->tracer))
			P_RemoveMobj(bumper->tracer);
		if (!Gone(bumper))
			P_RemoveMobj(bumper);
		return;
	}
	if (!Gone(bumper->tracer))
		P_SetMobjState(bumper->tracer, step.shell);
	if (!P_SetMobjState(bumper, step.crystal))
		return;
	bumper->fuse = step.fuse;
	bumper->shadowscale = ToFixed(2ll * bumper->shadowscale);
}

// A bumper orbits its zuda, spaced among the bumpers it has, inflates with its push and pops when the zuda has
// fewer.
void BattleBumperThink(mobj_t *bumper)
{
	mobj_t *target = bumper->target;
	if (bumper->health <= 0)
		return PoppedBumperThink(bumper);
	if (!IsPlayersObject(target) || target->health <= 0 || target->player->spectator)
	{
		P_RemoveMobj(bumper);
		return;
	}
	const player_t *player = target->player;
	// Without the hook the count is 0, and the test at the end then pops a bumper with a threshold
	// of 0 or more.
	const int32_t n = think_hooks.bumpers ? think_hooks.bumpers(player) : 0;
	binangle_t speed = FixedAngle(bumper->info->speed);
	if ((player - players) & 1)
		speed = 0u - speed;
	// Angles are unsigned and wrap at a full turn, so the growing product with leveltime and the
	// negated speed simply run around the circle. Players with an odd index have bumpers that turn
	// the other way.
	binangle_t angle = static_cast<binangle_t>(leveltime) * speed;
	// threshold is the bumper's index from 0. With n = 3 the spacing is 120 degrees, and the
	// indexes 0, 1 and 2 stand at -120, 0 and 120 degrees from the common angle. The guard also
	// keeps the division away from n = 0.
	if (n >= 2)
		angle += static_cast<binangle_t>(bumper->threshold - 1) * FixedAngle(360 * FRACUNIT / n);
	bumper->eflags = (bumper->eflags & ~MFE_VERTICALFLIP) | (target->eflags & MFE_VERTICALFLIP);
	bumper->renderflags = (bumper->renderflags & ~RF_DONTDRAW) | (target->renderflags & RF_DONTDRAW);
	bumper->color = BumperColor(bumper, target);
	const int32_t state = n > 2 ? S_BATTLEBUMPER1 : n == 2 ? S_BATTLEBUMPER2 : S_BATTLEBUMPER3;
	if (bumper->state != &states[state] && !P_SetMobjState(bumper, state))
		return;
	fixed16_t scale = target->scale;
	constexpr uint32_t kInflated = 0x8000;
	if (player->bumperinflate && bumper->threshold < n)
	{
		bumper->frame |= kInflated;
		// A progressivethrust of 70 adds 3 * 70 / 280 = 0.75 of the scale, so the bumper shows at
		// 1.75 times its size. The 64-bit product keeps a large thrust from overflowing before the
		// division.
		scale = ToFixed(
			static_cast<int64_t>(scale) + static_cast<int64_t>(scale) * 3 * player->progressivethrust / 280);
	}
	else
		bumper->frame &= ~kInflated;
	P_SetScale(bumper, scale);
	bumper->destscale = scale;
	// The orbit is measured with the target's own scale, so an inflated bumper grows in place and
	// does not swing wider.
	const fixed16_t reach = ToFixed(32ll * target->scale);
	const fixed16_t x = ToFixed(
		static_cast<int64_t>(target->x) + FixedMul(reach, finecosine[(angle >> ANGLETOFINESHIFT) & FINEMASK]));
	const fixed16_t y = ToFixed(
		static_cast<int64_t>(target->y) + FixedMul(reach, finesine[(angle >> ANGLETOFINESHIFT) & FINEMASK]));
	const int64_t rise = (target->eflags & MFE_VERTICALFLIP) ? target->height / 2 + 4 * FRACUNIT
															 : target->height / 5 - 4 * FRACUNIT;
	P_MoveOrigin(bumper, x, y, ToFixed(static_cast<int64_t>(target->z) + rise));
	// Comes after the move, so the bumper is at its current place on the orbit when it pops. When
	// the count falls from 3 to 2, index 2 goes and the others spread out again by the new n.
	if (bumper->threshold >= n)
		P_KillMobj(bumper, nullptr, nullptr, 0);
}

Scenery CapsulePiece(mobj_t *mobj)
{
	// extravalue2 is the capsule's flip mark as PlaceCapsulePiece last copied it, and that copy
	// runs further down, so the frame follows a change of the capsule one tic later.
	if (mobj->extravalue2)
		mobj->frame |= FF_VERTICALFLIP;
	else
		mobj->frame &= ~FF_VERTICALFLIP;
	if (mobj->flags2 & MF2_OBJECTFLIP)
		mobj->eflags |= MFE_VERTICALFLIP;
	// A piece with a running tic count flickers and is no longer held to the capsule. One in an
	// endless state, with tics at -1, is steered back to its place.
	if (mobj->tics > 0)
		ToggleDontDraw(mobj);
	else
		PlaceCapsulePiece(mobj);
	return Scenery::Thinker;
}

// Debris lands in its death state.
Scenery CrumbleDebris(mobj_t *mobj)
{
	const state_t *death = &states[mobj->info->deathstate];
	// Being in the death state already is tested first, so the state is entered once. Setting it
	// again on each tic would restart its count and it could not run out.
	if (mobj->state == death || mobj->z > P_FloorzAtPos(mobj->x, mobj->y, mobj->z, mobj->height))
		return Scenery::Thinker;
	P_SetMobjState(mobj, mobj->info->deathstate);
	return Scenery::Ends;
}

void AfterImage(mobj_t *mobj, int32_t tics)
{
	mobj_t *ghost = P_SpawnGhostMobj(mobj);
	if (!Gone(ghost))
		ghost->fuse = tics;
}

Scenery SceneryCase(mobj_t *mobj)
{
	// The general fuse countdown sits in the default case and in Overlay, so a type with a case of
	// its own has to count its fuse itself. The type tests before the switch win over a case label
	// for the same type.
	const mobjtype_t type = mobj->type;
	if (IsMaceCentre(type))
	{
		P_MaceSceneryThink(mobj);
		return Scenery::Thinker;
	}
	if (IsCreatureCentre(type))
	{
		CreatureCentre(mobj);
		return Scenery::Thinker;
	}
	if (IsHeldItem(type))
		return HeldItem(mobj);
	if (type >= MT_ROCKCRUMBLE1 && type <= MT_ROCKCRUMBLE16)
		return CrumbleDebris(mobj);
	switch (type)
	{
	case MT_SHADOW: Obj_FakeShadowThink(mobj); return ThinkerWhileAlive(mobj);
	case MT_BUBBLES: P_SceneryCheckWater(mobj); return Scenery::Thinker;
	case MT_WATERDROP: return WaterDrop(mobj);
	case MT_SMALLMACE:
	case MT_BIGMACE: AfterImage(mobj, 8); return Scenery::Thinker;
	case MT_FLAMEJET: P_FlameJetSceneryThink(mobj); return Scenery::Thinker;
	case MT_VERTICALFLAMEJET: P_VerticalFlameJetSceneryThink(mobj); return Scenery::Thinker;
	case MT_SEED:
		// Multiplying by P_MobjFlip measures the speed along the object's own upward direction, so
		// one comparison serves both gravities. A lower speed is set to info->speed.
		if (mobj->momz * P_MobjFlip(mobj) < mobj->info->speed)
			mobj->momz = P_MobjFlip(mobj) * mobj->info->speed;
		return Scenery::Thinker;
	case MT_SMALLBUBBLE:
	case MT_MEDIUMBUBBLE:
	case MT_EXTRALARGEBUBBLE: return Bubble(mobj);
	case MT_SMOKE:
	case MT_BOOMEXPLODE: mobj->renderflags &= ~RF_DONTDRAW; return Scenery::Thinker;
	case MT_PARTICLEGEN: return ThinkerUnless(P_ParticleGenSceneryThink(mobj));
	case MT_HOOP: return Hoop(mobj);
	case MT_OVERLAY: return Overlay(mobj);
	case MT_BRICKDEBRIS:
	case MT_WOODDEBRIS: return CrumbleDebris(mobj);
	case MT_GOTPOWERUP: Obj_TickPowerUpSpinner(mobj); return Scenery::Ends;
	case MT_ITEMCAPSULE_PART: P_ItemCapsulePartThinker(mobj); return ThinkerWhileAlive(mobj);
	case MT_MONITOR_SHARD: Obj_MonitorShardThink(mobj); return Scenery::Thinker;
	case MT_CHECKPOINT_END: Obj_CheckpointThink(mobj); return Scenery::Thinker;
	case MT_ARKARROW: Obj_ArkArrowThink(mobj); return Scenery::Thinker;
	case MT_EMROCKS_PARTICLE: Obj_AnimateEndlessMineRocks(mobj); return Scenery::Thinker;
	case MT_INSTAWHIP_RECHARGE: Obj_InstaWhipRechargeThink(mobj); return ThinkerWhileAlive(mobj);
	case MT_SUPER_PIPPIT_CONTROLLER: Obj_SuperPippitControllerThink(mobj); return ThinkerWhileAlive(mobj);
	case MT_POWERUP_AURA: Obj_PowerUpAuraThink(mobj); return ThinkerWhileAlive(mobj);
	case MT_VORN_CRATE:
	case MT_ICECAPBLOCK: return ThinkerUnless(Obj_TryCrateThink(mobj));
	case MT_DROPTARGET_MORPH: return ThinkerUnless(Obj_DropTargetMorphThink(mobj));
	case MT_RINGSHOOTER: return ThinkerUnless(Obj_RingShooterThinker(mobj));
	case MT_ZAVIK: return ThinkerUnless(Obj_ZavikKiThink(mobj));
	case MT_MEGABARRIER: return ThinkerUnless(Obj_MegaBarrierThink(mobj));
	case MT_GGZICECUBE: return ThinkerUnless(Obj_IceCubeThink(mobj));
	case MT_BETA_PARTICLE_EXPLOSION: return ThinkerUnless(Obj_FuelCanisterExplosionThink(mobj));
	case MT_OBRUBALL:
	case MT_AIROBRUBALL:
	case MT_PATROLOBRUBALL:
	case MT_BOX_SIDE:
	case MT_SPEAR:
	case MT_BETA_EMITTER:
	case MT_BETA_PARTICLE_VISUAL:
	case MT_EMFAUCET:
	case MT_EMRAINGEN:
	case MT_SSCANDLE:
	case MT_SS_HOLOGRAM_ROTATOR:
	case MT_SS_COIN:
	case MT_SS_GOBLET:
	case MT_IPULLUP:
	case MT_SCRIPT_THING:
	case MT_SCRIPT_THING_ORB: return OwnRoutineOnly(mobj);
	case MT_SS_HOLOGRAM:
		// The first half of the test keeps a fuse that is already 0 or less from being counted
		// further down; such a hologram goes straight to its fuse routine.
		if (mobj->fuse <= 0 || --mobj->fuse == 0)
			Obj_SSHologramMobjFuse(mobj);
		return Scenery::Ends;
	case MT_SPEARVISUAL: return Scenery::Ends;
	case MT_SMOLDERING: return Smoldering(mobj);
	case MT_BOOMPARTICLE: return BoomParticle(mobj);
	case MT_BATTLEBUMPER: BattleBumperThink(mobj); return ThinkerWhileAlive(mobj);
	case MT_BATTLEBUMPER_DEBRIS: return BattleBumperDebris(mobj);
	case MT_BATTLECAPSULE_PIECE: return CapsulePiece(mobj);
	case MT_DRIFTELECTRICSPARK:
	case MT_SPINDASHWIND: ToggleDontDraw(mobj); return Scenery::Thinker;
	case MT_SPIKEDTARGET: return SpikedTarget(mobj);
	default: return ThinkerUnless(SceneryFuse(mobj));
	}
}

void RunScenery(mobj_t *mobj)
{
	// A true answer of the hook replaces the whole scenery tic, both the case for the type and the
	// general scenery thinker.
	if (LUA_HookMobj(mobj, MobjThinker) || Gone(mobj))
		return;
	if (SceneryCase(mobj) == Scenery::Thinker && !Gone(mobj))
		P_SceneryThinker(mobj);
}

// ------------------------------------------------------------------ after the behaviour

bool IsDeletedItem(mobjtype_t type)
{
	return type == MT_SSMINE_SHIELD || type == MT_RUVAZED || type == MT_BUBBLESHIELDTRAP;
}

// Items in "deleteitems" sectors pop off to the side; true when it happened.
bool DeleteItem(mobj_t *mobj)
{
	if (!P_CanDeleteZudaItem(mobj->type) || mobj->health <= 0 ||
		!P_MobjTouchingSectorSpecialFlag(mobj, kDeleteItemsFlag))
		return false;
	const int32_t sound = mobj->info->deathsound;
	if (IsDeletedItem(mobj->type))
	{
		StartSound(mobj, sound);
		P_KillMobj(mobj, nullptr, nullptr, 0);
		return true;
	}
	// The item is shifted by its own height away from the plane it rests on. Its new momentum is
	// given after P_KillMobj, so nothing the kill does to the momentum can undo the pop.
	mobj->z += P_MobjFlip(mobj) * mobj->height;
	StartSound(mobj, sound);
	P_KillMobj(mobj, nullptr, nullptr, 0);
	if (Gone(mobj))
		return true;
	P_SetObjectMomZ(mobj, 24 * FRACUNIT, false);
	// The throw goes a quarter turn to the left of the item's motion: one moving at 0 degrees
	// leaves at 90.
	P_InstaThrust(mobj, R_PointToAngle2(0, 0, mobj->momx, mobj->momy) + ANGLE_90, 16 * FRACUNIT);
	return true;
}

// Two general fields serve as settings: health is the period in tics and threshold the sound. A
// health of 70 plays at leveltime 0, 70, 140 and so on, so emitters with the same period sound
// together whenever they were spawned.
void AmbientSound(const mobj_t *mobj)
{
	// A period of 0 or less (only a script can set it) plays nothing.
	if (mobj->health > 0 && leveltime % static_cast<uint32_t>(mobj->health) == 0 && mobj->threshold)
		StartSound(mobj, mobj->threshold);
}

bool IsRolling(const mobj_t *mobj)
{
	switch (mobj->type)
	{
	case MT_FLINGRING:
	case MT_FLINGBLUESPHERE:
	case MT_EMERALD:
	case MT_CANNONBALLDECOR:
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED:
	case MT_FALLINGROCK:
	case MT_ZEDEROVO:
	case MT_RIDU:
	case MT_DERURIZE: return true;
	case MT_DROPTARGET: return mobj->reactiontime != 0;
	default: return false;
	}
}

// Vertical movement or rest; false when the object is gone.
bool MoveVertically(mobj_t *mobj)
{
	// A resting object skips P_ZMovement, but these two values still have to be reset, or they
	// would go on describing the tic in which it landed.
	if (P_MobjIsResting(mobj))
	{
		mobj->pmomz = 0;
		mobj->eflags &= ~MFE_JUSTHITFLOOR;
		return true;
	}
	if (!P_ZMovement(mobj) || Gone(mobj))
		return false;
	P_CheckPosition(mobj, mobj->x, mobj->y, nullptr);
	return !Gone(mobj);
}

// A gap of 40 between floor and ceiling crushes an object 48 high. This is limited to living,
// shootable enemies and bosses that respect floor and ceiling heights.
bool Crushed(mobj_t *mobj)
{
	return mobj->ceilingz - mobj->floorz < mobj->height && (mobj->flags & (MF_ENEMY | MF_BOSS)) &&
		(mobj->flags & MF_SHOOTABLE) && !(mobj->flags & MF_NOCLIPHEIGHT) && mobj->health > 0;
}

// Steps 12 on: behaviour, fuse, movement and state.
void RunObject(mobj_t *mobj)
{
	// An object whose type is pushable is treated as pushable while its fuse runs, even when its
	// own MF_PUSHABLE flag is off.
	const bool pushabletype = mobj->info && (mobj->info->flags & MF_PUSHABLE) && mobj->fuse;
	// The branches go by precedence. Pushables come first whatever their health, and bosses are
	// picked before health is looked at, so a dead boss still goes to P_MobjBossThink and not to
	// P_MobjDeadThink.
	bool goon;
	if ((mobj->flags & MF_PUSHABLE) || pushabletype)
	{
		P_MobjCheckWater(mobj);
		if (Gone(mobj))
			return;
		P_PushableThinker(mobj);
		goon = true;
	}
	else if (mobj->flags & MF_BOSS)
		goon = P_MobjBossThink(mobj);
	else if (mobj->health > 0)
		goon = P_MobjRegularThink(mobj);
	else
		goon = P_MobjDeadThink(mobj);
	if (!goon || Gone(mobj) || DeleteItem(mobj))
		return;
	if (mobj->flags2 & MF2_FIRING)
		P_FiringThink(mobj);
	if (mobj->flags2 & MF2_DEBRIS)
		K_MineExplodeThink(mobj);
	if (Gone(mobj))
		return;
	if (mobj->type == MT_AMBIENT)
	{
		AmbientSound(mobj);
		return;
	}
	// P_FuseThink runs just for a fuse that is not 0. The behaviour step comes earlier, so a fuse
	// that P_MobjDeadThink starts, such as the 35 of MT_BATTLEUFO, begins to count in the same
	// tic.
	if (mobj->fuse && !P_FuseThink(mobj))
		return;
	if (Gone(mobj))
		return;
	if (mobj->momx || mobj->momy || (mobj->flags2 & MF2_SKULLFLY))
	{
		P_XYMovement(mobj);
		if (Gone(mobj))
			return;
	}
	if (!MoveVertically(mobj))
		return;
	if (IsRolling(mobj))
	{
		P_TryMove(mobj, mobj->x, mobj->y, true, nullptr);
		if (Gone(mobj))
			return;
		P_ButteredSlope(mobj);
	}
	P_SquishThink(mobj);
	if (think_hooks.update_terrain_overlay)
		think_hooks.update_terrain_overlay(mobj);
	if (Gone(mobj))
		return;
	// Tested after movement and P_SquishThink, so it judges the height and the gap the object ends
	// this tic with.
	if (Crushed(mobj))
	{
		P_KillMobj(mobj, nullptr, nullptr, DMG_CRUSHED);
		return;
	}
	// The state count comes last, so a state that begins here starts from the object's final
	// position of the tic.
	if (mobj->player)
		P_CyclePlayerMobjState(mobj);
	else
		P_CycleMobjState(mobj);
}

} // namespace

bool P_MobjIsResting(const mobj_t *mobj)
{
	if (!(mobj->eflags & MFE_ONGROUND) || mobj->momz != 0)
		return false;
	// Contact has to be exact, with the top on the ceiling for a flipped object. One that has sunk
	// into its plane, or whose floor has moved away, does not count as resting and still goes
	// through P_ZMovement.
	const bool onplane = (mobj->eflags & MFE_VERTICALFLIP) ? mobj->z + mobj->height == mobj->ceilingz
														   : mobj->z == mobj->floorz;
	return onplane && !P_IsObjectInGoop(mobj);
}

void P_MobjThinker(thinker_t *thinker)
{
	// The cast relies on the thinker being the first member of mobj_t, so that member has to stay
	// in front.
	mobj_t *mobj = reinterpret_cast<mobj_t *>(thinker);
	ClearStaleReferences(mobj);
	if (SkipsThinking(mobj))
		return;
	mobj->flags2 &= ~MF2_ALREADYHIT;
	mobj->eflags &= static_cast<uint16_t>(~MFE_HITLAGPAUSE);
	RunHitlag(mobj);
	if (P_MobjIsFrozen(mobj))
		return;
	mobj->eflags &= static_cast<uint16_t>(~kClearedEachTic);
	// Collision results are shared in g_tm. Both are dropped here so that this object's tic does
	// not act on what an earlier mover touched.
	P_SetTarget2(&g_tm.floorthing, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&g_tm.hitthing, static_cast<mobj_t *>(nullptr));
	if (udmf)
		P_CheckMobjTouchingSectorActions(mobj, true, true);
	else
		P_CheckMobjTrigger(mobj, false);
	// The order of the tests matters: scaling needs an object that survived the triggers, and
	// EarlyTypes one that did not shrink away.
	if (Gone(mobj) || !ScaleTowardDest(mobj) || !EarlyTypes(mobj))
		return;
	if (mobj->flags & MF_SCENERY)
	{
		RunScenery(mobj);
		return;
	}
	const bool spectator = mobj->player && mobj->player->spectator;
	// Spectators do not reach the hook at all. For other players it runs but its answer is
	// ignored, while for an object without a player a true answer replaces RunObject.
	if (!spectator && LUA_HookMobj(mobj, MobjThinker) && !mobj->player)
		return;
	if (Gone(mobj))
		return;
	RunObject(mobj);
}

// ------------------------------------------------------------------ dead and boss thinkers

namespace
{

// How fast a falling banana turns: |momz| against 8 units of its scale.
binangle_t FallSpin(const mobj_t *mobj, fixed16_t factor)
{
	// A fall of 8 scaled units per tic gives a factor of exactly 1: with 0x30000000 the object
	// turns 67.5 degrees per tic, and at half that speed 33.75.
	const fixed16_t speed = FixedDiv(mobj->momz < 0 ? -mobj->momz : mobj->momz, 8 * mobj->scale);
	return static_cast<binangle_t>(FixedMul(speed, factor));
}

void CapsuleExplosions(mobj_t *mobj)
{
	// Explosions appear on tics with an even fuse, two at a time, and just the second of a pair
	// carries the sound.
	if (mobj->fuse & 1)
		return;
	for (int i = 0; i < 2; i++)
	{
		const fixed16_t x = P_RandomRange(kCapsuleBoomClass, -96, 96) * mobj->scale;
		const fixed16_t y = P_RandomRange(kCapsuleBoomClass, -96, 96) * mobj->scale;
		const fixed16_t z = mobj->height / 2 + P_RandomRange(kCapsuleBoomClass, -48, 48) * mobj->scale;
		mobj_t *boom = P_SpawnMobj(mobj->x + x, mobj->y + y, mobj->z + z, MT_EXPLODE);
		if (i == 1 && !Gone(boom))
			StartSound(boom, 383);
	}
}

} // namespace

bool P_MobjDeadThink(mobj_t *mobj)
{
	switch (mobj->type)
	{
	case MT_PLAYER:
		// While the fuse runs the body is pulled down by two thirds of a unit per tic. At 0 it
		// stops: a body without a player is removed, while one a player still uses is kept and
		// hidden.
		if (mobj->fuse)
			P_SetObjectMomZ(mobj, -FRACUNIT * 2 / 3, true);
		else
		{
			mobj->momz = 0;
			if (!mobj->player)
			{
				P_RemoveMobj(mobj);
				return false;
			}
			mobj->renderflags |= RF_DONTDRAW;
		}
		break;
	case MT_ZUDA_LEFTOVER:
	case MT_BOLZANITEM:
	case MT_ZEDEROVO:
	case MT_LANDMINE:
	case MT_SPB:
	case MT_DERURIZE:
		if (P_IsObjectOnGround(mobj))
		{
			P_RemoveMobj(mobj);
			return false;
		}
		ToggleDontDraw(mobj);
		break;
	case MT_BOLZANITEM_SHIELD:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU_SHIELD:
	case MT_GARDENTOP: ToggleDontDraw(mobj); break;
	case MT_BANANA:
	{
		const binangle_t spin = FallSpin(mobj, 0x30000000);
		mobj->angle -= spin;
		mobj->rollangle += spin;
		// The speed test lets a banana that was just thrown upward leave the ground; without it
		// the first tic on the floor would remove it.
		if (P_IsObjectOnGround(mobj) && mobj->momz * P_MobjFlip(mobj) <= 0)
		{
			P_RemoveMobj(mobj);
			return false;
		}
		break;
	}
	case MT_BANANA_SPARK: mobj->rollangle += FallSpin(mobj, 0x10000000); break;
	case MT_RIDU:
		if (P_IsObjectOnGround(mobj))
			P_SetMobjState(mobj, mobj->info->xdeathstate);
		if (Gone(mobj))
			return false;
		ToggleDontDraw(mobj);
		break;
	case MT_SSMINE_SHIELD:
	case MT_SPBEXPLOSION:
		// The value -100 marks that the death state has been set. The first tic writes the mark
		// and enters the state, and the next one removes the object.
		if (mobj->extravalue2 == -100)
		{
			P_RemoveMobj(mobj);
			return false;
		}
		mobj->extravalue2 = -100;
		P_SetMobjState(mobj, mobj->info->deathstate);
		break;
	case MT_CDUFO:
		if (mobj->fuse >= 36)
			ToggleDontDraw(mobj);
		break;
	case MT_BATTLECAPSULE: CapsuleExplosions(mobj); break;
	case MT_SPECIAL_UFO_PIECE: Obj_UFOPieceDead(mobj); break;
	case MT_BATTLEUFO:
		// Set just while the fuse is 0, so lying on the ground does not restart a count that is
		// already running.
		if (P_IsObjectOnGround(mobj) && mobj->fuse == 0)
			mobj->fuse = 35;
		break;
	case MT_BLENDEYE_GENERATOR: VS_BlendEye_Generator_DeadThinker(mobj); break;
	default: break;
	}
	return !Gone(mobj);
}

namespace
{

void BossFaceOrLook(mobj_t *mobj)
{
	mobj_t *target = mobj->target;
	if (!Gone(target) && (target->flags & MF_SHOOTABLE))
	{
		// In its melee state the boss turns toward its target. In its missile state it does so
		// just while its health is above info->damage: with damage 3, a boss at 3 health fires
		// without turning.
		const bool melee = mobj->state == &states[mobj->info->meleestate];
		const bool missile = mobj->state == &states[mobj->info->missilestate] && mobj->health > mobj->info->damage;
		if (melee || missile)
			mobj->angle = R_PointToAngle2(mobj->x, mobj->y, target->x, target->y);
		return;
	}
	if (mobj->health > 0 && P_BossTargetPlayer(mobj, false))
		StartSound(mobj, mobj->info->seesound);
}

void BossFlee(mobj_t *mobj)
{
	const mobj_t *target = mobj->target;
	// While extravalue1 counts down the boss turns in place by movedir per tic. On the tic it
	// reaches 0 the boss faces its target and gets its vertical speed once; after that it is
	// thrust forward on each tic. Without a target it just gets a rise of 8 scaled units.
	if (mobj->extravalue1 > 0)
	{
		mobj->angle += static_cast<binangle_t>(mobj->movedir);
		if (--mobj->extravalue1 != 0)
			return;
		if (Gone(target))
		{
			mobj->momz = 8 * mobj->scale;
			return;
		}
		const fixed16_t dist = R_PointToDist2(mobj->x, mobj->y, target->x, target->y);
		// The vertical speed is the slope to the target times 2 scaled units: a target 300 higher
		// and 600 away gives 0.5 * 2 = 1 unit per tic.
		mobj->momz = FixedMul(FixedDiv(target->z - mobj->z, dist), 2 * mobj->scale);
		mobj->angle = R_PointToAngle2(mobj->x, mobj->y, target->x, target->y);
		return;
	}
	if (!Gone(target))
		P_InstaThrust(mobj, mobj->angle, 12 * mobj->scale);
}

} // namespace

bool P_MobjBossThink(mobj_t *mobj)
{
	// A true answer of the hook replaces the built-in behaviour below, but a boss with
	// MF2_BOSSFLEE still flees.
	const bool tookover = LUA_HookMobj(mobj, BossThinker);
	if (Gone(mobj))
		return false;
	// The versus boss's dying phases run after its death, so its tic runs whatever its health.
	if (!tookover && mobj->type == MT_BLENDEYE_MAIN)
		VS_BlendEye_Thinker(mobj);
	else if (!tookover && mobj->health > 0)
	{
		if (mobj->flags2 & MF2_SKULLFLY)
			P_SpawnGhostMobj(mobj);
		// The flag goes on the last tic of a state that leads back to spawnstate, so it lasts
		// until the boss is about to return there.
		if (mobj->state->nextstate == mobj->info->spawnstate && mobj->tics == 1)
			mobj->flags2 &= ~MF2_FRET;
		BossFaceOrLook(mobj);
	}
	if (Gone(mobj))
		return false;
	if (!(mobj->flags2 & MF2_BOSSFLEE))
		return true;
	BossFlee(mobj);
	return true;
}

// ------------------------------------------------------------------ overlays

namespace
{

// Bits of an overlay's threshold; a set bit keeps the overlay's own values. A threshold of 5 = 1 +
// 4 keeps its sprite offsets and sprite scales, while draw offsets and rotation still follow the
// target.
constexpr int32_t kKeepSpriteOffsets = 1, kKeepDrawOffsets = 2, kKeepSpriteScales = 4, kKeepRotation = 8;

void CopyLooks(mobj_t *overlay, const mobj_t *target)
{
	const int32_t keep = overlay->threshold;
	if (!(keep & kKeepSpriteOffsets))
	{
		overlay->spritexoffset = target->spritexoffset;
		overlay->spriteyoffset = target->spriteyoffset;
	}
	if (!(keep & kKeepDrawOffsets))
	{
		overlay->sprxoff = target->sprxoff;
		overlay->spryoff = target->spryoff;
		overlay->sprzoff = target->sprzoff;
	}
	if (!(keep & kKeepSpriteScales))
	{
		overlay->spritexscale = target->spritexscale;
		overlay->spriteyscale = target->spriteyscale;
	}
	if (!(keep & kKeepRotation))
	{
		overlay->rollangle = target->rollangle;
		overlay->pitch = target->pitch;
		overlay->roll = target->roll;
	}
	overlay->hitlag = target->hitlag;
	overlay->eflags = static_cast<uint16_t>(
		(overlay->eflags & ~MFE_DAMAGEHITLAG) | (target->eflags & MFE_DAMAGEHITLAG));
	overlay->flags = (overlay->flags & ~MF_DONTENCOREMAP) | (target->flags & MF_DONTENCOREMAP);
}

void PlaceOverlay(mobj_t *overlay)
{
	mobj_t *target = overlay->target;
	if (!target)
		return;
	if (Gone(target))
	{
		P_RemoveMobj(overlay);
		return;
	}
	overlay->eflags = static_cast<uint16_t>(
		(overlay->eflags & ~MFE_VERTICALFLIP) | (target->eflags & MFE_VERTICALFLIP));
	// Both are set together, so ScaleTowardDest finds nothing to do on the overlay's next tic.
	// movefactor is the size relative to the target: half of FRACUNIT gives half its scale.
	overlay->scale = overlay->destscale = FixedMul(target->scale, overlay->movefactor);
	overlay->angle = static_cast<binangle_t>(overlay->movedir) +
		(target->player ? target->player->drawangle : target->angle);
	P_SetTarget2(&overlay->punt_ref, target->punt_ref);
	overlay->reappear = target->reappear;
	CopyLooks(overlay, target);
	const state_t *st = overlay->state;
	fixed16_t lift = 0;
	// In a state without FF_ANIMATE, var1 puts the overlay behind its target (-1) or in front
	// (+1), and var2 lifts it by that many scaled units. Animated states use the two fields for
	// their frame cycle, so here they get the front place and no lift.
	if (st && !(st->frame & FF_ANIMATE))
	{
		overlay->dispoffset = target->dispoffset + (st->var1 ? -1 : 1);
		lift = st->var2 * overlay->scale;
	}
	else
		overlay->dispoffset = target->dispoffset + 1;
	// The object has to leave the map's lists while it still has its old position, and it is
	// linked again once the new one is complete.
	P_UnsetThingPosition(overlay);
	overlay->x = target->x;
	overlay->y = target->y;
	overlay->radius = target->radius;
	overlay->height = target->height;
	// Radius and height were just copied from the target, so a flipped overlay needs no height
	// correction, just the opposite sign for the lift.
	overlay->z = (overlay->eflags & MFE_VERTICALFLIP) ? target->z - lift : target->z + lift;
	if (st && st->var1)
		P_SetUnderlayPosition(overlay);
	else
		P_SetThingPosition(overlay);
	P_CheckPosition(overlay, overlay->x, overlay->y, nullptr);
}

} // namespace

void P_RunOverlays()
{
	mobj_t *next = nullptr;
	for (mobj_t *overlay = overlaycap; overlay; overlay = next)
	{
		// Read before the link is cleared, so the walk goes on even when PlaceOverlay removes this
		// overlay.
		next = overlay->hnext;
		P_SetTarget2(&overlay->hnext, static_cast<mobj_t *>(nullptr));
		if (!Gone(overlay))
			PlaceOverlay(overlay);
	}
	// The queue holds for one run. An overlay has to add itself again in its next tic to go on
	// being placed.
	P_SetTarget2(&overlaycap, static_cast<mobj_t *>(nullptr));
}
