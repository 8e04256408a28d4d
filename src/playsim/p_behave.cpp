#include "playsim/p_behave.h"

#include <cstdint>

#include "core/calltrace.h"
#include "playsim/p_mobj.h"

// Stand-in: the ring-loss sound comes with the player's resources; this notes the object.
void P_PlayRinglossSound(mobj_t *mobj)
{
	CallTrace_Note("P_PlayRinglossSound", "%d", mobj->type);
}

// Stand-in: after-images come with the player's resources; none is made.
mobj_t *P_SpawnGhostMobj(mobj_t *mobj)
{
	CallTrace_Note("P_SpawnGhostMobj", "%d", mobj->type);
	return nullptr;
}

// Stand-in: the countdown's music cues come with the music cues; this notes the call.
void P_StartPositionMusic(bool exact)
{
	CallTrace_Note("P_StartPositionMusic", "%d", exact);
}
