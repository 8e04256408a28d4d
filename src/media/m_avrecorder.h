// The WebM recorder: VP8 pictures and Vorbis sound stamped on game time and
// the sample count, queued by the main and audio threads and encoded by a
// worker of its own, within a size and a duration limit; finishing the file
// happens on a thread of its own so that stopping never stalls the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/device_graph.hpp"
#include "media/m_media_encoder.h"

namespace yrvo::media
{

class AVRecorder final : public audio::FrameRecorder
{
public:
	struct Config
	{
		struct Audio
		{
			int sample_rate;
		};
		struct Video
		{
			int width, height, frame_rate;
		};
		std::string file_name;
		std::optional<uint64_t> max_size;  // bytes
		std::optional<float> max_duration; // seconds
		std::optional<Audio> audio;
		std::optional<Video> video;
		// Makes the container in place of the WebM file when set (tests give one whose encoders fail).
		std::function<std::unique_ptr<MediaContainer>(MediaContainer::Config)> make_container;
	};

	struct StagingVideoFrame
	{
		std::vector<uint8_t> screen; // width x height x 3 RGB bytes
		uint32_t width, height;
		int pts;
	};

	static const char *file_extension() { return "webm"; }

	// Opens the file and the encoders and starts the worker; throws when any fails.
	explicit AVRecorder(Config config);
	// Finishes the file on a thread of its own (M_AVRecorder_WaitForFinishing waits for those).
	~AVRecorder();
	AVRecorder(const AVRecorder &) = delete;
	AVRecorder &operator=(const AVRecorder &) = delete;

	// Stereo float frames at the audio rate, on the audio thread.
	void push_audio_samples(std::span<const audio::Sample<2>> frames) override;
	// A frame to fill when the video clock wants one now, else null.
	std::unique_ptr<StagingVideoFrame> new_staging_video_frame(uint32_t width, uint32_t height);
	void push_staging_video_frame(std::unique_ptr<StagingVideoFrame> frame);

	// The worker has stopped (a limit reached, an error).
	bool invalid() const;
	const char *format_name() const;
	void print_configuration() const;
	void draw_statistics() const;
	// The container's figures so far.
	float duration() const;
	uint64_t size() const;
	// Staging frames waiting for the worker.
	std::size_t queued_video_frames() const;

private:
	class Impl;
	std::unique_ptr<Impl> impl_;
};

} // namespace yrvo::media

// The recorder while a recording runs, none otherwise; after changing it call
// I_UpdateAudioRecorder so that the audio callback sees the change.
extern std::shared_ptr<yrvo::media::AVRecorder> g_av_recorder;
// Closes the recorder and waits until every file being finished is (tests, shutdown).
void M_ResetAVRecorder();
void M_AVRecorder_WaitForFinishing();

// The movie mode's WebM file.
const char *M_AVRecorder_GetFileExtension();
const char *M_AVRecorder_GetCurrentFormat();
// Starts recording into the file; false (the recorder said why) when it cannot.
bool M_AVRecorder_Open(const char *path);
void M_AVRecorder_Close();
void M_AVRecorder_PrintCurrentConfiguration();
// The recorder stopped itself (a limit, an error).
bool M_AVRecorder_IsExpired();
// Offers one frame of packed RGB rows to the recorder.
void M_AVRecorder_PushFrame(uint32_t width, uint32_t height, const uint8_t *rgb);
// The recording statistics over the finished frame, when "movie_showfps" is on.
void M_AVRecorder_DrawFrameRate();
// Registers the encoder settings ("vorbis_*", "vp8_*").
void M_AVRecorder_AddCommands();
