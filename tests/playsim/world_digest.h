// The determinism digests: FNV-1a over 32-bit words, and the digest of every
// object in list order (references by list position), the level clock and
// the gameplay seeds.
#pragma once

#include <cstdint>
#include <map>

#include "math/m_random.h"
#include "objects/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace yrvo::test
{

// Folds the simulation's state into one 64-bit number, so two runs can be compared by a single
// value. WorldDigest hashes one moment from a fresh Digest, while AddWorld continues a caller's
// own. Each step depends on the value so far, so the order of the Add calls matters.
struct Digest
{
	uint64_t value = 0xcbf29ce484222325ull;
	void Add(uint32_t word)
	{
		// Shifting takes the low byte first whatever the host's byte order: 0x01020304 goes in as
		// 04, 03, 02, 01.
		for (int i = 0; i < 4; i++)
		{
			value ^= (word >> (8 * i)) & 0xFF;
			value *= 0x100000001b3ull;
		}
	}
};

inline void AddWorld(Digest &d)
{
	// Filled before any hashing, since a reference may point further down the list.
	std::map<const mobj_t *, int32_t> position;
	int32_t n = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		position[reinterpret_cast<mobj_t *>(th)] = n++;
	// Null gives a value no position reaches; a pointer to an object outside the list throws.
	const auto at = [&](const mobj_t *mo) { return mo ? static_cast<uint32_t>(position.at(mo)) : 0xFFFFFFFFu; };
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		d.Add(th->function == P_MobjThinker);
		d.Add(static_cast<uint32_t>(th->references));
		for (int32_t word : {mo->type, mo->x, mo->y, mo->z, mo->momx, mo->momy, mo->momz, mo->tics, mo->health,
				 mo->scale, static_cast<int32_t>(mo->tid), mo->sprite, static_cast<int32_t>(mo->eflags)})
			d.Add(static_cast<uint32_t>(word));
		for (uint32_t word : {mo->angle, mo->pitch, mo->roll, mo->frame, mo->flags, mo->flags2,
				 static_cast<uint32_t>(mo->anim_duration)})
			d.Add(word);
		d.Add(mo->state ? static_cast<uint32_t>(mo->state - states) : 0xFFFFFFFFu);
		d.Add(at(mo->target));
		d.Add(at(mo->tracer));
		d.Add(at(mo->tidnext));
		// Link order counts too, not just which sectors are touched.
		for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
			d.Add(static_cast<uint32_t>(node->m_sector - sectors));
	}
	d.Add(leveltime);
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		d.Add(P_GetRandSeed(c));
}

inline uint64_t WorldDigest()
{
	Digest d;
	AddWorld(d);
	return d.value;
}

} // namespace yrvo::test
