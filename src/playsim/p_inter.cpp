#include "playsim/p_inter.h"

interstandin_t interstandin;

// Stand-in: the real one applies the damage kind (spin-out, tumble, death,
// pits); this one records the call.
bool P_DamageMobj(mobj_t *target, mobj_t *, mobj_t *, int32_t, uint8_t damagetype)
{
	interstandin.damage.push_back({target, damagetype});
	return true;
}

// Stand-in: the real one puts the object into its death state and runs its
// thing special; this one records the call.
void P_KillMobj(mobj_t *target, mobj_t *, mobj_t *source, uint8_t)
{
	interstandin.kills.emplace_back(target, source);
}

// Stand-in: the real one counts the cheat check for the player's lap.
void P_TouchCheatcheck(mobj_t *post, player_t *, bool)
{
	interstandin.cheatchecks.push_back(post);
}

// Stand-in: the real ones end the round when its time or point limit is reached.
void P_CheckTimeLimit()
{
	interstandin.limitchecks++;
}

void P_CheckPointLimit()
{
	interstandin.limitchecks++;
}
