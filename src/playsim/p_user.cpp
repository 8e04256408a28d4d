#include "playsim/p_user.h"

#include <algorithm>
#include <iterator>

#include "net/d_netxcmd.h"
#include "world/p_setup.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "core/calltrace.h"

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

userstandin_t userstandin;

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

// Stand-in: the real one sets the exit timer, the finish time and the
// position, and starts the round's end; this one marks the player exited.
void P_DoPlayerExit(player_t *player, uint32_t flags)
{
	userstandin.exits.emplace_back(player, flags);
	player->exiting = 1;
}

// Stand-in: the real one ends the race for every player; this one records the call.
void P_DoAllPlayersExit(uint32_t, bool)
{
	userstandin.allexits++;
}

uint8_t P_FindLowestLap()
{
	uint8_t lowest = 255;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			lowest = std::min(lowest, players[i].laps);
	return lowest;
}

// Stand-in: the real ones compare with the local views and parties; the list above answers.
bool P_IsDisplayPlayer(const player_t *player)
{
	return std::find(userstandin.displayed.begin(), userstandin.displayed.end(), player) != userstandin.displayed.end();
}

// Stand-in: the real party holds every split-screen player of this machine;
// until parties exist the console player and the listed players are this machine's.
bool P_IsPartyPlayer(const player_t *player)
{
	return player == &players[consoleplayer] || P_IsDisplayPlayer(player);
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
}

// Stand-in: the real one also counts the points toward the round's ranking
// and the point limit; this one adds to the round score.
void P_AddPlayerScore(player_t *player, uint32_t amount)
{
	player->roundscore += amount;
}

// Stand-in: the real one also counts the round's rings and ring debt for the
// progress record and the round conditions; this one keeps the count within
// -20 to 20 and notes the change.
int32_t P_GivePlayerRings(player_t *player, int32_t amount)
{
	const int32_t rings = std::clamp(player->rings + amount, -20, 20);
	const int32_t change = rings - player->rings;
	player->rings = static_cast<int8_t>(rings);
	CallTrace_Note("P_GivePlayerRings", "%d", change);
	return change;
}

// Stand-in: the real one gives spheres only in sphere gametypes; this one
// keeps the count within 0 to 40 and notes the change.
int32_t P_GivePlayerSpheres(player_t *player, int32_t amount)
{
	const int32_t spheres = std::clamp(player->spheres + amount, 0, 40);
	const int32_t change = spheres - player->spheres;
	player->spheres = static_cast<int16_t>(spheres);
	CallTrace_Note("P_GivePlayerSpheres", "%d", change);
	return change;
}

// Stand-in: voices come with the player's sounds; this notes the call.
void P_PlayVictorySound(mobj_t *source)
{
	CallTrace_Note("P_PlayVictorySound", "%d", source->type);
}

// Stand-in: the real one adds lives up to the limit; this one only notes the call.
void P_GivePlayerLives(player_t *, int32_t)
{
	CallTrace_Note("P_GivePlayerLives");
}

// Stand-in: the real one picks the ending music by the standings; this one only notes the call.
void P_EndingMusic()
{
	CallTrace_Note("P_EndingMusic");
}

// Stand-in: the real one switches the power-up music; this one only notes the call.
void P_InvincGrowMusic()
{
	CallTrace_Note("P_InvincGrowMusic");
}

// Stand-in: the real one asks the window focus and the menus; this one notes the call.
bool P_AutoPause()
{
	CallTrace_Note("P_AutoPause");
	return false;
}
