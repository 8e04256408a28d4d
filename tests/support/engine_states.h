// Engine states a test enters through the engine's own way in, where the full
// way (a window, a driver, a new game) is more than the test is about. The
// engine's reset (yrvo::test::ResetEngine) leaves each of them.
#pragma once

#include <cstdint>

enum rendermode_t : int32_t;

namespace yrvo::test
{
// The split-screen count applied as a new game applies it: splitscreen, then
// SplitScreen_OnChange (r_splitscreen, the view sizes, the local players).
void UseSplitScreen(uint8_t splits);
// The renderer in use as a finished renderer switch leaves it, without
// opening a window or loading a driver: for callers that choose their path
// by the renderer in use.
void UseRenderMode(rendermode_t mode);
// The base archives counted as start-up counts them once their digests check
// out: archives numbered up to last are base archives (mainwads), later ones
// add-ons. Until then the game cannot be marked modified.
void CountBaseArchives(uint16_t last);
} // namespace yrvo::test
