// The device's work per second of output, its callback driven by hand in
// 256-frame buffers: 16 effects and an Ogg Vorbis song at 32000 Hz through the
// whole graph, against the same graph with the song decoded ahead to 44100 Hz
// floats (the target: within 3x). A four-channel module through the module
// player, against libxmp's xmp_play_buffer alone into a buffer of the same
// frames (the target: within 1.3x).
#include <benchmark/benchmark.h>

#include <xmp.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/device_graph.hpp"
#include "audio/xmp.hpp"
#include "fixtures/module_builder.h"
#include "fixtures/ogg_builder.h"

namespace
{

using namespace yrvo::audio;

// At 44100 frames a second, one second takes 173 callbacks (172.3 rounded up), so each run renders
// slightly more than a second.
constexpr std::size_t kCallbackFrames = 256;
constexpr std::size_t kEffects = 16;
constexpr long kSongRate = 32000;

// Two seconds of song, encoded on the first call and kept for the whole run, so the spans that
// players take over these bytes stay valid.
const yrvo::fixtures::Bytes &Song()
{
	static const yrvo::fixtures::Bytes bytes = [] {
		std::vector<float> interleaved;
		for (long i = 0; i < 2 * kSongRate; i++)
		{
			const float t = static_cast<float>(i) / kSongRate;
			interleaved.push_back(0.3f * std::sin(6.2831853f * 220.f * t));
			interleaved.push_back(0.3f * std::sin(6.2831853f * 330.f * t));
		}
		return yrvo::fixtures::OggVorbis(interleaved, 2, kSongRate);
	}();
	return bytes;
}

// Two seconds of a mono tone, longer than the second that RunCallbacks renders. It is static
// because the channels are handed a pointer to it.
const SoundChunk &Effect()
{
	static const SoundChunk chunk = [] {
		SoundChunk c;
		for (std::size_t i = 0; i < 2 * kDeviceRate; i++)
			c.samples.push_back(Sample<1>{{0.2f * std::sin(static_cast<float>(i) * 0.03f)}});
		return c;
	}();
	return chunk;
}

// The song as the music player makes it, decoded once ahead.
class Decoded : public Source<2>
{
public:
	// Takes the frames by value: the benchmark passes its const song, so each source plays its own
	// copy and the original serves every iteration.
	explicit Decoded(std::vector<Sample<2>> frames) : frames_(std::move(frames)) {}
	std::size_t generate(std::span<Sample<2>> buffer) override
	{
		// The last call returns a short count and later ones return 0; at_ stops at the size, so
		// the subtraction cannot wrap.
		const std::size_t n = std::min(buffer.size(), frames_.size() - at_);
		std::copy_n(frames_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
		at_ += n;
		return n;
	}

private:
	std::vector<Sample<2>> frames_;
	std::size_t at_ = 0;
};

std::vector<Sample<2>> DecodedSong()
{
	MusicPlayer player(std::as_bytes(std::span(Song())));
	player.play(false);
	// Room for two seconds at the device rate, then trimmed to the frames the player really
	// produced.
	std::vector<Sample<2>> frames(2 * kDeviceRate);
	frames.resize(player.generate(frames));
	return frames;
}

void StartEffects(DeviceGraph &graph)
{
	// The last argument runs in steps of 1/16 from -0.5 for the first effect to 0.4375 for the
	// last.
	for (std::size_t i = 0; i < kEffects; i++)
		graph.sound_effect_channels[i]->start(&Effect(), 0.5f, static_cast<float>(i) / kEffects - 0.5f);
}

// The buffer holds two floats a frame, 512 in all, and is passed as bytes. Every callback
// overwrites it, so only the last mix remains at the end.
void RunCallbacks(DeviceGraph &graph)
{
	std::vector<float> buffer(2 * kCallbackFrames);
	for (std::size_t done = 0; done < kDeviceRate; done += kCallbackFrames)
		MixDeviceBuffer(graph, std::as_writable_bytes(std::span(buffer)));
	benchmark::DoNotOptimize(buffer.data());
}

void BM_DeviceWithOggSong(benchmark::State &state)
{
	for (auto _ : state)
	{
		// Building the graph and opening the song stay untimed. A new graph each iteration puts
		// the song and all effects back at their start, so every run mixes the same second.
		state.PauseTiming();
		DeviceGraph graph;
		BuildDeviceGraph(graph, kEffects);
		*graph.music_player = MusicPlayer(std::as_bytes(std::span(Song())));
		graph.music_player->play(true);
		StartEffects(graph);
		state.ResumeTiming();
		RunCallbacks(graph);
	}
}
BENCHMARK(BM_DeviceWithOggSong)->Unit(benchmark::kMillisecond);

void BM_DeviceWithDecodedSongReference(benchmark::State &state)
{
	// Decoded once before the loop, so no Vorbis work is left in the timed part.
	const std::vector<Sample<2>> song = DecodedSong();
	for (auto _ : state)
	{
		state.PauseTiming();
		DeviceGraph graph;
		BuildDeviceGraph(graph, kEffects);
		// The decoded source is bound directly to the gain node, and the graph's music player is
		// never given a song. The copy of the frames is made while timing is paused.
		graph.gain_music_player->bind(std::make_shared<Decoded>(song));
		StartEffects(graph);
		state.ResumeTiming();
		RunCallbacks(graph);
	}
}
BENCHMARK(BM_DeviceWithDecodedSongReference)->Unit(benchmark::kMillisecond);

const yrvo::fixtures::Bytes &Module()
{
	static const yrvo::fixtures::Bytes bytes = [] {
		using namespace yrvo::fixtures;
		ModSong song;
		song.samples = {SquareWave(64, 32), SquareWave(32, 8, 90)};
		// Four notes with periods 214, 428, 642 and 856, each an octave or less below the one
		// before, alternating samples 1 and 2; ProTracker numbers samples from 1.
		for (uint8_t channel = 0; channel < 4; channel++)
			song.notes.push_back({.channel = channel,
				.period = static_cast<uint16_t>(214 * (channel + 1)),
				.sample = uint8_t(1 + channel % 2)});
		return ProtrackerModule(song);
	}();
	return bytes;
}

void BM_ModulePlayer(benchmark::State &state)
{
	XmpPlayer<2> player{Xmp<2>(std::as_bytes(std::span(Module())))};
	// One player serves all iterations, so loading is not timed; it has to loop, or the module
	// would run out and later iterations would measure an idle player.
	player.looping(true);
	std::vector<Sample<2>> buffer(kCallbackFrames);
	for (auto _ : state)
		for (std::size_t done = 0; done < kDeviceRate; done += kCallbackFrames)
			benchmark::DoNotOptimize(player.generate(buffer));
}
BENCHMARK(BM_ModulePlayer)->Unit(benchmark::kMillisecond);

void BM_XmpPlayBufferReference(benchmark::State &state)
{
	xmp_context context = xmp_create_context();
	const yrvo::fixtures::Bytes &module = Module();
	xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size()));
	// Format 0 is libxmp's default, signed 16-bit stereo, which is why the buffer holds two
	// int16_t a frame.
	xmp_start_player(context, 44100, 0);
	std::vector<int16_t> buffer(2 * kCallbackFrames);
	for (auto _ : state)
		for (std::size_t done = 0; done < kDeviceRate; done += kCallbackFrames)
		{
			// The size is in bytes, 512 * 2 = 1024. A loop argument of 0 turns off the loop check,
			// so the module repeats without end like the player above.
			xmp_play_buffer(context, buffer.data(), static_cast<int>(buffer.size() * sizeof(int16_t)), 0);
			benchmark::DoNotOptimize(buffer.data());
		}
	// The player has to be ended before its context is freed.
	xmp_end_player(context);
	xmp_free_context(context);
}
BENCHMARK(BM_XmpPlayBufferReference)->Unit(benchmark::kMillisecond);

} // namespace
