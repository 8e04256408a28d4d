#include "media/m_avrecorder.h"

#include "console/console.h"
#include "core/calltrace.h"
#include "sdl/i_sound.h"

std::shared_ptr<yrvo::media::AVRecorder> g_av_recorder;

namespace yrvo::media
{

void AVRecorder::push_audio_samples(std::span<const audio::Sample<2>> frames)
{
	const std::lock_guard lock(mutex_);
	samples_.insert(samples_.end(), frames.begin(), frames.end());
}

std::vector<audio::Sample<2>> AVRecorder::audio_samples() const
{
	const std::lock_guard lock(mutex_);
	return samples_;
}

} // namespace yrvo::media

void M_ResetAVRecorder()
{
	g_av_recorder.reset();
	I_UpdateAudioRecorder();
}

const char *M_AVRecorder_GetFileExtension()
{
	return "webm";
}

const char *M_AVRecorder_GetCurrentFormat()
{
	return "WebM";
}

// Stand-in (media): refuses to start; the WebM recorder opens its file and encoder worker.
bool M_AVRecorder_Open(const char *)
{
	CONS_Alert(ALERT_ERROR, "Exception starting video recorder: %s\n", "video encoding is not available yet");
	return false;
}

// Stand-in (media): nothing to close; the WebM recorder finishes its file.
void M_AVRecorder_Close()
{
	CallTrace_Note("M_AVRecorder_Close");
}

// Stand-in (media): prints nothing; the WebM recorder prints its encoder settings.
void M_AVRecorder_PrintCurrentConfiguration()
{
	CallTrace_Note("M_AVRecorder_PrintCurrentConfiguration");
}

// Stand-in (media): never expires; the WebM recorder reports its limits and errors.
bool M_AVRecorder_IsExpired()
{
	return false;
}

// Stand-in (media): drops the frame; the WebM recorder stages it by its video clock.
void M_AVRecorder_PushFrame(uint32_t, uint32_t, const uint8_t *)
{
	CallTrace_Note("M_AVRecorder_PushFrame");
}
