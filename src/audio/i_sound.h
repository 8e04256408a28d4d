// The flat sound and music interface: the platform's one audio device
// (stereo 32-bit float at 44100 Hz, sdl/i_audio_device.h) pulling the one
// mixing graph. Every call
// answers its failure value (false, 0, -1, null or nothing) while the device
// is not open. Volumes are 0-100 unless said otherwise; effect volume and
// separation are 0-255 (separation 128 is the centre).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct sfxinfo_t;
namespace yrvo::audio
{
class FrameRecorder;
struct SoundChunk;
} // namespace yrvo::audio

// Opens the device and builds the graph with "snd_channels" effect players;
// a failure is printed and leaves the game silent.
void I_StartupSound();
// Closes the device; the graph stays. Safe when sound never started.
void I_ShutdownSound();
// Whether the device is open.
bool I_SoundStarted();
// Once a frame: runs the fade callback once the fade is over.
void I_UpdateSound();

// Decodes a row's lump into a new chunk (null when no reader takes it); the
// caller stores it as the row's data, which owns it from then on.
yrvo::audio::SoundChunk *I_GetSfx(sfxinfo_t *sfx);
// Silences the players of a row's decoded sound, deletes it and forgets the
// row's lump.
void I_FreeSfx(int32_t sfx);
// Plays an effect's decoded sound on a channel (< 0: the first free one);
// the channel's handle, or -1. Pitch and priority are not used.
int32_t I_StartSound(int32_t sfx, uint8_t volume, uint8_t separation, uint8_t pitch, uint8_t priority, int32_t channel);
void I_StopSound(int32_t handle);
bool I_SoundIsPlaying(int32_t handle);
void I_UpdateSoundParams(int32_t handle, uint8_t volume, uint8_t separation, uint8_t pitch);
// Rebuilds the effect players to a new count; the first ones play on.
void I_SetSoundChannels(int32_t count);
// The number of effect players (0 while the device is not open).
int32_t I_SoundChannels();

void I_SetSfxVolume(int volume);
void I_SetMasterVolume(int volume);
void I_SetMusicVolume(int volume);
// The current song's own volume, which may pass 100.
void I_SetCurrentSongVolume(int volume);
// The tune manager's volume, applied by the music player's gain.
void I_SetInternalMusicVolume(uint8_t volume);

// Opens the device when needed and empties the music player.
void I_InitMusic();
void I_ShutdownMusic();
// Decodes a song (Ogg Vorbis or a tracker module) and makes it current; false
// with the reason printed when loading fails, the current song kept. Bytes no
// decoder takes leave no song and give true.
bool I_LoadSong(const char *data, std::size_t length);
void I_UnloadSong();
bool I_PlaySong(bool looping);
void I_StopSong();
void I_PauseSong();
void I_ResumeSong();
// "OGG", "Mod", or null without a song.
const char *I_SongType();
bool I_SongPlaying();
bool I_SongPaused();
bool I_SetSongSpeed(float speed);
// Milliseconds; 0 without a song.
uint32_t I_GetSongLength();
uint32_t I_GetSongPosition();
uint32_t I_GetSongLoopPoint();
bool I_SetSongPosition(uint32_t position_ms);
// Ogg Vorbis songs only.
bool I_SetSongLoopPoint(uint32_t loop_point_ms);
bool I_SetSongTrack(int track);
void I_UpdateSongLagThreshold();
void I_UpdateSongLagConditions();

// Fades: one callback is pending at a time; a new fade runs the pending one at
// once. It runs when the fade ends (I_UpdateSound), or when a song is loaded
// or unloaded during the fade.
void I_StopFadingSong();
bool I_FadeSong(uint8_t target_volume, uint32_t ms, void (*callback)());
bool I_FadeSongFromVolume(uint8_t target_volume, uint8_t source_volume, uint32_t ms, void (*callback)());
// The pending callback becomes one that stops the song.
bool I_FadeOutStopSong(uint32_t ms);
bool I_FadeInPlaySong(uint32_t ms, bool looping);

// Takes the media recorder's current recorder for the callback.
void I_UpdateAudioRecorder();
// Where I_UpdateAudioRecorder finds it; none when not installed.
extern std::shared_ptr<yrvo::audio::FrameRecorder> (*I_AudioRecorderHook)();

// Closes the device, drops the graph and forgets the fade callback (tests).
void I_ResetSound();
