// Bounded little-endian reads over a model file's bytes, for the two readers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace hwmodel
{

class Bytes
{
public:
	Bytes(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}
	std::size_t size() const { return size_; }
	// Whether count records of size bytes fit at offset.
	bool Fits(int64_t offset, int64_t count, int64_t size) const
	{
		if (offset < 0 || count < 0 || size < 0 || static_cast<uint64_t>(offset) > size_)
			return false;
		const uint64_t room = size_ - static_cast<uint64_t>(offset);
		return size == 0 || static_cast<uint64_t>(count) <= room / static_cast<uint64_t>(size);
	}
	// The callers check Fits first.
	uint8_t U8(std::size_t at) const { return data_[at]; }
	int16_t S16(std::size_t at) const { return static_cast<int16_t>(data_[at] | data_[at + 1] << 8); }
	int32_t S32(std::size_t at) const
	{
		return static_cast<int32_t>(static_cast<uint32_t>(data_[at]) | static_cast<uint32_t>(data_[at + 1]) << 8 |
			static_cast<uint32_t>(data_[at + 2]) << 16 | static_cast<uint32_t>(data_[at + 3]) << 24);
	}
	float F32(std::size_t at) const { return std::bit_cast<float>(S32(at)); }
	// A fixed-size name field, cut at its first zero.
	std::string Name(std::size_t at, std::size_t length) const
	{
		const char *text = reinterpret_cast<const char *>(data_ + at);
		return std::string(text, strnlen(text, length));
	}

private:
	const uint8_t *data_;
	std::size_t size_;
};

// Frames x corners a model may hold in memory, whatever its file claims.
constexpr int64_t kMaxFrameVertices = 1 << 22;

} // namespace hwmodel
