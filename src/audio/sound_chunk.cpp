/*
 * Turns the bytes of a sound lump into mono frames at the device rate and plays such a chunk
 * panned into stereo. try_load_chunk tries DMX, then WAVE, then Ogg, and gathers the reasons of
 * those that refuse. Samples pass through Convert, which resamples them and caps the length; only
 * a DMX sound already at the device rate skips it. SoundEffectPlayer borrows the chunk by pointer,
 * so the chunk must outlive its playback: start sets it, generate reads on from the play position,
 * and finished turns true at the end or after reset.
 */
#include "audio/sound_chunk.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "audio/ogg.hpp"
#include "audio/wav.hpp"

namespace yrvo::audio
{

namespace
{

constexpr std::size_t kDmxHeaderBytes = 8;
// Sits at both ends of the samples, counts towards the header's length and is not played.
constexpr std::size_t kDmxPaddingBytes = 16;
constexpr std::size_t kConversionStep = 4096;

// A mono source over frames it owns.
class SoundChunkSource : public Source<1>
{
public:
	explicit SoundChunkSource(std::vector<Sample<1>> samples) : samples_(std::move(samples)) {}

	// Hands out what is left, so the last block can be short; the 0 after it marks the end.
	std::size_t generate(std::span<Sample<1>> buffer) override
	{
		const std::size_t left = samples_.size() - std::min(read_position_, samples_.size());
		const std::size_t count = std::min(left, buffer.size());
		std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(read_position_), count, buffer.begin());
		read_position_ += count;
		return count;
	}

private:
	std::vector<Sample<1>> samples_;
	std::size_t read_position_ = 0;
};

// Reads little-endian whatever the host, with no need for alignment: 0x11 0x2B gives 0x2B11, a
// rate of 11025.
uint16_t ReadU16(const std::byte *at)
{
	return static_cast<uint16_t>(static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8);
}

uint32_t ReadU32(const std::byte *at)
{
	return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
		static_cast<uint32_t>(at[3]) << 24;
}

struct DmxHeader
{
	uint16_t rate;
	uint32_t length;
};

// The header when the bytes are a DMX sound whose samples all lie inside them:
// format 3, a length that fits after the header, at least its two paddings,
// and a rate. Anything else is for the other readers.
std::optional<DmxHeader> ReadDmxHeader(std::span<const std::byte> data, std::string *reason)
{
	// Bytes that do not look like DMX give no reason. A DMX header with bad values does, and it
	// joins the refusal if the other readers fail too.
	if (data.size() < kDmxHeaderBytes || ReadU16(data.data()) != 3)
		return std::nullopt;
	const DmxHeader header{ReadU16(data.data() + 2), ReadU32(data.data() + 4)};
	// The size is known to be 8 or more here, so the subtraction cannot wrap. A length of exactly
	// 32 passes and makes an empty chunk.
	if (data.size() - kDmxHeaderBytes < header.length)
		*reason = "DMX: length " + std::to_string(header.length) + " exceeds the lump";
	else if (header.length < 2 * kDmxPaddingBytes)
		*reason = "DMX: length " + std::to_string(header.length) + " is below its padding";
	else if (header.rate == 0)
		*reason = "DMX: sample rate 0";
	else
		return header;
	return std::nullopt;
}

bool RateConvertible(std::size_t rate)
{
	return rate > 0 && rate <= static_cast<std::size_t>(Resampler<1>::kMaxRatio) * kDeviceRate;
}

std::string RateRefusal(std::size_t rate)
{
	return "sample rate " + std::to_string(rate) + " Hz is out of range";
}

// Pulls the source through a resampler into a chunk, 4096 frames at a time,
// up to the longest chunk allowed.
SoundChunk Convert(std::shared_ptr<Source<1>> source, float ratio, std::vector<Sample<1>> samples = {})
{
	Resampler<1> resampler(std::move(source), ratio);
	std::size_t produced = 0;
	while (produced < kMaxChunkFrames)
	{
		const std::size_t step = std::min(kConversionStep, kMaxChunkFrames - produced);
		// Growing from produced drops the unfilled tail of a short read: after 1000 of 4096 frames
		// the next size is 5096. Only a read of 0 ends the loop early.
		samples.resize(produced + step);
		const std::size_t got = resampler.generate(std::span(samples).subspan(produced, step));
		if (got == 0)
			break;
		produced += got;
	}
	samples.resize(produced);
	return SoundChunk{std::move(samples)};
}

SoundChunk LoadDmx(std::span<const std::byte> data, const DmxHeader &header)
{
	// ReadDmxHeader has checked that the length covers both paddings, so this cannot wrap.
	const std::size_t count = header.length - 2 * kDmxPaddingBytes;
	const std::byte *first = data.data() + kDmxHeaderBytes + kDmxPaddingBytes;
	std::vector<Sample<1>> floats(count);
	// The bytes are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
	for (std::size_t i = 0; i < count; i++)
		floats[i][0] = static_cast<float>(first[i]) * 0.0078125f - 1.f;
	if (header.rate == kDeviceRate)
	{
		if (floats.size() > kMaxChunkFrames)
			floats.resize(kMaxChunkFrames);
		return SoundChunk{std::move(floats)};
	}
	// Only an estimate for reserving memory: 1000 samples at 11025 Hz make about 4000 frames.
	// Convert settles the real count.
	const float expected = 44100.f / static_cast<float>(header.rate) * static_cast<float>(count);
	std::vector<Sample<1>> result;
	result.reserve(std::min(static_cast<std::size_t>(expected), kMaxChunkFrames));
	return Convert(std::make_shared<SoundChunkSource>(std::move(floats)), static_cast<float>(header.rate) / 44100.f,
		std::move(result));
}

} // namespace

