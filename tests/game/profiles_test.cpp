/*
 * Checks how profiles are created, applied, deleted, saved and loaded, through the global profile
 * list and a profiles file in a temporary home directory. The fixture points yrvohome at that
 * directory and resets the settings that profiles change. Tests either write a file that File
 * builds from a JSON document and load it, or save and inspect the result through SavedDoc. Load
 * has to come before Save, which writes nothing until the list is loaded. Calls expected to end
 * the program run in the child process of EXPECT_EXIT, so the test itself goes on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "render/r_draw.h"
#include "support/hostile_ubjson.h"
#include "support/test_world.h"

namespace unity_game_profiles_test
{

namespace
{

using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

using Bytes = std::vector<uint8_t>;

// Twelve bytes: eight letters, then four that have to be zero for the file to load. SavedDoc skips
// the same twelve.
const Bytes kHeader = {'Q', 'U', 'E', 'L', 'P', 'R', 'F', 'L', 0, 0, 0, 0};

// The header comes in by value and to_ubjson appends to it, so the result is header, then body,
// and kHeader stays unchanged.
Bytes File(const json &doc, Bytes header = kHeader)
{
	json::to_ubjson(doc, header, false, false);
	return header;
}

class Profiles : public TestWorld
{
protected:
	Profiles()
	{
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
	}
	// The settings and bindings that profiles feed go back to their defaults.
	~Profiles() override
	{
		// yrvohome is a global, so the old path has to return before home_ is destroyed, or later
		// tests would use a directory that belongs to this one.
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		for (consvar_t *array : {cv_lastprofile, cv_skin, cv_playercolor, cv_playername, cv_follower, cv_followercolor,
				 cv_kickstartaccel, cv_autoroulette, cv_litesteer, cv_autoring, cv_rumble, cv_fov})
			for (int p = 0; p < MAXSPLITSCREENPLAYERS; p++)
				CV_StealthSet(&array[p], array[p].defaultvalue);
		for (consvar_t *var : {&cv_currprofile, &cv_ttlprofilen})
			CV_StealthSet(var, var->defaultvalue);
		G_DefineDefaultControls();
		G_ClearAllControlKeys();
	}

	std::string Path(const char *suffix = "") const { return home_.file(std::string("quelprofiles.prf") + suffix); }
	void WriteFile(const Bytes &bytes) const { yrvo::fixtures::WriteBytes(Path(), bytes); }
	Bytes ReadFile(const char *suffix = "") const { return yrvo::fixtures::ReadBytes(Path(suffix)); }
	json SavedDoc() const
	{
		const Bytes bytes = ReadFile();
		return json::from_ubjson(Bytes(bytes.begin() + 12, bytes.end()));
	}
	// Returns what the call printed, so that a test can match its messages; the profiles
	// themselves land in profilesList.
	static std::string Load()
	{
		return yrvo::test::Captured([] { PR_LoadProfiles(); });
	}
	static std::string Save()
	{
		return yrvo::test::Captured([] { PR_SaveProfiles(); });
	}
	static std::string NewProfile()
	{
		return yrvo::test::Captured([] { PR_InitNewProfile(); });
	}
	static std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (uint8_t i = 0; i < numprofiles; i++)
			names.push_back(profilesList[i]->profilename);
		return names;
	}

	// Members are built before the constructor's body runs, so the directory's path is ready when
	// yrvohome is set.
	TempDir home_;
	char saved_home_[sizeof yrvohome];
};

// The guest is profile 0 and counts as one of the profiles. An index past the list or below zero
// gives null.
TEST_F(Profiles, WithoutAFileTheGuestStandsAlone)
{
	EXPECT_THAT(Load(), HasSubstr("Profile 'GUEST' added"));
	ASSERT_EQ(PR_GetNumProfiles(), 1);
	const profile_t &guest = *PR_GetProfile(0);
	EXPECT_STREQ(guest.playername, "Guest");
	EXPECT_STREQ(guest.skinname, "bolzan");
	EXPECT_EQ(guest.followercolor, FOLLOWERCOLOR_MATCH);
	EXPECT_EQ(guest.fov, 100);
	EXPECT_TRUE(guest.rumble);
	EXPECT_TRUE(PR_IsKeyGuest(guest.publickey));
	EXPECT_EQ(PR_GetProfile(1), nullptr);
	EXPECT_EQ(PR_GetProfile(-1), nullptr);
}

TEST_F(Profiles, NewProfilesTakeTheFirstFreeName)
{
	Load();
	NewProfile();
	NewProfile();
	EXPECT_THAT(Names(), testing::ElementsAre("GUEST", "PRFA", "PRFB"));
	// The search starts at the letter that fits the count: with the guest and two others in the
	// list, that is C, the name just taken here.
	std::strcpy(profilesList[2]->profilename, "PRFC");
	EXPECT_THAT(NewProfile(), HasSubstr("Profile 'PRFD' added")) << "PRFC is tried first and taken";

	// From PRFP every later letter taken: the search wraps past PRFZ to the start.
	PR_ResetProfiles();
	Load();
	while (numprofiles < 16)
		NewProfile();
	// With 16 profiles the search starts at P. These fifteen letters cover P to Z and then A to D,
	// so E is the first free one after the wrap. Index 3 is the letter behind "PRF".
	const char taken[] = "PQRSTUVWXYZABCD";
	for (int i = 0; i < 15; i++)
		profilesList[i + 1]->profilename[3] = taken[i];
	EXPECT_THAT(NewProfile(), HasSubstr("Profile 'PRFE' added"));
	while (numprofiles < MAXPROFILES)
		NewProfile();
	EXPECT_EQ(NewProfile(), "") << "a full list makes nothing";
	EXPECT_EQ(numprofiles, MAXPROFILES);
}

TEST_F(Profiles, KeysAreFreshAndTheSecretEndsWithThePublicKey)
{
	Load();
	NewProfile();
	NewProfile();
	const profile_t &a = *profilesList[1], &b = *profilesList[2];
	EXPECT_FALSE(PR_IsKeyGuest(a.publickey));
	EXPECT_NE(std::memcmp(a.publickey, b.publickey, sizeof a.publickey), 0);
	// Compares the first 32 bytes only. The other half repeats the public key, so it would differ
	// even if the seeds were equal.
	EXPECT_NE(std::memcmp(a.secretkey, b.secretkey, 32), 0) << "each key pair has its own random seed";
	static const uint8_t zeros[32] = {};
	EXPECT_NE(std::memcmp(a.secretkey, zeros, 32), 0);
	EXPECT_EQ(std::memcmp(a.secretkey + 32, a.publickey, 32), 0);
}

// Deleting profile 2 of 0 to 3 moves 3 down to 2 and leaves 1 alone. A setting that pointed at 2
// itself becomes 0 in cv_lastprofile but -1 in cv_currprofile. The guest at 0 can't be deleted,
// and 4 is past the end.
TEST_F(Profiles, DeletingRenumbersTheRememberedChoices)
{
	Load();
	for (int i = 0; i < 3; i++)
		NewProfile();
	CV_StealthSetValue(&cv_lastprofile[0], 3);
	CV_StealthSetValue(&cv_lastprofile[1], 2);
	CV_StealthSetValue(&cv_lastprofile[2], 1);
	CV_StealthSetValue(&cv_currprofile, 2);
	CV_StealthSetValue(&cv_ttlprofilen, 3);
	EXPECT_FALSE(PR_DeleteProfile(0));
	EXPECT_FALSE(PR_DeleteProfile(4));
	EXPECT_TRUE(PR_DeleteProfile(2));
	EXPECT_THAT(Names(), testing::ElementsAre("GUEST", "PRFA", "PRFC"));
	EXPECT_EQ(cv_lastprofile[0].value, 2);
	EXPECT_EQ(cv_lastprofile[1].value, 0);
	EXPECT_EQ(cv_lastprofile[2].value, 1);
	EXPECT_EQ(cv_currprofile.value, -1);
	EXPECT_EQ(cv_ttlprofilen.value, 2);
	// The list now holds three profiles but the file two, since the guest isn't saved.
	EXPECT_EQ(SavedDoc()["profiles"].size(), 2u) << "the deletion is saved";
}

// The first argument is the profile, the second the local player. All three ways of applying fall
// back to the guest when the index doesn't exist; PR_ApplyProfileLight does so without a message.
TEST_F(Profiles, ApplyingAMissingProfileFallsBackToTheGuest)
{
	Load();
	NewProfile();
	std::strcpy(profilesList[1]->playername, "Tester");
	profilesList[1]->controls[gc_a][0] = 42;
	profilesList[1]->fov = 95;
	PR_ApplyProfile(1, 1);
	EXPECT_STREQ(cv_playername[1].string, "Tester");
	EXPECT_EQ(gamecontrol[1][gc_a][0], 42);
	// The profile holds whole degrees, the setting 16.16 fixed point, hence the shift.
	EXPECT_EQ(cv_fov[1].value, 95 << 16);
	EXPECT_EQ(cv_lastprofile[1].value, 1);
	EXPECT_EQ(PR_GetLocalPlayerProfile(1), profilesList[1]);
	EXPECT_EQ(PR_ProfileUsedBy(profilesList[1]), 1);

	const std::string out = yrvo::test::Captured([] { PR_ApplyProfile(7, 0); });
	EXPECT_THAT(out,
		HasSubstr("Profile '7' could not be loaded as it does not exist. Guest Profile will be loaded instead."));
	EXPECT_STREQ(cv_playername[0].string, "Guest");
	EXPECT_EQ(cv_currprofile.value, 0);
	EXPECT_TRUE(PR_IsLocalPlayerGuest(0));
	EXPECT_EQ(yrvo::test::Captured([] { PR_ApplyProfileLight(7, 2); }), "");
	EXPECT_STREQ(cv_playername[2].string, "Guest");
	EXPECT_THAT(yrvo::test::Captured([] { PR_ApplyProfilePretend(9, 3); }), HasSubstr("Profile '9'"));
	EXPECT_EQ(cv_lastprofile[3].value, 0);
}

TEST_F(Profiles, KeyText)
{
	uint8_t key[32] = {0x00, 0xAB};
	key[31] = 0x7F;
	const std::string full = GetPrettyQVID(key, false);
	EXPECT_EQ(full.size(), 64u);
	EXPECT_EQ(full.substr(0, 4), "00AB");
	EXPECT_EQ(full.substr(62), "7F");
	// The short form is the first 16 digits, which is 8 of the 32 bytes.
	EXPECT_EQ(std::string(GetPrettyQVID(key, true)), full.substr(0, 16));
	EXPECT_EQ(GetPrettyQVID(nullptr, false), nullptr);

	uint8_t back[32] = {};
	EXPECT_EQ(FromPrettyQVID(back, full.c_str()), back);
	EXPECT_EQ(std::memcmp(back, key, 32), 0);

	uint8_t untouched[32];
	std::memset(untouched, 0x55, sizeof untouched);
	// One digit short, one too many, a letter that isn't hexadecimal, then a blank and a sign,
	// which a lenient number parser would take. The last two stand in the final byte, so 31 good
	// bytes come before the failure and would show in untouched if they were written early.
	for (const std::string &bad : {full.substr(0, 63), full + "0", std::string(full).replace(10, 2, "G0"),
			 std::string(full).replace(62, 2, " 1"), std::string(full).replace(62, 2, "-1")})
	{
		EXPECT_EQ(FromPrettyQVID(untouched, bad.c_str()), nullptr) << bad;
		EXPECT_EQ(untouched[0], 0x55) << "nothing written before the whole text parsed";
	}
	uint8_t zero[32] = {};
	EXPECT_TRUE(PR_IsKeyGuest(zero));
	zero[31] = 1;
	EXPECT_FALSE(PR_IsKeyGuest(zero));
}

TEST_F(Profiles, ProfilesSurviveASaveAndALoad)
{
	Load();
	// Each colour is paired with what it loads as. The first four come back unchanged; 60000 has
	// no name to be saved under and comes back as Match.
	const uint16_t colours[] = {0, FOLLOWERCOLOR_MATCH, FOLLOWERCOLOR_OPPOSITE, 5, 60000};
	const uint16_t loaded[] = {0, FOLLOWERCOLOR_MATCH, FOLLOWERCOLOR_OPPOSITE, 5, FOLLOWERCOLOR_MATCH};
	for (uint16_t colour : colours)
	{
		NewProfile();
		profilesList[numprofiles - 1]->followercolor = colour;
	}
	profile_t &first = *profilesList[1];
	first.color = 7;
	first.wins = 3;
	first.autoring = true;
	first.fov = 90;
	first.controls[gc_talk][0] = 300;
	std::strcpy(first.followername, "chao");
	// A copy and not a reference, because Load rebuilds the list that first points into.
	const profile_t copy = first;
	Save();
	// The file leaves out the guest, so entry 1 here is profilesList[2], which holds the second
	// colour.
	EXPECT_EQ(SavedDoc()["profiles"][1]["followercolorname"], "Match");
	EXPECT_EQ(SavedDoc()["profiles"][2]["followercolorname"], "Opposite");
	EXPECT_EQ(SavedDoc()["profiles"][4]["followercolorname"], "");

	EXPECT_THAT(Load(), Not(HasSubstr("converted")));
	ASSERT_EQ(numprofiles, 6);
	EXPECT_STREQ(profilesList[0]->profilename, "GUEST");
	for (std::size_t i = 0; i < std::size(colours); i++)
		EXPECT_EQ(profilesList[i + 1]->followercolor, loaded[i]) << colours[i];
	const profile_t &back = *profilesList[1];
	EXPECT_EQ(std::memcmp(back.secretkey, copy.secretkey, sizeof copy.secretkey), 0);
	EXPECT_EQ(std::memcmp(back.publickey, copy.publickey, sizeof copy.publickey), 0);
	EXPECT_EQ(back.color, 7);
	EXPECT_EQ(back.wins, 3u);
	EXPECT_TRUE(back.autoring);
	EXPECT_EQ(back.fov, 90);
	EXPECT_EQ(back.controls[gc_talk][0], 300);
	EXPECT_STREQ(back.followername, "chao");
}

TEST_F(Profiles, OlderVersionsAreConverted)
{
	// OLD stores no controls, so this value shows that its talk control was filled from the
	// defaults. The fixture's destructor defines the defaults again.
	gamecontroldefault[gc_talk][0] = 77;
	// OLD has the values that conversion changes: a fov of 90 becomes 100, and litesteer and
	// autoroulette go off. WIDE shows that a fov of 95 is kept. NOVER has no version, which counts
	// as 0, and a colour name that isn't known, which gives colour 0. NEW is already at version 3,
	// so the same preferences stay as they are.
	const json doc = {{"profiles",
		{{{"version", 1}, {"profilename", "OLD"},
			 {"preferences", {{"fov", 90}, {"litesteer", true}, {"autoroulette", true}}}},
			{{"version", 1}, {"profilename", "WIDE"}, {"preferences", {{"fov", 95}}}},
			{{"profilename", "NOVER"}, {"preferences", {{"autoroulette", true}}}, {"colorname", "NoSuchColour"}},
			{{"version", 3}, {"profilename", "NEW"}, {"preferences", {{"autoroulette", true}, {"fov", 90}}}}}}};
	WriteFile(File(doc));
	const std::string out = Load();
	EXPECT_THAT(out, HasSubstr("Profile 'OLD' was converted from version 1 to version 3"));
	EXPECT_THAT(out, HasSubstr("Profile 'NOVER' was converted from version 0 to version 3"));
	EXPECT_THAT(out, Not(HasSubstr("'NEW'")));
	EXPECT_THAT(out, Not(HasSubstr("added")));
	const profile_t &old = *profilesList[1];
	EXPECT_EQ(old.fov, 100);
	EXPECT_FALSE(old.litesteer);
	EXPECT_FALSE(old.autoroulette);
	EXPECT_EQ(old.controls[gc_talk][0], 77) << "an unbound talk control takes the default";
	EXPECT_EQ(old.version, 1) << "the stored version stays until the next save";
	EXPECT_EQ(profilesList[2]->fov, 95);
	EXPECT_FALSE(profilesList[3]->autoroulette);
	EXPECT_EQ(profilesList[3]->color, 0);
	EXPECT_TRUE(profilesList[4]->autoroulette);
	EXPECT_EQ(profilesList[4]->fov, 90);
	Save();
	EXPECT_EQ(SavedDoc()["profiles"][0]["version"], 3);
}

TEST_F(Profiles, AtMostSixteenProfilesAreRead)
{
	json list = json::array();
	for (int i = 0; i < 20; i++)
		list.push_back({{"profilename", "P" + std::to_string(i)}, {"version", 3}});
	WriteFile(File({{"profiles", list}}));
	Load();
	EXPECT_EQ(numprofiles, MAXPROFILES);
	// The guest takes index 0, so P0 is at 1 and P15, the sixteenth read, at 16. P16 to P19 are
	// dropped.
	EXPECT_STREQ(profilesList[16]->profilename, "P15");
	Save();
	EXPECT_EQ(SavedDoc()["profiles"].size(), 16u);

	// An empty list and a missing one are both valid: the guest alone remains, and nothing is
	// printed, unlike when there is no file.
	for (const json &empty : {json{{"profiles", json::array()}}, json::object()})
	{
		WriteFile(File(empty));
		EXPECT_EQ(Load(), "");
		EXPECT_EQ(numprofiles, 1);
	}
}

TEST_F(Profiles, DamagedFilesEndStartUp)
{
	Bytes oddheader = kHeader;
	oddheader[9] = 1;
	const json wrongkind = {{"profiles", {{{"playername", 5}}}}};
	const json shortkey = {{"profiles", {{{"publickey", json::array({1, 2, 3})}}}}};
	// The length of 64 is right, so it is the value 256, one past a byte's range, that gets this
	// refused.
	const json bigbyte = {{"profiles", {{{"secretkey", std::vector<int>(64, 256)}}}}};
	const json fewcontrols = {{"profiles", {{{"controls", {{1, 2, 3, 4}}}}}}};
	struct Case
	{
		const char *what;
		Bytes file;
		// A regular expression searched for in the child's error output, which is why one case can
		// use ".*".
		const char *message;
	};
	const Case cases[] = {
		{"header bytes 8-11 not zero", File(json::object(), oddheader), "Exception: Header is incompatible"},
		{"header only", kHeader, "Profiles file is corrupt.\n\nException: "},
		{"short header", Bytes(kHeader.begin(), kHeader.begin() + 6), "Profiles file is corrupt."},
		{"wrong kind", File(wrongkind), "Exception: .*type must be string"},
		{"profiles not a list", File({{"profiles", 3}}), "Profiles file is corrupt."},
		{"short key", File(shortkey), "Exception: publickey has 3 bytes"},
		{"byte out of range", File(bigbyte), "Exception: secretkey holds a value outside 0-255"},
		{"few controls", File(fewcontrols), "Exception: controls has 1 rows"},
	};
	for (const Case &c : cases)
	{
		WriteFile(c.file);
		EXPECT_EXIT(PR_LoadProfiles(), testing::ExitedWithCode(255), c.message) << c.what;
	}
}

// Crafted bodies end start-up with the damaged-file message, in bounded
// memory, and write nothing: the file and its backup stay as they were.
TEST_F(Profiles, HostileFilesAreRefusedInBoundedMemory)
{
	// A valid file with other content than the hostile ones, so that a save during the failed load
	// would show as a changed backup.
	const Bytes backup = File({{"profiles", json::array()}});
	yrvo::fixtures::WriteBytes(Path(".bak"), backup);
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
	{
		Bytes file = kHeader;
		file.insert(file.end(), hostile.body.begin(), hostile.body.end());
		WriteFile(file);
		EXPECT_EXIT(
			{
				yrvo::test::CapAddressSpaceForChild();
				PR_LoadProfiles();
			},
			testing::ExitedWithCode(255), "Profiles file is corrupt.")
			<< hostile.what;
		EXPECT_EQ(ReadFile(), file) << hostile.what;
		EXPECT_EQ(ReadFile(".bak"), backup) << hostile.what;
	}
}

TEST_F(Profiles, KeyCodesOutsideTheTableLoadAsEmpty)
{
	// Needs the full number of rows, as a file with too few is refused as corrupt before a key
	// code matters.
	std::vector<json> controls(num_gamecontrols, json::array({1, 2, 3, 4}));
	// 300 is the highest code kept. -1 and 301 lie just outside and become 0, while the rest of
	// the row stays in place.
	controls[3] = {-1, 301, 300, 0};
	WriteFile(File({{"profiles", {{{"controls", controls}, {"version", 3}}}}}));
	Load();
	EXPECT_THAT(profilesList[1]->controls[3], testing::ElementsAre(0, 0, 300, 0));
	EXPECT_EQ(profilesList[1]->controls[0][3], 4);
}

// Numbers outside their field's range read as the range's nearest end, with
// one warning for the file.
TEST_F(Profiles, NumbersOutOfTheirFieldsRangeAreClampedWithOneWarning)
{
	// The five numbers are version 300, which reads as 255, wins -3 as 0, rounds 5000000000 as
	// UINT32_MAX, and fov 1000 and -20 as 255 and 0.
	const json doc = {{"profiles",
		{{{"version", 300}, {"profilename", "BIG"}, {"records", {{"wins", -3}, {"rounds", 5000000000}}},
			 {"preferences", {{"fov", 1000}}}},
			{{"version", 3}, {"profilename", "LOW"}, {"preferences", {{"fov", -20}}}}}}};
	WriteFile(File(doc));
	const std::string out = Load();
	EXPECT_THAT(out, HasSubstr("quelprofiles.prf: 5 numbers out of range, each set to its nearest allowed value"));
	// The first and the last match are the same one, so the warning appears just once though two
	// profiles have bad numbers.
	EXPECT_EQ(out.find("out of range"), out.rfind("out of range")) << out;
	EXPECT_THAT(out, Not(HasSubstr("converted"))) << "a version past this one is not an older one";
	const profile_t &big = *profilesList[1];
	EXPECT_EQ(big.version, 255);
	EXPECT_EQ(big.wins, 0u);
	EXPECT_EQ(big.rounds, UINT32_MAX);
	EXPECT_EQ(big.fov, 255);
	EXPECT_EQ(profilesList[2]->fov, 0);

	// The top of the range is itself allowed, so it raises no warning.
	WriteFile(File({{"profiles", {{{"version", 3}, {"preferences", {{"fov", 255}}}}}}}));
	EXPECT_THAT(Load(), Not(HasSubstr("out of range")));
}

TEST_F(Profiles, TheFileIsOwnerOnlyAndTheLastOneIsKeptAsBackup)
{
	// This mask by itself would let new files be readable by everyone, so mode 0600 below has to
	// come from the save.
	umask(022);
	Save();
	EXPECT_FALSE(std::filesystem::exists(Path())) << "nothing is written before the list is loaded";
	Load();
	NewProfile();
	Save();
	const Bytes first = ReadFile();
	ASSERT_EQ(Bytes(first.begin(), first.begin() + 12), kHeader);
	struct stat st;
	ASSERT_EQ(stat(Path().c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	NewProfile();
	Save();
	// The second save keeps the first file byte for byte as the backup, with the same owner-only
	// mode.
	EXPECT_EQ(ReadFile(".bak"), first);
	ASSERT_EQ(stat(Path(".bak").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Profiles, AFailedSaveLeavesTheOldFileWhole)
{
	Load();
	NewProfile();
	Save();
	const Bytes before = ReadFile();
	NewProfile();

	// A directory with something in it, under the temporary file's name, can't be opened for
	// writing or replaced by a plain file, so the save fails before it reaches the real one.
	std::filesystem::create_directories(Path(".tmp") + "/x");
	EXPECT_EXIT(PR_SaveProfiles(), testing::ExitedWithCode(255),
		"Couldn't save profiles. Are you out of Disk space / playing in a protected folder\\? Check directory for a "
		"quelprofiles.prf.bak if the profiles file is corrupt.\n\nException: ");
	EXPECT_EQ(ReadFile(), before);
	// Cleared away so that the next save can fail only on its backup.
	std::filesystem::remove_all(Path(".tmp"));

	std::filesystem::remove(Path(".bak"));
	// The same block on the backup's name. This failure just prints a message and returns, without
	// ending the program, and the profiles file is again left as it was.
	std::filesystem::create_directories(Path(".bak") + "/x");
	EXPECT_THAT(Save(), HasSubstr("Failed to record profiles backup. Not attempting to save profiles."));
	EXPECT_EQ(ReadFile(), before);
}

} // namespace

} // namespace unity_game_profiles_test
