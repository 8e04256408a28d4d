#include "audio/s_sound.h"

#include "audio/sounds.h"
#include "core/calltrace.h"
#include "math/m_fixed.h"
#include "screen/v_video.h"

#include <algorithm>
#include <iterator>

captionline_t closedcaptions[NUMCAPTIONS];

namespace
{
// Stand-in: a channel for each caption line, until the channel pool exists.
sfxchannel_t captionchannels[NUMCAPTIONS];
// Stand-in: what a placed channel's origin points at.
const char placedorigin = 0;
} // namespace

void S_ResetCaptions()
{
	std::fill(std::begin(closedcaptions), std::end(closedcaptions), captionline_t{});
	std::fill(std::begin(captionchannels), std::end(captionchannels), sfxchannel_t{});
}

void S_SetCaptionStandIn(int32_t line, int32_t sfx, bool placed, uint16_t tics, uint8_t bob)
{
	if (line < 0 || line >= NUMCAPTIONS || sfx < 0 || sfx >= NUMSFX)
		return;
	captionline_t &caption = closedcaptions[line];
	caption.sfx = &S_sfx[sfx];
	caption.channel = nullptr;
	if (sfx != sfx_None)
	{
		captionchannels[line] = {caption.sfx, placed ? &placedorigin : nullptr, 255, -1};
		caption.channel = &captionchannels[line];
	}
	caption.tics = tics;
	caption.bob = bob;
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

// Stand-in: the real one stops every channel, then clears the closed captions.
void S_StopSounds()
{
	S_ResetCaptions();
}

// Stand-in: the real one starts the effect on a free channel when sound is
// on; this one notes the sound and its origin.
void S_StartSound(const mobj_t *origin, int sfx)
{
	CallTrace_Note("S_StartSound", "%d %p", sfx, static_cast<const void *>(origin));
}

// Stand-in: sounds do not play yet; this notes the sound and its volume.
void S_StartSoundAtVolume(const mobj_t *, int32_t sfx, int32_t volume)
{
	CallTrace_Note("S_StartSoundAtVolume", "%d %d", sfx, volume);
}

// Stand-in: the real one measures as the mixer hears; this one takes the
// straight distance, unscaled, capped as the real one is.
int32_t S_CalculateSoundDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2)
{
	const fixed16_t d = FixedHypot(FixedHypot(x2 - x1, y2 - y1), z2 - z1);
	return std::min(d, 32767 * FRACUNIT);
}

// Stand-in: sounds do not play yet; this notes the sound and its volume.
void S_ReducedVFXSoundAtVolume(const mobj_t *, int32_t sfx, int32_t volume, const player_t *)
{
	CallTrace_Note("S_ReducedVFXSoundAtVolume", "%d %d", sfx, volume);
}

// Stand-in: sounds do not play yet; this notes the origin.
void S_StopSound(const mobj_t *origin)
{
	CallTrace_Note("S_StopSound", "%p", static_cast<const void *>(origin));
}

// Stand-in: the real one sets the music volume from its setting.
void S_SetMusicVolume() {}

// Stand-in: the sound test comes with the music system; nothing plays yet.
bool S_SoundTestPlaying()
{
	return false;
}

// Stand-in: the real one stops the sound test's tune and resets its cursor.
void S_SoundTestStop() {}

// Stand-in: the real one frees the cached data of every sound; this one only notes the call.
void S_ClearSfx()
{
	CallTrace_Note("S_ClearSfx");
}

// Stand-in: the real one hides the song credit; this one only notes the call.
void S_StopMusicCredit()
{
	CallTrace_Note("S_StopMusicCredit");
}

// Stand-in: the real one shows the playing song's credit on the HUD; this one only notes the call.
void S_ShowMusicCredit()
{
	CallTrace_Note("S_ShowMusicCredit");
}

// Stand-in: the real one hands the volume to the sound mixer; this one only notes the call.
void S_SetSfxVolume(int32_t volume)
{
	CallTrace_Note("S_SetSfxVolume", "%d", volume);
}

// Stand-in: the real one reads the file's MUSICDEF lumps; this one only notes the call.
void S_LoadMusicDefs(uint16_t)
{
	CallTrace_Note("S_LoadMusicDefs");
}

// Stand-in: the real one rebuilds the sound test's list; this one only notes the call.
void S_PopulateSoundTestSequence()
{
	CallTrace_Note("S_PopulateSoundTestSequence");
}

// Stand-in: the real one pauses the mixer; this one only notes the call.
void S_PauseAudio()
{
	CallTrace_Note("S_PauseAudio");
}

// Stand-in: the real one resumes the mixer; this one only notes the call.
void S_ResumeAudio()
{
	CallTrace_Note("S_ResumeAudio");
}

// Stand-in: the real one repositions every channel; this one only notes the call.
void S_UpdateSounds()
{
	CallTrace_Note("S_UpdateSounds");
}

// Stand-in: the real one ages the captions; this one only notes the call.
void S_UpdateClosedCaptions()
{
	CallTrace_Note("S_UpdateClosedCaptions");
}

// Stand-in: the real one runs the sound test's sequence; this one only notes the call.
void S_TickSoundTest()
{
	CallTrace_Note("S_TickSoundTest");
}

// Stand-in: the real one allocates the sound channels; this one only notes the call.
void S_InitSfxChannels()
{
	CallTrace_Note("S_InitSfxChannels");
}

// Stand-in: the real one reads every MUSICDEF lump; this one only notes the call.
void S_InitMusicDefs()
{
	CallTrace_Note("S_InitMusicDefs");
}

// Stand-in: the real one registers the sound commands and settings; this one only notes the call.
void S_RegisterSoundStuff()
{
	CallTrace_Note("S_RegisterSoundStuff");
}

bool sound_disabled = false;
bool digital_disabled = false;

// Stand-in: the zuda's sounds are not numbered yet; notes the sound and volume.
void S_StartZudaSound(const mobj_t *, const char *sound, int32_t volume)
{
	CallTrace_Note("S_StartZudaSound", "%s %d", sound, volume);
}

// Stand-in: notes the sound.
void S_StopZudaSound(const mobj_t *, const char *sound)
{
	CallTrace_Note("S_StopZudaSound", "%s", sound);
}
