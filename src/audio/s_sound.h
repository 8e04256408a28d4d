// Sound effects and music at the game level.
#pragma once

#include <cstdint>

#include "audio/s_musicdef.h"
#include "info/sfx_numbers.h"

struct mobj_t;

// Stops every playing sound effect and clears the captions.
void S_StopSounds();
// Starts a sound effect at full volume for an origin (nullptr: not positioned).
void S_StartSound(const mobj_t *origin, int sfx);
struct player_t;
// Starts a sound effect at a volume; with reduced effects on, only for a
// player shown in a view.
void S_ReducedVFXSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume, const player_t *player);
// Starts a sound effect for an origin at a volume (0-255).
void S_StartSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume);
// Plays an effect by name, made on the fly into one of ten extra slots when
// no row has that name.
void S_StartSoundName(const mobj_t *origin, const char *name);
// The distance a sound carries between two points, in fixed map units at the
// map's object scale, at most 32,767 units.
int32_t S_CalculateSoundDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
// Stops every sound the origin plays.
void S_StopSound(const mobj_t *origin);
// Stops the channels on which the origin plays the effect.
void S_StopSoundByID(const mobj_t *origin, int32_t sfx);
// Stops every channel playing the effect, whatever its origin.
void S_StopSoundByNum(int32_t sfx);
// Stops one channel.
void S_StopChannel(int32_t cnum);
bool S_OriginPlaying(const mobj_t *origin);
bool S_IdPlaying(int32_t sfx);
bool S_SoundPlaying(const mobj_t *origin, int32_t sfx);
struct sfxinfo_t;
// The volume after the row's own percentage.
int32_t S_GetSoundVolume(const sfxinfo_t *sfx, int32_t volume);
// Whether the effect is heard by the listener; rewrites volume and separation
// (0-255, 128 the centre) for the source's place.
bool S_AdjustSoundParams(const mobj_t *listener, const mobj_t *source, int32_t *volume, int32_t *separation,
	const sfxinfo_t *sfx);
// True when effects are off (the sound gate closed).
bool S_SoundDisabled();
// Applies the music volume of its setting.
void S_SetMusicVolume();

// Frees the cached data of every sound.
void S_ClearSfx();
// Sets the sound effects' volume (0-31).
void S_SetSfxVolume(int32_t volume);

// Hands the sound settings their change handlers (before they register).
void S_InstallCvarHandlers();

// Pauses the sound effects and the music.
void S_PauseAudio();
// Resumes the sound effects and the music.
void S_ResumeAudio();
// Moves the sounds with their sources and the listeners.
void S_UpdateSounds();
// Advances the closed captions by the tics run.
void S_UpdateClosedCaptions();

// One sound channel.
struct sfxchannel_t
{
	sfxinfo_t *sfxinfo; // none: a free channel
	const void *origin; // the emitting object; none for a sound without position
	int32_t basevolume; // may pass 255 in split screen
	int32_t handle;
};
// The channel pool ("snd_channels" of them) and its size.
extern sfxchannel_t *channels;
extern int32_t numofchannels;
// Rebuilds the pool to "snd_channels" (also its change handler).
void SetChannelsNum();

// The device the channels play on; the audio device's own calls by default.
struct sfx_device_t
{
	bool (*started)();
	void *(*getsfx)(sfxinfo_t *sfx);
	void (*freesfx)(int32_t sfx);
	int32_t (*start)(int32_t sfx, uint8_t volume, uint8_t separation, uint8_t pitch, uint8_t priority, int32_t channel);
	void (*stop)(int32_t handle);
	bool (*playing)(int32_t handle);
	void (*update)(int32_t handle, uint8_t volume, uint8_t separation, uint8_t pitch);
	void (*setchannels)(int32_t count);
	void (*setsfxvolume)(int volume);
	void (*setmastervolume)(int volume);
	void (*frame)();
};
extern sfx_device_t s_device;
// The audio device's calls.
sfx_device_t S_AudioDevice();

// Frees the channels and the extra slots and forgets the volumes handed to
// the device; the device becomes the audio device's again.
void S_ResetChannels();

// One closed-caption line: row 0 of the sound table is the music caption, no
// row a free line.
struct captionline_t
{
	sfxchannel_t *channel; // none for the music caption and once the effect stopped
	sfxinfo_t *sfx;
	uint16_t tics; // tics left
	uint8_t bob;   // set at each start; the drawer counts it down to nudge a fresh line
};
constexpr int32_t NUMCAPTIONS = 8;
// The caption lines, line 0 on top of the list.
extern captionline_t closedcaptions[NUMCAPTIONS];
// Clears every caption line.
void S_ResetCaptions();
// Adds or refreshes the caption of an effect (0: the music caption) playing
// on a channel (-1: none) for lifespan tics.
void S_StartCaption(int32_t sfx, int32_t cnum, uint16_t lifespan);
struct v_caption_t;
// The lines as the screen draws them (V_CAPTIONLINES of them).
void S_CaptionLines(v_caption_t *lines);

// Sets up the sound channels and the sound settings.
void S_InitSfxChannels();
void S_RegisterSoundStuff();
// "playsound", "restartaudio" and the net command that plays a sound on every
// machine.
void S_RegisterSoundCommands();
// Starts again the music that fits the game state (after an audio restart).
void S_AttemptToRestoreMusic();

// What the audio system calls in the menus above it.
struct audiohooks_t
{
	void (*menu_music)(); // the current menu's music
	// The sound test (menus/s_soundtest.h): whether it plays a tune, stopping
	// its tune, and its list built again once the music definitions change.
	bool (*sound_test_playing)();
	void (*stop_sound_test)();
	void (*populate_sound_test)();
	// The game pauses by itself (P_AutoPause): a menu open or the window
	// unfocused in a local game.
	bool (*auto_paused)();
	// A boss's introduction is playing (encore music keeps its pace).
	bool (*boss_intro)();
	// The map being played names music of its own for encore mode.
	bool (*map_has_encore_music)();
	// The width of a text in the thin font, in pixels at scale 1.
	int32_t (*thin_text_width)(const char *text);
};
extern audiohooks_t audio_hooks;

// Sound effects and music switched off ("-noaudio", "-nosound", "-nomusic";
// always on a dedicated server).
extern bool sound_disabled;
extern bool digital_disabled;
// Effects and music on again, as before the start-up's "-nosound" and the like.
void S_ResetAudioSwitches();
// Plays or stops a sound of the zuda model on an object, by the sound's name.
void S_StartZudaSound(const mobj_t *origin, const char *sound, int32_t volume);
void S_StopZudaSound(const mobj_t *origin, const char *sound);
