// The sound test: the in-game music player. It plays the selected song
// through the two tunes "stereo" and "stereo_fade", for the song's length
// or, in the automatic sequence, for enough loops to last four seconds.
#pragma once

#include <cstdint>

struct songdef_t;

struct soundtestdata_t
{
	uint8_t fade_tune = 0;    // 1: "stereo_fade" is the tune heard, 0: "stereo"
	int32_t test_playing = 0; // 1 while the sound test plays
	songdef_t *current = nullptr;
	int8_t currenttrack = 0; // the selected name of the definition (0-2)
	int32_t autosequence = 0;
	int32_t shuffle = 0;
	uint64_t shuffle_left = 0;
};
extern soundtestdata_t soundtest;

// Plays the selection, or stops when there is none.
void S_SoundTestPlay();
// Pauses or unpauses the tune heard while playing.
void S_SoundTestTogglePause();
// "stereo" when which equals fade_tune, else "stereo_fade": 0 names the tune
// heard, 1 the other.
const char *S_SoundTestTune(uint8_t which);
// Whether the selected track may end by fading into the next (it is not a
// one-shot).
bool S_SoundTestCanSequenceFade();
// The tics a track plays for: a one-shot its length, a looping track whole
// loops past its loop point until it lasts 4 seconds, at least one (songs
// over 179999 ms are never extended).
uint32_t S_SoundTestPlayTics(uint32_t length_ms, uint32_t loop_ms, bool oneshot);
// Forgets the selection and stops (the test world's reset).
void S_ResetSoundTest();
