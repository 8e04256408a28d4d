// The determinism digest of the world: every object in list order (references
// by list position), the level clock and the gameplay seeds.
#pragma once

#include <cstdint>
#include <map>

#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "worlddigest/digest.h"

namespace yrvo::digest
{

// The object's state as a number; none is all ones.
inline uint32_t StateNumber(const mobj_t *mo)
{
	return mo->state ? static_cast<uint32_t>(mo->state - states) : 0xFFFFFFFFu;
}

// Each object's place in the list, which its references are hashed as.
inline std::map<const mobj_t *, int32_t> ListPositions()
{
	std::map<const mobj_t *, int32_t> position;
	int32_t n = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		position[reinterpret_cast<mobj_t *>(th)] = n++;
	return position;
}

// The gameplay seeds, each its own record.
inline void AddSeeds(Digest &d)
{
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
	{
		d.Record("random stream", static_cast<int32_t>(c));
		d.Add("seed", P_GetRandSeed(c));
	}
}

inline void AddWorld(Digest &d)
{
	const std::map<const mobj_t *, int32_t> position = ListPositions();
	int32_t n = 0;
	const auto at = [&](const mobj_t *mo) { return mo ? static_cast<uint32_t>(position.at(mo)) : 0xFFFFFFFFu; };
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		d.Record("object", n++, mo);
		d.Add({{"thinking", th->function == P_MobjThinker}, {"references", th->references}, {"type", mo->type},
			{"x", mo->x}, {"y", mo->y}, {"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy}, {"momz", mo->momz},
			{"tics", mo->tics}, {"health", mo->health}, {"scale", mo->scale}, {"tid", mo->tid}, {"sprite", mo->sprite},
			{"eflags", mo->eflags}, {"angle", mo->angle}, {"pitch", mo->pitch}, {"roll", mo->roll},
			{"frame", mo->frame}, {"flags", mo->flags}, {"flags2", mo->flags2}, {"anim_duration", mo->anim_duration},
			{"state", StateNumber(mo)}, {"target", at(mo->target)}, {"tracer", at(mo->tracer)},
			{"tidnext", at(mo->tidnext)}});
		for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
			d.Add("touching sector", static_cast<uint32_t>(node->m_sector - sectors));
	}
	d.Record("level");
	d.Add("leveltime", leveltime);
	AddSeeds(d);
}

inline uint64_t WorldDigest()
{
	Digest d;
	AddWorld(d);
	return d.value;
}

} // namespace yrvo::digest
