// The sealed-star scenery that moves on its own: the bobbing candle carrying its flame, the chain pieces a
// shattered spawner throws, spinning until they come to rest, the spinning coins and goblets, and the holograms'
// fading in and out, and the mace's trail of after-images.
#include <algorithm>

#include "info/info.h"
#include "render/r_things.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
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

namespace
{

// Counts the animation's interval down; at its end the frame number steps on through frames frames.
void Animate(mobj_t *mo, uint32_t frames)
{
	if (mo->extravalue2-- > 1)
		return;
	mo->extravalue2 = mo->extravalue1;
	const uint32_t next = ((mo->frame & FF_FRAMEMASK) + 1) % frames;
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | next;
}

} // namespace

void Obj_SSCoinMobjThink(mobj_t *coin)
{
	Animate(coin, 4);
}

void Obj_SSGobletMobjThink(mobj_t *goblet)
{
	Animate(goblet, 8);
	goblet->angle += static_cast<binangle_t>(goblet->movedir);
}

void Obj_SSHologramMobjFuse(mobj_t *hologram)
{
	const int32_t level = static_cast<int32_t>((hologram->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	if (level >= 10)
		hologram->threshold = -1;
	else if (level == 0)
		hologram->threshold = 1;
	const int32_t next = std::clamp(level + hologram->threshold, 0, 15);
	hologram->frame = (hologram->frame & ~FF_TRANSMASK) | (static_cast<uint32_t>(next) << FF_TRANSSHIFT);
	hologram->fuse = next > 9 ? 24 : hologram->reactiontime;
}

void Obj_SLSTMaceMobjThink(mobj_t *mace)
{
	if (leveltime & 1)
		return;
	var1 = 9;
	var2 = 0;
	A_GhostMe(mace);
}
