#include "resources/r_skins.h"

// Stand-in: the real module loads the characters from the resource archives;
// until then there are none.
int32_t numskins = 0;

int32_t R_SkinAvailable(const char *)
{
	return -1;
}

bool R_SkinUsable(int32_t, int32_t skinnum, bool)
{
	return skinnum == -1 || (skinnum >= 0 && skinnum < numskins);
}

const char *R_SkinName(int32_t)
{
	return "";
}
