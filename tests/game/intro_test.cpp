// The intro: its scenes and their lengths, the notice scene, skipping, and
// what it draws, read back from the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "audio/music.h"
#include "core/inputevent.h"
#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/presentation_screen.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_game_intro_test
{

namespace
{

using testing::AllOf;
using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Intro : public PresentationTest
{
protected:
	// Fresh game data puts each test before the first run; a test that needs the later state calls
	// FinishFirstRun itself.
	Intro() { M_NewGameDataStruct(); }

	// The first-run sequence finished; false when this build cannot tell yet.
	static bool FinishFirstRun()
	{
		gamedata->gonerlevel = GDGONER_DONE;
		return M_GameTrulyStarted();
	}
	static void Key(int32_t key)
	{
		inputevent_t ev;
		ev.type = ev_keydown;
		ev.data1 = key;
		F_IntroResponder(&ev);
	}
	// One tic with its frame drawn, as the main loop runs them.
	static void Tic()
	{
		// The ticker may end the intro, so the state is looked at again before anything is drawn.
		F_IntroTicker();
		if (gamestate == GS_INTRO)
			F_IntroDrawer();
	}
	std::vector<std::string> Drawn() { return Seen(F_IntroDrawer); }
};

TEST_F(Intro, BeforeTheFirstRunItShowsTheStartupAndTheNoticesOnlyAndNoKeySkips)
{
	ASSERT_FALSE(M_GameTrulyStarted());
	// The QVNOT pictures are supplied so that their absence from the drawing below comes from the
	// intro's choice and not from a missing picture.
	AddPictures({{"STARTUP"}, {"QVNOTA01"}, {"QVNOTB01"}});
	F_StartIntro();
	ASSERT_EQ(gamestate, GS_INTRO);
	for (int i = 0; i < 10; i++)
		Tic();
	EXPECT_THAT(Drawn(), Contains("STARTUP 0 0"));
	for (int i = 0; i < 60; i++)
	{
		// A key goes in before each of these tics; scene 1 must still be reached and not passed
		// after 10 + 60 = 70 tics.
		Key(13);
		Tic();
	}
	EXPECT_EQ(F_IntroScene(), 1);
	for (int i = 0; i < 40; i++)
		Tic();
	// The warning's first two words in yellow, the rest plain, on one line of the thin font.
	const auto seen = Drawn();
	EXPECT_THAT(seen,
		Contains(AllOf(StartsWith("font 2"), HasSubstr(" 130 Photosensitivity warning:"), EndsWith(" mapped"))));
	EXPECT_THAT(seen,
		Contains(AllOf(StartsWith("font 2"),
			HasSubstr(" 130 This game contains flashing lights and high-contrast patterns."))));
	for (const std::string &line : seen)
		EXPECT_THAT(line, Not(StartsWith("QVNOT"))) << "no logo before the first run is over";
	// The tics already run: 10 + 60 + 40. Drawn() adds none, since it is given only the drawer.
	int32_t tics = 110;
	// The limit of 400 keeps an intro that never ends from hanging the test.
	while (gamestate == GS_INTRO && tics < 400)
	{
		Key(32);
		Tic();
		tics++;
	}
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
	// 70 tics of startup and 315 of notices, less 16, make 369, so the loop above runs 259 times
	// although a key is pressed each time.
	EXPECT_EQ(tics, 70 + 315 - 16) << "the notices end with their wipe 16 tics before the scene would";
}

TEST_F(Intro, AfterTheFirstRunAKeyInTheMakersLogoAfterTic18GoesToTheTitle)
{
	ASSERT_TRUE(FinishFirstRun());
	yrvo::test::Scoped<uint16_t> nochallenge(gamestartchallenge, MAXCONDITIONSETS); // skipping is allowed
	F_StartIntro();
	while (gamestate == GS_INTRO && F_IntroScene() < 2)
		Tic();
	ASSERT_EQ(F_IntroScene(), 2);
	for (int i = 0; i < 17; i++)
		Tic();
	Key(13);
	Tic();
	EXPECT_EQ(gamestate, GS_INTRO) << "tic 17 of the scene is too early";
	// The same key one tic later; the two checks together fix the first tic on which a skip works.
	Key(13);
	Tic();
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
}

TEST_F(Intro, AfterTheFirstRunAKeyInTheFinishedNoticeSceneEndsItWithItsWipe)
{
	ASSERT_TRUE(FinishFirstRun());
	yrvo::test::Scoped<uint16_t> nochallenge(gamestartchallenge, MAXCONDITIONSETS);
	F_StartIntro();
	while (F_IntroScene() < 1)
		Tic();
	CallTrace_Start();
	// 200 tics are well short of the scene's 315, so the move to scene 2 below comes from the key
	// and not from the scene running out.
	for (int i = 0; i < 200; i++)
		Tic();
	EXPECT_TRUE(Music_Playing("lawyer")) << "the notice's tune";
	EXPECT_EQ(F_IntroScene(), 1);
	Key(27);
	Tic();
	EXPECT_EQ(F_IntroScene(), 2);
}

TEST_F(Intro, OnlyConfirmingKeysAndFarPushedSticksCount)
{
	struct Case
	{
		// For a key, data1 is the key code. For a stick, data1 is the axis set and data2 and data3
		// are its two positions: 512 or -600 on either one is enough, 511 and -511 are not.
		int32_t type, data1, data2, data3;
		bool counts;
	} const cases[] = {
		{ev_keydown, 13, 0, 0, true},
		{ev_keydown, 8, 0, 0, true},
		{ev_keydown, 27, 0, 0, true},
		{ev_keydown, 32, 0, 0, true},
		{ev_keydown, 256, 0, 0, true},
		{ev_keydown, 288, 0, 0, true},
		{ev_keydown, 'a', 0, 0, false},
		{ev_keyup, 13, 0, 0, false},
		{ev_gamepad_axis, 2, 512, 0, true},
		{ev_gamepad_axis, 3, 0, -600, true},
		{ev_gamepad_axis, 2, 511, -511, false},
		{ev_gamepad_axis, 1, 900, 0, false},
	};
	for (const Case &c : cases)
	{
		// Starting again drops the press left waiting by the case before; otherwise the next valid
		// key would be refused.
		F_StartIntro();
		inputevent_t ev{c.type, c.data1, c.data2, c.data3, 0};
		EXPECT_EQ(F_IntroResponder(&ev), c.counts) << c.type << " " << c.data1;
		if (c.counts)
		{
			// No tic runs between the two calls, so the first press is still waiting.
			EXPECT_FALSE(F_IntroResponder(&ev)) << "a second press before the first is used is not taken";
		}
	}
}

} // namespace

} // namespace unity_game_intro_test
