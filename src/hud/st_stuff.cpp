#include "hud/st_stuff.h"

#include "core/calltrace.h"

// Stand-in: the real one reloads the status display's pictures; this one only notes the call.
void ST_LoadGraphics()
{
	CallTrace_Note("ST_LoadGraphics");
}

// Stand-in: the real one reloads every character's face pictures; this one only notes the call.
void ST_ReloadSkinFaceGraphics()
{
	CallTrace_Note("ST_ReloadSkinFaceGraphics");
}

// Stand-in: the real one restarts the status display; this one only notes the call.
void ST_Start()
{
	CallTrace_Note("ST_Start");
}
