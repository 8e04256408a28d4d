// The program's frame on the current device (hwr2/i_video_common.cpp): the
// bracket of every displayed frame, the software screen's hand-over and the
// screen wipe. The layers below the presenter reach these through
// display_hooks (sdl/i_video.h). This header includes nothing, so that its
// callers take in none of the presenter.
#pragma once

// Starts presenting frames.
void I_StartDisplayUpdate();
// Ends a frame and presents it.
void I_FinishUpdate();
// Hands the software screen buffer to the presenter.
void VID_DisplaySoftwareScreen();
// The wipe: copies the frame drawn so far into the wipe's start or end
// texture and presents it (after an end capture, the start capture is shown
// again); draws the wipe frame of g_wipe* from the two captures (swapped when
// reversed). Nothing without a device or a frame.
void SCR_CaptureWipeScreen(bool endscreen);
void SCR_DrawWipe(bool reverse);
