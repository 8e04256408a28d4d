// Sight between objects.
#pragma once

struct mobj_t;

// Whether t1 can see t2.
bool P_CheckSight(mobj_t *t1, mobj_t *t2);
