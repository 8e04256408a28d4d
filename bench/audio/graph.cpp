// The effects mix: one second of 64 sound-effect players through a stereo
// mixer in device-sized buffers, against a plain loop that sums 64 pre-panned
// float streams (the target: within 2x). The resampler at three ratios against
// libsamplerate's linear converter on the same input (the target: within 1.5x).
#include <benchmark/benchmark.h>

#include <samplerate.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/graph.hpp"
#include "audio/sound_chunk.hpp"

namespace
{

using namespace yrvo::audio;

constexpr std::size_t kRate = 44100;
constexpr std::size_t kPlayers = 64;
constexpr std::size_t kDeviceFrames = 512;

// A mono sine peaking at 0.5. Its phase comes from the frame index, not a running sum, so rounding
// errors do not build up; at 440 Hz one period is about 100 frames.
std::vector<Sample<1>> Signal(std::size_t frames, float hz)
{
	std::vector<Sample<1>> out(frames);
	for (std::size_t i = 0; i < frames; i++)
		out[i][0] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / kRate);
	return out;
}

void BM_EffectPlayersThroughMixer(benchmark::State &state)
{
	// Sized once and never grown, since the players are handed pointers to its elements.
	std::vector<SoundChunk> chunks(kPlayers);
	for (std::size_t i = 0; i < kPlayers; i++)
		chunks[i].samples = Signal(kRate, 200.f + 10.f * static_cast<float>(i));
	std::vector<std::shared_ptr<SoundEffectPlayer>> players;
	Mixer<2> mixer;
	for (std::size_t i = 0; i < kPlayers; i++)
	{
		players.push_back(std::make_shared<SoundEffectPlayer>());
		mixer.add_source(players.back());
	}
	std::vector<Sample<2>> device(kDeviceFrames);
	for (auto _ : state)
	{
		// Each chunk lasts one second, the length of a round, so every player is started again per
		// round. The last argument runs from -1 for player 0 through 0 for player 32 to about 0.97
		// for player 63.
		for (std::size_t i = 0; i < kPlayers; i++)
			players[i]->start(&chunks[i], 0.7f, static_cast<float>(i) / kPlayers * 2.f - 1.f);
		// 44,100 frames take 87 buffers of 512, and the last is requested whole too.
		for (std::size_t done = 0; done < kRate; done += kDeviceFrames)
		{
			mixer.generate(device);
			benchmark::DoNotOptimize(device.data());
		}
	}
	// Items are frames times players, 2,822,400 a round, counted alike in the reference so the two
	// rates compare directly.
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate * kPlayers));
}
BENCHMARK(BM_EffectPlayersThroughMixer)->Unit(benchmark::kMillisecond);

void BM_PrePannedSumReference(benchmark::State &state)
{
	std::vector<std::vector<Sample<2>>> streams(kPlayers);
	for (std::size_t i = 0; i < kPlayers; i++)
	{
		const std::vector<Sample<1>> mono = Signal(kRate, 200.f + 10.f * static_cast<float>(i));
		// The angle goes from 0 to just under a quarter turn, so the squared gains add up to 1;
		// player 32 gets about 0.707 on both sides. Panning is done before timing starts, leaving
		// only the sums to measure.
		const float angle = (static_cast<float>(i) / kPlayers) * 1.5707963f;
		for (const Sample<1> &frame : mono)
			streams[i].push_back(Sample<2>{{frame[0] * std::cos(angle), frame[0] * std::sin(angle)}});
	}
	std::vector<Sample<2>> device(kDeviceFrames);
	for (auto _ : state)
	{
		for (std::size_t done = 0; done < kRate; done += kDeviceFrames)
		{
			// The 87th buffer has only 68 frames left; a full 512 would read past the end of the
			// streams.
			const std::size_t n = std::min(kDeviceFrames, kRate - done);
			std::fill(device.begin(), device.end(), Sample<2>{});
			for (const std::vector<Sample<2>> &stream : streams)
				for (std::size_t i = 0; i < n; i++)
					device[i] += stream[done + i];
			benchmark::DoNotOptimize(device.data());
		}
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate * kPlayers));
}
BENCHMARK(BM_PrePannedSumReference)->Unit(benchmark::kMillisecond);

// A second of input at each ratio, as the chunk loader converts: 4096 frames a call.
class Frames : public Source<1>
{
public:
	// Keeps a reference, not a copy, so the vector must outlive this source.
	explicit Frames(const std::vector<Sample<1>> &frames) : frames_(frames) {}
	std::size_t generate(std::span<Sample<1>> buffer) override
	{
		// at_ never passes the size, so the subtraction cannot wrap; once the input is used up
		// this returns 0.
		const std::size_t n = std::min(buffer.size(), frames_.size() - at_);
		std::copy_n(frames_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
		at_ += n;
		return n;
	}

private:
	const std::vector<Sample<1>> &frames_;
	std::size_t at_ = 0;
};

// Input frames per output frame: 0.5 gives about 88,200 frames from one second, 2 about 22,050.
const float kRatios[] = {0.5f, 0.7256f, 2.f};

void BM_Resampler(benchmark::State &state)
{
	const float ratio = kRatios[state.range(0)];
	const std::vector<Sample<1>> input = Signal(kRate, 440.f);
	std::vector<Sample<1>> output(static_cast<std::size_t>(kRate / ratio) + 4096);
	for (auto _ : state)
	{
		// Built anew each round, as Frames cannot rewind.
		Resampler<1> resampler(std::make_shared<Frames>(input), ratio);
		std::size_t done = 0;
		// got starts at 1 only to enter the loop; a call that yields nothing ends it. The 4,096
		// spare frames in output leave room for that last call.
		for (std::size_t got = 1; got != 0; done += got)
			got = resampler.generate(
				std::span(output).subspan(done, std::min<std::size_t>(4096, output.size() - done)));
		benchmark::DoNotOptimize(output.data());
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate));
}
BENCHMARK(BM_Resampler)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_SrcLinearReference(benchmark::State &state)
{
	const float ratio = kRatios[state.range(0)];
	const std::vector<Sample<1>> input = Signal(kRate, 440.f);
	std::vector<float> output(static_cast<std::size_t>(kRate / ratio) + 4096);
	for (auto _ : state)
	{
		int error = 0;
		SRC_STATE *converter = src_new(SRC_LINEAR, 1, &error);
		SRC_DATA data{};
		// Reads the samples as one run of floats, which holds only while Sample<1> is a single
		// float without padding.
		data.data_in = input[0].amplitudes.data();
		data.input_frames = static_cast<long>(input.size());
		data.data_out = output.data();
		data.output_frames = static_cast<long>(output.size());
		// libsamplerate wants output over input, the inverse of kRatios: 0.5 becomes 2.
		data.src_ratio = 1.0 / ratio;
		data.end_of_input = 1;
		src_process(converter, &data);
		src_delete(converter);
		benchmark::DoNotOptimize(output.data());
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRate));
}
// The range holds indices into kRatios, so a ratio added there needs both DenseRange calls
// widened.
BENCHMARK(BM_SrcLinearReference)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
