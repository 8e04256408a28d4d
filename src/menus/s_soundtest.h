// The sound test: the in-game music player. It walks every music definition
// in one sequence drawn from the maps and cups, hides the songs the player has
// not earned, and plays the selected song through the two tunes "stereo" and
// "stereo_fade", for the song's length or, in the automatic sequence, for
// enough loops to last four seconds.
#pragma once

#include <cstdint>

struct songdef_t;

struct soundtestdata_t
{
	uint8_t fade_tune = 0;    // 1: "stereo_fade" is the tune heard, 0: "stereo"
	int32_t test_playing = 0; // 1 while the sound test plays
	songdef_t *current = nullptr;
	int8_t currenttrack = 0; // the selected name of the definition (0-2)
	uint8_t sequence_id = 0; // 1-255 once built; 0: never built
	songdef_t *sequence = nullptr;
	uint64_t shuffle_left = 0; // definitions not yet drawn in this shuffle pass
	songdef_t *shuffle_first = nullptr;
	int32_t autosequence = 0; // 1: when a song ends, the next starts
	int32_t shuffle = 0;      // 1: the next song is drawn at random
};
extern soundtestdata_t soundtest;

// Moves the selection one step: through the selected definition's tracks
// first with dotracks, then to the neighbouring unlocked definition (drawn at
// random in shuffle mode); wraparound goes from the end back to the start.
// While playing, the new selection plays (or the test stops).
void S_UpdateSoundTestDef(bool reverse, bool dotracks, bool wraparound);
// Whether a definition is hidden from the player: its map not visited (or
// locked), its alternate or encore music not unlocked, its associated music
// not earned by beating the map.
bool S_SoundTestDefLocked(const songdef_t *def);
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

// True while the sound test plays a tune.
bool S_SoundTestPlaying();
// Stops the sound test's tune.
void S_SoundTestStop();
// Rebuilds the sound test's list.
void S_PopulateSoundTestSequence();
// Advances the sound test.
void S_TickSoundTest();
