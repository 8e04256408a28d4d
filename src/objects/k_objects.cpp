#include "objects/k_objects.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

// Stand-in (objects): each notes the object it was handed; the per-type spawn and removal routines come with
// the object behaviours.
#define OBJ_STANDIN(name) \
	void name(mobj_t *mo) \
	{ \
		CallTrace_Note(#name, "%p", static_cast<void *>(mo)); \
	}
OBJ_STANDIN(Obj_SSHologramMobjSpawn)
OBJ_STANDIN(Obj_SSBumperMobjSpawn)
OBJ_STANDIN(Obj_SSGachaTargetMobjSpawn)
OBJ_STANDIN(Obj_SSZezerozuMobjSpawn)
#undef OBJ_STANDIN

// Stand-in (objects): each notes the object's type and leaves it as spawned; the map-thing set-up routines come with
// the object behaviours.
#define YRVO_SETUP_STANDIN(name, ...) \
	void name(mobj_t *mo __VA_OPT__(, ) __VA_ARGS__) \
	{ \
		CallTrace_Note(#name, "%d", mo->type); \
	}
YRVO_SETUP_STANDIN(Obj_SSHologramMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSHologramRotatorMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSCoinCloudMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSGobletCloudMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSLampMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSWindowMapThingSpawn, const mapthing_t *)
#undef YRVO_SETUP_STANDIN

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
