// Split-screen views of a fixture level: each view is drawn into its own
// rectangle of the screen, and what it shows there is the picture the same
// view gives when it is drawn alone in the first rectangle; the views from the
// players' eyes are also compared with reference images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "game/g_party.h"
#include "net/d_netxcmd.h"
#include "render/level_view.h"

namespace unity_render_split_views_test
{

namespace
{
using namespace yrvo::test::levelview;

// Three rooms in a row, the middle one raised by a step with lower and upper
// walls, so every column of a view differs from its neighbours.
RoomMap SteppedRow()
{
	yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(3);
	TextmapWriter &text = row.map.text;
	// 1,024 units across, so chase cameras behind the players stay inside.
	for (int32_t v = 0; v < 8; v++)
		text.Set("vertex", static_cast<std::size_t>(v), "y", v % 2 ? "1024" : "-1024");
	for (auto &node : row.map.nodes.nodes)
		for (auto &box : node.bbox)
			box[0] = 1024, box[1] = -1024;
	text.Set("sector", 1, "heightfloor", "24").Set("sector", 1, "heightceiling", "96");
	for (int room : {0, 1})
		text.Set("sidedef", static_cast<std::size_t>(row.Divider(room)), "texturebottom", TextmapWriter::Quote("STEP"))
			.Set("sidedef", static_cast<std::size_t>(row.Divider(room)), "texturetop", TextmapWriter::Quote("STEP"));
	return row.map;
}

// Where each view's player stands: each view sees something else.
constexpr Spot kSpots[4] = {
	{100, -300, 41, ANGLE_90 + ANGLE_45 / 4},
	{200, 300, 50, ANGLE_270 - ANGLE_45 / 2},
	{300, 0, 30, ANGLE_90 + ANGLE_45 / 8},
	{150, -600, 70, ANGLE_90 - ANGLE_45 / 3},
};

struct SplitCase
{
	int32_t mode;
	int32_t views;
	bool chase; // from the chase cameras, else from the players' eyes
};

class SplitViews : public LevelView, public testing::WithParamInterface<SplitCase>
{
protected:
	// Player p of the local party stands at the spot, looking along its angle.
	void Place(int32_t p, const Spot &spot) { PlaceBody(bodies_[p], p, spot); }

	// Only player 0 has a body: the other views are not drawn.
	void Alone()
	{
		for (int32_t p = 1; p < 4; p++)
			players[p].mo = nullptr;
	}

	// The views' interpolation starts where they stand, so the frame shows them
	// there; the chase cameras start behind their players.
	void Settle()
	{
		for (int32_t view = 0; view < GetParam().views; view++)
		{
			G_FixCamera(static_cast<uint8_t>(view + 1));
			localangle[view] = bodies_[displayplayers[view]].angle;
			R_SetViewContext(static_cast<uint8_t>(view));
			R_SetupFrame(view);
			*oldview = *newview;
		}
	}

	// The rectangle of view i: stacked for two views, a 2 x 2 grid for more.
	void Rectangle(int32_t i, int32_t *x, int32_t *y) const
	{
		const bool stacked = GetParam().views == 2;
		*x = !stacked && (i & 1) ? viewwidth : 0;
		*y = (stacked ? i == 1 : i >= 2) ? viewheight : 0;
	}

	std::vector<uint8_t> Cut(const std::vector<uint8_t> &screen, int32_t left, int32_t top) const
	{
		std::vector<uint8_t> part;
		for (int32_t y = top; y < top + viewheight; y++)
			part.insert(part.end(), screen.begin() + y * vid.width + left,
				screen.begin() + y * vid.width + left + viewwidth);
		return part;
	}

	void TearDown() override
	{
		for (player_t &player : players)
			player.mo = nullptr;
		for (consvar_t &chase : cv_chasecam)
			CV_Set(&chase, chase.defaultvalue);
		LevelView::TearDown();
	}

	mobj_t bodies_[4]{};
};

// The first column of the rectangle where two pictures differ, or -1.
int32_t FirstDifferentColumn(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int32_t width)
{
	int32_t column = -1;
	for (std::size_t i = 0; i < a.size(); i++)
		if (a[i] != b[i] && (column < 0 || static_cast<int32_t>(i % width) < column))
			column = static_cast<int32_t>(i % width);
	return column;
}

TEST_P(SplitViews, EachViewIsTheViewDrawnAloneInItsOwnRectangle)
{
	Start(true, false, GetParam().mode);
	Load(SteppedRow());
	for (consvar_t &chase : cv_chasecam)
		CV_Set(&chase, GetParam().chase ? "On" : "Off");
	addedtogame = true; // the local party's views open
	for (int32_t p = 0; p < GetParam().views; p++)
		G_AddPlayer(p, 0);
	ASSERT_EQ(r_splitscreen + 1, GetParam().views);
	ASSERT_EQ(viewwidth, GetParam().views > 2 ? vid.width / 2 : vid.width);
	ASSERT_EQ(viewheight, vid.height / 2);

	for (int32_t p = 0; p < GetParam().views; p++)
		Place(p, kSpots[p]);
	Settle();
	const std::vector<uint8_t> together = Frame();
	// A chase camera may sit where a few pixels show no wall (a camera matter,
	// not the views'); the eyes see a closed level.
	if (!GetParam().chase)
	{
		EXPECT_EQ(std::count(together.begin(), together.end(), kGuard), 0) << "every view's rectangle filled";
		const std::string name = std::string("split_") + (GetParam().mode == kMode320x200 ? "320_" : "640_") +
			std::to_string(GetParam().views) + "_views";
		EXPECT_TRUE(MatchesReference(name, together.data(), vid.width, vid.height, vid.width));
	}

	for (int32_t view = 0; view < GetParam().views; view++)
	{
		SCOPED_TRACE("view " + std::to_string(view));
		Alone();
		Place(0, kSpots[view]);
		Settle();
		const std::vector<uint8_t> alone = Frame();
		// Nothing outside the first rectangle.
		std::vector<uint8_t> outside = alone;
		for (int32_t y = 0; y < viewheight; y++)
			std::fill_n(outside.begin() + y * vid.width, viewwidth, kGuard);
		EXPECT_EQ(std::count(outside.begin(), outside.end(), kGuard), static_cast<std::ptrdiff_t>(outside.size()))
			<< "drawn outside the view's rectangle";

		int32_t x = 0, y = 0;
		Rectangle(view, &x, &y);
		const std::vector<uint8_t> expected = Cut(alone, 0, 0), got = Cut(together, x, y);
		EXPECT_EQ(FirstDifferentColumn(got, expected, viewwidth), -1) << "in the rectangle at " << x << ", " << y;
		for (int32_t p = 0; p < GetParam().views; p++)
			Place(p, kSpots[p]);
	}
}

INSTANTIATE_TEST_SUITE_P(ViewsAndSizes, SplitViews,
	testing::Values(SplitCase{kMode320x200, 2, false}, SplitCase{kMode320x200, 4, false},
		SplitCase{kMode640x400, 2, false}, SplitCase{kMode640x400, 4, false}, SplitCase{kMode320x200, 2, true},
		SplitCase{kMode640x400, 4, true}),
	[](const testing::TestParamInfo<SplitCase> &info) {
		return std::string(info.param.mode == kMode320x200 ? "At320x200_" : "At640x400_") +
			std::to_string(info.param.views) + (info.param.chase ? "ChaseViews" : "EyeViews");
	});

} // namespace

} // namespace unity_render_split_views_test
