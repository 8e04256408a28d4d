#include "resources/r_textures.h"

#include <strings.h>

#include "console/console.h"

texture_t **textures;
int32_t numtextures;

// Stand-in: the real lookup hashes the name, keeps a per-map cache of names
// already resolved and remembers the fallback texture after the first miss.
int32_t R_CheckTextureNumForName(const char *name)
{
	if (name[0] == '-')
		return 0;
	for (int32_t i = numtextures - 1; i >= 0; i--)
		if (textures[i] && strncasecmp(textures[i]->name, name, 8) == 0)
			return i;
	return -1;
}

int32_t R_TextureNumForName(const char *name)
{
	const int32_t texture = R_CheckTextureNumForName(name);
	if (texture != -1)
		return texture;
	CONS_Debug(DBG_SETUP, "WARNING: R_TextureNumForName: %.8s not found\n", name);
	const int32_t fallback = R_CheckTextureNumForName("AASMELLY");
	return fallback != -1 ? fallback : 1;
}

// Stand-in: nothing is cached yet.
void R_ClearTextureNumCache(bool) {}
