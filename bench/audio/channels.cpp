// The per-frame update of the sound-effect channels: 64 positioned effects
// heard from 4 views, against the same number of S_AdjustSoundParams calls
// alone (the target: within 3x); and the same update when every effect is an
// outside sound, measured from each view to the nearest sky on a grid of up
// to 1,089 points (the target: within 20x of the plain update).
#include <benchmark/benchmark.h>

#include <array>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kChannels = 64, kViews = 4, kSfx = 500, kRooms = 24;
constexpr int32_t SF_OUTSIDESOUND = 0x4;
char decoded;

// A row of rooms under a roof but for the last one: the views stand 700 to
// 2,900 units short of the sky, most of them out of the grid's reach.
bool LoadRoofedRow()
{
	static yrvo::fixtures::RoomRow row = [] {
		yrvo::fixtures::RoomRow rooms = yrvo::fixtures::MakeRoomRow(kRooms);
		rooms.map.text.Set("sector", kRooms - 1, "textureceiling", "\"F_SKY1\"");
		return rooms;
	}();
	static MapLumps level(row.map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	return P_LoadMapFromFile();
}

struct Scene
{
	std::array<mobj_t, kViews> listeners{};
	std::array<mobj_t, kChannels> sources{};
	bool loaded = false;

	Scene()
	{
		loaded = LoadRoofedRow();
		s_device.started = [] { return true; };
		s_device.getsfx = [](sfxinfo_t *) -> void * { return &decoded; };
		s_device.start = [](int32_t, uint8_t, uint8_t, uint8_t, uint8_t, int32_t channel) { return channel; };
		s_device.playing = [](int32_t) { return true; };
		s_device.update = [](int32_t, uint8_t, uint8_t, uint8_t) {};
		s_device.stop = [](int32_t) {};
		s_device.setchannels = [](int32_t) {};
		s_device.frame = [] {};
		gamestate = GS_LEVEL;
		r_splitscreen = kViews - 1;
		for (int32_t v = 0; v < kViews; v++)
		{
			listeners[v].x = v * 700 * FRACUNIT;
			listeners[v].y = 64 * FRACUNIT;
			players[v].mo = &listeners[v];
			displayplayers[v] = v;
		}
		S_sfx[kSfx].name = "bench";
		S_sfx[kSfx].priority = 64;
		cv_numChannels.value = kChannels;
		SetChannelsNum();
		for (int32_t i = 0; i < kChannels; i++)
		{
			sources[i].x = (i * 37 % 2100) * FRACUNIT;
			sources[i].y = (i * 53 % 900 - 386) * FRACUNIT;
			S_StartSound(&sources[i], kSfx);
		}
	}
};

Scene &TheScene()
{
	static Scene scene;
	return scene;
}

void BM_UpdateSounds(benchmark::State &state)
{
	TheScene();
	for (auto _ : state)
		S_UpdateSounds();
	state.counters["channels"] = numofchannels;
	state.counters["playing"] = static_cast<double>(S_IdPlaying(kSfx));
}
BENCHMARK(BM_UpdateSounds);

void BM_UpdateOutsideSounds(benchmark::State &state)
{
	if (!TheScene().loaded)
	{
		state.SkipWithError("the rooms did not load");
		return;
	}
	S_sfx[kSfx].flags = SF_OUTSIDESOUND;
	for (auto _ : state)
		S_UpdateSounds();
	S_sfx[kSfx].flags = 0;
	state.counters["playing"] = static_cast<double>(S_IdPlaying(kSfx));
}
BENCHMARK(BM_UpdateOutsideSounds);

void BM_AdjustSoundParamsReference(benchmark::State &state)
{
	Scene &scene = TheScene();
	for (auto _ : state)
		for (int32_t i = 0; i < kChannels; i++)
		{
			int32_t volume = 255, separation = 128;
			benchmark::DoNotOptimize(
				S_AdjustSoundParams(&scene.listeners[0], &scene.sources[i], &volume, &separation, &S_sfx[kSfx]));
			benchmark::DoNotOptimize(volume);
		}
}
BENCHMARK(BM_AdjustSoundParamsReference);

} // namespace
