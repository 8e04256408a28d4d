#include "resources/w_wad.h"

#include "sdl/i_system.h"

// Stand-in: no archive is loaded yet; the real module reads WAD and PK3
// archives, finds lumps by name (newest file first) and caches them.
int32_t W_CheckNumForName(const char *)
{
	return -1;
}

int32_t W_GetNumForName(const char *name)
{
	int32_t lump = W_CheckNumForName(name);
	if (lump < 0)
		I_Error("W_GetNumForName: %s not found!\n", name);
	return lump;
}

std::size_t W_LumpLength(int32_t)
{
	return 0;
}

void *W_CacheLumpNum(int32_t, int32_t)
{
	return nullptr;
}

// Stand-in: the real one closes every archive and frees its lump directory.
void W_Shutdown() {}
