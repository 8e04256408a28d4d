#include "s_sound.h"

// Stand-in: the real sound module picks a channel and plays the effect with
// volume and separation against every local view; without it nothing plays.
void S_StartSound(const void *, int32_t)
{
}
