// Objects drawn as sprites in the player view of fixture levels: projection
// (near limit, hit-lag shake, invalid frames, paper cards, translucency),
// clipping by the walls in front, depth order, light splits, and the drawn
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "playsim/p_mobj_think.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "support/engine_states.h"
#include "render/level_view.h"
#include "render/r_data.h"
#include "render/r_spritefx.h"
#include "render/r_things.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "screen/v_video.h"

namespace unity_render_sprites_test
{

namespace
{
using namespace yrvo::test::levelview;

// Each sprite's picture its own band: the left half index band, the right
// half band + 4, the top row band + 8, so flips show.
constexpr uint8_t kThok = 200, kAltm = 220, kUnknown = 240;

// The offsets put the anchor at the middle of the foot, so a picture stands centred on its object.
// The top row goes before the halves: with band 200 and width 16, row 0 is 208 throughout, and
// below it columns 0-7 are 200 and columns 8-15 are 204.
Bytes SpritePicture(uint8_t band, int32_t width, int32_t height)
{
	IndexedPicture picture{width, height, width / 2, height, {}};
	picture.pixels.resize(static_cast<std::size_t>(width) * height);
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(y == 0 ? band + 8 : x < width / 2 ? band : band + 4);
	return yrvo::fixtures::PatchLump(picture);
}

// The bands start 20 apart and are 9 indices wide, so a pixel belongs to one sprite at most.
bool InBand(uint8_t pixel, uint8_t band)
{
	return pixel >= band && pixel <= band + 8;
}

// The usual order in a test is Room, then Object for each thing to show, then Frame to draw, then
// Records to see what was projected.
class SpriteView : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START")
			.Lump("THOKA0", SpritePicture(kThok, 16, 48))
			.Lump("ALTMA0", SpritePicture(kAltm, 16, 48))
			.Lump("UNKNA0", SpritePicture(kUnknown, 8, 8))
			.Marker("S_END");
	}

	// A room, player 1 at (20, 64) with eyes at 40 looking east.
	void Room(const RoomMap &map)
	{
		// The engine has to be started before the level loads, and the level must be there before
		// the view is placed in it.
		Start(false, true);
		Load(map);
		Stand(20, 64, 40, 0);
	}

	// An object of the level of no height (a flipped picture hangs from its
	// foot) drawn with the sprite's frame A.
	mobj_t *Object(fixed16_t x, fixed16_t y, fixed16_t z, int32_t sprite = SPR_THOK)
	{
		// The spawned type brings its own looks, which are overwritten here so that a test starts
		// from a plain frame A and changes only what it is about.
		mobj_t *mo = P_SpawnMobj(x, y, z, MT_THOK);
		mo->height = 0;
		mo->sprite = sprite;
		mo->frame = 0;
		mo->renderflags = 0;
		mo->flags2 &= ~MF2_LINKDRAW;
		return mo;
	}

	// The records of the last frame that are sprites (no boxes).
	std::vector<const vissprite_t *> Records() const
	{
		// The list points into the renderer's own records, which the next frame uses again. Values
		// needed after another Frame have to be copied first.
		std::vector<const vissprite_t *> list;
		for (std::size_t i = 0; i < visspritecount; i++)
			if (!(R_VisSprite(i)->drawflags & VSF_BBOX))
				list.push_back(R_VisSprite(i));
		return list;
	}
};

// Two rooms in a row, the east one raised by 64 with a lower texture STEP.
RoomMap RaisedRoom()
{
	// The lower wall between the rooms is what hides the foot of anything standing in the east
	// one.
	yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	row.map.text.Set("sector", 1, "heightfloor", "64");
	row.map.text.Set("sidedef", static_cast<std::size_t>(row.Divider(0)), "texturebottom",
		TextmapWriter::Quote("STEP"));
	return row.map;
}

