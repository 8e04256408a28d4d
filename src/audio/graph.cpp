/*
 * Implements the nodes that produce audio on demand: a call to generate on the last node pulls
 * frames from its inputs, down to the sources. A filter fetches its input into a scratch buffer
 * and leaves the arithmetic to the derived class, while a mixer adds its sources one after
 * another. The resampler carries its block, read position and last frame from one call to the
 * next, so consecutive spans join without a jump.
 */
#include "audio/graph.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace yrvo::audio
{

template <std::size_t I, std::size_t O>
std::size_t Filter<I, O>::generate(std::span<Sample<O>> buffer)
{
	// Clearing first makes resize zero every frame; resize alone would keep the previous call's
	// frames, and a short input would replay them.
	input_buffer_.clear();
	input_buffer_.resize(buffer.size());
	// A short input leaves zeros: the whole buffer goes on.
	input_->generate(input_buffer_);
	return filter(input_buffer_, buffer);
}

template <std::size_t C>
std::size_t Gain<C>::filter(std::span<Sample<C>> input, std::span<Sample<C>> output)
{
	const std::size_t n = std::min(input.size(), output.size());
	for (std::size_t i = 0; i < n; i++)
	{
		// The frame is scaled before the gain moves. Going from gain 1 to 0, successive frames are
		// multiplied by 1, 0.2 and 0.04.
		output[i] = input[i] * current_gain_;
		current_gain_ += (target_gain_ - current_gain_) * 0.8f;
	}
	return n;
}

template <std::size_t C>
std::size_t Mixer<C>::generate(std::span<Sample<C>> buffer)
{
	const std::size_t n = buffer.size();
	mix_buffer_.resize(n);
	if (n == 0)
	{
		// An empty request is still passed on, so each source gets its call even when there is
		// nothing to fill.
		for (const std::shared_ptr<Source<C>> &source : sources_)
			source->generate(std::span<Sample<C>>());
		return 0;
	}
	std::fill(buffer.begin(), buffer.end(), Sample<C>{});
	for (const std::shared_ptr<Source<C>> &source : sources_)
	{
		// The scratch buffer is not cleared between sources: frames past the count still hold an
		// earlier source's sound and must not be added.
		const std::size_t got = std::min(source->generate(mix_buffer_), n);
		for (std::size_t i = 0; i < got; i++)
			buffer[i] += mix_buffer_[i];
	}
	return n;
}

std::size_t ExpandMono::filter(std::span<Sample<1>> input, std::span<Sample<2>> output)
{
	const std::size_t n = std::min(input.size(), output.size());
	for (std::size_t i = 0; i < n; i++)
		output[i] = Sample<2>{{input[i][0], input[i][0]}};
	return n;
}

template <std::size_t C>
float Resampler<C>::ClampRatio(float ratio)
{
	// NaN counts as below 0.
	if (!(ratio >= 0.f))
		return 0.f;
	return std::min(ratio, kMaxRatio);
}

template <std::size_t C>
Resampler<C>::Resampler(std::shared_ptr<Source<C>> &&source, float ratio)
	: source_(std::exchange(source, nullptr)), ratio_(ClampRatio(ratio))
{
}

template <std::size_t C>
Resampler<C>::Resampler(Resampler &&other) noexcept
	: source_(std::move(other.source_)), ratio_(other.ratio_), block_(std::move(other.block_)),
	  block_frames_(std::exchange(other.block_frames_, 0)), previous_(other.previous_), position_(other.position_),
	  fraction_(other.fraction_)
{
}

template <std::size_t C>
Resampler<C> &Resampler<C>::operator=(Resampler &&other) noexcept
{
	if (this != &other)
	{
		source_ = std::move(other.source_);
		ratio_ = other.ratio_;
		block_ = std::move(other.block_);
		block_frames_ = std::exchange(other.block_frames_, 0);
		previous_ = other.previous_;
		position_ = other.position_;
		fraction_ = other.fraction_;
	}
	return *this;
}

template <std::size_t C>
bool Resampler<C>::refill()
{
	block_.clear();
	block_.resize(kBlockFrames);
	block_frames_ = static_cast<int32_t>(std::min(source_->generate(block_), kBlockFrames));
	// Frames past what was delivered stay zero: reads there give silence.
	return block_frames_ > 0;
}

template <std::size_t C>
void Resampler<C>::carry()
{
	// Moves whole frames from the fraction into the position: position 5 with fraction 2.75
	// becomes 7 with 0.75.
	float whole = 0.f;
	std::modf(fraction_, &whole);
	position_ = static_cast<int32_t>(static_cast<float>(position_) + whole);
	fraction_ -= whole;
}

template <std::size_t C>
void Resampler<C>::advance(float frames)
{
	// No frames are read here; the next generate that interpolates starts from the new position.
	fraction_ += frames;
	carry();
}

template <std::size_t C>
std::size_t Resampler<C>::generate(std::span<Sample<C>> buffer)
{
	if (!source_)
		return 0;
	if (ratio_ == 1.f)
		return source_->generate(buffer);
	const std::size_t n = buffer.size();
	for (std::size_t i = 0; i < n; i++)
	{
		// The previous frame is kept across a refill that got nothing, so a
		// source that resumes joins on where it stopped.
		if (block_frames_ == 0)
		{
			if (!refill())
				return i;
		}
		else if (position_ >= block_frames_ - 1)
		{
			position_ -= block_frames_;
			// Must be saved before the refill, which overwrites the block.
			previous_ = block_[block_frames_ - 1];
			if (!refill())
				return i;
			// A block shorter than the step skipped: hold the read at the block's end.
			position_ = std::min<int32_t>(position_, kBlockFrames);
		}
		// Position -1 lies between the old block's last frame, kept in previous_, and the new
		// block's first.
		if (position_ < 0)
			buffer[i] = previous_ + (frame_at(0) - previous_) * fraction_;
		else
		{
			const Sample<C> left = frame_at(position_);
			buffer[i] = left + (frame_at(position_ + 1) - left) * fraction_;
		}
		// At ratio 1.5 the second output frame reads position 1 with fraction 0.5, halfway between
		// input frames 1 and 2. A ratio of 0 keeps repeating one value.
		fraction_ += ratio_;
		carry();
	}
	return n;
}

// The template bodies are visible only in this source file, so a channel count used elsewhere has
// to be instantiated here or it will not link.
template class Filter<1, 1>;
template class Filter<2, 2>;
template class Filter<1, 2>;
template class Gain<1>;
template class Gain<2>;
template class Mixer<1>;
template class Mixer<2>;
template class Resampler<1>;
template class Resampler<2>;

} // namespace yrvo::audio
