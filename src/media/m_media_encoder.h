// What the recorder knows of its encoders and its container: an encoder turns
// samples or pictures into packets and hands each to write_frame, which the
// container's own encoder class implements; the container answers for the
// file's size and duration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace yrvo::media
{

// So many bits per period (seconds).
struct BitRate
{
	uint64_t bits;
	float period;
};

struct FrameCount
{
	int frames;
	float duration; // seconds
};

class MediaEncoder
{
public:
	virtual ~MediaEncoder() = default;

	// Writes out everything the encoder still holds (end of stream).
	virtual void flush() = 0;
	virtual const char *name() const = 0;
	virtual BitRate estimated_bit_rate() const = 0;

protected:
	virtual void write_frame(std::span<const std::byte> frame, float timestamp, bool is_key_frame) = 0;
};

class AudioEncoder : public virtual MediaEncoder
{
public:
	struct Config
	{
		int channels;
		int sample_rate;
	};

	// Interleaved samples, channels() floats per sample frame; an empty batch ends the stream.
	virtual void encode(std::span<const float> samples) = 0;
	virtual int channels() const = 0;
	virtual int sample_rate() const = 0;
};

// A picture on its way into a video encoder: RGBA at the captured size.
class VideoFrame
{
public:
	struct Buffer
	{
		std::span<uint8_t> plane;
		std::size_t row_stride;
	};

	explicit VideoFrame(int pts) : pts(pts) {}
	virtual ~VideoFrame() = default;

	virtual int width() const = 0;
	virtual int height() const = 0;
	// The RGBA pixels the frame refers to now, 4 bytes each (R, G, B, A).
	virtual Buffer rgba_buffer() const = 0;

	int pts; // index on the 1/frame-rate time base
};

class VideoEncoder : public virtual MediaEncoder
{
public:
	struct Config
	{
		int width;
		int height;
		int frame_rate;
	};

	// Lends out the encoder's frame, its RGBA buffer at width x height.
	virtual std::unique_ptr<VideoFrame> new_frame(int width, int height, int pts) = 0;
	// Takes the frame back and encodes it.
	virtual void encode(std::unique_ptr<VideoFrame> frame) = 0;
	virtual int width() const = 0;
	virtual int height() const = 0;
	virtual int frame_rate() const = 0;
	virtual int thread_count() const = 0;
	// Compressed frames written and the time they cover.
	virtual FrameCount frame_count() const = 0;
};

class MediaContainer
{
public:
	struct Config
	{
		std::string file_name;
		// Called with the finished container, before it goes.
		std::function<void(const MediaContainer &)> destructor_callback;
	};

	virtual ~MediaContainer() = default;

	virtual std::unique_ptr<AudioEncoder> make_audio_encoder(AudioEncoder::Config config) = 0;
	virtual std::unique_ptr<VideoEncoder> make_video_encoder(VideoEncoder::Config config) = 0;
	virtual const char *name() const = 0;
	virtual const char *file_name() const = 0;
	// Seconds and bytes so far; the finished file's own after finishing.
	virtual float duration() const = 0;
	virtual uint64_t size() const = 0;
};

} // namespace yrvo::media
