#include "objects/k_objects.h"

#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

// The course objects that take the player's input this tic: the ring shooter, a bungee's hold, a rocket ride,
// a turbine's orbit, the ice cube, a cloud and a bulb; a see-saw's cool-down runs once the player is off it.
void Obj_CourseObjectInputs(player_t *player)
{
	Obj_RingShooterInput(player);
	if (player->bungee)
		Obj_playerBungeeThink(player);
	if (player->dlzrocket)
		Obj_playerDLZRocket(player);
	if (!player->seasaw && player->seasawcooldown > 0)
		player->seasawcooldown--;
	Obj_TurbineInput(player);
	if (player->icefrozen)
		Obj_IceCubeInput(player);
	Obj_PlayerCloudThink(player);
	Obj_PlayerBulbThink(player);
}
