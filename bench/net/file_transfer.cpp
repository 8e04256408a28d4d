// The digest check of a received add-on: checkfilemd5 reading a generated
// 50 MB file from disk against the MD5 of the same bytes already in memory
// (target: within 1.2 times).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/md5.h"
#include "net/d_netfil.h"

namespace
{
constexpr std::size_t kAddonSize = 50u << 20;

std::vector<uint8_t> Addon()
{
	std::vector<uint8_t> bytes(kAddonSize);
	uint32_t x = 0x9E3779B9u;
	for (uint8_t &b : bytes)
	{
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		b = static_cast<uint8_t>(x);
	}
	return bytes;
}

const std::vector<uint8_t> &Bytes()
{
	static const std::vector<uint8_t> bytes = Addon();
	return bytes;
}

// The add-on written once to a scratch file, removed at exit.
const std::string &AddonPath()
{
	static const std::string path = [] {
		char name[] = "/tmp/yrvo_bench_addon_XXXXXX";
		const int fd = mkstemp(name);
		const std::vector<uint8_t> &bytes = Bytes();
		for (std::size_t at = 0; fd >= 0 && at < bytes.size();)
		{
			const ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
			if (written <= 0)
				break;
			at += static_cast<std::size_t>(written);
		}
		close(fd);
		std::atexit([] { std::remove(AddonPath().c_str()); });
		return std::string(name);
	}();
	return path;
}

void BM_DigestReference(benchmark::State &state)
{
	const std::vector<uint8_t> &bytes = Bytes();
	uint8_t digest[MD5_DIGEST_SIZE];
	for (auto _ : state)
	{
		md5_buffer(reinterpret_cast<const char *>(bytes.data()), bytes.size(), digest);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DigestReference)->Name("AddonDigest/reference_md5_in_memory")->Unit(benchmark::kMillisecond);

void BM_CheckFileMd5(benchmark::State &state)
{
	uint8_t wanted[MD5_DIGEST_SIZE];
	md5_buffer(reinterpret_cast<const char *>(Bytes().data()), Bytes().size(), wanted);
	const std::string &path = AddonPath();
	for (auto _ : state)
		if (checkfilemd5(path.c_str(), wanted) != FS_FOUND)
			state.SkipWithError("the digest does not match");
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_CheckFileMd5)->Name("AddonDigest/checkfilemd5")->Unit(benchmark::kMillisecond);
} // namespace
