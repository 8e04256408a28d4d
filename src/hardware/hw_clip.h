// The angle clipper of the legacy renderer's level walk: the view angles
// already hidden, as sorted ranges that merge when they touch.
#pragma once

#include <cstdint>
#include <vector>

#include "math/tables.h"

// One hidden range of angles, start <= end.
struct glcliprange_t
{
	binangle_t start, end;
};

// Empties the list (its room is kept for the next pass).
void gld_clipper_Clear();
// Hides start to end, across angle 0 when start > end.
void gld_clipper_SafeAddClipRange(binangle_t start, binangle_t end);
// Hides one range with start <= end.
void gld_clipper_AddClipRange(binangle_t start, binangle_t end);
// 1 when some angle from start to end (across 0 when start > end) is still visible.
int32_t gld_clipper_SafeCheckRange(binangle_t start, binangle_t end);
// The hidden ranges in order.
const std::vector<glcliprange_t> &gld_clipper_Ranges();
// Half the horizontal angle a pass keeps visible at a vertical aim, for a
// field of view in degrees; 0xFFFFFFFF clips nothing outside.
binangle_t gld_FrustumAngleFor(float fovdegrees, int32_t aiming);
// The same with the field of view of the view being drawn.
binangle_t gld_FrustumAngle(int32_t aiming);
// The list empty and its room given back, as at start-up.
void HWR_ResetClipper();
