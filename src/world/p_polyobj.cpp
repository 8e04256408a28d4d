#include "world/p_polyobj.h"

#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"

namespace
{

void BoxOf(const mobj_t *mo, fixed16_t box[4])
{
	box[BOXTOP] = mo->y + mo->radius;
	box[BOXBOTTOM] = mo->y - mo->radius;
	box[BOXLEFT] = mo->x - mo->radius;
	box[BOXRIGHT] = mo->x + mo->radius;
}

} // namespace

bool P_MobjTouchingPolyobj(const polyobj_t *po, const mobj_t *mo)
{
	fixed16_t box[4];
	BoxOf(mo, box);
	for (std::size_t i = 0; i < po->numlines; i++)
		if (P_BoxOnLineSide(box, po->lines[i]) == -1)
			return true;
	return false;
}

bool P_MobjInsidePolyobj(const polyobj_t *po, const mobj_t *mo)
{
	fixed16_t box[4];
	BoxOf(mo, box);
	for (std::size_t i = 0; i < po->numlines; i++)
		if (P_BoxOnLineSide(box, po->lines[i]) == 0)
			return false;
	return true;
}
