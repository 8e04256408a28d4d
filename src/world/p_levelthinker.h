// Level-special thinkers: records that begin with a thinker header, live in
// level-special zone memory (freed with the level) and think on the special
// thinker list.
#pragma once

#include "core/z_zone.h"
#include "playsim/p_tick.h"

// A zero-filled record whose think routine is think, on no list yet.
template <typename T>
T *P_AllocLevelThinker(void (*think)(T *))
{
	T *record = static_cast<T *>(Z_Calloc(sizeof(T), ZT_LEVSPEC, nullptr));
	record->thinker.function = reinterpret_cast<actionf_p1>(think);
	return record;
}

// The same, added to the special thinker list.
template <typename T>
T *P_NewLevelThinker(void (*think)(T *))
{
	T *record = P_AllocLevelThinker(think);
	P_AddThinker(THINK_MAIN, &record->thinker);
	return record;
}

// Whether the thinker runs think (a removed one runs nothing of ours).
template <typename T>
bool P_ThinkerRuns(const thinker_t *thinker, void (*think)(T *))
{
	return thinker->function == reinterpret_cast<actionf_p1>(think);
}