// Both info and refusal may be null; refusal is written only on failure.
std::optional<SoundChunk> try_load_chunk(std::span<const std::byte> data, ChunkInfo *info, std::string *refusal)
{
	std::string reasons;
	const auto refuse = [&](const std::string &reason) -> std::optional<SoundChunk> {
		if (refusal)
			*refusal = reasons.empty() ? reason : reasons + "; " + reason;
		return std::nullopt;
	};
	if (data.empty())
		return refuse("empty lump");

	if (const std::optional<DmxHeader> dmx = ReadDmxHeader(data, &reasons))
	{
		if (info)
			*info = {ChunkFormat::kDmx, dmx->rate, dmx->length - 2 * kDmxPaddingBytes};
		return LoadDmx(data, *dmx);
	}

	try
	{
		Wav wav(data);
		const std::size_t rate = wav.sample_rate();
		// A readable WAVE with a bad rate ends the search here; only an exception passes the bytes
		// on to Ogg.
		if (!RateConvertible(rate))
			return refuse("WAVE: " + RateRefusal(rate));
		// Has to be read before wav is moved into the player below.
		if (info)
			*info = {ChunkFormat::kWave, rate, wav.interleaved_length() / wav.channels()};
		return Convert(std::make_shared<WavPlayer>(std::move(wav)), static_cast<float>(rate) / 44100.f);
	}
	catch (const std::exception &error)
	{
		reasons += (reasons.empty() ? "WAVE: " : "; WAVE: ") + std::string(error.what());
	}

	try
	{
		auto player = std::make_shared<OggPlayer<1>>(Ogg(data));
		const std::size_t rate = player->sample_rate();
		if (!RateConvertible(rate))
			return refuse("Ogg: " + RateRefusal(rate));
		player->playing(true);
		// The source has to run out: a looping one would keep Convert going up to kMaxChunkFrames.
		player->looping(false);
		player->reset();
		if (info)
			*info = {ChunkFormat::kOgg, rate, player->duration_samples()};
		return Convert(std::move(player), static_cast<float>(static_cast<double>(rate) / 44100.0));
	}
	catch (const std::exception &error)
	{
		return refuse("Ogg: " + std::string(error.what()));
	}
}

void SoundEffectPlayer::start(const SoundChunk *chunk, float volume, float separation)
{
	volume_ = volume;
	separation_ = separation;
	play_position_ = 0;
	chunk_ = chunk;
}

void SoundEffectPlayer::update(float volume, float separation)
{
	volume_ = volume;
	separation_ = separation;
}

void SoundEffectPlayer::reset()
{
	play_position_ = 0;
	chunk_ = nullptr;
}

bool SoundEffectPlayer::finished() const
{
	return chunk_ == nullptr || play_position_ >= chunk_->samples.size();
}

std::size_t SoundEffectPlayer::generate(std::span<Sample<2>> buffer)
{
	if (!chunk_)
		return 0;
	// Constant-power pan: the angle runs from 0 (left) to just below pi / 2
	// (right). Volume and separation hold for the whole call, so the gains are
	// worked out once; each frame is scaled by the volume first, as ever.
	const float angle = static_cast<float>(static_cast<double>((separation_ + 1.f) * 0.5f) * 1.570795);
	// Separation 0 gives both sides about 0.707, while -1 gives 1 on the left and 0 on the right.
	const float left = std::cos(angle);
	const float right = std::sin(angle);
	const std::vector<Sample<1>> &samples = chunk_->samples;
	// Held to the chunk's size so that the subtraction for count cannot wrap.
	const std::size_t start = std::min<uint64_t>(play_position_, samples.size());
	const std::size_t count = std::min(buffer.size(), samples.size() - start);
	for (std::size_t i = 0; i < count; i++)
	{
		const float s = samples[start + i][0] * volume_;
		buffer[i] = Sample<2>{{s * left, s * right}};
	}
	play_position_ += count;
	return count;
}

} // namespace yrvo::audio
