// Named tunes: slots such as "level" or "title" that each hold a song; the
// game decides every tic which playing tune is heard.
#pragma once

#include <cstdint>

// Assigns a song to a tune and starts it.
void Music_Remap(const char *tune, const char *song);
// Moves a tune's song to a position in milliseconds.
void Music_Seek(const char *tune, uint32_t ms);
void Music_Stop(const char *tune);
// Stops every tune but those exempted since the last call.
void Music_StopAll();
// Keeps a tune out of the next Music_StopAll.
void Music_BatchExempt(const char *tune);
bool Music_Playing(const char *tune);
// Ends a tune tics from now (0: no end set).
void Music_DelayEnd(const char *tune, uint32_t tics);
// The end delay last set for a tune.
uint32_t Music_EndDelay(const char *tune);
// The song assigned to a tune, "" for none.
const char *Music_Song(const char *tune);
// The song position a tune was last moved to.
uint32_t Music_Position(const char *tune);
void Music_ResetLevelVolume();
// Forgets every tune (tests).
void Music_Reset();

// Advances the music by one frame (fades, batches).
void Music_Tick();

// Sets up the tunes.
void Music_Init();
// Starts a tune.
void Music_Play(const char *tune);
// The level music's volume in percent.
void Music_LevelVolume(int32_t volume);
