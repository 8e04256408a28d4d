// What touching a spray can or a prison drop records in the progress record.
#pragma once

struct mobj_t;

// The spray-can award of a touched can: this map's can is chosen and recorded.
void G_AwardSprayCan(mobj_t *can);
// A prison drop taken in a Grand Prix grants the offered prison reward.
void G_AwardPrisonReward();
