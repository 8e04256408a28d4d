#include "race/k_race.h"

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "world/p_mapheader.h"

// Stand-in (waypoints): notes the call; the real one makes the finish-line beams, false when no line fits.
bool K_GenerateFinishBeamLine()
{
	CallTrace_Note("K_GenerateFinishBeamLine");
	return true;
}

// Stand-in (waypoints): notes the call; the real one drops the finish-line beams.
void K_ClearFinishBeamLine()
{
	CallTrace_Note("K_ClearFinishBeamLine");
}

uint8_t K_RaceLapCount(int16_t map)
{
	if (!(gametyperules & GTR_CIRCUIT))
		return 0;
	if (cv_numlaps.value != -1)
		return static_cast<uint8_t>(cv_numlaps.value);
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map])
		return 0;
	return mapheaderinfo[map]->numlaps;
}
