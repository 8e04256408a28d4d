// The versus boss's own services shared by the boss and its blobs: the burst of every blob over the boss when its
// dome breaks, the search for the blob a delayed one fires, and a shot at a target marker.
#pragma once

struct mobj_t;

// Bursts every blob at or above source's bottom near it, flinging each away by its height above source.
void VS_BlendEye_MurderBlubbos(mobj_t *source);
// The launchable blob (no launch delay left, still held by something) nearest to reference among those near the
// boss; a later one wins only when strictly nearer. None when there is none.
mobj_t *VS_FindBestBlubbo(const mobj_t *reference, mobj_t *boss);
// No walk over the blobs under way.
void VS_ResetBlubboWalk();
// Places a target marker where target will be (a random point of the arena without a target) and fires blob at
// it along a ballistic arc; without a blob only the marker is placed. A missing arena is reported and nothing
// happens.
void VS_PredictedBlubboShot(mobj_t *arena, mobj_t *boss, mobj_t *blob, mobj_t *target);
