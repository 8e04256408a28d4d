// Choosing skins: usability with forced skins, unlockables and replays,
// availability sets, closest statistics, engine classes, applying skins and
// disguises, and the animation-set fallback chain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <span>
#include <set>
#include <string>

#include "console/console.h"
#include "game/g_party.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "skin_test_util.h"
#include "support/engine_states.h"
#include "playsim/r_skins_apply.h"

namespace unity_resources_r_skins_choice_test
{

using namespace skintest;
using testing::HasSubstr;

namespace
{

// Adds two helpers to the shared fixture: Make loads a file of generated skins, and Lock ties a
// skin to a row of the unlockables. Skins are numbered in the order they are made, so in these
// tests a is 0, b is 1, c is 2, and the numbers passed to the skin functions can be read as
// letters.
class SkinChoice : public SkinTest
{
protected:
	// Skins named a, b, c, ... with the given statistics and flags.
	struct Made
	{
		uint8_t speed, weight;
		const char *extra;
	};
	// The extra text goes last in each lump, so it can hold further key lines of its own. The
	// default sprite matters: a skin without any STIN frame is refused, and the numbers of the
	// skins after it would shift.
	void Make(std::initializer_list<Made> made, const std::vector<std::string> &sprites = {"STINA0"})
	{
		WadBuilder wad;
		char name = 'a';
		for (const Made &m : made)
			AddSkin(wad,
				std::string("name = ") + name++ + "\nkartspeed = " + std::to_string(m.speed) +
					"\nkartweight = " + std::to_string(m.weight) + "\n" + m.extra,
				sprites);
		AddSkins("made.wad", wad.Build());
	}

