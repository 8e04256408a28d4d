/*
 * Checks that patches and sprite frames roll correctly in 72 steps of five degrees. The first
 * group tests the angle rounding and the sine and cosine tables, then uses those tables to work
 * out which source pixel each pixel of a rolled copy should show. The sprite group goes one level
 * up, where a frame finds its lump, chooses a pivot and keeps its rolled copies for reuse. The
 * last test repeats the ways in which frames are replaced or dropped and compares zone memory,
 * since the copies must be freed along with the frames that hold them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/test_world.h"
#include "picture_test_util.h"
#include "render/r_things.h"
#include "resources/r_patchrotation.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "wad_test_util.h"

#include <algorithm>
#include <iterator>

namespace unity_resources_r_patchrotation_test
{

using namespace picturetest;

namespace
{

// FixedAngle takes degrees in 16.16 fixed point, so the argument must stay below 32,768 to fit in
// 32 bits.
binangle_t Degrees(int32_t degrees)
{
	return FixedAngle(degrees * FRACUNIT);
}

class RotationTest : public TestWorld
{
protected:
	// The lump is a local that dies on return, so this relies on the patch not pointing into it.
	// The caller frees the patch.
	static patch_t *MakePatch(const IndexedPicture &picture)
	{
		const Bytes lump = yrvo::fixtures::PatchLump(picture);
		return Patch_Create(lump.data(), lump.size(), nullptr);
	}

	// Returns -1 for a transparent pixel, the same mark IndexedPicture uses, so results compare
	// directly with the source. The wider type keeps index 255 apart from -1.
	static int16_t PixelAt(const patch_t *patch, int32_t x, int32_t y)
	{
		const auto *pixel = static_cast<const uint8_t *>(Picture_GetPatchPixel(patch, PICFMT_PATCH, x, y, 0));
		return pixel ? *pixel : -1;
	}
};

} // namespace

// Angles round to the nearest step: 2 degrees falls to 0 and 3 rises to 5, which is step 1. At the
// top, 357 gives 355 (step 71), while 358 rounds up to 360 and wraps to step 0.
TEST_F(RotationTest, RollStepsOfFiveDegrees)
{
	const int32_t degrees[] = {0, 2, 3, 7, 8, 357, 358};
	const int32_t steps[] = {0, 0, 1, 1, 2, 71, 0};
	for (int i = 0; i < 7; i++)
		EXPECT_EQ(R_GetRollAngle(Degrees(degrees[i])), steps[i]) << degrees[i];
}

TEST_F(RotationTest, RollTablesAreSinglePrecisionCosineAndSineOfTheNegatedStep)
{
	EXPECT_EQ(rollcosang[18], 0); // float cos(-pi/2) is -4.4e-8
	EXPECT_EQ(rollsinang[18], -65536);
	EXPECT_EQ(rollcosang[36], -65536);
	// Values are cut toward zero, not rounded: 65536 * cos(45 degrees) is about 46340.95 and is
	// stored as 46340.
	EXPECT_EQ(rollcosang[9], 46340);
	EXPECT_EQ(rollsinang[9], -46340);
	// The binary angle's radians in double precision, then single precision
	// from there on.
	for (int32_t step = 1; step < ROTANGLES; step++)
	{
		// 2147483648 is half a turn in binary angles, so dividing by it and multiplying by pi
		// gives radians. The minus sign is there because the tables hold the negated angle.
		const double exact = -(static_cast<double>(Degrees(step * 5)) * M_PI / 2147483648.0);
		const float radians = static_cast<float>(exact);
		EXPECT_EQ(rollcosang[step], static_cast<fixed16_t>(std::cos(radians) * 65536.0f)) << step;
		EXPECT_EQ(rollsinang[step], static_cast<fixed16_t>(std::sin(radians) * 65536.0f)) << step;
	}
}

TEST_F(RotationTest, QuarterTurnAboutTheCentreAndAboutACorner)
{
	IndexedPicture picture{32, 32, 16, 30, std::vector<int16_t>(32 * 32)};
	for (int y = 0; y < 32; y++)
		for (int x = 0; x < 32; x++)
			picture.at(x, y) = static_cast<int16_t>((x * 5 + y * 3) % 200);
	patch_t *patch = MakePatch(picture);
	Patch_Rotate(patch, 18, 16, 16, false);
	patch_t *rotated = Patch_GetRotated(patch, 18, false);
	ASSERT_NE(rotated, nullptr);
	// A quarter turn of 32 pixels gets a canvas of 33, whose centre is 33 / 2 = 16. Each new
	// offset is the old one, less the pivot, plus that centre.
	EXPECT_EQ(rotated->width, 33);
	EXPECT_EQ(rotated->height, 33);
	EXPECT_EQ(rotated->leftoffset, 16 - 16 + 16);
	EXPECT_EQ(rotated->topoffset, 30 - 16 + 16);
	// With cosine 0 and sine -1, canvas pixel (x, y) reads source column 32 - y and row x. Row 1
	// shows column 31 and row 32 shows column 0. Row 0 would need column 32, which does not exist,
	// so the loop below expects it to be empty.
	for (int y = 1; y < 33; y++)
		for (int x = 0; x < 32; x++)
			ASSERT_EQ(PixelAt(rotated, x, y), picture.at(32 - y, x)) << x << "," << y;
	for (int x = 0; x < 33; x++)
		EXPECT_EQ(PixelAt(rotated, x, 0), -1);

	// About a corner the canvas doubles; flipped copies have slots of their own.
	Patch_Rotate(patch, 18, 0, 0, true);
	patch_t *corner = Patch_GetRotated(patch, 18, true);
	ASSERT_NE(corner, nullptr);
	EXPECT_EQ(corner->width, 66);
	EXPECT_EQ(corner->height, 66);
	EXPECT_EQ(Patch_GetRotated(patch, 18, false), rotated);
	// Only steps 1 to 71 have copies. Step 0 is the picture itself and 72 is out of range, and the
	// two Patch_Rotate calls below must cope with both.
	EXPECT_EQ(Patch_GetRotated(patch, 0, false), nullptr);
	EXPECT_EQ(Patch_GetRotated(patch, 72, false), nullptr);
	Patch_Rotate(patch, 0, 16, 16, false);
	Patch_Rotate(patch, 72, 16, 16, false);
	Patch_Free(patch); // frees both copies with it
}

// Every canvas pixel of a roll is the source pixel its point maps to: the
// roll looks only where the picture can land, and must miss none of it, for
// pivots inside, outside and far past the picture (where the point's
// arithmetic wraps), mirrored or not.
TEST_F(RotationTest, EveryRolledPixelIsTheSourcePixelItsPointMapsTo)
{
	struct Case
	{
		int32_t width, height, xpivot, ypivot, step;
		bool flip;
	};
	// A pivot of 32767 or -32768 still fits when shifted to fixed point, but adding a distance to
	// it can go past 32 bits.
	const Case cases[] = {{32, 32, 16, 16, 18, false}, {32, 20, 0, 0, 9, true}, {7, 40, 3, 39, 5, false},
		{40, 7, -5, 2, 27, false}, {16, 16, 32767, 5, 13, false}, {16, 12, 4, -32768, 50, true}, {1, 1, 0, 0, 1, false},
		{64, 3, 10, 1, 71, true}, {9, 9, 4, 4, 36, false}};
	for (const Case &c : cases)
	{
		IndexedPicture picture{c.width, c.height, 0, 0, std::vector<int16_t>(c.width * c.height)};
		// Scattered holes make sure that transparent source pixels stay transparent after the
		// roll.
		for (int32_t y = 0; y < c.height; y++)
			for (int32_t x = 0; x < c.width; x++)
				picture.at(x, y) = (x * 7 + y * 3) % 11 == 0 ? -1 : static_cast<int16_t>((x * 5 + y) % 200);
		patch_t *patch = MakePatch(picture);
		Patch_Rotate(patch, c.step, c.xpivot, c.ypivot, c.flip);
		const patch_t *rolled = Patch_GetRotated(patch, c.step, c.flip);
		ASSERT_NE(rolled, nullptr);
		// A mirrored roll turns about the mirrored pivot: with width 32 and pivot 0 that is 32,
		// the right-hand edge.
		const int32_t xpivot = c.flip ? c.width - c.xpivot : c.xpivot;
		const fixed16_t ca = rollcosang[c.step], sa = rollsinang[c.step];
		int32_t wrong = 0;
		for (int32_t y = 0; y < rolled->height; y++)
			for (int32_t x = 0; x < rolled->width; x++)
			{
				const fixed16_t dx = (x - rolled->width / 2) * FRACUNIT, dy = (y - rolled->height / 2) * FRACUNIT;
				// Works backwards, from a canvas pixel's distance to the centre to a source point,
				// so each canvas pixel has one expected value. Sums must be formed in this order
				// and type to match the roll's own wrapping and truncation.
				const fixed16_t sx = FixedMul(dx, ca) + FixedMul(dy, sa) + xpivot * FRACUNIT;
				const fixed16_t sy = FixedMul(dy, ca) - FixedMul(dx, sa) + c.ypivot * FRACUNIT;
				const bool inside = sx >= 0 && sy >= 0 && (sx >> FRACBITS) < c.width && (sy >> FRACBITS) < c.height;
				// Mirrored copies read columns from the right: with width 32, position 31 is
				// column 0.
				const int32_t column = c.flip ? c.width - 1 - (sx >> FRACBITS) : sx >> FRACBITS;
				const int16_t expected = inside ? picture.at(column, sy >> FRACBITS) : int16_t{-1};
				// Mismatches are counted so that a faulty roll gives one failure per case, not
				// thousands.
				wrong += PixelAt(rolled, x, y) != expected;
			}
		EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " about " << c.xpivot << "," << c.ypivot << " step "
							<< c.step << (c.flip ? " mirrored" : "");
		Patch_Free(patch);
	}
}

TEST_F(RotationTest, LargePictureAboutAnOffCentrePivot)
{
	// 2048 x 2048 at 45 degrees about (100, 100): a canvas of 5794 x 5794.
	IndexedPicture board{2048, 2048, 0, 0, std::vector<int16_t>(2048 * 2048)};
	for (int y = 0; y < 2048; y++)
		for (int x = 0; x < 2048; x++)
			board.at(x, y) = (x + y) % 2 ? -1 : static_cast<int16_t>(x % 200);
	patch_t *patch = MakePatch(board);
	Patch_Rotate(patch, 9, 100, 100, false);
	patch_t *rotated = Patch_GetRotated(patch, 9, false);
	ASSERT_NE(rotated, nullptr);
	// A 2,048 square turned by 45 degrees spans about 2,896.3 pixels, which gives 2,897. The pivot
	// is off centre, so the canvas is doubled to 5,794 and its centre is 2,897.
	EXPECT_EQ(rotated->width, 5794);
	EXPECT_EQ(rotated->height, 5794);
	// The pivot lands at the canvas centre.
	EXPECT_EQ(PixelAt(rotated, 2897, 2897), board.at(100, 100));
	EXPECT_EQ(rotated->leftoffset, 0 - 100 + 2897);
	Patch_Free(patch);
}

namespace
{

class RotatedSpriteTest : public wadtest::WadTest
{
protected:
	ScopedTestPalette palette_;
};

} // namespace

TEST_F(RotatedSpriteTest, FramesRotateAboutTheirPivotOnce)
{
	IndexedPicture picture{20, 10, 7, 30, std::vector<int16_t>(200, 5)};
	ASSERT_EQ(Add("sprites.wad", wadtest::WadBuilder().Lump("PLAYA0", yrvo::fixtures::PatchLump(picture)).Build()), 1);
	spriteframeinfo_t frame = {};
	// Zero is a valid lump number, so the cleared frame has to be filled with LUMPERROR to mark
	// its slots as having no picture.
	std::fill(std::begin(frame.patchlump), std::end(frame.patchlump), LUMPERROR);
	frame.patchlump[0] = W_CheckNumForName("PLAYA0");

	EXPECT_EQ(Patch_GetRotatedSprite(&frame, 0, 0, false, false, nullptr, 0), nullptr);
	EXPECT_EQ(Patch_GetRotatedSprite(&frame, 0, 0, false, false, nullptr, 72), nullptr);
	EXPECT_EQ(Patch_GetRotatedSprite(&frame, 0, 3, false, false, nullptr, 18), nullptr); // no picture that way

	// Without sprite information: the left offset and half the height, off centre.
	patch_t *plain = Patch_GetRotatedSprite(&frame, 0, 0, false, false, nullptr, 18);
	ASSERT_NE(plain, nullptr);
	// The pivot is (7, 5) while the centre is (10, 5), so both sides double. Turned, the picture
	// would be about 10 wide, but the canvas width starts from the picture's own 20.
	EXPECT_EQ(plain->width, 2 * 20); // never narrower than the picture
	EXPECT_EQ(plain->height, 2 * 21);
	EXPECT_EQ(Patch_GetRotatedSprite(&frame, 0, 0, false, false, nullptr, 18), plain);

	// A frame pivot at the centre keeps the canvas single; the feet adjustment adds 4.
	spriteinfo_t info = {};
	// Pivot 2 counts only because bit 2 is set in available and the call below asks for frame 2.
	info.pivot[2] = {10, 5, 2};
	info.available[0] = 1 << 2;
	patch_t *centred = Patch_GetRotatedSprite(&frame, 2, 0, false, true, &info, 18);
	ASSERT_NE(centred, nullptr);
	EXPECT_EQ(centred->width, 20);
	EXPECT_EQ(centred->height, 21);
	// 30 - 5 + 10 + 4 = 39.
	EXPECT_EQ(centred->topoffset, 30 - 5 + 21 / 2 + 4);
	Patch_FreeRotatedSprites(&frame);
	// Freeing must also clear the slots. A pointer left behind would be handed out as a finished
	// copy on the next request.
	for (const auto &caches : frame.rolledpatches)
		EXPECT_EQ(std::count(std::begin(caches), std::end(caches), nullptr), 16);
}

// Null here tells the caller that there is no rolled copy to draw. Both pictures have to be
// refused on their header size, before a canvas is allocated.
TEST_F(RotatedSpriteTest, PicturesBeyondTheRollLimitsDrawUnrolled)
{
	// An add-on's pictures 1,025 rows tall, or with a negative height in the
	// header: rolling them once ran out of memory.
	IndexedPicture picture{20, 1025, 7, 30, std::vector<int16_t>(20 * 1025, 5)};
	Bytes negative = yrvo::fixtures::PatchLump(IndexedPicture{20, 10, 7, 30, std::vector<int16_t>(200, 5)});
	negative[2] = 0x00;
	negative[3] = 0x80; // height -32768
	ASSERT_EQ(
		Add("sprites.wad",
			wadtest::WadBuilder().Lump("PLAYA0", yrvo::fixtures::PatchLump(picture)).Lump("PLAYB0", negative).Build()),
		2);
	;
	for (const char *name : {"PLAYA0", "PLAYB0"})
	{
		spriteframeinfo_t frame = {};
		std::fill(std::begin(frame.patchlump), std::end(frame.patchlump), LUMPERROR);
		frame.patchlump[0] = W_CheckNumForName(name);
		EXPECT_EQ(Patch_GetRotatedSprite(&frame, 0, 0, false, false, nullptr, 18), nullptr) << name;
	}
}

namespace
{

// Every picture of every frame rolled a quarter turn, plain, mirrored and with
// the feet adjustment; the number of copies made.
int32_t RollEveryFrame(spritedefinition_t &definition)
{
	int32_t rolled = 0;
	// Slots without a picture return null and add nothing, so a count above zero shows that the
	// frames were really loaded and rolled.
	for (uint64_t f = 0; f < definition.numframes; f++)
		for (int32_t slot = 0; slot < 16; slot++)
			for (const bool flip : {false, true})
				for (const bool feet : {false, true})
					rolled += Patch_GetRotatedSprite(&definition.framelist[f], static_cast<int32_t>(f), slot, flip,
								  feet, nullptr, 18) != nullptr;
	return rolled;
}

// STIN, the sprite set every skin has, comes first.
constexpr int32_t kStandingSet = 0;

// Adds up all tags from 0 upward, so a leak is seen under whichever of them the copy was
// allocated.
std::size_t ZoneUsage()
{
	return Z_TagsUsage(0, INT32_MAX);
}

// A solid block in colour 9, with its offsets at the middle of the bottom edge.
Bytes Picture(int32_t width, int32_t height)
{
	return yrvo::fixtures::PatchLump(IndexedPicture{width, height, width / 2, height,
		std::vector<int16_t>(static_cast<std::size_t>(width) * height, 9)});
}

// One way a sprite set is read, rolled and dropped again: the set-up once,
// then a round that returns the copies it rolled.
struct DropCase
{
	const char *what;
	std::function<void()> setup;
	std::function<int32_t()> round;
};

} // namespace

TEST_F(RotatedSpriteTest, RolledCopiesGoWithTheFramesTheyWereMadeFor)
{
	const Bytes sprites = wadtest::WadBuilder()
							  .Marker("S_START")
							  .Lump("THOKA1", Picture(8, 16))
							  .Lump("THOKA2A8", Picture(12, 10))
							  .Lump("THOKA3A7", Picture(8, 16))
							  .Lump("THOKA4A6", Picture(12, 10))
							  .Lump("THOKA5", Picture(8, 16))
							  .Lump("THOKB0", Picture(20, 6))
							  .Marker("S_END")
							  .Build();
	// The file holds both a skin and a patch for it under the same name, so R_AddSkins and
	// R_PatchSkins can each read it. The patch's STINA0 is 10 x 14 and replaces one of 8 x 16.
	const Bytes skin = wadtest::WadBuilder()
						   .Lump("S_SKIN", "name = roller\n")
						   .Lump("STINA0", Picture(8, 16))
						   .Lump("P_SKIN", "name = roller\n")
						   .Lump("STINA0", Picture(10, 14))
						   .Build();
	// Shared by reference between the set-up and the rounds: set-up stores the number of the file
	// just added, and the rounds read the same file again.
	uint16_t file = 0;
	const auto addSprites = [&] {
		ASSERT_NE(Add("sprites.wad", sprites), INT16_MAX);
		file = Newest();
	};
	const auto addSkin = [&] {
		ASSERT_NE(Add("skin.wad", skin), INT16_MAX);
		file = Newest();
		R_AddSkins(file, true);
	};
	const std::vector<DropCase> cases = {
		{"the sprite table reset", addSprites,
			[&] {
				yrvo::test::Captured([] { R_InitSprites(); });
				// The :: is needed because the local sprites, the bytes of the WAD, hides the
				// engine's sprite table.
				const int32_t rolled = RollEveryFrame(::sprites[SPR_THOK]);
				R_ResetSprites();
				return rolled;
			}},
		{"the same lumps read over the frames", [&] { addSprites(), yrvo::test::Captured([] { R_InitSprites(); }); },
			[&] {
				yrvo::test::Captured([&] { R_AddSpriteDefs(file); });
				return RollEveryFrame(::sprites[SPR_THOK]);
			}},
		{"a skin patched over its frames", addSkin,
			[&] {
				R_PatchSkins(file, true);
				return RollEveryFrame(skins[R_SkinAvailableEx("roller", false)].sprites[kStandingSet]);
			}},
		{"the skins cleared", addSkin,
			[&] {
				R_ClearSkins();
				R_AddSkins(file, true);
				return RollEveryFrame(skins[R_SkinAvailableEx("roller", false)].sprites[kStandingSet]);
			}},
	};
	for (const DropCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Starts each case from a fresh engine, so sprites or skins of the previous one cannot
		// affect the counts.
		yrvo::test::ResetEngine();
		c.setup();
		ASSERT_GT(c.round(), 0);
		// Measured after one full round, when one set of copies may rightly still be held by the
		// frames. The 999 rounds that follow must end at the same figure, so even one copy lost
		// per round would show.
		const std::size_t usage = ZoneUsage();
		for (int32_t round = 1; round < 1000; round++)
			ASSERT_GT(c.round(), 0) << round;
		EXPECT_EQ(ZoneUsage(), usage);
	}
}

} // namespace unity_resources_r_patchrotation_test
