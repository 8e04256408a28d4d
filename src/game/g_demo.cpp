#include "game/g_demo.h"

#include <cstring>

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "world/p_mapheader.h"

demovars_t demo;

uint8_t demo_extradata[16];

void G_ResetDemo()
{
	G_ResetDemoRecording();
	demo = demovars_t{};
	demo_writerng = 0;
	std::memset(demo_extradata, 0, sizeof demo_extradata);
}
// Stand-in: no replay of an older version plays back yet.
bool G_CompatLevel(uint16_t)
{
	return false;
}

// Stand-in: the real one frees every ghost record; this one only notes the call.
void G_FreeGhosts()
{
	CallTrace_Note("G_FreeGhosts");
}

// Stand-in: the real one reads the replay's header (its player name, time and
// lap slots). Until replays exist this reads "GHST" and a 32-bit time.
staffbrief_t *G_GetStaffGhostBrief(const uint8_t *data, std::size_t size)
{
	CallTrace_Note("G_GetStaffGhostBrief");
	if (size < 8 || std::memcmp(data, STANDIN_GHOST_MAGIC, 4) != 0)
		return nullptr;
	auto *brief = static_cast<staffbrief_t *>(Z_Calloc(sizeof(staffbrief_t), ZT_STATIC, nullptr));
	brief->time = static_cast<uint32_t>(data[4]) | static_cast<uint32_t>(data[5]) << 8 |
		static_cast<uint32_t>(data[6]) << 16 | static_cast<uint32_t>(data[7]) << 24;
	return brief;
}

// Stand-in: the real one checks the replay and spawns its ghost at the first
// start; this one notes the call and frees the buffer.
void G_AddGhost(void *buffer, const char *)
{
	CallTrace_Note("G_AddGhost");
	Z_Free(buffer);
}

// Stand-in: the real one closes the replay and leaves playback; this one only notes the call.
void G_StopDemo()
{
	CallTrace_Note("G_StopDemo");
}

// Stand-in: the real one replays the game up to that time; this one only notes the call.
void G_ConfirmRewind(uint32_t)
{
	CallTrace_Note("G_ConfirmRewind");
}

// Stand-in: replays do not play back yet; this one only notes the name.
void G_DeferedPlayDemo(const char *name)
{
	CallTrace_Note("G_DeferedPlayDemo", "%s", name);
}

// Stand-in: replays do not play back yet; this one only notes the name.
void G_TimeDemo(const char *name)
{
	CallTrace_Note("G_TimeDemo", "%s", name);
}
