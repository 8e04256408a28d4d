// WebM recording below the program: the Vorbis private data's lacing, the
// encoder settings as console variables, the container's interleaving read
// back by libwebm's parser, the VP8 encoder's counts, key frames and
// letterbox, and the recorder with its game-time clock, its limits, its
// saved-video line and its start-up errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "media/m_avrecorder.h"
#include "media/m_screenshot.h"
#include "media/m_webm.h"
#include "media/webm_read.h"
#include "screen/screen.h"
#include "audio/i_sound.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_media_m_avrecorder_test
{

namespace
{

using namespace yrvo::media;
using testing::HasSubstr;
using yrvo::test::ReadWebm;
using yrvo::test::WebmRead;

// These are Matroska track types, not track numbers. Where a container gets a sound and a picture
// encoder, the tests queue sound on track 1 and pictures on track 2, so the two meanings cross;
// the recorder tests therefore find a track by type first and then use its number.
constexpr uint64_t kVideoType = 1, kAudioType = 2;

std::vector<uint8_t> Noise(std::size_t size, uint32_t seed)
{
	std::vector<uint8_t> bytes(size);
	for (uint8_t &b : bytes)
	{
		// Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The
		// top byte is taken because the low bits of such a sequence repeat quickly. With seed 0
		// the first state is 1013904223, whose top byte is 60.
		seed = seed * 1664525u + 1013904223u;
		b = static_cast<uint8_t>(seed >> 24);
	}
	return bytes;
}

// The span owns nothing. A temporary in AsBytes(Noise(...)) lives to the end of the full
// expression, long enough for the call it is passed to, but a span kept in a variable would
// dangle.
std::span<const std::byte> AsBytes(const std::vector<uint8_t> &bytes)
{
	return std::as_bytes(std::span(bytes));
}

// The strict comparison lets equal times pass, which matters because a sound packet and a picture
// can fall on the same millisecond. An empty list counts as sorted.
bool NonDecreasing(const std::vector<WebmRead::Block> &blocks)
{
	return std::is_sorted(blocks.begin(), blocks.end(),
		[](const WebmRead::Block &a, const WebmRead::Block &b) { return a.time_ms < b.time_ms; });
}

// The expected layout is a byte 2 (three headers, less one), the laced sizes of the first two
// headers, then the three headers joined. The third size is not stored, since it is whatever
// remains.
TEST(WebmVorbisPrivateData, LacesTheFirstTwoSizesThenJoinsTheHeaders)
{
	struct Case
	{
		std::size_t identification, comment;
		std::vector<uint8_t> prefix;
	};
	// A laced size is a run of 255 bytes closed by one smaller byte, and the size is their sum:
	// 5000 = 19 * 255 + 155.
	std::vector<uint8_t> of_5000(19, 255);
	of_5000.push_back(155);
	// The first case gives 3000 = 11 * 255 + 195, so eleven full bytes and 195. The second is the
	// edge: 255 needs a closing zero after its full byte, and an empty comment header still takes
	// one zero byte.
	const Case cases[] = {
		{30, 3000,
			[] {
				std::vector<uint8_t> p{2, 30};
				p.insert(p.end(), 11, 255);
				p.push_back(195);
				return p;
			}()},
		{255, 0, {2, 255, 0, 0}},
		{5000, 1,
			[&] {
				std::vector<uint8_t> p{2};
				p.insert(p.end(), of_5000.begin(), of_5000.end());
				p.push_back(1);
				return p;
			}()},
	};
	for (const Case &c : cases)
	{
		// Three different seeds make the headers differ in content, so joining them in the wrong
		// order shows up in the comparison of the remainder.
		const std::vector<uint8_t> id = Noise(c.identification, 1), comment = Noise(c.comment, 2),
								   setup = Noise(5000, 3);
		const std::vector<uint8_t> data = VorbisPrivateData(id, comment, setup);
		// Stops the test before the iterator arithmetic below could step past the end of a result
		// that is too short.
		ASSERT_GE(data.size(), c.prefix.size());
		EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())),
			c.prefix)
			<< c.identification;
		std::vector<uint8_t> rest = id;
		rest.insert(rest.end(), comment.begin(), comment.end());
		rest.insert(rest.end(), setup.begin(), setup.end());
		EXPECT_EQ(std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(c.prefix.size()), data.end()), rest);
	}
}

class Recording : public TestWorld
{
protected:
	// The clock starts at 1000, the same base that Record and RecordInMovieMode add their tics to,
	// so tic 0 and the fixture's start agree.
	Recording() : time_(g_time.time, 1000) { M_AVRecorder_AddCommands(); }
	// The recorder is reset first, while dir_ still exists, since members are destroyed after this
	// body. Then the encoder settings go back to their defaults so that one test's values don't
	// leak into the next.
	~Recording() override
	{
		M_ResetAVRecorder();
		for (const Options *options : {&VorbisEncoder::options(), &VP8Encoder::options()})
			for (const char *name : {"kf_max", "deadline", "quality", "threads", "min_bitrate"})
				try
				{
					// The name list is the union for both codecs, and a codec without a name
					// throws std::out_of_range. It must be caught here, because an exception
					// leaving a destructor ends the program.
					consvar_t &var = options->cvar(name);
					CV_Set(&var, var.defaultvalue);
				}
				catch (const std::out_of_range &)
				{
				}
	}

