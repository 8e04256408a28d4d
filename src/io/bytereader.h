// The one bounded reader of outside bytes (replays, packets, net commands):
// every read is bounded by the data, and a read past its end fails the reader
// (and every read after it) instead of reading on. ByteWriter is its
// counterpart for building packets and payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ByteReader
{
public:
	ByteReader() = default;
	ByteReader(const uint8_t *data, std::size_t size, std::size_t pos = 0)
		: start_(data), p_(data + (pos < size ? pos : size)), end_(data + size)
	{
	}
	bool ok() const { return ok_; }
	void fail() { ok_ = false; }
	std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
	std::size_t pos() const { return static_cast<std::size_t>(p_ - start_); }
	const uint8_t *data() const { return start_; }
	std::size_t size() const { return static_cast<std::size_t>(end_ - start_); }
	bool skip(std::size_t n)
	{
		if (!ok_ || left() < n)
			return ok_ = false;
		p_ += n;
		return true;
	}
	const uint8_t *take(std::size_t n)
	{
		const uint8_t *at = p_;
		return skip(n) ? at : nullptr;
	}
	// The next byte without reading it; -1 at the end or after a failure.
	int32_t peek() const { return ok_ && p_ < end_ ? *p_ : -1; }
	uint8_t u8()
	{
		const uint8_t *b = take(1);
		return b ? b[0] : 0;
	}
	uint16_t u16()
	{
		const uint8_t *b = take(2);
		return b ? static_cast<uint16_t>(b[0] | b[1] << 8) : 0;
	}
	uint32_t u32()
	{
		const uint8_t *b = take(4);
		return b ? static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
				static_cast<uint32_t>(b[3]) << 24
				 : 0;
	}
	// A field of width bytes into out (width + 1 bytes), ended at its first zero.
	void fixedtext(char *out, std::size_t width)
	{
		const uint8_t *b = take(width);
		const std::size_t length = b ? strnlen(reinterpret_cast<const char *>(b), width) : 0;
		if (length)
			std::memcpy(out, b, length);
		out[length] = '\0';
	}
	// A zero-ended text of at most max characters (no zero after max).
	std::string ztext(std::size_t max)
	{
		std::string text;
		for (std::size_t i = 0; i < max && ok_; i++)
		{
			const uint8_t c = u8();
			if (c == 0 || !ok_)
				break;
			text += static_cast<char>(c);
		}
		return text;
	}
	void skiptext(std::size_t max) { ztext(max); }
	// An unsigned little-endian field of 1 to 4 bytes.
	uint32_t little(std::size_t width)
	{
		const uint8_t *b = width <= 4 ? take(width) : (fail(), nullptr);
		uint32_t value = 0;
		for (std::size_t i = 0; b && i < width; i++)
			value |= static_cast<uint32_t>(b[i]) << (8 * i);
		return value;
	}
	// Where the next read starts: the end once a read has failed.
	const uint8_t *cursor() const { return ok_ ? p_ : end_; }

private:
	const uint8_t *start_ = nullptr;
	const uint8_t *p_ = nullptr;
	const uint8_t *end_ = nullptr;
	bool ok_ = true;
};

// Little-endian fields into a buffer of fixed size; a write that does not fit
// fails the writer and writes nothing more.
class ByteWriter
{
public:
	ByteWriter(uint8_t *data, std::size_t size) : start_(data), p_(data), end_(data + size) {}
	bool ok() const { return ok_; }
	std::size_t pos() const { return static_cast<std::size_t>(p_ - start_); }
	std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
	uint8_t *put(std::size_t n)
	{
		if (!ok_ || left() < n)
		{
			ok_ = false;
			return nullptr;
		}
		uint8_t *at = p_;
		p_ += n;
		return at;
	}
	void bytes(const void *data, std::size_t n)
	{
		if (uint8_t *at = put(n); at && n)
			std::memcpy(at, data, n);
	}
	void u8(uint8_t v) { bytes(&v, 1); }
	void u16(uint16_t v)
	{
		const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
		bytes(b, 2);
	}
	void u32(uint32_t v)
	{
		const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
			static_cast<uint8_t>(v >> 24)};
		bytes(b, 4);
	}

private:
	uint8_t *start_;
	uint8_t *p_;
	uint8_t *end_;
	bool ok_ = true;
};
