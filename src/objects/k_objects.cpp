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
OBJ_STANDIN(Obj_SSHologramMobjSpawn)
OBJ_STANDIN(Obj_SSBumperMobjSpawn)
OBJ_STANDIN(Obj_SSGachaTargetMobjSpawn)
OBJ_STANDIN(Obj_SSZezerozuMobjSpawn)
OBJ_STANDIN(Obj_RingShooterDelete)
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

// Stand-in (objects): notes the landing.
void Obj_DestroyedZudaParticleLanding(mobj_t *)
{
	CallTrace_Note("Obj_DestroyedZudaParticleLanding");
}

// Stand-in (objects): each notes the object's type and leaves it as spawned; the map-thing set-up routines come with
// the object behaviours.
#define YRVO_SETUP_STANDIN(name, ...) \
	void name(mobj_t *mo __VA_OPT__(, ) __VA_ARGS__) \
	{ \
		CallTrace_Note(#name, "%d", mo->type); \
	}
YRVO_SETUP_STANDIN(Obj_InitVedevarCenter, mobj_t *)
YRVO_SETUP_STANDIN(Obj_SSHologramMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSHologramRotatorMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSCoinCloudMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSGobletCloudMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSLampMapThingSpawn, const mapthing_t *)
YRVO_SETUP_STANDIN(Obj_SSWindowMapThingSpawn, const mapthing_t *)
#undef YRVO_SETUP_STANDIN

// Stand-in (objects): nothing holds a player; the ring shooter comes with its behaviour.
bool Obj_PlayerRingShooterFreeze(const player_t *)
{
	return false;
}

// Stand-in (objects): a fake shadow lies on its own floor; the fake shadow's behaviour brings its real height.
fixed16_t Obj_FakeShadowZ(const mobj_t *shadow, pslope_t **slope)
{
	if (slope)
		*slope = nullptr;
	return shadow->floorz;
}

// Stand-ins (objects): the behaviours the held items hand their objects to; each notes its call (with the object's
// type) and changes nothing else.
namespace
{
int32_t TypeOf(const mobj_t *mo)
{
	return mo ? mo->type : -1;
}
} // namespace

// Stand-in (objects): notes the call.
void Obj_VedevarDeploy(mobj_t *zuda)
{
	CallTrace_Note("Obj_VedevarDeploy", "%d", TypeOf(zuda));
}

// The course objects that carry the player this tic: a bungee's hold, a rocket ride, a turbine's orbit, the ice
// cube, a cloud and a bulb; a see-saw's cool-down runs once the player is off it. Stand-in (objects): the ring
// shooter takes its input with its behaviour.
void Obj_CourseObjectInputs(player_t *player)
{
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
