// The lossless movie mode "GIF": one animated GIF89a file, one frame per game
// tic, indexed against the game's palette, optionally at the base scale, with
// only the changed rectangle of each frame and delays by game or real time.
#pragma once

#include <cstdint>

// Creates the file with its header for frames of vid's size; false when it cannot.
bool GIF_open(const char *path);
// Appends the presented frame (packed RGB rows of vid's size; the sizes given
// are not used); the legacy renderer's frame is read back. False when the
// write failed: the file is then closed as it stands.
bool GIF_frame_rgb24(uint32_t width, uint32_t height, const uint8_t *rgb);
bool GIF_frame();
// Writes the trailer and closes the file; false when none was open.
bool GIF_close();
// The frames of the open file (or of the last one closed).
int32_t GIF_frames();
// Closes an open file and forgets the frames of the last one.
void GIF_Reset();

struct GifRect
{
	int32_t left, top, width, height;
};
// The bounds of what differs between two indexed screens of w x h; a single
// pixel at the corner when nothing does.
GifRect GIF_ChangedRect(const uint8_t *current, const uint8_t *previous, int32_t w, int32_t h);
