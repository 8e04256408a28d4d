#include "resources/r_skins.h"
#include "playsim/d_player.h"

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

// Stand-in: the real one picks a random usable character for the disguise
// and shows the change; this one only marks a disguise.
void SetRandomFakePlayerSkin(player_t *player, bool, bool)
{
	player->fakeskin = 0;
}

// Stand-in: the real one also restores the sprite; this one drops the disguise.
void ClearFakePlayerSkin(player_t *player)
{
	player->fakeskin = 255;
}
