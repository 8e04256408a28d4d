// An input stream that inflates zlib, gzip or raw deflate data read from an
// in-memory stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/streams.hpp"

struct z_stream_s;

namespace yrvo::io
{

class ZlibException : public std::exception
{
public:
	ZlibException(int32_t code, const char *zlib_message);
	~ZlibException() override;
	const char *what() const noexcept override { return message_.c_str(); }
	int32_t code() const { return code_; }

private:
	int32_t code_;
	std::string message_;
};

enum class ZlibFormat : int32_t
{
	kAuto = 0,       // a zlib or a gzip header, told apart by the inflater
	kRawDeflate = 1, // deflate data without any header
};

namespace detail
{

// The zlib inflate state behind ZlibInputStream.
class Inflater
{
public:
	struct Step
	{
		std::size_t consumed;
		std::size_t produced;
		bool ended;
	};

	Inflater();
	Inflater(Inflater &&) noexcept;
	Inflater &operator=(Inflater &&) noexcept;
	~Inflater();

	bool started() const { return started_; }
	// Starts the inflater over the given bytes; returns how many it consumed.
	std::size_t start(std::span<const std::byte> input, ZlibFormat format);
	Step inflate(std::span<const std::byte> input, std::span<std::byte> output);
	void end();

private:
	std::unique_ptr<z_stream_s> z_;
	bool started_ = false;
};

} // namespace detail

// An in-memory stream whose unread bytes the inflater can use where they lie.
template <typename S>
concept ContiguousInputStream = requires(S &s, const S &cs, std::size_t n)
{
	{
		cs.rest()
		} -> std::convertible_to<std::span<const std::byte>>;
	s.skip(n);
};

template <typename Inner>
class ZlibInputStream
{
public:
	// Compressed bytes read ahead from a stream that is not in memory.
	static constexpr std::size_t kInputChunk = 2048;

	explicit ZlibInputStream(Inner inner, ZlibFormat format = ZlibFormat::kAuto)
		: inner_(std::move(inner)), format_(format)
	{
	}

	// Inflates into the span; 0 once the compressed stream has ended. Data that
	// stops before the end of the compressed stream throws ZlibException.
	std::size_t read(std::span<std::byte> buffer)
	{
		if (ended_ || buffer.empty())
			return 0;
		std::size_t produced = 0;
		while (produced < buffer.size() && !ended_)
		{
			// Even with no input left the inflater may still hold output.
			std::span<const std::byte> input = next_input();
			if (!inflater_.started())
				consume(inflater_.start(input, format_));
			auto step = inflater_.inflate(next_input(), buffer.subspan(produced));
			consume(step.consumed);
			ended_ = step.ended;
			if (step.consumed == 0 && step.produced == 0 && !ended_)
				throw ZlibException(-5, "unexpected end of compressed data");
			produced += step.produced;
		}
		return produced;
	}

	void close()
	{
		ended_ = true;
		if (inflater_.started())
			inflater_.end();
	}

	Inner &stream() { return inner_; }

private:
	std::span<const std::byte> next_input()
	{
		if constexpr (ContiguousInputStream<Inner>)
			return inner_.rest();
		else
		{
			refill();
			return std::span<const std::byte>(input_).subspan(consumed_);
		}
	}

	void consume(std::size_t n)
	{
		if constexpr (ContiguousInputStream<Inner>)
			inner_.skip(n);
		else
		{
			consumed_ += n;
			compact();
		}
	}

	void refill()
	{
		if (input_.size() >= kInputChunk)
			return;
		std::size_t held = input_.size();
		input_.resize(kInputChunk);
		std::size_t got = inner_.read(std::span(input_).subspan(held));
		input_.resize(held + got);
	}

	void compact()
	{
		if (consumed_ == 0)
			return;
		input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(consumed_));
		consumed_ = 0;
	}

	Inner inner_;
	detail::Inflater inflater_;
	std::vector<std::byte> input_;
	std::size_t consumed_ = 0;
	ZlibFormat format_;
	bool ended_ = false;
};

} // namespace yrvo::io
