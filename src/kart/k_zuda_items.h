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
	ZITEM_FLOATINGITEM,
	ZITEM_OVERLAY,
	ZITEM_SPBEXPLOSION,
	ZITEM_SMOLDERING,
	ZITEM_SMOKE,
	ZITEM_BOOMEXPLODE,
	ZITEM_BOOMPARTICLE,
	ZITEM_INSTASHIELDA,
	ZITEM_INSTASHIELDB,
	ZITEM_BATTLEBUMPER,
	ZITEM_SMOOTHLANDING,
	ZITEM_WAVEDASH,
	ZITEM_TRICKINDICATOR,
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
	ZSTATE_ZUDA_SPINOUT,
	ZSTATE_OPAQUESMOKE1,
	ZSTATE_ITEMBACKDROP,
	ZSTATE_BATTLEBUMPER1,
	ZSTATE_BATTLEBUMPER2,
	ZSTATE_BATTLEBUMPER3,
	ZSTATE_INVISIBLE,
	ZSTATE_TRICKINDICATOR_OVERLAY_ARROW,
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
	// The object behaviours that take over what the items spawn and use.
	void (*zederovo_thrown)(mobj_t *missile, fixed16_t speed, int32_t dir);
	void (*ridu_thrown)(mobj_t *missile, fixed16_t speed, int32_t dir);
	void (*spb_thrown)(mobj_t *missile, fixed16_t speed);
	void (*derurize_thrown)(mobj_t *missile, fixed16_t speed, int32_t dir);
	void (*zederovo_drop)(mobj_t *zederovo);
	void (*vedevar_deploy)(mobj_t *zuda);
	void (*garden_top_deploy)(mobj_t *zuda);
	void (*garden_top_throw)(player_t *player);
	void (*garden_top_destroy)(player_t *player);
	void (*instawhip_recharge)(player_t *player, binangle_t angle);
	void (*instawhip_reject)(player_t *player);
	void (*create_shrink_pohbees)(player_t *player);
	bool (*vorn_crate_is_didud)(const mobj_t *crate);
	// The item roulette's weight of a result in an odds column.
	int32_t (*item_odds)(int32_t column, int32_t result);
	// Removes every item capsule that holds an SPB (one was just rolled).
	void (*spb_eradicate_capsules)();
};
// Installed by the game; until then every type number is 0 (no object) and
// spawning an item makes nothing.
extern zudaitemhooks_t zuda_item_hooks;

// Calls a hook of the item code when it is installed.
template <typename Hook, typename... Args>
void K_ItemHook(Hook hook, Args... args)
{
	if (hook)
		hook(args...);
}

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
// Drops the held chain.
void K_DropHnextList(player_t *player);
// Drops the trailing items and the held item, then strips the rest.
void K_DropItems(player_t *player);
// Detaches the player's rocket sneakers and flings them off.
void K_DropRocketSneaker(player_t *player);
// Removes the player's items.
void K_StripItems(player_t *player);
// Destroys the player's shield with its sound.
void K_PopPlayerShield(player_t *player);
// Unlinks a destroyed held object from its chain; destroys a chain after a hit.
void K_RepairOrbitChain(mobj_t *orbit);
void K_KillBananaChain(mobj_t *banana, mobj_t *inflictor, mobj_t *source);
// Whether a self-propelled bomb is in play; throws one.
bool K_IsSPBInGame();
void K_ThrowSPB(player_t *player);
// The Ridu's choice of target in front of the zuda, within range degrees.
mobj_t *K_FindRiduTarget(mobj_t *mo, player_t *player, binangle_t range);
// Tilts an object to the ground (the ceiling when flip) under (x, y): the
// sector's plane or a 3D floor that holds the object up (players and other
// objects apart), levelled inside quicksand or on flat ground.
void K_CalculateBananaSlope(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, fixed16_t height,
	bool flip, bool player);
// The item half of the controls.
void K_UseHeldItem(player_t *player, bool onground);
// Whether the player is fast or strong enough to punt hazards.
bool K_PlayerCanPunt(const player_t *player);
// Passes the Bolzan item bomb on.
void K_BolzanTransfer(player_t *from, player_t *to);
// The Bolzan bomb goes off on the player; blame is the one who passed it, or none.
void K_SpawnBolzanExplosion(player_t *player, player_t *blame);
// Starts tire grease on a player for tics.
void K_SetTireGrease(player_t *player, int32_t tics);

// Paper items: floating pickups of an item kind (-1 the sad result, 32 and up
// power-ups) and amount. Item 0 draws a totally random result with the amount
// as the odds column; a result of several items makes one paper item each.
mobj_t *K_CreatePaperItem(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t item,
	int32_t amount);
// The same, thrown outward within half a turn of angle and upward by flip.
mobj_t *K_FlingPaperItem(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t item,
	int32_t amount);
// The player's held items leave its zuda as one paper item.
void K_DropPaperItem(player_t *player, int32_t item, int32_t amount);
// A result of 1 to 30 drawn by the weights of an odds column; -1 when all weigh 0.
int32_t K_GetTotallyRandomResult(int32_t column);
