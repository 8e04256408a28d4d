// Terrain: the surface definitions that TERRAIN lumps attach to textures and
// flats (splashes, footsteps, overlays, terrains and floor bindings), their
// lookups, and what the floor's terrain does to an object's friction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

// An index into one of the definition tables; all ones means none.
inline constexpr std::size_t TERRAIN_NONE = SIZE_MAX;

inline constexpr std::size_t TERRAIN_NAME_LENGTH = 32;
inline constexpr std::size_t TERRAIN_TEXTURE_LENGTH = 8;

// A burst of particles when an object lands in or on the terrain.
struct splashdef_t
{
	char name[TERRAIN_NAME_LENGTH + 1];
	uint32_t hash;
	uint16_t mobjType;
	uint16_t sfx;
	fixed16_t scale;
	uint16_t color;
	fixed16_t pushH;
	fixed16_t pushV;
	fixed16_t spread;
	binangle_t cone;
	uint8_t numParticles;
};

// Particles behind a moving object.
struct footstepdef_t
{
	char name[TERRAIN_NAME_LENGTH + 1];
	uint32_t hash;
	uint16_t mobjType;
	uint16_t sfx;
	fixed16_t scale;
	uint16_t color;
	fixed16_t pushH;
	fixed16_t pushV;
	fixed16_t spread;
	binangle_t cone;
	int32_t sfxFreq;
	int32_t frequency;
	fixed16_t requiredSpeed;
};

// A sprite drawn on objects standing in the terrain.
struct overlaydef_t
{
	char name[TERRAIN_NAME_LENGTH + 1];
	uint32_t hash;
	uint16_t stillState;
	uint16_t movingState;
	fixed16_t scale;
	uint16_t color;
	fixed16_t speed;
};

inline constexpr uint32_t TRF_LIQUID = 0x1;
inline constexpr uint32_t TRF_SNEAKERPANEL = 0x2;
inline constexpr uint32_t TRF_STAIRJANK = 0x4;
inline constexpr uint32_t TRF_TRIPWIRE = 0x8;
inline constexpr uint32_t TRF_REMAP = 0x10;

struct terraindef_t
{
	char name[TERRAIN_NAME_LENGTH + 1];
	uint32_t hash;
	std::size_t splash;
	std::size_t footstep;
	std::size_t overlay;
	fixed16_t friction;
	uint8_t offroad;
	int16_t damageType;
	fixed16_t trickPanel;
	fixed16_t speedPad;
	binangle_t speedPadAngle;
	fixed16_t springStrength;
	uint16_t springStarColor;
	fixed16_t speedIncrease;
	fixed16_t floorClip;
	uint32_t flags;
};

// Binds a texture or flat name to a terrain.
struct floordef_t
{
	char textureName[TERRAIN_TEXTURE_LENGTH + 1];
	uint32_t hash;
	std::size_t terrainID;
};

// Reads the TERRAIN lumps of one resource file, in directory order, adding to
// the definitions of the files before it.
void K_InitTerrain(uint16_t wadnum);
// Reads one TERRAIN text: tokens are taken only from its first length bytes
// (up to a zero byte). The first error ends it; what it defined before stays.
void K_TERRAINLumpParser(const char *text, std::size_t length);
// Forgets every definition and both defaults.
void K_ResetTerrain();

std::size_t K_GetSplashHeapIndex(const splashdef_t *splash);
std::size_t K_GetNumSplashDefs();
splashdef_t *K_GetSplashByIndex(std::size_t checkIndex);
splashdef_t *K_GetSplashByName(const char *splashName);

std::size_t K_GetFootstepHeapIndex(const footstepdef_t *footstep);
std::size_t K_GetNumFootstepDefs();
footstepdef_t *K_GetFootstepByIndex(std::size_t checkIndex);
footstepdef_t *K_GetFootstepByName(const char *footstepName);

std::size_t K_GetOverlayHeapIndex(const overlaydef_t *overlay);
std::size_t K_GetNumOverlayDefs();
overlaydef_t *K_GetOverlayByIndex(std::size_t checkIndex);
overlaydef_t *K_GetOverlayByName(const char *overlayName);

std::size_t K_GetTerrainHeapIndex(const terraindef_t *terrain);
std::size_t K_GetNumTerrainDefs();
terraindef_t *K_GetTerrainByIndex(std::size_t checkIndex);
terraindef_t *K_GetTerrainByName(const char *terrainName);

// The terrain of textures without a binding; null when none is set.
terraindef_t *K_GetDefaultTerrain();
// The footstep of offroad ground whose terrain names none; null when none is set.
footstepdef_t *K_GetDefaultOffroadFootstep();

// The terrain bound to the name (8 characters, any case), else the default
// terrain, else null.
terraindef_t *K_GetTerrainForTextureName(const char *name);
// The terrain of a texture number (null when it has none); a number outside
// the texture table gives the default terrain.
terraindef_t *K_GetTerrainForTextureNum(int32_t texturenum);
// The terrain of a level flat; null for a number outside the level's flats.
terraindef_t *K_GetTerrainForFlatNum(int32_t flatnum);

struct mobj_t;
// Records on the object the terrain of the level flat it stands on.
void K_UpdateMobjTerrain(mobj_t *mo, int32_t flatnum);
// The object's friction, and a zuda's move factor, from its terrain.
void K_SetDefaultFriction(mobj_t *mo);
// Whether the terrain does something a map should show; with badonly, only
// what hinders (grip, offroad, damage, bumps).
bool K_TerrainHasAffect(const terraindef_t *terrain, bool badonly);

// Applies the terrain under a player's object.
void K_ProcessTerrainEffect(mobj_t *mo);
