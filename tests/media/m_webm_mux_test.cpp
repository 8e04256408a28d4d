// The WebM writer read back by libwebm's parser and judged by mkvinfo: the
// header and segment information, both tracks with their private data, the
// blocks in order with their times and key flags, clusters that start at key
// frames or before the block offset runs out, cues that lead to those
// clusters, the duration and segment size fixed at the end, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include "media/m_webm_mux.h"
#include "media/webm_read.h"
#include "temp_dir.hpp"

namespace unity_media_m_webm_mux_test
{

using yrvo::media::WebmMuxer;
using yrvo::test::ReadWebm;
using yrvo::test::WebmRead;

// Nanoseconds in a millisecond: add_frame takes nanoseconds, while the blocks and cues are read
// back in milliseconds.
constexpr uint64_t kMs = 1000000;

// Bytes count up from seed and wrap from 255 to 0, so Payload(300, 7) reaches 255 at index 248 and
// goes on with 0. Different seeds let a swapped or shifted block show up in the comparison.
std::vector<uint8_t> Payload(size_t size, uint8_t seed)
{
	std::vector<uint8_t> data(size);
	std::iota(data.begin(), data.end(), seed);
	return data;
}

// One frame as it was handed to the muxer, kept so that the blocks read back can be compared with
// it index by index.
struct Written
{
	uint64_t track;
	uint64_t ms;
	bool key;
	std::vector<uint8_t> data;
};

TEST(WebmMuxer, FileReadsBackWithTracksBlocksCuesAndDuration)
{
	TempDir dir;
	const std::string path = dir.file("two.webm");
	std::FILE *file = std::fopen(path.c_str(), "wb");
	ASSERT_NE(file, nullptr);
	std::vector<Written> written;
	{
		WebmMuxer muxer(file);
		ASSERT_TRUE(muxer.init());
		const uint64_t audio = muxer.add_audio_track(44100, 2);
		const uint64_t video = muxer.add_video_track(640, 400);
		const std::vector<uint8_t> codec_private = Payload(300, 7);
		ASSERT_TRUE(muxer.set_codec_private(audio, codec_private));
		// Video every 33 ms with a key frame every tenth, audio every 23 ms.
		for (uint64_t v = 0, a = 0; v < 40 || a < 57;)
		{
			// Merges the two streams in time order, video first on a tie: both start at 0, then
			// audio at 23 goes before video at 33, which goes before audio at 46. Once one stream
			// runs out, the other drains alone.
			const bool video_next = v < 40 && (a >= 57 || v * 33 <= a * 23);
			if (video_next)
			{
				written.push_back({video, v * 33, v % 10 == 0, Payload(200 + v, static_cast<uint8_t>(v))});
				v++;
			}
			else
			{
				written.push_back({audio, a * 23, true, Payload(60, static_cast<uint8_t>(a))});
				a++;
			}
			const Written &w = written.back();
			// The extra 123 ns are less than a millisecond: the blocks must read back as whole
			// milliseconds, while duration() keeps the fraction.
			ASSERT_TRUE(muxer.add_frame(w.data, w.track, w.ms * kMs + 123, w.key));
		}
		ASSERT_TRUE(muxer.finalize());
		// Audio ends last, at 56 * 23 = 1288 ms, just after the last picture at 39 * 33 = 1287 ms.
		EXPECT_DOUBLE_EQ(muxer.duration(), static_cast<double>(56 * 23 * kMs + 123) / kMs) << "the latest frame";
		std::fclose(file);
	}
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	EXPECT_EQ(read.doc_type, "webm");
	EXPECT_EQ(read.timecode_scale, 1000000u);
	EXPECT_NEAR(read.duration, 56 * 23, 0.001);
	EXPECT_EQ(read.segment_data + read.segment_size, read.file_size);
	EXPECT_EQ(read.seek_ids.size(), 3u);
	ASSERT_EQ(read.tracks.size(), 2u);
	// Matroska numbers its track types 1 for video and 2 for audio.
	const WebmRead::Track *audio = read.track_of_type(2), *video = read.track_of_type(1);
	ASSERT_TRUE(audio && video);
	EXPECT_EQ(audio->codec_id, "A_VORBIS");
	EXPECT_EQ(audio->codec_private, Payload(300, 7));
	EXPECT_EQ(audio->channels, 2u);
	EXPECT_DOUBLE_EQ(audio->sample_rate, 44100.0);
	EXPECT_EQ(video->codec_id, "V_VP8");
	EXPECT_EQ(video->width, 640u);
	EXPECT_EQ(video->height, 400u);
	ASSERT_EQ(read.blocks.size(), written.size());
	for (size_t i = 0; i < written.size(); i++)
	{
		EXPECT_EQ(read.blocks[i].track, written[i].track) << i;
		EXPECT_EQ(read.blocks[i].time_ms, static_cast<int64_t>(written[i].ms)) << i;
		EXPECT_EQ(read.blocks[i].key, written[i].key) << i;
		EXPECT_EQ(read.blocks[i].data, written[i].data) << i;
	}
	// One cluster per video key frame, each led to by its cue.
	EXPECT_EQ(read.cluster_positions.size(), 4u);
	ASSERT_EQ(read.cues.size(), 4u);
	for (size_t i = 0; i < read.cues.size(); i++)
	{
		// Key frames are pictures 0, 10, 20 and 30, so the cues stand at 0, 330, 660 and 990 ms.
		EXPECT_EQ(read.cues[i].time, i * 330);
		EXPECT_EQ(read.cues[i].track, video->number);
		EXPECT_EQ(read.cues[i].cluster_position, read.cluster_positions[i]);
	}
	std::string info;
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path, &info)) << info;
}

