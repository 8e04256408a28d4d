// Character select over a few made skins: the grid, joining and leaving,
// profile choice, the colour and follower stages, forced characters, the
// ready bursts and what the screen hands on when everyone is ready.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/k_profiles.h"
#include "info/info_followers.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "menus/k_menu_charsel.h"
#include "menus/menu_fixture.h"
#include "resources/r_skins.h"
#include "resources/skin_test_util.h"

namespace unity_menus_charsel_test
{

namespace
{

using testing::Contains;
using testing::HasSubstr;

// Drives the character select screen the way the game does: a test fills in one player's command,
// runs a pass of the handler, then reads the shared setup_player, setup_chargrid and
// setup_numplayers state. A fixture supplies the small skin, colour, profile and follower tables
// that the screen reads. Tests open the screen, walk a player stage by stage and, where the
// outcome is a refusal or a ready signal, look for one of these sound numbers among the recorded
// sounds. Since those tables are global, the order matters: tables first, then
// M_CharacterSelectInit, then commands.
constexpr int32_t kBounce = 445, kFail = 515, kReady = 400;

class CharSelect : public MenuWorld
{
protected:
	// Skins a and b share speed 5 and weight 5, so they share cell (4, 4); c, with 7 and 3, is
	// alone in cell (6, 2). Tests rely on this: confirming on (4, 4) leads to the alternatives
	// stage, while (6, 2) skips it.
	CharSelect()
	{
		savedcolours_ = numskincolors;
		// Four entries are enough because UseColours is called here with 4 and by the tests with
		// no more; a larger count would need more of them saved.
		for (int32_t c = 0; c < 4; c++)
			savedaccess_[c] = skincolors[c].accessible;
		UseColours(4);
		Skins({{5, 5}, {5, 5}, {7, 3}});
		PR_ResetProfiles();
		// The guest goes in first and so is profile 0; whatever AddProfile adds next becomes
		// profile 1.
		PR_AddProfile(PR_MakeProfile(GUESTPROFILENAME, "Guest", "a", 0, "None", 0, gamecontroldefault, true));
		G_SetGamestate(GS_MENU);
		menuactive = true;
		currentMenu = &MainDef;
	}
	~CharSelect() override
	{
		numskincolors = savedcolours_;
		for (int32_t c = 0; c < 4; c++)
			skincolors[c].accessible = savedaccess_[c];
		K_ResetFollowers();
		PR_ResetProfiles();
	}

	struct Stats
	{
		uint8_t speed, weight;
	};
	// Skins named a, b, c, ... (or s0, s1, ... with numbered) loaded from an add-on.
	void Skins(std::vector<Stats> stats, bool numbered = false)
	{
		R_ClearSkins();
		skintest::WadBuilder wad;
		for (std::size_t i = 0; i < stats.size(); i++)
		{
			// Single letters run out after 26 skins, so a test that needs more asks for numbered
			// names.
			const std::string name = numbered ? "s" + std::to_string(i) : std::string(1, static_cast<char>('a' + i));
			skintest::AddSkin(wad,
				"name = " + name + "\nkartspeed = " + std::to_string(stats[i].speed) +
					"\nkartweight = " + std::to_string(stats[i].weight) + "\n");
		}
		std::string output;
		// The counter gives each archive its own file name, as a test may call this again after
		// the constructor has.
		AddArchive("skins" + std::to_string(++archives_) + ".wad", wad.Build(), &output);
		// The archive just added is the last one, hence numwadfiles - 1.
		yrvo::test::Captured([] { R_AddSkins(static_cast<uint16_t>(numwadfiles - 1), true); });
	}
	// Colours 1 .. count - 1 usable, as a colour table of that size has them.
	static void UseColours(int32_t count)
	{
		numskincolors = count;
		// Colour 0 stands for the character's own colour and is left alone; with a count of 1 the
		// loop does nothing and no other colour is on offer.
		for (int32_t c = 1; c < count; c++)
			skincolors[c].accessible = 1;
	}
	static void AddProfile(const char *name, const char *skin)
	{
		PR_AddProfile(PR_MakeProfile(name, name, skin, 0, "None", 0, gamecontroldefault, false));
	}
	static void Follower(const char *name, uint8_t category)
	{
		// Followers are numbered in the order they are added. Naming category 1 raises the
		// category count to 2 even if category 0 has no followers, which is how a test gets an
		// empty category.
		followerdef_t &f = followers[numfollowers++];
		f = {};
		std::snprintf(f.name, sizeof f.name, "%s", name);
		f.category = category;
		followercategories[category].numincategory++;
		numfollowercategories = std::max<int32_t>(numfollowercategories, category + 1);
	}

