#include "resources/r_skins.h"
#include "core/calltrace.h"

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

// Stand-in: the real one makes a character of each S_SKIN lump of the file.
void R_AddSkins(uint16_t, bool)
{
	CallTrace_Note("R_AddSkins");
}

// Stand-in: the real one applies each P_SKIN lump of the file to its character.
void R_PatchSkins(uint16_t, bool)
{
	CallTrace_Note("R_PatchSkins");
}
