// Object placement: an offline editing aid. The first player's object becomes a
// flying cursor that shows a chosen object type; each press of the fire button
// adds a map thing to the loaded level and spawns it. Nothing reaches the map
// files: the things live in the level's map-thing array until it unloads.
#include "game/m_cheat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"

bool objectplacing = false;
int32_t op_currentthing = 0, op_currentdoomednum = 0;
uint16_t op_displayflags = 0;

namespace
{
// The player's object and player state saved when placement starts.
struct savedcursor_t
{
	uint32_t flags1, flags2, eflags, pflags;
	fixed16_t momx, momy, momz, height;
	int32_t state;
	uint16_t color;
};
savedcursor_t op_old = {};

constexpr int32_t kLastType = NUMMOBJTYPES - 1;
constexpr uint32_t kCursorFlags = MF_NOCLIP | MF_NOGRAVITY | MF_NOBLOCKMAP;
constexpr uint16_t kFlipOption = 2;
constexpr fixed16_t kMaxPlaceDistance = 0x0FFFFFFF; // just under 4096 units
constexpr uint16_t kPatternFirst = 600, kPatternLast = 611, kHoop = 1713;
constexpr int32_t kControlsEchoFlags = 0xC00, kControlsEchoSeconds = 10;

mobj_t *Cursor()
{
	mobj_t *mo = players[0].mo;
	return mo && !P_MobjWasRemoved(mo) ? mo : nullptr;
}

int32_t StateNumber(const mobj_t *mo)
{
	return mo->state ? static_cast<int32_t>(mo->state - states) : S_NULL;
}

// A state row of the type's definition; S_NULL's for a number outside the table.
const state_t &StateRow(int32_t state)
{
	return states[state >= 0 && state < NUMSTATES ? state : S_NULL];
}

// A type can be placed when a map thing can name it, it lives in sectors and
// one of its spawn or see states shows a sprite.
bool Placeable(int32_t type)
{
	const mobjinfo_t &info = mobjinfo[type];
	if (info.doomednum == -1 || (info.flags & MF_NOSECTOR))
		return false;
	return StateRow(info.spawnstate).sprite != 0 || StateRow(info.seestate).sprite != 0;
}

int32_t StepType(int32_t type, bool forward)
{
	if (forward)
		return type >= kLastType ? 0 : type + 1;
	return type <= 1 ? kLastType : type - 1;
}

// Whether a thing of the type counts its height from the ceiling: the flip
// option turns a floor type into a ceiling one and back.
bool FromCeiling(int32_t type)
{
	const bool flipped = (cv_opflags.value & kFlipOption) != 0;
	return flipped != ((mobjinfo[type].flags & MF_SPAWNCEILING) != 0);
}

const sector_t *SectorAt(fixed16_t x, fixed16_t y)
{
	const subsector_t *ss = R_PointInSubsector(x, y);
	return ss ? ss->sector : nullptr;
}

fixed16_t WholeUnits(fixed16_t v)
{
	return (v >> FRACBITS) << FRACBITS;
}

// The cursor's height above the floor (below the ceiling for a ceiling
// thing, less height) at x, y.
fixed16_t PlaceDistance(const mobj_t *mo, fixed16_t x, fixed16_t y, bool ceiling, fixed16_t height)
{
	const sector_t *sec = SectorAt(x, y);
	if (!sec)
		return 0;
	if (ceiling)
		return P_GetSectorCeilingZAt(sec, x, y) - mo->z - height;
	return mo->z - P_GetSectorFloorZAt(sec, x, y);
}

uint16_t DisplayOptions(fixed16_t distance)
{
	return static_cast<uint16_t>(((distance >> 12) & ~0xF) | cv_opflags.value);
}

// The object type of an editor number, for "op_mapthingnum": the first match, or -1.
int32_t TypeOfEditorNumber(int32_t doomednum)
{
	for (int32_t type = 0; type <= kLastType; type++)
		if (mobjinfo[type].doomednum == doomednum)
			return type;
	return -1;
}

// Re-points a reference into the old map-thing array at the same element of the new one.
void Repoint(mapthing_t *&ref, uintptr_t oldbase, std::size_t count, mapthing_t *grown)
{
	const uintptr_t at = reinterpret_cast<uintptr_t>(ref);
	if (ref && at >= oldbase && at < oldbase + count * sizeof(mapthing_t))
		ref = grown + (at - oldbase) / sizeof(mapthing_t);
}

// Everything that refers to a map thing by address follows the array when it moves.
void RepointMapthings(uintptr_t oldbase, std::size_t count, mapthing_t *grown)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function != P_RemoveThinkerDelayed)
			Repoint(reinterpret_cast<mobj_t *>(th)->spawnpoint, oldbase, count, grown);
	for (mapthing_t *&ref : itemrespawnque)
		Repoint(ref, oldbase, count, grown);
	for (mapthing_t **starts : {playerstarts, redctfstarts, bluectfstarts})
		for (int32_t i = 0; i < 16; i++)
			Repoint(starts[i], oldbase, count, grown);
	for (mapthing_t *&ref : deathmatchstarts)
		Repoint(ref, oldbase, count, grown);
	Repoint(faultstart, oldbase, count, grown);
}

