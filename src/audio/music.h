// The named-tune layer: which tune plays, chosen each tic from named tunes.
#pragma once

#include <string>
#include <vector>

// Stops a named tune ("level", "position", ...).
void Music_Stop(const char *tune);
// Stand-in record: the tunes Music_Stop was asked to stop.
extern std::vector<std::string> music_stop_calls;
