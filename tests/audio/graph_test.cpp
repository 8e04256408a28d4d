/*
 * Checks the nodes of the audio graph one at a time, without a device, by pulling frames from them
 * and comparing exact values. Scripted sources feed a node with known numbers; Pull asks for a
 * count of frames and keeps just those the node says it wrote. Nodes carry state from one pull to
 * the next (a glide, a read position, a held block), so the order and sizes of the pulls are part
 * of each test. Gain and mixer fill the whole request with zeros where input is short, while a
 * resampler returns fewer frames, and 0 once its input has run out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "audio/graph.hpp"

namespace unity_audio_graph_test
{

namespace
{

using yrvo::audio::ExpandMono;
using yrvo::audio::Gain;
using yrvo::audio::Mixer;
using yrvo::audio::Resampler;
using yrvo::audio::Sample;
using yrvo::audio::Source;

// Hands out scripted deliveries: each generate call takes the next batch (cut
// to the span), and an empty batch, or none left, gives 0. Counts its calls.
class ScriptedSource : public Source<1>
{
public:
	// One batch answers one call, however many frames that call asks for, which lets a test stage
	// short deliveries and pauses.
	explicit ScriptedSource(std::deque<std::vector<float>> batches) : batches_(std::move(batches)) {}

	std::size_t generate(std::span<Sample<1>> buffer) override
	{
		// Counted before the early return, so calls that yield nothing count too.
		calls++;
		if (batches_.empty())
			return 0;
		std::vector<float> batch = std::move(batches_.front());
		batches_.pop_front();
		// What does not fit the span is dropped with its batch, not kept for the next call.
		const std::size_t n = std::min(batch.size(), buffer.size());
		for (std::size_t i = 0; i < n; i++)
			buffer[i][0] = batch[i];
		return n;
	}

	// Lets a source that had run dry deliver again, as a paused stream would.
	void add(std::vector<float> batch) { batches_.push_back(std::move(batch)); }
	int calls = 0;

private:
	std::deque<std::vector<float>> batches_;
};

// A stream of values that fills every span until it ends.
class RampSource : public Source<1>
{
public:
	explicit RampSource(std::vector<float> values) : values_(std::move(values)) {}

	// Returns less than was asked only once the values run out; next_ keeps the place between
	// calls.
	std::size_t generate(std::span<Sample<1>> buffer) override
	{
		std::size_t n = 0;
		for (; n < buffer.size() && next_ < values_.size(); n++)
			buffer[n][0] = values_[next_++];
		return n;
	}

private:
	std::vector<float> values_;
	std::size_t next_ = 0;
};

// Asks for the frames in one generate call and returns those delivered. The count also goes to
// returned when a test passes it.
std::vector<float> Pull(Source<1> &source, std::size_t frames, std::size_t *returned = nullptr)
{
	std::vector<Sample<1>> buffer(frames);
	const std::size_t got = source.generate(buffer);
	if (returned)
		*returned = got;
	std::vector<float> out;
	for (std::size_t i = 0; i < got; i++)
		out.push_back(buffer[i][0]);
	return out;
}

std::vector<float> Ones(std::size_t n)
{
	return std::vector<float>(n, 1.f);
}

} // namespace

TEST(AudioGain, ChangesGlideByEightyPercentPerFrameAcrossCalls)
{
	auto gain = std::make_shared<Gain<1>>();
	gain->bind(std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{Ones(3), Ones(3)}));
	// Sets the target only. The gain in force is still 1, so the first frame comes out whole, and
	// each later one keeps a fifth of the gain before it.
	gain->gain(0.f);
	std::vector<float> out = Pull(*gain, 3);
	// The second pull must go on from 0.008; a glide restarted for each buffer would be heard as a
	// jump.
	const std::vector<float> rest = Pull(*gain, 3);
	out.insert(out.end(), rest.begin(), rest.end());
	// Each frame uses the gain from before its own update.
	const float expected[] = {1.f, 0.2f, 0.04f, 0.008f, 0.0016f, 0.00032f};
	ASSERT_EQ(out.size(), std::size(expected));
	for (std::size_t i = 0; i < out.size(); i++)
		EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;

	gain->gain(-3.f); // below 0 means silence, and the glide is done
	EXPECT_EQ(Pull(*gain, 1), std::vector<float>{0.f});
}

TEST(AudioGain, AShortInputStillGivesTheFullCountWithZeros)
{
	auto gain = std::make_shared<Gain<1>>();
	gain->bind(std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{{0.5f, 0.25f}}));
	std::size_t returned = 0;
	// The gain was never set, so the input passes at 1, and the three missing frames become zeros
	// that count as delivered.
	EXPECT_EQ(Pull(*gain, 5, &returned), (std::vector<float>{0.5f, 0.25f, 0.f, 0.f, 0.f}));
	EXPECT_EQ(returned, 5u);
}

TEST(AudioMixer, SumsSourcesAndFillsWhatTheyLeaveWithSilence)
{
	Mixer<1> empty;
	// Filled with 9 to show that a mixer without sources overwrites the buffer with silence.
	std::vector<Sample<1>> buffer(4, Sample<1>{{9.f}});
	EXPECT_EQ(empty.generate(buffer), 4u);
	for (const Sample<1> &frame : buffer)
		EXPECT_EQ(frame[0], 0.f);

	Mixer<1> mixer;
	auto shorter = std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{{1.f, 2.f, 3.f}});
	auto silent = std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{});
	auto longer = std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{std::vector<float>(8, 0.5f)});
	mixer.add_source(shorter);
	mixer.add_source(silent);
	mixer.add_source(longer);
	std::size_t returned = 0;
	// The first three frames add 0.5 to 1, 2 and 3; after that the longer source is alone. The
	// source that gives nothing changes nothing.
	EXPECT_EQ(Pull(mixer, 8, &returned), (std::vector<float>{1.5f, 2.5f, 3.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
	EXPECT_EQ(returned, 8u);

	// An empty request still reaches every source once.
	EXPECT_EQ(Pull(mixer, 0, &returned), std::vector<float>{});
	EXPECT_EQ(returned, 0u);
	// One call from the request for 8 frames and one from the empty request, even for the source
	// that had nothing to give.
	for (const auto &source : {shorter, silent, longer})
		EXPECT_EQ(source->calls, 2);
}

TEST(AudioMixer, StereoFramesLandAsInterleavedFloats)
{
	auto expand = std::make_shared<ExpandMono>();
	expand->bind(std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{{0.25f, -0.5f}}));
	Mixer<2> mixer;
	mixer.add_source(expand);
	float device[6] = {7, 7, 7, 7, 7, 7};
	// Three stereo frames are viewed over six plain floats, which holds only while Sample<2> is
	// exactly two floats with no padding. Each mono value lands on both sides at its full level,
	// and the third frame is silence.
	EXPECT_EQ(mixer.generate(std::span(reinterpret_cast<Sample<2> *>(device), 3)), 3u);
	EXPECT_EQ(std::vector<float>(device, device + 6), (std::vector<float>{0.25f, 0.25f, -0.5f, -0.5f, 0.f, 0.f}));
}

// Linear interpolation over the whole input, worked out here in double: output
// i lies at input position i × ratio.
std::vector<float> Interpolated(const std::vector<float> &input, double ratio, std::size_t frames)
{
	std::vector<float> out;
	for (std::size_t i = 0; i < frames; i++)
	{
		const double at = static_cast<double>(i) * ratio;
		const std::size_t left = static_cast<std::size_t>(at);
		const double weight = at - static_cast<double>(left);
		const double a = input[left];
		// The test of left + 1 keeps the read inside the input. The caller must keep left itself
		// inside: (frames - 1) × ratio has to stay below the input's size.
		const double b = left + 1 < input.size() ? input[left + 1] : 0.0;
		out.push_back(static_cast<float>(a + (b - a) * weight));
	}
	return out;
}

TEST(AudioResampler, MatchesLinearInterpolationAndEndsAtTheLastInputFrame)
{
	// Several blocks of a wandering signal; the length ends mid-block.
	std::vector<float> input(1300);
	for (std::size_t i = 0; i < input.size(); i++)
		input[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.9f;
	struct Case
	{
		float ratio;
		std::size_t frames; // (1300 - 1) / ratio, rounded up
	};
	// An output needs an input frame on each side of it, so the positions stay below 1299. At
	// ratio 2 the last is 649 × 2 = 1298, which makes 650 frames; at 0.5 it is 2597 × 0.5 =
	// 1298.5, which makes 2598.
	const Case cases[] = {{0.5f, 2598}, {0.25f, 5196}, {2.f, 650}, {0.7256f, 1791}, {3.f, 433}, {1.5f, 866}};
	for (const Case &c : cases)
	{
		// A fresh source for each ratio, since a source is used up by reading.
		Resampler<1> resampler(std::make_shared<RampSource>(input), c.ratio);
		std::vector<float> out;
		// Uneven requests: the stream carries on seamlessly between them.
		for (std::size_t request : {1u, 700u, 333u, 4096u, 4096u, 4096u})
		{
			// The requests add up to 13322 frames, more than the longest case's 5196, so each case
			// runs to the end of its input.
			const std::vector<float> part = Pull(resampler, request);
			out.insert(out.end(), part.begin(), part.end());
		}
		EXPECT_EQ(out.size(), c.frames) << c.ratio;
		const std::vector<float> expected = Interpolated(input, c.ratio, out.size());
		for (std::size_t i = 0; i < out.size(); i++)
			ASSERT_NEAR(out[i], expected[i], 2e-3f) << "ratio " << c.ratio << " frame " << i;
		// An ended stream stays ended: a further request gives nothing.
		EXPECT_EQ(Pull(resampler, 16), std::vector<float>{}) << c.ratio;
	}
}

TEST(AudioResampler, ResumesAcrossASourceThatPausesMidStream)
{
	auto source = std::make_shared<ScriptedSource>(std::deque<std::vector<float>>{{0, 1, 2, 3}});
	std::shared_ptr<Source<1>> held = source;
	Resampler<1> resampler(std::move(held), 0.5f);
	// The resampler took over the pointer it was given; the test keeps its own in source to add to
	// the stream later.
	EXPECT_EQ(held, nullptr);
	std::size_t returned = 0;
	// Stops at 2.5, because position 3 has no right-hand neighbour to blend with until more input
	// arrives.
	EXPECT_EQ(Pull(resampler, 10, &returned), (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f}));
	EXPECT_EQ(returned, 6u);
	// Asking during the pause gives nothing and must not move the position either.
	EXPECT_EQ(Pull(resampler, 10), std::vector<float>{});
	source->add({4, 5, 6, 7});
	// Goes on at 3, the frame held back before the pause, so no input is lost or repeated across
	// the gap.
	EXPECT_EQ(Pull(resampler, 4), (std::vector<float>{3, 3.5f, 4, 4.5f}));
}

TEST(AudioResampler, PassesThroughAtExactlyOneAndResumesItsBlockAfter)
{
	std::vector<float> input(600);
	// Each value equals its own index, so an output tells the position it was read from.
	for (std::size_t i = 0; i < input.size(); i++)
		input[i] = static_cast<float>(i);
	auto source = std::make_shared<RampSource>(input);
	Resampler<1> resampler(source, 0.5f);
	EXPECT_EQ(Pull(resampler, 3), (std::vector<float>{0, 0.5f, 1}));
	// The first block (0..511) is held; pass-through reads the source on from 512.
	resampler.ratio(1.f);
	EXPECT_EQ(Pull(resampler, 2), (std::vector<float>{512, 513}));
	resampler.ratio(0.5f);
	// Three outputs at 0.5 had left the position at 1.5 in the held block. Reading on from there
	// shows that the pass-through touched neither the block nor the position.
	EXPECT_EQ(Pull(resampler, 2), (std::vector<float>{1.5f, 2}));
}

TEST(AudioResampler, RatioIsHeldBetweenZeroAndTheBlock)
{
	auto constant = std::make_shared<RampSource>(std::vector<float>(2000, 0.25f));
	Resampler<1> resampler(constant, 0.5f);
	// Negative values and NaN become 0, and values above 512, the block's length in frames, become
	// 512. NaN needs its own row because it compares false with every number and can slip past a
	// simple range check.
	const struct
	{
		float set;
		float held;
	} cases[] = {{-2.f, 0.f}, {NAN, 0.f}, {0.7256f, 0.7256f}, {600.f, 512.f}, {INFINITY, 512.f}};
	for (const auto &c : cases)
	{
		resampler.ratio(c.set);
		EXPECT_EQ(resampler.ratio(), c.held) << c.set;
	}
	// Ratio 0 holds the position: the same frame repeats.
	resampler.ratio(0.f);
	EXPECT_EQ(Pull(resampler, 3), (std::vector<float>{0.25f, 0.25f, 0.25f}));
	// The constructor holds its ratio to the same limit as the setter.
	EXPECT_EQ(Resampler<1>(std::make_shared<RampSource>(Ones(4)), 1e9f).ratio(), 512.f);
}

TEST(AudioResampler, LargeStepsOverShortDeliveriesStayInsideTheBlock)
{
	// One frame per call while the ratio skips hundreds: reads past what was
	// delivered give silence, and the stream still ends.
	std::deque<std::vector<float>> batches(3000, std::vector<float>{1.f});
	Resampler<1> resampler(std::make_shared<ScriptedSource>(batches), 512.f);
	std::size_t total = 0;
	// Bounded so that a stream which never ends fails the test and does not hang it: 100 requests
	// of 256 could return 25600 frames, well over the 3000 allowed below.
	for (int i = 0; i < 100; i++)
	{
		std::size_t returned = 0;
		Pull(resampler, 256, &returned);
		total += returned;
		if (returned == 0)
			break;
	}
	EXPECT_GT(total, 0u);
	EXPECT_LE(total, 3000u);
}

TEST(AudioResampler, AdvanceAndMoveCarryThePosition)
{
	std::vector<float> input(100);
	for (std::size_t i = 0; i < input.size(); i++)
		input[i] = static_cast<float>(i);
	Resampler<1> first(std::make_shared<RampSource>(input), 0.5f);
	EXPECT_EQ(Pull(first, 1), std::vector<float>{0});
	// Counted in input frames, not output frames: the position was 0.5 after one output, and 2.25
	// more makes 2.75.
	first.advance(2.25f);
	Resampler<1> second(std::move(first));
	// The moved-from resampler has no source left, and pulling from it gives nothing.
	EXPECT_EQ(Pull(first, 4), std::vector<float>{});
	EXPECT_EQ(Pull(second, 2), (std::vector<float>{2.75f, 3.25f}));
	Resampler<1> third;
	third = std::move(second);
	// The position goes along with a move assignment too: after 2.75 and 3.25 the next output is
	// 3.75.
	EXPECT_EQ(Pull(third, 1), std::vector<float>{3.75f});
}

} // namespace unity_audio_graph_test