	std::string File(const char *name) const { return dir_.file(name); }

	TempDir dir_;
	yrvo::test::Scoped<uint32_t> time_;
};

TEST_F(Recording, EncoderSettingsAreConsoleVariablesReadByOptionName)
{
	const Options &vp8 = VP8Encoder::options();
	const Options &vorbis = VorbisEncoder::options();
	// The option name is the short key; the console variable behind it carries the codec's prefix,
	// so "threads" is "vp8_threads" on the console.
	EXPECT_STREQ(vp8.cvar("threads").name, "vp8_threads");
	EXPECT_EQ(vp8.get<int>("kf_max"), -1) << "\"auto\" by default";
	// Words stand for numbers when read through get: "infinite" reads as 0, and "auto" as -1.
	CV_Set(&vp8.cvar("deadline"), "infinite");
	EXPECT_EQ(vp8.get<int>("deadline"), 0);
	CV_Set(&vp8.cvar("kf_max"), "12");
	EXPECT_EQ(vp8.get<int>("kf_max"), 12);
	CV_Set(&vp8.cvar("kf_max"), "auto");
	EXPECT_EQ(vp8.get<int>("kf_max"), -1);
	CV_Set(&vorbis.cvar("quality"), "0.5");
	// The console variable holds a 16.16 fixed-point number, so 0.5 is 0.5 * 65536 = 32768, and
	// get<float> turns it back into 0.5.
	EXPECT_EQ(vorbis.cvar("quality").value, 32768);
	EXPECT_FLOAT_EQ(vorbis.get<float>("quality"), 0.5f);
	CV_Set(&vorbis.cvar("quality"), "2");
	EXPECT_FLOAT_EQ(vorbis.get<float>("quality"), 1.0f) << "held at the maximum";
	// "quality" belongs to the Vorbis options. The fixture's destructor depends on this same
	// exception to skip names a codec lacks.
	EXPECT_THROW(vp8.cvar("quality"), std::out_of_range);
	// A managed rate the library cannot meet fails set-up with its numbers.
	CV_Set(&vorbis.cvar("min_bitrate"), "900000");
	try
	{
		WebmContainer container({File("managed.webm"), {}});
		container.make_audio_encoder({2, 44100});
		ADD_FAILURE() << "set up with a minimum above every rate";
	}
	catch (const std::invalid_argument &error)
	{
		EXPECT_THAT(error.what(), HasSubstr("vorbis_encode_init: "));
		// The two rates left at their defaults are reported as -1, beside the one set above, so
		// the message shows the full set of values handed to the library.
		EXPECT_THAT(error.what(), HasSubstr("max_bitrate=-1, nominal_bitrate=-1, min_bitrate=900000"));
	}
}

