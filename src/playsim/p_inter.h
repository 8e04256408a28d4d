// Interactions: damage, death, pickups and the round's limits.
#pragma once

#include <cstdint>
#include <vector>

struct mobj_t;
struct player_t;

// Damage kinds.
enum : uint8_t
{
	DMG_NORMAL = 0x00,
	DMG_TUMBLE = 0x03,
	DMG_STUMBLE = 0x07,
	DMG_WOMBO = 0x10,        // modifier
	DMG_CANTHURTSELF = 0x40, // modifier
	DMG_INSTAKILL = 0x80,
	DMG_DEATHPIT = 0x81,
	DMG_CRUSHED = 0x82,
	DMG_SPECTATOR = 0x83,
};

bool P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype);
void P_KillMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype);
// A player passes a cheat-check object.
void P_TouchCheatcheck(mobj_t *post, player_t *player, bool snaptopost);
// The round's time and point limits.
void P_CheckTimeLimit();
void P_CheckPointLimit();

// Stand-in records of the calls above.
struct interstandin_t
{
	struct Damage
	{
		mobj_t *target;
		uint8_t kind;
	};
	std::vector<Damage> damage;
	std::vector<std::pair<mobj_t *, mobj_t *>> kills; // (target, source)
	std::vector<mobj_t *> cheatchecks;
	int32_t limitchecks;
};
extern interstandin_t interstandin;
