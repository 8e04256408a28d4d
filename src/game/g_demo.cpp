#include "game/g_demo.h"

#include <cstring>

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "game/g_demo_timed.h"
#include "world/p_mapheader.h"

demovars_t demo;

uint8_t demo_extradata[16];

void G_ResetDemo()
{
	G_ResetDemoRecording();
	G_ResetDemoPlayback();
	G_InitDemoRewind();
	G_ResetTimedRun();
	demo = demovars_t{};
	demo_writerng = 0;
	std::memset(demo_extradata, 0, sizeof demo_extradata);
}

// Stand-in: the real one frees every ghost record; this one only notes the call.
void G_FreeGhosts()
{
	CallTrace_Note("G_FreeGhosts");
}

// Stand-in: the real one checks the replay and spawns its ghost at the first
// start; this one notes the call and frees the buffer.
void G_AddGhost(void *buffer, const char *)
{
	CallTrace_Note("G_AddGhost");
	Z_Free(buffer);
}

// Stand-in: ghosts are not played yet; this one does nothing.
void G_GhostTicker() {}

// Stand-in: the real one replays the game up to that time; this one only notes the call.
void G_ConfirmRewind(uint32_t)
{
	CallTrace_Note("G_ConfirmRewind");
}

// Stand-in: rewind snapshots are not taken yet.
void G_StoreRewindInfo() {}
// Stand-in: rewind snapshots are not taken yet, so nothing is previewed.
void G_PreviewRewind(uint32_t) {}
// Stand-in: rewind snapshots are not taken yet; nothing to drop.
void G_InitDemoRewind() {}
