// The per-type behaviour of ordinary live objects: one routine per type, and
// whether the object thinker goes on with the generic work of the tic.
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "world/r_geometry.h"
#include "world/p_specials.h"

namespace
{

bool Alive(const mobj_t *mobj)
{
	return !P_MobjWasRemoved(mobj);
}

// Enemies stop flashing when their state is about to loop.
void EndFret(mobj_t *mobj)
{
	// The flag goes only on the last tic of a state that leads back to the spawn state, so earlier
	// states in the same chain keep flashing. The test for a state comes before its fields are
	// read.
	if ((mobj->flags & MF_ENEMY) && mobj->state && mobj->state->nextstate == mobj->info->spawnstate && mobj->tics == 1)
		mobj->flags2 &= ~MF2_FRET;
}

binangle_t Facing(const mobj_t *mobj)
{
	// For a player the control angle is measured, not the angle of the body, so FacingTrigger
	// follows where the player steers.
	return mobj->player ? mobj->player->controlangle : mobj->angle;
}

// The facing trigger: runs the tag's executors once the object has looked
// away from its tracer for cusval tics.
void FacingTrigger(mobj_t *mobj)
{
	// extravalue2 holds the tag to run, so zero means that no trigger is set and nothing below
	// happens.
	if (!(mobj->eflags & MFE_TRACERANGLE) || !mobj->tracer || !mobj->extravalue2)
		return;
	const binangle_t d = Facing(mobj) - R_PointToAngle2(mobj->x, mobj->y, mobj->tracer->x, mobj->tracer->y);
	const uint32_t tolerance = static_cast<uint32_t>(mobj->extravalue1);
	// The unsigned difference wraps, so a small turn to one side is a small number and to the
	// other side a huge one. With a tolerance of 0x10000000, both 0x08000000 and 0xF8000000 count
	// as still looking at the tracer.
	if (d < tolerance || d >= 0u - tolerance)
	{
		// Looking back reloads the whole delay, so tics spent looking away do not add up across
		// glances.
		mobj->cvmem = mobj->cusval;
		return;
	}
	if (mobj->cvmem > 0)
	{
		// With cusval 3 the counter goes to 2, 1 and 0 on the first three tics away, and the
		// executors run on the fourth.
		mobj->cvmem--;
		return;
	}
	// The tag is copied first because the one-shot branch below zeroes extravalue2.
	const int32_t tag = mobj->extravalue2;
	// A nonzero lastlook makes the trigger repeat after a fresh delay. Otherwise the flag and all
	// the borrowed fields are cleared, so it fires once.
	if (mobj->lastlook)
		mobj->cvmem = mobj->cusval;
	else
	{
		mobj->eflags &= static_cast<uint16_t>(~MFE_TRACERANGLE);
		mobj->lastlook = mobj->extravalue1 = mobj->extravalue2 = mobj->cusval = mobj->cvmem = 0;
	}
	// The executors run last, when the trigger's own fields are already settled. The object is not
	// touched after this call, and the caller checks whether it survived.
	P_LinedefExecute(static_cast<mtag_t>(tag), mobj, nullptr);
}

bool Water(mobj_t *mobj)
{
	P_MobjCheckWater(mobj);
	return Alive(mobj);
}

bool DebtSpike(mobj_t *mobj)
{
	const bool resting = (mobj->eflags & MFE_VERTICALFLIP) ? mobj->z + mobj->height == mobj->ceilingz
														   : mobj->z == mobj->floorz;
	// The fuse is lit only while it is zero, so a spike that stays at rest does not restart its 90
	// tics on each pass. Resting is an exact match with the floor, or with the ceiling for a
	// flipped spike.
	if (mobj->fuse == 0 && resting)
		mobj->fuse = 90;
	return true;
}

// Wraps a routine after which the object may be gone: the generic work goes on only if it is still
// there. The routine is a template argument, so each case in Dispatch names it directly.
template <void (*Think)(mobj_t *)>
bool AliveAfter(mobj_t *mobj)
{
	Think(mobj);
	return Alive(mobj);
}

// Asks for the generic work without looking at the object. P_MobjRegularThink still checks for
// removal afterwards, so a routine that removes its object ends the tic all the same.
template <void (*Think)(mobj_t *)>
bool ContinueAfter(mobj_t *mobj)
{
	Think(mobj);
	return true;
}

// The short circuit keeps the water check away from an object that its own routine has removed.
template <void (*Think)(mobj_t *)>
bool ThenWater(mobj_t *mobj)
{
	Think(mobj);
	return Alive(mobj) && Water(mobj);
}

// Dispatch asks this before anything else, so a type listed here goes to P_CourseObjectThink and a
// case for it in the switch would not be reached.
bool IsCourseObject(mobjtype_t type)
{
	switch (type)
	{
	case MT_EMBLEM:
	case MT_ANCIENTSHRINE:
	case MT_PRISONBLZDROP:
	case MT_BALLOON:
	case MT_SIGN:
	case MT_WALLSPIKEBASE:
	case MT_FLAME:
	case MT_WAVINGFLAG1:
	case MT_WAVINGFLAG2:
	case MT_SMASHINGSPIKEBALL:
	case MT_ALTVIEWMAN:
	case MT_FALLINGROCK:
	case MT_CDUFO:
	case MT_EZZPROPELLER:
	case MT_FROGGER:
	case MT_ROBRA:
	case MT_BLUEROBRA:
	case MT_ROBRA_HEAD:
	case MT_BLUEROBRA_HEAD:
	case MT_ROBRA_JOINT:
	case MT_BLUEROBRA_JOINT:
	case MT_BATTLECAPSULE: return true;
	default: return false;
	}
}

// Asked second, after IsCourseObject, with the same effect: a listed type bypasses the switch.
bool IsZudaItem(mobjtype_t type)
{
	switch (type)
	{
	case MT_BOLZANITEM:
	case MT_BANANA:
	case MT_BANANA_SPARK:
	case MT_FLOATINGITEM:
	case MT_MAGICIANBOX:
	case MT_DRIFTEXPLODE:
	case MT_BOOSTFLAME:
	case MT_INVULNFLASH:
	case MT_BRAKEDRIFT:
	case MT_JANKSPARK:
	case MT_ROCKETSNEAKER:
	case MT_PLAYERRETICULE:
	case MT_SSMINE_SHIELD:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_RUVAZED:
	case MT_SPBEXPLOSION:
	case MT_LIGHTNINGSHIELD:
	case MT_BUBBLESHIELD:
	case MT_FLAMESHIELD:
	case MT_FLAMESHIELDPAPER:
	case MT_BUBBLESHIELDTRAP:
	case MT_SINK:
	case MT_TRIPWIREBOOST:
	case MT_SIDETRICK:
	case MT_FORWARDTRICK:
	case MT_INSTASHIELDA:
	case MT_INSTASHIELDB:
	case MT_KARMAHITBOX:
	case MT_BATTLEPOINT:
	case MT_FZEROBOOM:
	case MT_KARMAFIREWORK:
	case MT_RINGSPARKS:
	case MT_GAINAX:
	case MT_TIREGREASE: return true;
	default: return false;
	}
}

// Returns true when the generic work of the tic should follow. The two group tests come first, and
// the switch handles the remaining types.
bool Dispatch(mobj_t *mobj)
{
	const mobjtype_t type = mobj->type;
	if (IsCourseObject(type))
		return P_CourseObjectThink(mobj);
	if (IsZudaItem(type))
		return P_ZudaItemThink(mobj);
	switch (type)
	{
	case MT_PLAYER:
		// A player object without a player attached does nothing here, and in both cases the
		// generic work is skipped.
		if (mobj->player)
			P_PlayerMobjThinker(mobj);
		return false;
	case MT_RING:
		P_RingThinker(mobj);
		// The ring's own routine may have removed it, so the chase runs only on a ring that is
		// left. Unlike MT_FLINGRING, a plain ring stops here for the tic.
		if (Alive(mobj))
			A_AttractChase(mobj);
		return false;
	case MT_FLINGRING: A_AttractChase(mobj); return Alive(mobj);
	case MT_DEBTSPIKE: return DebtSpike(mobj);
	case MT_ZUDA_LEFTOVER: return AliveAfter<Obj_DestroyedZudaThink>(mobj);
	case MT_ZUDA_PARTICLE: return ContinueAfter<Obj_DestroyedZudaParticleThink>(mobj);
	case MT_EMERALD: return AliveAfter<Obj_EmeraldThink>(mobj);
	case MT_EMERALDFLARE: return AliveAfter<Obj_EmeraldFlareThink>(mobj);
	case MT_ITEMCAPSULE: P_ItemCapsuleThink(mobj); return true;
	case MT_RANDOMITEM:
		// While the spawn-in routine returns false, both the visuals and the generic work are held
		// back.
		if (!Obj_RandomItemSpawnIn(mobj))
			return false;
		Obj_RandomItemVisuals(mobj);
		return true;
	case MT_SPHEREBOX: return ContinueAfter<Obj_RandomItemVisuals>(mobj);
	// No routine of its own and, unlike the default case, no water check either: only the generic
	// work.
	case MT_BRAKEDUST: return true;
	case MT_MONITOR: return AliveAfter<Obj_MonitorThink>(mobj);
	case MT_MONITOR_PART: return ContinueAfter<Obj_MonitorPartThink>(mobj);
	case MT_INSTAWHIP: return ContinueAfter<Obj_InstaWhipThink>(mobj);
	case MT_INSTAWHIP_REJECT: return AliveAfter<Obj_InstaWhipRejectThink>(mobj);
	case MT_BLOCKRING: return ContinueAfter<Obj_BlockRingThink>(mobj);
	case MT_BLOCKBODY: return ContinueAfter<Obj_BlockBodyThink>(mobj);
	case MT_GUARDBREAK: return ContinueAfter<Obj_GuardBreakThink>(mobj);
	case MT_CHARGEAURA: return ContinueAfter<Obj_ChargeAuraThink>(mobj);
	case MT_CHARGEFALL: return ContinueAfter<Obj_ChargeFallThink>(mobj);
	case MT_CHARGERELEASE: return ContinueAfter<Obj_ChargeReleaseThink>(mobj);
	case MT_CHARGEEXTRA: return ContinueAfter<Obj_ChargeExtraThink>(mobj);
	case MT_SERVANTHAND: return AliveAfter<Obj_ServantHandThink>(mobj);
	case MT_ITEM_DEBRIS: return ContinueAfter<Obj_ItemDebrisThink>(mobj);
	case MT_ZEDEROVO:
	case MT_DERURIZE: return ThenWater<Obj_ZederovoThink>(mobj);
	case MT_RIDU: return ThenWater<Obj_RiduThink>(mobj);
	case MT_SPB: return ContinueAfter<Obj_SPBThink>(mobj);
	case MT_MANTARING: return ContinueAfter<Obj_MantaRingThink>(mobj);
	case MT_GARDENTOP: return ContinueAfter<Obj_GardenTopThink>(mobj);
	case MT_GARDENTOPSPARK: return ContinueAfter<Obj_GardenTopSparkThink>(mobj);
	case MT_GARDENTOPARROW: return ContinueAfter<Obj_GardenTopArrowThink>(mobj);
	case MT_VEDEVAR: return ContinueAfter<Obj_VedevarThink>(mobj);
	case MT_VEDEVAR_CENTER: return ContinueAfter<Obj_VedevarCenterThink>(mobj);
	case MT_SHRINK_POHBEE: return ContinueAfter<Obj_PohbeeThinker>(mobj);
	case MT_DERURIZE_REBOUND: return AliveAfter<Obj_DerurIzeReboundThink>(mobj);
	case MT_DUELBOMB: return ContinueAfter<Obj_DuelBombThink>(mobj);
	case MT_RAINBOWDASHRING: return ContinueAfter<Obj_RainbowDashRingThink>(mobj);
	case MT_SPECIAL_UFO: return ContinueAfter<Obj_SpecialUFOThinker>(mobj);
	case MT_SPECIAL_UFO_PIECE: return ContinueAfter<Obj_UFOPieceThink>(mobj);
	case MT_SUPER_PIPPIT: return AliveAfter<Obj_SuperPippitThink>(mobj);
	case MT_BATTLEUFO: return AliveAfter<Obj_BattleUFOThink>(mobj);
	case MT_BATTLEUFO_LEG: return ContinueAfter<Obj_BattleUFOLegThink>(mobj);
	case MT_RIDEROID: return AliveAfter<Obj_RideroidThink>(mobj);
	case MT_RIDEROIDNODE: return ContinueAfter<Obj_RideroidNodeThink>(mobj);
	case MT_LSZ_BLZBALLSPAWNER: return ContinueAfter<Obj_BlzBallSpawnerThink>(mobj);
	case MT_LSZ_BLZBALL: return AliveAfter<Obj_BlzBallThink>(mobj);
	case MT_DLZ_ROCKET: return AliveAfter<Obj_DLZRocketThink>(mobj);
	case MT_DLZ_SUCKEDRING: return AliveAfter<Obj_DLZSuckedRingThink>(mobj);
	case MT_DLZ_SEASAW_SPAWN: return ContinueAfter<Obj_DLZSeasawThink>(mobj);
	case MT_GPZ_SEASAW_SPAWN: return ContinueAfter<Obj_GPZSeasawThink>(mobj);
	case MT_WATERPALACETURBINE: return ContinueAfter<Obj_WPZTurbineThinker>(mobj);
	case MT_WATERPALACEBUBBLE: return AliveAfter<Obj_WPZBubbleThink>(mobj);
	case MT_WATERPALACEFOUNTAIN: return ContinueAfter<Obj_WPZFountainThink>(mobj);
	case MT_VOVARUV: return ContinueAfter<Obj_WPZVovaruvThink>(mobj);
	case MT_VOVARUVBOMB: return AliveAfter<Obj_WPZVovaruvBombThink>(mobj);
	case MT_BALLSWITCH_BALL: return ContinueAfter<Obj_BallSwitchThink>(mobj);
	// This routine, like the one for MT_BETA_PARTICLE_PHYSICAL, decides for itself whether the
	// generic work follows, so its result is passed on unwrapped.
	case MT_BLENDEYE_EYE: return VS_BlendEye_Eye_Thinker(mobj);
	case MT_BLENDEYE_BLUBBO: return AliveAfter<VS_BlubboThinker>(mobj);
	case MT_AGZ_BULB: return ContinueAfter<Obj_TulipSpawnerThink>(mobj);
	case MT_GGZFREEZETHRUSTER: return ContinueAfter<Obj_FreezeThrusterThink>(mobj);
	case MT_SIDEWAYSFREEZETHRUSTER: return ContinueAfter<Obj_SidewaysFreezeThrusterThink>(mobj);
	case MT_BETA_PARTICLE_PHYSICAL: return Obj_FuelCanisterThink(mobj);
	case MT_EMROCKS: return ContinueAfter<Obj_AnimateEndlessMineRocks>(mobj);
	case MT_WATERFALLPARTICLESPAWNER: return ContinueAfter<Obj_WaterfallParticleThink>(mobj);
	case MT_SLSTMACE: return ContinueAfter<Obj_SLSTMaceMobjThink>(mobj);
	case MT_SSCHAIN: return ContinueAfter<Obj_SSChainMobjThink>(mobj);
	case MT_ZEZEROZU: return ContinueAfter<Obj_SSZezerozuMobjThink>(mobj);
	case MT_ZEZEROZUSTAR: return ContinueAfter<Obj_SSZezerozuStarMobjThink>(mobj);
	// A type without an entry gets the water check and then the generic work, if it is still
	// there.
	default: return Water(mobj);
	}
}

} // namespace

// The trigger's executors can remove the object, so it is checked before Dispatch reads its type.
bool P_MobjRegularThink(mobj_t *mobj)
{
	EndFret(mobj);
	FacingTrigger(mobj);
	if (!Alive(mobj))
		return false;
	// The second check catches routines run through ContinueAfter, which answer true even when the
	// object is gone.
	return Dispatch(mobj) && Alive(mobj);
}
