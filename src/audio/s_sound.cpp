#include "audio/s_sound.h"

#include "audio/sounds.h"
#include "audio/music.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "math/m_fixed.h"
#include "screen/v_video.h"

#include <algorithm>
#include <iterator>

captionline_t closedcaptions[NUMCAPTIONS];

void S_ResetCaptions()
{
	std::fill(std::begin(closedcaptions), std::end(closedcaptions), captionline_t{});
}

void S_CaptionLines(v_caption_t *lines)
{
	static_assert(V_CAPTIONLINES == NUMCAPTIONS);
	for (int32_t i = 0; i < NUMCAPTIONS; i++)
	{
		captionline_t &caption = closedcaptions[i];
		v_caption_t &line = lines[i];
		line = {};
		if (!caption.sfx)
			continue;
		line.music = caption.sfx == &S_sfx[sfx_None];
		line.placed = caption.channel && caption.channel->origin;
		line.text = caption.sfx->caption[0] ? caption.sfx->caption : caption.sfx->name ? caption.sfx->name : "";
		line.tics = caption.tics;
		line.bob = &caption.bob;
	}
}

// Stand-in (audio): clears the closed captions; the real one first stops every channel.
void S_StopSounds()
{
	S_ResetCaptions();
}

// Stand-in (audio): notes the sound and its origin; the real one starts the effect on a free channel when sound is on.
void S_StartSound(const mobj_t *origin, int sfx)
{
	CallTrace_Note("S_StartSound", "%d %p", sfx, static_cast<const void *>(origin));
}

// Stand-in (audio): notes the sound and its volume; the mixer plays it.
void S_StartSoundAtVolume(const mobj_t *, int32_t sfx, int32_t volume)
{
	CallTrace_Note("S_StartSoundAtVolume", "%d %d", sfx, volume);
}

// Stand-in (audio): takes the straight distance, unscaled, capped as the real one is; the real one measures as the
// mixer hears.
int32_t S_CalculateSoundDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2)
{
	const fixed16_t d = FixedHypot(FixedHypot(x2 - x1, y2 - y1), z2 - z1);
	return std::min(d, 32767 * FRACUNIT);
}

// Stand-in (audio): notes the sound and its volume; the mixer plays it.
void S_ReducedVFXSoundAtVolume(const mobj_t *, int32_t sfx, int32_t volume, const player_t *)
{
	CallTrace_Note("S_ReducedVFXSoundAtVolume", "%d %d", sfx, volume);
}

// Stand-in (audio): notes the origin; the real one stops the origin's channels.
void S_StopSound(const mobj_t *origin)
{
	CallTrace_Note("S_StopSound", "%p", static_cast<const void *>(origin));
}

// Stand-in (audio): nothing plays yet; the sound test comes with the music system.
bool S_SoundTestPlaying()
{
	return false;
}

// Stand-in (audio): does nothing; the real one stops the sound test's tune and resets its cursor.
void S_SoundTestStop() {}

// Stand-in (audio): notes the call; the real one frees the cached data of every sound.
void S_ClearSfx()
{
	CallTrace_Note("S_ClearSfx");
}

// Stand-in (audio): notes the call; the real one hands the volume to the sound mixer.
void S_SetSfxVolume(int32_t volume)
{
	CallTrace_Note("S_SetSfxVolume", "%d", volume);
}

// Stand-in (audio): notes the call; the real one rebuilds the sound test's list.
void S_PopulateSoundTestSequence()
{
	CallTrace_Note("S_PopulateSoundTestSequence");
}

// Stand-in (audio): notes the call; the real one pauses the mixer.
void S_PauseAudio()
{
	CallTrace_Note("S_PauseAudio");
}

// Stand-in (audio): notes the call; the real one resumes the mixer.
void S_ResumeAudio()
{
	CallTrace_Note("S_ResumeAudio");
}

// Stand-in (audio): notes the call; the real one repositions every channel.
void S_UpdateSounds()
{
	CallTrace_Note("S_UpdateSounds");
}

// Stand-in (audio): notes the call; the real one ages the captions.
void S_UpdateClosedCaptions()
{
	CallTrace_Note("S_UpdateClosedCaptions");
}

// Stand-in (audio): notes the call; the real one runs the sound test's sequence.
void S_TickSoundTest()
{
	CallTrace_Note("S_TickSoundTest");
}

// Stand-in (audio): notes the call; the real one allocates the sound channels.
void S_InitSfxChannels()
{
	CallTrace_Note("S_InitSfxChannels");
}

// Stand-in (audio): registers the music's commands, none on a dedicated server; the real one also registers
// "playsound", "restartaudio" and the net command that plays a sound everywhere.
void S_RegisterSoundStuff()
{
	if (dedicated)
	{
		sound_disabled = true;
		return;
	}
	S_RegisterMusicCommands();
}

bool sound_disabled = false;
bool digital_disabled = false;

// Stand-in (audio): notes the sound and volume; the zuda's sounds come numbered with the sound table.
void S_StartZudaSound(const mobj_t *, const char *sound, int32_t volume)
{
	CallTrace_Note("S_StartZudaSound", "%s %d", sound, volume);
}

// Stand-in (audio): notes the sound; the real one stops the zuda's sound.
void S_StopZudaSound(const mobj_t *, const char *sound)
{
	CallTrace_Note("S_StopZudaSound", "%s", sound);
}
