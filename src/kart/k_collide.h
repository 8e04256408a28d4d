// The collisions of item objects and of karts with each other.
#pragma once

#include "math/m_fixed.h"

struct mobj_t;

// Damage between two touching karts.
void K_PvPTouchDamage(mobj_t *a, mobj_t *b);
// Punts a hazard away from a fast or strong player; true when handled.
bool K_PuntCollide(mobj_t *hazard, mobj_t *player);
// The bubble shield: whether it reflects the object; its reflection and its
// collision (true: the check goes on).
bool K_BubbleShieldCanReflect(mobj_t *owner, mobj_t *other);
bool K_BubbleShieldReflect(mobj_t *owner, mobj_t *other);
bool K_BubbleShieldCollide(mobj_t *shield, mobj_t *other);
// The insta-whip's hit on another object.
void K_InstaWhipCollide(mobj_t *whip, mobj_t *other);
// Item and hazard collisions, (item, other): true lets the check go on.
bool K_BlzItemCollide(mobj_t *item, mobj_t *other);
bool K_DropTargetCollide(mobj_t *item, mobj_t *other);
bool K_BananaRuvazedCollide(mobj_t *item, mobj_t *other);
bool K_MineCollide(mobj_t *item, mobj_t *other);
bool K_LandMineCollide(mobj_t *item, mobj_t *other);
bool K_KitchenSinkCollide(mobj_t *item, mobj_t *other);
bool K_FallingRockCollide(mobj_t *item, mobj_t *other);
// Hits everything within radius of the zuda.
void K_LightningShieldAttack(mobj_t *zuda, fixed16_t radius);
