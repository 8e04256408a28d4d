// A view that stores more draw segments and clip rows than the renderer
// first makes room for: the storage grows during the frame, and the walls
// stored before the growth keep their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "info/info.h"
#include "render/level_view.h"
#include "render/r_segs.h"

namespace unity_render_draw_segments_test
{

namespace
{
using namespace yrvo::test::levelview;

constexpr int32_t kRooms = 140;
constexpr int32_t kHalfWidth = 4096;
constexpr uint8_t kObject = 200;

// A row of rooms 128 units deep and 8,192 wide, floors and ceilings
// alternating, so each divider has a lower and an upper wall that spans the
// whole view for the first thirty rooms.
RoomMap WideSteps()
{
	yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(kRooms);
	TextmapWriter &text = row.map.text;
	for (int32_t v = 0; v < 2 * (kRooms + 1); v++)
		text.Set("vertex", static_cast<std::size_t>(v), "y", std::to_string(v % 2 ? kHalfWidth : -kHalfWidth));
	for (int32_t room = 1; room < kRooms; room += 2)
		text.Set("sector", static_cast<std::size_t>(room), "heightfloor", "16")
			.Set("sector", static_cast<std::size_t>(room), "heightceiling", "112");
	for (int32_t room = 0; room + 1 < kRooms; room++)
		text.Set("sidedef", static_cast<std::size_t>(row.Divider(room)), "texturebottom", TextmapWriter::Quote("STEP"))
			.Set("sidedef", static_cast<std::size_t>(row.Divider(room)), "texturetop", TextmapWriter::Quote("STEP"));
	for (auto &node : row.map.nodes.nodes)
		for (auto &box : node.bbox)
			box[0] = kHalfWidth, box[1] = -kHalfWidth;
	return row.map;
}

class ManyWalls : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START").Lump("THOKA0", SolidSprite(32, 96, kObject)).Marker("S_END");
	}
};

TEST_F(ManyWalls, StorageGrowingDuringTheFrameKeepsTheEarlierWallsRows)
{
	Start(true, true, kMode640x400);
	Load(WideSteps());
	Stand(16, 0, 41, 0);
	// An object far down the row, cut by the rows of the walls stored first.
	mobj_t *far = P_SpawnMobj((20 * 128 + 64) * FRACUNIT, 0, 0, MT_THOK);
	far->sprite = SPR_THOK;
	far->frame = 0;
	far->renderflags = 0;
	R_ResetSegs(); // the storage as at start-up: it grows during the next frame
	const std::vector<uint8_t> grown = Frame();
	ASSERT_GT(ds_p, 128u) << "more draw segments than first made room for";
	int32_t highest = 0;
	for (std::size_t i = 0; i < ds_p; i++)
		if (drawsegs[i].sprtopclip > CLIPROWS_SCREENHEIGHT)
			highest = std::max(highest, drawsegs[i].sprtopclip + drawsegs[i].x2);
	EXPECT_GT(highest, 16384) << "more clip rows than first made room for";
	EXPECT_EQ(std::count(grown.begin(), grown.end(), kGuard), 0);
	EXPECT_TRUE(std::any_of(grown.begin(), grown.end(), [](uint8_t p) { return p == kObject; })) << "the object shows";
	EXPECT_EQ(Frame(), grown) << "the same frame with the storage already large";
	EXPECT_TRUE(MatchesReference("walls_many_segments", grown.data(), vid.width, vid.height, vid.width));
}

} // namespace

} // namespace unity_render_draw_segments_test
