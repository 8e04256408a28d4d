// The music of the base data set: MAP01's looping track and the shorter
// songs of the title, the other courses and the battle arena, synthesised and
// encoded as Ogg Vorbis for music.pk3.
#pragma once

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

namespace basedata
{

inline constexpr const char *kMap01Song = "RINGRC";
// The title tune's song ("_title"): its lump is O__TITLE.
inline constexpr const char *kTitleSong = "_TITLE";
inline constexpr long kMusicRate = 44100;
inline constexpr unsigned kMap01LoopMs = 8000;

// The track's interleaved stereo samples: 60 seconds at 44100 Hz, a four-bar
// lead-in and a part that loops back to its start.
std::vector<float> Map01Track();
// The track encoded, with its loop point as a LOOPMS comment.
yrvo::fixtures::Bytes Map01Song();

// A song after MAP01's: its lump name without the "O_" (data/music/MUSICDEF
// names it) and its Ogg Vorbis bytes, which loop back to the end of their
// lead-in (a LOOPMS comment).
struct GeneratedSong
{
	std::string lump;
	yrvo::fixtures::Bytes ogg;
};
// The title's song first, then one song for each course of the first cup
// and one for the battle arena, in that order.
std::vector<GeneratedSong> GeneratedSongs();

} // namespace basedata
