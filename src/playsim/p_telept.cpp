/*
 * Puts an object in a new place at once and brings a player's dependent state along: eye height,
 * cameras, view angle and momentum. P_Teleport handles a single object through P_SetOrigin, while
 * P_MixUp unlinks it and writes the coordinates directly. Both share the helpers for the eye, the
 * views and the stop, and both place the eye and set the angle before the views snap, so that
 * these start from the final position.
 */
#include "playsim/p_telept.h"

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "world/p_interp.h"

namespace
{
constexpr int32_t kTeleportFreeze = 17;

// The player's eye at the object's new place.
void PlaceView(player_t *player, const mobj_t *mo)
{
	// Upside down, the eye is measured from the top of the body.
	player->viewz = (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height - player->viewheight
													: mo->z + player->viewheight;
}

// Every local view of the player snaps to its new place.
void SnapViews(player_t *player)
{
	P_ForEachViewOf(player, [player](int32_t view) {
		if (camera[view].chase)
			P_ResetCamera(player, &camera[view]);
		levelinterp_hooks.reset_view(static_cast<uint8_t>(view + 1));
	});
}

void StopPlayer(player_t *player)
{
	player->cmomx = player->cmomy = 0;
	player->rmomx = player->rmomy = 0;
}

// A respawn coordinate narrowed to a signed 16-bit number, wrapping.
fixed16_t Narrow16(fixed16_t value)
{
	// For example, 40000 becomes -25536.
	return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}
} // namespace

bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum)
{
	// Saved before it is overwritten: the drawn angle below turns by the same difference, so a
	// player drawn 10 degrees off the heading stays 10 degrees off.
	const binangle_t oldangle = thing->angle;
	P_SetOrigin(thing, x, y, z);
	thing->angle = angle;
	// Only horizontal speed is measured for the thrust along the new angle.
	if (keepmomentum)
		P_InstaThrust(thing, angle, FixedHypot(thing->momx, thing->momy));
	else
		thing->momx = thing->momy = thing->momz = 0;
	player_t *player = thing->player;
	if (!player)
		return true;
	PlaceView(player, thing);
	if (keepmomentum)
		player->drawangle += angle - oldangle;
	else
	{
		player->speed = 0;
		StopPlayer(player);
		P_ResetPlayer(player);
		P_SetPlayerMobjState(thing, S_ZUDA_STILL);
		thing->reactiontime = kTeleportFreeze;
		player->drawangle = angle;
	}
	P_SetPlayerAngle(player, angle);
	SnapViews(player);
	if (flash)
		P_FlashPal(player, PAL_MIXUP, 10);
	return true;
}

void P_MixUp(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, fixed16_t pointx, fixed16_t pointy,
	fixed16_t pointz, int32_t cheatchecknum, binangle_t drawangle, uint32_t flags2)
{
	// Unlinking must come before the coordinates change, since the block links are found from the
	// old position.
	P_UnsetThingPosition(thing);
	if (sector_list)
	{
		P_DelSeclist(sector_list);
		// Cleared so that no later user picks up the released nodes.
		sector_list = nullptr;
	}
	thing->x = x;
	thing->y = y;
	thing->z = z;
	if (player_t *player = thing->player)
	{
		PlaceView(player, thing);
		// An object with a tracer gets no freeze, and below it keeps player->speed.
		if (!thing->tracer)
			thing->reactiontime = kTeleportFreeze;
		P_SetPlayerAngle(player, angle);
		SnapViews(player);
		StopPlayer(player);
		if (!thing->tracer)
			player->speed = 0;
		player->respawn.pointx = Narrow16(pointx);
		player->respawn.pointy = Narrow16(pointy);
		player->respawn.pointz = Narrow16(pointz);
		player->cheatchecknum = cheatchecknum;
		player->drawangle = drawangle;
		P_ResetPlayer(player);
		P_SetPlayerMobjState(thing, S_ZUDA_STILL);
		P_FlashPal(player, PAL_MIXUP, 10);
	}
	// Must run before angle is replaced: shifting old_angle by the same turn keeps the difference
	// between the two, so the swap is not shown as a spin.
	thing->old_angle += angle - thing->angle;
	thing->angle = angle;
	thing->momx = thing->momy = thing->momz = 0;
	// Only the flip bit is taken from flags2; the object's other bits stay.
	thing->flags2 = (thing->flags2 & ~MF2_OBJECTFLIP) | (flags2 & MF2_OBJECTFLIP);
}
