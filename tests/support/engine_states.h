// Engine states a test enters through the engine's own way in, where the full
// way (a window, a driver, a new game) is more than the test is about. The
// engine's reset (yrvo::test::ResetEngine) leaves each of them.
#pragma once

#include <cstdint>
#include <functional>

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
// The program marked a dedicated server, as start-up marks it for
// "-dedicated": no screen, no drawing.
void UseDedicatedServer();
// The round's map and Encore flag as a new game sets them (G_InitNew),
// without loading the level.
void UseRound(int16_t map, bool encore);
// Runs calls while a screen wipe is under way, as the wipe loop holds
// WipeInAction around its frames.
void DuringAWipe(const std::function<void()> &calls);
// The wipe frame's values as the wipe loop sets them before it draws a frame:
// the slot, the mask type and frame, reverse and the Encore swizzle.
void UseWipeFrame(uint8_t slot, uint8_t type, uint8_t frame, bool reverse, int32_t swizzle);
// The frame's length in tics (16.16) as the main loop sets it before it draws
// (renderdeltatics).
void UseFrameTics(int32_t deltatics);
// A frame drawn after a mode or renderer change: the display has taken the
// new sizes in and clears vid.rebuild, as D_Display does.
void DrawnAfterModeChange();
// The game state as the display leaves it: once the wipe into it has ended
// (wipegamestate the same) or, with wiped false, while it waits for one.
void UseDisplayedGamestate(int32_t state, bool wiped);
// Whether the frame being drawn follows a new game tic, as the main loop sets
// it before it draws (renderisnewtic).
void UseNewRenderTic(bool newtic);
} // namespace yrvo::test
