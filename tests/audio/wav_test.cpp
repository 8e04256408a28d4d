/*
 * Tests the WAVE parser and the player built on it. Wav parses a whole file when constructed,
 * throwing on malformed input, and get_samples then gives mono float frames from a chosen offset.
 * WavPlayer steps through those frames once. The files are put together in memory, and the
 * malformed ones mostly come from changing one field of a good file at a known offset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/wav.hpp"
#include "fixtures/sound_builder.h"
#include "io/streams.hpp"

namespace unity_audio_wav_test
{

namespace
{

using namespace yrvo::fixtures;
using yrvo::audio::Sample;
using yrvo::audio::Wav;
using yrvo::audio::WavPlayer;

// The result is only a view, so the bytes must outlive the call it is passed to.
std::span<const std::byte> AsBytes(const Bytes &bytes)
{
	return std::as_bytes(std::span(bytes));
}

// The offset counts frames, not samples or bytes. At most 64 frames come back unless the caller
// asks for another number.
std::vector<float> Frames(const Wav &wav, std::size_t offset = 0, std::size_t frames = 64)
{
	std::vector<Sample<1>> buffer(frames);
	const std::size_t got = wav.get_samples(offset, buffer);
	std::vector<float> out;
	// Copies only the frames reported as written; the rest of the buffer is not part of the
	// result.
	for (std::size_t i = 0; i < got; i++)
		out.push_back(buffer[i][0]);
	return out;
}

// What parsing the bytes throws; empty when it parses.
std::string ParseError(const Bytes &bytes)
{
	// End-of-stream errors get the prefix "eof: " so that a case can tell the two kinds apart. An
	// exception of another type is not caught here and fails the test.
	try
	{
		Wav wav(AsBytes(bytes));
	}
	catch (const yrvo::io::UnexpectedEof &error)
	{
		return std::string("eof: ") + error.what();
	}
	catch (const std::runtime_error &error)
	{
		return error.what();
	}
	return "";
}

// Overwrites four bytes in place, lowest first as RIFF stores numbers: 1000 becomes E8 03 00 00.
// The bytes must already exist, as nothing is added.
void Put32(Bytes &bytes, std::size_t at, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(Bytes &bytes, std::size_t at, uint16_t value)
{
	bytes[at] = static_cast<uint8_t>(value);
	bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets in a file WaveFile makes: RIFF header 12, fmt tag header 8.
constexpr std::size_t kFmt = 20;
// The fmt body starts at 20 and is 16 bytes long, so the next tag header is at 36 and its length
// field at 40.
constexpr std::size_t kDataTag = 36;

} // namespace

TEST(AudioWav, ReadsPcmFramesAndAveragesChannels)
{
	const Wav mono16(AsBytes(WaveFile({}, Pcm16({0, 16384, -32768, 32767}))));
	EXPECT_EQ(mono16.sample_rate(), 44100u);
	// Counts single samples over all channels, which equals the frame count only for mono.
	EXPECT_EQ(mono16.interleaved_length(), 4u);
	EXPECT_EQ(Frames(mono16), (std::vector<float>{0.f, 0.5f, -1.f, 32767.f / 32768.f}));

	const Wav stereo8(AsBytes(WaveFile({1, 2, 11025, 8}, Bytes{0, 255, 128, 128})));
	EXPECT_EQ(stereo8.channels(), 2u);
	// The first frame averages -1 and 0.9921875 to -0.00390625.
	EXPECT_EQ(Frames(stereo8), (std::vector<float>{-0.00390625f, 0.f}));

	const Wav stereo16(AsBytes(WaveFile({1, 2, 22050, 16}, Pcm16({16384, 0, -16384, -16384, 8192, 8192}))));
	EXPECT_EQ(Frames(stereo16), (std::vector<float>{0.25f, -0.5f, 0.25f}));
	// From an offset, and at or past the last frame.
	EXPECT_EQ(Frames(stereo16, 2), std::vector<float>{0.25f});
	// The file has three frames, so offset 3 is just past the last one and gives an empty result,
	// not an error.
	EXPECT_EQ(Frames(stereo16, 3), std::vector<float>{});
	EXPECT_EQ(Frames(stereo16, 99), std::vector<float>{});
	EXPECT_EQ(Frames(stereo16, 0, 2).size(), 2u);
}

TEST(AudioWav, SkipsOtherTagsAndTakesTheLastDataTag)
{
	// The LIST tag's body has an odd length of three bytes, and the reader must still find the tag
	// that follows it.
	const Bytes bytes = RiffWave({WaveTag("LIST", ToBytes("odd")), WaveTag("fmt ", WaveFmt({1, 1, 8000, 8})),
		WaveTag("data", Bytes{0}), WaveTag("fact", Bytes(4, 0)), WaveTag("data", Bytes{255, 128})});
	const Wav wav(AsBytes(bytes));
	EXPECT_EQ(wav.sample_rate(), 8000u);
	// Only the second data tag counts: 255 and 128 give two frames, with no trace of the earlier
	// 0.
	EXPECT_EQ(Frames(wav), (std::vector<float>{0.9921875f, 0.f}));
	// A format and no data: no samples.
	EXPECT_EQ(Wav(AsBytes(RiffWave({WaveTag("fmt ", WaveFmt({}))}))).interleaved_length(), 0u);
}

TEST(AudioWav, MalformedFilesFailWithTheirReason)
{
	const Bytes good = WaveFile({}, Pcm16({1, 2, 3, 4}));
	// If the unchanged file did not parse, the failures below would say nothing about the fields
	// they change.
	ASSERT_EQ(ParseError(good), "");
	const struct
	{
		const char *what;
		std::function<Bytes()> make;
		const char *error;
	} cases[] = {
		{"short", [&] { return Bytes(good.begin(), good.begin() + 7); }, "insufficient bytes remaining in stream"},
		{"magic",
			[&] {
				Bytes b = good;
				b[0] = 'X';
				return b;
			},
			"invalid RIFF magic"},
		{"riff size past end",
			[&] {
				Bytes b = good;
				// The whole file is 52 bytes, so a RIFF size of 1000 cannot be met.
				Put32(b, 4, 1000);
				return b;
			},
			"insufficient data in stream for RIFF's reported filesize"},
		{"form",
			[&] {
				Bytes b = good;
				b[8] = 'A';
				return b;
			},
			"RIFF in stream is not a WAVE"},
		{"tag past end",
			[&] {
				Bytes b = good;
				// The data is four 16-bit samples, 8 bytes, so 9 is one byte too many.
				Put32(b, kDataTag + 4, 9);
				return b;
			},
			"WAVE tag length exceeds stream length"},
		{"float format",
			[&] {
				Bytes b = good;
				// The format number is the first field of the fmt body, and PCM is 1.
				Put16(b, kFmt, 3);
				return b;
			},
			"Unsupported WAVE format (only PCM is supported)"},
		{"no channels",
			[&] {
				Bytes b = good;
				// Within the fmt body the channel count is at 2, the sample rate at 4 and the
				// block align at 12.
				Put16(b, kFmt + 2, 0);
				return b;
			},
			"WAVE has no channels"},
		{"rate 0",
			[&] {
				Bytes b = good;
				Put32(b, kFmt + 4, 0);
				return b;
			},
			"WAVE has a sample rate of 0"},
		{"block align 0",
			[&] {
				Bytes b = good;
				Put16(b, kFmt + 12, 0);
				return b;
			},
			"WAVE has a block align of 0"},
		{"24 bit",
			[] {
				// Six bytes are two whole 24-bit samples, so the width alone is at fault.
				return WaveFile({1, 1, 44100, 24}, Bytes(6, 0));
			},
			"unsupported sample amplitude bit width"},
		{"odd data", [] { return WaveFile({}, Bytes(3, 0)); }, "data tag length not divisible by bytes_per_sample"},
		{"data first",
			[] {
				// Both tags are valid, but the samples cannot be interpreted before the format is
				// known.
				return RiffWave({WaveTag("data", Bytes(2, 0)), WaveTag("fmt ", WaveFmt({}))});
			},
			"unable to read data tag because no fmt tag was read"},
		{"two formats",
			[] {
				return RiffWave({WaveTag("fmt ", WaveFmt({})), WaveTag("fmt ", WaveFmt({}))});
			},
			"WAVE has multiple 'fmt' tags"},
		{"no format", [] { return RiffWave({WaveTag("data", Bytes(2, 0))}); },
			"unable to read data tag because no fmt tag was read"},
		{"nothing", [] { return RiffWave({}); }, "WAVE did not have a fmt tag"},
		{"short fmt", [] { return RiffWave({WaveTag("fmt ", Bytes(8, 0))}); }, "insufficient bytes in stream"},
		{"cut tag header",
			[] {
				Bytes b = RiffWave({WaveTag("fmt ", WaveFmt({}))});
				b.insert(b.end(), {'d', 'a'});
				// The RIFF size has to grow with the two added bytes, from 28 to 30, so that they
				// count as the start of a tag header instead of lying outside the RIFF.
				Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
				return b;
			},
			"insufficient bytes remaining in stream"},
		{"no form",
			[] {
				// The file ends where the form type should follow, and this is the case that
				// expects the stream's own end-of-file error.
				return Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0};
			},
			"eof: read buffer size > remaining bytes in span"},
	};
	// The whole message must match, so rewording an error in the parser means changing it here
	// too.
	for (const auto &c : cases)
		EXPECT_EQ(ParseError(c.make()), c.error) << c.what;
}

TEST(AudioWav, PlayerPlaysOnceThenGivesNothing)
{
	// Three stereo frames with equal channels, so averaging leaves their values as they are.
	WavPlayer player(Wav(AsBytes(WaveFile({1, 2, 44100, 8}, Bytes{0, 0, 255, 255, 128, 128}))));
	std::vector<Sample<1>> buffer(2);
	EXPECT_EQ(player.generate(buffer), 2u);
	EXPECT_EQ(buffer[0][0], -1.f);
	EXPECT_EQ(buffer[1][0], 0.9921875f);
	// Only one frame was left, so just the first entry of the buffer is checked.
	EXPECT_EQ(player.generate(buffer), 1u);
	EXPECT_EQ(buffer[0][0], 0.f);
	EXPECT_EQ(player.generate(buffer), 0u);
	// A copy takes over the position as well: copied from a finished player, it does not start
	// again.
	WavPlayer copy = player;
	EXPECT_EQ(copy.generate(buffer), 0u);
}

} // namespace unity_audio_wav_test
