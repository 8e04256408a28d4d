#include "audio/ogg.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "audio/stb_heap.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace yrvo::audio
{

namespace
{

const char *ErrorText(int code)
{
	switch (code)
	{
	case 0: return "No error";
	case 1: return "Need more data";
	case 2: return "Invalid API mixing";
	case 3: return "Out of memory";
	case 4: return "Feature not supported";
	case 5: return "Too many channels";
	case 6: return "File open failure";
	case 7: return "Seek without length";
	case 10: return "Unexpected EOF";
	case 11: return "Seek invalid";
	case 20: return "Invalid setup";
	case 21: return "Invalid stream";
	case 30: return "Missing capture pattern";
	case 31: return "Invalid stream structure version";
	case 32: return "Continued packet flag invalid";
	case 33: return "Incorrect stream serial number";
	case 34: return "Invalid first page";
	case 35: return "Bad packet type";
	case 36: return "Can't find last page";
	case 37: return "Seek failed";
	case 38: return "OGG skeleton not supported";
	default: return "Unrecognized error code";
	}
}

// The decoder's allocations go to the heap while one of these lives.
class HeapScope
{
public:
	explicit HeapScope(yrvo_stb_heap *heap) : heap_(heap) { yrvo_stb_heap_enter(heap_); }
	~HeapScope() { yrvo_stb_heap_leave(heap_); }
	HeapScope(const HeapScope &) = delete;
	HeapScope &operator=(const HeapScope &) = delete;

private:
	yrvo_stb_heap *heap_;
};

// The decoder counts in ints: a request is cut to what one call can take.
int FloatsPerCall(std::size_t frames, int channels)
{
	return static_cast<int>(std::min<std::size_t>(frames, INT_MAX / 2) * static_cast<std::size_t>(channels));
}

// The number after the key the way std::stoi reads it; none when it fails.
std::optional<int> ParseNumber(const std::string &comment, std::string_view key)
{
	if (!comment.starts_with(key))
		return std::nullopt;
	try
	{
		return std::stoi(comment.substr(key.size()));
	}
	catch (const std::logic_error &)
	{
		return std::nullopt;
	}
}

// A time in seconds as a sample index at the rate; a negative or NaN time is
// the start, one past the decoder's counting range its end.
std::size_t SampleIndex(std::size_t sample_rate, float seconds)
{
	const float index = static_cast<float>(sample_rate) * seconds;
	if (!(index > 0.f))
		return 0;
	return index >= 4294967295.f ? UINT_MAX : static_cast<std::size_t>(index);
}

// The bodies of an Ogg stream's pages one after another, from the second page
// on: where the Vorbis comment header begins (the identification header is
// alone on the first page).
class PageBodies
{
public:
	explicit PageBodies(std::span<const std::byte> data) : data_(data) { began_ = ok_ = next_page() && next_page(); }

	// Whether the stream has the two pages the comment header starts after.
	bool began() const { return began_; }

	// False when the page framing ends or breaks first.
	bool read_u32(uint32_t &value)
	{
		value = 0;
		for (int i = 0; i < 4; i++)
		{
			while (ok_ && body_left_ == 0)
				ok_ = next_page();
			if (!ok_)
				return false;
			value |= static_cast<uint32_t>(data_[at_++]) << (8 * i);
			body_left_--;
		}
		return true;
	}

	bool skip(uint64_t bytes)
	{
		while (bytes > 0)
		{
			while (ok_ && body_left_ == 0)
				ok_ = next_page();
			if (!ok_)
				return false;
			const uint64_t step = std::min(bytes, body_left_);
			at_ += step;
			body_left_ -= step;
			bytes -= step;
		}
		return true;
	}

private:
	// Moves past the rest of this page's body and onto the next page's body.
	bool next_page()
	{
		at_ += body_left_;
		body_left_ = 0;
		constexpr std::size_t kHeader = 27;
		if (data_.size() - std::min(at_, data_.size()) < kHeader || std::memcmp(&data_[at_], "OggS", 4) != 0)
			return false;
		const std::size_t segments = static_cast<std::size_t>(data_[at_ + 26]);
		if (data_.size() - at_ - kHeader < segments)
			return false;
		uint64_t body = 0;
		for (std::size_t i = 0; i < segments; i++)
			body += static_cast<uint64_t>(data_[at_ + kHeader + i]);
		at_ += kHeader + segments;
		body_left_ = std::min<uint64_t>(body, data_.size() - at_);
		return true;
	}

	std::span<const std::byte> data_;
	uint64_t at_ = 0;
	uint64_t body_left_ = 0;
	bool ok_ = false;
	bool began_ = false;
};

// The decoder trusts the comment header's lengths: it allocates and fills each
// before it looks at the data, and a header cut short leaves it cleaning up a
// list it never made. Together the lengths may not be more than the whole
// stream holds, and a comment header that begins must end inside the stream;
// a stream without the two pages it starts after is left to the decoder to refuse.
bool CommentLengthsFit(std::span<const std::byte> data)
{
	PageBodies bodies(data);
	if (!bodies.began())
		return true;
	const uint64_t limit = data.size();
	uint32_t vendor = 0, count = 0;
	// Packet type and "vorbis", then the vendor text.
	if (!bodies.skip(7) || !bodies.read_u32(vendor) || vendor > limit)
		return false;
	if (!bodies.skip(vendor) || !bodies.read_u32(count))
		return false;
	// All of them together lie inside the stream too.
	uint64_t total = vendor + 4 + 4 * uint64_t{count};
	if (total > limit)
		return false;
	for (uint32_t i = 0; i < count; i++)
	{
		uint32_t length = 0;
		if (!bodies.read_u32(length))
			return false;
		total += length;
		if (total > limit || !bodies.skip(length))
			return false;
	}
	return true;
}

} // namespace

StbVorbisException::~StbVorbisException() = default;

const char *StbVorbisException::what() const noexcept
{
	return ErrorText(code_);
}

Ogg::Ogg(std::vector<std::byte> data) : data_(std::move(data))
{
	open();
}

Ogg::Ogg(std::span<const std::byte> data) : data_(data.begin(), data.end())
{
	open();
}

Ogg::Ogg(Ogg &&other) noexcept
{
	*this = std::move(other);
}

Ogg &Ogg::operator=(Ogg &&other) noexcept
{
	std::swap(data_, other.data_);
	std::swap(heap_, other.heap_);
	std::swap(decoder_, other.decoder_);
	std::swap(seeks_, other.seeks_);
	return *this;
}

Ogg::~Ogg()
{
	close();
}

void Ogg::close()
{
	if (!heap_)
		return;
	if (decoder_)
	{
		HeapScope scope(heap_.get());
		stb_vorbis_close(std::exchange(decoder_, nullptr));
	}
	yrvo_stb_heap_release(heap_.get());
}

void Ogg::open()
{
	if (decoder_)
		return;
	if (data_.size() >= static_cast<std::size_t>(INT_MAX))
		throw std::logic_error("Buffer is too large for stb_vorbis");
	if (data_.empty())
		throw std::logic_error("Insufficient data from stream");
	if (!CommentLengthsFit(data_))
		throw StbVorbisException(VORBIS_invalid_setup);
	heap_ = std::make_unique<yrvo_stb_heap>(yrvo_stb_heap{nullptr, 0, kDecoderMemoryLimit});
	int error = 0;
	{
		HeapScope scope(heap_.get());
		decoder_ = stb_vorbis_open_memory(reinterpret_cast<const unsigned char *>(data_.data()),
			static_cast<int>(data_.size()), &error, nullptr);
	}
	if (error != 0 || !decoder_)
	{
		// Whatever the decoder left behind on its way out goes with the heap.
		close();
		throw StbVorbisException(error);
	}
}

std::size_t Ogg::get_samples(std::span<Sample<1>> buffer)
{
	if (!decoder_ || buffer.empty())
		return 0;
	HeapScope scope(heap_.get());
	const int got = stb_vorbis_get_samples_float_interleaved(decoder_, 1, &buffer.front()[0],
		FloatsPerCall(buffer.size(), 1));
	return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t Ogg::get_samples(std::span<Sample<2>> buffer)
{
	if (!decoder_ || buffer.empty())
		return 0;
	HeapScope scope(heap_.get());
	const int got = stb_vorbis_get_samples_float_interleaved(decoder_, 2, &buffer.front()[0],
		FloatsPerCall(buffer.size(), 2));
	if (got <= 0)
		return 0;
	const std::size_t frames = static_cast<std::size_t>(got);
	if (channels() == 1)
		for (std::size_t i = 0; i < frames; i++)
			buffer[i][1] = buffer[i][0];
	return frames;
}

OggComment Ogg::comment() const
{
	OggComment result;
	if (!decoder_)
		return result;
	const stb_vorbis_comment comment = stb_vorbis_get_comment(decoder_);
	if (comment.vendor)
		result.vendor = comment.vendor;
	for (int i = 0; i < comment.comment_list_length; i++)
		if (comment.comment_list[i])
			result.comments.emplace_back(comment.comment_list[i]);
	return result;
}

std::size_t Ogg::sample_rate() const
{
	return decoder_ ? stb_vorbis_get_info(decoder_).sample_rate : 0;
}

std::size_t Ogg::channels() const
{
	return decoder_ ? static_cast<std::size_t>(stb_vorbis_get_info(decoder_).channels) : 0;
}

void Ogg::seek(std::size_t sample)
{
	if (!decoder_)
		return;
	HeapScope scope(heap_.get());
	seeks_++;
	stb_vorbis_seek(decoder_, static_cast<unsigned int>(sample));
}

int64_t Ogg::position() const
{
	return decoder_ ? stb_vorbis_get_sample_offset(decoder_) : -1;
}

float Ogg::position_seconds() const
{
	const std::size_t rate = sample_rate();
	return rate ? static_cast<float>(position()) / static_cast<float>(rate) : 0.f;
}

std::size_t Ogg::duration_samples() const
{
	if (!decoder_)
		return 0;
	HeapScope scope(heap_.get());
	return stb_vorbis_stream_length_in_samples(decoder_);
}

float Ogg::duration_seconds() const
{
	if (!decoder_)
		return 0.f;
	HeapScope scope(heap_.get());
	return stb_vorbis_stream_length_in_seconds(decoder_);
}

std::optional<uint64_t> find_loop_point(const std::vector<std::string> &comments, std::size_t sample_rate)
{
	for (const std::string &comment : comments)
	{
		// A negative number becomes an index past any stream's end.
		if (const std::optional<int> samples = ParseNumber(comment, "LOOPPOINT="))
			return static_cast<uint64_t>(static_cast<int64_t>(*samples));
		if (const std::optional<int> ms = ParseNumber(comment, "LOOPMS="))
		{
			const double exact = static_cast<double>(*ms) / 1000.0 * static_cast<double>(sample_rate);
			return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(std::lround(exact))));
		}
	}
	return std::nullopt;
}

