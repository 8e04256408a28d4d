#include "game/g_demo.h"

#include <cstring>

#include "game/g_demo_timed.h"

void G_ResetDemo()
{
	G_ResetDemoRecording();
	G_ResetDemoPlayback();
	G_ResetGhosts();
	G_ResetDemoRewind();
	G_ResetTimedRun();
	demo = demovars_t{};
	demo_writerng = 0;
	std::memset(demo_extradata, 0, sizeof demo_extradata);
}