TEST_F(SpriteView, AnObjectInFrontOfTheViewIsDrawnStandingOnTheFloor)
{
	Room(OneRoom(TextmapWriter::Room()));
	Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "nothing written outside the screen";
	// The limits start inside out, so if no pixel of the sprite is found, right stays -1 and the
	// assertion below fails.
	int32_t left = vid.width, right = -1, bottom = -1;
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = 0; x < vid.width; x++)
			if (InBand(screen[static_cast<std::size_t>(y) * vid.width + x], kThok))
				left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
	ASSERT_GE(right, 0) << "the sprite is drawn";
	EXPECT_NEAR((left + right) / 2.0, vid.width / 2.0, 2.0) << "centred on the view";
	// 80 units ahead, seen from 40 units up: the picture's foot is 4 units above the floor.
	const int32_t floorrow = centery + 36 * projectiony[0] / (80 * FRACUNIT);
	EXPECT_NEAR(bottom, floorrow, 3);
	EXPECT_TRUE(MatchesReference("sprites_upright", screen.data(), vid.width, vid.height, vid.width));
	// Drawing on one thread has to give the same pixels, not just similar ones.
	CV_Set(&cv_parallelsoftware, "Off");
	EXPECT_EQ(Frame(), screen) << "the same screen on one thread";
}

TEST_F(SpriteView, FlippedAndTranslatedSpritesDrawAsTheReferenceShows)
{
	Room(OneRoom(TextmapWriter::Room()));
	// The three ways differ in where they are set: one flip in renderflags, the other in the
	// frame's own bits, the colour in color. The objects stand at least 20 units apart and are 16
	// wide, so none covers another.
	Object(110 * FRACUNIT, 30 * FRACUNIT, 0)->renderflags = RF_HORIZONTALFLIP;
	Object(110 * FRACUNIT, 50 * FRACUNIT, 0)->frame = FF_VERTICALFLIP;
	Object(110 * FRACUNIT, 98 * FRACUNIT, 0)->color = SKINCOLOR_GREEN;
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	EXPECT_TRUE(MatchesReference("sprites_kinds", screen.data(), vid.width, vid.height, vid.width));
}

TEST_F(SpriteView, PaperTranslucentAndLightSplitSpritesDrawAsTheReferenceShows)
{
	// Room 0 lit 255 with a light block of room 1 from 16 to 32 units lit 96:
	// every sprite standing in it is cut into three pieces, the middle one darker.
	RoomMap map = yrvo::fixtures::SpecialRooms({yrvo::fixtures::RoomSpec{.tag = 5, .light = 255},
		yrvo::fixtures::RoomSpec{.floor = 16, .ceiling = 32, .light = 96, .special = 200, .args = {5, 0}}});
	Start(false, false);
	// The translucency tables are worked out from the palette, so the palette is loaded first.
	yrvo::test::Captured([] {
		LoadPalette("PLAYPAL");
		R_InitTranslucencyTables();
	});
	Load(map);
	// The light block comes from a line special of room 1 and exists only after the specials are
	// spawned. The assertion on ffloors makes sure that room 0 got it, as otherwise nothing would
	// be cut.
	yrvo::test::Captured([] { P_SpawnSpecials(false); });
	ASSERT_NE(sectors[0].ffloors, nullptr);
	Stand(20, 64, 40, 0);
	Object(100 * FRACUNIT, 40 * FRACUNIT, 0);
	mobj_t *paper = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	// At 45 degrees the card is seen at a slant, so its scale changes from column to column.
	paper->renderflags = RF_PAPERSPRITE;
	paper->angle = ANGLE_45;
	// The top four bits hold the translucency. At 10 an object is not drawn at all, so 5 is half
	// way.
	Object(100 * FRACUNIT, 88 * FRACUNIT, 0)->renderflags = 5u << 28; // half translucent

	CV_Set(&cv_parallelsoftware, "Off");
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	const std::vector<const vissprite_t *> records = Records();
	int32_t middles = 0;
	for (const vissprite_t *vis : records)
		middles += vis->drawflags & VSF_CUTTOP && vis->drawflags & VSF_CUTBOTTOM;
	EXPECT_EQ(middles, 3) << "each sprite has a middle piece";
	// Only the paper sprite has a scale that steps across its columns, which tells its pieces from
	// the others'.
	const auto card = std::find_if(records.begin(), records.end(), [](auto *v) { return v->scalestep != 0; });
	ASSERT_NE(card, records.end());
	// Copied now, as the frames drawn below use the records again.
	const int32_t cardleft = (*card)->startx, cardright = (*card)->endx;
	EXPECT_TRUE(MatchesReference("sprites_paper_translucent_split", screen.data(), vid.width, vid.height, vid.width));
	CV_Set(&cv_parallelsoftware, "On");
	CommandLine({});
	I_ThreadPoolInit();
	// Without a pool the next comparison would say nothing about drawing on several threads.
	ASSERT_TRUE(yrvo::g_main_threadpool);
	EXPECT_EQ(Frame(), screen) << "the same screen on the pool";

	// The card covers its columns from its top to its foot: 48 units at 74 to 86
	// units ahead, some 90 rows.
	paper->renderflags |= 10u << 28;
	const std::vector<uint8_t> without = Frame();
	// The outermost columns are left out, as the card may cover them only in part.
	for (int32_t x = cardleft + 1; x < cardright; x++)
	{
		int32_t rows = 0;
		for (int32_t y = 0; y < vid.height; y++)
			rows += screen[static_cast<std::size_t>(y) * vid.width + x] !=
				without[static_cast<std::size_t>(y) * vid.width + x];
		// The bound is well below 90 because a card pixel that happens to match what is behind it
		// does not count as changed.
		EXPECT_GT(rows, 60) << "column " << x << " of the card";
	}
}

