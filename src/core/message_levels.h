// The levels of a console alert and the debug categories a message belongs to.
#pragma once

#include <cstdint>

enum alerttype_t : int32_t
{
	ALERT_NOTICE = 0,
	ALERT_WARNING = 1,
	ALERT_ERROR = 2,
};

// Debug category bits of cht_debug.
enum debugflags_t : uint32_t
{
	DBG_NONE = 0,
	DBG_BASIC = 0x1,
	DBG_DETAILED = 0x2,
	DBG_PLAYER = 0x4,
	DBG_RENDER = 0x8,
	DBG_MUSIC = 0x10,
	DBG_PWRLV = 0x20,
	DBG_POLYOBJ = 0x40,
	DBG_GAMELOGIC = 0x80,
	DBG_NETPLAY = 0x100,
	DBG_MEMORY = 0x200,
	DBG_SETUP = 0x400,
	DBG_LUA = 0x800,
	DBG_RNG = 0x1000,
	DBG_DEMO = 0x2000,
};
