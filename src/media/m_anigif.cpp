#include "media/m_anigif.h"

#include "core/calltrace.h"

// Stand-in: the real one captures a movie frame while movie mode is on; this one only notes the call.
void M_LegacySaveFrame()
{
	CallTrace_Note("M_LegacySaveFrame");
}
