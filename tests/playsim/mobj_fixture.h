// Rooms for the spawn, removal, floor and gravity tests: a row of rooms whose
// heights and specials a test picks, 3D floors made from control rooms, and
// object types with rows the test fills.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "fixtures/node_writer.h"
#include "playsim_fixture.h"
#include "render/r_main.h"
#include "world/p_floor.h"
#include "world/p_specials.h"

class MobjTest : public PlaysimTest
{
protected:
	// Room k is sector k, 160 units apart along x; its first line is line 4k.
	void LoadRooms(const std::vector<yrvo::fixtures::RoomSpec> &rooms)
	{
		UseTextures({"-", "WALL", "TOP", "BOTTOM"});
		LoadMap(yrvo::fixtures::SpecialRooms(rooms));
	}
	static fixed16_t RoomX(std::size_t room) { return static_cast<fixed16_t>(room * 160 + 64) * FRACUNIT; }
	static constexpr fixed16_t kRoomY = 64 * FRACUNIT;

	// A 3D floor of the control room in the target room.
	static ffloor_t *AddFakeFloor(std::size_t target, std::size_t control, uint32_t flags)
	{
		return P_AddFakeFloor(&sectors[target], &sectors[control], &lines[4 * control], 255, 0, flags, nullptr);
	}

	// A type whose row gives a body of radius 16 and height 32 (the row is restored afterwards).
	mobjtype_t Type(mobjtype_t type, uint32_t flags = 0)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.radius = 16 * FRACUNIT;
		row.height = 32 * FRACUNIT;
		row.flags = static_cast<int32_t>(flags);
		return type;
	}
	mobj_t *SpawnIn(std::size_t room, fixed16_t z, mobjtype_t type)
	{
		return P_SpawnMobj(RoomX(room), kRoomY, z, type);
	}

	// Console output of game-logic debug lines and warnings while fn runs.
	template <typename Fn>
	std::string Output(Fn fn)
	{
		cht_debug = DBG_GAMELOGIC;
		std::string text = yrvo::test::Captured(fn);
		cht_debug = 0;
		return text;
	}
};
