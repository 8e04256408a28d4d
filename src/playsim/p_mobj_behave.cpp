/*
 * Holds the behaviour hook table and gives object behaviours shared helpers for sounds, ghosts,
 * colours, ground tests and linked chains. Sound and flag matching go through hooks and do nothing
 * while theirs is unset. UnlinkFromList takes its walk from ChainLinks, which gathers the links
 * before any pointer is changed.
 */
#include <cstdint>
#include <vector>

#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"

behave_hooks_t behave_hooks;

namespace behave
{

void Sound(const mobj_t *origin, int32_t sfx)
{
	if (mobj_hooks.start_sound && sfx > 0)
		mobj_hooks.start_sound(origin, sfx);
}

bool Remove(mobj_t *mo)
{
	P_RemoveMobj(mo);
	return false;
}

void MatchFlags(mobj_t *mo, const mobj_t *from)
{
	if (think_hooks.match_extra_flags)
		think_hooks.match_extra_flags(mo, from);
}

void Ghost(mobj_t *mo, uint16_t color, int32_t fuse)
{
	mobj_t *ghost = P_SpawnGhostMobj(mo);
	if (Gone(ghost))
		return;
	if (color)
	{
		ghost->color = color;
		ghost->colorized = 1;
	}
	if (fuse > 0)
		ghost->fuse = fuse;
}

uint16_t ThrowerColor(const mobj_t *mo, uint16_t fallback)
{
	// A thrower whose colour is 0 counts as uncoloured and yields the fallback too.
	return !Gone(mo->target) && mo->target->color ? mo->target->color : fallback;
}

void SetTranslucency(mobj_t *mo, int32_t level)
{
	mo->renderflags = (mo->renderflags & ~RF_TRANSMASK) | (static_cast<uint32_t>(level & 15) << RF_TRANSSHIFT);
}

bool OnGround(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height >= mo->ceilingz : mo->z <= mo->floorz;
}

std::vector<mobj_t *> ChainLinks(mobj_t *first, mobj_t *mobj_t::*next)
{
	// Brent's cycle search: the tortoise waits at powers of two.
	std::vector<mobj_t *> links;
	const mobj_t *tortoise = nullptr;
	std::size_t power = 1, lambda = 0;
	for (mobj_t *link = first; !Gone(link) && links.size() < kChainLimit; link = link->*next)
	{
		links.push_back(link);
		if (link == tortoise)
		{
			// The circle is lambda + 1 links long: its entry is the first
			// link met again that many links later.
			const std::size_t length = lambda + 1;
			std::size_t entry = 0;
			// Ends at the latest at the tortoise's own index. For A, B, A the tortoise waits at A,
			// lambda is 1 and length 2; links[0] equals links[2], so the result is cut to A, B.
			while (links[entry] != links[entry + length])
				entry++;
			links.resize(entry + length);
			return links;
		}
		if (++lambda == power)
		{
			tortoise = link;
			power *= 2;
			lambda = 0;
		}
	}
	return links;
}

void UnlinkFromList(mobj_t **head, mobj_t *mo, mobj_t *mobj_t::*next)
{
	const std::vector<mobj_t *> links = ChainLinks(*head, next);
	for (std::size_t i = 0; i < links.size(); i++)
	{
		if (links[i] != mo)
			continue;
		mobj_t **slot = i == 0 ? head : &(links[i - 1]->*next);
		// The slot must take mo's successor before mo's link is cleared, or the rest of the list
		// would be lost.
		P_SetTarget2(slot, mo->*next);
		P_SetTarget2(&(mo->*next), static_cast<mobj_t *>(nullptr));
		return;
	}
}

} // namespace behave