template <std::size_t C>
OggPlayer<C>::OggPlayer(Ogg &&ogg) : ogg_(std::move(ogg))
{
	loop_point_ = find_loop_point(ogg_.comment().comments, ogg_.sample_rate());
}

template <std::size_t C>
uint64_t OggPlayer<C>::loop_target() const
{
	// Outside the stream a seek would fail and leave the player at its end.
	if (loop_point_ && *loop_point_ < ogg_.duration_samples())
		return *loop_point_;
	return 0;
}

template <std::size_t C>
bool OggPlayer<C>::cache_short_loop()
{
	cache_tried_ = true;
	const uint64_t target = loop_target();
	const std::size_t total = ogg_.duration_samples();
	if (total <= target || total - target > kShortLoopFrames)
		return false;
	ogg_.seek(target);
	loop_cache_.resize(total - target);
	std::size_t filled = 0;
	while (filled < loop_cache_.size())
	{
		const std::size_t got = ogg_.get_samples(std::span(loop_cache_).subspan(filled));
		if (got == 0)
			break;
		filled += got;
	}
	loop_cache_.resize(filled);
	return filled > 0;
}

template <std::size_t C>
std::size_t OggPlayer<C>::play_cached_loop(std::span<Sample<C>> buffer)
{
	std::size_t total = 0;
	while (total < buffer.size())
	{
		const std::size_t n = std::min(buffer.size() - total, loop_cache_.size() - cache_at_);
		std::copy_n(loop_cache_.begin() + static_cast<std::ptrdiff_t>(cache_at_), n, buffer.begin() + total);
		total += n;
		cache_at_ += n;
		if (cache_at_ < loop_cache_.size())
			continue;
		if (!looping_)
		{
			playing_ = false;
			from_cache_ = false;
			break;
		}
		cache_at_ = 0;
	}
	return total;
}

