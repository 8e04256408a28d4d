/*
 * Wraps zlib's inflate state for ZlibInputStream and turns zlib failures into exceptions. The
 * order is start once, inflate repeatedly, then end; the destructor releases a state that was
 * started but not ended. Each call points zlib at the caller's spans and reports the bytes used,
 * so no input is kept here between calls.
 */
#include "io/zlib_stream.hpp"

#include <zlib.h>

#include <algorithm>

namespace yrvo::io
{

static const char *zlib_code_name(int32_t code)
{
	switch (code)
	{
	case Z_VERSION_ERROR: return "(Z_VERSION_ERROR) ";
	case Z_BUF_ERROR: return "(Z_BUF_ERROR) ";
	case Z_MEM_ERROR: return "(Z_MEM_ERROR) ";
	case Z_DATA_ERROR: return "(Z_DATA_ERROR) ";
	case Z_STREAM_ERROR: return "(Z_STREAM_ERROR) ";
	case Z_ERRNO: return "(Z_ERRNO) ";
	case Z_OK: return "(Z_OK) ";
	case Z_STREAM_END: return "(Z_STREAM_END) ";
	case Z_NEED_DICT: return "(Z_NEED_DICT) ";
	default: return "(UNKNOWN) ";
	}
}

ZlibException::ZlibException(int32_t code, const char *zlib_message) : code_(code)
{
	message_ = "yrvo::io::ZlibException: zlib error: ";
	message_ += zlib_code_name(code);
	message_ += zlib_message ? zlib_message : "nullptr";
}

ZlibException::~ZlibException() = default;

namespace detail
{

// The z_stream lives on the heap because zlib's internal state points back to it; moving an
// Inflater must not change its address.
Inflater::Inflater() : z_(std::make_unique<z_stream>()) {}
Inflater::Inflater(Inflater &&) noexcept = default;

Inflater &Inflater::operator=(Inflater &&other) noexcept
{
	if (this != &other)
	{
		if (started_)
			inflateEnd(z_.get());
		z_ = std::move(other.z_);
		started_ = std::exchange(other.started_, false);
	}
	return *this;
}

Inflater::~Inflater()
{
	// The defaulted move constructor copies started_ but empties z_, so a moved-from object is
	// recognised by its null pointer.
	if (started_ && z_)
		inflateEnd(z_.get());
}

// Returns how many bytes zlib was given: at most what one call can take.
static uInt point_input(z_stream &z, std::span<const std::byte> input)
{
	// zlib never writes through next_in.
	z.next_in = reinterpret_cast<Bytef *>(const_cast<std::byte *>(input.data()));
	z.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT32_MAX));
	return z.avail_in;
}

std::size_t Inflater::start(std::span<const std::byte> input, ZlibFormat format)
{
	z_stream &z = *z_;
	z = z_stream{};
	uInt given = point_input(z, input);
	// 32: a zlib or gzip header, detected; -15: raw deflate with the largest window.
	int window_bits = format == ZlibFormat::kRawDeflate ? -MAX_WBITS : 32;
	int result = inflateInit2(&z, window_bits);
	if (result != Z_OK)
		throw ZlibException(result, z.msg);
	started_ = true;
	return given - z.avail_in;
}

Inflater::Step Inflater::inflate(std::span<const std::byte> input, std::span<std::byte> output)
{
	z_stream &z = *z_;
	uInt given = point_input(z, input);
	z.next_out = reinterpret_cast<Bytef *>(output.data());
	// Huge spans are inflated in several calls by the caller's loop.
	z.avail_out = static_cast<uInt>(std::min<std::size_t>(output.size(), UINT32_MAX));
	uInt out_before = z.avail_out;
	int result = ::inflate(&z, Z_NO_FLUSH);
	// Z_BUF_ERROR only means that no progress was possible. It is returned as a step of zero
	// counts, which ZlibInputStream::read reports as truncated data.
	if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
		throw ZlibException(result, z.msg);
	// Counts are differences: 100 bytes given with 30 left in avail_in means 70 consumed.
	return Step{given - z.avail_in, out_before - z.avail_out, result == Z_STREAM_END};
}

void Inflater::end()
{
	// Cleared first, so a throw below cannot lead the destructor to end the state again.
	started_ = false;
	int result = inflateEnd(z_.get());
	if (result != Z_OK)
		throw ZlibException(result, z_->msg);
}

} // namespace detail

} // namespace yrvo::io