// One more element at the end of the level's map things, zero-filled.
mapthing_t *GrowMapthings()
{
	LUA_InvalidateMapthings();
	const std::size_t count = nummapthings;
	const uintptr_t oldbase = reinterpret_cast<uintptr_t>(mapthings);
	auto *grown = static_cast<mapthing_t *>(Z_Realloc(mapthings, (count + 1) * sizeof(mapthing_t), ZT_LEVEL, nullptr));
	if (oldbase && reinterpret_cast<uintptr_t>(grown) != oldbase)
		RepointMapthings(oldbase, count, grown);
	mapthings = grown;
	nummapthings = count + 1;
	std::memset(&grown[count], 0, sizeof(mapthing_t));
	return &grown[count];
}

void SpawnPlaced(mapthing_t *mthing)
{
	if (mthing->type >= kPatternFirst && mthing->type <= kPatternLast)
		P_SpawnItemPattern(mthing);
	else if (mthing->type == kHoop)
		P_SpawnHoop(mthing);
	else
		P_SpawnMapThing(mthing);
}

void PlaceThing(mobj_t *mo)
{
	int32_t doomednum = op_currentdoomednum, type = op_currentthing;
	if (cv_mapthingnum.value > 0 && cv_mapthingnum.value < 4096)
	{
		doomednum = cv_mapthingnum.value;
		type = TypeOfEditorNumber(doomednum);
		if (type < 0)
		{
			CONS_Alert(ALERT_ERROR, "Can't place an object with mapthingnum %d.\n", doomednum);
			return;
		}
	}
	// No type could be chosen: nothing a map thing could name.
	if (doomednum < 0)
		return;
	const bool ceiling = FromCeiling(type);
	if (PlaceDistance(mo, mo->x, mo->y, ceiling, mo->height) > kMaxPlaceDistance)
	{
		CONS_Printf("Sorry, you're too %s to place this object (max: %d %s).\n", ceiling ? "low" : "high", 4096,
			ceiling ? "below top ceiling" : "above bottom floor");
		return;
	}
	mapthing_t *mthing = GrowMapthings();
	const fixed16_t x = WholeUnits(mo->x), y = WholeUnits(mo->y);
	const fixed16_t distance = PlaceDistance(mo, x, y, ceiling, mo->height);
	mthing->type = static_cast<uint16_t>(doomednum);
	mthing->x = static_cast<int16_t>(mo->x >> FRACBITS);
	mthing->y = static_cast<int16_t>(mo->y >> FRACBITS);
	mthing->z = static_cast<int16_t>(distance >> FRACBITS);
	mthing->angle = static_cast<int16_t>(AngleFixed(mo->angle) >> FRACBITS);
	mthing->options = DisplayOptions(distance);
	mthing->scale = mo->scale;
	SpawnPlaced(mthing);
	CONS_Printf("Placed object type %d at %d, %d, %d, %d\n", doomednum, mthing->x, mthing->y, mthing->z, mthing->angle);
}

