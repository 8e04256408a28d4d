// Ceiling movers and crushers.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "world/p_floor.h"

struct line_t;

// Kinds of EV_DoCeiling that the level code starts.
enum : int32_t
{
	lowerToLowestFast = 1, // EV_DoCeiling kind 1
};

void EV_DoCeiling(int16_t tag, line_t *line, int32_t kind);
void EV_DoMoveCeilingByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat);
void EV_DoInstantMoveCeilingByHeight(int16_t tag, fixed16_t height, int32_t flat);
void EV_DoMoveCeilingByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant);
void EV_DoCrushCeilingOnce(int16_t tag, fixed16_t speed);
void EV_DoCrushBothOnce(int16_t tag, fixed16_t speed);
