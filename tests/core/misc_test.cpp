/*
 * Checks the core helpers for text formatting, file names, folders, file reading and writing, and
 * text searching against literal expected results. Most tests walk a small table of inputs whose
 * edge rows fix the behaviour at empty, null, oversized or odd input. Tests that touch the disk
 * work below a TempDir, and buffers filled by a successful read go back through Z_Free.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/m_misc.h"
#include "temp_dir.hpp"
#include "core/z_zone.h"

namespace unity_core_misc_test
{

namespace
{

bool is_folder(const std::string &path)
{
	struct stat info;
	// A path that can't be examined counts as no folder, so the helper also proves that something
	// was not created.
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(Formatting, VaCutsAtItsBufferAndSizesKeepTheirOwnBuffers)
{
	std::string longtext(3000, 'v');
	// The text is 3001 characters with the exclamation mark, but va keeps 1023 of them plus the
	// terminator.
	EXPECT_EQ(std::string(va("%s!", longtext.c_str())), std::string(1023, 'v'));
	EXPECT_STREQ(va("%d-%s", 7, "x"), "7-x");

	// All three pointers are held before any is compared. If the helpers shared one buffer, the
	// first two would show the last number. The expected SIZE_MAX text is that of a 64-bit size_t.
	const char *a = sizeu1(1);
	const char *b = sizeu2(22);
	const char *c = sizeu5(SIZE_MAX);
	EXPECT_STREQ(a, "1");
	EXPECT_STREQ(b, "22");
	EXPECT_STREQ(c, "18446744073709551615");
}

TEST(Formatting, FtrimKeepsOnlySignificantFractionDigits)
{
	struct Case
	{
		double value;
		const char *expected;
	};
	// The result starts at the point, without the sign or whole part, so -1.5 gives ".5". Digits
	// past the sixth place don't count: 2.0000001 gives an empty string, and so does 0.9999999,
	// which is 1.000000 at six places.
	for (Case c : {Case{0.5, ".5"}, Case{0.25, ".25"}, Case{12.0, ""}, Case{3.0, ""}, Case{-1.5, ".5"},
			 Case{2.0000001, ""}, Case{0.9999999, ""}, Case{1.000123, ".000123"}})
		EXPECT_STREQ(M_Ftrim(c.value), c.expected) << c.value;
}

TEST(FileNames, ExtensionsAreAddedOrReplacedInTheLastComponent)
{
	struct Case
	{
		const char *path;
		const char *extension;
		const char *defaulted;
		const char *forced;
	};
	// Only a dot after the last slash, and not as the first character of the name, starts an
	// extension. So "replays.old/run" has none, and ".lmp" is a bare name that becomes ".lmp.lmp".
	// The two functions differ when another extension is present: "mine.txt" stays under the
	// default form and becomes "mine.cfg" under the forced one.
	for (Case c : {
			 Case{"replays/run", ".lmp", "replays/run.lmp", "replays/run.lmp"},
			 Case{"replays.old/run", ".lmp", "replays.old/run.lmp", "replays.old/run.lmp"},
			 Case{"run.lmp", ".lmp", "run.lmp", "run.lmp"},
			 Case{".lmp", ".lmp", ".lmp.lmp", ".lmp.lmp"},
			 Case{"", ".cfg", ".cfg", ".cfg"},
			 Case{"mine.txt", ".cfg", "mine.txt", "mine.cfg"},
			 Case{"my.dir/file", ".cfg", "my.dir/file.cfg", "my.dir/file.cfg"},
			 Case{"a/b.c/d.e", ".f", "a/b.c/d.e", "a/b.c/d.f"},
		 })
	{
		char path[64];
		std::strcpy(path, c.path);
		EXPECT_TRUE(FIL_DefaultExtension(path, c.extension));
		EXPECT_STREQ(path, c.defaulted) << c.path;
		// Both functions edit the path in place, so the second needs a fresh copy of the input.
		std::strcpy(path, c.path);
		EXPECT_TRUE(FIL_ForceExtension(path, c.extension));
		EXPECT_STREQ(path, c.forced) << c.path;
	}
}

TEST(FileNames, AnExtensionThatDoesNotFitLeavesThePathAlone)
{
	// "replay.lmp" needs 11 bytes with its terminator and the array has 8, so both calls must
	// refuse rather than cut the name.
	char path[8] = "replay";
	EXPECT_FALSE(FIL_DefaultExtension(path, ".lmp"));
	EXPECT_STREQ(path, "replay");
	EXPECT_FALSE(FIL_ForceExtension(path, ".lmp"));
	EXPECT_STREQ(path, "replay");
	// The old extension is dropped before the room is judged: "ab.cfg" takes 7 of the 8 bytes.
	char shorter[8] = "ab.txt";
	EXPECT_TRUE(FIL_ForceExtension(shorter, ".cfg"));
	EXPECT_STREQ(shorter, "ab.cfg");
}

TEST(FileNames, ExtensionCheckIgnoresTheFirstCharacter)
{
	EXPECT_TRUE(FIL_CheckExtension("run.lmp"));
	// A dot in a folder name counts here, unlike in FIL_DefaultExtension, which still adds an
	// extension to "my.dir/file".
	EXPECT_TRUE(FIL_CheckExtension("my.dir/run"));
	EXPECT_FALSE(FIL_CheckExtension(".lmp"));
	EXPECT_FALSE(FIL_CheckExtension("run"));
	EXPECT_FALSE(FIL_CheckExtension(""));
}

TEST(Paths, PartsCountNonEmptyComponents)
{
	struct Case
	{
		const char *path;
		int32_t parts;
	};
	// Leading, trailing and doubled slashes add no part, so "/a//b/" has 2. A null path counts as
	// empty.
	for (Case c : {Case{"/", 0}, Case{"", 0}, Case{nullptr, 0}, Case{"a", 1}, Case{"/a/b", 2}, Case{"/a//b/", 2},
			 Case{"a/b/c/d", 4}})
		EXPECT_EQ(M_PathParts(c.path), c.parts) << (c.path ? c.path : "(none)");
	EXPECT_TRUE(M_IsPathAbsolute("/x"));
	EXPECT_FALSE(M_IsPathAbsolute("x/"));
}

TEST(Paths, PlainFileNamesNameOneFileInsideAFolder)
{
	struct Case
	{
		const char *name;
		bool plain;
	};
	// Only the exact names "." and ".." are refused, so "..x" passes. Both kinds of slash and
	// control characters, 0x7F included, are refused, while bytes of 0x80 and above pass so that
	// UTF-8 names work.
	for (Case c : {Case{"MAP01", true}, Case{"track.pk3", true}, Case{"..x", true}, Case{"a b", true},
			 Case{"\xC3\xA9t\xC3\xA9", true}, Case{nullptr, false}, Case{"", false}, Case{".", false},
			 Case{"..", false}, Case{"a/b", false}, Case{"/etc", false}, Case{"..\\x", false}, Case{"a\nb", false},
			 Case{"a\x7F", false}, Case{"tab\there", false}})
		EXPECT_EQ(M_IsPlainFileName(c.name), c.plain) << (c.name ? c.name : "(none)");
}

TEST(Paths, MkdirEachUntilCreatesOnlyTheFoldersBetweenStartAndEnd)
{
	TempDir temp;
	// Start and end are counted in components of the whole path, so the depth of the temporary
	// folder is the offset for all calls below.
	int32_t base = M_PathParts(temp.path().c_str());
	ASSERT_EQ(mkdir(temp.file("a").c_str(), 0755), 0);

	// Starting at base + 1 takes "a" as already present, which is why it was made by hand. Ending
	// at base + 3 stops after "c", leaving "d" unmade.
	M_MkdirEachUntil(temp.file("a/b/c/d").c_str(), base + 1, base + 3, 0755);
	EXPECT_TRUE(is_folder(temp.file("a/b")));
	EXPECT_TRUE(is_folder(temp.file("a/b/c")));
	EXPECT_FALSE(is_folder(temp.file("a/b/c/d")));

	// No end, or a start at the end, makes nothing.
	M_MkdirEachUntil(temp.file("x/y").c_str(), base, 0, 0755);
	M_MkdirEachUntil(temp.file("x/y").c_str(), base + 2, base + 2, 0755);
	EXPECT_FALSE(is_folder(temp.file("x")));

	M_MkdirEach(temp.file("x/y/z").c_str(), base, 0755);
	EXPECT_TRUE(is_folder(temp.file("x/y/z")));
	// Existing folders are passed over.
	M_MkdirEach(temp.file("x/y/z/w").c_str(), base, 0755);
	EXPECT_TRUE(is_folder(temp.file("x/y/z/w")));
}

TEST(Files, WriteThenReadGivesTheBytesAndATerminator)
{
	TempDir temp;
	std::string path = temp.file("data.bin");
	const char data[] = {'k', 0, 'r', 't'};
	ASSERT_TRUE(FIL_WriteFile(path.c_str(), data, sizeof data));

	uint8_t *buffer = nullptr;
	// The data holds a zero byte, so the length must come from the file and not from a string
	// scan. The extra terminator lies at index 4 and isn't counted in the result.
	ASSERT_EQ(FIL_ReadFileTag(path.c_str(), &buffer, ZT_STATIC), sizeof data);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(std::memcmp(buffer, data, sizeof data), 0);
	EXPECT_EQ(buffer[sizeof data], 0);
	Z_Free(buffer);

	ASSERT_TRUE(FIL_WriteFile(path.c_str(), "", 0));
	// An empty file and a failed read both return 0. Only the buffer tells them apart, so it's
	// cleared first to show that this read supplied a new one.
	buffer = nullptr;
	EXPECT_EQ(FIL_ReadFile(path.c_str(), &buffer), 0u);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(buffer[0], 0);
	Z_Free(buffer);

	EXPECT_FALSE(FIL_WriteFile(temp.file("missing/data.bin").c_str(), data, sizeof data));
}

TEST(Files, FailedReadsLeaveTheBufferAlone)
{
	TempDir temp;
	uint8_t marker = 0;
	// Pointing at a real byte instead of null exposes a failed read that clears the pointer as
	// well as one that replaces it.
	uint8_t *buffer = &marker;
	EXPECT_EQ(FIL_ReadFileTag(temp.file("missing").c_str(), &buffer, ZT_STATIC), 0u);
	EXPECT_EQ(FIL_ReadFileTag(temp.path().c_str(), &buffer, ZT_STATIC), 0u);
	EXPECT_EQ(buffer, &marker);
}

TEST(Files, AccessTestsAndTextToBinaryCopy)
{
	TempDir temp;
	std::string source = temp.file("in.txt");
	std::string copy = temp.file("out.bin");
	const char text[] = "line one\r\nline two\n";
	ASSERT_TRUE(FIL_WriteFile(source.c_str(), text, sizeof text - 1));
	EXPECT_TRUE(FIL_FileExists(source.c_str()));
	EXPECT_TRUE(FIL_ReadFileOK(source.c_str()));
	EXPECT_TRUE(FIL_WriteFileOK(source.c_str()));
	EXPECT_TRUE(FIL_FileOK(source.c_str()));
	EXPECT_FALSE(FIL_FileExists(copy.c_str()));

	ASSERT_TRUE(FIL_ConvertTextFileToBinary(source.c_str(), copy.c_str()));
	uint8_t *buffer = nullptr;
	// The size matches the source exactly, so the copy keeps the "\r\n" and the plain "\n" as they
	// were.
	ASSERT_EQ(FIL_ReadFile(copy.c_str(), &buffer), sizeof text - 1);
	EXPECT_STREQ(reinterpret_cast<char *>(buffer), text);
	Z_Free(buffer);
	EXPECT_FALSE(FIL_ConvertTextFileToBinary(temp.file("none").c_str(), copy.c_str()));
	EXPECT_FALSE(FIL_ConvertTextFileToBinary(source.c_str(), temp.file("no/such").c_str()));
}

TEST(Files, FileErrorTellsEndOfFileFromErrors)
{
	std::FILE *file = std::tmpfile();
	ASSERT_NE(file, nullptr);
	// The end-of-file flag is set only by a read that hits the end, so the empty file has to be
	// read once first.
	std::fgetc(file);
	EXPECT_STREQ(M_FileError(file), "end-of-file");
	std::fclose(file);
}

TEST(Text, StrcatbfPutsTextInFrontAndCutsToTheBuffer)
{
	char buffer[16] = "quel";
	strcatbf(buffer, "/home", "/");
	EXPECT_STREQ(buffer, "/home/quel");
	// The full result would be "/very/long//home/quel". The 16-byte array keeps its first 15
	// characters, so the tail of the old text is lost, not the new front.
	strcatbf(buffer, "/very/long", "/");
	EXPECT_STREQ(buffer, "/very/long//hom");
}

TEST(Text, AxtoiReadsUpToEightHexDigits)
{
	struct Case
	{
		const char *text;
		int32_t value;
	};
	// Reading stops at the first character that isn't a hex digit, so "0x1F" gives 0 from its
	// leading zero. The ninth digit of "123456789" is ignored, leaving 0x12345678, and eight F
	// digits fill all 32 bits, which is -1 when signed.
	for (Case c : {Case{"1f", 31}, Case{"123456789", 305419896}, Case{"g1", 0}, Case{"0x1F", 0}, Case{"FFFFFFFF", -1},
			 Case{"", 0}, Case{"aB", 171}})
		EXPECT_EQ(axtoi(c.text), c.value) << c.text;
}

TEST(Text, HexDigitValues)
{
	const std::string digits = "0123456789abcdef";
	for (std::size_t i = 0; i < digits.size(); i++)
	{
		EXPECT_EQ(M_HexDigitValue(digits[i]), static_cast<int32_t>(i)) << digits[i];
		EXPECT_EQ(M_HexDigitValue(static_cast<char>(std::toupper(digits[i]))), static_cast<int32_t>(i)) << digits[i];
	}
	// The punctuation marks '/', ':', '@' and '`' sit directly beside the digit and letter ranges
	// in ASCII, so they catch bounds that are off by one.
	for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xe9'})
		EXPECT_EQ(M_HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(Text, CaseInsensitiveSearch)
{
	const char *haystack = "Green Level";
	EXPECT_EQ(nongnu_strcasestr(haystack, "LeVeL"), haystack + 6);
	EXPECT_EQ(nongnu_strcasestr(haystack, "EEN"), haystack + 2);
	EXPECT_EQ(nongnu_strcasestr(haystack, "zone"), nullptr);
	EXPECT_EQ(nongnu_strcasestr(haystack, "levels"), nullptr);
	// An empty needle matches at the end of the haystack, whereas the standard strstr returns its
	// start.
	EXPECT_EQ(nongnu_strcasestr(haystack, ""), haystack + std::strlen(haystack));
}

TEST(Text, CountBitsLooksAtTheLowestBitsOnly)
{
	EXPECT_EQ(M_CountBits(0xFFFFFFFF, 32), 32);
	EXPECT_EQ(M_CountBits(0xFFFFFFFF, 0), 0);
	EXPECT_EQ(M_CountBits(0xF0F0, 8), 4);
	// Bit 31 lies outside the lowest 31, so only bit 0 is counted.
	EXPECT_EQ(M_CountBits(0x80000001, 31), 1);
}

TEST(Text, WordJumps)
{
	struct Right
	{
		const char *line;
		int32_t jump;
	};
	// The jump is a distance from the start of the line. A one-letter word followed by spaces
	// takes them along, so "a   b" gives 4, but "ab  c" stops at the word's end, 2.
	for (Right c : {Right{"a   b", 4}, Right{"ab  c", 2}, Right{"   x", 3}, Right{"!!x", 2}, Right{"", 0},
			 Right{"a", 1}, Right{"word.next", 4}})
		EXPECT_EQ(M_JumpWord(c.line), c.jump) << c.line;

	struct Left
	{
		const char *line;
		int32_t offset, landing;
	};
	// The landing is a position in the line, not a distance. Going back from 5 in "abc  d" crosses
	// only the two spaces and lands on 3.
	for (Left c :
		{Left{"abc d", 5, 4}, Left{"abc d", 3, 0}, Left{"abc  d", 5, 3}, Left{"x.,y", 3, 1}, Left{"abc", 0, 0}})
		EXPECT_EQ(M_JumpWordReverse(c.line, c.offset), c.landing) << c.line << " " << c.offset;
}

} // namespace

} // namespace unity_core_misc_test