// A file written by body between the muxer's start and its finish.
template <typename Body>
void Write(const std::string &path, Body &&body)
{
	std::FILE *file = std::fopen(path.c_str(), "wb");
	ASSERT_NE(file, nullptr);
	WebmMuxer muxer(file);
	ASSERT_TRUE(muxer.init());
	// An ASSERT that fails inside body leaves only body, so the file is still finalized and
	// closed.
	body(muxer);
	EXPECT_TRUE(muxer.finalize());
	std::fclose(file);
}

TEST(WebmMuxer, ALongGapStartsANewClusterAndAudioAloneIsCuedPerCluster)
{
	TempDir dir;
	const std::string path = dir.file("gap.webm");
	Write(path, [](WebmMuxer &muxer) {
		const uint64_t audio = muxer.add_audio_track(48000, 1);
		ASSERT_TRUE(muxer.set_codec_private(audio, Payload(10, 1)));
		// A block's offset from its cluster is a signed 16-bit number, at most 32767. So 32767
		// still fits the cluster at 0, 32768 opens a second one, 40000 lies 7232 into that, and
		// 70000 would lie 37232 into it and opens a third.
		for (uint64_t ms : {0u, 32767u, 32768u, 40000u, 70000u})
			ASSERT_TRUE(muxer.add_frame(Payload(5, 0), audio, ms * kMs, true));
	});
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	std::vector<int64_t> times;
	for (const WebmRead::Block &block : read.blocks)
		times.push_back(block.time_ms);
	EXPECT_EQ(times, (std::vector<int64_t>{0, 32767, 32768, 40000, 70000}));
	EXPECT_EQ(read.cluster_positions.size(), 3u);
	// All five frames are key frames, yet only the first of each cluster gets a cue.
	EXPECT_EQ(read.cues.size(), 3u);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

TEST(WebmMuxer, AnEmptyFileStillHasItsTracksAndNoCues)
{
	TempDir dir;
	const std::string path = dir.file("empty.webm");
	Write(path, [](WebmMuxer &muxer) {
		muxer.add_video_track(320, 200);
		EXPECT_EQ(muxer.duration(), 0.0);
	});
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	EXPECT_EQ(read.tracks.size(), 1u);
	EXPECT_TRUE(read.blocks.empty());
	// One entry fewer than in the file with frames, which has cues to point to.
	EXPECT_EQ(read.seek_ids.size(), 2u);
	EXPECT_EQ(read.segment_data + read.segment_size, read.file_size);
}

TEST(WebmMuxer, RefusesUnknownTracksFramesBeforeTheClusterLateSettingsAndFailedWrites)
{
	TempDir dir;
	std::FILE *file = std::fopen(dir.file("refused.webm").c_str(), "wb");
	ASSERT_NE(file, nullptr);
	WebmMuxer muxer(file);
	ASSERT_TRUE(muxer.init());
	const uint64_t video = muxer.add_video_track(64, 64);
	const std::vector<uint8_t> data = Payload(8, 0);
	EXPECT_FALSE(muxer.add_frame(data, video + 1, 0, true));
	// Track number 0 is never valid, which lets add_audio_track return it below as its refusal.
	EXPECT_FALSE(muxer.add_frame(data, 0, 0, true));
	EXPECT_TRUE(muxer.add_frame(data, video, 100 * kMs, true));
	// The accepted frame opened a cluster at 100 ms, and this one would lie before its start.
	EXPECT_FALSE(muxer.add_frame(data, video, 50 * kMs, false));
	// Tracks and their private data can't change once a frame has been accepted.
	EXPECT_FALSE(muxer.set_codec_private(video, data));
	EXPECT_EQ(muxer.add_audio_track(44100, 2), 0u);
	EXPECT_TRUE(muxer.finalize());
	EXPECT_FALSE(muxer.add_frame(data, video, 200 * kMs, true));
	std::fclose(file);

	// A device that takes no bytes: the header already fails.
	std::FILE *full = std::fopen("/dev/full", "wb");
	ASSERT_NE(full, nullptr);
	// Without a buffer each write reaches the device at once, so init() sees the error; buffered
	// bytes could appear written until a later flush. The call has to come before any other use of
	// the stream.
	std::setvbuf(full, nullptr, _IONBF, 0);
	WebmMuxer failing(full);
	EXPECT_FALSE(failing.init());
	EXPECT_FALSE(failing.add_frame(data, failing.add_video_track(8, 8), 0, true));
	EXPECT_FALSE(failing.finalize());
	std::fclose(full);
}

} // namespace unity_media_m_webm_mux_test
