// Fuzzes music lumps the way a song reaches the music player: the bytes are
// tried as Ogg Vorbis, then as a tracker module (MOD, S3M, XM, IT), and the
// song is played looping, under a fade, for a bounded number of frames.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <vector>

#include "audio/music_player.hpp"

#ifdef YRVO_FUZZ_SEEDS
#include <cmath>

#include "fixtures/module_builder.h"
#include "fixtures/ogg_builder.h"
#include "seed_main.h"
#endif

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	using namespace yrvo::audio;
	MusicPlayer player(std::as_bytes(std::span(data, size)));
	player.play(true);
	player.fade_to(0.5f, 0.05f);
	std::vector<Sample<2>> buffer(1024);
	try
	{
		for (int i = 0; i < 4 && player.playing(); i++)
			if (player.generate(buffer) > buffer.size())
				__builtin_trap();
		player.seek(1.f);
		if (player.generate(buffer) > buffer.size())
			__builtin_trap();
	}
	catch (const std::exception &)
	{
		// A module's playback errors reach the device callback, which drops them.
	}
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	std::vector<float> stereo;
	for (int i = 0; i < 4000; i++)
	{
		const float value = 0.4f * std::sin(static_cast<float>(i) * 0.07f);
		stereo.insert(stereo.end(), {value, -value});
	}
	ModSong song;
	song.samples = {SquareWave(64, 16), SquareWave(32, 8, 100)};
	song.order = {0, 1, 0};
	song.notes = {{.row = 0, .channel = 0, .period = 428, .sample = 1},
		{.row = 4, .channel = 1, .period = 214, .sample = 2, .effect = 0xC, .parameter = 32},
		{.pattern = 1, .row = 2, .channel = 3, .period = 856, .sample = 1, .effect = 0xA, .parameter = 0x0F},
		{.pattern = 1, .row = 8, .channel = 2, .effect = 0xD}};
	const std::vector<Bytes> seeds = {
		SquareWaveModule(8),
		ProtrackerModule(song),
		Composer669Module(),
		OggVorbis(stereo, 2, 32000, {"LOOPPOINT=1000"}, 0.f),
		OggVorbis(std::vector<float>(stereo.begin(), stereo.begin() + 2000), 1, 22050, {}, 0.f),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
