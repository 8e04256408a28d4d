/*
 * Checks Ogg Vorbis decoding, loop-point parsing and looping playback on streams encoded in
 * memory. ToneOgg turns a synthesized sweep into a stream; an Ogg decodes it directly, while an
 * OggPlayer is built from an Ogg and adds playing, looping and seeking. PullAll and Generate
 * collect the frames of the two, which are then compared with libvorbisfile's output or with a
 * second plain decode of the same bytes. The refusal tests patch or cut a good stream at offsets
 * worked out from its own headers.
 */
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/ogg.hpp"
#include "fixtures/ogg_builder.h"
#include "fixtures/sound_builder.h"

namespace unity_audio_ogg_test
{

namespace
{

using namespace yrvo::fixtures;
using yrvo::audio::find_loop_point;
using yrvo::audio::Ogg;
using yrvo::audio::OggPlayer;
using yrvo::audio::Sample;
using yrvo::audio::StbVorbisException;

std::span<const std::byte> AsBytes(const Bytes &bytes)
{
	return std::as_bytes(std::span(bytes));
}

// A tone whose pitch climbs, so that any two places in it differ.
std::vector<float> Tone(long rate, long frames, int channels = 1)
{
	EffectVoice voice;
	voice.wave = EffectVoice::Wave::kSweep;
	voice.start_hz = 200.f;
	voice.end_hz = 2000.f;
	const std::vector<float> mono = Synthesize(voice, static_cast<uint32_t>(rate), static_cast<uint32_t>(frames));
	std::vector<float> out;
	// Frames are interleaved. Channel 0 carries the tone and each further channel the tone
	// inverted at half height, so a stereo frame of 0.8 is stored as 0.8, -0.4. A reader that took
	// the wrong channel or mixed the two would give visibly different values.
	for (float value : mono)
		for (int c = 0; c < channels; c++)
			out.push_back(c == 0 ? value : -value * 0.5f);
	return out;
}

Bytes ToneOgg(long rate, long frames, const std::vector<std::string> &comments = {}, int channels = 1)
{
	return OggVorbis(Tone(rate, frames, channels), channels, rate, comments);
}

// One call may hand out fewer frames than asked, so the calls repeat, each into what is left of
// the buffer, until one returns 0 or the limit is reached. A limit above the stream's length
// therefore gives the stream's whole content.
template <std::size_t C>
std::vector<Sample<C>> PullAll(auto &source, std::size_t limit)
{
	std::vector<Sample<C>> out(limit);
	std::size_t total = 0;
	while (total < limit)
	{
		const std::size_t got = source.get_samples(std::span(out).subspan(total));
		if (got == 0)
			break;
		total += got;
	}
	out.resize(total);
	return out;
}

// Makes a single generate call and cuts the buffer to the count it returned, so the size of the
// result shows whether the player fell short.
template <std::size_t C>
std::vector<Sample<C>> Generate(OggPlayer<C> &player, std::size_t frames, std::size_t *returned = nullptr)
{
	std::vector<Sample<C>> out(frames);
	const std::size_t got = player.generate(out);
	if (returned)
		*returned = got;
	out.resize(got);
	return out;
}

// The reference decoder's first channel, through a reader over memory.
struct Memory
{
	const Bytes *bytes;
	std::size_t at = 0;
};

// A stream that cannot be opened gives an empty vector, which the caller's size comparison then
// reports.
std::vector<float> ReferenceDecode(const Bytes &bytes)
{
	// Only reading is supplied. Without a seek callback libvorbisfile reads the source as a
	// forward stream, and without a close callback ov_clear leaves the Memory object alone.
	ov_callbacks callbacks{};
	callbacks.read_func = [](void *into, size_t size, size_t count, void *source) -> size_t {
		Memory &memory = *static_cast<Memory *>(source);
		// The read is held to the bytes that remain. At the end n is 0, and the returned count of
		// 0 tells the library that the data is over.
		const std::size_t n = std::min(size * count, memory.bytes->size() - memory.at);
		std::memcpy(into, memory.bytes->data() + memory.at, n);
		memory.at += n;
		return size ? n / size : 0;
	};
	Memory memory{&bytes};
	OggVorbis_File file;
	if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
		return {};
	std::vector<float> out;
	for (;;)
	{
		float **pcm = nullptr;
		int section = 0;
		// 1024 is an upper bound; the result is the number of frames per channel, 0 at the end and
		// negative on an error, and both end the loop. The pcm buffers belong to the decoder, so
		// the frames are copied out before the next read.
		const long got = ov_read_float(&file, &pcm, 1024, &section);
		if (got <= 0)
			break;
		out.insert(out.end(), pcm[0], pcm[0] + got);
	}
	ov_clear(&file);
	return out;
}

} // namespace

TEST(AudioOgg, ErrorCodesNameTheirMessages)
{
	// Besides codes with a message the table holds numbers that have none: 8, 22, 39 and -1. These
	// share one text, yet code() must still give back the number itself.
	const std::pair<int, const char *> cases[] = {{0, "No error"}, {1, "Need more data"}, {7, "Seek without length"},
		{10, "Unexpected EOF"}, {21, "Invalid stream"}, {30, "Missing capture pattern"}, {36, "Can't find last page"},
		{38, "OGG skeleton not supported"}, {8, "Unrecognized error code"}, {22, "Unrecognized error code"},
		{39, "Unrecognized error code"}, {-1, "Unrecognized error code"}};
	for (const auto &[code, text] : cases)
	{
		const StbVorbisException error(code);
		EXPECT_STREQ(error.what(), text) << code;
		EXPECT_EQ(error.code(), code);
	}
}

TEST(AudioOgg, OpeningRefusesEmptyAndForeignBytes)
{
	try
	{
		// Empty input is reported as a logic_error with its own text, whereas bytes that are not
		// Ogg, below, raise the decoder's exception.
		Ogg ogg(std::span<const std::byte>{});
		FAIL() << "an empty stream opened";
	}
	catch (const std::logic_error &error)
	{
		EXPECT_STREQ(error.what(), "Insufficient data from stream");
	}
	const Bytes wave = WaveFile({}, Pcm16({1, 2, 3}));
	EXPECT_THROW(Ogg{AsBytes(wave)}, StbVorbisException);
	// A stream cut after its headers' first page.
	const Bytes ogg = ToneOgg(44100, 4410);
	EXPECT_THROW(Ogg(AsBytes(Bytes(ogg.begin(), ogg.begin() + 40))), StbVorbisException);
}

// The comment header's lengths are checked against the stream before the
// decoder allocates by them.
TEST(AudioOgg, CommentLengthsBeyondTheStreamAreRefused)
{
	const Bytes good = ToneOgg(44100, 2000, {"TITLE=a", "LOOPPOINT=5"});
	const std::string text(good.begin(), good.end());
	// The search starts at 4 to step over the capture pattern of the first page, at offset 0. The
	// comment header opens the second page.
	const std::size_t second_page = text.find("OggS", 4);
	ASSERT_NE(second_page, std::string::npos);
	// An Ogg page header has 27 bytes, the last of which counts the segment table that follows.
	// With 10 segments the body starts 37 bytes after the page.
	const std::size_t body = second_page + 27 + good[second_page + 26];
	ASSERT_EQ(text.substr(body, 7), "\x03vorbis");
	const std::size_t vendor = body + 7;
	// Lengths are stored in four bytes, least significant first. The low two are enough here as
	// long as the vendor text is shorter than 65536 bytes.
	const uint32_t vendor_length = good[vendor] | good[vendor + 1] << 8;
	const std::size_t count = vendor + 4 + vendor_length;
	const std::size_t first_comment = count + 4;

	// Two values would slip past a check done in 32 bits: 0xFFFFFFFF plus one wraps to 0, and
	// 0x40000000 entries of 4 bytes come to 2^32, which wraps to 0 as well.
	const struct
	{
		const char *what;
		std::size_t at;
		uint32_t value;
	} cases[] = {{"vendor", vendor, 0x7FFFFFF0u}, {"vendor wraps", vendor, 0xFFFFFFFFu}, {"count", count, 0x40000000u},
		{"comment", first_comment, 0x7FFFFFF0u}};
	for (const auto &c : cases)
	{
		// Each case patches a fresh copy, so one bad length is tested at a time. The page's
		// checksum is not recomputed; the refusal is still expected under code 20.
		Bytes bad = good;
		for (int i = 0; i < 4; i++)
			bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
		try
		{
			Ogg ogg(AsBytes(bad));
			ADD_FAILURE() << c.what << " opened";
		}
		catch (const StbVorbisException &error)
		{
			EXPECT_EQ(error.code(), 20) << c.what;
		}
	}
	// The unpatched stream opens with both comments, which shows that the patched lengths caused
	// the refusals.
	EXPECT_EQ(Ogg(AsBytes(good)).comment().comments.size(), 2u);

	// A stream that ends inside its comment header: the decoder would clean up
	// a comment list it never made.
	for (const std::size_t cut :
		{vendor + 2, vendor + 4 + vendor_length / 2, count + 2, first_comment + 2, first_comment + 6})
	{
		// The cuts fall, in order, inside the vendor length, the vendor text, the comment count,
		// the first comment's length and the first comment's text.
		const Bytes cutshort(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
		EXPECT_THROW(Ogg{AsBytes(cutshort)}, StbVorbisException) << "cut at " << cut;
	}
}

// A codebook that claims 2^24 - 1 entries would have the decoder allocate far
// more than the stream could describe; its heap's limit refuses it.
TEST(AudioOgg, ASetupBeyondTheDecoderMemoryLimitIsRefused)
{
	Bytes bytes = ToneOgg(44100, 2000);
	const std::string text(bytes.begin(), bytes.end());
	const std::size_t setup = text.find("\x05vorbis");
	ASSERT_NE(setup, std::string::npos);
	// The patch offsets below count from the packet's start, so the first codebook's sync pattern
	// must be found at 8 before anything is overwritten.
	ASSERT_EQ(text.substr(setup + 8, 3), "BCV");
	// Type and name (7), codebook count (1), sync (3), dimensions (2), entries
	// (3); then, least significant bit first, "ordered", the first length less
	// one and how many entries have it: all of them, in 30 bits.
	for (int i = 0; i < 3; i++)
		bytes[setup + 13 + i] = 0xFF;
	// Bit 0 is the ordered flag, the next five bits hold 4 for a first length of 5, and 24 bits
	// hold the entry count. Together they make 0x3FFFFFC9, written as C9 FF FF 3F.
	const uint32_t lengths = 1u | 4u << 1 | 0xFFFFFFu << 6;
	for (int i = 0; i < 4; i++)
		bytes[setup + 16 + i] = static_cast<uint8_t>(lengths >> (8 * i));
	try
	{
		Ogg ogg(AsBytes(bytes));
		FAIL() << "opened";
	}
	catch (const StbVorbisException &error)
	{
		EXPECT_STREQ(error.what(), "Out of memory");
	}
}

TEST(AudioOgg, DecodesLikeTheReferenceDecoder)
{
	// As many frames as the rate has per second, so the duration must come out as one second.
	const Bytes bytes = ToneOgg(22050, 22050, {"TITLE=sweep", "ARTIST=tests"});
	Ogg ogg(AsBytes(bytes));
	EXPECT_EQ(ogg.sample_rate(), 22050u);
	EXPECT_EQ(ogg.channels(), 1u);
	EXPECT_EQ(ogg.duration_samples(), 22050u);
	EXPECT_NEAR(ogg.duration_seconds(), 1.f, 1e-6f);
	const yrvo::audio::OggComment comment = ogg.comment();
	EXPECT_FALSE(comment.vendor.empty());
	EXPECT_EQ(comment.comments, (std::vector<std::string>{"TITLE=sweep", "ARTIST=tests"}));

	const std::vector<Sample<1>> ours = PullAll<1>(ogg, 100000);
	const std::vector<float> reference = ReferenceDecode(bytes);
	ASSERT_EQ(ours.size(), reference.size());
	// Two decoders round differently, so samples are compared within a tolerance; the frame counts
	// must match exactly.
	for (std::size_t i = 0; i < ours.size(); i++)
		ASSERT_NEAR(ours[i][0], reference[i], 1e-4f) << i;
	EXPECT_EQ(ogg.position(), 22050);

	// The seek is exact; the decoder's own position counts whole packets.
	ogg.seek(11025);
	std::vector<Sample<1>> one(1);
	ASSERT_EQ(ogg.get_samples(one), 1u);
	EXPECT_NEAR(one[0][0], reference[11025], 1e-4f);
}

TEST(AudioOgg, ChannelsFollowTheRequestedLayout)
{
	// The same stereo stream is read as two channels and as one. Both reads use the same decoder,
	// so the single channel must equal the first of the pair exactly.
	const Bytes stereo = ToneOgg(44100, 8000, {}, 2);
	Ogg both(AsBytes(stereo));
	Ogg first(AsBytes(stereo));
	const std::vector<Sample<2>> frames = PullAll<2>(both, 10000);
	const std::vector<Sample<1>> left = PullAll<1>(first, 10000);
	ASSERT_EQ(frames.size(), left.size());
	for (std::size_t i = 0; i < left.size(); i += 97)
		EXPECT_EQ(left[i][0], frames[i][0]) << i;

	Ogg mono(AsBytes(ToneOgg(44100, 8000)));
	// A mono stream read as stereo repeats its one channel on both sides.
	const std::vector<Sample<2>> copied = PullAll<2>(mono, 10000);
	ASSERT_EQ(copied.size(), 8000u);
	for (const Sample<2> &frame : copied)
		ASSERT_EQ(frame[0], frame[1]);
}

TEST(AudioOgg, LoopPointComesFromTheFirstCommentThatGivesANumber)
{
	// LOOPMS is scaled by the rate and rounded down: 1500 ms at 22050 Hz is frame 33075, and 1 ms
	// at 44100 Hz is 44, not 44.1. A value without digits or too large is passed over for the next
	// comment, while trailing text is ignored. Names must match in case and stand at the comment's
	// start. A negative number wraps to a huge unsigned one.
	const struct
	{
		std::vector<std::string> comments;
		std::size_t rate;
		std::optional<uint64_t> point;
	} cases[] = {
		{{"LOOPPOINT=44100"}, 44100, 44100},
		{{"LOOPMS=1500"}, 22050, 33075},
		{{"LOOPMS=1"}, 44100, 44},
		{{"LOOPMS=2000", "LOOPPOINT=10"}, 32000, 64000},
		{{"LOOPPOINT=abc", "LOOPPOINT=7"}, 44100, 7},
		{{"LOOPPOINT=12xyz"}, 44100, 12},
		{{"LOOPPOINT=  +9"}, 44100, 9},
		{{"looppoint=5", "XLOOPPOINT=6", " LOOPMS=7"}, 44100, std::nullopt},
		{{"LOOPPOINT=99999999999", "LOOPMS=10"}, 1000, 10},
		{{"LOOPMS=", "TITLE=x"}, 44100, std::nullopt},
		{{"LOOPPOINT=-5"}, 44100, static_cast<uint64_t>(-5)},
		{{}, 44100, std::nullopt},
	};
	for (const auto &c : cases)
		EXPECT_EQ(find_loop_point(c.comments, c.rate), c.point) << ::testing::PrintToString(c.comments);

	OggPlayer<1> player(Ogg(AsBytes(ToneOgg(22050, 4000, {"LOOPMS=100"}))));
	EXPECT_EQ(player.loop_point(), 2205u);
	EXPECT_NEAR(*player.loop_point_seconds(), 0.1f, 1e-6f);
	// 0.05 s at 22050 Hz is 1102.5 frames, and the half frame is dropped.
	player.loop_point_seconds(0.05f);
	EXPECT_EQ(player.loop_point(), 1102u);
	EXPECT_EQ(OggPlayer<1>(Ogg(AsBytes(ToneOgg(22050, 4000)))).loop_point_seconds(), std::nullopt);
}

TEST(AudioOgg, PlayerStopsAtTheEndUnlessLooping)
{
	const Bytes bytes = ToneOgg(44100, 3000);
	OggPlayer<2> player(Ogg(AsBytes(bytes)));
	EXPECT_EQ(Generate(player, 100).size(), 0u); // not playing yet
	player.playing(true);
	std::size_t returned = 0;
	// More frames are asked for than exist, so the short count and the cleared playing state both
	// mark the end.
	Generate(player, 5000, &returned);
	EXPECT_EQ(returned, 3000u);
	EXPECT_FALSE(player.playing());
	EXPECT_EQ(Generate(player, 100).size(), 0u);

	// Played again from a point in seconds.
	player.seek(0.05f);
	// Reaching the end switched playing off, so it has to be switched on again after the seek.
	// 0.05 s is frame 2205, which leaves 3000 - 2205 = 795 frames.
	player.playing(true);
	EXPECT_EQ(Generate(player, 5000).size(), 795u);
}

TEST(AudioOgg, LoopingGoesBackToTheLoopPointOrTheStart)
{
	const long frames = 6000;
	const std::vector<std::vector<std::string>> forms = {{"LOOPPOINT=2500"}, {}, {"LOOPPOINT=6000"}, {"LOOPPOINT=-1"},
		{"LOOPPOINT=99999"}};
	// A loop point at or past the stream's 6000 frames cannot be looped to, so these forms start
	// over from 0. The -1 belongs here too, since it wraps to a huge frame number.
	const std::size_t expected_start[] = {2500, 0, 0, 0, 0};
	for (std::size_t f = 0; f < forms.size(); f++)
	{
		const Bytes bytes = ToneOgg(44100, frames, forms[f]);
		Ogg reference(AsBytes(bytes));
		const std::vector<Sample<1>> whole = PullAll<1>(reference, 10000);
		ASSERT_EQ(whole.size(), static_cast<std::size_t>(frames));

		OggPlayer<1> player(Ogg(AsBytes(bytes)));
		player.looping(true);
		player.playing(true);
		// 12500 frames need more than one pass, so a full answer proves that generate crossed the
		// end within one call.
		const std::size_t asked = 2 * frames + 500;
		const std::vector<Sample<1>> out = Generate(player, asked);
		ASSERT_EQ(out.size(), asked) << f;
		EXPECT_TRUE(player.playing());
		// After the end the stream goes on from the start of the loop.
		const std::size_t start = expected_start[f];
		for (std::size_t i = 0; i < 400; i += 7)
			ASSERT_NEAR(out[frames + i][0], whole[start + i][0], 1e-4f) << "form " << f << " frame " << i;
	}
}

// A loop of a few frames is decoded once and repeated from memory: a second of
// sound from a 4-frame loop (and from a short loop after a longer intro) costs
// the decoder one seek, not one a loop, and every pass is the loop's frames.
TEST(AudioOgg, AShortLoopIsDecodedOnceAndRepeatedFromMemory)
{
	struct Case
	{
		long frames;
		std::vector<std::string> comments;
		std::size_t loop_start;
	};
	for (const Case &c : {Case{4, {}, 0}, Case{3000, {"LOOPPOINT=2990"}, 2990}})
	{
		const Bytes bytes = ToneOgg(44100, c.frames, c.comments, 2);
		Ogg reference(AsBytes(bytes));
		const std::vector<Sample<2>> whole = PullAll<2>(reference, 10000);
		ASSERT_EQ(whole.size(), static_cast<std::size_t>(c.frames));

		OggPlayer<2> player(Ogg(AsBytes(bytes)));
		player.looping(true);
		player.playing(true);
		std::vector<Sample<2>> out;
		// 44 buffers of 1024 frames are 45056, just over a second at 44100 Hz.
		for (int call = 0; call < 44; call++) // the device's buffers of a second
		{
			const std::vector<Sample<2>> got = Generate(player, 1024);
			ASSERT_EQ(got.size(), 1024u) << c.frames;
			out.insert(out.end(), got.begin(), got.end());
		}
		EXPECT_EQ(player.decoder_seeks(), 1u) << c.frames;
		const std::size_t loop = static_cast<std::size_t>(c.frames) - c.loop_start;
		for (std::size_t i = static_cast<std::size_t>(c.frames); i < out.size(); i += 97)
		{
			// For the second case the loop is 10 frames long, so output frame 3097 is 97 % 10 = 7
			// frames into it, source frame 2997. The step of 97 shares no factor with 4 or 10, so
			// the samples reach each frame of either loop.
			const std::size_t source = c.loop_start + (i - static_cast<std::size_t>(c.frames)) % loop;
			ASSERT_NEAR(out[i][0], whole[source][0], 1e-4f) << c.frames << " frame " << i;
		}
		EXPECT_TRUE(player.playing());
	}
}

TEST(AudioOgg, ALoopingStreamWithNothingToPlayStops)
{
	// Headers and no audio: the seek back yields nothing either.
	OggPlayer<1> player(Ogg(AsBytes(OggVorbis({}, 1, 44100))));
	player.looping(true);
	player.playing(true);
	// The call must return rather than go round between the end and the seek back for ever.
	EXPECT_EQ(Generate(player, 256).size(), 0u);
	EXPECT_FALSE(player.playing());
}

} // namespace unity_audio_ogg_test
