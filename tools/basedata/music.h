// The music of the base data set: MAP01's looping track, synthesised and
// encoded as Ogg Vorbis for music.pk3.
#pragma once

#include "fixtures/archive_builder.h"

namespace basedata
{

inline constexpr const char *kMap01Song = "RINGRC";
inline constexpr long kMusicRate = 44100;
inline constexpr unsigned kMap01LoopMs = 8000;

// The track's interleaved stereo samples: 60 seconds at 44100 Hz, a four-bar
// lead-in and a part that loops back to its start.
std::vector<float> Map01Track();
// The track encoded, with its loop point as a LOOPMS comment.
yrvo::fixtures::Bytes Map01Song();

} // namespace basedata
