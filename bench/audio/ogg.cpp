// Decoding a 60-second stereo Ogg Vorbis stream through the stereo player
// against libvorbisfile's ov_read_float on the same bytes (the target: within
// 1.5x). The stream is encoded once at start by the reference encoder.
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ogg.hpp"
#include "fixtures/ogg_builder.h"

namespace
{

using namespace yrvo::audio;

constexpr long kRate = 44100;
constexpr long kSeconds = 60;

// Encoded on the first call, which both benchmarks make before their timed loops, so the encoder's
// cost stays out of the figures and both decode the same bytes.
const yrvo::fixtures::Bytes &Stream()
{
	static const yrvo::fixtures::Bytes bytes = [] {
		std::vector<float> interleaved;
		interleaved.reserve(2 * kRate * kSeconds);
		for (long i = 0; i < kRate * kSeconds; i++)
		{
			const float t = static_cast<float>(i) / kRate;
			// The left channel is a rising sweep: the phase 220t + 20t² gives a pitch of 220 + 40t
			// Hz, so 220 Hz at the start and 2620 Hz at 60 seconds.
			interleaved.push_back(0.4f * std::sin(6.2831853f * (220.f + 20.f * t) * t));
			interleaved.push_back(0.3f * std::sin(6.2831853f * 330.f * t) * std::sin(t));
		}
		return yrvo::fixtures::OggVorbis(interleaved, 2, kRate);
	}();
	return bytes;
}

void BM_OggPlayerStereo(benchmark::State &state)
{
	const yrvo::fixtures::Bytes &bytes = Stream();
	std::vector<Sample<2>> buffer(4096);
	for (auto _ : state)
	{
		// A new player for each iteration, since the last one has run to its end; opening the
		// stream is therefore timed, as it is in the reference.
		OggPlayer<2> player{Ogg(std::as_bytes(std::span(bytes)))};
		player.playing(true);
		while (player.generate(buffer) != 0)
			benchmark::DoNotOptimize(buffer.data());
	}
	// Items are stereo frames, 44100 * 60 = 2,646,000 an iteration.
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate * kSeconds));
}
BENCHMARK(BM_OggPlayerStereo)->Unit(benchmark::kMillisecond);

struct Memory
{
	const yrvo::fixtures::Bytes *bytes;
	// Read position; it never passes the size, so the subtraction in ReadMemory cannot wrap.
	std::size_t at = 0;
};

// Follows fread's contract: with 100 bytes left and a request for 4096 items of size 1 it copies
// 100 and returns 100, and the next call returns 0, which means end of stream.
std::size_t ReadMemory(void *into, std::size_t size, std::size_t count, void *source)
{
	Memory &memory = *static_cast<Memory *>(source);
	const std::size_t n = std::min(size * count, memory.bytes->size() - memory.at);
	std::memcpy(into, memory.bytes->data() + memory.at, n);
	memory.at += n;
	return size ? n / size : 0;
}

void BM_VorbisfileReference(benchmark::State &state)
{
	const yrvo::fixtures::Bytes &bytes = Stream();
	// The other callbacks stay null: without a seek function libvorbisfile reads the stream
	// forward only, and there is nothing to close.
	ov_callbacks callbacks{};
	callbacks.read_func = ReadMemory;
	std::vector<float> interleaved(2 * 4096);
	for (auto _ : state)
	{
		Memory memory{&bytes};
		OggVorbis_File file;
		ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
		for (;;)
		{
			float **pcm = nullptr;
			int section = 0;
			// Returns frames per channel, 0 at the end and a negative value on an error. The pcm
			// arrays belong to libvorbisfile and hold only until the next call.
			const long got = ov_read_float(&file, &pcm, 4096, &section);
			if (got <= 0)
				break;
			// Interleaved as the player hands them on.
			for (long i = 0; i < got; i++)
			{
				interleaved[2 * i] = pcm[0][i];
				interleaved[2 * i + 1] = pcm[1][i];
			}
			benchmark::DoNotOptimize(interleaved.data());
		}
		ov_clear(&file);
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate * kSeconds));
}
BENCHMARK(BM_VorbisfileReference)->Unit(benchmark::kMillisecond);

} // namespace
