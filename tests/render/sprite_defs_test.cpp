// Sprite definitions read from the sprite lumps of WAD and PK3 files: frames,
// direction slots and mirrors, picture sizes, the checks that refuse a
// sprite, and files added while the game runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "info/info.h"
#include "render/r_things.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_render_sprite_defs_test
{

namespace
{
using yrvo::fixtures::Bytes;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::WadBuilder;

// Every pixel gets the same index, as the tests using these pictures look at sizes, offsets and
// lump numbers, never at pixels. left and top go into the picture as its offsets.
Bytes Picture(int32_t width, int32_t height, int32_t left = 0, int32_t top = 0)
{
	yrvo::fixtures::IndexedPicture picture{width, height, left, top, {}};
	picture.pixels.assign(static_cast<std::size_t>(width) * height, 7);
	return yrvo::fixtures::PatchLump(picture);
}

// A WAD whose sprite section holds these lumps (each a small picture).
Bytes SpriteWad(const std::vector<std::string> &names)
{
	// The S_START marker takes lump 0, so name k of the list becomes lump k + 1. The lump numbers
	// expected in the tests below count on this.
	WadBuilder wad;
	wad.Marker("S_START");
	for (const std::string &name : names)
		wad.Lump(name, Picture(8, 16));
	wad.Marker("S_END");
	return wad.Build();
}

// Looks into the engine's table on each call, so the result is what the latest load left there,
// not a copy kept from before it.
const spritedefinition_t &Thok()
{
	return sprites[SPR_THOK];
}

// The cached size of THOK frame A's first picture, in whole pixels.
void ExpectFrameASize(int32_t width, int32_t height, int32_t left, int32_t top)
{
	// The way from a frame to its size: slot 0 of the frame holds an index into spritecachedinfo,
	// whose fields are fixed point. A width of 12 is therefore compared as 12 << FRACBITS.
	const spritecachedinfo_t &info = spritecachedinfo[Thok().framelist[0].cacheindex[0]];
	EXPECT_EQ(info.width, width << FRACBITS);
	EXPECT_EQ(info.height, height << FRACBITS);
	EXPECT_EQ(info.leftoffset, left << FRACBITS);
	EXPECT_EQ(info.topoffset, top << FRACBITS);
}

// A test calls Add for its base files, then InitSprites, then AddWhileRunning if it needs a file
// on top. InitSprites and AddWhileRunning each replace log, so messages must be checked before the
// next of these calls.
class SpriteDefs : public TestWorld
{
protected:
	// Start-up: the sprite table built over the loaded archives.
	void InitSprites()
	{
		log = yrvo::test::Captured([] { R_InitSprites(); });
	}
	// A file loaded before the sprite table is built; its number.
	uint16_t Add(const std::string &name, const Bytes &bytes)
	{
		// INT16_MAX stands for a failed load here. A file that loads goes to the end of the file
		// table, so its number is numwadfiles - 1.
		EXPECT_NE(AddArchive(name, bytes, &log), INT16_MAX);
		return static_cast<uint16_t>(numwadfiles - 1);
	}
	// A file added while the game runs; its number.
	uint16_t AddWhileRunning(const std::string &name, const Bytes &bytes)
	{
		// P_PartialAddWadFile takes a path, so the bytes are first written to a file.
		const std::string path = Write(name, bytes);
		log = yrvo::test::Captured([&] { EXPECT_TRUE(P_PartialAddWadFile(path.c_str())); });
		return static_cast<uint16_t>(numwadfiles - 1);
	}
};

// One set of lump names and what frame A must look like once they are read.
struct FrameCase
{
	const char *what;
	std::vector<std::string> lumps;
	uint64_t numframes;
	uint8_t mode;                       // of frame A
	std::vector<int32_t> slotsfromlump; // frame A's slot s holds lump k of the list (-1: no picture)
	uint16_t mirrorbits;                // slots never filled keep their bit set
};

TEST_F(SpriteDefs, FramesTakeTheirDirectionsFromTheLumpNames)
{
	// Slots count from 0, so rotation 1 fills slot 0. In the mirrored case THOKA2A8 is lump 1 of
	// the list and serves slot 1 as it is and slot 7 mirrored. The bits expected are 0xFFE0: 5 to
	// 7 for the mirrored slots and 8 to 15 for those never filled. A left picture takes slots 0-3
	// and 8-11, a right one the rest. A later rotation 3 replaces only slot 2, while a later
	// rotation 0 replaces all sixteen.
	const std::vector<FrameCase> cases = {
		{"one picture for all", {"THOKA0"}, 1, ROTMODE_SINGLE, std::vector<int32_t>(16, 0), 0},
		{"eight rotations", {"THOKA1", "THOKA2", "THOKA3", "THOKA4", "THOKA5", "THOKA6", "THOKA7", "THOKA8"}, 1,
			ROTMODE_EIGHT, {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1}, 0xFF00},
		{"sixteen rotations",
			{"THOKA1", "THOKA2", "THOKA3", "THOKA4", "THOKA5", "THOKA6", "THOKA7", "THOKA8", "THOKA9", "THOKAA",
				"THOKAB", "THOKAC", "THOKAD", "THOKAE", "THOKAF", "THOKAG"},
			1, ROTMODE_SIXTEEN, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
		{"left and right", {"THOKAL", "THOKAR"}, 1, ROTMODE_LEFTRIGHT, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
			0},
		{"mirrored second pairs", {"THOKA1", "THOKA2A8", "THOKA3A7", "THOKA4A6", "THOKA5"}, 1, ROTMODE_EIGHT,
			{0, 1, 2, 3, 4, 3, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1}, 0xFFE0},
		{"rotation 3 over rotation 0", {"THOKA0", "THOKA3"}, 1, ROTMODE_EIGHT,
			{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
		{"rotation 0 over rotations", {"THOKA3", "THOKA0"}, 1, ROTMODE_SINGLE, std::vector<int32_t>(16, 1), 0},
		{"frames past A and the last ones", {"THOKA0", "THOKB0", "THOK@0"}, 64, ROTMODE_SINGLE,
			std::vector<int32_t>(16, 0), 0},
		{"a bad second pair keeps the first", {"THOKA0A#"}, 1, ROTMODE_SINGLE, std::vector<int32_t>(16, 0), 0},
	};
	for (const FrameCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Without the reset the archives of the earlier cases would stay loaded, and their THOK
		// frames would mix with this case's.
		yrvo::test::ResetEngine();
		std::vector<std::string> names = c.lumps;
		// Frames run A-Z, 0-9, a-z, '!' and '@', which makes '@' number 63 and the count 64. A gap
		// before it would have the whole sprite refused.
		if (c.numframes == 64) // every frame from B up to '@' needs a picture
			for (char f : std::string("CDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz!"))
				names.push_back(std::string("THOK") + f + "0");
		const uint16_t wad = Add("sprites.wad", SpriteWad(names));
		InitSprites();
		// An assertion, since framelist[0] is read next and needs at least one frame.
		ASSERT_EQ(Thok().numframes, c.numframes) << log;
		const spriteframeinfo_t &frame = Thok().framelist[0];
		EXPECT_EQ(frame.rotationmode, c.mode);
		EXPECT_EQ(frame.mirrorbits, c.mirrorbits);
		for (int32_t slot = 0; slot < 16; slot++)
		{
			const int32_t k = c.slotsfromlump[static_cast<std::size_t>(slot)];
			// A picture is named by its file number in the high 16 bits and its lump number in the
			// low ones: file 1 and k = 2 give 0x00010003. An empty slot has all bits set.
			const uint32_t expected = k < 0 ? 0xFFFFFFFFu : (static_cast<uint32_t>(wad) << 16 | (k + 1));
			EXPECT_EQ(frame.patchlump[slot], expected) << "slot " << slot;
		}
	}
}

TEST_F(SpriteDefs, PictureSizesFillTheCacheWithTheFeetLowered)
{
	WadBuilder wad;
	// THOKB0 is only 8 bytes long. Were it taken as a picture, the sprite would have two frames.
	wad.Marker("S_START").Lump("THOKA0", Picture(12, 20, 6, 18)).Lump("THOKB0", Bytes(8, 1)).Marker("S_END");
	Add("sizes.wad", wad.Build());
	InitSprites();
	ASSERT_EQ(Thok().numframes, 1u) << "an 8-byte lump is passed over";
	// The cached top offset is 4 more than the picture's own: 18 becomes 22. The other three
	// values are kept.
	ExpectFrameASize(12, 20, 6, 22);
	EXPECT_EQ(log.find("THOKB0"), std::string::npos) << log;
}

TEST_F(SpriteDefs, PngSpritesInAPk3FolderTakeTheirSizeAndGrabOffsets)
{
	yrvo::fixtures::PngPicture png;
	png.width = 5, png.height = 9;
	png.kind = yrvo::fixtures::PngPicture::Kind::kGray;
	// One gray byte for each of the 5 x 9 pixels.
	png.pixels.assign(45, 200);
	png.grab = yrvo::fixtures::GrabOffsets(2, 7);
	Add("png.pk3", Pk3Builder().File("Sprites/THOKA0.png", yrvo::fixtures::PngFile(png)).Build());
	InitSprites();
	ASSERT_EQ(Thok().numframes, 1u) << log;
	// The grab offsets 2 and 7 are treated like a patch's own, so the top again gains 4 and
	// becomes 11.
	ExpectFrameASize(5, 9, 2, 11);
	EXPECT_NE(log.find("png.pk3 added 1 frames in 1 sprites"), std::string::npos) << log;
}

TEST_F(SpriteDefs, BadNamesAreReportedAndSkipped)
{
	// '#' is no frame and X no rotation. In THOKA0A# the first pair is good and the second is bad,
	// so the name is reported although its first half counts. That half is frame A again, which
	// keeps the frame count at 1.
	Add("bad.wad", SpriteWad({"THOKA0", "THOK#0", "THOKBX", "THOKA0A#"}));
	InitSprites();
	EXPECT_EQ(Thok().numframes, 1u);
	for (const char *name : {"Bad sprite name: THOK#0", "Bad sprite name: THOKBX", "Bad sprite name: THOKA0A#"})
		EXPECT_NE(log.find(name), std::string::npos) << name << "\n" << log;
}

TEST_F(SpriteDefs, ALaterFileReplacesOnlyTheSlotsItBrings)
{
	// With the marker as lump 0, THOKA1 to THOKA8 are lumps 1 to 8 and THOKB0 is lump 9.
	const uint16_t first = Add("first.wad",
		SpriteWad({"THOKA1", "THOKA2", "THOKA3", "THOKA4", "THOKA5", "THOKA6", "THOKA7", "THOKA8", "THOKB0"}));
	InitSprites();
	const uint16_t second = AddWhileRunning("second.wad", SpriteWad({"THOKA1"}));
	// The second file brings frame A alone, so a count of 2 shows that frame B outlived the
	// update.
	ASSERT_EQ(Thok().numframes, 2u);
	const spriteframeinfo_t &a = Thok().framelist[0];
	EXPECT_EQ(a.patchlump[0], static_cast<uint32_t>(second) << 16 | 1);
	EXPECT_EQ(a.patchlump[1], static_cast<uint32_t>(first) << 16 | 2);
	EXPECT_EQ(Thok().framelist[1].patchlump[0], static_cast<uint32_t>(first) << 16 | 9);
	EXPECT_NE(log.find("second.wad added 1 frames in 1 sprites"), std::string::npos) << log;
}

// Files added while the game runs: a refused sprite is an error and keeps
// what it had; other sprites of the file still load.
struct RefusedCase
{
	const char *what;
	std::vector<std::string> lumps;
	const char *message;
};

TEST_F(SpriteDefs, ARefusedSpriteOfAnAddedFileKeepsItsEarlierFrames)
{
	// Each list leaves a hole in frame B. The first lacks rotation 8. A rotation 9 puts the frame
	// in sixteen-way mode, where two pictures are not enough. A lone left side is reported as 1-8
	// mode. THOKC0 makes C the last frame and leaves B empty.
	const std::vector<RefusedCase> cases = {
		{"missing 1-8 rotations", {"THOKB1", "THOKB2", "THOKB3", "THOKB4", "THOKB5", "THOKB6", "THOKB7"},
			"R_AddSingleSpriteDef: Sprite THOK frame B is missing rotations (1-8 mode)"},
		{"missing 1-G rotations", {"THOKB1", "THOKB9"},
			"R_AddSingleSpriteDef: Sprite THOK frame B is missing rotations (1-G mode)"},
		{"only a left side", {"THOKBL"}, "R_AddSingleSpriteDef: Sprite THOK frame B is missing rotations (1-8 mode)"},
		{"a frame with no picture", {"THOKC0"}, "R_AddSingleSpriteDef: No patches found for THOK frame B"},
	};
	for (const RefusedCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		yrvo::test::ResetEngine();
		const uint16_t base = Add("base.wad", SpriteWad({"THOKA0"}));
		InitSprites();
		std::vector<std::string> lumps = c.lumps;
		lumps.push_back("ALTMA0"); // another sprite of the same file
		// This call replaces log, so the message looked for below comes from the added file and
		// not from start-up.
		AddWhileRunning("addon.wad", SpriteWad(lumps));
		EXPECT_NE(log.find(c.message), std::string::npos) << log;
		// Had the refused frames been taken even in part, the count would be above 1.
		ASSERT_EQ(Thok().numframes, 1u);
		EXPECT_EQ(Thok().framelist[0].patchlump[0], static_cast<uint32_t>(base) << 16 | 1);
		EXPECT_EQ(sprites[SPR_ALTM].numframes, 1u) << "the file's other sprites still load";
	}
}

// The death test runs its statement in a child process, so the engine reset and the fatal error do
// not reach the other tests. That is also why it does without the SpriteDefs fixture and keeps its
// own directory.
TEST(SpriteDefsAtStartUp, ARefusedSpriteEndsTheProgram)
{
	TempDir home;
	const std::string path = home.file("broken.wad");
	// The same hole at frame B that is only an error for a file added later.
	yrvo::fixtures::WriteBytes(path, SpriteWad({"THOKA0", "THOKC0"}));
	EXPECT_DEATH(
		{
			yrvo::test::ResetEngine();
			W_InitFile(path.c_str(), false, true);
			R_InitSprites();
		},
		"No patches found for THOK frame B");
}

TEST_F(SpriteDefs, TheCacheGrowsPastItsFirstAllocation)
{
	std::vector<std::string> names;
	// 8,200 pictures: frames A-Z and 0-9 of 228 sprite names of the table.
	WadBuilder wad;
	wad.Marker("S_START");
	const Bytes picture = Picture(2, 2);
	std::size_t count = 0;
	// The limit is checked between sprites, not between frames, so the last sprite is always
	// finished: 227 x 36 = 8,172 is still too few, and 228 x 36 = 8,208 ends the loop.
	for (std::size_t s = 1; s < NUMSPRITES && count < 8200; s++)
	{
		// Entries of the table without a name cannot make a lump name.
		if (!sprnames[s][0])
			continue;
		for (char f : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
		{
			// Takes exactly four characters, so the name needs no terminator.
			wad.Lump(std::string(sprnames[s], 4) + f + "0", picture);
			count++;
		}
	}
	wad.Marker("S_END");
	Add("many.wad", wad.Build());
	InitSprites();
	EXPECT_GE(numspritelumps, 8200u);
	// 8,208 pictures are just over 8,192, and the capacity expected is twice that.
	EXPECT_EQ(max_spritelumps, 16384u);
	// The last entry lies in the part gained by growing, so its width shows that the new space is
	// really filled.
	EXPECT_EQ(spritecachedinfo[numspritelumps - 1].width, 2 << FRACBITS);
}

} // namespace

} // namespace unity_render_sprite_defs_test
