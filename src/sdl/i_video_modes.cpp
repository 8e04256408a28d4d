// The table of video modes and the commands that list and choose them, and
// the record of the mode shown.
#include "sdl/i_video_modes.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "sdl/i_video.h"
#include "sdl/sdlmain.h"

// clang-format off
const int32_t windowedModes[MAXWINMODES][2] = {
	{1920, 1200}, {1920, 1080}, {1680, 1050}, {1600, 1200}, {1600, 900}, {1366, 768},
	{1440, 900}, {1280, 1024}, {1280, 960}, {1280, 800}, {1280, 720}, {1152, 864},
	{1024, 768}, {800, 600}, {640, 480}, {640, 400}, {320, 240}, {320, 200},
};
// clang-format on

viddef_t vid;
int32_t setmodeneeded = 0;
uint8_t setrenderneeded = 0;

void VID_ResetRequests()
{
	// Both requests hold their wanted value directly, so 0 has to stay free to mean that nothing
	// is pending.
	setmodeneeded = 0;
	setrenderneeded = 0;
}

void VID_ResetRecord()
{
	// Freed before the assignment below overwrites the pointer. The buffer must come from malloc
	// or its kin; a null pointer is accepted, so resetting twice in a row works.
	std::free(vid.screenbuf);
	vid = viddef_t{};
}

void VID_BlitLinearScreen(const uint8_t *src, uint8_t *dest, size_t width, size_t height, size_t srcrowbytes,
	size_t destrowbytes)
{
	// With no padding on either side the rows lie end to end, and one copy covers the whole
	// picture.
	if (width == srcrowbytes && width == destrowbytes)
	{
		std::memcpy(dest, src, width * height);
		return;
	}
	// Padding is stepped over, not copied: with width 320 and destrowbytes 384, row 2 lands at
	// byte 768 and bytes 320 to 383 of a row keep their old content.
	for (size_t row = 0; row < height; row++)
		std::memcpy(dest + row * destrowbytes, src + row * srcrowbytes, width);
}

int32_t VID_NumModes()
{
	return MAXWINMODES;
}

const char *VID_GetModeName(int32_t modenum)
{
	// One slot per mode, so every name handed out stays valid.
	static char vidModeName[MAXWINMODES][32];
	// This is the number VID_GetModeForSize gives for a size outside the table, so its result can
	// be passed straight in.
	if (modenum == -1)
		return "Fallback";
	// Callers must be ready for null here, since other numbers outside the table have no name.
	if (modenum < 0 || modenum >= MAXWINMODES)
		return nullptr;
	std::snprintf(vidModeName[modenum], sizeof vidModeName[modenum], "%dx%d", windowedModes[modenum][0],
		windowedModes[modenum][1]);
	return vidModeName[modenum];
}

int32_t VID_GetModeForSize(int32_t width, int32_t height)
{
	for (int32_t mode = 0; mode < MAXWINMODES; mode++)
		if (windowedModes[mode][0] == width && windowedModes[mode][1] == height)
			return mode;
	return -1;
}

int32_t VID_GetNearestModeForSize(int32_t width, int32_t height)
{
	int32_t nearest = 0;
	int64_t best = INT64_MAX;
	for (int32_t mode = 0; mode < MAXWINMODES; mode++)
	{
		// Widened to 64 bits before subtracting, so that an extreme requested size can't overflow
		// the difference.
		const int64_t dw = windowedModes[mode][0] - static_cast<int64_t>(width);
		const int64_t dh = windowedModes[mode][1] - static_cast<int64_t>(height);
		// Compares squared distances; a tie keeps the lower mode number. For 1000x700, mode 12
		// (1024x768) scores 24*24 + 68*68 = 5200 and wins over 800x600 with 50000.
		if (dw * dw + dh * dh < best)
		{
			best = dw * dw + dh * dh;
			nearest = mode;
		}
	}
	return nearest;
}

void VID_PrepareModeList()
{
	allow_fullscreen = 1;
}

void VID_Command_NumModes_f()
{
	CONS_Printf("%d video mode(s) available(s)\n", VID_NumModes());
}

void VID_Command_ModeList_f()
{
	CONS_Printf("NOTE: Under SDL2, all modes are supported on all platforms.\n");
	CONS_Printf("Under opengl, fullscreen only supports native desktop resolution.\n");
	CONS_Printf("Under software, the mode is stretched up to desktop resolution.\n");
	for (int32_t mode = 0; mode < MAXWINMODES; mode++)
		CONS_Printf("%2d: %dx%d\n", mode, windowedModes[mode][0], windowedModes[mode][1]);
}

void VID_Command_Mode_f()
{
	// The count includes the command's own name, so 2 means exactly one argument.
	if (COM_Argc() != 2)
	{
		CONS_Printf("vid_mode <modenum> : set video mode, current video mode %i\n", vid.mode);
		return;
	}
	// Text that is not a number reads as 0; huge numbers saturate.
	long number = std::strtol(COM_Argv(1), nullptr, 10);
	// Without the clamp, a 64-bit long such as 4294967297 would be cut down to 1 and pick a real
	// mode.
	int32_t modenum = static_cast<int32_t>(std::clamp<long>(number, INT32_MIN + 1, INT32_MAX));
	// A valid number is stored one higher: mode 0 becomes request 1.
	if (modenum < 0 || modenum >= VID_NumModes())
		CONS_Printf("Video mode not present\n");
	else
		setmodeneeded = modenum + 1;
}

// "vid_info" prints nothing on this platform: "vid_modelist" and "vid_mode"
// show the modes and the current one.
void VID_Command_Info_f() {}
