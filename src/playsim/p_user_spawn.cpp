// A player's zuda object: spawned, placed at a start or at its respawn point,
// and its views set up after the placement.
#include <algorithm>
#include <cstdint>

#include "net/d_netxcmd.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
constexpr uint32_t kHiddenEverywhere = 0xF00000; // RF_DONTDRAW, all four views
constexpr int32_t kGuardSound = 258;

// A team-game player without a team watches, and asks for one: even players blue, odd players red.
void AskForTeam(player_t *player, int32_t playernum)
{
	player->spectator = 1;
	const uint16_t team = playernum % 2 == 0 ? 2 : 1;
	// The low five bits hold the player, the next ones the team, and bit 10 is set. Player 3 asks
	// for team 1: 3 + 32 + 1024 = 1059, or 0x423, sent low byte first as 0x23 and 0x04.
	const uint16_t word = static_cast<uint16_t>((playernum & 0x1F) | (team << 5) | (1 << 10));
	const uint8_t payload[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
	SendNetXCmdForPlayer(0, XD_TEAMCHANGE, payload, sizeof payload);
}

// The guard's ring (shown) and body (hidden) follow the kart; a kart that
// already guards is heard from the body.
void SpawnGuard(mobj_t *mo)
{
	mobj_t *body = nullptr;
	// The order matters: the body comes last, so the variable below still points to it when the
	// guard sound is started.
	for (const mobjtype_t type : {MT_BLOCKRING, MT_BLOCKBODY})
	{
		mobj_t *part = P_SpawnMobj(mo->x, mo->y, mo->z, type);
		P_SetTarget2(&part->target, mo);
		P_SetScale(part, mo->scale);
		part->destscale = mo->scale;
		if (think_hooks.match_extra_flags)
			think_hooks.match_extra_flags(part, mo);
		// Done after the hook has matched the flags to the kart, so the ring shows and the body
		// stays hidden whatever was copied.
		if (type == MT_BLOCKRING)
			part->renderflags &= ~kHiddenEverywhere;
		else
			part->renderflags |= kHiddenEverywhere;
		body = part;
	}
	if (contact_hooks.player_guard && contact_hooks.player_guard(mo->player) && mobj_hooks.start_sound)
		mobj_hooks.start_sound(body, kGuardSound);
}

void SetUpViews(player_t *player, int32_t playernum, const usergame_t &game)
{
	// A position outside the local views, -1 included, means that the player is not shown by this
	// machine's party, and the second half of the function applies.
	const int32_t view = user_hooks.party_position ? user_hooks.party_position(playernum) : -1;
	if (view >= 0 && view < NUMLOCALVIEWS)
	{
		// A player going into play gets its view back from a free camera; a spectator or a replay
		// keeps the view it had. The director is then on only for the spectator.
		if (!game.replay && !player->spectator)
		{
			camera[view].freecam = false;
			if (user_hooks.set_display_player)
				user_hooks.set_display_player(view, playernum);
		}
		if (user_hooks.toggle_director)
			user_hooks.toggle_director(view, player->spectator != 0);
		return;
	}
	int32_t viewable = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		viewable += user_hooks.could_view && user_hooks.could_view(i);
	// When exactly one player can be watched and a player in play has just appeared, each view is
	// handed to the director.
	if (viewable == 1 && !player->spectator && user_hooks.toggle_director && user_hooks.views)
		for (int32_t v = 0; v < user_hooks.views(); v++)
			user_hooks.toggle_director(v, true);
}

// The floor and ceiling under (x, y).
void PlanesAt(fixed16_t x, fixed16_t y, fixed16_t *floor, fixed16_t *ceiling)
{
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	*floor = P_GetSectorFloorZAt(sector, x, y);
	*ceiling = P_GetSectorCeilingZAt(sector, x, y);
}

} // namespace

