// The round-win camera: every view's camera swirls round the winner while the
// level stands still, then pans after it as the game goes on.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct camera_t;

// The one camera move of the level, in the order the network save keeps it.
struct endcam_t
{
	fixed16_t origin[3]; // the focus's x and y and the z of its head
	fixed16_t startDist, startHeight;
	fixed16_t endDist, endHeight;
	uint32_t swirlDuration;         // tics the level stands still
	fixed16_t startAngle, endAngle; // degrees
	mobj_t *panTarget;              // counted; followed after the swirl, not saved
	uint32_t panDuration;
	fixed16_t panSpeed;
	bool active;
	uint32_t begin; // leveltime at the start
};
extern endcam_t g_endcamera;

// Bytes of the move in the network save.
inline constexpr int32_t kEndCameraSaveSize = 53;

// Starts the swirl round focus from angle (the camera ending radius away) and
// the pan of panDuration tics at panSpeed after it.
void K_StartRoundWinCamera(mobj_t *focus, binangle_t angle, fixed16_t radius, uint32_t panDuration, fixed16_t panSpeed);
// Applies a move already described in g_endcamera from this tic on.
void K_CommitEndCamera();
// One tic of one view's camera along the move.
void K_MoveEndCamera(camera_t *camera);
// Lets go of a followed object that was removed.
void K_EndCameraGC();
// Back to no move, as at a level's start.
void K_ResetEndCamera();
