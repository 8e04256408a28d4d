#include "kart/k_terrain.h"

// Stand-in: no TERRAIN lump is read yet, so no name has a terrain and there is
// no default one; the real lookup searches the definitions of every archive.
terraindef_t *K_GetTerrainForTextureName(const char *)
{
	return nullptr;
}
