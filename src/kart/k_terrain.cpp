#include "kart/k_terrain.h"

std::vector<uint16_t> k_initterrain_calls;

// Stand-in: the real one reads the file's TERRAIN lumps into the splash,
// footstep, overlay and terrain tables. This one records the file.
void K_InitTerrain(uint16_t wadnum)
{
	k_initterrain_calls.push_back(wadnum);
}

// Stand-in: no TERRAIN lump is read yet, so no name has a terrain and there is
// no default one; the real lookup searches the definitions of every archive.
terraindef_t *K_GetTerrainForTextureName(const char *)
{
	return nullptr;
}

// Stand-in: no TERRAIN lump is read yet, so no texture has a terrain; the real
// lookup answers the terrain the definitions attach to the texture.
terraindef_t *K_GetTerrainForTextureNum(int32_t)
{
	return nullptr;
}

std::vector<mobj_t *> k_terraineffect_calls;

// Stand-in: the real one applies the TERRAIN effects (offroad, friction,
// damage, springs) under the object.
void K_ProcessTerrainEffect(mobj_t *mo)
{
	k_terraineffect_calls.push_back(mo);
}