template <std::size_t C>
void OggPlayer<C>::drop_loop_cache()
{
	loop_cache_.clear();
	from_cache_ = false;
	cache_tried_ = false;
	cache_at_ = 0;
}

template <std::size_t C>
std::size_t OggPlayer<C>::generate(std::span<Sample<C>> buffer)
{
	if (!playing_)
		return 0;
	if (from_cache_)
		return play_cached_loop(buffer);
	std::size_t total = 0;
	bool just_sought = false;
	while (total < buffer.size())
	{
		const std::size_t got = ogg_.get_samples(buffer.subspan(total));
		total += got;
		if (got > 0)
		{
			just_sought = false;
			continue;
		}
		// Nothing right after a seek back: the stream has nothing to loop.
		if (!looping_ || just_sought)
		{
			playing_ = false;
			break;
		}
		if (!cache_tried_)
			cache_short_loop();
		if (!loop_cache_.empty())
		{
			from_cache_ = true;
			cache_at_ = 0;
			return total + play_cached_loop(buffer.subspan(total));
		}
		ogg_.seek(loop_target());
		just_sought = true;
	}
	return total;
}

template <std::size_t C>
void OggPlayer<C>::reset()
{
	from_cache_ = false;
	ogg_.seek(0);
}

template <std::size_t C>
int64_t OggPlayer<C>::position() const
{
	if (from_cache_)
		return static_cast<int64_t>(loop_target() + cache_at_);
	return ogg_.position();
}

template <std::size_t C>
float OggPlayer<C>::position_seconds() const
{
	const std::size_t rate = ogg_.sample_rate();
	return rate ? static_cast<float>(position()) / static_cast<float>(rate) : 0.f;
}

template <std::size_t C>
void OggPlayer<C>::seek(float seconds)
{
	from_cache_ = false;
	ogg_.seek(SampleIndex(ogg_.sample_rate(), seconds));
}

template <std::size_t C>
std::optional<float> OggPlayer<C>::loop_point_seconds() const
{
	if (!loop_point_)
		return std::nullopt;
	return static_cast<float>(*loop_point_) / static_cast<float>(ogg_.sample_rate());
}

template <std::size_t C>
void OggPlayer<C>::loop_point_seconds(float seconds)
{
	loop_point_ = SampleIndex(ogg_.sample_rate(), seconds);
	drop_loop_cache();
}

template class OggPlayer<1>;
template class OggPlayer<2>;

} // namespace yrvo::audio
