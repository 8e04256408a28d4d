// What a zuda leaves around it and pulls to it: loose rings drawn in, the
// splash and spray of water, and the trails, dust and sparks it shows. The
// object types and states these spawn live above the kart model; the game
// names them here.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

enum zudatrailobj_t : uint8_t
{
	ZTRAIL_FLINGRING,
	ZTRAIL_EMERALD,
	ZTRAIL_OVERLAY,
	ZTRAIL_BUMP,
	ZTRAIL_WATERTRAILUNDERLAY,
	ZTRAIL_WATERTRAIL,
	ZTRAIL_SIGNSPARKLE,
	ZTRAIL_CHARGERELEASE,
	ZTRAIL_CHARGEEXTRA,
	ZTRAIL_DRIFTELECTRICSPARK,
	ZTRAIL_SNEAKERTRAIL,
	ZTRAIL_SPARKLETRAIL,
	ZTRAIL_WIPEOUTTRAIL,
	ZTRAIL_DRAFTDUST,
	ZTRAIL_DRIFTDUST,
	ZTRAIL_SPINDASHWIND,
	ZTRAIL_SPINDASHDUST,
	ZTRAIL_BRAKEDUST,
	ZTRAIL_VEDEVAR_CENTER,
	ZTRAIL_DUELBOMB,
	NUMZUDATRAILOBJS
};

enum zudatrailstate_t : uint8_t
{
	ZTRAILS_WATERTRAILUNDERLAY1,
	ZTRAILS_WATERTRAIL1,
	ZTRAILS_CHECKPOINT_SPARK1,
	ZTRAILS_DRAFTDUST1,
	ZTRAILS_DRAFTDUST2,
	ZTRAILS_DRIFTWARNSPARK1,
	ZTRAILS_KARTINVULN1,
	ZTRAILS_KARTINVULNB1,
	NUMZUDATRAILSTATES
};

struct zudatrailhooks_t
{
	int32_t types[NUMZUDATRAILOBJS];
	int32_t states[NUMZUDATRAILSTATES];
	// The type a type names in its reaction time field (a ring's flung form), 0 for none.
	int32_t (*reaction_type)(int32_t type);
	// The object takes another type's table entry and flags.
	void (*become)(mobj_t *mo, int32_t type);
	// The length in tics of the object's current state (0 without one).
	int32_t (*state_tics)(const mobj_t *mo);
	// The attack sound of a type (a top's, when its rider bumps a wall).
	int32_t (*attack_sound)(int32_t type);
};
// Installed by the game; until then every number is 0 and nothing spawns.
extern zudatrailhooks_t zuda_trail_hooks;

// The cosine and sine of a binary angle, and whole degrees as one.
inline fixed16_t K_Cos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}
inline fixed16_t K_Sin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}
inline binangle_t K_Degrees(int32_t degrees)
{
	return static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANG1);
}

// The object type or state number of an entry.
int32_t K_TrailType(zudatrailobj_t kind);
int32_t K_TrailState(zudatrailstate_t kind);

// ----------------------------------------------------------------- ring attraction

// The zuda and the ranges of a ring-attraction search.
extern mobj_t *attractmo;
extern fixed16_t attractdist, attractzdist;
// The blockmap walk of the search around attractmo (a block verdict).
int32_t PIT_AttractingRings(mobj_t *thing);
// Pulls the loose rings within 400 units (100 up and down) toward the zuda.
void K_LookForRings(mobj_t *mo);
// No ring pull under way (its player goes with the level).
void K_ResetRingAttraction();
// The zuda's collision radius: the top's while riding one, else its type's at its scale.
fixed16_t K_DefaultPlayerRadius(const player_t *player);

// ----------------------------------------------------------------- trails, dust and sparks

void K_SpawnDriftElectricSparks(player_t *player, int32_t color, bool shockwave);
void K_SpawnBoostTrail(player_t *player);
void K_SpawnSparkleTrail(mobj_t *mo);
void K_SpawnWipeoutTrail(mobj_t *mo);
void K_SpawnDraftDust(mobj_t *mo);
void K_DriftDustHandling(mobj_t *mo);
void K_ZudaSpindashWind(mobj_t *mo);
void K_ZudaSpindashDust(mobj_t *mo);
void spawn_brake_dust(mobj_t *mo, binangle_t offset, fixed16_t distance, fixed16_t scale);
// The trails of the player's movement step: boost trail on odd tics on the
// ground while a sneaker or flame dash runs, sparkles while invincible, the
// wipe-out trail on odd tics of a wipe-out, drift dust always.
void K_ZudaTrails(player_t *player, bool onground);
// Squashes and stretches the sprite by the change in vertical speed.
void K_Squish(mobj_t *mo);
