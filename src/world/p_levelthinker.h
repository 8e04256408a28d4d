// Level-special thinkers: records that begin with a thinker header, live in
// level-special zone memory (freed with the level) and think on the special
// thinker list.
#pragma once

#include "core/z_zone.h"
#include "playsim/p_tick.h"

// A zero-filled record of the type Think takes, running Think, on no list yet.
template <auto Think>
thinkrecord_t<Think> *P_AllocLevelThinker()
{
	using T = thinkrecord_t<Think>;
	T *record = static_cast<T *>(Z_Calloc(sizeof(T), ZT_LEVSPEC, nullptr));
	record->thinker.function = P_ThinkerFunction<Think>();
	return record;
}

// The same, added to the special thinker list.
template <auto Think>
thinkrecord_t<Think> *P_NewLevelThinker()
{
	thinkrecord_t<Think> *record = P_AllocLevelThinker<Think>();
	P_AddThinker(THINK_MAIN, &record->thinker);
	return record;
}

// Whether the thinker runs Think (a removed one runs nothing of ours).
template <auto Think>
bool P_ThinkerRuns(const thinker_t *thinker)
{
	return thinker->function == P_ThinkerFunction<Think>();
}
