// Typed passwords: the hash, the built-in effects (with digests of the tests'
// own passwords installed) and the passwords of conditions.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "menus/m_menu.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "game/m_pw.h"
#include "resources/dehacked.h"
#include "support/test_world.h"
#include "fixtures/archive_builder.h"
#include "resources/p_mapheader.h"

namespace unity_game_passwords_test
{

namespace
{

// The order of the built-in table.
enum Effect : std::size_t
{
	// The values are positions in the table, and Install writes a digest at such a position. If
	// the table is reordered, these numbers have to follow.
	kTournament = 0,
	kDevMode = 8,
	kColors = 10,
	kKeys = 18,
};

std::string Hex(const uint8_t *bytes, std::size_t n)
{
	std::string text;
	// Room for two digits and the terminator. The format keeps a leading zero, so n bytes give
	// exactly 2n characters.
	char two[3];
	for (std::size_t i = 0; i < n; i++)
	{
		std::snprintf(two, sizeof two, "%02x", bytes[i]);
		text += two;
	}
	return text;
}

class Passwords : public TestWorld
{
protected:
	Passwords()
	{
		M_NewGameDataStruct();
		M_PasswordInit();
	}
	// Install overwrites digests in a table that outlives the test, so it is set up again here to
	// keep one test's password from answering in the next.
	~Passwords() override { M_PasswordInit(); }

