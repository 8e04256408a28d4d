// The WebM container: one file, a Vorbis track and a VP8 track, packets of
// both interleaved by time before they reach the muxer, and the size and
// duration the recorder's limits ask for, readable at any time without
// waiting for a write.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "media/m_media_encoder.h"
#include "media/m_vorbis.h"
#include "media/m_vp8.h"
#include "media/m_webm_mux.h"

namespace yrvo::media
{

// The output file, open for binary writing while the object lives.
class CFile
{
public:
	explicit CFile(const std::string &path);
	~CFile();
	CFile(const CFile &) = delete;
	CFile &operator=(const CFile &) = delete;

	const std::string &path() const { return path_; }
	std::FILE *get() const { return file_; }

private:
	std::string path_;
	std::FILE *file_;
};

class WebmContainer : public virtual MediaContainer
{
public:
	explicit WebmContainer(Config config);
	~WebmContainer() override;

	std::unique_ptr<AudioEncoder> make_audio_encoder(AudioEncoder::Config config) override;
	std::unique_ptr<VideoEncoder> make_video_encoder(VideoEncoder::Config config) override;
	const char *name() const override { return "WebM"; }
	const char *file_name() const override { return file_.path().c_str(); }
	float duration() const override { return duration_.load(); }
	uint64_t size() const override { return size_.load(); }

	// Bytes of a track handed to the muxer and how far it has got in seconds;
	// an unknown track throws std::out_of_range.
	uint64_t track_size(uint64_t track) const;
	float track_duration(uint64_t track) const;
	// A packet of a track: written once no other track can deliver an earlier one.
	void queue_frame(std::span<const std::byte> buffer, uint64_t track, uint64_t timestamp, bool is_key_frame);
	void set_codec_private(uint64_t track, std::span<const uint8_t> data);

private:
	struct Frame
	{
		std::vector<std::byte> buffer;
		uint64_t timestamp;
		bool is_key_frame;
	};
	struct TrackState
	{
		std::deque<Frame> queue;
		std::atomic<uint64_t> data_size = 0;
		std::atomic<uint64_t> track_timestamp = 0;
		uint64_t last_queued_timestamp = 0;
	};

	const TrackState &state(uint64_t track) const;
	// A new track's empty state; a track the muxer refused (0) throws with the call's name.
	uint64_t bind_track(uint64_t track, const char *call);
	// The file's name and why the system refused a write to it.
	std::string write_error_text() const;
	void write_frame(std::span<const std::byte> buffer, uint64_t track, uint64_t timestamp, bool is_key_frame);
	uint64_t flush_queue();
	uint64_t flush_single_queue(uint64_t track, uint64_t max);
	void publish();

	CFile file_;
	WebmMuxer muxer_;
	mutable std::recursive_mutex queue_mutex_;
	std::map<uint64_t, TrackState> queues_;
	uint64_t latest_timestamp_ = 0;
	uint64_t queue_size_ = 0;
	bool finalized_ = false;
	std::function<void(const MediaContainer &)> dtor_cb_;
	std::atomic<uint64_t> size_ = 0;
	std::atomic<float> duration_ = 0;
};

// An encoder's path into its track of the container.
class WebmEncoder : public virtual MediaEncoder
{
public:
	WebmEncoder(WebmContainer &container, uint64_t track) : container_(container), track_(track) {}

protected:
	void write_frame(std::span<const std::byte> frame, float timestamp, bool is_key_frame) override;

	WebmContainer &container_;
	uint64_t track_;
};

class WebmVorbisEncoder : public WebmEncoder, public VorbisEncoder
{
public:
	WebmVorbisEncoder(WebmContainer &container, uint64_t track, AudioEncoder::Config config);
	BitRate estimated_bit_rate() const override;

private:
	std::vector<uint8_t> make_vorbis_private_data();
};

class WebmVP8Encoder : public WebmEncoder, public VP8Encoder
{
public:
	WebmVP8Encoder(WebmContainer &container, uint64_t track, VideoEncoder::Config config);
	BitRate estimated_bit_rate() const override;
};

// Vorbis headers as the Matroska track's private data: 2, the first two sizes
// laced (255s, then the rest), then the three packets.
std::vector<uint8_t> VorbisPrivateData(std::span<const uint8_t> identification, std::span<const uint8_t> comment,
	std::span<const uint8_t> setup);

} // namespace yrvo::media