	// Player p's command for one pass of the handler, with every wait over.
	static void Act(int32_t p, uint32_t buttons, int8_t vertical = 0, int8_t horizontal = 0)
	{
		// Clearing the waits first means that a delay seen after the call was set by this very
		// pass.
		for (setup_player_t &s : setup_player)
			s.delay = 0;
		// Only player p may have input, yet the pass serves the other players too: a pass with no
		// buttons is enough to let a waiting device join.
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
		menucmd[p].buttons = buttons;
		menucmd[p].vertical = vertical;
		menucmd[p].horizontal = horizontal;
		M_CharacterSelectHandler(-1);
		// The command is wiped again so that the press lasts for one pass only.
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
	}
	static void Confirm(int32_t p) { Act(p, MENUBTN_A); }
	// Player 1's cursor on a cell, the skin under it recomputed.
	static void OnCell(int8_t x, int8_t y)
	{
		// The cursor is placed directly, not walked there; the empty pass then brings the player's
		// skin into line with the new cell.
		setup_player[0].gridx = x;
		setup_player[0].gridy = y;
		Act(0, 0);
	}
	static void Back(int32_t p) { Act(p, MENUBTN_B); }
	static int32_t Stage(int32_t p) { return setup_player[p].mdepth; }

	// Opens the screen with player 1 on the keyboard, as a press of "Play" leaves it.
	void Open()
	{
		// The keyboard, device 0, is marked as responding after the initialisation, and the pass
		// that follows turns that into player 1 joining. A failed ASSERT here returns from this
		// helper only, not from the test.
		M_CharacterSelectInit();
		G_SetDeviceResponding(0, true);
		Act(0, 0);
		ASSERT_EQ(Stage(0), CSSTEP_PROFILE);
	}
	// A gamepad of its own joins the next player.
	static void JoinPad(int32_t device)
	{
		G_RegisterAvailableGamepad(device);
		G_SetDeviceResponding(device, true);
		Act(0, 0);
	}

private:
	int32_t archives_ = 0;
	int32_t savedcolours_;
	int32_t savedaccess_[4];
};

TEST_F(CharSelect, TheGridHoldsEachUsableSkinByItsSpeedAndWeight)
{
	// Statistics from 1 to 9 become cell indices from 0 to 8, so speed 7 and weight 3 land in
	// [6][2], and 9 and 9 in [8][8].
	Skins({{5, 5}, {5, 5}, {7, 3}, {1, 5}, {5, 9}, {9, 9}});
	// The loader keeps statistics in range; a table changed after it may not.
	skins[3].kartspeed = 0;
	skins[4].kartweight = 10;
	const std::string output = yrvo::test::Captured([] { M_CharacterSelectInit(); });
	EXPECT_EQ(setup_chargrid[4][4].numskins, 2);
	EXPECT_EQ(setup_chargrid[4][4].skinlist[0], 0);
	EXPECT_EQ(setup_chargrid[4][4].skinlist[1], 1);
	// The list of a cell ends with -1 after its last skin.
	EXPECT_EQ(setup_chargrid[4][4].skinlist[2], -1);
	EXPECT_EQ(setup_chargrid[6][2].skinlist[0], 2);
	EXPECT_EQ(setup_chargrid[8][8].skinlist[0], 5);
	// The last page is the fullest cell's count less one: two skins in [4][4] give 1.
	EXPECT_EQ(setup_maxpage, 1);
	EXPECT_THAT(output, HasSubstr("Skin d has a speed or weight outside 1-9"));
	EXPECT_THAT(output, HasSubstr("Skin e has a speed or weight outside 1-9"));
}

TEST_F(CharSelect, AThirtySecondSkinOfOneCellIsLeftOut)
{
	// One skin more than a cell can hold, all with speed 2 and weight 8, so all are meant for
	// [1][7]; the message names the statistics, not the indices.
	Skins(std::vector<Stats>(MAXCLONES + 1, Stats{2, 8}), true);
	const std::string output = yrvo::test::Captured([] { M_CharacterSelectInit(); });
	EXPECT_EQ(setup_chargrid[1][7].numskins, MAXCLONES);
	EXPECT_EQ(setup_chargrid[1][7].skinlist[MAXCLONES - 1], MAXCLONES - 1);
	EXPECT_THAT(output, HasSubstr("Max character alts reached for 2,8"));
	EXPECT_EQ(setup_maxpage, MAXCLONES - 1);
}

TEST_F(CharSelect, PlayersJoinByDeviceAndOnlyTheLastOneBacksOut)
{
	Open();
	EXPECT_EQ(G_GetDeviceForPlayer(0), 0) << "the keyboard joins player 1";
	EXPECT_FALSE(G_IsDeviceResponding(0));
	// The keyboard responds a second time, now that player 1 is in, to show that it does not bring
	// in player 2.
	G_SetDeviceResponding(0, true);
	Act(0, 0);
	EXPECT_EQ(Stage(1), CSSTEP_NONE) << "players 2 to 4 join with gamepads only";
	JoinPad(3);
	ASSERT_EQ(Stage(1), CSSTEP_PROFILE);
	EXPECT_EQ(G_GetDeviceForPlayer(1), 3);
	EXPECT_EQ(setup_numplayers, 2);

	CallTrace_Start();

	yrvo::test::RecordSounds();
	Back(0);
	EXPECT_EQ(Stage(0), CSSTEP_PROFILE) << "player 1 is not the last one in";
	EXPECT_THAT(Sounds(), Contains(kFail));
	Back(1);
	EXPECT_EQ(Stage(1), CSSTEP_NONE);
	// Leaving releases the gamepad: the player's device goes back to -1.
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1);
	EXPECT_EQ(setup_numplayers, 1);
	Back(0);
	EXPECT_EQ(Stage(0), CSSTEP_NONE);
	EXPECT_EQ(setup_numplayers, 0);

