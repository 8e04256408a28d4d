// Sound effects.
#pragma once

#include <cstdint>

// Sound-effect numbers used outside the sound module.
enum sfxenum_t : int32_t
{
	sfx_radio = 169,
};

// Starts an effect at full volume for the origin object (none: not positioned).
void S_StartSound(const void *origin, int32_t sound);
