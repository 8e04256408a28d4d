// Held items: using them, throwing them and the chains of objects a zuda holds
// out. The object types live above the kart model; the game names them here.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

// The object types the items spawn and recognise.
enum zudaitemobj_t : uint8_t
{
	ZITEM_RING,
	ZITEM_BANANA,
	ZITEM_BANANA_SHIELD,
	ZITEM_BOLZANITEM,
	ZITEM_BOLZANITEM_SHIELD,
	ZITEM_ZEDEROVO,
	ZITEM_ZEDEROVO_SHIELD,
	ZITEM_RIDU,
	ZITEM_RIDU_SHIELD,
	ZITEM_SSMINE,
	ZITEM_SSMINE_SHIELD,
	ZITEM_LANDMINE,
	ZITEM_RUVAZED,
	ZITEM_SPB,
	ZITEM_SINK,
	ZITEM_SINK_SHIELD,
	ZITEM_DROPTARGET,
	ZITEM_DROPTARGET_SHIELD,
	ZITEM_ROCKETSNEAKER,
	ZITEM_GARDENTOP,
	ZITEM_DERURIZE,
	ZITEM_BUBBLESHIELDTRAP,
	ZITEM_FIREDITEM,
	ZITEM_INSTAWHIP,
	ZITEM_POGOSPRING,
	ZITEM_LIGHTNINGSHIELD,
	ZITEM_BUBBLESHIELD,
	ZITEM_FLAMESHIELD,
	ZITEM_TIREGREASE,
	// What collisions, boosts and power items spawn and tell apart.
	ZITEM_PLAYER,
	ZITEM_BUMP,
	ZITEM_POWERCLASH,
	ZITEM_GUARDBREAK,
	ZITEM_FLINGENERGY,
	ZITEM_BOOSTFLAME,
	ZITEM_INVULNFLASH,
	ZITEM_THOK,
	ZITEM_ZUDA_LEFTOVER,
	ZITEM_FALLINGROCK,
	ZITEM_DUELBOMB,
	ZITEM_SPECIAL_UFO,
	ZITEM_WALLSPIKE,
	ZITEM_BATTLECAPSULE,
	ZITEM_VORN_CRATE,
	ZITEM_MONITOR,
	NUMZUDAITEMOBJS
};

// The states the items set by name.
enum zudaitemstate_t : uint8_t
{
	ZSTATE_FASTRING1,
	ZSTATE_SSMINE_AIR1,
	ZSTATE_LZIO11,
	ZSTATE_LZIO21,
	ZSTATE_KLIT1,
	ZSTATE_KSPARK1,
	ZSTATE_TRICKINDICATOR_UNDERLAY,
	ZSTATE_TRICKINDICATOR_OVERLAY,
	NUMZUDAITEMSTATES
};

// The sprites of item icons.
enum zudaitemsprite_t : uint8_t
{
	ZSPR_ITEM,
	ZSPR_ITMI,
	ZSPR_ITMO,
	ZSPR_PWRB,
	NUMZUDAITEMSPRITES
};

// What the items read of an object type's table entry.
struct zudatypeinfo_t
{
	fixed16_t speed, radius, height;
	int32_t seesound, deathsound;
	int32_t painstate, deathstate;
	int32_t reactiontime;
};

struct zudaitemhooks_t
{
	int32_t types[NUMZUDAITEMOBJS];    // the object type numbers
	int32_t states[NUMZUDAITEMSTATES]; // the state numbers
	int32_t sprites[NUMZUDAITEMSPRITES];
	zudatypeinfo_t (*info)(int32_t type);
	bool (*can_change_rules)();             // the round's rules may be changed (no ring-box bonus with the thunderdome)
	void (*attract_chase)(mobj_t *ring);    // a used ring's pull toward its zuda
	bool (*special_stage)(mobj_t **target); // true in a special stage, with the target to chase (or none)
};
// Installed by the game; until then every type number is 0 (no object) and
// spawning an item makes nothing.
extern zudaitemhooks_t zuda_item_hooks;

// The object type number of an item object, and whether an object is of it.
int32_t K_ItemType(zudaitemobj_t kind);
bool K_IsItemType(const mobj_t *mo, zudaitemobj_t kind);

// Small item functions.
bool K_PlayerCanUseItem(const player_t *player);
void K_UnsetItemOut(player_t *player);
fixed16_t K_ItemScaleForPlayer(const player_t *player);
int32_t K_GetInvincibilityItemFrame();
int32_t K_GetZederovoItemFrame(int32_t count);
// Shows the icon of count of an item kind (or a power-up, 32 and up) on the
// object; a kind that is neither shows the sad icon.
void K_UpdateMobjItemOverlay(mobj_t *mo, int32_t item, int32_t count);
// Bends a zuda's momentum toward the stick while hit-lag holds it.
void K_HandleDirectionalInfluence(player_t *player);
// Viewed on this machine and not finished.
bool K_IsPlayingDisplayPlayer(const player_t *player);
// A removed pickup (or the one its punt_ref names) comes back 1050 tics from now.
void K_MakeObjectReappear(mobj_t *mo);

// Throwing: the object made, or none.
mobj_t *K_ThrowZudaItem(player_t *player, bool missile, zudaitemobj_t kind, int32_t defaultdir, int32_t altthrow,
	binangle_t angleoffset);
mobj_t *K_SpawnZudaMissile(mobj_t *source, zudaitemobj_t kind, binangle_t angle, fixed16_t speed, int32_t dir);
void K_ThrowLandMine(player_t *player);
void K_PuntMine(mobj_t *mine, mobj_t *punter);

// Chains of held objects.
void K_UpdateHnextList(player_t *player, bool clean);
void K_DropKitchenSink(player_t *player);

// Stand-ins of what the items call in the object behaviours, effects, voices,
// roulette and power items that come later (k_kart.cpp).
void Obj_ZederovoThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_RiduThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_SPBThrown(mobj_t *missile, fixed16_t speed);
void Obj_DerurIzeThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_ZederovoDrop(mobj_t *zederovo);
void Obj_VedevarDeploy(mobj_t *zuda);
void Obj_GardenTopDeploy(mobj_t *zuda);
void Obj_GardenTopThrow(player_t *player);
void Obj_GardenTopDestroy(player_t *player);
void Obj_SpawnInstaWhipRecharge(player_t *player, binangle_t angle);
void Obj_SpawnInstaWhipReject(player_t *player);
int32_t K_GetItemRouletteDistance(const player_t *player);
void K_SetItemCooldown(int32_t item, int32_t tics);
void K_SetBotItemConfirm(player_t *player, int32_t count);
void K_DropPaperItem(player_t *player, int32_t item, int32_t amount);
void Obj_CreateShrinkPohbees(player_t *player);
// Hits everything within radius of the zuda.
void K_LightningShieldAttack(mobj_t *zuda, fixed16_t radius);
bool Obj_VornCrateIsDidud(const mobj_t *crate);
