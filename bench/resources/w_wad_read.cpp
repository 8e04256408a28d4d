// Reading one 16 MB lump, deflated or LZF, from an archive, against a bare
// inflate / lzf_decompress loop over the same stored bytes already in memory.
// Targets: deflate at least 0.9x, LZF at least 0.8x the bare throughput.
#include <benchmark/benchmark.h>

#include <lzf.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"

namespace
{

using yrvo::fixtures::Bytes;
// 16 * 1,048,576 = 16,777,216 bytes, the unpacked size that every read here must return.
constexpr std::size_t kSize = 16u << 20;

// Keeps the packed forms in memory for the bare loops, and the same body in an open archive for
// the lump reads.
class Archive
{
public:
	Archive() : body_(yrvo::fixtures::Compressible(kSize, 5))
	{
		deflated_ = yrvo::fixtures::Deflate(body_);
		lzf_ = yrvo::fixtures::Lzf(body_);
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		const std::string path = (root_ / "big.pk3").string();
		// The order of the entries fixes their lump numbers: the deflated one is 0 and the LZF one
		// is 1, as the two lump benchmarks pass them.
		yrvo::fixtures::Pk3Builder()
			.File("deflated.txt", body_, yrvo::fixtures::kDeflated)
			.File("lzf.txt", body_, yrvo::fixtures::kLzfMethod)
			.Write(path);
		std::fflush(stderr);
		const int saved = dup(2);
		std::freopen("/dev/null", "w", stderr);
		W_InitFile(path.c_str(), true, true);
		// Has to come before dup2, so that text still buffered goes to /dev/null.
		std::fflush(stderr);
		dup2(saved, 2);
		close(saved);
	}
	~Archive()
	{
		// Closes the archive before its folder is removed.
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}

	const Bytes &deflated() const { return deflated_; }
	const Bytes &lzf() const { return lzf_; }

private:
	Bytes body_;
	Bytes deflated_;
	Bytes lzf_;
	std::filesystem::path root_;
};

const Archive &Shared()
{
	static const Archive archive;
	return archive;
}

void ReadLump(benchmark::State &state, uint16_t lump)
{
	// Makes sure the archive is open as file 0 before the first read.
	Shared();
	std::vector<uint8_t> out(kSize);
	for (auto _ : state)
	{
		const std::size_t got = W_ReadLumpHeaderPwad(0, lump, out.data(), 0, 0);
		if (got != kSize)
			state.SkipWithError("short read");
		benchmark::DoNotOptimize(out.data());
	}
	// Counts unpacked bytes, as the bare loops do, so the rates compare however small the packed
	// data is.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_ReadDeflatedLump(benchmark::State &state)
{
	ReadLump(state, 0);
}

void BM_BareInflate(benchmark::State &state)
{
	const Bytes &in = Shared().deflated();
	std::vector<uint8_t> out(kSize);
	for (auto _ : state)
	{
		// A stream is used up by one inflation, so each iteration sets up and frees its own.
		z_stream z{};
		// Negative window bits select raw deflate, with no zlib header or checksum around it,
		// which is the form a ZIP entry stores.
		inflateInit2(&z, -MAX_WBITS);
		z.next_in = const_cast<Bytef *>(in.data());
		z.avail_in = static_cast<uInt>(in.size());
		z.next_out = out.data();
		z.avail_out = static_cast<uInt>(out.size());
		// The output buffer holds the whole body, so a single call must reach the end of the
		// stream. Anything else, even Z_OK, means incomplete output.
		if (inflate(&z, Z_FINISH) != Z_STREAM_END)
			state.SkipWithError("inflate failed");
		inflateEnd(&z);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_ReadLzfLump(benchmark::State &state)
{
	ReadLump(state, 1);
}

void BM_BareLzfDecompress(benchmark::State &state)
{
	const Bytes &in = Shared().lzf();
	std::vector<uint8_t> out(kSize);
	for (auto _ : state)
	{
		// Returns the unpacked length, or 0 on an error, so one comparison covers both failure and
		// a short result.
		if (lzf_decompress(in.data(), static_cast<unsigned int>(in.size()), out.data(), kSize) != kSize)
			state.SkipWithError("lzf_decompress failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

} // namespace

BENCHMARK(BM_ReadDeflatedLump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLzfLump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLzfDecompress)->Unit(benchmark::kMillisecond);