void P_SpawnPlayer(int32_t playernum)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	player_t *player = &players[playernum];
	const usergame_t game = P_UserGame();
	// Run before any field is read below, as the reborn hook may reset the player.
	if (player->playerstate == PST_REBORN && user_hooks.reborn)
		user_hooks.reborn(playernum);
	if (game.teams)
	{
		// This may turn the player into a spectator, so it has to come before the spectator tests
		// for the bumpers, the guard and the views.
		if (!player->spectator && player->ctfteam == 0)
			AskForTeam(player, playernum);
		if (player->ctfteam != 0 && user_hooks.team_color)
			player->dye = user_hooks.team_color(player->ctfteam);
	}
	const bool podium = user_hooks.podium && user_hooks.podium();
	if (leveltime > introtime && !podium && user_hooks.flashing_tics)
		player->flashing = static_cast<uint16_t>(user_hooks.flashing_tics(player));

	// The object starts at the origin and is placed afterwards by P_MovePlayerToSpawn or
	// P_MovePlayerToCheatcheck, which both return at once if mo is null.
	mobj_t *mo = P_SpawnMobj(0, 0, 0, MT_PLAYER);
	mo->player = player;
	player->mo = mo;
	mo->angle = mo->old_angle = 0;
	mo->color = player->dye;
	if (player->skin >= 0 && player->skin < numskins)
		mo->skin = &skins[player->skin];
	P_SetupStateAnimation(mo, mo->state);
	mo->health = 1;
	player->playerstate = PST_LIVE;
	// A finished player's time is its result and must survive a new spawn; otherwise the clock
	// restarts from the level time.
	if (!(player->exiting && player->realtime))
		player->realtime = leveltime;
	player->followitem = mo->skin ? mo->skin->followitem : 0;
	if (player->jointime < 2 || leveltime <= 1)
	{
		P_SetTarget2(&player->skyboxviewpoint, skyboxviewpnts[0]);
		P_SetTarget2(&player->skyboxcenterpoint, skyboxcenterpnts[0]);
	}
	// Only the target scale is halved here; the P_SetScale below applies it at once, so the kart
	// does not shrink in view.
	if (user_hooks.shrink_cheat && user_hooks.shrink_cheat(player))
		mo->destscale /= 2;
	P_SetScale(mo, mo->destscale);
	player->flashcount = player->flashpal = 0;
	player->griefvalue = 0;
	P_RemovePlayerIndicators(player); // a kart spawned again leaves none behind
	if (user_hooks.spawn_indicators)
		user_hooks.spawn_indicators(player);
	if (!player->spectator)
	{
		if (game.bumpers && user_hooks.battle_bumpers)
			user_hooks.battle_bumpers(player);
		SpawnGuard(mo);
	}
	SetUpViews(player, playernum, game);
}

void P_MovePlayerToSpawn(int32_t playernum, mapthing_t *mthing)
{
	if (playernum < 0 || playernum >= MAXPLAYERS || !players[playernum].mo)
		return;
	player_t *player = &players[playernum];
	mobj_t *mo = player->mo;
	// Without a map thing the player goes to the map's origin, on the floor and facing angle 0.
	const fixed16_t x = mthing ? mthing->x * FRACUNIT : 0, y = mthing ? mthing->y * FRACUNIT : 0;
	const binangle_t angle = mthing ? FixedAngle(mthing->angle * FRACUNIT) : 0;
	fixed16_t floor, ceiling;
	PlanesAt(x, y, &floor, &ceiling);
	const fixed16_t top = ceiling - mobjinfo[MT_PLAYER].height;
	fixed16_t z = floor;
	if (mthing)
	{
		const bool flip = (mthing->options & MTF_OBJECTFLIP) != 0;
		fixed16_t offset = mthing->z * FRACUNIT;
		// Only a respawning player or a spectator gets the extra height; a normal start stands
		// where the map put it.
		if ((player->respawn.state || player->spectator) && user_hooks.respawn_offset)
			offset += user_hooks.respawn_offset(player, flip);
		// The height is measured from the ceiling when just one of the flip option and args[0] is
		// set; both together cancel out. With floor 0, top 464 and offset 16 that gives 448
		// against 16.
		z = flip != (mthing->args[0] != 0) ? top - offset : floor + offset;
		if (flip)
		{
			mo->eflags |= MFE_VERTICALFLIP;
			mo->flags2 |= MF2_OBJECTFLIP;
		}
		if (mthing->args[0])
			P_SetPlayerMobjState(mo, S_ZUDA_SPINOUT);
	}
	mo->floorz = floor;
	mo->ceilingz = ceiling;
	// The object is linked at its new x and y with its old height; z follows once it has been kept
	// between the floor and the top.
	P_RelinkAt(mo, x, y, mo->z);
	mo->z = z < floor ? floor : std::min(z, top);
	if (mo->z == mo->floorz || ((mo->flags2 & MF2_OBJECTFLIP) && mo->z + mo->height == mo->ceilingz))
		mo->eflags |= MFE_ONGROUND;
	player->drawangle = mo->angle = angle;
	const usergame_t game = P_UserGame();
	// In a running level the hook takes over the respawn. Before the start, for spectators and in
	// the tutorial, the place just reached becomes the respawn point.
	if (game.inlevel && leveltime > introtime && !player->spectator && !game.tutorial)
	{
		if (user_hooks.ingame_respawn)
			user_hooks.ingame_respawn(player);
	}
	else
	{
		player->respawn.pointx = x;
		player->respawn.pointy = y;
		player->respawn.pointz = mo->z;
		player->respawn.pointfacing = angle;
	}
	P_AfterPlayerSpawn(playernum);
}

