#include "audio/s_soundtest.h"

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"

soundtestdata_t soundtest;

namespace
{

// Songs longer than this play once, however short their loop.
constexpr uint32_t kLongestExtendedMs = 179999;
constexpr uint32_t kShortestPlayMs = 4000;
// The last track of a definition fades out over this before the next song.
constexpr int32_t kLastTrackFadeMs = 5000;

const char *SelectedSong()
{
	return soundtest.current ? soundtest.current->name[soundtest.currenttrack] : "";
}

bool SelectedOneShot()
{
	return soundtest.current && soundtest.current->oneshot[soundtest.currenttrack];
}

} // namespace

uint32_t S_SoundTestPlayTics(uint32_t length_ms, uint32_t loop_ms, bool oneshot)
{
	uint64_t ms = length_ms;
	if (!oneshot && length_ms <= kLongestExtendedMs && loop_ms < length_ms)
	{
		const uint32_t loop = length_ms - loop_ms;
		do
			ms += loop;
		while (ms < kShortestPlayMs);
	}
	return static_cast<uint32_t>(ms * 35 / 1000);
}

const char *S_SoundTestTune(uint8_t which)
{
	return which == soundtest.fade_tune ? "stereo" : "stereo_fade";
}

bool S_SoundTestCanSequenceFade()
{
	return soundtest.current && !SelectedOneShot();
}

bool S_SoundTestPlaying()
{
	return soundtest.test_playing != 0;
}

void S_SoundTestStop()
{
	if (!soundtest.test_playing)
		return;
	soundtest.fade_tune = 0;
	soundtest.test_playing = 0;
	soundtest.autosequence = 0;
	soundtest.shuffle = 0;
	soundtest.shuffle_left = 0;
	Music_Stop("stereo");
	Music_Stop("stereo_fade");
}

void S_SoundTestPlay()
{
	if (!soundtest.current)
	{
		S_SoundTestStop();
		return;
	}
	soundtest.test_playing = 1;
	const bool oneshot = SelectedOneShot();
	soundtest.fade_tune = soundtest.autosequence && !oneshot ? 1 : 0;
	for (const char *tune : {"stereo", "stereo_fade"})
	{
		Music_Remap(tune, SelectedSong());
		Music_Play(tune);
	}
	const uint32_t length = yrvo::music::g_music_device.length();
	if (!length)
	{
		S_SoundTestStop();
		return;
	}
	const bool last = soundtest.currenttrack + 1 >= soundtest.current->numtracks;
	Music_SetFadeOut("stereo_fade", last ? kLastTrackFadeMs : 0);
	Music_DelayEnd(oneshot ? "stereo" : "stereo_fade",
		S_SoundTestPlayTics(length, yrvo::music::g_music_device.loop_point(), oneshot));
	Music_Suspend(soundtest.fade_tune ? "stereo" : "stereo_fade");
}

void S_SoundTestTogglePause()
{
	if (!soundtest.test_playing)
		return;
	const char *heard = S_SoundTestTune(0);
	if (Music_Paused(heard))
		Music_UnPause(heard);
	else
		Music_Pause(heard);
}

// Stand-in (audio): with the automatic sequence, moves on to the selection's next track and plays it, and stops
// after its last; the real one steps on through the sequence of every map's songs.
void S_TickSoundTest()
{
	if (!soundtest.test_playing || !soundtest.current)
		return;
	// A tune without an end has every tic left.
	const char *heard = S_SoundTestTune(0);
	if (Music_Playing(heard) && Music_DurationLeft(heard) > 0)
		return;
	if (soundtest.autosequence && soundtest.currenttrack + 1 < soundtest.current->numtracks)
	{
		soundtest.currenttrack++;
		S_SoundTestPlay();
		return;
	}
	S_SoundTestStop();
}

void S_ResetSoundTest()
{
	soundtest = {};
}
