// The map vote's screen over race/k_vote's state.
#pragma once

// Draws the vote while it is loaded and undecided or counting to its end.
void Y_VoteDrawer();
// The screen's own state (level pictures raised, selectors, the ruby's bob) as a new vote starts.
void Y_StartVoteScreen();
void Y_ResetVoteScreen();
