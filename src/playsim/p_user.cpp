#include "playsim/p_user.h"

#include <algorithm>
#include <iterator>

#include "net/d_netxcmd.h"
#include "world/p_setup.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "core/calltrace.h"
#include "console/cvar_table.h"
#include "resources/r_skins.h"

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];

bool P_IsObjectInGoop(const mobj_t *mo)
{
	if ((mo->player && mo->player->spectator) || (mo->flags & MF_NOGRAVITY))
		return false;
	return (mo->eflags & (MFE_UNDERWATER | MFE_GOOWATER)) == (MFE_UNDERWATER | MFE_GOOWATER);
}

bool P_PlayerFullbright(const player_t *player)
{
	return player->invincibilitytimer != 0;
}

bool P_IsObjectOnGround(const mobj_t *mo)
{
	if (P_IsObjectInGoop(mo))
		return false;
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->z + mo->height >= mo->ceilingz;
	return mo->z <= mo->floorz;
}

bool P_PlayerInPain(const player_t *player)
{
	return player->spinouttimer || player->tumblebounces || (player->pflags & PF_FAULT) || player->icefrozen;
}

// Stand-in: the landing splash and the stumble check come with the zuda's
// landing effects; the fast-fall bounce of the zuda model decides the rest.
bool P_PlayerHitFloor(player_t *player, bool landing, binangle_t, binangle_t)
{
	mobj_t *mo = player->mo;
	if (P_CheckDeathPitCollide(mo))
		return false;
	if (mo->health <= 0)
		return true;
	landing = landing || (P_IsObjectOnGround(mo) && (mo->eflags & MFE_JUSTHITFLOOR));
	return landing || !(user_hooks.fastfall_bounce && user_hooks.fastfall_bounce(player));
}

// Stand-in: the real one places each local view's chase camera at its player or the first start; this one
// only notes the call.
void P_PlaceChaseCameras()
{
	CallTrace_Note("P_PlaceChaseCameras");
}

camera_t camera[NUMLOCALVIEWS];
altview_t titlemapcam;

void P_ResetPlayers()
{
	std::fill(std::begin(players), std::end(players), player_t{});
	std::fill(std::begin(playeringame), std::end(playeringame), 0);
	std::fill(std::begin(camera), std::end(camera), camera_t{});
	P_ResetChaseCameraState();
	titlemapcam = {};
	onground = false;
	ticruned = ticmiss = 0;
	P_ResetRoundLimits();
}

// No gate and no delay: heard whenever voices of either kind are on.
void P_PlayVictorySound(mobj_t *source)
{
	const int32_t skinnum = source->player ? source->player->skin
		: source->skin                     ? static_cast<int32_t>(source->skin - skins)
										   : -1;
	if (skinnum < 0 || skinnum >= numskins || !R_CanShowSkinInDemo(skinnum))
		return;
	if ((cv_kartvoices.value || cv_tastelesstaunts.value) && mobj_hooks.start_sound)
		mobj_hooks.start_sound(source, skins[skinnum].soundsid[SKSKWIN]);
}

// Stand-in: the real one asks the window focus and the menus; this one notes the call.
bool P_AutoPause()
{
	CallTrace_Note("P_AutoPause");
	return false;
}
