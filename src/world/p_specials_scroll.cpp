// Level specials: scrollers, friction and pushers.
#include "world/p_specials.h"

std::vector<scrollmove_t> p_doscrollmove_calls;

// Stand-in: the real carrier moves the object by the step (pushing it
// through P_TryMove, with the exclusive rule and the conveyor momentum); this
// one records the call.
void P_DoScrollMove(mobj_t *mo, fixed16_t dx, fixed16_t dy, int32_t)
{
	p_doscrollmove_calls.push_back({mo, dx, dy});
}

// Stand-in: the real friction thinker gives the objects on the affectee's floor
// its grip; friction does not act on objects yet.
void T_Friction(friction_t *) {}
// Stand-in: the real pusher thinker blows or drags the objects in the
// affectee; pushers do not act on objects yet.
void T_Pusher(pusher_t *) {}

// Stand-in: the real pass makes the side and plane scrollers of 500, 502 and
// 510; no scrollers are made at level start yet.
void P_SpawnScrollers() {}
// Stand-in: the real pass makes a friction thinker for every sector whose
// friction is not the default; none are made yet.
void P_SpawnFriction() {}
// Stand-in: the real pass makes the wind and current pushers of 541; none
// are made yet.
void P_SpawnPushers() {}
