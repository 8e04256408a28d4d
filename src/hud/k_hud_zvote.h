// The mid-game vote's box in each local view: the call's exclamation until the view opens it, then the bar that
// fills while the vote button is held, the kind, its target and the count.
#pragma once

#include <cstdint>

// Draws the running vote in local view (0-3) being drawn; nothing while no vote runs.
void K_DrawMidVote(int32_t view);
// Loads the box's pictures (again after add-ons load), blank placeholders for missing ones.
void K_UpdateMidVotePatches();
// Forgets the pictures: they belong to the files' caches, which a reset may free.
void K_ResetMidVotePatches();