	static void Define(const std::string &text)
	{
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// The built-in password n answers to text.
	static void Install(std::size_t n, const char *text)
	{
		// The table holds digests and not words, so the text is hashed into its text form before
		// it is stored.
		ASSERT_TRUE(M_SetBuiltInPasswordDigest(n, M_PasswordDigestText(text).c_str()));
	}
	static std::string LastMessage()
	{
		// An inactive message counts as none, so text left over from an earlier one is not taken
		// for a new answer.
		if (!menumessage.active)
			return "";
		return std::string(menumessage.header ? menumessage.header : "") + ": " + menumessage.message;
	}
};

TEST_F(Passwords, DigestsMatchTheReferenceArgon2idTool)
{
	// Made with: echo -n abc | argon2 0123456789abcdef -id -t 2 -m 13 -p 1 -l 64 -r
	uint8_t out[PW_DIGESTBYTES] = {};
	// On success the function returns the buffer it was given, hence the comparison with out. A
	// failure ends the test before the digest is read.
	ASSERT_EQ(M_HashPassword(out, "abc", "0123456789abcdef"), out);
	EXPECT_EQ(Hex(out, sizeof out),
		"d9984b9cfc08f08a6c6f8bf2f57c9549e102d03377b560868034b7c00a39a3dd"
		"48dfbe7824eb3827c36d7b9de3e65dc192259f08e0a6bf055e868848c89847a4");
	// Made with: echo -n Abc | argon2 'quelvarine#salt1' -id -t 2 -m 13 -p 1 -l 64 -r
	ASSERT_EQ(M_HashPassword(out, "Abc", kQVSalt), out);
	// The capital letter is hashed as it stands. Case is ignored further up, in
	// M_TryExactPassword, where "ABC" matches the digest of "abc" in the next test.
	EXPECT_EQ(Hex(out, sizeof out),
		"44127eef8673f5596949822c0127863bb3386f0de00843bb97bca413f7ac2334"
		"33f9193ecded519fc44b915ea63b4a3b59bb947f62815a3f8ff0960ea6505590");
}

TEST_F(Passwords, DigestTextsMustDecodeToSixtyFourBytes)
{
	EXPECT_TRUE(M_TryExactPassword("ABC", M_PasswordDigestText("abc").c_str()));
	EXPECT_FALSE(M_TryExactPassword("abd", M_PasswordDigestText("abc").c_str()));
	// A text of the wrong size is an exception and not a mismatch. The first one is well-formed
	// base64 but gives only 5 bytes.
	for (const char *bad : {"c2hvcnQ=", "not base64!", ""})
	{
		try
		{
			M_TryExactPassword("abc", bad);
			// Reached only when the call returns normally, so a missing exception is reported as a
			// failure.
			ADD_FAILURE() << bad;
		}
		catch (const std::invalid_argument &error)
		{
			EXPECT_STREQ(error.what(), "hash is incorrectly sized") << bad;
		}
	}
}

TEST_F(Passwords, CapitalsMatchAndKeysAreClaimedUpToTheMost)
{
	Install(kKeys, "Many Keys Please");
	gamedata->nubikeys = 100;
	// The return tells what answered: 1 for a built-in password, 2 for a condition's, 0 for
	// nothing.
	EXPECT_EQ(M_TryPassword("MANY keys PLEASE", false), 1);
	EXPECT_EQ(gamedata->nubikeys, 125);
	EXPECT_TRUE(gamedata->nubikeytutorial);
	EXPECT_EQ(LastMessage(), "Quelvarine: Claimed 25 Nubi Keys!");

	// 9990 + 25 would be 10015, so the count stops at 9999 and the message names the 9 keys really
	// added. The third try adds none and gets a message of its own.
	gamedata->nubikeys = 9990;
	M_TryPassword("many keys please", false);
	EXPECT_EQ(gamedata->nubikeys, 9999);
	EXPECT_EQ(LastMessage(), "Quelvarine: Claimed 9 Nubi Keys!");
	M_TryPassword("many keys please", false);
	EXPECT_EQ(gamedata->nubikeys, 9999);
	EXPECT_EQ(LastMessage(), "Quelvarine: You have the maximum number of Nubi Keys!");

	// The whole text is hashed, so the beginning of a password matches nothing.
	EXPECT_EQ(M_TryPassword("many keys", false), 0);
}

TEST_F(Passwords, AConditionPasswordMatchesOnceAndOnlyFromTheExtrasMenu)
{
	Define("CONDITIONSET 1\nCONDITION1 = PASSWORD " + M_PasswordDigestText("open sesame") + "\n");
	// Sets are numbered from 1 in the definition and from 0 here, so this asks about CONDITIONSET
	// 1.
	EXPECT_FALSE(M_CheckConditionSet(0, nullptr));
	EXPECT_EQ(M_TryPassword("open sesame", false), 0) << "the first-run screen tries no conditions";
	EXPECT_EQ(M_TryPassword("Open Sesame", true), 2);
	EXPECT_TRUE(M_CheckConditionSet(0, nullptr)) << "its digest released, the condition is met";
	EXPECT_EQ(M_TryPassword("open sesame", true), 0) << "it matches once";
}

TEST_F(Passwords, TournamentWithNothingToUnlockKeepsSaving)
{
	Install(kTournament, "all of it");
	// No unlockable is defined, so the tournament password has nothing to open. The condition is
	// there only for the last check, where a password that normally gives 2 gives 0.
	Define("CONDITIONSET 1\nCONDITION1 = PASSWORD " + M_PasswordDigestText("open sesame") + "\n");
	EXPECT_EQ(M_TryPassword("all of it", true), 1);
	// The two flags part here: the mode is on, but usedCheats stays off because nothing was
	// unlocked. The next test has something to unlock and sets both.
	EXPECT_TRUE(usedTourney);
	EXPECT_FALSE(usedCheats);
	EXPECT_EQ(LastMessage(),
		"Tournament Mode: This is the correct password, but\nthere's nothing to unlock right\n"
		"now, so saving is still allowed!\n");
	EXPECT_EQ(M_TryPassword("open sesame", true), 0) << "no condition passwords in tournament mode";
}

TEST_F(Passwords, TournamentUnlocksAllButTheShroudedSetAndStopsSaving)
{
	Install(kTournament, "all of it");
	// The three rows differ only in their set: set 3 is opened, set 55 is the shrouded one and
	// stays shut, and the last row has no set to open.
	Define("LEVEL MAP01\n\nUNLOCKABLE 1\nTYPE = SKIN\nCONDITIONSET = 3\n\n"
		   "UNLOCKABLE 2\nTYPE = SKIN\nCONDITIONSET = 55\n\nUNLOCKABLE 3\nTYPE = SKIN\n");
	EXPECT_EQ(M_TryPassword("all of it", true), 1);
	EXPECT_TRUE(gamedata->unlocked[0]);
	EXPECT_FALSE(gamedata->unlocked[1]);
	EXPECT_FALSE(gamedata->unlocked[2]) << "a row without a set";
	EXPECT_EQ(mapheaderinfo[0]->records.mapvisited, MV_VISITED | MV_BEATEN);
	EXPECT_TRUE(usedTourney);
	EXPECT_TRUE(usedCheats);
	EXPECT_EQ(gamedata->gonerlevel, GDGONER_DONE);
}

TEST_F(Passwords, UnlockEffectsSayWhenThereIsNothingLeft)
{
	Install(kColors, "paint box");
	// The skin row is there to show that the password opens colors only.
	Define("UNLOCKABLE 1\nTYPE = COLOR\nCONDITIONSET = 3\n\nUNLOCKABLE 2\nTYPE = SKIN\nCONDITIONSET = 4\n");
	M_TryPassword("paint box", true);
	EXPECT_TRUE(gamedata->unlocked[0]);
	EXPECT_FALSE(gamedata->unlocked[1]);
	EXPECT_EQ(LastMessage(), "Time for a new look!: Unlocked all colors. Try not to show off!");
	// The password still matches a second time, but with no color left to open it gives the other
	// message.
	M_TryPassword("paint box", true);
	EXPECT_EQ(LastMessage(), "Time for a new look!: You've already unlocked all colors.");
}

TEST_F(Passwords, DeveloperModeDoesNothingWithAddonsYetAnswersOne)
{
	Install(kDevMode, "let me in");
	Define("UNLOCKABLE 1\nTYPE = SKIN\nCONDITIONSET = 55\n");
	// INT16_MAX would mean that the archive did not load. Both assertions secure the starting
	// point, an add-on present and the game marked as modified, without which the checks below
	// would prove nothing.
	ASSERT_NE(AddArchive("addon.wad", yrvo::fixtures::WadBuilder().Lump("A", "a").Build()), INT16_MAX);
	ASSERT_TRUE(modifiedgame);
	// The password counts as matched, so the caller sees 1, although nothing is switched on,
	// unlocked or shown.
	EXPECT_EQ(M_TryPassword("let me in", true), 1);
	EXPECT_FALSE(devparm);
	EXPECT_FALSE(gamedata->unlocked[0]);
	EXPECT_FALSE(menumessage.active);
}

} // namespace

} // namespace unity_game_passwords_test
