// The sealed-star scenery that moves on its own: the bobbing candle carrying its flame, and the chain pieces a
// shattered spawner throws, spinning until they come to rest.
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_user.h"

void Obj_SSCandleMobjThink(mobj_t *candle)
{
	candle->extravalue1 = (candle->extravalue1 + 3) % 360;
	candle->z += behave::Sin(static_cast<binangle_t>(candle->extravalue1) * ANG1) / 4;
	if (mobj_t *flame = candle->tracer; !behave::Gone(flame))
		flame->z = candle->z + 256 * FRACUNIT;
}

void Obj_SSChainMobjThink(mobj_t *piece)
{
	piece->angle += ANGLE_22h;
	if (piece->momx == 0 && P_IsObjectOnGround(piece))
		P_RemoveMobj(piece);
}
