// The general-purpose actions of definition files that change how an object
// looks, sounds and lives: colour, dye, scale and height, after-images,
// sounds, reaction time and state length, its flags, and the toggles of
// flame jets and spikes.
#include <cstdint>

#include "console/console.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "math/m_random.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "world/r_defs.h"

namespace
{
// The stream state lengths are drawn from.
constexpr randclass_t kTicsStream = 6;

bool Present(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// how picks the operation: for flags 6 and bits 2, 1 clears and gives 4, 2 sets and gives 6, and
// other values replace the flags with 2.
uint32_t Changed(uint32_t flags, uint32_t bits, int32_t how)
{
	switch (how)
	{
	case 1: return flags & ~bits;
	case 2: return flags | bits;
	default: return bits;
	}
}

void SetColor(const char *action, mobj_t *mo, int32_t color)
{
	// The full number is checked before it is cut to 16 bits; a refused colour leaves the object
	// as it was.
	if (P_ActionColor(action, color))
		mo->color = static_cast<uint16_t>(color);
}

// The target's colour when var1 asks for it (false without a target), else var2.
bool ColorArgument(const mobj_t *actor, int32_t arg1, int32_t arg2, int32_t *value)
{
	// value is left unwritten when false is returned, so callers must test the result before using
	// it.
	if (!arg1)
		*value = arg2;
	else if (Present(actor->target))
		*value = actor->target->color;
	else
		return false;
	return true;
}
} // namespace

void A_ChangeColorRelative(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeColorRelative)
	int32_t amount = 0;
	// The sum wraps at 16 bits before the colour check: colour 5 with -6 becomes 65535, and that
	// is the number checked. With var1 set, the target's colour number is added to the actor's
	// own.
	if (ColorArgument(actor, locvar1, locvar2, &amount))
		SetColor("A_ChangeColorRelative", actor, static_cast<uint16_t>(actor->color + amount));
}

void A_ChangeColorAbsolute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeColorAbsolute)
	int32_t color = 0;
	if (ColorArgument(actor, locvar1, locvar2, &color))
		SetColor("A_ChangeColorAbsolute", actor, color);
}

// The kart's own colour is its player's dye, so a kart takes the dye on its
// object and an undo gives it its player's colour back.
void A_Dye(mobj_t *actor)
{
	// Reads the global var1, because locvar1 exists only after the entry macro. Without a live
	// target the actor itself is dyed.
	mobj_t *dyed = var1 && Present(actor->target) ? actor->target : actor;
	YRVO_ACTION_ENTRY(Dye)
	const int32_t color = locvar2 & 0xFFFF;
	if (!P_ActionColor("A_Dye", color))
		return;
	if (color == 0)
	{
		dyed->colorized = 0;
		dyed->color = dyed->player ? dyed->player->dye : 0;
		return;
	}
	dyed->colorized = 1;
	dyed->color = static_cast<uint16_t>(color);
}

void A_SetScale(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetScale)
	if (locvar1 <= 0)
	{
		if (cht_debug)
			CONS_Printf("A_SetScale: Valid scale not specified!\n");
		return;
	}
	// The high half of var2 picks the object: 1 the target, 2 the tracer, anything else the actor.
	// The low half picks whether the change is immediate.
	const int32_t which = locvar2 >> 16;
	mobj_t *scaled = which == 1 ? actor->target : which == 2 ? actor->tracer : actor;
	if (!Present(scaled))
	{
		if (cht_debug)
			CONS_Printf("A_SetScale: No target!\n");
		return;
	}
	// var1 is a 16.16 factor on top of the map's object scale and, for a placed object, its map
	// thing's scale. A half in a map of scale 1 on a thing of scale 2 gives 1.
	fixed16_t scale = FixedMul(locvar1, mapobjectscale);
	if (scaled->spawnpoint)
		scale = FixedMul(scale, scaled->spawnpoint->scale);
	// destscale is set in both cases. Without the immediate P_SetScale the object moves toward it
	// over the following tics.
	scaled->destscale = scale;
	if ((locvar2 & 0xFFFF) == 0)
		P_SetScale(scaled, scale);
}