TEST_F(SpriteView, WallsInFrontHidePartOfASpriteBehindThem)
{
	Room(RaisedRoom());
	// Drawn before the object exists, this frame tells which pixels belong to the step and what
	// the rest looks like without the sprite.
	const std::vector<uint8_t> empty = Frame();
	// Each room is 128 units wide, so x = 200 is in the east one, and z = 64 is its floor.
	Object(200 * FRACUNIT, 64 * FRACUNIT, 64 * FRACUNIT);
	const std::vector<uint8_t> screen = Frame();
	std::size_t drawn = 0;
	for (std::size_t i = 0; i < screen.size(); i++)
	{
		if (InBand(empty[i], kStep))
		{
			ASSERT_EQ(screen[i], empty[i]) << "the step's wall is drawn over the sprite at pixel " << i;
		}
		if (screen[i] != empty[i])
		{
			// Besides the step staying intact, the sprite may change nothing but its own pixels.
			EXPECT_TRUE(InBand(screen[i], kThok)) << "pixel " << i;
			drawn++;
		}
	}
	EXPECT_GT(drawn, 0u) << "the sprite's top shows above the step";
}

TEST_F(SpriteView, TheNearerSpriteAndThenTheLargerDisplayOffsetDrawOnTop)
{
	struct Case
	{
		const char *what;
		fixed16_t thokx, altmx;
		int32_t thokoffset, altmoffset;
		uint8_t seen;
	};
	// The THOK object is spawned first in every case, so the second and fourth cases show that
	// spawn order does not decide. The display offset is tried only at equal distances.
	const Case cases[] = {
		{"the nearer one", 90 * FRACUNIT, 100 * FRACUNIT, 0, 0, kThok},
		{"the nearer one, listed first", 100 * FRACUNIT, 90 * FRACUNIT, 0, 0, kAltm},
		{"equal depth: the larger offset", 100 * FRACUNIT, 100 * FRACUNIT, 1, 0, kThok},
		{"equal depth: the other larger offset", 100 * FRACUNIT, 100 * FRACUNIT, 0, 1, kAltm},
	};
	Room(OneRoom(TextmapWriter::Room()));
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mobj_t *thok = Object(c.thokx, 64 * FRACUNIT, 0);
		mobj_t *altm = Object(c.altmx, 64 * FRACUNIT, 0, SPR_ALTM);
		thok->dispoffset = c.thokoffset;
		altm->dispoffset = c.altmoffset;
		const std::vector<uint8_t> screen = Frame();
		// A pixel a little off the centre, which both pictures cover as they have the same size
		// and the same line of sight. Its band tells which was drawn last.
		const uint8_t centre = screen[static_cast<std::size_t>(centery + 4) * vid.width + vid.width / 2 - 2];
		EXPECT_TRUE(InBand(centre, c.seen)) << static_cast<int>(centre);
		// Objects left behind would still stand in the room for the next case.
		P_RemoveMobj(thok);
		P_RemoveMobj(altm);
	}
}

