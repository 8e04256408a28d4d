// What touching a spray can or a prison drop records in the progress record.
#pragma once

#include <cstdint>

struct mobj_t;

// The spray-can award of a touched can: this map's can is chosen and recorded.
void G_AwardSprayCan(mobj_t *can);
// A prison drop taken in a Grand Prix grants the offered prison reward.
void G_AwardPrisonReward();
// A prison broken brings the offered prison reward one prison nearer.
void G_CountBrokenPrison();
// True when the offered prison reward drops now (its count has run out and it is not taken yet); the next chance
// then comes after the round's prisons still standing.
bool G_TakePrisonRewardTurn(int32_t standing);
