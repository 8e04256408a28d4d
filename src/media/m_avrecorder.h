// The WebM recorder as the audio device sees it: the mixed output it takes
// while a recording runs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/device_graph.hpp"

namespace yrvo::media
{

// Stand-in (media): keeps every frame pushed; the WebM recorder queues them by its audio clock and wakes its encoder.
class AVRecorder : public audio::FrameRecorder
{
public:
	// Stereo float frames at 44100 Hz, on the audio thread.
	void push_audio_samples(std::span<const audio::Sample<2>> frames) override;
	// A copy of what was pushed so far.
	std::vector<audio::Sample<2>> audio_samples() const;

private:
	mutable std::mutex mutex_;
	std::vector<audio::Sample<2>> samples_;
};

} // namespace yrvo::media

// The recorder while a recording runs, none otherwise; after changing it call
// I_UpdateAudioRecorder so that the audio callback sees the change.
extern std::shared_ptr<yrvo::media::AVRecorder> g_av_recorder;
// Forgets the recorder (tests).
void M_ResetAVRecorder();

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