void A_ChangeHeight(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeHeight)
	const bool set = (locvar2 & 1) != 0;
	// Bit 0 of var2 makes var1 the new height instead of an addition to it. 64 bits let the range
	// check below see a sum that would have overflowed.
	const int64_t height = set ? locvar1 : static_cast<int64_t>(actor->height) + locvar1;
	if (height < 0 || height > INT32_MAX)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_ChangeHeight: height %lld is out of range\n", static_cast<long long>(height));
		return;
	}
	const bool hanging = (actor->eflags & MFE_VERTICALFLIP) || (actor->flags2 & MF2_OBJECTFLIP);
	// The object leaves the map's lists before its z and height change and is linked again
	// afterwards. Sector nodes the unlinking left in sector_list are freed, so that they aren't
	// carried into a later use of that list.
	P_UnsetThingPosition(actor);
	if (sector_list)
		sector_list = P_DelSeclist(sector_list);
	// An object hanging from the ceiling keeps its top in place: at z 100, going from height 40 to
	// 24 moves z to 116, and the top stays at 140.
	if (hanging)
		actor->z += actor->height - static_cast<fixed16_t>(height);
	actor->height = static_cast<fixed16_t>(height);
	P_SetThingPosition(actor);
}

void A_GhostMe(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(GhostMe)
	mobj_t *ghost = P_SpawnGhostMobj(actor);
	// A var1 of 0 or less leaves the fuse the ghost was spawned with.
	if (Present(ghost) && locvar1 > 0)
		ghost->fuse = locvar1;
}

void A_FadeOverlay(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FadeOverlay)
	mobj_t *ghost = P_SpawnGhostMobj(actor);
	if (!Present(ghost))
		return;
	ghost->renderflags = actor->renderflags;
	if (locvar1 & 1)
		ghost->fuse = 20;
	else
	{
		ghost->fuse = 15;
		ghost->flags2 |= MF2_BOSSNOTRAP;
	}
	// Bit 1 of var1 keeps the actor's tracer; otherwise the ghost takes the place of whatever the
	// tracer was.
	if (!(locvar1 & 2))
		P_SetTarget2(&actor->tracer, ghost);
}

void A_PlaySound(mobj_t *actor)
{
	// A nonzero high half of var2 mutes the action while leveltime is 0 or 1, so states entered as
	// the level starts make no noise.
	YRVO_ACTION_ENTRY(PlaySound)
	if ((locvar2 >> 16) && leveltime < 2)
		return;
	const mobj_t *origin = nullptr;
	// The low half of var2 picks the origin: 1 the actor, 2 the target or, without one, the actor.
	// Other values leave it null.
	switch (locvar2 & 0xFFFF)
	{
	case 1: origin = actor; break;
	case 2: origin = Present(actor->target) ? actor->target : actor; break;
	default: break;
	}
	P_ActionPlaySound("A_PlaySound", origin, locvar1);
}

void A_PlayAttackSound(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PlayAttackSound)
	P_ActionPlaySound("A_PlayAttackSound", actor, actor->info->attacksound);
}

void A_SetReactionTime(mobj_t *actor)
{
	// With var1 at 0 the type's own reaction time comes back and var2 is ignored.
	YRVO_ACTION_ENTRY(SetReactionTime)
	actor->reactiontime = locvar1 ? locvar2 : actor->info->reactiontime;
}

void A_SetRandomTics(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetRandomTics)
	if (locvar2 < locvar1)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_SetRandomTics: invalid range %d to %d\n", locvar1, locvar2);
		return;
	}
	// Overrides the length of the state the actor is in now; the state table is untouched.
	actor->tics = P_RandomRange(kTicsStream, locvar1, locvar2);
}

void A_ToggleFlameJet(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ToggleFlameJet)
	actor->flags2 ^= MF2_FIRING;
	// Read after the toggle, so it belongs to the phase just begun: movecount times the burning
	// phase, threshold the pause. A length of 0 keeps the state's own tics.
	const int32_t length = (actor->flags2 & MF2_FIRING) ? actor->movecount : actor->threshold;
	if (length)
		actor->tics = length;
}

void A_SpikeRetract(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpikeRetract)
	if (actor->flags & MF_NOBLOCKMAP)
		return;
	// Both flags are cleared first so that exactly one is set afterwards: solid when extended,
	// passing through things when retracted.
	actor->flags &= ~(MF_SOLID | MF_NOCLIPTHING);
	actor->flags |= locvar1 ? MF_SOLID : MF_NOCLIPTHING;
	// The result is dropped; the call is made for what the collision test does to things already
	// standing where the spikes come out.
	if (locvar1)
		P_CheckPosition(actor, actor->x, actor->y, nullptr);
}

void A_SetObjectFlags(mobj_t *actor)
{
	// Goes through P_ActionStoreFlags because these flags can decide which map lists hold the
	// object. flags2 below is stored directly.
	YRVO_ACTION_ENTRY(SetObjectFlags)
	P_ActionStoreFlags(actor, Changed(actor->flags, static_cast<uint32_t>(locvar1), locvar2));
}

void A_SetObjectFlags2(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetObjectFlags2)
	actor->flags2 = Changed(actor->flags2, static_cast<uint32_t>(locvar1), locvar2);
}
