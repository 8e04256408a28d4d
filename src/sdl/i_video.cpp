#include "i_video.h"

#include "i_system.h"

// Stand-in: the real one also unloads the OpenGL library, deletes the
// presenter's context and stops SDL's video subsystem when graphics started.
void I_ShutdownGraphics()
{
	I_OutputMsg("I_ShutdownGraphics(): ");
}

// Stand-in: the real one shows the cursor and ends the window grab and the
// relative mouse mode.
void SDLforceUngrabMouse() {}
