/*
 * Finds a local player's colour: a non-zero colour setting wins, then the chosen skin's preferred
 * colour, and 0 stands for a player or skin out of range.
 */
#include "menus/m_menu.h"

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "resources/r_skins.h"
#include "resources/p_mapheader.h"

std::mutex k_menu_mutex;

uint16_t M_GetCvPlayerColor(int32_t player)
{
	if (player < 0 || player >= MENUCMD_PLAYERS)
		return 0;
	if (cv_playercolor[player].value)
		return static_cast<uint16_t>(cv_playercolor[player].value);
	const int32_t skin = R_SkinAvailable(cv_skin[player].string ? cv_skin[player].string : "");
	return skin >= 0 && skin < numskins ? skins[skin].prefcolor : 0;
}
