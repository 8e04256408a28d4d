#include "kart/k_terrain.h"

#include "core/calltrace.h"

// Stand-in: the real one reads the file's TERRAIN lumps into the splash,
// footstep, overlay and terrain tables. This one notes the file.
void K_InitTerrain(uint16_t wadnum)
{
	CallTrace_Note("K_InitTerrain", "%u", wadnum);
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

// Stand-in: the real one applies the TERRAIN effects (offroad, friction,
// damage, springs) under the object; this one notes the object.
void K_ProcessTerrainEffect(mobj_t *mo)
{
	CallTrace_Note("K_ProcessTerrainEffect", "%p", static_cast<void *>(mo));
}
