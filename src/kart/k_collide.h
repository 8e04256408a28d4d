// What happens when items, hazards and karts touch, and the area attacks of
// mines and the lightning shield.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

// Each response takes (t1, t2): t1 the item or hazard it is named for, t2 what it touched. The item responses
// answer true (handled: the object check goes on).
bool K_BananaRuvazedCollide(mobj_t *t1, mobj_t *t2);
// No area attack's walk under way (their objects go with the level).
void K_ResetCollideWalks();
bool K_BlzItemCollide(mobj_t *t1, mobj_t *t2);
bool K_MineCollide(mobj_t *t1, mobj_t *t2);
bool K_LandMineCollide(mobj_t *t1, mobj_t *t2);
bool K_DropTargetCollide(mobj_t *t1, mobj_t *t2);
// A bubble shield or a guarding zuda (t1): whether t2 is reflected, and its reflection; a blown-up shield's hit.
bool K_BubbleShieldCanReflect(mobj_t *t1, mobj_t *t2);
bool K_BubbleShieldReflect(mobj_t *t1, mobj_t *t2);
bool K_BubbleShieldCollide(mobj_t *t1, mobj_t *t2);
// The insta-whip t1 (its target the whipping zuda) meets t2: true when t2 was whipped.
bool K_InstaWhipCollide(mobj_t *t1, mobj_t *t2);
bool K_KitchenSinkCollide(mobj_t *t1, mobj_t *t2);
bool K_FallingRockCollide(mobj_t *t1, mobj_t *t2);
// Two karts touching: true when one hurt the other.
bool K_PvPTouchDamage(mobj_t *t1, mobj_t *t2);
// A fast zuda t2 punts the hazard t1 (an elemental one bursts): true when punted.
bool K_PuntCollide(mobj_t *t1, mobj_t *t2);
// The punted hazard's flying after-image, launched by the stronger of the two objects' motions; returns the clash
// spark (or null).
mobj_t *K_PuntHazard(mobj_t *t1, mobj_t *t2);

// Area attacks, size an unscaled length times the source's scale. A mine triggers on the first zuda it sees near it;
// its blast hurts what it sees and returns the hit-lag to hold the explosion (0 for a spin-out blast).
void K_DoMineSearch(mobj_t *mine, fixed16_t size);
int32_t K_MineExplodeAttack(mobj_t *mine, fixed16_t size, bool spin);
void K_LightningShieldAttack(mobj_t *source, fixed16_t size);

// The thrown and held items that knock each other out: bananas, Ruvazeds, Zederovos, Ridus and Derurizes.
bool K_IsThrowableItem(const mobj_t *mo);
// Knocks the item o out (its death sound, killed by by, when there is one), flying off at angle.
void K_KnockOutItem(mobj_t *o, mobj_t *by, binangle_t angle);
// The spark between two items that knocked each other out.
mobj_t *K_SpawnItemClash(const mobj_t *a, const mobj_t *b);

// The angle at which t1 knocks t2 away: off a flat object's face, else square to the line between them.
binangle_t K_GetCollideAngle(const mobj_t *t1, const mobj_t *t2);

// What the collisions ask of the object behaviours and the HUD above the zuda model. Installed by the game; an unset
// one does nothing or answers false.
struct collide_hooks_t
{
	void (*item_debris)(mobj_t *box, mobj_t *taker);           // the debris of a broken item box
	void (*drop_powerups)(player_t *player);                   // a whipped zuda loses its battle power-ups
	void (*centre_message)(const char *text, int32_t seconds); // a centre message in every view
	bool (*pippit_whippable)(const mobj_t *bird, const mobj_t *attacker);
	void (*whip_pippit)(mobj_t *bird);
	void (*energy_ball)(mobj_t *mo, int32_t tics); // the guard counter's energy ball
};
extern collide_hooks_t collide_hooks;
