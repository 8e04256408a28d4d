#include "world/p_ceilng.h"

// Stand-in: the real starters create ceiling movers on every free sector of
// the tag; until movers exist they record their calls.
void EV_DoCeiling(int16_t tag, line_t *, int32_t kind)
{
	moverstandin.calls.push_back({"EV_DoCeiling", {tag, kind}});
}
void EV_DoMoveCeilingByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat)
{
	moverstandin.calls.push_back({"EV_DoMoveCeilingByHeight", {tag, height, speed, completiontag, flat}});
}
void EV_DoInstantMoveCeilingByHeight(int16_t tag, fixed16_t height, int32_t flat)
{
	moverstandin.calls.push_back({"EV_DoInstantMoveCeilingByHeight", {tag, height, flat}});
}
void EV_DoMoveCeilingByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant)
{
	moverstandin.calls.push_back({"EV_DoMoveCeilingByDistance", {tag, distance, speed, instant}});
}
void EV_DoCrushCeilingOnce(int16_t tag, fixed16_t speed)
{
	moverstandin.calls.push_back({"EV_DoCrushCeilingOnce", {tag, speed}});
}
void EV_DoCrushBothOnce(int16_t tag, fixed16_t speed)
{
	moverstandin.calls.push_back({"EV_DoCrushBothOnce", {tag, speed}});
}