TEST_F(SpriteView, ProjectionLimitsAndRejections)
{
	struct Case
	{
		const char *what;
		fixed16_t x;
		uint32_t renderflags;
		std::size_t records;
	};
	// The eyes are at x = 20, so the near limit is 4 units ahead and still counts as visible. One
	// unit nearer means one fixed-point step, 1/65536 of a map unit. Each view has its own hiding
	// bit, so the bit shifted by one leaves the first view alone.
	const Case cases[] = {
		{"exactly at the near limit", 24 * FRACUNIT, 0, 1},
		{"one unit nearer", 24 * FRACUNIT - 1, 0, 0},
		{"fully transparent", 100 * FRACUNIT, 10u << 28, 0},
		{"hidden in the first view", 100 * FRACUNIT, RF_DONTDRAWP1, 0},
		{"hidden only in the second view", 100 * FRACUNIT, RF_DONTDRAWP1 << 1, 1},
	};
	Room(OneRoom(TextmapWriter::Room()));
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mobj_t *mo = Object(c.x, 64 * FRACUNIT, 0);
		mo->renderflags = c.renderflags;
		Frame();
		EXPECT_EQ(Records().size(), c.records);
		P_RemoveMobj(mo);
	}
}

TEST_F(SpriteView, ObjectsBeyondTheDrawDistanceAreLeftOut)
{
	// A row of rooms 3,840 units long; the view looks down it from the west end.
	yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(30);
	Room(row.map);
	struct Case
	{
		const char *what;
		const char *drawdist;
		int32_t distance;
		uint32_t flags;
		std::size_t records;
	};
	// The two distances, 3000 and 3100, lie on either side of the shortest limit. The last two
	// cases repeat the far one to show the two ways past it: a flag on the object and a setting
	// without a limit.
	const Case cases[] = {
		{"inside the shortest distance", "Shortest", 3000, 0, 1},
		{"beyond it", "Shortest", 3100, 0, 0},
		{"beyond it, drawn from far away", "Shortest", 3100, MF_DRAWFROMFARAWAY, 1},
		{"no limit", "Infinite", 3100, 0, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		CV_Set(&cv_drawdist, c.drawdist);
		// The eyes are at x = 20, so adding it makes the distance count from the view.
		mobj_t *mo = Object((20 + c.distance) * FRACUNIT, 64 * FRACUNIT, 0);
		mo->flags |= c.flags;
		Frame();
		EXPECT_EQ(Records().size(), c.records);
		P_RemoveMobj(mo);
	}
	// Console variables outlive the test, so the next one would otherwise draw with the last
	// case's distance.
	CV_Set(&cv_drawdist, cv_drawdist.defaultvalue);
}

TEST_F(SpriteView, ThroughAPortalAnObjectIsSeenAgainFartherAway)
{
	// The room's west and east walls a portal pair: looking west, the room shows
	// again beyond the west wall.
	RoomMap map = OneRoom(TextmapWriter::Room());
	// The same special and the same id on both lines make them a pair.
	for (std::size_t line : {0u, 2u})
		map.text.Set("linedef", line, "special", "40").Set("linedef", line, "id", "7");
	Start(false, true);
	Load(map);
	Stand(100, 64, 40, ANGLE_180);
	Object(60 * FRACUNIT, 64 * FRACUNIT, 0);

	// With no portals allowed, this frame gives the scale of the object seen directly, 100 - 60 =
	// 40 units away.
	CV_Set(&cv_maxportals, "0");
	Frame();
	ASSERT_EQ(Records().size(), 1u) << "no portal: the object once";
	// A copy, since the second frame overwrites the record.
	const fixed16_t nearscale = Records()[0]->sortscale;

	CV_Set(&cv_maxportals, "1");
	Frame();
	// Set back before the assertions, so a failing one cannot leave the changed limit to later
	// tests.
	CV_Set(&cv_maxportals, cv_maxportals.defaultvalue);
	const std::vector<const vissprite_t *> records = Records();
	ASSERT_EQ(records.size(), 2u) << "once in the room, once through the portal";
	EXPECT_EQ(records[0]->sortscale, nearscale);
	// The way through the portal is 100 units to the west wall and 128 - 60 = 68 more from the
	// east one. Scale falls with distance, so it is about 40/168 of the near one, well under half.
	EXPECT_LT(records[1]->sortscale, nearscale / 2) << "168 units away instead of 40";
}

TEST_F(SpriteView, HitLagShakesTheSpriteByHalfATicOfItsMomentum)
{
	Room(OneRoom(TextmapWriter::Room()));
	mobj_t *mo = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	mo->hitlag = 10;
	mo->eflags |= MFE_DAMAGEHITLAG;
	mo->momy = 10 * FRACUNIT;
	Frame();
	ASSERT_EQ(Records().size(), 1u);
	// 0xCCC is just under 1/20 in fixed point, so 10 tics of hit-lag give just under a half, and a
	// momentum of 10 units shifts the sprite by almost 5.
	const fixed16_t shift = FixedMul(10 * FRACUNIT, 10 * 0xCCC);
	// The direction changes with every tic: against the momentum on odd ones, along it on even
	// ones.
	EXPECT_EQ(Records()[0]->worldy, 64 * FRACUNIT + ((leveltime & 1) ? -shift : shift));
	EXPECT_EQ(mo->y, 64 * FRACUNIT) << "the object itself stays";
}

TEST_F(SpriteView, AnInvalidFrameShowsTheUnknownPictureOnceASpriteAndLeavesTheObjectAlone)
{
	Room(OneRoom(TextmapWriter::Room()));
	mobj_t *mo = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	// THOK has only frame 0 here, so 5 is past its end. The alert gives both numbers as 5/1.
	mo->frame = 5;
	// A copy by value, because states are shared by all objects in them. Comparing with it later
	// shows whether drawing changed the table itself.
	const state_t state = *mo->state;
	const std::string first = yrvo::test::Captured([&] { Frame(); });
	std::vector<uint8_t> screen;
	const std::string second = yrvo::test::Captured([&] { screen = Frame(); });
	EXPECT_NE(first.find("R_ProjectSprite: invalid sprite frame 5/1 for THOK"), std::string::npos) << first;
	EXPECT_EQ(second.find("invalid sprite frame"), std::string::npos) << "alerted once per sprite";
	// Another object of the sprite, with another missing frame, is drawn the same way without a further alert.
	mobj_t *other = Object(120 * FRACUNIT, 80 * FRACUNIT, 0);
	// A different bad frame on a different object: the alert is remembered for the sprite, not for
	// the object or the frame number.
	other->frame = 7;
	const std::string third = yrvo::test::Captured([&] { Frame(); });
	EXPECT_EQ(third.find("invalid sprite frame"), std::string::npos) << third;
	// The built-in state table has no unknown-object row yet: nothing is drawn, never garbage.
	EXPECT_FALSE(std::any_of(screen.begin(), screen.end(), [](uint8_t p) { return InBand(p, kThok); }));
	// The object must keep even its bad frame: the substitute is for drawing only and may not
	// reach the game state.
	EXPECT_EQ(mo->frame, 5u);
	EXPECT_EQ(mo->sprite, SPR_THOK);
	EXPECT_EQ(mo->state->sprite, state.sprite);
	EXPECT_EQ(mo->state->frame, state.frame);
}

TEST_F(SpriteView, APaperSpriteSeenEdgeOnIsOneColumnWide)
{
	Room(OneRoom(TextmapWriter::Room()));
	mobj_t *mo = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	mo->renderflags = RF_PAPERSPRITE;
	// The view looks east and angle 0 lays the card along that same line, so only its edge is
	// seen.
	mo->angle = 0;
	Frame();
	ASSERT_EQ(Records().size(), 1u);
	EXPECT_EQ(Records()[0]->startx, Records()[0]->endx);
	// Even a card one column wide keeps a scale step, so it can still be told from an ordinary
	// sprite.
	EXPECT_NE(Records()[0]->scalestep, 0);

	mo->angle = ANGLE_90; // facing the view: a card across it
	Frame();
	ASSERT_EQ(Records().size(), 1u);
	EXPECT_GT(Records()[0]->endx - Records()[0]->startx, 4);
}

TEST_F(SpriteView, ObjectsAreBlendedBetweenTicsFromWhereTheyWere)
{
	Room(OneRoom(TextmapWriter::Room()));
	mobj_t *mo = Object(40 * FRACUNIT, 64 * FRACUNIT, 0);
	// The two angles lie on either side of 0. A plain average of 350 and 10 would be 180, which
	// would turn the object the wrong way round.
	mo->angle = ANGLE_MAX - FixedAngle(10 * FRACUNIT); // 350 degrees
	R_UpdateMobjInterpolators();                       // the tic starts here
	mo->x = 60 * FRACUNIT;
	mo->angle = FixedAngle(10 * FRACUNIT);
	mobjdrawstate_t st;
	// Half way through the tic, the position is the mean of 40 and 60.
	R_InterpolateMobjState(mo, FRACUNIT / 2, &st);
	EXPECT_EQ(st.x, 50 * FRACUNIT);
	// Angles are unsigned and wrap, so a result a hair below 0 is a huge number. Adding one degree
	// moves the range from -1 to 1 degrees up to 0 to 2, and one comparison then covers both
	// sides.
	EXPECT_LT(st.angle + FixedAngle(FRACUNIT), FixedAngle(2 * FRACUNIT)) << "through 0, not 180";
	R_InterpolateMobjState(mo, FRACUNIT, &st);
	EXPECT_EQ(st.x, 60 * FRACUNIT);

	// Spawned during the tic: drawn where it is, not swept in.
	mobj_t *fresh = Object(80 * FRACUNIT, 64 * FRACUNIT, 0);
	// The object has no earlier place to blend from, so even a quarter of the way into the tic it
	// is at its full position.
	R_InterpolateMobjState(fresh, FRACUNIT / 4, &st);
	EXPECT_EQ(st.x, 80 * FRACUNIT);

	// A removed interpolator no longer follows its object.
	R_RemoveMobjInterpolator(mo);
	mo->x = 100 * FRACUNIT;
	R_UpdateMobjInterpolators();
	// 40 is the base stored by the first update. The second one skips this object although it has
	// moved to 100.
	EXPECT_EQ(mo->old_x, 40 * FRACUNIT) << "not taken as the base any more";
	EXPECT_EQ(fresh->old_x, 80 * FRACUNIT);
	// After its first full update the new object has a base of its own and is blended like the
	// others from then on.
	EXPECT_FALSE(fresh->resetinterp);
}

TEST_F(SpriteView, TheLightRowFollowsTheSectorAndTheObjectsOwnLevel)
{
	TextmapWriter room = TextmapWriter::Room();
	room.Set("sector", 0, "lightlevel", "160");
	Room(OneRoom(room));
	mobj_t *mo = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	struct Case
	{
		const char *what;
		int16_t lightlevel;
		uint32_t renderflags;
		int32_t row;
	};
	// The row is the level divided by 8: 160 gives 20, and 160 + 40 gives 25. The sum is held to
	// the range 0 to 255, so 360 ends in row 31. The absolute level is not held but wraps: 300 >>
	// 3 is 37, and 37 & 31 is 5.
	const Case cases[] = {
		{"the sector's level", 0, 0, 20},
		{"brighter by the object's own", 40, 0, 25},
		{"below 0 gives row 0", -255, 0, 0},
		{"above 255 gives row 31", 200, 0, 31},
		{"absolute: the object's level alone, modulo 32 rows", 300, RF_ABSOLUTELIGHTLEVEL, (300 >> 3) & 31},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mo->lightlevel = c.lightlevel;
		mo->renderflags = c.renderflags;
		// Asked directly, without drawing a frame, so the row does not depend on the projection.
		const spritelight_t light = R_SpriteLight({mo, mo, mo->x, mo->y, 48 * FRACUNIT, false, 0, FRACUNIT});
		EXPECT_EQ(light.row, scalelight[c.row]);
	}
	EXPECT_EQ(R_ThingLightLevel(mo), mo->lightlevel) << "an object without a player";
}

TEST_F(SpriteView, AKartFlashesOnAPowerUpAndBlinksWhileTheWhipCharges)
{
	Room(OneRoom(TextmapWriter::Room()));
	mobj_t *mo = Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	mo->lightlevel = 10;
	player_t &player = players[0];
	mo->player = &player;
	struct Case
	{
		const char *what;
		uint8_t vfx, whipcharge, lockout;
		int32_t even, odd;
	};
	// A power-up adds or takes 255 from tic to tic. The whip and the lockout share one blink,
	// which leaves even tics alone and takes 128 on odd ones. With everything running, only the
	// power-up's values appear.
	const Case cases[] = {
		{"nothing running", 0, 0, 0, 10, 10},
		{"a power-up just picked up", 40, 0, 0, 10 + 255, 10 - 255},
		{"the whip charging", 0, 5, 0, 10, 10 - 128},
		{"guarding locked out", 0, 0, 5, 10, 10 - 128},
		{"the pickup flash wins over the blink", 1, 5, 5, 10 + 255, 10 - 255},
	};
	for (const Case &c : cases)
	{
		// All three timers are written each time, so nothing is carried over from the case before.
		player.powerupvfxtimer = c.vfx;
		player.instawhipcharge = c.whipcharge;
		player.defenselockout = c.lockout;
		// Level times 6 and 7 stand for the even and the odd tics.
		yrvo::test::AtLevelTime(6);
		EXPECT_EQ(R_ThingLightLevel(mo), c.even) << c.what;
		yrvo::test::AtLevelTime(7);
		EXPECT_EQ(R_ThingLightLevel(mo), c.odd) << c.what;
	}
	mo->player = nullptr;
}

TEST_F(SpriteView, CuttingLightsSplitASpriteIntoPiecesLitByTheirBands)
{
	Room(OneRoom(TextmapWriter::Room()));
	// A frame is drawn first because the split uses the view's height and centre, which the last
	// check reads too.
	Frame();
	int16_t own = 200, middle = 160, low = 96, above = 255;
	customcolormap_t *colours[4] = {};
	customcolormap_t lowcolour{};
	colours[2] = &lowcolour;
	lightlist_t lights[5] = {};
	// The first entry is the sector's own light and cuts nothing. The others go from the highest
	// down, and the split walks them in that order. The entries hold pointers to the levels and
	// colours above, which must therefore live until the split is done.
	lights[0] = {0, &own, &colours[0], 0, nullptr, nullptr};
	lights[1] = {80 * FRACUNIT, &above, &colours[1], FOF_CUTSPRITES, nullptr, nullptr}; // above the top: skipped
	lights[2] = {40 * FRACUNIT, &middle, &colours[1], FOF_CUTSPRITES, nullptr, nullptr};
	lights[3] = {20 * FRACUNIT, &low, &colours[2], FOF_CUTSPRITES, nullptr, nullptr};
	lights[4] = {-8 * FRACUNIT, &above, &colours[1], FOF_CUTSPRITES, nullptr, nullptr}; // below: ends the cut
	sector_t sector{};
	sector.lightlist = lights;
	sector.numlights = 5;
	R_ClearSprites();
	// The record is made by hand with only what the split needs: a picture from 48 down to 0, at a
	// scale where one unit is one screen row.
	vissprite_t *vis = R_NewVisSprite();
	vis->sector = &sector;
	vis->picturetop = 48 * FRACUNIT;
	vis->picturebottom = 0;
	vis->sortscale = vis->xscale = FRACUNIT;
	R_SplitSprite(vis);
	// The cuts at 40 and 20 give the pieces 48-40, 40-20 and 20-0. The original record stays as
	// the top piece and the others are added behind it, so the order is from top to bottom.
	ASSERT_EQ(visspritecount, 3u) << "two cutting lights make three pieces";
	const vissprite_t *top = R_VisSprite(0), *mid = R_VisSprite(1), *bottom = R_VisSprite(2);
	EXPECT_EQ(top->drawflags, VSF_CUTBOTTOM);
	EXPECT_EQ(top->picturebottom, 40 * FRACUNIT);
	EXPECT_EQ(mid->drawflags, VSF_CUTTOP | VSF_CUTBOTTOM);
	EXPECT_EQ(mid->picturetop, 40 * FRACUNIT);
	EXPECT_EQ(mid->picturebottom, 20 * FRACUNIT);
	EXPECT_EQ(bottom->drawflags, VSF_CUTTOP);
	EXPECT_EQ(bottom->picturetop, 20 * FRACUNIT);
	EXPECT_EQ(bottom->extracolormap, &lowcolour);
	const int32_t index = R_SpriteLightIndex(FRACUNIT, false);
	// The rows again follow from the level divided by 8: 96 gives 12 and 160 gives 20. A light
	// colours and lights the piece below its own height.
	EXPECT_EQ(bottom->colormap, scalelight[96 >> 3][index]);
	EXPECT_EQ(mid->colormap, scalelight[160 >> 3][index]);
	EXPECT_EQ(top->colormap, nullptr) << "the top piece keeps the sprite's own light";
	// Unscaled, the cut at 40 lies 40 - viewz rows above the view's centre. The piece starts 8
	// rows higher than that, so it reaches into the one above.
	EXPECT_EQ(mid->screentop, ((centeryfrac - FixedMul(40 * FRACUNIT - viewz, FRACUNIT) - FRACUNIT) >> FRACBITS) - 8)
		<< "pieces overlap by 8 rows";
}

TEST_F(SpriteView, PrecachingALevelReportsWhatItLoaded)
{
	Room(OneRoom(TextmapWriter::Room()));
	Object(100 * FRACUNIT, 64 * FRACUNIT, 0);
	// The report is printed only with this debug flag set, and the flag is cleared at the end so
	// that other tests stay quiet.
	cht_debug = DBG_SETUP;
	const std::string output = yrvo::test::Captured([] { R_PrecacheLevel(); });
	EXPECT_NE(output.find("Precache level done:\nflatmemory:    "), std::string::npos) << output;
	EXPECT_NE(output.find("\ntexturememory: "), std::string::npos) << output;
	EXPECT_NE(output.find("\nspritememory:  0 k\n"), std::string::npos) << "counted in developer mode only";
	cht_debug = 0;
}

} // namespace

} // namespace unity_render_sprites_test
