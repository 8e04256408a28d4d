// The lossless movie mode "aPNG": one animated PNG in the public APNG form,
// one RGB frame per game tic, written as the frames come and finished with
// its real frame count when the mode stops.
#pragma once

#include <cstdint>

// Creates the file for frames of vid's size (at the base scale with
// "apng_downscale"); false when it cannot be created.
bool APNG_open(const char *path);
// Appends one frame of packed RGB rows; nothing when no file is open.
void APNG_frame_rgb24(uint32_t width, uint32_t height, const uint8_t *rgb);
// Finishes the file; false when none was open.
bool APNG_close();
// The frames written to the open file (or the last one).
uint32_t APNG_frames();
// Finishes an open file and forgets the frames of the last one.
void APNG_Reset();
