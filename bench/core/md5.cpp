// MD5 throughput over 256 MiB in memory, against OpenSSL's MD5 in the same run.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "core/md5.h"

namespace
{

// Times md5_buffer and OpenSSL's one-shot digest over the same pseudo-random bytes, which are
// generated once on the first call and then shared read-only. Both fetch the data before their
// timed loop, so generation is not measured.
const std::vector<char> &data()
{
	static const std::vector<char> bytes = [] {
		std::vector<char> v(256u << 20);
		uint32_t x = 12345;
		for (char &c : v)
		{
			x = x * 1664525u + 1013904223u;
			// The top byte is kept because the low bits of a generator modulo 2^32 repeat quickly;
			// the lowest one merely alternates.
			c = static_cast<char>(x >> 24);
		}
		return v;
	}();
	return bytes;
}

void BM_Md5Buffer(benchmark::State &state)
{
	const auto &bytes = data();
	unsigned char digest[MD5_DIGEST_SIZE];
	for (auto _ : state)
	{
		md5_buffer(bytes.data(), bytes.size(), digest);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_OpenSslMd5(benchmark::State &state)
{
	const auto &bytes = data();
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int length = 0;
	for (auto _ : state)
	{
		EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Md5Buffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