	// With nobody in, Back leaves the screen.
	PLAY_CharSelectDef.previous = &MainDef;
	currentMenu = &PLAY_CharSelectDef;
	Back(0);
	EXPECT_EQ(currentMenu, &MainDef);
}

TEST_F(CharSelect, TwoPlayersMayShareTheGuestButNoOtherProfile)
{
	AddProfile("ONE", "c");
	Open();
	JoinPad(2);
	// Both on profile 1.
	Act(0, 0, 1);
	Act(1, 0, 1);
	ASSERT_EQ(setup_player[0].profilen, 1);
	ASSERT_EQ(setup_player[1].profilen, 1);
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_ASKCHANGES) << "a profile of one's own asks whether to keep its set-up";
	EXPECT_EQ(setup_player[0].skin, 2) << "the profile's character is under the cursor";
	CallTrace_Start();
	yrvo::test::RecordSounds();
	Confirm(1);
	EXPECT_EQ(Stage(1), CSSTEP_PROFILE);
	EXPECT_THAT(Sounds(), Contains(kBounce));

	// With two profiles, one step on from 1 wraps to 0.
	Act(1, 0, 1); // back round to the guest
	ASSERT_EQ(setup_player[1].profilen, 0);
	// Player 1 must first return from the question to the profile list before the choice can move.
	Back(0);
	Act(0, 0, -1);
	ASSERT_EQ(setup_player[0].profilen, 0);
	Confirm(0);
	Confirm(1);
	EXPECT_EQ(Stage(0), CSSTEP_CHARS) << "the guest goes straight to the grid";
	EXPECT_EQ(Stage(1), CSSTEP_CHARS);
}

TEST_F(CharSelect, ARememberedProfilePastTheListStartsOnTheGuest)
{
	CV_StealthSetValue(&cv_lastprofile[0], 9);
	Open();
	EXPECT_EQ(setup_player[0].profilen, 0);
	// The fixture does not restore console variables, so the test puts this one back itself.
	CV_StealthSetValue(&cv_lastprofile[0], 0);
}

