// Screenshots and movie recording: the requests, the modes and the writers
// the presenter hands each captured frame to.
#pragma once

#include <cstdint>

// A screenshot is asked for ("screenshot"); the next captured frame is written.
extern bool takescreenshot;
// The movie being recorded: 0 none, 1 animated PNG, 2 GIF, 3 screenshot series, 4 WebM.
extern int32_t moviemode;

// Hands the presenter's capture its writers and their flags (capture_hooks),
// and the legacy renderer its screenshot writer (hwr_hooks).
void M_InstallCaptureHooks();
// "screenshot", "startmovie", "startlossless" and "stopmovie".
void M_RegisterMediaCommands();

void M_ScreenShot();
// Starts a mode (nothing while one runs); ends the running one.
void M_StartMovie(int32_t mode);
void M_StopMovie();
// Once a tic: the screenshot, video and lossless buttons of local player 1.
void M_ScreenshotTicker();
// Write a captured frame: width x height packed RGB rows, top row first.
void M_DoScreenShot(uint32_t width, uint32_t height, const uint8_t *rgb);
void M_SaveFrame(uint32_t width, uint32_t height, const uint8_t *rgb);
// The legacy renderer's path: its frame read back by the writers themselves.
void M_LegacySaveFrame();
void M_DoLegacyGLScreenShot();
// After each frame the legacy renderer presents: M_LegacySaveFrame while a
// movie mode is on, then M_DoLegacyGLScreenShot when a screenshot is due.
void M_SaveLegacyFrame();

// The first free "quelvarineNNNN.EXT" in the folder (EXT of at most 4
// characters), searched on the assumption that used slots run from 0000 up;
// null when all 10000 are used. The text stays valid until the next call.
const char *Newsnapshotfile(const char *folder, const char *extension);
// One PNG file: RGB rows (palette null) or palette indices with 256 RGB
// triples; the screenshot's text chunks. False (and no file) on any failure.
bool M_SavePNG(const char *path, const void *data, int width, int height, const uint8_t *palette);

// No request pending, no movie (an open file is finished), gates open.
void M_ResetCapture();
