// Visplanes: the floor and ceiling spans of the view.
#pragma once

// Stand-in: the real one sets up the visplane pool; this one only notes the call.
void R_InitPlanes();
