// A WebM writer of our own (EBML and Matroska as their public documents give
// them, restricted to what WebM allows): one segment with a seek head, the
// segment information with a duration fixed when the file is finished, the
// tracks, clusters of simple blocks and cues for the key frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace yrvo::media
{

class WebmMuxer
{
public:
	// Nanoseconds per block tick: blocks carry milliseconds.
	static constexpr uint64_t kTimecodeScale = 1000000;

	// Writes into `file`, which must be open for binary writing, seekable and
	// stay open until finalize; the muxer never closes it.
	explicit WebmMuxer(std::FILE *file);

	// Writes the EBML header, the segment's head and its information; false
	// when the file refuses the bytes.
	bool init();
	// Tracks are numbered from 1 in the order they are added, before the first frame.
	uint64_t add_audio_track(double sample_rate, int channels);
	uint64_t add_video_track(int width, int height);
	bool set_codec_private(uint64_t track, std::span<const uint8_t> data);
	// One frame of a track, timestamps in nanoseconds, never earlier than the
	// open cluster; false for an unknown track, a frame out of order or a
	// failed write.
	bool add_frame(std::span<const uint8_t> data, uint64_t track, uint64_t timestamp_ns, bool key);
	// Closes the last cluster, writes the cues, the seek head, the duration
	// and the segment size; false when a write or seek failed.
	bool finalize();

	// The system's error number of the first write the file refused (a full
	// disk: ENOSPC); 0 while every write went through.
	int write_error() const { return write_error_; }
	// Bytes written so far (the file's end).
	uint64_t position() const { return end_; }
	// The segment's duration in timecode-scale ticks (milliseconds).
	double duration() const { return duration_; }

private:
	struct Track
	{
		uint64_t number;
		bool video;
		double sample_rate;
		int channels, width, height;
		std::vector<uint8_t> codec_private;
	};
	struct Cue
	{
		uint64_t time, track, cluster_position;
	};

	bool write(std::span<const uint8_t> bytes);
	void refused();
	bool write_at(uint64_t offset, std::span<const uint8_t> bytes);
	bool write_tracks();
	bool start_cluster(uint64_t timecode);
	bool close_cluster();
	Track *find_track(uint64_t number);
	bool has_video() const;

	std::FILE *file_;
	bool ok_ = true;
	int write_error_ = 0;
	uint64_t end_ = 0;
	uint64_t segment_data_ = 0; // first byte inside the segment
	uint64_t segment_size_at_ = 0;
	uint64_t seek_head_at_ = 0;
	uint64_t info_at_ = 0, tracks_at_ = 0, cues_at_ = 0;
	uint64_t duration_at_ = 0;
	std::vector<Track> tracks_;
	bool tracks_written_ = false;
	bool cluster_open_ = false;
	uint64_t cluster_at_ = 0, cluster_timecode_ = 0;
	uint64_t cluster_blocks_ = 0;
	uint64_t latest_ns_ = 0;
	std::vector<Cue> cues_;
	double duration_ = 0;
	bool finalized_ = false;
};

namespace ebml
{
// The pieces of an element, appended to out: its ID's own bytes, a size as a
// variable-length integer of the least length (or of `length` bytes).
void PutId(std::vector<uint8_t> &out, uint32_t id);
void PutSize(std::vector<uint8_t> &out, uint64_t size, int length = 0);
void PutUint(std::vector<uint8_t> &out, uint32_t id, uint64_t value);
void PutFloat(std::vector<uint8_t> &out, uint32_t id, double value);
void PutBytes(std::vector<uint8_t> &out, uint32_t id, std::span<const uint8_t> bytes);
void PutString(std::vector<uint8_t> &out, uint32_t id, const std::string &text);
// A master element around the bytes of its children.
void PutMaster(std::vector<uint8_t> &out, uint32_t id, std::span<const uint8_t> children);
} // namespace ebml

} // namespace yrvo::media