	// Row `row` of the unlockables names skin `skin` by name, as a definition file would set it.
	void Lock(int32_t row, const char *skin)
	{
		unlockables[row].type = SECRET_SKIN;
		unlockables[row].conditionset = 1;
		// Both numbers are -1, so the row carries no skin number and the skin can only be found
		// through the text.
		unlockables[row].var = -1;
		unlockables[row].vartext = Z_StrDup(skin); // the table owns its texts
		unlockables[row].varcache = -1;
	}
};

// Rows 3 and 7 both name b, but only row 7 is unlocked locally, so b stays locked. Row 9 opens c.
// The net set holds row 3 alone, which turns the answers for b and c round when player -1 is asked
// about in a net game.
TEST_F(SkinChoice, UsabilityFollowsTheFirstUnlockableNamingTheSkin)
{
	Make({{5, 5, ""}, {5, 5, ""}, {5, 5, ""}});
	M_NewGameDataStruct();
	Lock(3, "b");
	Lock(7, "b"); // a later row naming the same skin does not count
	Lock(9, "c");
	gamedata->unlocked[7] = true;
	gamedata->unlocked[9] = true;
	netUnlocked[3] = true;

	EXPECT_TRUE(R_SkinUsable(0, -1, false));
	EXPECT_TRUE(R_SkinUsable(5, 0, false)) << "no unlockable names a";
	EXPECT_FALSE(R_SkinUsable(0, 1, false)) << "row 3 is locked locally";
	EXPECT_TRUE(R_SkinUsable(0, 2, false));
	// The buffer has room for the whole table, not just the three loaded skins, because slots past
	// numskins are filled in too and must read false.
	bool usable[MAXSKINS];
	R_GetUsableSkins(0, false, usable);
	EXPECT_TRUE(usable[0]);
	EXPECT_FALSE(usable[1]) << "all at once, the same answers";
	EXPECT_TRUE(usable[2]);
	EXPECT_FALSE(usable[3]) << "past the loaded skins";
	yrvo::test::UseNetGame(true);
	EXPECT_TRUE(R_SkinUsable(-1, 1, false)) << "the net unlock set has row 3";
	EXPECT_FALSE(R_SkinUsable(-1, 2, false));
	EXPECT_FALSE(R_SkinUsable(0, 1, false)) << "this machine's progress still decides for its players";

	G_SetGametype(4); // the tutorial lets everybody use everything
	EXPECT_TRUE(R_SkinUsable(0, 1, false));
}

TEST_F(SkinChoice, TheForcedSkinIsUsableWhileRulesMayChange)
{
	Make({{5, 5, ""}, {5, 5, ""}});
	M_NewGameDataStruct();
	Lock(0, "b");
	// Forces skin 1, which is b, the locked one. Being forced overrides the lock for a local
	// player, for player -1 and for replays. Once a grand prix is on, the same two questions fall
	// back to the lock and fail.
	cv_forceskin.value = 1;
	EXPECT_TRUE(R_SkinUsable(0, 1, false));
	EXPECT_TRUE(R_SkinUsable(-1, 1, false));
	EXPECT_TRUE(R_CanShowSkinInDemo(1));
	grandprixinfo.gp = true;
	EXPECT_FALSE(R_SkinUsable(0, 1, false));
	EXPECT_FALSE(R_SkinUsable(-1, 1, false));
}

// The list is crossed on purpose: entry 0 is b with local number 1, entry 1 is a with local number
// 0. An answer that mixes up entry numbers and local numbers therefore comes out wrong. Entry 2
// has no local skin, shown by mapping 255.
TEST_F(SkinChoice, ReplaysJudgeSkinsByTheirRecordedList)
{
	Make({{5, 5, ""}, {5, 5, ""}});
	// The replay's list is the playback's own block: the engine's reset frees it.
	auto *list = static_cast<demoskin_t *>(std::calloc(3, sizeof(demoskin_t)));
	ASSERT_NE(list, nullptr);
	std::strcpy(list[0].name, "b");
	list[0].mapping = 1;
	list[0].unlockrequired = true;
	std::strcpy(list[1].name, "a");
	list[1].mapping = 0;
	std::strcpy(list[2].name, "gone");
	list[2].mapping = 255;
	// The hash ignores case, which is how "A" still finds the entry named a. It has to be filled
	// in by hand here because the list is not built by the replay reader.
	for (demoskin_t &entry : std::span(list, 3))
		entry.namehash = quickncasehash(entry.name, SKINNAMESIZE);
	demo.playback = 1;
	demo.skinlist = list;
	demo.numskins = 3;

	EXPECT_EQ(R_SkinAvailable("A"), 1) << "names find the replay's entries";
	EXPECT_EQ(R_SkinAvailableEx("a", false), 0);
	EXPECT_TRUE(R_SkinUsable(0, 1, true)) << "entry 1 needed no unlock";
	EXPECT_FALSE(R_SkinUsable(0, 0, true)) << "entry 0 did, and player 0 lacks it";
	// Bit 0 of the first byte stands for entry 0, so this gives player 0 the one entry that needed
	// an unlock.
	players[0].availabilities[0] = 1;
	EXPECT_TRUE(R_SkinUsable(0, 0, true));
	EXPECT_TRUE(R_SkinUsable(0, 0, false)) << "0 maps to local 1, whose entry needed no unlock";
	// With false as the last argument the number is first taken through the mapping. Entry 2 gives
	// 255, which lies past the three entries, so the answer is no.
	EXPECT_FALSE(R_SkinUsable(0, 2, false)) << "no local skin: outside the list";
	EXPECT_FALSE(R_SkinUsable(0, 7, true));
	EXPECT_FALSE(R_SkinUsable(0, 7, false));

	// The number given is the replay's entry 0, while the player ends up with local skin 1. The
	// change is also marked in the extra data for recording.
	SetSkin(&players[0], 0);
	EXPECT_EQ(players[0].skin, 1) << "the entry's local skin is applied";
	EXPECT_EQ(demo_extradata[0] & DXD_SKIN, DXD_SKIN);
	EXPECT_EQ(R_BotDefaultSkin(), 255) << "no tinvarro in the replay";
}

// Bit n of a set stands for skin n. Only b, c and d have rows, so a has no bit in any of the sets.
// Local progress opens b and the net set opens c, which lets each result show where it came from.
TEST_F(SkinChoice, AvailabilitySetsServeRecordingJoiningAndBots)
{
	Make({{5, 5, ""}, {5, 5, ""}, {5, 5, ""}, {5, 5, ""}});
	M_NewGameDataStruct();
	Lock(0, "b");
	Lock(1, "c");
	Lock(2, "d");
	gamedata->unlocked[0] = true;
	netUnlocked[1] = true;
	yrvo::test::UseNetGame(true);
	// Looks at the first byte only, which covers skins 0 to 7 and so all four made here.
	const auto bits = [](const uint8_t *set) { return set[0]; };
	// With true the set holds each skin that has a row, unlocked or not. With false, -1 gives
	// local progress (b) even in a net game. A skin number gives the net set (c) plus that skin if
	// it has a row: 3 adds d, while 0 adds nothing because a has no row.
	EXPECT_EQ(bits(R_GetSkinAvailabilities(true, 2)), 0b1110);
	EXPECT_EQ(bits(R_GetSkinAvailabilities(false, -1)), 0b0010);
	EXPECT_EQ(bits(R_GetSkinAvailabilities(false, 3)), 0b1100);
	EXPECT_EQ(bits(R_GetSkinAvailabilities(false, 0)), 0b0100);
}

TEST_F(SkinChoice, LocalRandomSkinsComeFromTheUsableOnes)
{
	Make({{5, 5, ""}, {5, 5, ""}, {5, 5, ""}});
	M_NewGameDataStruct();
	Lock(0, "a");
	Lock(1, "c");
	std::set<int32_t> seen;
	// Only b is usable, so 200 draws that give nothing but 1 make it very unlikely that a locked
	// skin can be picked.
	for (int32_t i = 0; i < 200; i++)
		seen.insert(R_GetLocalRandomSkin());
	EXPECT_EQ(seen, std::set<int32_t>{1});
	Lock(2, "b");
	// The expected text is a regular expression, so the question mark is escaped. Left bare, it
	// would make the exclamation mark before it optional.
	EXPECT_DEATH(R_GetLocalRandomSkin(), "R_GetLocalRandomSkin: No valid skins to pick from!\\?");
}

// Skins carrying the wanted flags are searched first, then all of them without regard to flags,
// and the second pass wins only with a strictly nearer skin. For 5/4 with SF_BADNIK, c and e are
// both one step away, so e, found first, is kept. For 1/1 with SF_MACHINE, d is far off and a fits
// exactly, so a wins.
TEST_F(SkinChoice, ClosestStatisticsPreferFlagsThenTheLowerNumber)
{
	EXPECT_EQ(GetSkinNumClosestToStats(5, 5, 0, true), 0) << "no skins: 0, and the search ends";
	Make({{1, 1, ""}, {4, 6, ""}, {6, 4, ""}, {9, 9, "MACHINE = yes\n"}, {5, 5, "BADNIK = 1\n"}});
	EXPECT_EQ(GetSkinNumClosestToStats(5, 5, 0, true), 4);
	EXPECT_EQ(GetSkinNumClosestToStats(5, 6, 0, true), 1) << "b and e tie: the lower number";
	EXPECT_EQ(GetSkinNumClosestToStats(5, 4, SF_BADNIK, true), 4);
	EXPECT_EQ(GetSkinNumClosestToStats(1, 1, SF_MACHINE, true), 0) << "the flagless pass finds a nearer skin";
	EXPECT_EQ(GetSkinNumClosestToStats(9, 9, SF_MACHINE, true), 3);
	M_NewGameDataStruct();
	Lock(0, "e");
	EXPECT_EQ(GetSkinNumClosestToStats(5, 5, 0, false), 1) << "locked e is skipped; b and c tie";
	// No skin here has SF_IRONMAN, so the first pass finds nothing and the answer is the same as
	// without flags.
	EXPECT_EQ(GetSkinNumClosestToStats(5, 5, SF_IRONMAN, false), 1);
}

TEST(SkinEngineClass, SpeedAndWeightGroupsOfThree)
{
	// The class is the speed group plus three times the weight group, with groups 1-3, 4-6 and 7-9
	// counted from 0. So 3/4 gives 0 + 3 = 3 and 9/9 gives 2 + 6 = 8. SF_IRONMAN gives 9 whatever
	// the statistics. Out of range, 12 counts as 9, but 200 and 255 land in the lowest group, as
	// they would when read as signed bytes (-56 and -1).
	const struct
	{
		int32_t speed, weight;
		uint32_t flags;
		uint8_t expected;
	} cases[] = {{9, 9, 0, 8}, {5, 1, 0, 1}, {1, 5, 0, 3}, {1, 1, 0, 0}, {3, 4, 0, 3}, {7, 3, 0, 2},
		{9, 9, SF_IRONMAN, 9}, {1, 1, SF_IRONMAN | SF_MACHINE, 9}, {-1, -5, 0, 0}, {12, 200, 0, 2}, {255, 4, 0, 3}};
	for (const auto &c : cases)
		EXPECT_EQ(R_GetEngineClass(c.speed, c.weight, c.flags), c.expected) << c.speed << "/" << c.weight;
}

TEST_F(SkinChoice, SetPlayerSkinFallsBackToTheFirstUsableWithAWarning)
{
	Make({{5, 5, ""}, {3, 7, "followitem = 4\nIRONMAN = 1\n"}});
	M_NewGameDataStruct();
	Lock(0, "a");
	mobj_t mo{};
	players[0].mo = &mo;
	yrvo::test::UseConsolePlayer(0);
	addedtogame = true; // player 0 is this machine's party
	G_BuildLocalSplitscreenParty(0);
	testing::internal::CaptureStderr();
	// Three requests: a name in another case, a name that does not exist, and a number past the
	// table. The last two end at the first usable skin, which is b because a is locked.
	SetPlayerSkin(0, "B");
	SetPlayerSkin(0, "nobody");
	SetPlayerSkinByNum(1, 9);
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_THAT(output, HasSubstr("Skin 'nobody' not found."));
	EXPECT_EQ(players[0].skin, 1) << "a is locked, b is the first usable";
	EXPECT_EQ(players[0].kartspeed, 3);
	EXPECT_EQ(players[0].kartweight, 7);
	EXPECT_EQ(players[0].followitem, 4);
	EXPECT_EQ(players[0].charflags, SF_IRONMAN);
	EXPECT_EQ(mo.skin, &skins[1]);
	EXPECT_EQ(players[1].skin, 1);
	// Now both skins are locked. Asking for b by its number fails and the fallback has nothing to
	// offer, so the program ends.
	Lock(1, "b");
	EXPECT_DEATH(SetPlayerSkinByNum(0, 1), "All characters are locked!");
}

// Skin b is left out by its IRONMAN flag, which leaves a, c and d. Each round puts a disguise on
// and takes it off again, so the next draw has to avoid the one remembered in lastfakeskin.
TEST_F(SkinChoice, RandomDisguisesSkipTheLastOneAndDisguiseCharacters)
{
	Make({{1, 2, ""}, {3, 4, "IRONMAN = yes\n"}, {5, 6, ""}, {7, 8, ""}});
	mobj_t mo{};
	player_t &player = players[2];
	player.mo = &mo;
	player.skin = 1;
	player.fakeskin = 255;
	player.lastfakeskin = 255;
	// Fixes the seed of the stream the disguises are drawn from, so each run sees the same fifty
	// picks.
	P_SetRandSeed(9, 12345);
	// -1 matches no skin, so the comparison with the previous disguise holds on the first round.
	int32_t previous = -1;
	std::set<int32_t> seen;
	for (int32_t i = 0; i < 50; i++)
	{
		SetRandomFakePlayerSkin(&player, false, true);
		ASSERT_NE(player.fakeskin, 1);
		ASSERT_NE(static_cast<int32_t>(player.fakeskin), previous);
		// A disguise changes the look and the statistics together, but player.skin keeps the real
		// character so that it can be restored.
		ASSERT_EQ(mo.skin, &skins[player.fakeskin]);
		ASSERT_EQ(player.kartspeed, skins[player.fakeskin].kartspeed);
		ASSERT_EQ(player.skin, 1);
		previous = player.fakeskin;
		seen.insert(previous);

		ClearFakePlayerSkin(&player);
		ASSERT_EQ(player.fakeskin, 255);
		ASSERT_EQ(mo.skin, &skins[1]);
		ASSERT_EQ(player.lastfakeskin, previous) << "the undone disguise is remembered";
		ASSERT_EQ(player.charflags, SF_IRONMAN);
	}
	EXPECT_EQ(seen, (std::set<int32_t>{0, 2, 3}));
}

// Only a and c can be worn, since b has the IRONMAN flag. Whichever one lastfakeskin names is
// ruled out, so the other is the sole choice: 0 leads to 2, and 2 leads to 0.
TEST_F(SkinChoice, WithOneOtherCandidateTheDisguiseIsAlwaysIt)
{
	Make({{1, 2, ""}, {3, 4, "IRONMAN = yes\n"}, {5, 6, ""}});
	player_t &player = players[0];
	player.fakeskin = 255;
	player.lastfakeskin = 0;
	SetRandomFakePlayerSkin(&player, true, true);
	EXPECT_EQ(player.fakeskin, 2);
	player.lastfakeskin = 2;
	player.fakeskin = 255;
	SetRandomFakePlayerSkin(&player, true, true);
	EXPECT_EQ(player.fakeskin, 0);
	player.lastfakeskin = 0;
	player.fakeskin = 255;
	M_NewGameDataStruct();
	// With a ruled out as the last disguise and c now locked, no candidate is left.
	Lock(0, "c");
	constexpr randclass_t kSkinDraws = 9; // the synchronised stream disguises are drawn from
	// The seed is compared because the stream is shared by all machines in a game, so a draw that
	// leads to no disguise would still move it on.
	const uint32_t before = P_GetRandSeed(kSkinDraws);
	SetRandomFakePlayerSkin(&player, true, true);
	EXPECT_EQ(player.fakeskin, 255) << "with nobody else to look like the player stays itself";
	EXPECT_EQ(P_GetRandSeed(kSkinDraws), before) << "and no number is drawn";
}

// The skin has frames for STIN, SLWN and SLGL, so sets without frames have to stop at different
// points of the chain: SLLL at SLGL, SLLR at SLWN, and DRLO right at the end at STIN. The super
// bit is gone from the result when a set falls back, and numbers from 34 up are outside the known
// sets and give 0.
TEST_F(SkinChoice, SpriteSetsFallBackAlongTheirChain)
{
	Make({{5, 5, ""}}, {"STINA0", "SLWNA0", "SLGLA0"});
	const skin_t *skin = &skins[0];
	enum : uint8_t
	{
		STIN = 0,
		STIL = 1,
		STIR = 2,
		SLWN = 7,
		SLGL = 10,
		SLLL = 12,
		SLLR = 13,
		DRLO = 22,
		TALK = 33
	};
	const uint8_t super = FF_SPR2SUPER;
	const struct
	{
		uint8_t wanted, drawn;
	} cases[] = {{STIN, STIN}, {STIL, STIL}, {STIR, STIN}, {SLLL, SLGL}, {SLLR, SLWN}, {DRLO, STIN}, {TALK, STIN},
		{SLLL | super, SLGL}, {STIL | super, STIL}, {34, 0}, {34 | super, 0}, {200, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(P_GetSkinSprite2(skin, c.wanted, nullptr), c.drawn) << int(c.wanted);
	EXPECT_EQ(P_GetSkinSprite2(nullptr, SLLL, nullptr), 0);
}

TEST_F(SkinChoice, EveryStepOfTheChainMustBeAKnownSet)
{
	Make({{5, 5, ""}}, {"STINA0"});
	const int32_t saved = spr2defaults[12];
	// Set 12 has no frames in this skin, so the lookup has to follow the altered step. The table
	// is global and is put back below. EXPECT rather than ASSERT lets that line run even when the
	// check fails.
	spr2defaults[12] = 90; // beyond the sets in use
	EXPECT_EQ(P_GetSkinSprite2(&skins[0], 12, nullptr), 0);
	spr2defaults[12] = saved;
}

TEST_F(SkinChoice, TheDefaultBotIsTinvarroOrSkinZero)
{
	Make({{5, 5, ""}});
	EXPECT_EQ(R_BotDefaultSkin(), 0);
	// Empties the table so that numbering starts again at 0 and Tinvarro, the second skin in the
	// new file, becomes 1.
	R_ClearSkins();
	WadBuilder wad;
	AddSkin(wad, "name = first\n");
	AddSkin(wad, "name = Tinvarro\n");
	AddSkins("bots.wad", wad.Build());
	EXPECT_EQ(R_BotDefaultSkin(), 1);
}

// The lock counts only in attack mode. There, a has no row and -1 is no skin, so both still show,
// while b waits for its row to be unlocked.
TEST_F(SkinChoice, LockedSkinsShowInAttackReplaysOnlyWhenUnlocked)
{
	Make({{5, 5, ""}, {5, 5, ""}});
	M_NewGameDataStruct();
	Lock(0, "b");
	EXPECT_TRUE(R_CanShowSkinInDemo(1)) << "outside time attack";
	yrvo::test::UseAttackMode(1);
	EXPECT_FALSE(R_CanShowSkinInDemo(1));
	EXPECT_TRUE(R_CanShowSkinInDemo(0));
	EXPECT_TRUE(R_CanShowSkinInDemo(-1));
	gamedata->unlocked[0] = true;
	EXPECT_TRUE(R_CanShowSkinInDemo(1));
}

} // namespace

} // namespace unity_resources_r_skins_choice_test
