// Small services shared by the object behaviours of p_mobj_course.cpp,
// p_mobj_items.cpp, p_mobj_scenery.cpp and p_mobj_capsule.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"

namespace behave
{

// Skin colours the behaviours name.
constexpr uint16_t kSilver = 2, kKetchup = 27, kGold = 36, kPlague = 60, kJet = 78, kSapphire = 79, kUltramarine = 80,
				   kMagenta = 91, kInvincFlash = 153;
// A walk along an hnext or tracer chain stops after this many links.
constexpr std::size_t kChainLimit = 65536;

inline bool Gone(const mobj_t *mo)
{
	return P_MobjWasRemoved(mo);
}
inline bool Live(const mobj_t *mo)
{
	return !Gone(mo) && mo->health > 0;
}
// Plays a sound from origin (none: not positioned); 0 and below play nothing.
void Sound(const mobj_t *origin, int32_t sfx);
// Removes the object; false, the answer of a removed object.
bool Remove(mobj_t *mo);
// Copies the flip and draw flags of from (the zuda model's rule).
void MatchFlags(mobj_t *mo, const mobj_t *from);
// A fading copy of the object in colour (0: its own); its fuse when fuse > 0.
void Ghost(mobj_t *mo, uint16_t color, int32_t fuse = 0);
// The colour of the object's thrower (its target), else fallback.
uint16_t ThrowerColor(const mobj_t *mo, uint16_t fallback);
// Counts a field down to 0.
inline void CountDown(int32_t &value)
{
	if (value > 0)
		value--;
}
// Translucency level 0 (opaque) to 15 in the render flags.
void SetTranslucency(mobj_t *mo, int32_t level);
inline fixed16_t Sin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}
inline fixed16_t Cos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}
// Whether the object rests on its floor (its ceiling when flipped).
bool OnGround(const mobj_t *mo);

// The links of a chain from first through next, in order, up to none or a
// removed link; a chain closed into a circle ends before its first repeat.
std::vector<mobj_t *> ChainLinks(mobj_t *first, mobj_t *mobj_t::*next);
// Splices mo out of the list that head starts through next (hnext unless told), clearing its link; the
// walk is ChainLinks', so a list mangled by a bad save cannot hang the tic.
void UnlinkFromList(mobj_t **head, mobj_t *mo, mobj_t *mobj_t::*next = &mobj_t::hnext);

} // namespace behave
