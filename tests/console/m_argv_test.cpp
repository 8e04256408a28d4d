/*
 * Checks how the command line is searched, walked, turned into console text and extended from a
 * response file. The functions work on the globals myargc and myargv, which ScopedArgs sets up for
 * most cases. M_CheckParm fixes the place from which M_IsNextParm and M_GetNextParm read, so a
 * search comes before each walk. Printed listings and fatal errors are checked in death-test
 * children, since the helper used there ends its process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sdl/i_system.h"
#include "console/m_argv.h"
#include "process_helpers.h"
#include "test_args.h"

namespace unity_console_m_argv_test
{

namespace
{

std::vector<std::string> current_args()
{
	return std::vector<std::string>(myargv + 1, myargv + myargc);
}

} // namespace

TEST(CommandLine, FindsParametersIgnoringCaseButNeverTheProgramName)
{
	// The first entry stands where the program name belongs, so finding -connect at index 1 shows
	// both that index 0 is skipped and that case is ignored.
	ScopedArgs args{"-connect", "-CONNECT", "-file"};
	EXPECT_EQ(M_CheckParm("-connect"), 1);
	EXPECT_EQ(M_CheckParm("-File"), 2);
	EXPECT_EQ(M_CheckParm("-nolog"), 0);
	EXPECT_FALSE(M_IsNextParm()) << "a failed search leaves no place to read from";
}

TEST(CommandLine, WalksTheValuesOfOneParameter)
{
	// From -file at index 1 the walk yields indexes 2 and 3, then stops at +map: a leading plus
	// ends the values as a leading minus does.
	ScopedArgs args{"prog", "-file", "a", "b", "+map", "x", "-warp", "-5"};
	ASSERT_EQ(M_CheckParm("-file"), 1);
	EXPECT_STREQ(M_GetNextParm(), "a");
	EXPECT_STREQ(M_GetNextParm(), "b");
	EXPECT_FALSE(M_IsNextParm());
	EXPECT_EQ(M_GetNextParm(), nullptr);

	ASSERT_EQ(M_CheckParm("-warp"), 6);
	EXPECT_EQ(M_GetNextParm(), nullptr) << "a negative number reads as a parameter";
}

TEST(CommandLine, LinkArgument)
{
	struct Case
	{
		const char *arg;
		const char *expected;
	};
	// The scheme is matched in any case and cut off; nothing after it, or a scheme one letter
	// short, gives null.
	const Case cases[] = {
		{"quelvarine://", nullptr},
		{"QUELVARINE://host:5029", "host:5029"},
		{"quelvarine://x", "x"},
		{"quelvarin://host", nullptr},
	};
	for (const Case &c : cases)
	{
		ScopedArgs args{"prog", c.arg};
		const char *got = M_GetUrlProtocolArg();
		if (c.expected)
			EXPECT_STREQ(got, c.expected) << c.arg;
		else
			EXPECT_EQ(got, nullptr) << c.arg;
	}
}

namespace
{
// The callback is a plain function without a context argument, so it collects here and the test
// must clear the list first.
std::vector<std::string> pieces;
void record_piece(const char *text, int flags)
{
	EXPECT_EQ(flags, 0);
	pieces.push_back(text);
}
} // namespace

TEST(CommandLine, PlusCommandsBecomeOneLineEach)
{
	ScopedArgs args{"prog", "-dedicated", "+map", "MAP01", "-warp", "x", "+quit", "+echo", "a b", "say\"hi"};
	pieces.clear();
	M_PushSpecialParameters(record_piece);
	// Each value comes quoted after a blank, and a newline closes the command: +map MAP01 gives
	// three pieces. Parameters with a minus, and the x after -warp, belong to no plus command and
	// are left out.
	const std::vector<std::string> expected = {"map", " \"MAP01\"", "\n", "quit", "\n", "echo", " \"a b\"",
		" \"say\"hi\"", "\n"};
	EXPECT_EQ(pieces, expected);
}

namespace
{

struct ResponseCase
{
	const char *name;
	std::string file;
	std::vector<std::string> expected; // parameters after the expansion
};

void expand_with_file(const std::string &contents, std::vector<std::string> &result)
{
	TempDir dir;
	std::string path = dir.file("args.rsp");
	write_file(path, contents);
	std::string at = "@" + path;
	ScopedArgs args{"prog", "-server", at.c_str(), "-nosound"};
	M_FindResponseFile();
	// Copied before M_FreeArguments, which leaves myargv null.
	result = current_args();
	EXPECT_EQ(myargmalloc, 1);
	M_FreeArguments();
	EXPECT_EQ(myargv, nullptr);
}

// Runs in a death-test child: expands the response file and exits with 0.
void expand_and_exit(const std::vector<std::string> &list, bool start_platform = false)
{
	static std::vector<std::string> storage;
	static std::vector<char *> pointers;
	// The whole list is copied before any data pointer is taken, because a string that moved later
	// would leave its pointer dangling.
	storage = list;
	for (std::string &s : storage)
		pointers.push_back(s.data());
	myargc = static_cast<int>(pointers.size());
	myargv = pointers.data();
	if (start_platform)
		I_StartupSystem();
	M_FindResponseFile();
	// Leaves without exit handlers or static destructors. Code 0 means the expansion returned,
	// while a fatal error gives 255.
	_exit(0);
}

} // namespace

TEST(CommandLine, ResponseFileExpansion)
{
	const ResponseCase cases[] = {
		{"quoted name keeps its blank", "-file \"my map.wad\"", {"-server", "-file", "my map.wad", "-nosound"}},
		{"last word ends at the end", "-warp 5", {"-server", "-warp", "5", "-nosound"}},
		{"leading blank gives an empty first word", " -warp", {"-server", "", "-warp", "-nosound"}},
		{"line breaks and tabs separate", "-a\n\t-b\r\n", {"-server", "-a", "-b", "-nosound"}},
		{"quote may span lines", "\"x\ny\" z", {"-server", "x\ny", "z", "-nosound"}},
		{"unterminated quote runs to the end", "-f \"abc", {"-server", "-f", "abc", "-nosound"}},
		{"high bytes belong to words", "caf\xc3\xa9 x", {"-server", "caf\xc3\xa9", "x", "-nosound"}},
		{"a word with an at sign stays plain", "@other", {"-server", "@other", "-nosound"}},
	};
	for (const ResponseCase &c : cases)
	{
		std::vector<std::string> got;
		expand_with_file(c.file, got);
		EXPECT_EQ(got, c.expected) << c.name;
	}
}

TEST(CommandLine, ResponseFileListsArgumentsWithThePasswordHidden)
{
	TempDir dir;
	std::string path = dir.file("secret.rsp");
	write_file(path, "-password hunter2 -connect example");
	std::string at = "@" + path;
	// The count of 4 leaves out the program name. The hidden value has seven characters but prints
	// as eight asterisks, so its length does not show.
	EXPECT_EXIT(expand_and_exit({"prog", at}), testing::ExitedWithCode(0),
		"Found response file .*secret.rsp\n4 command-line args:\n-password\n\\*{8}\n-connect\nexample\n");
}

TEST(CommandLine, ResponseFileErrorsAreFatal)
{
	TempDir dir;
	write_file(dir.file("empty.rsp"), "");
	std::string big;
	for (int i = 0; i < 300; i++)
		big += "w ";
	write_file(dir.file("big.rsp"), big);
	struct Case
	{
		std::string arg;
		const char *message;
	};
	const Case cases[] = {
		{"@" + dir.file("missing.rsp"), "Response file .*missing.rsp not found"},
		{"@" + dir.file("empty.rsp"), "Couldn't read response file because end-of-file"},
		{"@" + dir.file("big.rsp"), "too many arguments"},
	};
	for (const Case &c : cases)
	{
		EXPECT_EXIT(expand_and_exit({"prog", "-noconsole", "-dedicated", c.arg}, true), testing::ExitedWithCode(255),
			c.message)
			<< c.arg;
	}
}

} // namespace unity_console_m_argv_test
