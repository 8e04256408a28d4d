// The mixing graph: frames of float channels and pull nodes that fill spans of
// them. A node asked to fill a span writes from its start and answers how many
// frames it wrote; 0 for a non-empty span means it has nothing more now. Every
// node is a template over the channel count, made for mono (1) and stereo (2).
//
// Nodes are not thread-safe: the device's audio lock guards a live graph.
// Scratch buffers are members that are resized, never rebuilt, so once they
// have grown to the largest span asked for no node allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace yrvo::audio
{

// One frame: C amplitudes, ±1.0 full scale; in stereo channel 0 is left. A span
// of stereo frames is laid out as interleaved floats, left then right.
template <std::size_t C>
struct Sample
{
	std::array<float, C> amplitudes{};

	float &operator[](std::size_t channel) { return amplitudes[channel]; }
	float operator[](std::size_t channel) const { return amplitudes[channel]; }

	Sample &operator+=(const Sample &other)
	{
		for (std::size_t i = 0; i < C; i++)
			amplitudes[i] += other.amplitudes[i];
		return *this;
	}
	Sample &operator-=(const Sample &other)
	{
		for (std::size_t i = 0; i < C; i++)
			amplitudes[i] -= other.amplitudes[i];
		return *this;
	}
	Sample &operator*=(float factor)
	{
		for (float &amplitude : amplitudes)
			amplitude *= factor;
		return *this;
	}
	friend Sample operator+(Sample a, const Sample &b) { return a += b; }
	friend Sample operator-(Sample a, const Sample &b) { return a -= b; }
	friend Sample operator*(Sample a, float factor) { return a *= factor; }
	friend bool operator==(const Sample &, const Sample &) = default;
};

static_assert(sizeof(Sample<2>) == 2 * sizeof(float), "stereo frames map onto interleaved floats");

template <std::size_t C>
class Source
{
public:
	virtual std::size_t generate(std::span<Sample<C>> buffer) = 0;
	virtual ~Source() = default;
};

// A source of O channels that transforms one input of I channels. The input
// fills a zeroed scratch buffer of the output's length: whatever it leaves
// unwritten goes on as silence.
template <std::size_t I, std::size_t O>
class Filter : public Source<O>
{
public:
	std::size_t generate(std::span<Sample<O>> buffer) override;
	~Filter() override = default;
	virtual std::size_t filter(std::span<Sample<I>> input, std::span<Sample<O>> output) = 0;

	void bind(const std::shared_ptr<Source<I>> &input) { input_ = input; }

private:
	std::shared_ptr<Source<I>> input_;
	std::vector<Sample<I>> input_buffer_;
};

// Scales its input; a change of gain glides: each frame covers 80% of what is left.
template <std::size_t C>
class Gain : public Filter<C, C>
{
public:
	std::size_t filter(std::span<Sample<C>> input, std::span<Sample<C>> output) override;
	void gain(float new_gain) { target_gain_ = new_gain < 0.f ? 0.f : new_gain; }

private:
	float target_gain_ = 1.f;
	float current_gain_ = 1.f;
};

// Sums its sources; it always fills the whole span, silence where they end.
template <std::size_t C>
class Mixer : public Source<C>
{
public:
	std::size_t generate(std::span<Sample<C>> buffer) override;
	// A source stays for the mixer's lifetime; one with nothing to play gives 0.
	void add_source(const std::shared_ptr<Source<C>> &source) { sources_.push_back(source); }

private:
	std::vector<std::shared_ptr<Source<C>>> sources_;
	std::vector<Sample<C>> mix_buffer_;
};

// Copies each mono frame into both channels.
class ExpandMono : public Filter<1, 2>
{
public:
	std::size_t filter(std::span<Sample<1>> input, std::span<Sample<2>> output) override;
};

// Linear-interpolating rate converter: ratio is input frames consumed per output
// frame (a source recorded at R Hz plays at the device rate with R / 44100).
// The source is read in blocks of 512 frames; a ratio of exactly 1 passes the
// source straight through. Ratios are held in [0, kMaxRatio], the largest step
// that keeps every read inside one block.
template <std::size_t C>
class Resampler : public Source<C>
{
public:
	static constexpr std::size_t kBlockFrames = 512;
	static constexpr float kMaxRatio = 512.f;

	Resampler() = default;
	// Takes the caller's reference over.
	Resampler(std::shared_ptr<Source<C>> &&source, float ratio);
	Resampler(const Resampler &) = delete;
	Resampler &operator=(const Resampler &) = delete;
	Resampler(Resampler &&other) noexcept;
	Resampler &operator=(Resampler &&other) noexcept;
	~Resampler() override = default;

	std::size_t generate(std::span<Sample<C>> buffer) override;
	void ratio(float new_ratio) { ratio_ = ClampRatio(new_ratio); }
	float ratio() const { return ratio_; }
	// Moves the read position on by a fractional number of input frames.
	void advance(float frames);

private:
	static float ClampRatio(float ratio);
	// Reads the next block; false when the source gave nothing.
	bool refill();
	// Past the block's storage reads silence: a source that delivers short
	// blocks while a large ratio skips over them never reads outside it.
	Sample<C> frame_at(int32_t index) const
	{
		return index >= 0 && static_cast<std::size_t>(index) < block_.size() ? block_[index] : Sample<C>{};
	}
	void carry();

	std::shared_ptr<Source<C>> source_;
	float ratio_ = 1.f;
	// All kBlockFrames frames, zero past the block_frames_ the source delivered.
	std::vector<Sample<C>> block_;
	int32_t block_frames_ = 0;
	Sample<C> previous_{};
	int32_t position_ = 0;
	float fraction_ = 0.f;
};

} // namespace yrvo::audio
