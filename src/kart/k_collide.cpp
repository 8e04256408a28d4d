#include "kart/k_collide.h"

#include "core/calltrace.h"
#include "playsim/p_mobj.h"

namespace
{
// Stand-ins (collisions): their shared note, a contact routine with the types of its two objects, in argument order.
void NotePair(const char *name, const mobj_t *a, const mobj_t *b)
{
	CallTrace_Note(name, "%d %d", a->type, b->type);
}
} // namespace

// Stand-ins (collisions): each notes its objects and answers the least (no punt, items let the check go on);
// the zuda model's contact routines (damage, punts, shields and the item collisions) come with the items.
void K_PvPTouchDamage(mobj_t *a, mobj_t *b)
{
	NotePair("K_PvPTouchDamage", a, b);
}

bool K_PuntCollide(mobj_t *hazard, mobj_t *player)
{
	NotePair("K_PuntCollide", hazard, player);
	return false;
}

bool K_BubbleShieldCanReflect(mobj_t *owner, mobj_t *other)
{
	NotePair("K_BubbleShieldCanReflect", owner, other);
	return false;
}

bool K_BubbleShieldReflect(mobj_t *owner, mobj_t *other)
{
	NotePair("K_BubbleShieldReflect", owner, other);
	return true;
}

bool K_BubbleShieldCollide(mobj_t *shield, mobj_t *other)
{
	NotePair("K_BubbleShieldCollide", shield, other);
	return true;
}

void K_InstaWhipCollide(mobj_t *whip, mobj_t *other)
{
	NotePair("K_InstaWhipCollide", whip, other);
}

#define ITEM_COLLIDE_STANDIN(name) \
	bool name(mobj_t *item, mobj_t *other) \
	{ \
		NotePair(#name, item, other); \
		return true; \
	}
ITEM_COLLIDE_STANDIN(K_BlzItemCollide)
ITEM_COLLIDE_STANDIN(K_DropTargetCollide)
ITEM_COLLIDE_STANDIN(K_BananaRuvazedCollide)
ITEM_COLLIDE_STANDIN(K_MineCollide)
ITEM_COLLIDE_STANDIN(K_LandMineCollide)
ITEM_COLLIDE_STANDIN(K_KitchenSinkCollide)
ITEM_COLLIDE_STANDIN(K_FallingRockCollide)
#undef ITEM_COLLIDE_STANDIN

// Stand-in (collisions): notes the call; the lightning shield's hit comes with the shield's objects.
void K_LightningShieldAttack(mobj_t *zuda, fixed16_t radius)
{
	CallTrace_Note("K_LightningShieldAttack", "%d %d", zuda ? zuda->type : -1, radius);
}
