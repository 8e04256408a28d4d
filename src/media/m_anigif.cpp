#include "media/m_anigif.h"

#include "core/calltrace.h"

// Stand-in (media): notes the call; the real one captures a movie frame while movie mode is on.
void M_LegacySaveFrame()
{
	CallTrace_Note("M_LegacySaveFrame");
}
