// The object flags: a type's row in the object table (mobjinfo_t.flags) gives
// them, and each object spawned of it starts with them.
#pragma once

#include <cstdint>

// clang-format off
enum mobjflag_t : uint32_t
{
	MF_SPECIAL = 1u << 0, MF_SOLID = 1u << 1, MF_SHOOTABLE = 1u << 2, MF_NOSECTOR = 1u << 3,
	MF_NOBLOCKMAP = 1u << 4, MF_PAPERCOLLISION = 1u << 5, MF_PUSHABLE = 1u << 6, MF_BOSS = 1u << 7,
	MF_SPAWNCEILING = 1u << 8, MF_NOGRAVITY = 1u << 9, MF_DRAWFROMFARAWAY = 1u << 10, MF_SLIDEME = 1u << 11,
	MF_NOCLIP = 1u << 12, MF_FLOAT = 1u << 13, MF_SLOPE = 1u << 14, MF_MISSILE = 1u << 15,
	MF_SPRING = 1u << 16, MF_ELEMENTAL = 1u << 17, MF_NOTHINK = 1u << 18, MF_NOCLIPHEIGHT = 1u << 19,
	MF_ENEMY = 1u << 20, MF_SCENERY = 1u << 21, MF_PAIN = 1u << 22, MF_DONTPUNT = 1u << 23,
	MF_APPLYTERRAIN = 1u << 24, MF_NOCLIPTHING = 1u << 25, MF_GRENADEBOUNCE = 1u << 26,
	MF_RUNSPAWNFUNC = 1u << 27, MF_DONTENCOREMAP = 1u << 28, MF_PICKUPFROMBELOW = 1u << 29,
	MF_NOSQUISH = 1u << 30, MF_NOHITLAGFORME = 1u << 31,
};
// clang-format on