// The cursor's height and eye for this tic.
void SetCursorView(player_t *player, mobj_t *mo)
{
	const fixed16_t viewheight = static_cast<fixed16_t>(static_cast<int64_t>(mo->height) * 41 / 48);
	if (cv_opflags.value & kFlipOption)
	{
		mo->eflags |= MFE_VERTICALFLIP;
		player->viewz = mo->z + mo->height - viewheight;
	}
	else
	{
		mo->eflags &= ~MFE_VERTICALFLIP;
		player->viewz = mo->z + viewheight;
	}
	player->viewheight = viewheight;
	player->viewheightdelta = 0;
}

void UpdateDisplayFlags(const mobj_t *mo)
{
	const bool ceiling = FromCeiling(op_currentthing);
	const fixed16_t x = WholeUnits(mo->x), y = WholeUnits(mo->y);
	op_displayflags = DisplayOptions(PlaceDistance(mo, x, y, ceiling, mobjinfo[op_currentthing].height));
}

// Each press acts once: PF_STASIS (cleared while placing) holds a button
// until both the drift and the attack button are let go.
void PressButtons(player_t *player, mobj_t *mo)
{
	const uint16_t buttons = player->cmd.buttons;
	if (player->pflags & PF_STASIS)
	{
		if (!(buttons & (BT_DRIFT | BT_ATTACK)))
			player->pflags &= ~PF_STASIS;
		return;
	}
	if (buttons & BT_DRIFT)
	{
		OP_CycleThings(1);
		player->pflags |= PF_STASIS;
	}
	if (buttons & BT_ATTACK)
	{
		player->pflags |= PF_STASIS;
		PlaceThing(mo);
	}
}

void EndPlacement()
{
	objectplacing = false;
	mobj_t *mo = Cursor();
	if (!mo)
		return;
	player_t *player = &players[0];
	if (StateNumber(mo) == S_OBJPLACE_DUMMY)
		P_SetPlayerMobjState(mo, op_old.state);
	P_UnsetThingPosition(mo);
	mo->flags = op_old.flags1;
	mo->flags2 = op_old.flags2;
	mo->eflags = static_cast<uint16_t>(op_old.eflags);
	player->pflags = op_old.pflags;
	mo->momx = op_old.momx;
	mo->momy = op_old.momy;
	mo->momz = op_old.momz;
	mo->height = op_old.height;
	P_SetThingPosition(mo);
	mo->color = op_old.color;
	player->flashing = static_cast<decltype(player->flashing)>(K_GetZudaFlashing(player));
}

void ShowControls()
{
	HU_SetCEchoFlags(kControlsEchoFlags);
	HU_SetCEchoDuration(kControlsEchoSeconds);
	HU_DoCEcho("\\\\\\\\\\\\\\\\\\\\\\\\\x82"
			   "   Objectplace Controls:   \x80\\\\"
			   "Weapon Next/Prev: Cycle mapthings\\"
			   "            Jump: Float up       \\"
			   "            Spin: Float down     \\"
			   "       Fire Ring: Place object   \\");
}

void StartPlacement(bool silent)
{
	mobj_t *mo = Cursor();
	player_t *player = &players[0];
	objectplacing = true;
	if (!silent)
		ShowControls();
	op_old = {mo->flags, mo->flags2, mo->eflags, player->pflags, mo->momx, mo->momy, mo->momz, mo->height, S_ZUDA_STILL,
		mo->color};
	P_UnsetThingPosition(mo);
	player->pflags = 0;
	mo->eflags = 0;
	mo->flags = kCursorFlags;
	mo->flags2 = 0;
	mo->momx = mo->momy = mo->momz = 0;
	P_SetThingPosition(mo);
	mo->color = 0;
	if (mo->health < 1)
	{
		// A dead player comes back to steer the cursor.
		mo->health = 1;
		player->deadtimer = 0;
		P_GivePlayerLives(player, 1);
		player->playerstate = PST_LIVE;
		op_old.flags1 = static_cast<uint32_t>(mobjinfo[mo->type].flags);
	}
	else
		op_old.state = StateNumber(mo);
}

bool CanPlace()
{
	if (gamestate != GS_LEVEL || demo.playback)
	{
		CONS_Printf("You must be in a level (and not a replay) to use this.\n");
		return false;
	}
	if (!CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return false;
	}
	if (netgame)
	{
		CONS_Printf("This only works offline.\n");
		return false;
	}
	return true;
}
} // namespace

