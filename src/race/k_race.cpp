#include "race/k_race.h"

#include "core/calltrace.h"

// Stand-in: the real one makes the finish-line beams; false when no line fits; this one only notes the call.
bool K_GenerateFinishBeamLine()
{
	CallTrace_Note("K_GenerateFinishBeamLine");
	return true;
}

// Stand-in: the real one drops the finish-line beams; this one only notes the call.
void K_ClearFinishBeamLine()
{
	CallTrace_Note("K_ClearFinishBeamLine");
}

// Stand-in: the real one returns the laps of the map's race; this one only notes the call.
uint8_t K_RaceLapCount(int16_t)
{
	CallTrace_Note("K_RaceLapCount");
	return 0;
}
