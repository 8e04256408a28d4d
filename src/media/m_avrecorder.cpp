#include "media/m_avrecorder.h"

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
