// Level specials.
#include "world/p_specials.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

#include <vector>

namespace
{
std::vector<linedefexecute_record_t> executeRecords;
}

// Stand-in: line specials do not run yet; the real one runs every linedef
// executor tagged tag with the actor and the calling sector. This one records the call.
void P_LinedefExecute(int16_t tag, mobj_t *actor, sector_t *caller)
{
	executeRecords.push_back({tag, actor, caller});
}

const linedefexecute_record_t *P_LinedefExecuteRecords(std::size_t *count)
{
	*count = executeRecords.size();
	return executeRecords.data();
}

void P_ClearLinedefExecuteRecords()
{
	executeRecords.clear();
}
