// Screenshots and movie recording: the requests and the writers the
// presenter hands each captured frame to.
#pragma once

#include <cstdint>
#include <vector>

// A screenshot is asked for ("screenshot"); the next captured frame is written.
extern bool takescreenshot;
// The movie being recorded: 0 none, 1 animated PNG, 2 GIF, 3 screenshot series, 4 WebM.
extern int32_t moviemode;

// Hands the presenter's capture its writers and their flags (capture_hooks).
void M_InstallCaptureHooks();
// Ask the writers for the next captured frame(s).
void M_ScreenShot();
void M_StartMovie(int32_t kind);
void M_StopMovie();
// Write a captured frame: width x height packed RGB rows, top row first.
void M_DoScreenShot(uint32_t width, uint32_t height, const uint8_t *rgb);
void M_SaveFrame(uint32_t width, uint32_t height, const uint8_t *rgb);
// No request pending, no movie, nothing written.
void M_ResetCapture();

// The frames the writers got, in order (kept until the writers are real).
struct capturedframe_t
{
	bool screenshot; // else a movie frame
	uint32_t width, height;
	std::vector<uint8_t> rgb;
};
const std::vector<capturedframe_t> &M_CapturedFrames();
