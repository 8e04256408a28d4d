// Floor movers and elevators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/m_fixed.h"

struct line_t;

// Kinds of EV_DoFloor and EV_DoElevator that the level code starts.
enum : int32_t
{
	raiseFloorToNearestFast = 0, // EV_DoFloor kind 0
	elevateDown = 1,             // EV_DoElevator kind 1
};

void EV_DoFloor(int16_t tag, line_t *line, int32_t kind);
void EV_DoElevator(int16_t tag, line_t *line, int32_t kind);
void EV_DoMoveFloorByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat);
void EV_DoInstantMoveFloorByHeight(int16_t tag, fixed16_t height, int32_t flat);
void EV_DoMoveFloorByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant);
void EV_DoCrushFloorOnce(int16_t tag, fixed16_t speed);
void EV_DoContinuousElevator(int16_t tag, fixed16_t speed, int32_t initialdelay, int32_t delay, bool up);

// Stand-in record shared by the floor and ceiling starters: one entry per
// call, its name and arguments.
struct moverstandin_t
{
	struct Call
	{
		std::string name;
		std::vector<int64_t> values;
	};
	std::vector<Call> calls;
};
extern moverstandin_t moverstandin;
