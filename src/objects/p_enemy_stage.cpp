// The state actions of the sealed-star scenery and the versus boss's blobs: a candle built with its flame and six
// sides, a hologram's flickering translucency, a chain spawner shattering into two pieces, and the blob's sprite and
// landing repeat. None of these may be replaced by a script.
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "objects/p_enemy_local.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"

namespace
{

constexpr randclass_t kSceneryStream = 0, kShockStream = 3;
constexpr fixed16_t kShockChance = 1309;
constexpr uint32_t kShockFrame = 7;

mobj_t *Spawn(mobj_t *from, fixed16_t dx, fixed16_t dy, fixed16_t dz, mobjtype_t type)
{
	mobj_t *mo = P_SpawnMobjFromMobj(from, dx, dy, dz, type);
	if (!mo || P_MobjWasRemoved(mo))
		return nullptr;
	mo->destscale = FRACUNIT;
	P_SetScale(mo, FRACUNIT);
	return mo;
}

} // namespace

void A_BlendEyeBlubboHack(mobj_t *actor)
{
	const int32_t locvar1 = var1, locvar2 = var2;
	if (P_MobjWasRemoved(actor))
		return;
	// The sprite is taken from movedir again on each run, so a state change can't leave a blob
	// with another picture.
	actor->sprite = actor->movedir;
	if (locvar1 != 0 && !(actor->frame & FF_ANIMATE))
	{
		int32_t count = actor->extravalue2;
		// A count that is 0 or above var1 starts afresh. With var1 at 2 the first run stores 1 and
		// jumps to var2, the second stores 0 and goes on. With var1 at 1 no jump is made.
		if (count == 0 || count > locvar1)
			count = locvar1;
		actor->extravalue2 = static_cast<int32_t>(static_cast<uint32_t>(count) - 1u);
		if (count >= 2 && !P_ActionSetState("A_BlendEyeBlubboHack", actor, locvar2))
			return;
	}
	if (P_MobjWasRemoved(actor))
		return;
	// The random number is drawn last, so kShockStream moves on only for an SPR_BLBC blob in the
	// shock state. The chance is 1309 in 65536, about 2 percent.
	if (actor->movedir == SPR_BLBC && actor->state == &states[S_BLENDEYE_BLUBBO_SHOCK] &&
		P_RandomFixed(kShockStream) <= kShockChance)
		actor->frame = (actor->frame & ~FF_FRAMEMASK) | kShockFrame;
}

void A_MakeSSCandle(mobj_t *actor)
{
	if (P_MobjWasRemoved(actor))
		return;
	if (mobj_t *flame = Spawn(actor, 0, 0, 1024 * FRACUNIT, MT_SSCANDLE_FLAME))
		P_SetTarget2(&actor->tracer, flame);
	// The 96 units grow with the actor and the 3.5 units do not: at scale 1 the sides stand 99.5
	// units out.
	const fixed16_t radius = FixedMul(96 * FRACUNIT, actor->scale) + 7 * FRACUNIT / 2;
	for (int32_t i = 0; i < 6; i++)
	{
		const binangle_t at = static_cast<binangle_t>(i) * (ANGLE_180 / 3);
		mobj_t *side = P_SpawnMobj(actor->x + FixedMul(radius, behave::Cos(at)),
			actor->y + FixedMul(radius, behave::Sin(at)), actor->z, MT_SSCANDLE_SIDE);
		if (!side || P_MobjWasRemoved(side))
			continue;
		// A quarter turn from the outward direction lays the side along the ring; at 60 degrees
		// out it faces 150.
		side->angle = at + ANGLE_90;
		side->destscale = FRACUNIT;
		P_SetScale(side, FRACUNIT);
	}
}

void A_HologramRandomTranslucency(mobj_t *actor)
{
	if (P_MobjWasRemoved(actor))
		return;
	const uint32_t level = static_cast<uint32_t>(P_RandomRange(kSceneryStream, 0, 10));
	// The old translucency bits must be cleared first, or the new level would be merged with them.
	actor->frame = (actor->frame & ~FF_TRANSMASK) | (level << FF_TRANSSHIFT);
}

void A_SSChainShatter(mobj_t *actor)
{
	if (P_MobjWasRemoved(actor))
		return;
	const binangle_t a = static_cast<binangle_t>(P_RandomKey(kSceneryStream, 360)) * ANG1;
	actor->scale *= 4;
	// The two pieces leave in opposite directions: with a at 30 degrees, one goes toward 30 and
	// the other toward 210.
	for (binangle_t turn : {binangle_t{0}, ANGLE_180})
	{
		mobj_t *piece = P_SpawnMobjFromMobj(actor, 0, 0, 0, MT_SSCHAIN);
		if (!piece || P_MobjWasRemoved(piece))
			continue;
		P_InstaThrust(piece, a + turn, 20 * mapobjectscale);
		piece->momz = 10 * mapobjectscale * P_MobjFlip(piece);
	}
	behave::Sound(nullptr, sfx_chcrun);
	actor->fuse = 1;
}
