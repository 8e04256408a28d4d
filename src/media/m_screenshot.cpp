#include "media/m_screenshot.h"

#include "core/calltrace.h"

#include "hwr2/screen_capture.h"

bool takescreenshot = false;
int32_t moviemode = 0;

namespace
{
std::vector<capturedframe_t> g_captured;

void Keep(bool screenshot, uint32_t width, uint32_t height, const uint8_t *rgb)
{
	g_captured.push_back({screenshot, width, height, {rgb, rgb + static_cast<std::size_t>(width) * height * 3}});
}
} // namespace

// The presenter's capture reads the frame back only while a writer wants it.
void M_InstallCaptureHooks()
{
	yrvo::hwr2::capture_hooks = {
		[] { return takescreenshot; },
		[] { return moviemode != 0; },
		M_DoScreenShot,
		M_SaveFrame,
	};
}

void M_ScreenShot()
{
	takescreenshot = true;
}

// Stand-in (media): marks the movie as recording; the real one starts the recorder of the kind.
void M_StartMovie(int32_t kind)
{
	CallTrace_Note("M_StartMovie", "%d", kind);
	moviemode = kind;
}

// Stand-in (media): ends the recording; the real one finishes the recorder's file.
void M_StopMovie()
{
	CallTrace_Note("M_StopMovie");
	moviemode = 0;
}

// Stand-in (media): keeps the frame; the real one writes the frame as a PNG in the screenshot folder.
void M_DoScreenShot(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	takescreenshot = false;
	Keep(true, width, height, rgb);
}

// Stand-in (media): keeps the frame; the real one hands the frame to the movie recorder.
void M_SaveFrame(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	Keep(false, width, height, rgb);
}

void M_ResetCapture()
{
	takescreenshot = false;
	moviemode = 0;
	g_captured.clear();
}

const std::vector<capturedframe_t> &M_CapturedFrames()
{
	return g_captured;
}
