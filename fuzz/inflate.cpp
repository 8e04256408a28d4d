// Compressed data through the inflating stream: zlib or gzip (first byte even)
// or raw deflate, read in chunks whose size the first byte also picks.
#include <cstdint>
#include <array>
#include <cstddef>
#include <span>

#include "io/streams.hpp"
#include "io/zlib_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace yrvo::io;
	if (size < 1)
		return 0;
	const ZlibFormat format = (data[0] & 1) ? ZlibFormat::kRawDeflate : ZlibFormat::kAuto;
	const std::size_t chunk = 1 + (data[0] >> 1) * 32;
	SpanStream inner(std::as_bytes(std::span(data + 1, size - 1)));
	ZlibInputStream stream(std::move(inner), format);
	std::array<std::byte, 4096> buffer;
	std::size_t total = 0;
	try
	{
		while (std::size_t got = stream.read(std::span(buffer).first(chunk)))
			if ((total += got) > (std::size_t{64} << 20))
				break;
	}
	catch (const ZlibException &)
	{
	}
	stream.close();
	return 0;
}
