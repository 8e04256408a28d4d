// Byte streams: a file stream, in-memory streams over a span or a vector,
// buffered adapters and free functions for exact and little-endian I/O.
//
// An input stream's read(span) returns how many bytes it delivered (0 for a
// non-empty span means the end of the data); an output stream's write(span)
// returns how many bytes it took; a seekable stream's seek(origin, offset)
// returns the new position. Failures are exceptions; nothing here prints.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace yrvo::io
{

enum class SeekFrom : int32_t
{
	kStart = 0,
	kCurrent = 1,
	kEnd = 2,
};

enum class FileStreamMode : int32_t
{
	kRead = 0,
	kWrite = 1,
	kAppend = 2,
};

template <typename S>
concept InputStream = requires(S &s, std::span<std::byte> buffer)
{
	{
		s.read(buffer)
		} -> std::convertible_to<std::size_t>;
};

template <typename S>
concept OutputStream = requires(S &s, std::span<const std::byte> buffer)
{
	{
		s.write(buffer)
		} -> std::convertible_to<std::size_t>;
};

template <typename S>
concept SeekableStream = requires(S &s, SeekFrom origin, int64_t offset)
{
	{
		s.seek(origin, offset)
		} -> std::convertible_to<int64_t>;
};

class FileStreamException : public std::exception
{
public:
	explicit FileStreamException(const char *message) : message_(message) {}
	explicit FileStreamException(std::string message) : message_(std::move(message)) {}
	~FileStreamException() override;
	const char *what() const noexcept override { return message_.c_str(); }

private:
	std::string message_;
};

// Thrown when a stream ends before the bytes a reader required.
class UnexpectedEof : public std::logic_error
{
public:
	using std::logic_error::logic_error;
	~UnexpectedEof() override;
};

// The system's text for error number err.
FileStreamException make_exception_from_errno(int err);

class FileStream
{
public:
	FileStream() = default;
	FileStream(const std::string &path, FileStreamMode mode);
	FileStream(const FileStream &) = delete;
	FileStream &operator=(const FileStream &) = delete;
	FileStream(FileStream &&other) noexcept;
	FileStream &operator=(FileStream &&other) noexcept;
	~FileStream();

	std::size_t read(std::span<std::byte> buffer);
	std::size_t write(std::span<const std::byte> buffer);
	int64_t seek(SeekFrom origin, int64_t offset);
	void close();

	bool is_open() const { return file_ != nullptr; }
	FileStreamMode mode() const { return mode_; }

private:
	std::FILE *file_ = nullptr;
	FileStreamMode mode_ = FileStreamMode::kRead;
};

namespace detail
{
// Where a seek in an in-memory stream of the given size lands; a logic error
// for a position before the start.
int64_t memory_seek_target(SeekFrom origin, int64_t offset, uint64_t position, uint64_t size);
} // namespace detail

// Reads a span it does not own.
class SpanStream
{
public:
	SpanStream() = default;
	explicit SpanStream(std::span<const std::byte> span) : span_(span) {}

	std::size_t read(std::span<std::byte> buffer)
	{
		std::size_t n = std::min<uint64_t>(bytes_left(), buffer.size());
		if (n)
			std::memcpy(buffer.data(), span_.data() + position_, n);
		position_ += n;
		return n;
	}

	// A position past the end is accepted; reads there deliver nothing.
	int64_t seek(SeekFrom origin, int64_t offset)
	{
		position_ = static_cast<uint64_t>(detail::memory_seek_target(origin, offset, position_, span_.size()));
		return static_cast<int64_t>(position_);
	}

	// The unread bytes, and moving past them without a check.
	std::span<const std::byte> rest() const { return span_.subspan(std::min<uint64_t>(position_, span_.size())); }
	void skip(uint64_t n) { position_ += n; }

	uint64_t position() const { return position_; }
	uint64_t bytes_left() const { return position_ < span_.size() ? span_.size() - position_ : 0; }
	std::span<const std::byte> span() const { return span_; }

private:
	std::span<const std::byte> span_;
	uint64_t position_ = 0;
};

// Reads and writes a byte vector that it owns; writing grows it.
class VecStream
{
public:
	VecStream() = default;
	explicit VecStream(std::vector<std::byte> vec) : vec_(std::move(vec)) {}

	std::size_t read(std::span<std::byte> buffer)
	{
		uint64_t left = position_ < vec_.size() ? vec_.size() - position_ : 0;
		std::size_t n = std::min<uint64_t>(left, buffer.size());
		if (n)
			std::memcpy(buffer.data(), vec_.data() + position_, n);
		position_ += n;
		return n;
	}

	std::size_t write(std::span<const std::byte> buffer)
	{
		if (buffer.empty())
			return 0;
		if (position_ + buffer.size() > vec_.size())
			vec_.resize(position_ + buffer.size());
		std::memcpy(vec_.data() + position_, buffer.data(), buffer.size());
		position_ += buffer.size();
		return buffer.size();
	}

	// As for a span stream; a later write past the end fills the gap with zeros.
	int64_t seek(SeekFrom origin, int64_t offset)
	{
		position_ = static_cast<uint64_t>(detail::memory_seek_target(origin, offset, position_, vec_.size()));
		return static_cast<int64_t>(position_);
	}

	std::span<const std::byte> rest() const
	{
		return std::span<const std::byte>(vec_).subspan(std::min<uint64_t>(position_, vec_.size()));
	}
	void skip(uint64_t n) { position_ += n; }

	uint64_t position() const { return position_; }
	std::vector<std::byte> &vector() { return vec_; }
	const std::vector<std::byte> &vector() const { return vec_; }
	std::vector<std::byte> take_vector()
	{
		position_ = 0;
		return std::exchange(vec_, {});
	}

private:
	std::vector<std::byte> vec_;
	uint64_t position_ = 0;
};

// Calls write until the whole span is taken.
template <OutputStream S>
void write_fully(S &stream, std::span<const std::byte> buffer)
{
	while (!buffer.empty())
	{
		std::size_t n = stream.write(buffer);
		if (n == 0)
			throw std::runtime_error("output stream took no bytes");
		buffer = buffer.subspan(n);
	}
}

// Calls read until the span is full; an early end throws UnexpectedEof.
template <InputStream S>
void read_fully(S &stream, std::span<std::byte> buffer)
{
	while (!buffer.empty())
	{
		std::size_t n = stream.read(buffer);
		if (n == 0)
			throw UnexpectedEof("stream ended before the bytes required");
		buffer = buffer.subspan(n);
	}
}

// A span stream checks first, so a failed read leaves its position unchanged.
inline void read_fully(SpanStream &stream, std::span<std::byte> buffer)
{
	if (buffer.size() > stream.bytes_left())
		throw UnexpectedEof("read buffer size > remaining bytes in span");
	stream.read(buffer);
}

template <typename Inner>
class BufferedInputStream
{
public:
	explicit BufferedInputStream(Inner inner, uint64_t capacity = 8192)
		: inner_(std::move(inner)), capacity_(std::max<uint64_t>(capacity, 1))
	{
	}

	// Every call with a non-empty span reads from the inner stream at least once.
	std::size_t read(std::span<std::byte> buffer)
	{
		if (buffer_.size() < capacity_)
			buffer_.resize(capacity_);
		std::size_t delivered = 0;
		while (delivered < buffer.size())
		{
			compact();
			std::size_t got = inner_.read(std::span(buffer_).subspan(end_, capacity_ - end_));
			end_ += got;
			std::size_t n = std::min(end_ - begin_, buffer.size() - delivered);
			std::memcpy(buffer.data() + delivered, buffer_.data() + begin_, n);
			begin_ += n;
			delivered += n;
			if (got == 0)
				break;
		}
		return delivered;
	}

	Inner &stream() { return inner_; }

private:
	void compact()
	{
		if (begin_ == 0)
			return;
		std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
		end_ -= begin_;
		begin_ = 0;
	}

	Inner inner_;
	std::vector<std::byte> buffer_;
	std::size_t begin_ = 0; // first byte not yet delivered
	std::size_t end_ = 0;   // one past the last byte read ahead
	uint64_t capacity_;
};

template <typename Inner>
class BufferedOutputStream
{
public:
	explicit BufferedOutputStream(Inner inner, uint64_t capacity = 8192)
		: inner_(std::move(inner)), capacity_(std::max<uint64_t>(capacity, 1))
	{
	}

	// Hands the bytes on in pieces of at most the capacity; nothing stays buffered.
	std::size_t write(std::span<const std::byte> buffer)
	{
		std::size_t taken = 0;
		while (taken < buffer.size())
		{
			std::size_t piece = std::min<uint64_t>(capacity_ - buffer_.size(), buffer.size() - taken);
			buffer_.insert(buffer_.end(), buffer.begin() + taken, buffer.begin() + taken + piece);
			taken += piece;
			flush();
		}
		return taken;
	}

	void flush()
	{
		if (buffer_.empty())
			return;
		write_fully(inner_, std::span<const std::byte>(buffer_));
		buffer_.clear();
	}

	Inner &stream() { return inner_; }

private:
	Inner inner_;
	std::vector<std::byte> buffer_;
	uint64_t capacity_;
};

// Copies every byte of source into destination; returns the count.
template <InputStream Source, OutputStream Destination>
uint64_t pipe_all(Source &source, Destination &destination)
{
	std::byte scratch[2048];
	uint64_t total = 0;
	for (;;)
	{
		std::size_t n = source.read(std::span(scratch));
		if (n == 0)
			return total;
		write_fully(destination, std::span<const std::byte>(scratch, n));
		total += n;
	}
}

// Bytes between the position and the end; the position is unchanged.
template <SeekableStream S>
uint64_t remaining(S &stream)
{
	int64_t here = stream.seek(SeekFrom::kCurrent, 0);
	int64_t end = stream.seek(SeekFrom::kEnd, 0);
	stream.seek(SeekFrom::kStart, here);
	return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// Little-endian fixed-width values through the exact read and write.
template <InputStream S>
uint8_t read_u8(S &stream)
{
	std::byte b[1];
	read_fully(stream, std::span(b));
	return static_cast<uint8_t>(b[0]);
}

template <InputStream S>
uint16_t read_u16(S &stream)
{
	std::byte b[2];
	read_fully(stream, std::span(b));
	return static_cast<uint16_t>(static_cast<uint16_t>(b[0]) | static_cast<uint16_t>(b[1]) << 8);
}

template <InputStream S>
uint32_t read_u32(S &stream)
{
	std::byte b[4];
	read_fully(stream, std::span(b));
	return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
		static_cast<uint32_t>(b[3]) << 24;
}

template <OutputStream S>
void write_u8(S &stream, uint8_t value)
{
	const std::byte b[1] = {std::byte(value)};
	write_fully(stream, std::span(b));
}

template <OutputStream S>
void write_u16(S &stream, uint16_t value)
{
	const std::byte b[2] = {std::byte(value & 0xFF), std::byte(value >> 8)};
	write_fully(stream, std::span(b));
}

template <OutputStream S>
void write_u32(S &stream, uint32_t value)
{
	const std::byte b[4] = {std::byte(value & 0xFF), std::byte((value >> 8) & 0xFF), std::byte((value >> 16) & 0xFF),
		std::byte(value >> 24)};
	write_fully(stream, std::span(b));
}

} // namespace yrvo::io
