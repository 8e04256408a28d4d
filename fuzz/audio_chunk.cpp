// Fuzzes sound lumps the way an effect reaches the decoder: the bytes go
// through the chunk loader (DMX, then WAVE, then Ogg Vorbis, converted to
// 44100 Hz), and a chunk is played through a sound-effect player. Bytes that
// open as Ogg Vorbis are also played by a looping stereo player, the way music
// loops, for a bounded number of frames.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "audio/ogg.hpp"
#include "audio/sound_chunk.hpp"

#ifdef YRVO_FUZZ_SEEDS
#include "fixtures/ogg_builder.h"
#include "fixtures/sound_builder.h"
#include "seed_main.h"
#endif

#ifndef YRVO_FUZZ_SEEDS

namespace
{

using namespace yrvo::audio;

void PlayChunk(const SoundChunk &chunk)
{
	if (chunk.samples.size() > kMaxChunkFrames)
		__builtin_trap();
	SoundEffectPlayer player;
	player.start(&chunk, 0.5f, 0.25f);
	std::vector<Sample<2>> buffer(4096);
	while (player.generate(buffer) != 0)
	{
	}
	if (!player.finished())
		__builtin_trap();
}

void LoopOgg(std::span<const std::byte> bytes)
{
	try
	{
		OggPlayer<2> player{Ogg(bytes)};
		player.looping(true);
		player.playing(true);
		std::vector<Sample<2>> buffer(2048);
		for (int i = 0; i < 16 && player.playing(); i++)
			if (player.generate(buffer) > buffer.size())
				__builtin_trap();
	}
	catch (const std::exception &)
	{
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::span<const std::byte> bytes = std::as_bytes(std::span(data, size));
	if (const std::optional<SoundChunk> chunk = try_load_chunk(bytes))
		PlayChunk(*chunk);
	if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
		LoopOgg(bytes);
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	EffectVoice voice;
	voice.wave = EffectVoice::Wave::kSweep;
	voice.start_hz = 300.f;
	voice.end_hz = 900.f;
	voice.envelope = EffectVoice::Envelope::kPluck;
	const std::vector<float> tone = Synthesize(voice, 11025, 800);
	std::vector<float> stereo;
	for (float value : tone)
		stereo.insert(stereo.end(), {value, -value});
	const std::vector<Bytes> seeds = {
		DmxSound(11025, ToUnsigned8(tone)),
		DmxSound(44100, ToUnsigned8(std::vector<float>(tone.begin(), tone.begin() + 100))),
		WaveFile({1, 1, 22050, 16}, Pcm16(ToSigned16(tone))),
		WaveFile({1, 2, 8000, 8}, ToUnsigned8(stereo)),
		RiffWave({WaveTag("LIST", ToBytes("info")), WaveTag("fmt ", WaveFmt({1, 1, 32000, 8})),
			WaveTag("data", ToUnsigned8(tone))}),
		OggVorbis(tone, 1, 11025, {"LOOPPOINT=400"}, 0.f),
		OggVorbis(stereo, 2, 22050, {"LOOPMS=10", "TITLE=seed"}, 0.f),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
