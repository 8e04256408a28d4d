/*
 * Runs the replay modules' own resets, then withdraws any pending seed check.
 */
#include "game/g_demo.h"

#include "game/g_demo_timed.h"

void G_ResetDemo()
{
	G_ResetDemoRecording();
	G_ClearDemoName();
	G_ResetDemoPlayback();
	G_ResetGhosts();
	G_ResetDemoRewind();
	G_ResetTimedRun();
	G_ResetDemoState();
	demo_writerng = 0;
}