TEST_F(CharSelect, ASingleColourIsPassedBothWaysAndNoFollowersMeansReadyAfterIt)
{
	UseColours(1); // only the character's own colour
	Follower("Pip", 0);
	Open();
	Confirm(0);   // the guest
	OnCell(6, 2); // the cursor's skin is recomputed
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_FOLLOWERCATEGORY) << "the colour stage is passed";
	Back(0);
	EXPECT_EQ(Stage(0), CSSTEP_CHARS) << "and passed again going back";

	K_ResetFollowers();
	UseColours(4);
	// The screen starts afresh so that it sees the changed follower and colour tables.
	M_CharacterSelectInit();
	Open();
	Confirm(0);
	OnCell(6, 2);
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_COLORS);
	Act(0, 0, 0, 1);
	EXPECT_EQ(setup_player[0].color, 1);
	Act(0, 0, 0, -1);
	EXPECT_EQ(setup_player[0].color, 0) << "the list ends with the character's own colour";
	// The colours run 1, 2, 3, 0. From 0 a step right wraps to 1, a step left returns to 0, and
	// another gives 3.
	Act(0, 0, 0, -1);
	EXPECT_EQ(setup_player[0].color, 3);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_READY);
	EXPECT_EQ(setup_player[0].followern, -1);
	EXPECT_THAT(Sounds(), Contains(kReady));
}

TEST_F(CharSelect, ACellOfSeveralGoesThroughItsAlternatives)
{
	Open();
	Confirm(0);
	OnCell(4, 4);
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_ALTS);
	Act(0, 0, 0, 1);
	EXPECT_EQ(setup_player[0].skin, 1);
	EXPECT_EQ(setup_player[0].delay, 6) << "a turn has its own wait";
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_COLORS);
	Back(0);
	EXPECT_EQ(Stage(0), CSSTEP_ALTS) << "back from the colours to the cell's alternatives";

	// An empty cell refuses.
	Back(0);
	setup_player[0].gridx = setup_player[0].gridy = 0;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_CHARS);
	EXPECT_THAT(Sounds(), Contains(kBounce));
}

TEST_F(CharSelect, TheFollowerStagesWalkTheListedCategories)
{
	Follower("Pip", 1);
	Follower("Tok", 1);
	followercategories[0].numincategory = 0; // an empty category is not listed
	Open();
	EXPECT_EQ(setup_numfollowercategories, 1);
	// The screen keeps its own list of non-empty categories: entry 0 holds the real category 1.
	// The player's followercategory is an index into that list, with -1 for no follower.
	EXPECT_EQ(setup_followercategories[0][1], 1);
	Confirm(0);
	OnCell(6, 2);
	Confirm(0);
	Confirm(0); // the colour
	ASSERT_EQ(Stage(0), CSSTEP_FOLLOWERCATEGORY);
	EXPECT_EQ(setup_player[0].followercategory, -1);
	Act(0, 0, 0, 1);
	EXPECT_EQ(setup_player[0].followercategory, 0);
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_FOLLOWER);
	EXPECT_EQ(setup_player[0].followern, 0);
	Act(0, 0, 0, 1);
	EXPECT_EQ(setup_player[0].followern, 1);
	Act(0, 0, 0, 1);
	EXPECT_EQ(setup_player[0].followern, 0) << "the walk wraps inside the category";
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_FOLLOWERCOLORS);
	EXPECT_EQ(setup_player[0].colors.size(), 6u) << "three colours, the own one, Match and Opposite";
	Act(0, MENUBTN_C);
	EXPECT_EQ(setup_player[0].followercolor, FOLLOWERCOLOR_MATCH);
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_READY);
}

TEST_F(CharSelect, AForcedCharacterIsTheOnlyOneOnOffer)
{
	G_SetGamestate(GS_LEVEL);
	cv_forceskin.value = 2;
	M_CharacterSelectInit();
	ASSERT_TRUE(M_CharacterSelectForceInAction());
	ASSERT_EQ(Stage(0), CSSTEP_CHARS) << "a player in the game starts on the grid";
	OnCell(4, 4);
	// Skins a and b are both in this cell, but neither is the forced skin 2, so the cell counts as
	// empty.
	EXPECT_EQ(setup_player[0].skin, -1);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_CHARS);
	EXPECT_THAT(Sounds(), Contains(kBounce));
	OnCell(6, 2);
	EXPECT_EQ(setup_player[0].skin, 2);
	Confirm(0);
	EXPECT_EQ(Stage(0), CSSTEP_COLORS);
	cv_forceskin.value = -1;
}

