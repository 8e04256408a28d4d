// Objects drawn rolled: the object's own roll, its roll and pitch as the view
// sees them, and a player's tilts pick a rotated copy of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "info/info.h"
#include "playsim/d_player.h"
#include "render/level_view.h"
#include "render/r_things.h"
#include "support/heap_usage.h"

namespace unity_render_sprite_roll_test
{

namespace
{
using namespace yrvo::test::levelview;

constexpr uint8_t kBand = 200;

class SpriteRoll : public LevelView
{
protected:
	// A picture three times taller than wide.
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START").Lump("THOKA0", SolidSprite(16, 48, kBand)).Marker("S_END");
	}

	mobj_t *Object()
	{
		mobj_t *mo = P_SpawnMobj(100 * FRACUNIT, 64 * FRACUNIT, 16 * FRACUNIT, MT_THOK);
		mo->sprite = SPR_THOK;
		mo->frame = 0;
		mo->renderflags = 0;
		mo->flags2 &= ~MF2_LINKDRAW;
		return mo;
	}

	// The width and height of the picture's pixels on the screen.
	static std::pair<int32_t, int32_t> Extent(const std::vector<uint8_t> &screen)
	{
		int32_t left = vid.width, right = -1, top = vid.height, bottom = -1;
		for (int32_t y = 0; y < vid.height; y++)
			for (int32_t x = 0; x < vid.width; x++)
				if (screen[static_cast<std::size_t>(y) * vid.width + x] == kBand)
					left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
					bottom = std::max(bottom, y);
		return {right - left + 1, bottom - top + 1};
	}

	static uint32_t SpriteFlags()
	{
		for (std::size_t i = 0; i < visspritecount; i++)
			if (!(R_VisSprite(i)->drawflags & VSF_BBOX))
				return static_cast<uint32_t>(R_VisSprite(i)->drawflags);
		return 0;
	}
};

// The nodes that order a frame's sprites and walls stay in a pool between
// frames; starting the renderer again frees them rather than dropping them.
TEST_F(SpriteRoll, StartingTheDrawNodePoolAgainFreesItsNodes)
{
	Start(false, true);
	Load(OneRoom());
	Stand(20, 64, 40, 0);
	// More nodes than the C library keeps aside for reuse of a size.
	for (int i = 0; i < 32; i++)
		Object();
	Frame();
	const std::size_t before = yrvo::test::HeapInUse();
	R_InitDrawNodes();
	EXPECT_LT(yrvo::test::HeapInUse(), before) << "the last frame's nodes went back to the heap";
}

TEST_F(SpriteRoll, TheRollTheViewSeesTurnsThePicture)
{
	Start(false, true);
	Load(OneRoom());
	Stand(20, 64, 40, 0);
	mobj_t *mo = Object();
	struct Case
	{
		const char *what;
		binangle_t rollangle, roll, pitch;
		uint32_t renderflags;
		bool turned;
	};
	const Case cases[] = {
		{"upright", 0, 0, 0, 0, false},
		{"its own roll of a quarter turn", ANGLE_90, 0, 0, 0, true},
		{"two degrees: the nearest step is upright", FixedAngle(2 * FRACUNIT), 0, 0, 0, false},
		{"rolled across the view's line", 0, ANGLE_90, 0, 0, true},
		{"pitched along the view's line: no roll seen", 0, 0, ANGLE_90, 0, false},
		{"a floor sprite turns instead", ANGLE_90, 0, 0, RF_FLOORSPRITE, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mo->rollangle = c.rollangle;
		mo->roll = c.roll;
		mo->pitch = c.pitch;
		mo->renderflags = c.renderflags;
		const std::vector<uint8_t> screen = Frame();
		EXPECT_EQ((SpriteFlags() & VSF_ROLLED) != 0, c.turned);
		if (c.renderflags)
			continue;
		const auto [width, height] = Extent(screen);
		ASSERT_GT(width, 0) << "drawn";
		if (c.turned)
			EXPECT_GT(width, 2 * height);
		else
			EXPECT_GT(height, 2 * width);
	}
}

TEST_F(SpriteRoll, APlayersTiltsAddToItsRoll)
{
	Start(false, true);
	Load(OneRoom());
	Stand(20, 64, 40, 0);
	mobj_t *mo = Object();
	player_t &player = players[1];
	mo->player = &player;
	player.mo = mo;
	mo->angle = ANGLE_180; // facing the view
	mo->rollangle = ANGLE_45 / 9;
	EXPECT_EQ(R_ModelRotationAngle(mo, nullptr), ANGLE_45 / 9);
	player.aizdrifttilt = ANGLE_45;
	// Seen from the front: the sine of the half turn is 0, its cosine -1.
	EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(R_ModelRotationAngle(mo, nullptr) - ANGLE_45 / 9)),
		-static_cast<double>(ANGLE_45), 1 << 17);
	mo->eflags |= MFE_UNDERWATER;
	player.underwatertilt = ANGLE_45 / 3;
	EXPECT_EQ(R_ModelRotationAngle(mo, nullptr), ANGLE_45 / 9 - ANGLE_45 / 3) << "underwater steering instead";
	mo->eflags &= ~MFE_UNDERWATER;
	player.aizdrifttilt = 0;
	player.stairjank = 200; // past the start of the jolt: no division by zero
	const binangle_t jolted = R_ModelRotationAngle(mo, nullptr) - ANGLE_45 / 9;
	EXPECT_TRUE(jolted == 0x4000000u || jolted == 0u - 0x4000000u);
	player.stairjank = 0;
	mo->player = nullptr;
	player.mo = nullptr;
}

} // namespace

} // namespace unity_render_sprite_roll_test
