#include "kart/k_hitlag.h"

#include <algorithm>
#include <cstdint>

#include "core/calltrace.h"
#include "playsim/p_mobj.h"

// Stand-in (collisions): holds the object longer; the real one also marks the hit-lag as from damage and adds the
// hit-lag effects.
void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage)
{
	CallTrace_Note("K_AddHitLag", "%d%s", tics, fromdamage ? " damage" : "");
	if (mo && tics > 0)
		mo->hitlag = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(mo->hitlag) + tics));
}

// Stand-in (collisions): notes the call; the real one spawns the hit-lag spark.
void K_SpawnSingleHitLagSpark(mobj_t *, fixed16_t)
{
	CallTrace_Note("K_SpawnSingleHitLagSpark");
}

// Stand-in (collisions): holds each given object for at least tics; the real one weighs the hit-lag by the objects'
// speeds and effects.
void K_SetHitLagForObjects(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage)
{
	CallTrace_Note("K_SetHitLagForObjects", "%d", tics);
	for (mobj_t *mo : {target, inflictor, source})
		if (!P_MobjWasRemoved(mo))
			mo->hitlag = std::max(mo->hitlag, tics);
	if (fromdamage && !P_MobjWasRemoved(target))
		target->eflags |= MFE_DAMAGEHITLAG;
}