TEST_F(Recording, TheContainerInterleavesByTimeAndDropsTheLongerTracksTail)
{
	const std::string path = File("mixed.webm");
	{
		// The encoders are declared after the container, so they are destroyed before it at the
		// end of the scope. The container's destructor then finishes the file, which is why
		// reading starts after the closing brace.
		WebmContainer container({path, {}});
		auto audio = container.make_audio_encoder({2, 44100});
		auto video = container.make_video_encoder({64, 40, 60});
		// Creating the tracks adds no time; the duration moves with queued frames.
		EXPECT_EQ(container.duration(), 0.0f);
		const uint64_t headers = container.size();
		EXPECT_GT(headers, 100u) << "the headers, written at once";
		// Audio every 23 ms up to 1.38 s, video every 16.7 ms up to 1.65 s.
		for (int a = 0, v = 0; a <= 60 || v <= 99;)
		{
			// Times are in nanoseconds: 23000000 is 23 ms and 16700000 is 16.7 ms.
			const uint64_t ta = static_cast<uint64_t>(a) * 23000000, tv = static_cast<uint64_t>(v) * 16700000;
			// A merge of two sorted lists: sound goes first when strictly earlier, so at time 0
			// the picture is queued before the sound. Once the 61 packets are used up, the
			// remaining pictures follow, the last at 99 * 16.7 = 1653.3 ms.
			if (v > 99 || (a <= 60 && ta < tv))
				container.queue_frame(AsBytes(Noise(40, static_cast<uint32_t>(a))), 1, ta, true), a++;
			else
				container.queue_frame(AsBytes(Noise(90, static_cast<uint32_t>(v))), 2, tv, v % 30 == 0), v++;
		}
		// The bound is the payload of the sound and of the pictures up to its end: 61 * 40 + 83 *
		// 90 = 9910 bytes on top of the headers.
		EXPECT_GT(container.size(), headers + 61 * 40 + 83 * 90) << "pending frames count in the size";
		// The duration follows the latest frame queued, including the pictures past the sound's
		// end that the finished file won't hold.
		EXPECT_NEAR(container.duration(), 1.6533f, 0.001f);
	}
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	EXPECT_TRUE(NonDecreasing(read.blocks));
	EXPECT_EQ(read.blocks_of(1).size(), 61u);
	// Video frames after the last audio frame (1380 ms) are not written.
	const std::vector<WebmRead::Block> frames = read.blocks_of(2);
	ASSERT_FALSE(frames.empty());
	// Picture 82 lies at 1369.4 ms and picture 83 at 1386.1 ms, after the last sound at 1380 ms.
	// Numbers 0 to 82 stay, which makes 83.
	EXPECT_EQ(frames.size(), 83u);
	EXPECT_LE(frames.back().time_ms, 1380);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

// The counterpart of the test above: the tail is cut at the last sound packet when there is one,
// but a sound track with no packet at all must not cut anything. The 20 pictures are expected
// back, spaced 1/35 s apart.
TEST_F(Recording, ASoundTrackThatNeverDeliversHoldsNoPictureBack)
{
	const std::string path = File("silent.webm");
	{
		WebmContainer container({path, {}});
		auto audio = container.make_audio_encoder({2, 44100});
		auto video = container.make_video_encoder({64, 40, 35});
		for (uint64_t frame = 0; frame < 20; frame++)
			container.queue_frame(AsBytes(Noise(50, static_cast<uint32_t>(frame))), 2, frame * 28571428, frame == 0);
	}
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	EXPECT_EQ(read.blocks_of(2).size(), 20u);
	EXPECT_TRUE(read.blocks_of(1).empty());
}

TEST_F(Recording, AVideoOnlyFileLosesNoFrameAndKeyFramesComeByTheAutoDistance)
{
	const std::string path = File("video.webm");
	FrameCount count{};
	{
		WebmContainer container({path, {}});
		auto video = container.make_video_encoder({64, 40, 60});
		video->flush(); // nothing given, nothing to drain
		EXPECT_EQ(video->frame_count().frames, 0);
		// A pts counts frames, not time: at 60 a second, 120 of them last two seconds.
		for (int pts = 0; pts < 120; pts++)
		{
			auto frame = video->new_frame(64, 40, pts);
			// Dividing by 4 gives four pictures in a row the same content, so the encoder sees
			// both repeats and full changes. Four bytes a pixel match the RGBA buffer being
			// filled.
			const std::vector<uint8_t> noise = Noise(64 * 40 * 4, static_cast<uint32_t>(pts / 4));
			std::copy(noise.begin(), noise.end(), frame->rgba_buffer().plane.begin());
			video->encode(std::move(frame));
		}
		// The encoder may still hold pictures it was given, so it is drained before its counts are
		// read. They are copied out here because the encoder ends with this scope.
		video->flush();
		count = video->frame_count();
		EXPECT_GT(video->estimated_bit_rate().bits, 0u);
		// The estimate is stated per frame, so its period is 1/60 s rather than one second.
		EXPECT_FLOAT_EQ(video->estimated_bit_rate().period, 1.0f / 60);
	}
	EXPECT_EQ(count.frames, 120);
	EXPECT_FLOAT_EQ(count.duration, 2.0f);
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	const WebmRead::Track *track = read.track_of_type(kVideoType);
	ASSERT_NE(track, nullptr);
	EXPECT_EQ(track->codec_id, "V_VP8");
	EXPECT_EQ(read.track_of_type(kAudioType), nullptr);
	const std::vector<WebmRead::Block> frames = read.blocks_of(track->number);
	ASSERT_EQ(frames.size(), 120u) << "the last frame is written when the file is finished";
	// Starting at -1 makes the first comparison 0 - (-1) = 1, so the opening key frame passes
	// without a special case.
	int last_key = -1;
	for (int i = 0; i < 120; i++)
		if (frames[static_cast<std::size_t>(i)].key)
		{
			EXPECT_LE(i - last_key, 30) << "auto: at most half the frame rate apart";
			last_key = i;
		}
	// With key frames at most 30 apart, 120 pictures hold at least four, for example 0, 30, 60 and
	// 90, and the index has to cover as many.
	EXPECT_GE(read.cues.size(), 4u);
	// The file's duration ends where the last picture starts, 119/60 s = 1983.3 ms. The encoder's
	// count above gives the last picture its own length too and so reaches 2 s.
	EXPECT_NEAR(read.duration, 1983.3, 0.5);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

TEST_F(Recording, AWidePictureIsLetterboxedAndASizeChangeKeepsTheVideoSize)
{
	YUV420pFrame::BufferRGBA wide, target;
	wide.resize(160, 90);
	// Filling with 255 makes the picture distinct from the zero bands that scaling must add.
	std::fill(wide.data, wide.data + wide.size, 255);
	target.resize(640, 400);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(target.data) % 32, 0u);
	// A resize to the size already held reports false, so a caller can tell that nothing changed.
	EXPECT_FALSE(target.resize(640, 400));
	// The three colour planes are left empty, because scaling works on the RGBA buffer. Afterwards
	// the frame reports the target's size.
	YUV420pFrame frame(0, {}, {}, {}, wide);
	frame.scale(target);
	EXPECT_EQ(frame.width(), 640);
	EXPECT_EQ(frame.height(), 400);
	// Reads the first byte of a four-byte pixel; rows are found by stride, not by width * 4, since
	// rows may be padded. The picture grows by 640 / 160 = 4 to 360 rows, which leaves (400 - 360)
	// / 2 = 20 above and below.
	const auto pixel = [&](int x, int y) { return target.data[y * target.stride + x * 4]; };
	// 360 rows of picture centred between bands of 20.
	for (int x : {0, 320, 639})
	{
		EXPECT_EQ(pixel(x, 0), 0);
		EXPECT_EQ(pixel(x, 19), 0);
		EXPECT_EQ(pixel(x, 20), 255);
		EXPECT_EQ(pixel(x, 379), 255);
		EXPECT_EQ(pixel(x, 380), 0);
		EXPECT_EQ(pixel(x, 399), 0);
	}

	const std::string path = File("resized.webm");
	WebmContainer container({path, {}});
	auto encoder = container.make_video_encoder({64, 40, 35});
	// scaled_buffer_size is a VP8Encoder method, not reachable through the base class. The
	// reference cast throws if the container ever makes another kind of encoder.
	auto &vp8 = dynamic_cast<VP8Encoder &>(*encoder);
	const std::pair<int, int> none{0, 0}, video{64, 40};
	// Each pair is a captured size and the scaling buffer expected after encoding it. A capture at
	// the video's own size needs none, 128 x 72 needs one of 64 x 40, and going back to 64 x 40
	// must give the buffer up again.
	const std::pair<int, int> sizes[][2] = {{{64, 40}, none}, {{128, 72}, video}, {{64, 40}, none}};
	int pts = 0;
	for (const auto &[captured, scaled] : sizes)
	{
		auto lent = encoder->new_frame(captured.first, captured.second, pts++);
		EXPECT_EQ(lent->width(), captured.first);
		encoder->encode(std::move(lent));
		EXPECT_EQ(vp8.scaled_buffer_size(), scaled) << captured.first;
		EXPECT_EQ(encoder->width(), 64);
	}
}

// Frames of a 64 x 40 screen offered each tic, sound of one tic pushed with each before sound_end.
void Record(AVRecorder &recorder, int tics, int first_tic = 0, int sound_end = INT_MAX)
{
	// One tic of sound: 44100 samples a second / 35 tics a second = 1260.
	std::vector<yrvo::audio::Sample<2>> sound(1260);
	for (std::size_t i = 0; i < sound.size(); i++)
		sound[i] = {{std::sin(static_cast<float>(i) * 0.05f) * 0.5f, 0.25f}};
	// first_tic lets a caller continue a recording it has begun itself; the game clock must not
	// run backwards in between.
	for (int tic = first_tic; tic < first_tic + tics; tic++)
	{
		g_time.time = 1000 + static_cast<uint32_t>(tic);
		if (tic < sound_end)
			recorder.push_audio_samples(sound);
		// A null frame is a normal answer, for instance when this pts was already handed out or
		// the recorder has expired, so the tic simply passes without a picture.
		if (auto frame = recorder.new_staging_video_frame(64, 40))
		{
			// The seed changes every third tic, so the picture holds still for three frames and
			// then changes fully.
			const std::vector<uint8_t> noise = Noise(frame->screen.size(), static_cast<uint32_t>(tic / 3));
			std::copy(noise.begin(), noise.end(), frame->screen.begin());
			// The frame is handed over by move and must not be touched after this. The wait that
			// follows is bounded, 5000 sleeps of 200 microseconds or roughly a second at least,
			// and ends at once if the recorder becomes invalid.
			recorder.push_staging_video_frame(std::move(frame));
		}
		// The game waits for the worker here, so that no frame is dropped for its being behind.
		for (int wait = 0; wait < 5000 && recorder.queued_video_frames() > 0 && !recorder.invalid(); wait++)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}

// A recording at 35 frames a second, the tic rate, so one tic is one pts. Neither limit is set;
// tests that need max_size or max_duration add them to the result.
AVRecorder::Config Config(const std::string &path)
{
	AVRecorder::Config config;
	config.file_name = path;
	config.audio = AVRecorder::Config::Audio{44100};
	config.video = AVRecorder::Config::Video{64, 40, 35};
	return config;
}

TEST_F(Recording, TheRecorderStampsFramesOnGameTimeAndSavesBothTracks)
{
	const std::string path = File("game.webm");
	std::string printed = yrvo::test::Captured([&] {
		// Held by shared_ptr because dropping the last reference is what starts the finishing of
		// the file. That goes on in the background, so the wait below has to come before the
		// capture ends and before the file is read.
		auto recorder = std::make_shared<AVRecorder>(Config(path));
		recorder->print_configuration();
		// One frame per pts: a second offer in the same tic is refused.
		g_time.time = 1000;
		auto first = recorder->new_staging_video_frame(64, 40);
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(first->pts, 0);
		EXPECT_EQ(first->screen.size(), 64u * 40 * 3);
		EXPECT_EQ(recorder->new_staging_video_frame(64, 40), nullptr);
		recorder->push_staging_video_frame(std::move(first));
		// Tics 1 to 69 follow the frame pushed by hand for tic 0, which makes the 70 pictures
		// expected in the file.
		Record(*recorder, 69, 1);
		recorder.reset();
		M_AVRecorder_WaitForFinishing();
	});
	EXPECT_THAT(printed, HasSubstr("Audio: Vorbis 2ch 44100 Hz"));
	EXPECT_THAT(printed, HasSubstr("Video: VP8 64x40 35 fps 1 threads"));
	EXPECT_THAT(printed, testing::ContainsRegex("Video saved: game.webm \\([0-9.]+ MB, (1\\.9|2\\.0) seconds\\)"));
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	ASSERT_TRUE(read.track_of_type(kVideoType) && read.track_of_type(kAudioType));
	const auto frames = read.blocks_of(read.track_of_type(kVideoType)->number);
	const auto packets = read.blocks_of(read.track_of_type(kAudioType)->number);
	EXPECT_EQ(frames.size(), 70u);
	// The last picture has pts 69, so it starts at 69000 / 35 = 1971 ms.
	EXPECT_NEAR(frames.back().time_ms, 69000 / 35, 1);
	ASSERT_FALSE(packets.empty());
	EXPECT_NEAR(packets.back().time_ms, frames.back().time_ms, 100);
	EXPECT_TRUE(NonDecreasing(read.blocks));
	EXPECT_FALSE(read.track_of_type(kAudioType)->codec_private.empty());
	// The codec data opens with the same header count byte that VorbisPrivateData writes.
	EXPECT_EQ(read.track_of_type(kAudioType)->codec_private[0], 2);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

TEST_F(Recording, SoundEndingABufferEarlyIsFilledUpToTheLastPicture)
{
	struct Case
	{
		int sound_tics; // of 70 tics of pictures
		int frames;
	};
	// The device's last buffer or two (46 ms each) missing: silence keeps every picture. A sound
	// track that stopped a second early stays short, and the pictures past it are not written.
	const Case cases[] = {{70, 70}, {67, 70}, {64, 70}, {35, 36}};
	for (const Case &c : cases)
	{
		const std::string path = File("short_sound.webm");
		yrvo::test::Captured([&] {
			// The previous case left the clock at tic 69, so it goes back to the start before the
			// next recorder is made.
			g_time.time = 1000;
			auto recorder = std::make_shared<AVRecorder>(Config(path));
			Record(*recorder, 70, 0, c.sound_tics);
			recorder.reset();
			M_AVRecorder_WaitForFinishing();
		});
		const WebmRead read = ReadWebm(path);
		ASSERT_TRUE(read.parsed) << c.sound_tics;
		const auto frames = read.blocks_of(read.track_of_type(kVideoType)->number);
		const auto packets = read.blocks_of(read.track_of_type(kAudioType)->number);
		EXPECT_EQ(static_cast<int>(frames.size()), c.frames) << c.sound_tics;
		ASSERT_FALSE(packets.empty()) << c.sound_tics;
		EXPECT_NEAR(packets.back().time_ms, frames.back().time_ms, 60) << c.sound_tics;
		EXPECT_TRUE(NonDecreasing(read.blocks)) << c.sound_tics;
	}
}

// A video encoder that hands every call to a real one and fails on a given picture, as a codec
// out of memory would.
class FailingVideoEncoder final : public VideoEncoder
{
public:
	FailingVideoEncoder(std::unique_ptr<VideoEncoder> inner, int fail_at) : inner_(std::move(inner)), fail_at_(fail_at)
	{
	}
	void flush() override { inner_->flush(); }
	const char *name() const override { return inner_->name(); }
	BitRate estimated_bit_rate() const override { return inner_->estimated_bit_rate(); }
	std::unique_ptr<VideoFrame> new_frame(int width, int height, int pts) override
	{
		return inner_->new_frame(width, height, pts);
	}
	void encode(std::unique_ptr<VideoFrame> frame) override
	{
		// Counting starts at zero, so fail_at 10 lets pictures 0 to 9 through and throws on the
		// eleventh. The picture that fails never reaches the real encoder or its frame count.
		if (encoded_++ == fail_at_)
			throw std::runtime_error("VP8Encoder::encode: vpx_codec_encode: Memory allocation error");
		inner_->encode(std::move(frame));
	}
	int width() const override { return inner_->width(); }
	int height() const override { return inner_->height(); }
	int frame_rate() const override { return inner_->frame_rate(); }
	int thread_count() const override { return inner_->thread_count(); }
	FrameCount frame_count() const override { return inner_->frame_count(); }

protected:
	// The wrapped encoder writes its own output to the container it came from, so this one has
	// nothing to write; the override exists to make the class complete.
	void write_frame(std::span<const std::byte>, float, bool) override {}

private:
	std::unique_ptr<VideoEncoder> inner_;
	int fail_at_;
	int encoded_ = 0;
};

// The WebM file with the failing video encoder in place of its own.
class ContainerWithFailingVideo final : public MediaContainer
{
public:
	ContainerWithFailingVideo(Config config, int fail_at) : inner_(std::move(config)), fail_at_(fail_at) {}
	std::unique_ptr<AudioEncoder> make_audio_encoder(AudioEncoder::Config config) override
	{
		return inner_.make_audio_encoder(config);
	}
	std::unique_ptr<VideoEncoder> make_video_encoder(VideoEncoder::Config config) override
	{
		// The real encoder is made by the WebM container and owned by the wrapper, so pictures
		// before the failure reach the real file.
		return std::make_unique<FailingVideoEncoder>(inner_.make_video_encoder(config), fail_at_);
	}
	const char *name() const override { return inner_.name(); }
	const char *file_name() const override { return inner_.file_name(); }
	float duration() const override { return inner_.duration(); }
	uint64_t size() const override { return inner_.size(); }

private:
	// Destroying the wrapper destroys this container and so finishes the file, even after an
	// encoder has failed.
	WebmContainer inner_;
	int fail_at_;
};

// The game's frame path in movie mode 4 with the recorder made from the
// settings: each frame offered with a tic of sound, and the expired recorder
// stopped by the next one, until movie mode ends or the tics are up.
void RecordInMovieMode(const AVRecorder::Config &config, int tics)
{
	// The recorder is put straight into the global instead of going through M_AVRecorder_Open, so
	// that a test can pass its own Config, with another container factory or an output path of its
	// choice.
	g_av_recorder = std::make_shared<AVRecorder>(config);
	I_UpdateAudioRecorder();
	std::vector<yrvo::audio::Sample<2>> sound(1260, {{0.2f, -0.2f}});
	const std::vector<uint8_t> screen = Noise(64 * 40 * 3, 7);
	for (int tic = 0; tic < tics && moviemode == 4; tic++)
	{
		g_time.time = 1000 + static_cast<uint32_t>(tic);
		// Checked again on each tic because M_SaveFrame can drop the recorder when it has expired.
		if (g_av_recorder)
			g_av_recorder->push_audio_samples(sound);
		M_SaveFrame(64, 40, screen.data());
		for (int wait = 0;
			 wait < 5000 && g_av_recorder && g_av_recorder->queued_video_frames() > 0 && !g_av_recorder->invalid();
			 wait++)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	M_AVRecorder_WaitForFinishing();
}

TEST_F(Recording, AFailingEncoderEndsMovieModeWithItsMessageAndKeepsTheFramesBeforeIt)
{
	const std::string path = File("failing.webm");
	yrvo::test::Scoped<int32_t> mode(moviemode, 4);
	const std::string printed = yrvo::test::Captured([&] {
		g_time.time = 1000;
		AVRecorder::Config config = Config(path);
		config.make_container = [](MediaContainer::Config container) {
			// Ten pictures succeed before the error, and the count read back from the file has to
			// match.
			return std::make_unique<ContainerWithFailingVideo>(std::move(container), 10);
		};
		// The 200 tics are an upper bound; the loop ends sooner, when the failure switches movie
		// mode off.
		RecordInMovieMode(config, 200);
	});
	EXPECT_EQ(moviemode, 0);
	EXPECT_EQ(g_av_recorder, nullptr);
	EXPECT_THAT(printed,
		HasSubstr("AVRecorder::Impl::worker: VP8Encoder::encode: vpx_codec_encode: Memory allocation error"));
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	// The file is finished with what was encoded before the failure.
	EXPECT_THAT(printed, HasSubstr("Video saved: failing.webm ("));
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	EXPECT_EQ(read.blocks_of(read.track_of_type(kVideoType)->number).size(), 10u);
	EXPECT_FALSE(read.blocks_of(read.track_of_type(kAudioType)->number).empty());
	// The segment's size field has to reach exactly to the end of the file, which shows that the
	// file was finished and not just left behind.
	EXPECT_EQ(read.segment_data + read.segment_size, read.file_size);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

// A full disk (/dev/full refuses every write with ENOSPC) stops the recording
// with the system's reason; nothing is said to be saved and the program goes on.
TEST_F(Recording, AFullDiskEndsTheRecordingWithItsReasonAndTheGameGoesOn)
{
	if (!std::filesystem::exists("/dev/full"))
		GTEST_SKIP() << "no /dev/full";
	{
		// Pictures held back for a sound track that never came are written when the container closes.
		const std::string printed = yrvo::test::Captured([&] {
			WebmContainer container({"/dev/full", {}});
			auto audio = container.make_audio_encoder({2, 44100});
			auto video = container.make_video_encoder({64, 40, 60});
			// No sound is ever queued, so the 40 pictures of 1000 bytes stay pending until the
			// container goes out of scope. The write error then arises during closing and has to
			// be printed, as a destructor can't pass it on.
			for (int v = 1; v <= 40; v++)
				container.queue_frame(AsBytes(Noise(1000, static_cast<uint32_t>(v))), 2,
					static_cast<uint64_t>(v) * 16700000, v == 1);
		});
		EXPECT_THAT(printed, HasSubstr("Video not saved: /dev/full: No space left on device"));
	}
	yrvo::test::Scoped<int32_t> mode(moviemode, 4);
	const std::string printed = yrvo::test::Captured([&] {
		g_time.time = 1000;
		RecordInMovieMode(Config("/dev/full"), 400);
	});
	EXPECT_EQ(moviemode, 0) << printed;
	EXPECT_EQ(g_av_recorder, nullptr);
	EXPECT_THAT(printed, HasSubstr("/dev/full: No space left on device"));
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	EXPECT_THAT(printed, testing::Not(HasSubstr("Video saved")));
}

TEST_F(Recording, ASizeLimitBelowTheHeadersEndsAtOnceAndWarnsThatTheFileExceededIt)
{
	const std::string path = File("tiny.webm");
	const std::string printed = yrvo::test::Captured([&] {
		g_time.time = 1000;
		AVRecorder::Config config = Config(path);
		config.max_size = 1000; // "movie_size" 0.001 MB: less than the Vorbis headers alone
		auto recorder = std::make_shared<AVRecorder>(config);
		// The tics may be over before the worker has noticed the limit, hence the bounded wait
		// before the recorder's state is checked.
		Record(*recorder, 35);
		for (int wait = 0; wait < 2000 && !recorder->invalid(); wait++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		EXPECT_TRUE(recorder->invalid());
		recorder.reset();
		M_AVRecorder_WaitForFinishing();
	});
	EXPECT_THAT(printed,
		testing::ContainsRegex("Video size has exceeded limit [0-9]+ > 1000 \\([0-9.]+%\\)\\. "
							   "This should not happen, please report this bug\\."));
	EXPECT_THAT(printed, HasSubstr("Video saved: tiny.webm ("));
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	// The headers reach the file with its first packet: that one alone got past the limit.
	EXPECT_LE(read.blocks.size(), 1u);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

TEST_F(Recording, EitherLimitClosesBothTracksAtOneDuration)
{
	struct Case
	{
		const char *name;
		// An unset optional means no limit of that kind, so each case tries one limit alone.
		std::optional<uint64_t> max_size;
		std::optional<float> max_duration;
		const char *saved;
	};
	// The size in the message counts megabytes of 1048576 bytes: 150000 / 1048576 = 0.14.
	const Case cases[] = {
		{"duration.webm", {}, 1.0f, "MB, 1.0/1.0 seconds)"},
		{"size.webm", 150000, {}, "/0.14 MB, "},
	};
	for (const Case &c : cases)
	{
		const std::string path = File(c.name);
		bool expired = false;
		const std::string printed = yrvo::test::Captured([&] {
			g_time.time = 1000;
			AVRecorder::Config config = Config(path);
			config.max_size = c.max_size;
			config.max_duration = c.max_duration;
			auto recorder = std::make_shared<AVRecorder>(config);
			// Six seconds of material is far more than the one-second limit allows, so that case
			// has to stop through its limit and not through running out of input.
			Record(*recorder, 35 * 6);
			for (int wait = 0; wait < 2000 && !recorder->invalid(); wait++)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			// The state is saved before the reset, since the pointer is empty afterwards.
			expired = recorder->invalid();
			recorder.reset();
			M_AVRecorder_WaitForFinishing();
		});
		EXPECT_TRUE(expired) << c.name;
		EXPECT_THAT(printed, HasSubstr(c.saved)) << c.name;
		EXPECT_THAT(printed, Not(HasSubstr("exceeded limit"))) << c.name;
		const WebmRead read = ReadWebm(path);
		ASSERT_TRUE(read.parsed) << c.name;
		if (c.max_size)
			EXPECT_LE(read.file_size, *c.max_size) << c.name;
		else
			EXPECT_NEAR(read.duration, 1000, 60) << c.name;
		const auto frames = read.blocks_of(read.track_of_type(kVideoType)->number);
		const auto packets = read.blocks_of(read.track_of_type(kAudioType)->number);
		ASSERT_FALSE(frames.empty() || packets.empty()) << c.name;
		EXPECT_LT(std::abs(frames.back().time_ms - packets.back().time_ms), 100) << c.name;
		EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path)) << c.name;
	}
}

TEST_F(Recording, SoundThatWaitsTwoSecondsForTheWorkerEndsTheRecordingCleanly)
{
	const std::string path = File("behind.webm");
	bool expired = false;
	const std::string printed = yrvo::test::Captured([&] {
		g_time.time = 1000;
		auto recorder = std::make_shared<AVRecorder>(Config(path));
		Record(*recorder, 35);
		// 2.5 s in one buffer, then more before the worker can have encoded it.
		std::vector<yrvo::audio::Sample<2>> burst(110250, {{0.1f, -0.1f}});
		// One buffer holds 110250 / 44100 = 2.5 s of sound, already past the two seconds allowed
		// to wait, and the second push adds to it before the worker can catch up.
		recorder->push_audio_samples(burst);
		recorder->push_audio_samples(burst);
		for (int wait = 0; wait < 5000 && !recorder->invalid(); wait++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		expired = recorder->invalid();
		EXPECT_EQ(recorder->new_staging_video_frame(64, 40), nullptr) << "the pictures stopped too";
		recorder.reset();
		M_AVRecorder_WaitForFinishing();
	});
	EXPECT_TRUE(expired);
	EXPECT_THAT(printed, HasSubstr("AVRecorder::Impl::worker: the sound waited more than 2 seconds for the encoder"));
	EXPECT_THAT(printed, HasSubstr("Video saved: behind.webm"));
	const WebmRead read = ReadWebm(path);
	ASSERT_TRUE(read.parsed);
	// The 35 pictures recorded before the burst must survive the error.
	EXPECT_EQ(read.blocks_of(read.track_of_type(kVideoType)->number).size(), 35u);
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(path));
}

TEST_F(Recording, OpeningFromTheSettings)
{
	// The screen size is fixed because the video size depends on it: with "Small", 640 x 400 gives
	// the 320 x 200 expected below.
	yrvo::test::Scoped<int32_t> width(vid.width, 640), height(vid.height, 400);
	// A custom size that is not two numbers, or one out of range, starts nothing.
	CV_Set(&cv_movie_resolution, "Custom");
	for (const char *text : {"640-400", "8x8", "640x9000"})
	{
		CV_Set(&cv_movie_custom_resolution, text);
		const std::string printed = yrvo::test::Captured(
			[&] { EXPECT_FALSE(M_AVRecorder_Open(File("bad.webm").c_str())); });
		EXPECT_THAT(printed,
			HasSubstr(std::string("Exception starting video recorder: Bad movie_custom_resolution '") + text +
				"', should be <width>x<height> (e.g. 640x400)"));
		EXPECT_EQ(g_av_recorder, nullptr);
	}
	CV_Set(&cv_movie_custom_resolution, cv_movie_custom_resolution.defaultvalue);
	CV_Set(&cv_movie_resolution, "Small");
	// A folder that does not exist: the file's own error.
	std::string printed = yrvo::test::Captured([&] { EXPECT_FALSE(M_AVRecorder_Open(File("no/such.webm").c_str())); });
	EXPECT_THAT(printed, HasSubstr("Exception starting video recorder: "));
	EXPECT_THAT(printed, HasSubstr("No such file or directory"));
	// Closed right after opening: the file is still finished, from the background.
	const std::string path = File("short.webm");
	printed = yrvo::test::Captured([&] {
		ASSERT_TRUE(M_AVRecorder_Open(path.c_str()));
		M_AVRecorder_PrintCurrentConfiguration();
		EXPECT_STREQ(M_AVRecorder_GetCurrentFormat(), "WebM");
		EXPECT_FALSE(M_AVRecorder_IsExpired());
		// No picture was offered, so this covers a recording of zero length: the file must still
		// parse and its segment must still end at the end of the file.
		M_AVRecorder_Close();
		M_AVRecorder_WaitForFinishing();
	});
	CV_Set(&cv_movie_resolution, cv_movie_resolution.defaultvalue);
	EXPECT_THAT(printed, HasSubstr("Video: VP8 320x200 60 fps"));
	EXPECT_THAT(printed, HasSubstr("Video saved: short.webm (0.00/25.00 MB, 0.0 seconds)"));
	const WebmRead read = ReadWebm(path);
	EXPECT_TRUE(read.parsed);
	EXPECT_EQ(read.segment_data + read.segment_size, read.file_size);
}

} // namespace

} // namespace unity_media_m_avrecorder_test
