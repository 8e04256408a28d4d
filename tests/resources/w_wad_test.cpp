/*
 * Exercises adding archives to the registry and what follows from it: the directory each format
 * yields, the refusals, the gameplay check, and the scripts, definitions and shaders a file brings
 * along. Most tests build bytes with WadBuilder or Pk3Builder, pass them to Add, and then examine
 * wadfiles, numwadfiles or the captured log. A successful add returns the number of lumps, which
 * may be 0, and a refused one returns MAX_LUMPS_PER_FILE. Many damaged archives are made by
 * patching single bytes, so the offsets follow the WAD and ZIP layouts. The tests that change
 * yrvohome and rendermode put them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/md5.h"
#include "game/d_main.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_drv.h"
#include "screen/screen.h"
#include "kart/k_terrain.h"
#include "sdl/i_video.h"
#include "wad_test_util.h"

namespace unity_resources_w_wad_test
{

using namespace wadtest;
using testing::ElementsAre;

namespace
{

struct ExpectedLump
{
	const char *name;
	const char *longname;
	const char *fullname;
	uint64_t size;
	compmethod_t compression;
};

// Compares a loaded file's directory row by row. A wrong count returns from this helper before any
// lump is indexed, but the calling test carries on.
void ExpectDirectory(uint16_t wad, const std::vector<ExpectedLump> &expected)
{
	const resourcefile_t *file = wadfiles[wad];
	ASSERT_EQ(file->numlumps, expected.size());
	for (std::size_t i = 0; i < expected.size(); i++)
	{
		const lumpentry_t &lump = file->lumps[i];
		SCOPED_TRACE(expected[i].fullname);
		EXPECT_STREQ(lump.name, expected[i].name);
		EXPECT_EQ(lump.longname, expected[i].longname);
		EXPECT_EQ(lump.fullname, expected[i].fullname);
		EXPECT_EQ(lump.size, expected[i].size);
		EXPECT_EQ(lump.compression, expected[i].compression);
		// The stored hash covers only the first eight characters of longname, so LONGNAMEDTEX
		// hashes like LONGNAME, and equal hashes do not prove equal long names.
		EXPECT_EQ(lump.hash, quickncasehash(lump.longname.c_str(), 8));
	}
}

} // namespace

// The hash starts at 5381, multiplies by 33 and XORs in the lower-case letter: 'a' gives 177573 ^
// 97 = 177604. With a limit of 8, TITLEPICTURE is hashed as titlepic; with 32 its last four
// letters count too.
TEST(LumpNameHash, FoldsCaseAndStopsAtTheLimit)
{
	EXPECT_EQ(quickncasehash("", 8), 5381u);
	EXPECT_EQ(quickncasehash("a", 8), (5381u * 33) ^ 'a');
	EXPECT_EQ(quickncasehash("TitlePic", 8), quickncasehash("titlepic", 8));
	EXPECT_EQ(quickncasehash("TITLEPICTURE", 8), quickncasehash("titlepic", 8));
	EXPECT_NE(quickncasehash("TITLEPICTURE", 32), quickncasehash("titlepic", 32));
}

// A WAD directory entry has eight bytes for the name and no room for a terminator when all are
// used. LONGNAME is that case, and its name must still come out as a proper C string.
TEST_F(WadTest, WadDirectoryNamesLumpsByTheirEightBytes)
{
	const Bytes wad = WadBuilder("PWAD")
						  .Lump("PLAYPAL", Bytes(768, 1))
						  .Marker("MAP01")
						  .Lump("TEXTMAP", "namespace = \"vexm\";")
						  .Lump("LONGNAME", "eight")
						  .Build();
	ASSERT_EQ(Add("plain.wad", wad), 4);
	ExpectDirectory(Newest(),
		{
			{"PLAYPAL", "PLAYPAL", "PLAYPAL", 768, CM_NOCOMPRESSION},
			{"MAP01", "MAP01", "MAP01", 0, CM_NOCOMPRESSION},
			{"TEXTMAP", "TEXTMAP", "TEXTMAP", 19, CM_NOCOMPRESSION},
			{"LONGNAME", "LONGNAME", "LONGNAME", 5, CM_NOCOMPRESSION},
		});
	EXPECT_EQ(wadfiles[Newest()]->type, RET_WAD);
	EXPECT_EQ(wadfiles[Newest()]->filesize, wad.size());
}

TEST_F(WadTest, EveryWadMagicIsRead)
{
	for (const char *magic : {"IWAD", "PWAD", "SDLL", "ZWAD"})
	{
		SCOPED_TRACE(magic);
		const std::string name = std::string(magic) + ".wad";
		EXPECT_EQ(Add(name, WadBuilder(magic).Lump("DATA", std::string(magic) + " body").Build()), 1);
	}
}

// A lump called WADNAME takes its long name from the file, so maps.wad makes it "maps". It is then
// found by that long name, while a search for WADNAME fails.
TEST_F(WadTest, WadNameLumpIsNamedAfterTheFile)
{
	ASSERT_EQ(Add("maps.wad", WadBuilder().Lump("WADNAME", "x").Lump("MAP01", "").Build()), 2);
	const lumpentry_t &lump = wadfiles[Newest()]->lumps[0];
	EXPECT_STREQ(lump.name, "WADNAME");
	EXPECT_EQ(lump.longname, "maps");
	// A lump number carries the file index in its upper 16 bits and the index within the file in
	// the lower 16.
	EXPECT_EQ(wadnamelump, (static_cast<lumpnum_t>(Newest()) << 16) | 0u);
	EXPECT_EQ(W_CheckNumForLongName("maps"), wadnamelump);
	EXPECT_EQ(W_CheckNumForName("WADNAME"), LUMPERROR);
}

// Lump data in a ZWAD begins with a word for the unpacked size. size is what a reader gets, while
// storedsize is what the file holds after that word, which is why the two agree for the 300 bytes
// of noise.
TEST_F(WadTest, ZwadLumpsAreLzfOrStoredBehindTheirSizeWord)
{
	const Bytes text = yrvo::fixtures::Compressible(4000);
	const Bytes noise = yrvo::fixtures::Noise(300);
	ASSERT_EQ(Add("packed.wad", WadBuilder("ZWAD").Lump("TEXT", text).Lump("NOISE", noise).Marker("EMPTY").Build()), 3);
	const resourcefile_t *file = wadfiles[Newest()];
	EXPECT_EQ(file->lumps[0].compression, CM_LZF);
	EXPECT_EQ(file->lumps[0].size, text.size());
	EXPECT_LT(file->lumps[0].storedsize, text.size());
	// Noise does not shrink: stored with a zero size word.
	EXPECT_EQ(file->lumps[1].compression, CM_NOCOMPRESSION);
	EXPECT_EQ(file->lumps[1].size, noise.size());
	EXPECT_EQ(file->lumps[1].storedsize, noise.size());
	EXPECT_EQ(file->lumps[2].size, 0u);
}

// Three bytes can't hold the size word, so the entry is kept but counts as empty; the archive is
// not refused.
TEST_F(WadTest, ZwadEntriesShorterThanTheSizeWordAreEmpty)
{
	// Without size words, a 3-byte lump is too short for one.
	ASSERT_EQ(Add("short.wad", WadBuilder("ZWAD").OmitSizeWords().Lump("TINY", "abc").Build()), 1);
	EXPECT_EQ(wadfiles[Newest()]->lumps[0].size, 0u);
	EXPECT_EQ(W_LumpLength(W_CheckNumForName("TINY")), 0u);
}

// The name starts after the last slash and ends before the last dot: archive.tar.gz gives the long
// name archive.tar, whose first eight characters, "archive.", become the short name. Folders take
// up a lump index too, with empty names, so two folders and six files make 8.
TEST_F(WadTest, Pk3DirectoryNamesLumpsByPathStemAndPrefix)
{
	const Bytes body = yrvo::fixtures::Compressible(2000);
	const Bytes pk3 = Pk3Builder()
						  .Folder("Lua/")
						  .Folder("Lua/Util/")
						  .File("Lua/Util/helper.lua", "return 1")
						  .File("Textures/LONGNAMEDTEX.png", body, yrvo::fixtures::kDeflated)
						  .File("Music/O_TITLE.ogg", body, yrvo::fixtures::kLzfMethod)
						  .File("README", "no extension")
						  .File("archive.tar.gz", "two dots")
						  .File("Sounds/odd.snd", "method twelve", 12)
						  .Build();
	std::string output;
	ASSERT_EQ(Add("naming.pk3", pk3, &output), 8);
	ExpectDirectory(Newest(),
		{
			{"", "", "Lua/", 0, CM_NOCOMPRESSION},
			{"", "", "Lua/Util/", 0, CM_NOCOMPRESSION},
			{"helper", "helper", "Lua/Util/helper.lua", 8, CM_NOCOMPRESSION},
			{"LONGNAME", "LONGNAMEDTEX", "Textures/LONGNAMEDTEX.png", 2000, CM_DEFLATE},
			{"O_TITLE", "O_TITLE", "Music/O_TITLE.ogg", 2000, CM_LZF},
			{"README", "README", "README", 12, CM_NOCOMPRESSION},
			{"archive.", "archive.tar", "archive.tar.gz", 8, CM_NOCOMPRESSION},
			{"odd", "odd", "Sounds/odd.snd", 13, CM_UNSUPPORTED},
		});
	// An unknown method costs only a warning here. The archive loads, and the lump keeps its
	// place, marked CM_UNSUPPORTED.
	EXPECT_NE(output.find("Sounds/odd.snd: Unsupported compression method"), std::string::npos) << output;
	EXPECT_EQ(wadfiles[Newest()]->type, RET_PK3);
}

TEST_F(WadTest, EmptyPk3HasNoLumps)
{
	EXPECT_EQ(Add("empty.pk3", Pk3Builder().Build()), 0);
	EXPECT_EQ(numwadfiles, 1);
}

TEST_F(WadTest, SingleDefinitionAndScriptFilesAreOneLump)
{
	struct Case
	{
		const char *file;
		const char *lump;
		restype_t type;
	};
	std::string output;
	for (const Case &c : {Case{"objects.vdl", "VDL_INIT", RET_VDL}, Case{"script.LUA", "LUA_INIT", RET_LUA}})
	{
		SCOPED_TRACE(c.file);
		const Bytes body = ToBytes(std::string("contents of ") + c.file);
		std::string added;
		ASSERT_EQ(Add(c.file, body, &added), 1);
		output += added;
		const resourcefile_t *file = wadfiles[Newest()];
		EXPECT_EQ(file->type, c.type);
		EXPECT_STREQ(file->lumps[0].name, c.lump);
		EXPECT_EQ(file->lumps[0].size, body.size());
		std::string read(body.size(), '\0');
		// A size of 0 asks for the whole lump, so the buffer has to be as long as the lump.
		EXPECT_EQ(W_ReadLumpHeaderPwad(Newest(), 0, read.data(), 0, 0), body.size());
		EXPECT_EQ(ToBytes(read), body);
	}
	// The definition file ran as one, the script as a script.
	EXPECT_NE(output.find("Loading VDL from " + scratch_.file("objects.vdl")), std::string::npos) << output;
	EXPECT_NE(output.find("Loading Lua script from " + scratch_.file("script.LUA") + "\n"), std::string::npos)
		<< output;
}

// ----------------------------------------------------------------- refusals

TEST_F(WadTest, CorruptArchivesAddedAtRunTimeAreRefusedAndLeaveNothing)
{
	Bytes wadbody = WadBuilder().Lump("DATA", "0123456789").Build();
	Bytes lump_outside = wadbody;
	// The directory sits at the end of the built WAD, so its one entry is the last 16 bytes:
	// position in bytes 0 to 3, size in 4 to 7, name in 8 to 15.
	const std::size_t entry = wadbody.size() - 16;
	lump_outside[entry + 4] = 0xFF; // the entry's size reaches past the end
	Bytes directory_outside = wadbody;
	// Bytes 8 to 11 of the header give the directory's position. The WAD has 12 + 10 + 16 = 38
	// bytes, and this points to 240.
	directory_outside[8] = 0xF0;
	Bytes too_many = wadbody;
	// The lump count sits in bytes 4 to 7, low byte first; the value made here is the lowest that
	// is refused.
	too_many[4] = 0x00;
	too_many[5] = 0x80; // 32,768 lumps
	Bytes negative_position = wadbody;
	// The top byte of the position carries the sign bit, so the position is negative as a signed
	// 32-bit number. Comparing it with the file's end alone would let it through.
	negative_position[entry + 3] = 0x80;
	Bytes many_entries = Pk3Builder().File("a.txt", "a").Build();
	// Without a comment, the ZIP end record is the last 22 bytes, and its bytes 10 and 11 hold the
	// total number of entries.
	many_entries[many_entries.size() - 22 + 10] = 0x00;
	many_entries[many_entries.size() - 22 + 11] = 0x80;
	Bytes zwad_claim = WadBuilder("ZWAD").Lump("DATA", yrvo::fixtures::Compressible(1000)).Build();
	zwad_claim[12 + 2] = 0x7F; // the size word claims ~8 MB from a few hundred bytes

	struct Case
	{
		const char *name;
		Bytes bytes;
		const char *message;
	};
	// The string_view lengths are given because the bytes contain NULs, which would end a plain C
	// string early; the first case has 6 of the 12 header bytes. A stored entry's claim must match
	// its data exactly, so 4 against 3 is refused, while the compressed entries claim far more
	// than so few bytes could expand to.
	const std::vector<Case> cases = {
		{"short.wad", ToBytes(std::string_view("PWAD\1\0", 6)), "Can't read wad header because end-of-file"},
		{"magic.wad", ToBytes(std::string_view("JUNK\0\0\0\0\0\0\0\0", 12)), "Invalid WAD header"},
		{"outside.wad", lump_outside, "Corrupt wadfile directory (lump DATA lies outside the file)"},
		{"negative.wad", negative_position, "Corrupt wadfile directory (lump DATA lies outside the file)"},
		{"directory.wad", directory_outside, "Corrupt wadfile directory (end-of-file)"},
		{"many.wad", too_many, "many.wad has more than 32767 lumps"},
		{"claim.wad", zwad_claim, "Corrupt wadfile directory (lump DATA claims more data than it holds)"},
		{"nothing.pk3", ToBytes("just some bytes"), "Missing central directory"},
		{"many.pk3", many_entries, "many.pk3 has more than 32767 lumps"},
		{"badcentral.pk3", Pk3Builder().File("a.txt", "a").BadCentralSignature(0).Build(),
			"Central directory is corrupt"},
		{"storedclaim.pk3", Pk3Builder().File("a.txt", "abc").ClaimSize(0, 4).Build(), "Central directory is corrupt"},
		{"deflateclaim.pk3",
			Pk3Builder()
				.File("a.txt", yrvo::fixtures::Compressible(100), yrvo::fixtures::kDeflated)
				.ClaimSize(0, 0x7FFFFFFF)
				.Build(),
			"Central directory is corrupt"},
		{"lzfclaim.pk3",
			Pk3Builder()
				.File("a.txt", yrvo::fixtures::Compressible(100), yrvo::fixtures::kLzfMethod)
				.ClaimSize(0, 0x7FFFFFFF)
				.Build(),
			"Central directory is corrupt"},
		{"badlocal.pk3", Pk3Builder().File("a.txt", "a").BadLocalSignature(0).Build(),
			"Local headers for lump a.txt are corrupt"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string output;
		EXPECT_EQ(Add(c.name, c.bytes, &output), MAX_LUMPS_PER_FILE);
		EXPECT_NE(output.find(c.message), std::string::npos) << output;
		EXPECT_NE(output.find("Errors occurred while loading"), std::string::npos) << output;
		// A refused file must not keep a slot, or the index of the next file would shift.
		EXPECT_EQ(numwadfiles, 0);
	}
	// Nothing was added, so nothing counted as an add-on either.
	EXPECT_FALSE(modifiedgame);
}

// The local headers are read through a window of the file: one that starts
// just before the window's end, and ones far past the first window, are read
// whole, and a bad one there still refuses the archive.
TEST_F(WadTest, LocalHeadersAcrossAndPastTheFirstWindowOfTheFile)
{
	constexpr std::size_t kWindow = 64 * 1024;
	constexpr std::size_t kLocalHeader = 30 + 5; // the names are five letters
	// Steps of 7 go through all 256 byte values before repeating, so data read from a slightly
	// wrong offset differs from what is expected.
	const auto filled = [](std::size_t size, uint8_t seed) {
		Bytes bytes(size);
		for (std::size_t i = 0; i < size; i++)
			bytes[i] = static_cast<uint8_t>(seed + i * 7);
		return bytes;
	};
	// The second header starts 10 bytes before the window ends; the third lies in the fourth window.
	const Bytes first = filled(kWindow - 10 - kLocalHeader, 1);
	// The first header and its data take 35 + 65491 = 65526 bytes, so the second header runs
	// across 65536. After 196608 bytes of data the third header starts at 262169, just past 4 *
	// 65536 = 262144.
	const Bytes second = filled(3 * kWindow, 2);
	const Bytes third = filled(100, 3);
	const auto archive = [&] { return Pk3Builder().File("a.bin", first).File("b.bin", second).File("c.bin", third); };

	ASSERT_EQ(Add("windows.pk3", archive().Build()), 3);
	const uint16_t wad = Newest();
	for (const auto &[lump, expected] : {std::pair{0, &first}, std::pair{1, &second}, std::pair{2, &third}})
	{
		SCOPED_TRACE(lump);
		Bytes read(expected->size());
		ASSERT_EQ(W_LumpLengthPwad(wad, static_cast<uint16_t>(lump)), expected->size());
		W_ReadLumpPwad(wad, static_cast<uint16_t>(lump), read.data());
		EXPECT_EQ(read, *expected);
	}

	std::string output;
	EXPECT_EQ(Add("farbad.pk3", archive().BadLocalSignature(2).Build(), &output), MAX_LUMPS_PER_FILE);
	EXPECT_THAT(output, testing::HasSubstr("Local headers for lump c.bin are corrupt"));
}

TEST_F(WadTest, CentralDirectoryWalkStaysInsideTheDirectory)
{
	// The end record claims more entries than the directory holds.
	Bytes pk3 = Pk3Builder().File("a.txt", "a").Build();
	// Bytes 8 and 10 of the end record start the entry counts for this disk and in total. With
	// both at 2 and a single entry present, the walk has to stop at the directory's end instead of
	// taking the end record for an entry.
	pk3[pk3.size() - 22 + 8] = 2;
	pk3[pk3.size() - 22 + 10] = 2;
	std::string output;
	EXPECT_EQ(Add("count.pk3", pk3, &output), MAX_LUMPS_PER_FILE);
	EXPECT_NE(output.find("Central directory is corrupt"), std::string::npos) << output;

	// The directory claims to reach past the end record.
	pk3 = Pk3Builder().File("a.txt", "a").Build();
	// Byte 12 starts the directory's size. One entry named a.txt takes 46 + 5 = 51 bytes, and 255
	// runs past the end of the file.
	pk3[pk3.size() - 22 + 12] = 0xFF;
	EXPECT_EQ(Add("size.pk3", pk3, &output), MAX_LUMPS_PER_FILE);
	EXPECT_NE(output.find("Failed to read central directory (end-of-file)"), std::string::npos) << output;
}

// The sizes recorded in the archive have to add up to the file's size exactly. ZIP itself permits
// comments and data descriptors, but here they count as extra bytes: 5 for "hello", and 16 for a
// descriptor with its signature and three 4-byte fields.
TEST_F(WadTest, InconsistentPk3IsRefusedBeforeItsDirectoryIsRead)
{
	struct Case
	{
		const char *name;
		Bytes bytes;
		const char *message;
	};
	const std::vector<Case> cases = {
		{"comment.pk3", Pk3Builder().File("a.txt", "a").Comment("hello").Build(), "ZIP file has holes (5 extra bytes)"},
		{"gap.pk3", Pk3Builder().File("a.txt", "a").File("b.txt", "b").GapAfter(0, 7).Build(),
			"ZIP file has holes (7 extra bytes)"},
		{"descriptor.pk3", Pk3Builder().File("a.txt", "a").DataDescriptors().Build(),
			"ZIP file has holes (16 extra bytes)"},
		{"over.pk3", Pk3Builder().File("a.txt", "abc").OverstateSize(0, 3).Build(),
			"Reported size of ZIP file contents exceeds file size (3 extra bytes)"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string output;
		EXPECT_EQ(Add(c.name, c.bytes, &output), MAX_LUMPS_PER_FILE);
		EXPECT_NE(output.find(c.message), std::string::npos) << output;
		EXPECT_EQ(numwadfiles, 0);
	}
}

// The exit happens in the child process that EXPECT_EXIT starts, so this process goes on to the
// next check. The last argument of W_InitFile marks a start-up file, which turns a refusal into
// the end of the program.
TEST_F(WadTest, StartUpFilesThatCantBeReadEndTheProgram)
{
	const std::string bad = Write("bad.pk3", ToBytes("no zip here"));
	EXPECT_EXIT(W_InitFile(bad.c_str(), false, true), testing::ExitedWithCode(255),
		"bad.pk3 was not found or not valid.\nCheck the log for more details.");
	const std::string holes = Write("holes.pk3", Pk3Builder().File("a.txt", "a").Comment("hello").Build());
	EXPECT_EXIT(W_InitFile(holes.c_str(), false, true), testing::ExitedWithCode(255), "holes.pk3 was not found");
	const std::string missing = scratch_.file("missing.wad");
	EXPECT_EXIT(W_InitFile(missing.c_str(), true, true), testing::ExitedWithCode(255), "missing.wad was not found");
}

TEST_F(WadTest, UnreadableFileIsReportedWithTheSystemsReason)
{
	// A folder opens but can't be read.
	const std::string path = scratch_.file("folder.wad");
	mkdir(path.c_str(), 0755);
	// W_ReadDirectory is given an open handle directly, so the failure comes from its first read,
	// and the system's text for that error ends up in the message.
	std::FILE *handle = std::fopen(path.c_str(), "rb");
	ASSERT_NE(handle, nullptr);
	std::vector<lumpentry_t> lumps;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(W_ReadDirectory(handle, path.c_str(), RET_WAD, lumps, false));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't read wad header because Is a directory"),
		std::string::npos);
	std::fclose(handle);
}

TEST_F(WadTest, PathsTooLongAreRefusedNotCut)
{
	// The path has 605 characters. Cutting it to fit could name a different file, so both
	// functions return their failure value instead.
	const std::string path = "/" + std::string(600, 'a') + ".wad";
	testing::internal::CaptureStderr();
	EXPECT_EQ(W_InitFile(path.c_str(), false, false), MAX_LUMPS_PER_FILE);
	EXPECT_EQ(W_VerifyNMUSlumps(path.c_str(), false), -1);
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("is too long"), std::string::npos) << output;
	EXPECT_EQ(numwadfiles, 0);
}

// ----------------------------------------------------------------- the registry

TEST_F(WadTest, SameContentsUnderAnotherNameIsRefusedByDigest)
{
	const Bytes wad = WadBuilder().Lump("DATA", "same").Build();
	ASSERT_EQ(Add("one.wad", wad), 1);
	std::string output;
	EXPECT_EQ(Add("two.wad", wad, &output), MAX_LUMPS_PER_FILE);
	EXPECT_NE(output.find("two.wad is already loaded"), std::string::npos) << output;
	EXPECT_EQ(numwadfiles, 1);

	// Not fatal at start-up either.
	const std::string three = Write("three.wad", wad);
	testing::internal::CaptureStderr();
	EXPECT_EQ(W_InitFile(three.c_str(), false, true), MAX_LUMPS_PER_FILE);
	testing::internal::GetCapturedStderr();

	EXPECT_EQ(Add("changed.wad", WadBuilder().Lump("DATA", "other").Build()), 1);
	EXPECT_EQ(numwadfiles, 2);
	uint8_t digest[16];
	// The stored digest is the plain MD5 of the whole file, which is why a copy under another name
	// is recognised.
	md5_buffer(reinterpret_cast<const char *>(wad.data()), wad.size(), digest);
	EXPECT_EQ(std::memcmp(wadfiles[0]->md5sum, digest, 16), 0);
}

TEST_F(WadTest, TheFileLimitIs255)
{
	// Every file holds its own number as data, as equal contents would be refused as duplicates
	// long before the limit.
	for (int i = 0; i < MAX_WADFILES; i++)
		ASSERT_EQ(Add("f" + std::to_string(i) + ".wad", WadBuilder().Lump("N", std::to_string(i)).Build()), 1) << i;
	std::string output;
	EXPECT_EQ(Add("last.wad", WadBuilder().Lump("N", "last").Build(), &output), MAX_LUMPS_PER_FILE);
	EXPECT_NE(output.find("Maximum wad files reached"), std::string::npos) << output;
	EXPECT_TRUE(refreshdirmenu & REFRESHDIR_MAX);
	EXPECT_EQ(numwadfiles, MAX_WADFILES);
}

TEST_F(WadTest, MultipleFilesAtStartUp)
{
	const std::string a = Write("a.wad", WadBuilder().Lump("M_TITLE", "menu").Build());
	const std::string b = Write("b.pk3", Pk3Builder().File("Lua/main.lua", "print()").Build());
	// The list ends with a null pointer. One file that fails makes the result false, yet the
	// others stay loaded.
	const char *list[] = {a.c_str(), b.c_str(), a.c_str(), nullptr};
	testing::internal::CaptureStderr();
	EXPECT_FALSE(W_InitMultipleFiles(list, true)); // the second a.wad is a duplicate
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_EQ(numwadfiles, 2);
	// Only b.pk3 changes gameplay, and not majorly.
	EXPECT_FALSE(majormods);
	EXPECT_FALSE(wadfiles[0]->gameplay);
	EXPECT_TRUE(wadfiles[1]->gameplay);
	EXPECT_TRUE(modifiedgame);
	EXPECT_NE(output.find("Added file " + a + " (1 lumps)"), std::string::npos) << output;
}

TEST_F(WadTest, NoFilesAtAllIsFatal)
{
	const char *list[] = {nullptr};
	EXPECT_EXIT(W_InitMultipleFiles(list, false), testing::ExitedWithCode(255), "W_InitMultipleFiles: no files found");
}

TEST_F(WadTest, AddonFlagIsSetOnceAndOnlyWhenTheFileLoads)
{
	// The record is made fresh before the condition text is read. That text makes set 1, found at
	// achieved[0], depend on an add-on having been loaded.
	M_NewGameDataStruct();
	const std::string addon = "CONDITIONSET 1\nCONDITION1 = ADDON\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(addon.data(), addon.size(), 0, true); });
	const progressdata_t &progress = *gamedata;
	std::string output;
	// An attempt alone must not set the flag, or a broken file would be enough to fulfil the
	// condition.
	EXPECT_EQ(Add("bad.pk3", ToBytes("garbage"), &output), MAX_LUMPS_PER_FILE);
	EXPECT_FALSE(progress.everloadedaddon);
	EXPECT_FALSE(progress.achieved[0]);

	ASSERT_EQ(Add("good.wad", WadBuilder().Lump("A", "a").Build()), 1);
	EXPECT_TRUE(progress.achieved[0]) << "the conditions were checked again";
	ASSERT_EQ(Add("more.wad", WadBuilder().Lump("B", "b").Build()), 1);
	EXPECT_TRUE(progress.everloadedaddon);
}

// The second argument marks a base archive. The file's own gameplay flag is still set, but it does
// not carry over to modifiedgame.
TEST_F(WadTest, BaseArchivesNeverMarkTheGameModified)
{
	const std::string path = Write("base.pk3", Pk3Builder().File("Lua/a.lua", "x").Build());
	testing::internal::CaptureStderr();
	ASSERT_EQ(W_InitFile(path.c_str(), true, true), 1);
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(wadfiles[0]->gameplay);
	EXPECT_FALSE(modifiedgame);
}

TEST_F(WadTest, VerifyFileDigest)
{
	const Bytes wad = WadBuilder().Lump("A", "a").Build();
	ASSERT_EQ(Add("digest.wad", wad), 1);
	uint8_t digest[16];
	char text[33];
	PrintMD5String(
		static_cast<const uint8_t *>(md5_buffer(reinterpret_cast<const char *>(wad.data()), wad.size(), digest)), text);
	// A mismatch ends the program, so merely getting past this call is the check.
	W_VerifyFileMD5(0, text);
	for (char &c : text)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	W_VerifyFileMD5(0, text); // either case
	EXPECT_EXIT(W_VerifyFileMD5(0, "00000000000000000000000000000000"), testing::ExitedWithCode(255),
		"File is old, is corrupt or has been modified: .*digest.wad \\(found md5: [0-9a-f]{32}, wanted: 0{32}\\)");
}

// ----------------------------------------------------------------- gameplay check

TEST_F(WadTest, GameplayCheckAllowsOnlyMusicSoundAndGraphics)
{
	struct Case
	{
		const char *name;
		Bytes bytes;
		int32_t expected;
	};
	// 1 means that nothing forbidden was found, 0 that something else is present, and -1 that the
	// file could not be examined. In a PK3 the prefix is not enough: Lua/O_hack.lua and
	// Sprites/M_FAKE.png give 0 because of their folders. Text without a WAD magic gives 1, while
	// definition and script files give 0 whatever they contain.
	const std::vector<Case> cases = {
		{"music.wad", WadBuilder().Lump("O_TITLE", "ogg").Lump("DSPOP", "snd").Marker("MAP01").Build(), 1},
		{"lowercase.wad", WadBuilder().Lump("o_title", "ogg").Lump("m_menu", "gfx").Build(), 1},
		{"map.wad", WadBuilder().Lump("O_TITLE", "ogg").Lump("TEXTMAP", "x").Build(), 0},
		{"empty.wad", WadBuilder().Build(), 1},
		{"notawad.wad", ToBytes("hello, this is text"), 1},
		{"music.pk3", Pk3Builder().Folder("Music/").File("Music/O_RACE.ogg", "ogg").Build(), 1},
		{"script.pk3", Pk3Builder().File("Music/O_RACE.ogg", "ogg").File("Lua/O_hack.lua", "x").Build(), 0},
		{"sprite.pk3", Pk3Builder().File("Sprites/M_FAKE.png", "x").Build(), 0},
		{"comment.pk3", Pk3Builder().File("O_A.ogg", "x").Comment("12345").Build(), -1},
		{"def.vdl", ToBytes("anything"), 0},
		{"code.lua", ToBytes("anything"), 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = Write(c.name, c.bytes);
		testing::internal::CaptureStderr();
		EXPECT_EQ(W_VerifyNMUSlumps(path.c_str(), false), c.expected);
		testing::internal::GetCapturedStderr();
	}
	const std::string missing = scratch_.file("missing.pk3");
	testing::internal::CaptureStderr();
	EXPECT_EQ(W_VerifyNMUSlumps(missing.c_str(), false), -1);
	testing::internal::GetCapturedStderr();
}

// ----------------------------------------------------------------- what files carry

// The output without the script state's start, which follows the first script's loading line.
std::string WithoutScriptStart(std::string output)
{
	// The line is printed only when the state starts, so it is removed if present and the text is
	// otherwise returned unchanged.
	const std::string start = "Pardon me while I initialize the Lua scripting interface...\n";
	if (const std::size_t at = output.find(start); at != std::string::npos)
		output.erase(at, start.size());
	return output;
}

TEST_F(WadTest, WadRunsScriptsFirstThenDefinitionsInDirectoryOrder)
{
	const Bytes wad = WadBuilder()
						  .Lump("VDL_A", "FREESLOT\nMT_WADTEST\n")
						  .Lump("LUA_ONE", "print('one')")
						  .Lump("MAINCFG", "m")
						  .Lump("vdl_low", "case matters")
						  .Lump("LUA_TWO", "print('two')")
						  .Lump("OBJCTCFG", "o")
						  .Lump("TERRAIN", "terrain Grass {}")
						  .Build();
	std::string output;
	ASSERT_EQ(Add("defs.wad", wad, &output), 7);
	output = WithoutScriptStart(output);
	// find returns npos, the largest value, for text that is absent. The chain of less-than checks
	// therefore needs just one test against npos at its end: if objects was found, so were the
	// four before it.
	const std::size_t one = output.find("Loading Lua script from " + scratch_.file("defs.wad") + "|LUA_ONE\none\n");
	const std::size_t two = output.find("Loading Lua script from " + scratch_.file("defs.wad") + "|LUA_TWO\ntwo\n");
	EXPECT_LT(one, two) << output;
	const std::size_t vdl = output.find("Loading VDL from " + scratch_.file("defs.wad") + "|VDL_A");
	const std::size_t main = output.find("Loading main config from " + scratch_.file("defs.wad"));
	const std::size_t objects = output.find("Loading object config from " + scratch_.file("defs.wad"));
	EXPECT_LT(two, vdl) << output;
	EXPECT_LT(vdl, main) << output;
	EXPECT_LT(main, objects) << output;
	EXPECT_NE(objects, std::string::npos) << output;
	// Then terrain and the free-slot update, once per file.
	const std::size_t terrain = output.find("Loading TERRAIN from " + scratch_.file("defs.wad") + "|TERRAIN");
	EXPECT_LT(objects, terrain) << output;
	EXPECT_NE(terrain, std::string::npos) << output;
	EXPECT_EQ(K_GetNumTerrainDefs(), 1u);
	EXPECT_EQ(freeslotusage[1][1], 1);
}

TEST_F(WadTest, Pk3RunsInitLuaAloneOrElseTheLuaFolder)
{
	const Bytes folder = Pk3Builder()
							 .Folder("Lua/")
							 .File("Lua/a.lua", "print('a')")
							 .File("Lua/b.lua", "print('b')")
							 .File("VDL/objects.txt", "v")
							 .File("Other.lua", "print('not in the folder')")
							 .Build();
	std::string output;
	ASSERT_EQ(Add("folder.pk3", folder, &output), 5);
	output = WithoutScriptStart(output);
	const std::string path = scratch_.file("folder.pk3");
	EXPECT_NE(output.find("Loading Lua script from " + path + "|Lua/a.lua\na\nLoading Lua script from " + path +
				  "|Lua/b.lua\nb\n"),
		std::string::npos)
		<< output;
	EXPECT_EQ(output.find("not in the folder"), std::string::npos) << output;
	EXPECT_NE(output.find("Loading VDL from " + scratch_.file("folder.pk3") + "|VDL/objects.txt"), std::string::npos)
		<< output;

	// An init script at the top level replaces the Lua folder and is matched without regard to
	// case. Init.lua2 has the same stem, but only the first match is run.
	const Bytes init = Pk3Builder()
						   .File("Lua/a.lua", "print('folder')")
						   .File("init.LUA", "print('init')")
						   .File("Init.lua2", "print('second')")
						   .Build();
	// The scripts of folder.pk3 have already started the scripting state, so no start line has to
	// be taken out of this output.
	ASSERT_EQ(Add("init.pk3", init, &output), 3);
	EXPECT_NE(output.find("|init.LUA\ninit\n"), std::string::npos) << output;
	EXPECT_EQ(output.find("folder\n"), std::string::npos) << output;
	EXPECT_EQ(output.find("second"), std::string::npos) << output;
}

TEST_F(WadTest, ShaderListsAreReadOnlyInTheLegacyRendererOnceItIsLoaded)
{
	yrvo::test::FakeDriver driver;
	// Clearing first means that the calls seen later belong to the last add alone. ASSERT_EQ only
	// leaves the lambda, so a failed add does not stop the test.
	const auto add = [this, &driver](const std::string &name, const yrvo::fixtures::Bytes &bytes) {
		driver.Clear();
		ASSERT_EQ(Add(name, bytes), 2);
	};
	// Each its own archive: a second copy of one would be refused.
	const auto wad = [](const char *text) {
		return WadBuilder().Lump("SHADERS", "GLSL FRAGMENT\nSky = a\n").Lump("SH_a", text).Build();
	};
	add("a.wad", wad("a"));
	EXPECT_TRUE(driver.calls().empty());
	rendermode = render_opengl;
	add("b.wad", wad("b"));
	EXPECT_TRUE(driver.calls().empty()) << "the driver did not start";
	vid.glavailable = VID_GL_LIBRARY_LOADED;
	// Only now are both conditions met, OpenGL mode and a loaded library. The list's "Sky = a"
	// leads to Shaders/sh_a, whose text is what the driver receives.
	add("c.PK3", Pk3Builder().File("SHADERS", "GLSL FRAGMENT\nSky = a\n").File("Shaders/sh_a", "pk3 text").Build());
	// Both globals go back before the fatal assertion below, which could otherwise leave them set
	// for later tests.
	rendermode = render_soft;
	vid.glavailable = VID_GL_LIBRARY_NOTLOADED;
	const auto loaded = driver.Calls("LoadCustomShader");
	ASSERT_EQ(loaded.size(), 1u);
	EXPECT_EQ(loaded[0].text, "pk3 text");
	EXPECT_EQ(driver.Calls("CompileShaders").size(), 1u);
}

TEST_F(WadTest, ProgressFileNamedByADefinitionIsReadAgain)
{
	char saved[sizeof yrvohome];
	std::memcpy(saved, yrvohome, sizeof saved);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
	M_NewGameDataStruct();
	// The flags are set by hand, in place of a definition that names a progress file; data.wad
	// itself holds none.
	refreshdirmenu = REFRESHDIR_ADDFILE | REFRESHDIR_GAMEDATA;
	const uint16_t added = Add("data.wad", WadBuilder().Lump("A", "a").Build());
	std::memcpy(yrvohome, saved, sizeof saved);
	ASSERT_EQ(added, 1);
	EXPECT_TRUE(gamedata->loaded) << "read again: no file there, so a fresh record";
}

TEST_F(WadTest, ShutdownEmptiesTheRegistryAndItsCaches)
{
	ASSERT_EQ(Add("a.wad", WadBuilder().Lump("A", "abc").Build()), 1);
	void *block = W_CacheLumpNum(0, ZT_STATIC);
	ASSERT_NE(block, nullptr);
	// This search fills the lookup cache, so the same search after W_Shutdown would return a stale
	// number if only the registry were emptied.
	EXPECT_NE(W_CheckNumForName("A"), LUMPERROR);
	W_Shutdown();
	EXPECT_EQ(numwadfiles, 0);
	EXPECT_EQ(W_CheckNumForName("A"), LUMPERROR); // the lookup cache went too
	EXPECT_EQ(W_LumpLength(0), 0u);
}

TEST_F(WadTest, FileNotAtItsPathIsSearchedInTheDataFolders)
{
	char saved[sizeof yrvohome];
	std::memcpy(saved, yrvohome, sizeof saved);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
	const std::string found = Write("elsewhere.wad", WadBuilder().Lump("A", "a").Build());
	testing::internal::CaptureStderr();
	// The file was not written at this path, so only its last part, elsewhere.wad, can lead to it,
	// below the replaced home folder. The registry then keeps the path where the file was found,
	// not the one asked for.
	const uint16_t result = W_InitFile("no/such/folder/elsewhere.wad", false, false);
	const std::string output = testing::internal::GetCapturedStderr();
	std::memcpy(yrvohome, saved, sizeof saved);
	ASSERT_EQ(result, 1) << output;
	EXPECT_EQ(wadfiles[0]->filename, found);
}

} // namespace unity_resources_w_wad_test