void P_MovePlayerToCheatcheck(int32_t playernum)
{
	if (playernum < 0 || playernum >= MAXPLAYERS || !players[playernum].mo)
		return;
	player_t *player = &players[playernum];
	mobj_t *mo = player->mo;
	// Moved first, because the planes below are looked up at the object's own x and y.
	P_RelinkAt(mo, player->respawn.pointx, player->respawn.pointy, mo->z);
	fixed16_t floor, ceiling;
	PlanesAt(mo->x, mo->y, &floor, &ceiling);
	mo->z = player->respawn.pointz;
	// A stored point at or under the floor, which may have risen since, puts the kart on the floor
	// and marks it grounded.
	if (mo->z <= floor)
	{
		mo->z = floor;
		mo->eflags |= MFE_ONGROUND;
	}
	mo->floorz = floor;
	mo->ceilingz = ceiling;
	binangle_t facing = player->respawn.pointfacing;
	// The hook may change the stored facing before both angles take it.
	if (user_hooks.respawn_facing)
		user_hooks.respawn_facing(player, &facing);
	player->drawangle = mo->angle = facing;
	if (user_hooks.ingame_respawn)
		user_hooks.ingame_respawn(player);
	// Together with a respawn state this keeps Blink from clearing the hidden bits set on the next
	// line.
	player->respawn.viafault = true;
	mo->renderflags |= kHiddenEverywhere;
	P_AfterPlayerSpawn(playernum);
}

void P_AfterPlayerSpawn(int32_t playernum)
{
	player_t *player = &players[playernum];
	mobj_t *mo = player->mo;
	// Past and present positions are made equal, so the kart is not drawn sliding here from its
	// old place. The object must be placed already, and callers must have checked playernum and
	// mo.
	mo->old_x = mo->old_x2 = mo->x;
	mo->old_y = mo->old_y2 = mo->y;
	mo->old_z = mo->old_z2 = mo->z;
	mo->old_angle = mo->old_angle2 = mo->angle;
	P_SetPlayerAngle(player, mo->angle);
	// The eye sits at 41/48 of the height, as in NormalViewHeight: 41 units for a height of 48. A
	// flipped kart measures it down from its top.
	player->viewheight = mo->height * 41 / 48;
	player->viewz = (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height - player->viewheight
													: mo->z + player->viewheight;
	if (playernum == consoleplayer && user_hooks.hud_start)
		user_hooks.hud_start();
	player->drawangle = mo->angle;
	if (!player->spectator)
		P_ForEachViewOf(player, [player](int32_t view) {
			if (camera[view].chase)
				P_ResetCamera(player, &camera[view]);
		});
	if (CheckForReverseGravity)
		P_GetMobjGravity(mo);
	if (user_hooks.podium && user_hooks.podium() && user_hooks.podium_start)
		user_hooks.podium_start(player);
}

void P_FlashPal(player_t *player, int32_t type, int32_t duration)
{
	if (!player)
		return;
	// P_PlayerThink takes one from flashcount each tic; both values are cut to 16 bits.
	player->flashcount = static_cast<uint16_t>(duration);
	player->flashpal = static_cast<uint16_t>(type);
}