TEST_F(CharSelect, EveryoneReadyOnTheTitleWritesTheSettingsAndOpensThePlayMenu)
{
	Open();
	Confirm(0);
	OnCell(6, 2);
	Confirm(0);
	Act(0, 0, 0, 1);
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_READY);
	PLAY_CharSelectDef.previous = &MainDef;
	currentMenu = &PLAY_CharSelectDef;
	// The settings take colours by their names.
	const CV_PossibleValue_t named = Color_cons_t[1];
	// The entry is replaced for the ticks alone and restored before the checks.
	Color_cons_t[1] = {1, "One"};
	for (int32_t tic = 0; tic < 34; tic++)
		M_CharacterSelectTick();
	EXPECT_EQ(currentMenu, &PLAY_CharSelectDef) << "the ready wait is not over";
	M_CharacterSelectTick();
	Color_cons_t[1] = named;
	EXPECT_EQ(currentMenu, &PLAY_MainDef);
	EXPECT_EQ(PLAY_MainDef.previous, &PLAY_CharSelectDef);
	EXPECT_STREQ(cv_skin[0].string, "c");
	EXPECT_EQ(cv_playercolor[0].value, 1);
	EXPECT_STREQ(cv_follower[0].string, "None");
	EXPECT_EQ(cv_splitplayers.value, 1);
}

TEST_F(CharSelect, TheProfileEditorsCharacterPageStoresIntoTheProfile)
{
	AddProfile("ONE", "a");
	// A profile set here makes the screen an editor page: it opens on the grid with that profile
	// already chosen.
	optionsmenu.profile = PR_GetProfile(1);
	M_CharacterSelectInit();
	EXPECT_EQ(Stage(0), CSSTEP_CHARS);
	EXPECT_EQ(setup_player[0].profilen, 1);
	OnCell(6, 2);
	Confirm(0);
	Act(0, 0, 0, -1);
	Confirm(0);
	ASSERT_EQ(Stage(0), CSSTEP_READY);
	for (int32_t tic = 0; tic < 35; tic++)
		M_CharacterSelectTick();
	EXPECT_STREQ(PR_GetProfile(1)->skinname, "c");
	EXPECT_EQ(PR_GetProfile(1)->color, 3);
	EXPECT_STREQ(PR_GetProfile(1)->followername, "None");
	EXPECT_EQ(setup_numplayers, 0);
	// The pointer is global and would otherwise outlast the profile list, which the destructor
	// resets.
	optionsmenu.profile = nullptr;
}

TEST(CharSelectColours, AColourAfterWrapsAndStrangersGiveTheFirst)
{
	// Steps count by position, not by value: 7 is at position 1, and -6 gives -5, which wraps in a
	// list of four to position 3, colour 0. A colour not in the list gives the first one, 4,
	// unless the amount is 0, when it comes back unchanged. An empty list also returns the colour
	// given.
	const std::vector<uint16_t> list = {4, 7, 9, 0};
	struct Case
	{
		uint16_t colour;
		int32_t amount;
		uint16_t after;
	} const cases[] = {{7, 1, 9}, {0, 1, 4}, {4, -1, 0}, {7, -6, 0}, {7, 0, 7}, {5, 1, 4}, {5, 0, 5}};
	for (const Case &c : cases)
		EXPECT_EQ(M_GetColorAfter(list, c.colour, c.amount), c.after) << c.colour << " + " << c.amount;
	EXPECT_EQ(M_GetColorAfter({}, 3, 2), 3);
}

TEST_F(CharSelect, ReadyBurstsStayInsideTheGridAndTheirSlots)
{
	M_CharacterSelectInit();
	M_SetupReadyExplosions(true, 0, 0, 5);
	int32_t used = 0;
	// A slot is in use while its tics are not zero.
	for (const setup_explosion_t &e : setup_explosions)
		if (e.tics)
		{
			used++;
			EXPECT_LT(e.x, CSCOLS);
			EXPECT_LT(e.y, CSROWS);
		}
	EXPECT_EQ(used, 6) << "a corner has only its right and lower rays";
	// The bursts from the corner still hold their slots, so these calls ask for more than are
	// left.
	for (int32_t i = 0; i < 5; i++)
		M_SetupReadyExplosions(true, 4, 4, 5);
	used = 0;
	for (const setup_explosion_t &e : setup_explosions)
		used += e.tics != 0;
	EXPECT_EQ(used, CSEXPLOSIONS) << "the slots fill and no more";
}

} // namespace

} // namespace unity_menus_charsel_test
