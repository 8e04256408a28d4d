#include "basedata/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "fixtures/ogg_builder.h"

namespace basedata
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5; // 120 beats a minute
constexpr int kBars = 30;     // of four beats: 60 seconds
constexpr int kLeadInBars = 4;

// Semitones above A of each bar's chord root, and whether it is minor:
// A, E, F# minor, D, over and over.
constexpr int kRoots[4] = {0, 7, 9, 5};
constexpr bool kMinor[4] = {false, false, true, false};

double Frequency(double semitones_above_a2)
{
	return 110.0 * std::pow(2.0, semitones_above_a2 / 12.0);
}

// A sine voice starting at a time, shaped by an envelope of its age.
struct Mix
{
	std::vector<float> &out;

	template <typename Envelope>
	void note(double start, double length, double frequency, double gain, double pan, Envelope envelope)
	{
		const std::size_t first = static_cast<std::size_t>(start * kMusicRate);
		const std::size_t frames = static_cast<std::size_t>(length * kMusicRate);
		for (std::size_t i = 0; i < frames && 2 * (first + i) + 1 < out.size(); i++)
		{
			const double age = static_cast<double>(i) / kMusicRate;
			const double value = gain * envelope(age, length) * std::sin(2 * kPi * frequency * age);
			out[2 * (first + i)] += static_cast<float>(value * (1 - pan));
			out[2 * (first + i) + 1] += static_cast<float>(value * pan);
		}
	}
};

double Pluck(double age, double)
{
	return std::min(age / 0.004, 1.0) * std::exp(-age * 9);
}

double Swell(double age, double length)
{
	return std::min({age / 0.4, (length - age) / 0.4, 1.0});
}

double Thump(double age, double)
{
	return std::exp(-age * 30);
}

void Bar(Mix &mix, int bar)
{
	const double start = bar * 4 * kBeat;
	const int root = kRoots[bar % 4];
	const int third = kMinor[bar % 4] ? 3 : 4;
	for (int tone : {0, third, 7})
		mix.note(start, 4 * kBeat, Frequency(12 + root + tone), 0.05, 0.5, Swell);
	if (bar < kLeadInBars)
		return;
	for (int eighth = 0; eighth < 8; eighth++)
		mix.note(start + eighth * kBeat / 2, kBeat / 2, Frequency(root - 12 + (eighth % 2 ? 12 : 0)), 0.16, 0.45,
			Pluck);
	const int arpeggio[4] = {0, third, 7, 12};
	for (int sixteenth = 0; sixteenth < 16; sixteenth++)
		mix.note(start + sixteenth * kBeat / 4, kBeat / 2, Frequency(24 + root + arpeggio[sixteenth % 4]), 0.07,
			sixteenth % 2 ? 0.3 : 0.7, Pluck);
	for (int beat = 0; beat < 4; beat += 2)
		mix.note(start + beat * kBeat, 0.25, 55.0, 0.3, 0.5, Thump);
}

} // namespace

std::vector<float> Map01Track()
{
	std::vector<float> out(2 * static_cast<std::size_t>(kBars * 4 * kBeat * kMusicRate), 0.f);
	Mix mix{out};
	for (int bar = 0; bar < kBars; bar++)
		Bar(mix, bar);
	return out;
}

yrvo::fixtures::Bytes Map01Song()
{
	return yrvo::fixtures::OggVorbis(Map01Track(), 2, kMusicRate, {"LOOPMS=" + std::to_string(kMap01LoopMs)}, 0.3f);
}

} // namespace basedata
