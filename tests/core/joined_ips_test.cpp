/*
 * Checks the list of recently joined addresses in memory and in its file in the home folder. The
 * list is global, so the fixture clears it before each test. Entries go in through a helper or by
 * loading a file, and the tests compare the whole list, unused slots included.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m_joinedips.h"
#include "console/settings_test_util.h"

namespace unity_core_joined_ips_test
{

using ::testing::HasSubstr;

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies every slot, used or not, so an expected list names three pairs and pads with empty ones.
Entries entries()
{
	Entries list;
	for (const joinedip_t &e : joinedIPlist)
		list.emplace_back(e.address, e.name);
	return list;
}

class JoinedIPs : public SettingsTest
{
protected:
	void SetUp() override
	{
		SettingsTest::SetUp();
		M_ClearJoinedIPs();
	}

	// Adding an entry prints a line to stderr, which is captured and dropped here to keep the test
	// output quiet.
	static void Join(const char *address, const char *name = "")
	{
		testing::internal::CaptureStderr();
		M_AddToJoinedIPs(address, name);
		testing::internal::GetCapturedStderr();
	}
};

TEST_F(JoinedIPs, MostRecentFirstWithoutRepeats)
{
	for (const char *a : {"A", "B", "C", "D"})
		Join(a);
	// The list holds three entries, so the fourth address pushed out the oldest, A.
	EXPECT_EQ(entries(), (Entries{{"D", ""}, {"C", ""}, {"B", ""}}));
	Join("C");
	EXPECT_EQ(entries(), (Entries{{"C", ""}, {"D", ""}, {"B", ""}}));
	Join("B");
	EXPECT_EQ(entries(), (Entries{{"B", ""}, {"C", ""}, {"D", ""}}));
	// Entries are matched by address alone: the same address with another name updates its entry
	// instead of adding one.
	Join("B", "renamed");
	EXPECT_EQ(entries(), (Entries{{"B", "renamed"}, {"C", ""}, {"D", ""}}));

	testing::internal::CaptureStderr();
	M_AddToJoinedIPs("host:5029", "Friday race");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"Adding Friday race (host:5029) to list of manually joined IPs\n");
	// An overlong address is cut to 254 characters rather than refused.
	Join(std::string(300, 'x').c_str());
	EXPECT_EQ(std::string(joinedIPlist[0].address).size(), 254u);
}

TEST_F(JoinedIPs, SaveAndLoadBack)
{
	Join("10.0.0.1", "");
	Join("example.invalid:5029", "name;with;semicolons");
	M_SaveJoinedIPs();
	EXPECT_EQ(read_file(home / "quelsavedips.txt"), "example.invalid:5029;name;with;semicolons\n10.0.0.1;\n");
	EXPECT_FALSE(std::filesystem::exists(home / "quelsavedips.txt.tmp"));

	M_ClearJoinedIPs();
	M_LoadJoinedIPs();
	// Names are saved as they are, but loading ends a name at the next semicolon, so
	// "name;with;semicolons" comes back as "name".
	EXPECT_EQ(entries(), (Entries{{"example.invalid:5029", "name"}, {"10.0.0.1", ""}, {"", ""}}));
}

TEST_F(JoinedIPs, EmptyListLeavesTheFileAlone)
{
	write_file(home / "quelsavedips.txt", "kept;\n");
	M_SaveJoinedIPs();
	EXPECT_EQ(read_file(home / "quelsavedips.txt"), "kept;\n");
}

TEST_F(JoinedIPs, LoadingReadsAtMostThreeLines)
{
	struct Case
	{
		const char *file;
		Entries expected;
	};
	// Semicolons at the start of a line are skipped, a carriage return is dropped and a missing
	// semicolon means an empty name. A blank line ends the loading: in the third case b is not
	// read.
	const Case cases[] = {
		{"a;x\nb;\nc;y\nd;z\n", {{"a", "x"}, {"b", ""}, {"c", "y"}}},
		{";;lead;name\r\n", {{"lead", "name"}, {"", ""}, {"", ""}}},
		{"a;x\n\nb;y\n", {{"a", "x"}, {"", ""}, {"", ""}}},
		{"bare\nlast", {{"bare", ""}, {"last", ""}, {"", ""}}},
		{"", {{"", ""}, {"", ""}, {"", ""}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.file);
		write_file(home / "quelsavedips.txt", c.file);
		M_ClearJoinedIPs();
		M_LoadJoinedIPs();
		EXPECT_EQ(entries(), c.expected);
	}
	std::filesystem::remove(home / "quelsavedips.txt");
	M_ClearJoinedIPs();
	M_LoadJoinedIPs();
	EXPECT_EQ(joinedIPlist[0].address[0], '\0');
}

TEST_F(JoinedIPs, UnwritableFolderWarns)
{
	// A folder under the temporary file's name makes opening that file for writing fail, without
	// depending on the user's permissions.
	std::filesystem::create_directory(home / "quelsavedips.txt.tmp");
	Join("a");
	testing::internal::CaptureStderr();
	M_SaveJoinedIPs();
	EXPECT_THAT(testing::internal::GetCapturedStderr(),
		HasSubstr("Could not save recent IP list into quelsavedips.txt"));
	EXPECT_STREQ(joinedIPlist[0].address, "a");
}
} // namespace

} // namespace unity_core_joined_ips_test
