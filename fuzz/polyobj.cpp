// Fuzz target: polyobjects built from map data and driven by their line
// specials. The input describes up to four outlines (id, parent, flags,
// translucency, closing, points), the spawn spots and anchors, then special
// calls with their arguments; the level is built and run for 64 tics.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/polyobj_map.h"
#include "map_fuzz.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace
{
using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;
using namespace yrvo::fixtures;

// Turns raw bytes into a small level, fires polyobject specials at it and ticks the result. Run
// takes its choices in order from one Input, outlines first, then markers, then special calls, so
// an extra byte early on shifts the meaning of what follows. The entry point sets up the thinker
// lists before Run and frees the level after it, also when the map is refused.
struct Input
{
	const uint8_t *data;
	std::size_t size;

	int Byte()
	{
		// Spent input reads as zero instead of failing, so short data still describes a full
		// level.
		if (!size)
			return 0;
		size--;
		return *data++;
	}
	int Signed() { return static_cast<int8_t>(Byte()); }
	int32_t Word()
	{
		uint32_t v = 0;
		for (int i = 0; i < 4; i++)
			v |= static_cast<uint32_t>(Byte()) << (8 * i);
		return static_cast<int32_t>(v);
	}
};

constexpr mobjtype_t kAnchor = MT_FIRSTFREESLOT, kSpot = MT_FIRSTFREESLOT + 1;

void Marker(mobjtype_t type, int x, int y, int16_t tid)
{
	mobj_t *mo = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
	mo->thinker.function = P_MobjThinker;
	P_AddThinker(THINK_MOBJ, &mo->thinker);
	mo->type = type;
	mo->x = x * FRACUNIT;
	mo->y = y * FRACUNIT;
	mo->tid = tid;
	mo->radius = 16 * FRACUNIT;
	mo->height = 32 * FRACUNIT;
	// Links the object by its position, so x and y must be set first.
	P_SetThingPosition(mo);
}

// Run indexes this table with a byte modulo 8, so reordering it changes what existing inputs and
// seeds do.
bool (*const specials[])(const int32_t *) = {PolyDoor, PolyDoorSwing, PolyMove, PolyRotate, PolyWaypoint,
	PolySetVisibilityTangibility, PolyTranslucency, PolyFade};

void Run(Input in)
{
	PolyMap map;
	map.size = 512;
	const int outlines = 1 + in.Byte() % 4;
	for (int k = 0; k < outlines; k++)
	{
		PolyOutline o;
		o.id = in.Signed();
		o.parent = in.Signed();
		o.flags = in.Byte();
		o.translucency = in.Signed();
		const int bits = in.Byte();
		// One byte carries three choices: 2 gives a closed outline of four points with startline
		// false, 3 an open one of five.
		o.closed = !(bits & 1);
		o.startline = !(bits & 2);
		const int points = 2 + bits % 5;
		for (int i = 0; i < points; i++)
			o.points.push_back({8 + in.Byte() * 2, 8 + in.Byte() * 2});
		map.outlines.push_back(o);
	}
	RoomMap room = map.Build();
	const std::string text = room.text.Text();
	const Bytes nodedata = room.nodes.Build();
	static const char *const xnod[] = {"XNOD", nullptr};
	if (!P_LoadTextmapMap(text.data(), text.size()))
		return;
	P_LoadExtendedNodes(nodedata.data(), nodedata.size(), xnod);
	P_LoadBlockMap(nullptr, 0);
	P_LinkMapData();
	Taglist_InitGlobalTables();

	const int markers = in.Byte() % 8;
	for (int i = 0; i < markers; i++)
	{
		const int kind = in.Byte();
		Marker(kind & 1 ? kAnchor : kSpot, in.Byte() * 2, in.Byte() * 2, static_cast<int16_t>(in.Signed()));
	}
	Polyobj_InitLevel();

	// Each round makes at least 10 reads, so with 9 bytes left the last read gives 0. An
	// argument's lead byte with bit 7 set announces a four-byte word, otherwise one signed byte:
	// 16, 90 gives 90.
	while (in.size >= 9)
	{
		int32_t args[NUM_SCRIPT_ARGS] = {};
		const int which = in.Byte() % 8;
		args[0] = in.Signed();
		for (int i = 1; i < 5; i++)
			args[i] = (in.Byte() & 0x80) ? in.Word() : in.Signed();
		specials[which](args);
	}
	for (int tic = 0; tic < 64; tic++)
		P_RunThinkerList(THINK_POLYOBJ);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const bool ready = [] {
		mobjinfo[kAnchor].doomednum = POLYOBJ_ANCHOR_DOOMEDNUM;
		mobjinfo[kSpot].doomednum = POLYOBJ_SPAWN_DOOMEDNUM;
		return true;
	}();
	(void)ready;
	P_InitThinkers();
	try
	{
		Run(Input{data, size});
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}
