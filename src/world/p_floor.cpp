#include "world/p_floor.h"

moverstandin_t moverstandin;

namespace
{

void Record(const char *name, std::vector<int64_t> values)
{
	moverstandin.calls.push_back({name, std::move(values)});
}

} // namespace

// Stand-in: the real starters create floor movers on every free sector of the
// tag; until movers exist they record their calls.
void EV_DoFloor(int16_t tag, line_t *, int32_t kind)
{
	Record("EV_DoFloor", {tag, kind});
}
void EV_DoElevator(int16_t tag, line_t *, int32_t kind)
{
	Record("EV_DoElevator", {tag, kind});
}
void EV_DoMoveFloorByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat)
{
	Record("EV_DoMoveFloorByHeight", {tag, height, speed, completiontag, flat});
}
void EV_DoInstantMoveFloorByHeight(int16_t tag, fixed16_t height, int32_t flat)
{
	Record("EV_DoInstantMoveFloorByHeight", {tag, height, flat});
}
void EV_DoMoveFloorByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant)
{
	Record("EV_DoMoveFloorByDistance", {tag, distance, speed, instant});
}
void EV_DoCrushFloorOnce(int16_t tag, fixed16_t speed)
{
	Record("EV_DoCrushFloorOnce", {tag, speed});
}
void EV_DoContinuousElevator(int16_t tag, fixed16_t speed, int32_t initialdelay, int32_t delay, bool up)
{
	Record("EV_DoContinuousElevator", {tag, speed, initialdelay, delay, up});
}
