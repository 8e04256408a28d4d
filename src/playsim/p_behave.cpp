#include "playsim/p_behave.h"

#include <cstdint>

#include "core/calltrace.h"
#include "playsim/p_mobj.h"

// Stand-in: the scenery devices come with the scenery behaviours; until then
// each notes the object and does nothing (a particle generator goes on).
#define YRVO_SCENERY_STANDIN(name) \
	void name(mobj_t *mobj) \
	{ \
		CallTrace_Note(#name, "%d", mobj->type); \
	}
YRVO_SCENERY_STANDIN(P_SceneryCheckWater)
YRVO_SCENERY_STANDIN(P_MaceSceneryThink)
YRVO_SCENERY_STANDIN(P_FlameJetSceneryThink)
YRVO_SCENERY_STANDIN(P_VerticalFlameJetSceneryThink)
YRVO_SCENERY_STANDIN(P_ItemCapsuleThink)
YRVO_SCENERY_STANDIN(P_ItemCapsulePartThinker)
#undef YRVO_SCENERY_STANDIN

bool P_ParticleGenSceneryThink(mobj_t *mobj)
{
	CallTrace_Note("P_ParticleGenSceneryThink", "%d", mobj->type);
	return true;
}

// Stand-in: the real one also sets the overlay up from its target; this one
// only queues it, so the overlay pass places it.
void P_AddOverlay(mobj_t *overlay)
{
	P_SetTarget2(&overlay->hnext, overlaycap);
	P_SetTarget2(&overlaycap, overlay);
}

// Stand-in: the course, game-mode and item behaviours come with the object
// behaviours; until then they note the object and let its tic go on.
bool P_CourseObjectThink(mobj_t *mobj)
{
	CallTrace_Note("P_CourseObjectThink", "%d", mobj->type);
	return true;
}

bool P_ZudaItemThink(mobj_t *mobj)
{
	CallTrace_Note("P_ZudaItemThink", "%d", mobj->type);
	return true;
}

// Stand-in: maces and particle generators come with the scenery devices;
// until then their set-up notes the object and leaves it as spawned.
void P_SetupMace(const mapthing_t *, mobj_t *mobj)
{
	CallTrace_Note("P_SetupMace", "%d", mobj->type);
}

void P_SetupParticleGen(const mapthing_t *, mobj_t *mobj)
{
	CallTrace_Note("P_SetupParticleGen", "%d", mobj->type);
}

// Stand-in: coronas come with the scenery devices; none is made.
mobj_t *P_MakeSoftwareCorona(mobj_t *mobj, fixed16_t)
{
	CallTrace_Note("P_MakeSoftwareCorona", "%d", mobj->type);
	return nullptr;
}
