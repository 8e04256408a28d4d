#include "core/calltrace.h"
#include "hardware/hw_main.h"

// Stand-in (legacy renderer): notes the call; the legacy renderer's walls draw gl_curline's upper, middle and lower
// parts.
void HWR_ProcessSeg()
{
	CallTrace_Note("HWR_ProcessSeg");
}
