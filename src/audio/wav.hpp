// RIFF WAVE files of PCM samples (8-bit unsigned or 16-bit signed, any channel
// count), and a mono source that plays one once, averaging its channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "audio/graph.hpp"

namespace yrvo::audio
{

class Wav
{
public:
	Wav() = default;
	// Parses the bytes; a malformed file throws std::runtime_error with the
	// reason, or yrvo::io::UnexpectedEof for a read past the end.
	explicit Wav(std::span<const std::byte> data);

	// Mono frames from the given frame on; returns how many were written.
	std::size_t get_samples(std::size_t offset, std::span<Sample<1>> buffer) const;
	// Samples of all channels together.
	std::size_t interleaved_length() const;
	std::size_t channels() const { return channels_; }
	std::size_t sample_rate() const { return sample_rate_; }

private:
	std::variant<std::vector<uint8_t>, std::vector<int16_t>> interleaved_samples_;
	std::size_t channels_ = 1;
	std::size_t sample_rate_ = 44100;
};

class WavPlayer : public Source<1>
{
public:
	explicit WavPlayer(Wav &&wav) : wav_(std::move(wav)) {}

	// Never loops: once the samples are used up it gives 0.
	std::size_t generate(std::span<Sample<1>> buffer) override;
	const Wav &wav() const { return wav_; }

private:
	Wav wav_;
	std::size_t frame_position_ = 0;
};

} // namespace yrvo::audio
