// Inflate throughput of ZlibInputStream against zlib's own inflate over the
// whole input and output at once.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "io/streams.hpp"
#include "io/zlib_stream.hpp"

namespace
{

constexpr std::size_t kPlainSize = 64u << 20;

struct Corpus
{
	std::vector<std::byte> packed;
};

// Text-like data: words from a small vocabulary with numbers, about 3:1 packed.
const Corpus &corpus()
{
	// Built on the first call and kept for the whole run. Both benchmarks call this before their
	// timing loop, so the compression is never timed and both inflate the same bytes.
	static const Corpus c = [] {
		static const char *const words[] = {"thing", "sector", "linedef", "x", "y", "=", ";", "{", "}", "\n", "texture",
			"height", "special", "arg0"};
		std::vector<std::byte> plain;
		plain.reserve(kPlainSize);
		// A fixed start value gives the same text on each run.
		uint32_t r = 1;
		while (plain.size() < kPlainSize)
		{
			r = r * 1664525u + 1013904223u;
			// The top four bits give 0 to 15 but there are 14 words, so the test keeps the index
			// inside the array.
			const char *w = (r >> 28) < 14 ? words[r >> 28] : "";
			// A word may be cut short here so that the text ends at exactly kPlainSize, the size
			// of the output buffers below.
			for (const char *p = w; *p && plain.size() < kPlainSize; p++)
				plain.push_back(std::byte(*p));
			if (plain.size() < kPlainSize)
				plain.push_back(std::byte('0' + ((r >> 8) & 7)));
		}
		uLongf size = compressBound(plain.size());
		Corpus out;
		out.packed.resize(size);
		// size goes in as the worst-case capacity and comes back as the packed length, to which
		// the buffer is then cut.
		compress2(reinterpret_cast<Bytef *>(out.packed.data()), &size, reinterpret_cast<const Bytef *>(plain.data()),
			plain.size(), 6);
		out.packed.resize(size);
		return out;
	}();
	return c;
}

void BM_ZlibInflateReference(benchmark::State &state)
{
	const auto &packed = corpus().packed;
	std::vector<std::byte> out(kPlainSize);
	for (auto _ : state)
	{
		z_stream z{};
		// 32 makes zlib detect a zlib or gzip header and take the window size from it.
		inflateInit2(&z, 32);
		z.next_in = reinterpret_cast<Bytef *>(const_cast<std::byte *>(packed.data()));
		z.avail_in = static_cast<uInt>(packed.size());
		z.next_out = reinterpret_cast<Bytef *>(out.data());
		z.avail_out = static_cast<uInt>(out.size());
		// One call must finish the stream, as all input and output space is given at once.
		if (inflate(&z, Z_FINISH) != Z_STREAM_END)
			throw std::runtime_error("reference inflate failed");
		inflateEnd(&z);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

// Reads the whole output through the stream in spans of the given size.
void BM_ZlibInputStream(benchmark::State &state)
{
	const auto &packed = corpus().packed;
	const std::size_t span = static_cast<std::size_t>(state.range(0));
	std::vector<std::byte> out(kPlainSize);
	for (auto _ : state)
	{
		// Reading uses the stream up, so each iteration starts a new one.
		yrvo::io::ZlibInputStream in{yrvo::io::SpanStream(packed)};
		// With 64 KiB spans this makes 1024 reads; min shortens the last when the span does not
		// divide kPlainSize.
		for (std::size_t at = 0; at < kPlainSize; at += span)
			yrvo::io::read_fully(in, std::span(out).subspan(at, std::min(span, kPlainSize - at)));
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

} // namespace

BENCHMARK(BM_ZlibInflateReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInputStream)->Arg(kPlainSize)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
