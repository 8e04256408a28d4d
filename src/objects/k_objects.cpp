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
OBJ_STANDIN(VS_BlendEye_Init)
#undef OBJ_STANDIN

// Stand-in (objects): each notes the types of its objects, in argument order, and the deciding ones let the
// check go on; the per-type contact routines come with the object behaviours.
#define OBJ_CONTACT_STANDIN(name) \
	void name(mobj_t *a, mobj_t *b) \
	{ \
		CallTrace_Note(#name, "%d %d", a->type, b->type); \
	}
OBJ_CONTACT_STANDIN(VS_BlendEye_Blzbeater_Touched)
#undef OBJ_CONTACT_STANDIN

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
