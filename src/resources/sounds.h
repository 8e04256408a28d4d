// The sound-effect table: built-in effects, then free slots that definition
// files, scripts and character skins claim.
#pragma once

#include <cstdint>

#include "info/sfx_numbers.h"

constexpr int32_t NUMSFX = 11396;
constexpr int32_t sfx_None = 0;
constexpr int32_t sfx_freeslot0 = 1381;      // first slot claimed in order
constexpr int32_t sfx_skinsoundslot0 = 2981; // first slot for character sounds
constexpr int32_t NUMSFXFREESLOTS = NUMSFX - sfx_freeslot0;
constexpr int32_t SFX_CAPTION_LENGTH = 32;

struct sfxinfo_t
{
	const char *name; // at most 6 characters; none for an unused built-in row
	int32_t singular;
	int32_t priority; // 0 in a free slot: unclaimed
	int32_t flags;
	int32_t volume;
	void *data;
	uint64_t length;
	int32_t skinsound;
	int32_t usefulness;
	int32_t lumpnum;
	char caption[SFX_CAPTION_LENGTH];
};

extern sfxinfo_t S_sfx[NUMSFX];
// The next slot handed out in order; only grows.
extern int32_t sfxfree;

// Names and resets every free slot.
void S_InitRuntimeSounds();
// The built-in rows as compiled and every free slot reset: no definition has
// changed a sound.
void S_ResetSounds();
// Claims a slot named name (cut to 6 characters): the next one in order, or,
// for a character sound, the first character slot nobody holds. Returns
// sfx_None when no slot is left.
int32_t S_TryAddSoundFx(const char *name, bool singular, int32_t flags, bool skinsound);
// The same; running out of slots is a fatal error.
int32_t S_AddSoundFx(const char *name, bool singular, int32_t flags, bool skinsound);
// The lump of a row's sound: "ds" and the name, else the name itself, else
// "dsthok"; -1 when none of them exists.
int32_t S_GetSfxLumpNum(const sfxinfo_t *sfx);
// The first row from 1 named name, ignoring case; sfx_None when none is.
int32_t S_FindSfx(const char *name);
// Releases a claimed free slot; built-in rows and unclaimed slots stay as they are.
void S_RemoveSoundFx(int32_t sfx);
