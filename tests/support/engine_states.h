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
} // namespace yrvo::test
