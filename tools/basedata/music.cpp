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

// A song's shape: its tempo, length and the chords of its four-bar round,
// which repeats to the end; the lead-in bars hold the chords alone.
struct SongShape
{
	double beat; // seconds
	int bars;
	int leadin_bars;
	int roots[4]; // semitones above A of each bar's chord root
	bool minor[4];
	int key;      // semitones the whole song is moved up from A
	bool drums;   // a thump on beats one and three
	int arpeggio; // notes a bar of the high arpeggio: 16, or 8 for a calmer song
	long rate = kMusicRate;
	int channels = 2; // 1: the voices' stereo places are dropped
};

// MAP01's song: 120 beats a minute, 30 bars (60 seconds), a four-bar lead-in;
// A, E, F# minor, D, over and over.
constexpr SongShape kMap01Shape{0.5, 30, 4, {0, 7, 9, 5}, {false, false, true, false}, 0, true, 16};

double Frequency(double semitones_above_a2)
{
	return 110.0 * std::pow(2.0, semitones_above_a2 / 12.0);
}

// A sine voice starting at a time, shaped by an envelope of its age.
struct Mix
{
	std::vector<float> &out;
	long rate;
	int channels;

	template <typename Envelope>
	void note(double start, double length, double frequency, double gain, double pan, Envelope envelope)
	{
		const std::size_t first = static_cast<std::size_t>(start * rate);
		const std::size_t frames = static_cast<std::size_t>(length * rate);
		const std::size_t width = static_cast<std::size_t>(channels);
		for (std::size_t i = 0; i < frames && width * (first + i) + width - 1 < out.size(); i++)
		{
			const double age = static_cast<double>(i) / rate;
			const double value = gain * envelope(age, length) * std::sin(2 * kPi * frequency * age);
			if (channels == 1)
			{
				out[first + i] += static_cast<float>(value * 0.5);
				continue;
			}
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

void Bar(Mix &mix, const SongShape &shape, int bar)
{
	const double beat = shape.beat;
	const double start = bar * 4 * beat;
	const int root = shape.key + shape.roots[bar % 4];
	const int third = shape.minor[bar % 4] ? 3 : 4;
	for (int tone : {0, third, 7})
		mix.note(start, 4 * beat, Frequency(12 + root + tone), 0.05, 0.5, Swell);
	if (bar < shape.leadin_bars)
		return;
	for (int eighth = 0; eighth < 8; eighth++)
		mix.note(start + eighth * beat / 2, beat / 2, Frequency(root - 12 + (eighth % 2 ? 12 : 0)), 0.16, 0.45, Pluck);
	const int arpeggio[4] = {0, third, 7, 12};
	const int step = 16 / shape.arpeggio;
	for (int sixteenth = 0; sixteenth < 16; sixteenth += step)
		mix.note(start + sixteenth * beat / 4, beat / 2, Frequency(24 + root + arpeggio[(sixteenth / step) % 4]), 0.07,
			(sixteenth / step) % 2 ? 0.3 : 0.7, Pluck);
	if (!shape.drums)
		return;
	for (int b = 0; b < 4; b += 2)
		mix.note(start + b * beat, 0.25, 55.0, 0.3, 0.5, Thump);
}

std::vector<float> Track(const SongShape &shape)
{
	std::vector<float> out(static_cast<std::size_t>(shape.channels) *
			static_cast<std::size_t>(shape.bars * 4 * shape.beat * shape.rate),
		0.f);
	Mix mix{out, shape.rate, shape.channels};
	for (int bar = 0; bar < shape.bars; bar++)
		Bar(mix, shape, bar);
	return out;
}

unsigned LoopMs(const SongShape &shape)
{
	return static_cast<unsigned>(std::lround(shape.leadin_bars * 4 * shape.beat * 1000));
}

// The songs after MAP01's: short rounds, each its own tempo, key and chords,
// so that each course sounds like itself. The courses' songs are mono at half
// the rate, which keeps the music archive small and its making quick.
struct NamedShape
{
	const char *lump;
	SongShape shape;
};

constexpr long kCourseRate = kMusicRate / 2;

const NamedShape kSongs[] = {
	// The title: slow, with a calm arpeggio and no drums.
	{kTitleSong, {0.6, 8, 2, {5, 0, 2, 10}, {false, false, true, false}, 0, false, 8}},
	{"COASTB", {0.48, 10, 2, {0, 5, 7, 5}, {false, false, false, false}, 3, true, 16, kCourseRate, 1}},
	{"CANYHR", {0.42, 10, 2, {0, 8, 3, 10}, {true, false, false, false}, -2, true, 16, kCourseRate, 1}},
	{"TRICRN", {0.45, 10, 2, {0, 10, 8, 7}, {true, false, false, false}, 5, true, 16, kCourseRate, 1}},
	{"ARENAB", {0.4, 10, 2, {0, 3, 5, 3}, {true, false, true, false}, -5, true, 16, kCourseRate, 1}},
};

} // namespace

std::vector<float> Map01Track()
{
	return Track(kMap01Shape);
}

yrvo::fixtures::Bytes Map01Song()
{
	return yrvo::fixtures::OggVorbis(Map01Track(), 2, kMusicRate, {"LOOPMS=" + std::to_string(kMap01LoopMs)}, 0.3f);
}

std::vector<GeneratedSong> GeneratedSongs()
{
	std::vector<GeneratedSong> songs;
	for (const NamedShape &song : kSongs)
		songs.push_back({song.lump,
			yrvo::fixtures::OggVorbis(Track(song.shape), song.shape.channels, song.shape.rate,
				{"LOOPMS=" + std::to_string(LoopMs(song.shape))}, 0.0f)});
	return songs;
}

} // namespace basedata
