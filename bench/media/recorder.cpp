// WebM recording's costs on the game's threads and in the muxer, each beside
// its reference:
// - offering a 1920 x 1080 frame on the main thread (staging frame, copy,
//   push) against a memcpy of the same W x H x 3 bytes (target: within 1.5x);
// - muxing 60 s of recorded packets (60 fps pictures, 23 ms sound packets)
//   through the container's interleaving against fwrite of the same bytes
//   (target: within 1.3x);
// - push_audio_samples at the 99th percentile while the worker encodes and
//   writes, against an uncontended lock plus the same append (target: within 3x).
// The ratios are read from one run: compare the "per_item" and "p99_ns" columns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "core/i_time.h"
#include "media/m_avrecorder.h"
#include "media/m_webm.h"

namespace
{

using namespace yrvo::media;

constexpr uint32_t kWidth = 1920, kHeight = 1080;

std::string Scratch(const char *name)
{
	return (BenchScratch() / name).string();
}

std::vector<uint8_t> Bytes(std::size_t size, uint32_t seed)
{
	std::vector<uint8_t> bytes(size);
	for (uint8_t &b : bytes)
		b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
	return bytes;
}

AVRecorder::Config VideoConfig(const char *name, bool audio)
{
	M_AVRecorder_AddCommands();
	AVRecorder::Config config;
	config.file_name = Scratch(name);
	config.video = AVRecorder::Config::Video{320, 180, 35};
	if (audio)
		config.audio = AVRecorder::Config::Audio{44100};
	return config;
}

void WaitForWorker(const AVRecorder &recorder)
{
	while (recorder.queued_video_frames() > 0 && !recorder.invalid())
		std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BM_OfferFrame1080(benchmark::State &state)
{
	const std::vector<uint8_t> screen = Bytes(std::size_t{kWidth} * kHeight * 3, 1);
	auto recorder = std::make_unique<AVRecorder>(VideoConfig("bench_offer.webm", false));
	g_time.time = 0;
	for (auto _ : state)
	{
		auto frame = recorder->new_staging_video_frame(kWidth, kHeight);
		if (frame)
		{
			std::memcpy(frame->screen.data(), screen.data(), frame->screen.size());
			recorder->push_staging_video_frame(std::move(frame));
		}
		state.PauseTiming();
		g_time.time++;
		WaitForWorker(*recorder);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations());
	recorder.reset();
	M_AVRecorder_WaitForFinishing();
}
BENCHMARK(BM_OfferFrame1080)->Unit(benchmark::kMicrosecond)->Iterations(60);

void BM_MemcpyFrame1080Reference(benchmark::State &state)
{
	// The recorder's staging buffers take turns and were last touched by the worker: the
	// copies here go to four buffers in turn, so neither meets a destination hot in cache.
	const std::vector<uint8_t> screen = Bytes(std::size_t{kWidth} * kHeight * 3, 1);
	std::vector<std::vector<uint8_t>> copies(4, std::vector<uint8_t>(screen.size(), 1));
	std::size_t turn = 0;
	for (auto _ : state)
	{
		std::vector<uint8_t> &copy = copies[turn++ % copies.size()];
		std::memcpy(copy.data(), screen.data(), screen.size());
		benchmark::DoNotOptimize(copy.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame1080Reference)->Unit(benchmark::kMicrosecond)->Iterations(60);

// 60 s of packets in the order an encoder thread delivers them.
struct Packet
{
	uint64_t track;
	uint64_t ns;
	bool key;
	std::vector<uint8_t> data;
};

std::vector<Packet> SixtySeconds()
{
	std::vector<Packet> packets;
	uint64_t audio = 0, video = 0;
	while (audio < 60'000'000'000 || video < 60'000'000'000)
	{
		const bool take_video = video <= audio;
		const uint64_t ns = take_video ? video : audio;
		packets.push_back({take_video ? 2u : 1u, ns, !take_video || (video / 16'666'667) % 30 == 0,
			Bytes(take_video ? 6000 : 350, static_cast<uint32_t>(packets.size()))});
		(take_video ? video : audio) += take_video ? 16'666'667 : 23'219'955;
	}
	return packets;
}

void BM_MuxSixtySeconds(benchmark::State &state)
{
	M_AVRecorder_AddCommands();
	const std::vector<Packet> packets = SixtySeconds();
	for (auto _ : state)
	{
		WebmContainer container({Scratch("bench_mux.webm"), {}});
		auto audio = container.make_audio_encoder({2, 44100});
		auto video = container.make_video_encoder({320, 180, 60});
		for (const Packet &packet : packets)
			container.queue_frame(std::as_bytes(std::span(packet.data)), packet.track, packet.ns, packet.key);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MuxSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FwriteSixtySecondsReference(benchmark::State &state)
{
	const std::vector<Packet> packets = SixtySeconds();
	for (auto _ : state)
	{
		std::FILE *file = std::fopen(Scratch("bench_fwrite.bin").c_str(), "wb");
		for (const Packet &packet : packets)
			std::fwrite(packet.data.data(), 1, packet.data.size(), file);
		std::fclose(file);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FwriteSixtySecondsReference)->Unit(benchmark::kMillisecond)->Iterations(5);

// The 99th and, for comparison, the 50th percentile of the timed calls.
void Percentiles(benchmark::State &state, std::vector<double> &ns)
{
	std::sort(ns.begin(), ns.end());
	state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
	state.counters["p50_ns"] = ns[ns.size() / 2];
}

// One device buffer (512 frames) a call, the worker busy with frames meanwhile.
void BM_PushAudioWhileWorkerWrites(benchmark::State &state)
{
	auto recorder = std::make_unique<AVRecorder>(VideoConfig("bench_audio.webm", true));
	const std::vector<uint8_t> screen = Bytes(std::size_t{kWidth} * kHeight * 3, 2);
	std::vector<yrvo::audio::Sample<2>> buffer(512);
	for (std::size_t i = 0; i < buffer.size(); i++)
		buffer[i] = {{0.1f * static_cast<float>(i % 7), -0.2f}};
	std::vector<double> ns;
	g_time.time = 0;
	int call = 0;
	for (auto _ : state)
	{
		// A picture every few buffers keeps the worker converting and writing.
		if (call++ % 4 == 0)
		{
			g_time.time++;
			if (auto frame = recorder->new_staging_video_frame(kWidth, kHeight))
			{
				std::memcpy(frame->screen.data(), screen.data(), frame->screen.size());
				recorder->push_staging_video_frame(std::move(frame));
			}
		}
		const auto start = std::chrono::steady_clock::now();
		recorder->push_audio_samples(buffer);
		ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
		// About three times the device's pace, so that the sound never waits 2 s for the worker.
		std::this_thread::sleep_for(std::chrono::milliseconds(4));
	}
	Percentiles(state, ns);
	recorder.reset();
	M_AVRecorder_WaitForFinishing();
}
BENCHMARK(BM_PushAudioWhileWorkerWrites)->Iterations(1000);

void BM_LockAndAppendReference(benchmark::State &state)
{
	std::mutex mutex;
	std::vector<float> queue;
	std::vector<float> buffer(1024, 0.25f);
	std::vector<double> ns;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		{
			const std::lock_guard lock(mutex);
			queue.insert(queue.end(), buffer.begin(), buffer.end());
		}
		ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
		if (queue.size() > 1 << 20)
			queue.clear();
		// At the recorder's pace, so that both calls meet caches alike.
		std::this_thread::sleep_for(std::chrono::milliseconds(4));
	}
	Percentiles(state, ns);
}
BENCHMARK(BM_LockAndAppendReference)->Iterations(1000);

} // namespace
