// The effects that reached the channels of the test world's sound device.
#pragma once

#include <cstddef>

#include "support/sound_device.h"

using yrvo::test::SoundsStarted;

// How often the effect started without an origin (all players' exit cue is sound 342).
inline std::size_t NowhereSounds(int sfx)
{
	return yrvo::test::SoundStarts(sfx, nullptr);
}
