// Loose rings drawn toward a zuda, or flung away when it can carry no more;
// the zuda's collision radius.
#include <algorithm>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"

// Finds loose rings near a zuda and claims or flings them. K_LookForRings publishes the zuda and
// its reach in attractmo, attractdist and attractzdist, then walks the surrounding map blocks with
// PIT_AttractingRings, which reads those globals and so works only during a search. A claim is
// just the ring's tracer pointed at the zuda; no momentum is set for it here. Type numbers come
// from zuda_trail_hooks, where an empty slot reads as 0.
zudatrailhooks_t zuda_trail_hooks;

mobj_t *attractmo;
fixed16_t attractdist, attractzdist;

namespace
{

constexpr int32_t kRingCap = 20;
constexpr randclass_t kRingFlingStream = 14;
constexpr int32_t kFlungRingFuse = 4200;

bool IsLooseRing(const mobj_t *thing)
{
	const int32_t type = thing->type;
	const bool emerald = type == K_TrailType(ZTRAIL_EMERALD);
	// An unset hook slot gives 0, so type 0 is refused lest it match a kind that was never
	// registered.
	if (!(type == K_ItemType(ZITEM_RING) || type == K_TrailType(ZTRAIL_FLINGRING) || emerald) || type == 0)
		return false;
	// A live tracer means the ring is already claimed, so it is not taken twice.
	return thing->health > 0 && (thing->extravalue1 == 0 || emerald) && P_MobjWasRemoved(thing->tracer);
}

bool InReach(const mobj_t *thing)
{
	const int64_t bottom = static_cast<int64_t>(attractmo->z) - attractzdist;
	const int64_t top = static_cast<int64_t>(attractmo->z) + attractmo->height + attractzdist;
	if (static_cast<int64_t>(thing->z) + thing->height < bottom || thing->z > top)
		return false;
	const int64_t dx = static_cast<int64_t>(thing->x) - attractmo->x,
				  dy = static_cast<int64_t>(thing->y) - attractmo->y;
	// Squared distances are compared in 64 bits, since squares of fixed-point map distances
	// overflow 32.
	const int64_t reach = static_cast<int64_t>(attractdist) + thing->radius;
	return dx * dx + dy * dy <= reach * reach;
}

// A ring the zuda cannot take turns into its flung form and flies off.
bool FlingAway(mobj_t *ring)
{
	const int32_t flung = zuda_trail_hooks.reaction_type ? zuda_trail_hooks.reaction_type(ring->type) : 0;
	// Checked before anything changes: on false the ring is untouched and no random number has
	// been drawn.
	if (flung <= 0 || !zuda_trail_hooks.become)
		return false;
	zuda_trail_hooks.become(ring, flung);
	const binangle_t angle = static_cast<binangle_t>(P_RandomKey(kRingFlingStream, 8)) * ANGLE_45;
	P_InstaThrust(ring, angle, K_Saturate(2 * static_cast<int64_t>(ring->scale)));
	P_SetObjectMomZ(ring, 8 * FRACUNIT, false);
	ring->fuse = kFlungRingFuse;
	ring->cusval = 0;
	return true;
}

int32_t BlockOf(int64_t coordinate, fixed16_t origin, int32_t count)
{
	// Blocks are 128 units wide: 300 units past the origin is block 2. The inner max keeps the
	// clamp's upper bound from falling below 0 on an empty map.
	return static_cast<int32_t>(
		std::clamp<int64_t>((coordinate - origin) >> (FRACBITS + 7), 0, std::max(count - 1, 0)));
}

} // namespace

int32_t K_TrailType(zudatrailobj_t kind)
{
	return kind < NUMZUDATRAILOBJS ? zuda_trail_hooks.types[kind] : 0;
}

int32_t K_TrailState(zudatrailstate_t kind)
{
	return kind < NUMZUDATRAILSTATES ? zuda_trail_hooks.states[kind] : 0;
}

int32_t PIT_AttractingRings(mobj_t *thing)
{
	if (P_MobjWasRemoved(attractmo) || !attractmo->player)
		return BMIT_ABORT;
	if (P_MobjWasRemoved(thing) || !IsLooseRing(thing) || !InReach(thing))
		return BMIT_CONTINUE;
	const player_t *player = attractmo->player;
	// Both counts weigh against the cap: 17 rings and 3 pickups make 20, which is full.
	const bool full = player->rings + player->pickuprings >= kRingCap || (player->pflags & PF_RINGLOCK);
	if (full && FlingAway(thing))
		return BMIT_CONTINUE;
	P_SetTarget2(&thing->tracer, attractmo);
	return BMIT_CONTINUE;
}

void K_ResetRingAttraction()
{
	attractmo = nullptr;
	attractdist = attractzdist = 0;
}

void K_LookForRings(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo) || !mo->player || !blockmap)
		return;
	attractmo = mo;
	attractdist = K_ScaledUnits(400, mo->scale);
	attractzdist = K_ScaledUnits(100, mo->scale);
	// InReach adds the ring's own radius, so the block range is widened by 64 units to cover rings
	// centred just outside.
	const int64_t reach = static_cast<int64_t>(attractdist) + (64 << FRACBITS);
	const int32_t xl = BlockOf(mo->x - reach, bmaporgx, bmapwidth), xh = BlockOf(mo->x + reach, bmaporgx, bmapwidth);
	const int32_t yl = BlockOf(mo->y - reach, bmaporgy, bmapheight);
	const int32_t yh = BlockOf(mo->y + reach, bmaporgy, bmapheight);
	for (int32_t by = yl; by <= yh; by++)
		for (int32_t bx = xl; bx <= xh; bx++)
			if (!P_BlockThingsIterator(bx, by, PIT_AttractingRings))
			{
				attractmo = nullptr;
				return;
			}
	attractmo = nullptr;
}

fixed16_t K_DefaultPlayerRadius(const player_t *player)
{
	const mobj_t *top = K_GetGardenTop(player);
	if (!P_MobjWasRemoved(top))
		return top->radius;
	const mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo) || !zuda_item_hooks.info)
		return 0;
	// Taken from the type's radius and the scale, so a changed mo->radius has no effect.
	return FixedMul(zuda_item_hooks.info(mo->type).radius, mo->scale);
}
