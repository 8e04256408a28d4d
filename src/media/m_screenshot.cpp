#include "media/m_screenshot.h"

#include "core/calltrace.h"

#include "hwr2/screen_capture.h"

bool takescreenshot = false;
int32_t moviemode = 0;

namespace
{
std::vector<capturedframe_t> g_captured;

// The presenter's capture reads the frame back only while a writer wants it;
// the writers go in with the first request.
void InstallCaptureWriters()
{
	yrvo::hwr2::capture_hooks = {
		[] { return takescreenshot; },
		[] { return moviemode != 0; },
		M_DoScreenShot,
		M_SaveFrame,
	};
}

void Keep(bool screenshot, uint32_t width, uint32_t height, const uint8_t *rgb)
{
	g_captured.push_back({screenshot, width, height, {rgb, rgb + static_cast<std::size_t>(width) * height * 3}});
}
} // namespace

void M_ScreenShot()
{
	InstallCaptureWriters();
	takescreenshot = true;
}

// Stand-in: the real one starts the recorder of the kind; this one only marks the movie as recording.
void M_StartMovie(int32_t kind)
{
	CallTrace_Note("M_StartMovie", "%d", kind);
	InstallCaptureWriters();
	moviemode = kind;
}

// Stand-in: the real one finishes the recorder's file; this one only ends the recording.
void M_StopMovie()
{
	CallTrace_Note("M_StopMovie");
	moviemode = 0;
}

// Stand-in: the real one writes the frame as a PNG in the screenshot folder; this one keeps the frame.
void M_DoScreenShot(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	takescreenshot = false;
	Keep(true, width, height, rgb);
}

// Stand-in: the real one hands the frame to the movie recorder; this one keeps the frame.
void M_SaveFrame(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	Keep(false, width, height, rgb);
}

void M_ResetCapture()
{
	takescreenshot = false;
	moviemode = 0;
	g_captured.clear();
	yrvo::hwr2::capture_hooks = {};
}

const std::vector<capturedframe_t> &M_CapturedFrames()
{
	return g_captured;
}