void Command_ObjectPlace_f()
{
	if (!CanPlace())
		return;
	// The first player's object is the cursor: without one there is nothing to move.
	mobj_t *mo = Cursor();
	if (!mo)
		return;
	const size_t silent = COM_CheckParm("-silent");
	const size_t numberat = silent == 1 ? 2 : 1;
	const bool numbered = COM_Argc() > numberat;
	if (objectplacing && !numbered)
	{
		EndPlacement();
		return;
	}
	if (!objectplacing)
		StartPlacement(silent != 0);
	if (numbered)
	{
		const int32_t number = std::atoi(COM_Argv(numberat));
		const mobjtype_t type = P_GetMobjtype(static_cast<uint16_t>(number));
		if (type == MT_UNKNOWN)
			CONS_Printf("No mobj type delegated to thing type %d.\n", number);
		else
			op_currentthing = type;
	}
	if (op_currentthing == 0)
	{
		op_currentthing = 1;
		OP_CycleThings(1);
	}
	else
		OP_CycleThings(0);
	P_SetPlayerMobjState(mo, S_OBJPLACE_DUMMY);
}

void OP_CycleThings(int32_t steps)
{
	const bool forward = steps > 0;
	for (int32_t n = steps < 0 ? -steps : steps; n > 0; n--)
	{
		// At most one full round: with no placeable type at all the choice stays.
		int32_t type = op_currentthing;
		for (int32_t tries = 0; tries <= kLastType; tries++)
		{
			type = StepType(type, forward);
			if (Placeable(type))
				break;
		}
		if (Placeable(type))
			op_currentthing = type;
	}
	const mobjinfo_t &info = mobjinfo[op_currentthing];
	const state_t &shown = StateRow(info.spawnstate).sprite != 0 ? StateRow(info.spawnstate) : StateRow(info.seestate);
	states[S_OBJPLACE_DUMMY].sprite = shown.sprite;
	states[S_OBJPLACE_DUMMY].frame = shown.frame;
	if (mobj_t *mo = Cursor())
	{
		const fixed16_t height = FixedMul(info.height, mo->scale);
		if (mo->eflags & MFE_VERTICALFLIP)
			mo->z += mo->height - height; // the top stays where it was
		mo->height = height;
		P_SetPlayerMobjState(mo, S_OBJPLACE_DUMMY);
	}
	op_currentdoomednum = info.doomednum;
}

void OP_ObjectplaceMovement(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	const ticcmd_t &cmd = player->cmd;
	mo->angle = player->drawangle = player->controlangle;
	ticruned++;
	if (!(cmd.flags & TCF_ARRIVED))
		ticmiss++;
	const fixed16_t rise = cv_speed.value * mo->scale;
	if (cmd.buttons & BT_ACCELERATE)
		mo->z += rise;
	else if (cmd.buttons & BT_BRAKE)
		mo->z -= rise;
	if (cmd.forwardmove)
	{
		P_Thrust(mo, mo->angle, cmd.forwardmove * mo->scale / 50 * cv_speed.value);
		P_MoveOrigin(mo, mo->x + mo->momx, mo->y + mo->momy, mo->z);
		mo->momx = mo->momy = 0;
	}
	if (mo->z > mo->ceilingz - mo->height)
		mo->z = mo->ceilingz - mo->height;
	if (mo->z < mo->floorz)
		mo->z = mo->floorz;
	SetCursorView(player, mo);
	UpdateDisplayFlags(mo);
	PressButtons(player, mo);
}

bool OP_FreezeObjectplace()
{
	return objectplacing;
}

void OP_ResetObjectplace()
{
	objectplacing = false;
	op_currentthing = op_currentdoomednum = 0;
	op_displayflags = 0;
	op_old = {};
}

bool OP_Ticker()
{
	if (!objectplacing || !OP_FreezeObjectplace())
		return false;
	P_MapStart();
	R_UpdateMobjInterpolators();
	OP_ObjectplaceMovement(&players[0]);
	P_MoveChaseCamera(&players[0], &camera[0], false);
	R_UpdateViewInterpolation();
	P_MapEnd();
	return true;
}
