// Movie recording.
#pragma once

#include <cstdint>

// Captures a movie frame while movie mode is on.
void M_LegacySaveFrame();
