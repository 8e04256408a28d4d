#include "audio/music.h"

std::vector<std::string> music_stop_calls;

// Stand-in: the real one stops the tune in the table of named tunes.
void Music_Stop(const char *tune)
{
	music_stop_calls.emplace_back(tune);
}
