// The main loop: the set-up before the first pass, then one pass after another.
#pragma once

[[noreturn]] void D_YRVOLoop();
void D_StartMainLoop();
// One pass: measures the due tics and runs them, draws a frame when one is
// worth drawing, keeps sound and scripts going and sleeps to the frame cap.
void D_MainLoopPass();
// The loop's measurements between passes as before the first pass.
void D_ResetLoop();
// One frame of the joining client's connection loop (see ticrunnerhooks_t::connection_frame).
bool D_ConnectionFrame(bool confirming);
