/*
 * Parses a complete RIFF WAVE image in the Wav constructor and keeps the samples in their stored
 * type; conversion to mono floats waits until get_samples is called. The constructor walks the
 * chunks in order, and the format chunk has to precede the sample chunk, whose length and width
 * are checked against it. WavPlayer owns a parsed Wav and a frame position, which each generate
 * call advances by what get_samples delivered.
 */
#include "audio/wav.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "io/streams.hpp"

namespace yrvo::audio
{

namespace
{

using Tag = std::array<char, 4>;

constexpr Tag kRiff = {'R', 'I', 'F', 'F'};
constexpr Tag kWave = {'W', 'A', 'V', 'E'};
constexpr Tag kFmt = {'f', 'm', 't', ' '};
constexpr Tag kData = {'d', 'a', 't', 'a'};

struct Format
{
	uint16_t audio_format;
	uint16_t channels;
	uint32_t sample_rate;
	uint16_t block_align;
	uint16_t bits_per_sample;
};

Tag ReadTag(io::SpanStream &stream)
{
	std::array<std::byte, 4> bytes;
	io::read_fully(stream, std::span(bytes));
	Tag tag;
	std::memcpy(tag.data(), bytes.data(), tag.size());
	return tag;
}

void Fail(const char *reason)
{
	throw std::runtime_error(reason);
}

Format ReadFormat(io::SpanStream &stream)
{
	// These 16 bytes are the fixed PCM fields; whatever a longer chunk holds after them is passed
	// over by the constructor's seek.
	if (stream.bytes_left() < 16)
		Fail("insufficient bytes in stream");
	Format format;
	format.audio_format = io::read_u16(stream);
	format.channels = io::read_u16(stream);
	format.sample_rate = io::read_u32(stream);
	// Nothing uses this value, but its four bytes must be consumed to reach block_align.
	io::read_u32(stream); // byte rate
	format.block_align = io::read_u16(stream);
	format.bits_per_sample = io::read_u16(stream);
	return format;
}

// Every field later arithmetic divides by must be non-zero.
void CheckFormat(const Format &format)
{
	if (format.audio_format != 1)
		Fail("Unsupported WAVE format (only PCM is supported)");
	if (format.channels == 0)
		Fail("WAVE has no channels");
	if (format.sample_rate == 0)
		Fail("WAVE has a sample rate of 0");
	if (format.block_align == 0)
		Fail("WAVE has a block align of 0");
}

// The constructor checks the chunk length against the bytes left first, so count cannot demand
// memory out of proportion to the input.
template <typename T>
std::vector<T> ReadSamples(io::SpanStream &stream, std::size_t count)
{
	std::vector<T> samples(count);
	// Wide samples are read unsigned and then cast, so 0xFFFF becomes -1.
	for (T &sample : samples)
		sample = static_cast<T>(sizeof(T) == 1 ? io::read_u8(stream) : io::read_u16(stream));
	return samples;
}

float ToFloat(uint8_t sample)
{
	// Unsigned samples are centred on 128: 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
	return static_cast<float>(sample) * 0.0078125f - 1.f;
}

float ToFloat(int16_t sample)
{
	// -32768 becomes exactly -1, while 32767 stays just below 1.
	return static_cast<float>(sample) * (1.f / 32768.f);
}

} // namespace

Wav::Wav(std::span<const std::byte> data)
{
	io::SpanStream stream(data);
	if (stream.bytes_left() < 8)
		Fail("insufficient bytes remaining in stream");
	const Tag magic = ReadTag(stream);
	const uint32_t riff_size = io::read_u32(stream);
	if (magic != kRiff)
		Fail("invalid RIFF magic");
	if (stream.bytes_left() < riff_size)
		Fail("insufficient data in stream for RIFF's reported filesize");
	if (ReadTag(stream) != kWave)
		Fail("RIFF in stream is not a WAVE");

	// riff_size counts from after its own field, so the 8 bytes of tag and size are added; the
	// 64-bit sum cannot wrap.
	const uint64_t end = 8 + static_cast<uint64_t>(riff_size);
	std::optional<Format> format;
	while (stream.position() < end)
	{
		if (stream.bytes_left() < 8)
			Fail("insufficient bytes remaining in stream");
		const Tag name = ReadTag(stream);
		const uint32_t length = io::read_u32(stream);
		if (stream.bytes_left() < length)
			Fail("WAVE tag length exceeds stream length");
		const uint64_t content = stream.position();
		if (name == kFmt)
		{
			const Format read = ReadFormat(stream);
			if (format)
				Fail("WAVE has multiple 'fmt' tags");
			CheckFormat(read);
			format = read;
		}
		else if (name == kData)
		{
			if (!format)
				Fail("unable to read data tag because no fmt tag was read");
			// With a block align of 4, a length of 10 is refused because it would end inside a
			// block.
			if (length % format->block_align != 0)
				Fail("data tag length not divisible by bytes_per_sample");
			if (format->bits_per_sample == 16)
				interleaved_samples_ = ReadSamples<int16_t>(stream, length / 2);
			else if (format->bits_per_sample == 8)
				interleaved_samples_ = ReadSamples<uint8_t>(stream, length);
			else
				Fail("unsupported sample amplitude bit width");
		}
		// Seeking by the declared length, not by what was read, skips unknown chunks and the
		// unread tail of known ones.
		stream.seek(io::SeekFrom::kStart, static_cast<int64_t>(content + length));
	}
	// Only the format is mandatory: a file with no data chunk is accepted and holds zero samples.
	if (!format)
		Fail("WAVE did not have a fmt tag");
	channels_ = format->channels;
	sample_rate_ = format->sample_rate;
}

std::size_t Wav::interleaved_length() const
{
	return std::visit([](const auto &samples) { return samples.size(); }, interleaved_samples_);
}

std::size_t Wav::get_samples(std::size_t offset, std::span<Sample<1>> buffer) const
{
	const std::size_t length = interleaved_length();
	if (offset * channels_ >= length)
		return 0;
	// Ten stereo samples read from frame 3 leave (10 - 6) / 2 = 2 frames. The division drops an
	// incomplete last frame, so the loop below never reads past the samples.
	const std::size_t count = std::min(buffer.size(), (length - offset * channels_) / channels_);
	std::visit(
		[&](const auto &samples) {
			const float divisor = static_cast<float>(channels_);
			for (std::size_t frame = 0; frame < count; frame++)
			{
				const auto *first = &samples[(offset + frame) * channels_];
				float sum = 0.f;
				for (std::size_t channel = 0; channel < channels_; channel++)
					sum += ToFloat(first[channel]);
				buffer[frame][0] = sum / divisor;
			}
		},
		interleaved_samples_);
	return count;
}

std::size_t WavPlayer::generate(std::span<Sample<1>> buffer)
{
	std::size_t total = 0;
	while (total < buffer.size())
	{
		// Zero means the samples are used up; the rest of the buffer is then left untouched and
		// the short total tells the caller.
		const std::size_t got = wav_.get_samples(frame_position_, buffer.subspan(total));
		if (got == 0)
			break;
		frame_position_ += got;
		total += got;
	}
	return total;
}

} // namespace yrvo::audio
