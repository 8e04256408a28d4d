/*
 * Answers questions about the state of a player or object, judges landings, places the chase
 * cameras and empties the player tables. The tests build on each other: the landing verdict asks
 * the ground test, which first asks the goo test. Calls into the game go through hook tables, and
 * each hook is tested before use, so a null one leaves a default such as one view or no stumble.
 */
#include "playsim/p_user.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "console/con_display.h"
#include "console/cvar_table.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/r_geometry.h"
#include "resources/r_skins.h"

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];

bool P_IsObjectInGoop(const mobj_t *mo)
{
	if ((mo->player && mo->player->spectator) || (mo->flags & MF_NOGRAVITY))
		return false;
	// Both flags must be set; either one alone gives false.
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
	// The comparison is not strict, so an object pushed past the plane still counts as grounded.
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->z + mo->height >= mo->ceilingz;
	return mo->z <= mo->floorz;
}

bool P_PlayerInPain(const player_t *player)
{
	return player->spinouttimer || player->tumblebounces || (player->pflags & PF_FAULT) || player->icefrozen;
}

bool P_PlayerHitFloor(player_t *player, bool landing, binangle_t a, binangle_t b)
{
	mobj_t *mo = player->mo;
	// Comes first, so a death pit hit ends here without splash, stumble or bounce.
	if (P_CheckDeathPitCollide(mo))
		return false;
	// The magnitude of INT32_MIN does not fit in 32 bits, so it is replaced by INT32_MAX before
	// std::abs could overflow.
	if (landing && move_hooks.spawn_splash)
		move_hooks.spawn_splash(mo, mo->momz == INT32_MIN ? INT32_MAX : std::abs(mo->momz));
	if (mo->health <= 0)
		return true;
	// Widened only after the splash, which therefore answers to the caller's landing alone.
	landing = landing || (P_IsObjectOnGround(mo) && (mo->eflags & MFE_JUSTHITFLOOR));
	if (user_hooks.check_stumble && user_hooks.check_stumble(player, a, b, landing))
		return false;
	// The bounce hook runs only if landing is still false; a bounce then makes the result false.
	return landing || !(user_hooks.fastfall_bounce && user_hooks.fastfall_bounce(player));
}

void P_RemovePlayerIndicators(player_t *player)
{
	for (mobj_t **slot : {&player->stumbleIndicator, &player->wavedashIndicator, &player->trickIndicator})
	{
		mobj_t *indicator = *slot;
		if (indicator && !P_MobjWasRemoved(indicator))
		{
			mobj_t *overlay = indicator->tracer;
			// The overlay goes only while it still targets this indicator, and before the
			// indicator that leads to it.
			if (overlay && !P_MobjWasRemoved(overlay) && overlay->target == indicator)
				P_RemoveMobj(overlay);
			P_RemoveMobj(indicator);
		}
		// Done even for an indicator already removed: its count must drop before the list walk can
		// unlink it.
		P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
	}
}

camera_t camera[NUMLOCALVIEWS];

namespace
{
// The view's player's kart, when this machine already plays in the game.
const mobj_t *ViewKart(int32_t view)
{
	if (!server && !addedtogame)
		return nullptr;
	const int32_t shown = user_hooks.view_player ? user_hooks.view_player(view) : view;
	if (shown < 0 || shown >= MAXPLAYERS || !playeringame[shown])
		return nullptr;
	return players[shown].mo;
}

// Puts the camera on the spot, off until the first frame or tic turns it on.
void PlaceCamera(camera_t *cam, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle)
{
	cam->x = x;
	cam->y = y;
	cam->z = z;
	cam->angle = angle;
	cam->subsector = R_PointInSubsector(x, y);
}
} // namespace

void P_PlaceChaseCameras()
{
	const int32_t views = user_hooks.views ? std::clamp(user_hooks.views(), 1, NUMLOCALVIEWS) : 1;
	const mapthing_t *start = user_hooks.camera_start ? user_hooks.camera_start() : nullptr;
	for (int32_t view = 0; view < views; view++)
	{
		camera_t *cam = &camera[view];
		// A kart wins over the start; with neither, the camera keeps its old position. Start
		// coordinates are whole units, so 64 becomes 64 * FRACUNIT.
		if (const mobj_t *mo = ViewKart(view))
			PlaceCamera(cam, mo->x, mo->y, mo->z, mo->angle);
		else if (start)
			PlaceCamera(cam, start->x * FRACUNIT, start->y * FRACUNIT, start->z * FRACUNIT,
				FixedAngle(start->angle * FRACUNIT));
		cam->chase = false;
	}
	if (user_hooks.set_local_aiming)
		for (int32_t local = 0; local < NUMLOCALVIEWS; local++)
			user_hooks.set_local_aiming(local, 0);
}
altview_t titlemapcam;

void P_ResetPlayers()
{
	std::fill(std::begin(players), std::end(players), player_t{});
	std::fill(std::begin(playeringame), std::end(playeringame), 0);
	std::fill(std::begin(camera), std::end(camera), camera_t{});
	P_ResetChaseCameraState();
	titlemapcam = {};
	P_ResetMoveCounts();
	P_ResetRoundFallbacks();
	P_ResetRoundLimits();
}

// No gate and no delay: heard whenever voices of either kind are on.
void P_PlayVictorySound(mobj_t *source)
{
	// Without a player the index is the pointer's distance into skins: &skins[3] gives 3. The -1
	// for no skin fails the range check below.
	const int32_t skinnum = source->player ? source->player->skin
		: source->skin                     ? static_cast<int32_t>(source->skin - skins)
										   : -1;
	if (skinnum < 0 || skinnum >= numskins || !R_CanShowSkinInDemo(skinnum))
		return;
	if ((cv_kartvoices.value || cv_tastelesstaunts.value) && mobj_hooks.start_sound)
		mobj_hooks.start_sound(source, skins[skinnum].soundsid[SKSKWIN]);
}

bool P_AutoPause()
{
	if (netgame || modeattacking)
		return false;
	if (gamestate == GS_TITLESCREEN || gamestate == GS_MENU || con_startup)
		return false;
	// An open menu pauses whatever the focus setting says.
	if (user_hooks.menu_pauses && user_hooks.menu_pauses())
		return true;
	return cv_pauseifunfocused.value && window_notinfocus;
}
