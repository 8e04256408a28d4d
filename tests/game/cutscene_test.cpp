// Cutscenes and text prompts as definition files write them: the typewriter's
// pace and codes, scene and page changes, the ways out, and what the drawers
// record in the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/f_finale.h"
#include "game/fake_clock.h"
#include "game/g_grandprix.h"
#include "game/presentation_screen.h"
#include "info/info_maincfg.h"
#include "info/info_scenes.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/vdl_test_util.h"
#include "screen/screen.h"
#include "support/scoped_value.h"
#include "support/engine_states.h"

namespace unity_game_cutscene_test
{

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;
using yrvo::test::Scoped;

// Runs calls with the game-logic debug messages on; what they printed.
std::string Prompts_Debugged(void (*calls)())
{
	// The flag is on only while the calls run. They come as a plain function pointer, so a lambda
	// passed here cannot capture anything.
	Scoped<uint32_t> debug(cht_debug, DBG_GAMELOGIC);
	return yrvo::test::Captured(calls);
}

// Cutscenes and prompts type by the clock, so the fixture replaces it with a fake one that moves
// only when a test says so. The destructor stops it again for the tests that follow.
class Cutscenes : public PresentationTest
{
protected:
	Cutscenes() { FakeClock::Start(10 * FakeClock::kSecond); }
	~Cutscenes() override { FakeClock::Stop(); }

	static void Define(const std::string &text) { vdl_test::Load(text); }
	// One game tic: the clock moves on, then the ticker runs.
	static void Tic(void (*ticker)())
	{
		// The clock has to move first: the typewriter writes nothing when it is called twice in
		// the same clock tic.
		NextClockTic();
		ticker();
	}
	static void NextClockTic()
	{
		FakeClock::Advance(1);
		// Advancing the fake clock is not enough; the engine's own time is brought up to date
		// here.
		I_UpdateTime();
	}
	// Tics until the typed text changes or limit passes; the tics it took.
	static int32_t TicsUntilTyped(void (*ticker)(), int32_t limit = 400)
	{
		// The typed text is copied because the ticker changes it; the copy is what the new text is
		// compared with.
		const std::string before = F_TypedText();
		for (int32_t t = 1; t <= limit; t++)
		{
			Tic(ticker);
			if (before != F_TypedText())
				return t;
		}
		// If nothing changed within the limit, -1 makes the caller's check fail instead of looping
		// for ever.
		return -1;
	}
	// The text runs the drawer records.
	std::vector<std::string> Drawn(void (*drawer)())
	{
		std::vector<std::string> texts;
		// Text runs are the recorded lines that start with "font ". Pictures and fills are left
		// out.
		for (const std::string &line : Seen(drawer))
			if (line.rfind("font ", 0) == 0)
				texts.push_back(line);
		return texts;
	}
	// The first picture the drawer records, or "".
	std::string FirstPicture(void (*drawer)())
	{
		for (const std::string &line : Seen(drawer))
			if (line.rfind("font ", 0) != 0 && line.rfind("fill ", 0) != 0)
				return line;
		return "";
	}
};

TEST_F(Cutscenes, FiveLettersTypeEveryThirdTicAfterTheWaitAndTheSceneHoldsThem)
{
	// The # ends the text and is not shown. Scenes and cutscenes count from 1 in the definition
	// and from 0 in the calls.
	Define("CUTSCENE 1\nNUMSCENES 2\nSCENE 1\nTEXTXPOS = 16\nTEXTYPOS = 40\nSCENETEXT = Hello#\n\n"
		   "SCENE 2\nSCENETEXT = Next#\n");
	F_StartCustomCutscene(0, false, false);
	ASSERT_EQ(gamestate, GS_CUTSCENE);
	std::vector<int32_t> gaps;
	for (int i = 0; i < 5; i++)
		gaps.push_back(TicsUntilTyped(F_CutsceneTicker));
	// The first letter comes after a wait of 18 tics, the other four at 3 tics each.
	EXPECT_THAT(gaps, ElementsAre(18, 3, 3, 3, 3));
	EXPECT_THAT(Drawn(F_CutsceneDrawer), ElementsAre("font 0 16 40 Hello"));

	// The end of the text is seen three tics later; the scene holds it 175 tics more.
	int32_t tics = 0;
	// The next scene starts by clearing the text, and that ends the count. The limit of 400 keeps
	// a scene that never ends from hanging the test.
	while (std::string(F_TypedText()) == "Hello" && tics < 400)
	{
		Tic(F_CutsceneTicker);
		tics++;
	}
	EXPECT_EQ(tics, 3 + 175);
	EXPECT_STREQ(F_TypedText(), "");
	// The wait before the first letter applies to every scene, not just to the first.
	EXPECT_EQ(TicsUntilTyped(F_CutsceneTicker), 18);
	EXPECT_STREQ(F_TypedText(), "N");
}

TEST_F(Cutscenes, HoldingAccelerateTypesEightATicAndMovesOnOnceTheTextIsWhole)
{
	Define("CUTSCENE 1\nNUMSCENES 2\nSCENE 1\nSCENETEXT = twenty letters typed.#\n\nSCENE 2\nSCENETEXT = B#\n");
	yrvo::test::JoinPlayer(0);
	// The button is never released, so the same press first speeds up the typing and then moves on
	// to the next scene.
	players[0].cmd.buttons = BT_ACCELERATE;
	F_StartCustomCutscene(0, false, false);
	Tic(F_CutsceneTicker);
	// The text has 21 characters, so it shows 8, then 16, then all 21.
	EXPECT_STREQ(F_TypedText(), "twenty l");
	Tic(F_CutsceneTicker);
	EXPECT_STREQ(F_TypedText(), "twenty letters t");
	Tic(F_CutsceneTicker);
	EXPECT_STREQ(F_TypedText(), "twenty letters typed.");
	Tic(F_CutsceneTicker); // the whole text was seen last tic: the next scene starts
	EXPECT_STREQ(F_TypedText(), "");
	Tic(F_CutsceneTicker);
	EXPECT_STREQ(F_TypedText(), "B");
}

TEST_F(Cutscenes, TypewriterCodesSetTheSpeedPauseAndCountOnlyLetters)
{
	// Speed 0 writes eight letters a tic; colour bytes are kept but not counted;
	// a pause byte holds the text for its tics; a speed byte is not shown.
	const std::string text = std::string("ab\x82") + "cdefghij\xB2\xA9" + "k";
	F_StartTyping(text.c_str(), 0, 0);
	NextClockTic();
	// True means that there is more to write. The eight letters are a, b and c to h; the colour
	// byte between them is kept but takes no place in the count.
	EXPECT_TRUE(F_WriteText());
	// The literal is split after \x82 because a hex escape takes in all hex digits that follow,
	// and c, d, e and f would be read as part of it.
	EXPECT_EQ(std::string(F_TypedText()),
		"ab\x82"
		"cdefgh");
	EXPECT_TRUE(F_WriteText()); // the same clock tic writes nothing
	EXPECT_EQ(std::string(F_TypedText()),
		"ab\x82"
		"cdefgh");
	NextClockTic();
	EXPECT_TRUE(F_WriteText()); // "ij", then the three-tic pause
	EXPECT_EQ(std::string(F_TypedText()),
		"ab\x82"
		"cdefghij");
	// For three tics the call still reports more to come, but the text stays the same.
	for (int i = 0; i < 3; i++)
	{
		NextClockTic();
		EXPECT_TRUE(F_WriteText());
	}
	EXPECT_EQ(std::string(F_TypedText()),
		"ab\x82"
		"cdefghij");
	NextClockTic();
	// The speed byte before k leaves no trace in the text, and the end is found in the same tic,
	// so the answer is already false.
	EXPECT_FALSE(F_WriteText()); // "k" and the end
	EXPECT_EQ(std::string(F_TypedText()),
		"ab\x82"
		"cdefghijk");
}

TEST_F(Cutscenes, TypingStopsAtTheDisplayBuffersEnd)
{
	const std::string text(4000, 'x');
	F_StartTyping(text.c_str(), 0, 0);
	F_SetTypingBoost(true);
	bool pending = true;
	// At eight letters a tic, 4000 letters need 500 tics, so 1000 tics are ample and typing cannot
	// be cut short by the loop.
	for (int i = 0; i < 1000 && pending; i++)
	{
		NextClockTic();
		pending = F_WriteText();
	}
	EXPECT_FALSE(pending);
	// 1023 letters and the closing zero fill the 1024 bytes; the rest of the text is dropped and
	// typing reports that it is done.
	EXPECT_EQ(std::string(F_TypedText()), std::string(1023, 'x'));
}

TEST_F(Cutscenes, ACodeOrTheEndAnywhereInARunOfLettersStopsTheRunThere)
{
	// Letters go over eight at a time: a colour byte (kept, not counted), a
	// speed byte (not shown) or the end at any place of the first two words.
	struct Case
	{
		const char *code;
		bool shown, ends;
	};
	for (const Case c : {Case{"\x82", true, false}, Case{"\xA0", false, false}, Case{"#", false, true}})
		for (std::size_t at = 0; at < 17; at++)
		{
			// The byte goes through uint8_t first, or codes above 0x7F could be printed as
			// negative numbers.
			SCOPED_TRACE(
				testing::Message() << "code " << static_cast<int>(static_cast<uint8_t>(*c.code)) << " at " << at);
			const std::string text = std::string(at, 'a') + c.code + std::string(20, 'b');
			F_StartTyping(text.c_str(), 0, 0);
			F_SetTypingBoost(true);
			NextClockTic();
			const std::string shown = c.shown ? c.code : "";
			// The first tic writes eight letters. With the code at 3, a colour byte gives aaa, the
			// byte and five b; a speed byte gives aaa and five b; the end gives just aaa. From 8
			// on the code is not reached in this tic, so only a's are seen.
			const std::string first = at >= 8 ? std::string(8, 'a')
				: c.ends                      ? std::string(at, 'a')
											  : std::string(at, 'a') + shown + std::string(8 - at, 'b');
			// Typing is over after the first tic only when the end lies among the first eight
			// places. At 8 the eight letters are written but the end has not been read yet.
			EXPECT_EQ(F_WriteText(), !(c.ends && at < 8));
			EXPECT_EQ(std::string(F_TypedText()), first);
			// The longest text is 16 + 20 letters, so ten more tics at eight letters each are more
			// than enough to finish it.
			for (int i = 0; i < 10; i++)
			{
				NextClockTic();
				F_WriteText();
			}
			EXPECT_EQ(std::string(F_TypedText()), std::string(at, 'a') + (c.ends ? "" : shown + std::string(20, 'b')));
		}
}

TEST_F(Cutscenes, EachEndGoesItsOwnWay)
{
	for (const char *n : {"1", "2", "3"})
		Define(std::string("CUTSCENE ") + n + "\nNUMSCENES 1\nSCENE 1\nSCENETEXT = a#\n");
	{
		// For the host, the cutscene leads on to a map change, and both flags given at the start
		// turn up in its message.
		Scoped<bool> host(server, true);
		F_StartCustomCutscene(0, true, true);
		const std::string out = Prompts_Debugged(F_EndCutScene);
		EXPECT_THAT(out, HasSubstr("presetplayers=1 delay=0 skipprecutscene=1"));
	}
	{
		// introtoplay counts from 1, so 2 is the cutscene with index 1. The same holds for the
		// credits number 3 and index 2 below.
		Scoped<uint8_t> intro(introtoplay, 2);
		F_StartCustomCutscene(1, false, false);
		F_EndCutScene();
		EXPECT_EQ(gamestate, GS_TITLESCREEN);
	}
	{
		Scoped<uint8_t> credits(g_credits_cutscene, 3);
		Scoped<bool> cup(grandprixinfo.gp, true);
		F_StartCustomCutscene(2, false, false);
		F_EndCutScene();
		EXPECT_EQ(gamestate, GS_EVALUATION);
	}
	// No special role is left for this cutscene, so it goes on to the next map.
	nextmap = 4;
	F_StartCustomCutscene(0, false, false);
	F_EndCutScene();
	EXPECT_EQ(gameaction, GA_NEXTMAP);
	// An ended cutscene's ticker does nothing more.
	gameaction = GA_NOTHING;
	Tic(F_CutsceneTicker);
	EXPECT_EQ(gameaction, GA_NOTHING);
}

TEST_F(Cutscenes, ANumberOutsideTheTableOrAnEmptySlotStartsNothing)
{
	// 5 is a number inside the table, but nothing was defined there. The others lie outside it on
	// both sides.
	for (int32_t number : {-1, 5, MAXCUTSCENES, 1000})
	{
		F_StartCustomCutscene(number, false, false);
		EXPECT_NE(gamestate, GS_CUTSCENE) << number;
	}
}

TEST_F(Cutscenes, APictureChangesWithItsDurationAndTheLastOneEndsTheScene)
{
	Define("CUTSCENE 1\nNUMSCENES 1\nSCENE 1\nNUMBEROFPICS = 2\nPIC1NAME = FIRST\nPIC1DURATION = 5\n"
		   "PIC2NAME = SECOND\nPIC2XCOORD = 30\nPIC2HIRES = 1\nPIC2DURATION = 4\n");
	// The second picture is 16 by 16 and marked as high resolution, so it is drawn at 8 by 8.
	AddPictures({{"FIRST"}, {"SECOND", 16, 16}});
	F_StartCustomCutscene(0, false, false);
	EXPECT_EQ(FirstPicture(F_CutsceneDrawer), "FIRST 0 0");
	for (int i = 0; i < 5; i++)
		Tic(F_CutsceneTicker);
	EXPECT_EQ(FirstPicture(F_CutsceneDrawer), "SECOND 8x8 at 30 0") << "at half size";
	nextmap = 2;
	// The scene has no text, so the last picture's 4 tics decide when it ends. Six tics leave a
	// little room, and the loop stops as soon as the next map is asked for.
	for (int i = 0; i < 6 && gameaction == GA_NOTHING; i++)
		Tic(F_CutsceneTicker);
	EXPECT_EQ(gameaction, GA_NEXTMAP);
}

// ---------------------------------------------------------------- text prompts

class Prompts : public Cutscenes
{
protected:
	static std::string Debugged(void (*calls)()) { return Prompts_Debugged(calls); }
};

TEST_F(Prompts, ANetworkedGameShowsNoPromptButFiresItsTag)
{
	Define("PROMPT 1\nNUMPAGES 1\nPAGE 1\nPAGETEXT = Hi#\n");
	yrvo::test::UseNetGame(true);
	// Prompt and page count from 0, 12 is the tag to run, and the last argument blocks the
	// controls.
	const std::string out = Debugged([] { F_StartTextPrompt(0, 0, nullptr, 12, true); });
	EXPECT_FALSE(F_PromptActive());
	EXPECT_THAT(out, HasSubstr("Executing trigger linedefs of tag 12"));
}

TEST_F(Prompts, AMissingPageStillFiresTheTagAndLevelLoadingClosesSilently)
{
	Define("PROMPT 1\nNUMPAGES 1\nPAGE 1\nPAGETEXT = Hi#\n");
	// A page past the last one, a prompt that was not defined, the first number past each table
	// and a negative prompt are all turned down in the same way.
	for (auto [prompt, page] : {std::pair{0, 1}, {1, 0}, {MAX_PROMPTS, 0}, {0, MAX_PAGES}, {-1, 0}})
	{
		// The debug flag is set here directly because the lambda below captures, and the helper
		// takes only plain function pointers.
		Scoped<uint32_t> debug(cht_debug, DBG_GAMELOGIC);
		// The two names are captured as copies by hand, since before C++20 a lambda could not
		// capture structured bindings.
		const std::string out = yrvo::test::Captured(
			[&, prompt = prompt, page = page] { F_StartTextPrompt(prompt, page, nullptr, 7, false); });
		EXPECT_FALSE(F_PromptActive());
		EXPECT_THAT(out, HasSubstr("tag 7")) << prompt << " " << page;
	}
	F_StartTextPrompt(0, 0, nullptr, 7, false);
	ASSERT_TRUE(F_PromptActive());
	// The prompt was started with tag 7, yet no output may appear: the second argument closes it
	// without running the tag.
	const std::string out = Debugged([] { F_EndTextPrompt(false, true); });
	EXPECT_FALSE(F_PromptActive());
	EXPECT_EQ(out, "");
}

TEST_F(Prompts, ANextTagThatNamesNoPageEndsThePromptWithADebugMessage)
{
	Define("PROMPT 1\nNUMPAGES 2\nPAGE 1\nNEXTTAG = nowhere\nPAGETEXT = Hi#\n\nPAGE 2\nTAG = second\n");
	F_StartTextPrompt(0, 0, nullptr, 0, false);
	const std::string out = Debugged([] { F_AdvanceToNextPage(); });
	EXPECT_FALSE(F_PromptActive());
	// Tags are stored in capitals, so the message and the lookup below use them that way.
	EXPECT_THAT(out, HasSubstr("Text prompt: Can't find a page with named tag NOWHERE or suffixed tag NOWHERE\n"));
	int32_t prompt, page;
	EXPECT_TRUE(F_GetPromptPageByNamedTag("SECOND", &prompt, &page));
	EXPECT_EQ(prompt, 0);
	EXPECT_EQ(page, 1);
	// Page 1 has no tag, but an empty name must not match it. The prompt number is set to -1 when
	// nothing is found.
	EXPECT_FALSE(F_GetPromptPageByNamedTag("", &prompt, &page));
	EXPECT_EQ(prompt, -1);
}

TEST_F(Prompts, PagesFollowOneAnotherByPressesAndNamedTags)
{
	Define("PROMPT 1\nNUMPAGES 3\nPAGE 1\nNEXTTAG = last\nPAGETEXT = A#\n\nPAGE 2\nPAGETEXT = B#\n\n"
		   "PAGE 3\nTAG = last\nNAME = Zed\nPAGETEXT = C#\n");
	yrvo::test::JoinPlayer(0);
	F_StartTextPrompt(0, 0, nullptr, 3, true);
	// One press is a tic with the button down and a tic with it up, so that the next call is a new
	// press and not the same one held.
	auto press = [] {
		players[0].cmd.buttons = BT_ACCELERATE;
		Tic(F_TextPromptTicker);
		players[0].cmd.buttons = 0;
		Tic(F_TextPromptTicker);
	};
	for (int i = 0; i < 4; i++)
		Tic(F_TextPromptTicker);
	EXPECT_STREQ(F_TypedText(), "A");
	EXPECT_EQ(players[0].nocontrol, 1);
	press();
	// The page follows the named tag, so page 2 with its B is passed over.
	EXPECT_STREQ(F_TypedText(), "C");
	// The name on the box's first line, the text a line lower, the yellow
	// continue glyph at the right edge.
	EXPECT_THAT(Drawn(F_TextPromptDrawer),
		ElementsAre("font 0 4 164 C", "font 0 4 152 ZED mapped", "font 0 308 188 \x1b mapped"));
	// These tics let the page's text be finished, so that the press now closes the prompt.
	for (int i = 0; i < 3; i++)
		Tic(F_TextPromptTicker);
	const std::string out = Debugged(press);
	EXPECT_FALSE(F_PromptActive());
	EXPECT_THAT(out, HasSubstr("tag 3"));
}

TEST_F(Prompts, PictureModesLoopOrHideAfterTheLastPicture)
{
	// TIMETONEXT keeps the page open far longer than the 12 tics watched, so it cannot end in the
	// middle of the sequence.
	const std::string pictures = "NUMBEROFPICS = 3\nPIC1NAME = P1\nPIC1DURATION = 2\nPIC2NAME = P2\n"
								 "PIC2DURATION = 2\nPIC3NAME = P3\nPIC3DURATION = 2\nTIMETONEXT = 500\n";
	Define("PROMPT 1\nNUMPAGES 1\nPAGE 1\nPICMODE = loop\nPICTOLOOP = 2\n" + pictures);
	Define("PROMPT 2\nNUMPAGES 1\nPAGE 1\nPICMODE = hide\n" + pictures);
	AddPictures({{"P1"}, {"P2"}, {"P3"}});
	auto shown = [this](int32_t prompt) {
		F_StartTextPrompt(prompt, 0, nullptr, 0, false);
		std::string seen;
		for (int i = 0; i < 12; i++)
		{
			// The picture is read before each tic, so the first entry is what shows as soon as the
			// prompt opens. The second character of the recorded name, such as the 1 in P1, stands
			// for it, and a dash means no picture.
			const std::string picture = FirstPicture(F_TextPromptDrawer);
			seen += picture.empty() ? "-" : picture.substr(1, 1);
			Tic(F_TextPromptTicker);
		}
		// Closing silently ends this prompt before the next one is started.
		F_EndTextPrompt(false, true);
		return seen;
	};
	// Each picture lasts two tics. PICTOLOOP counts from 1, so after P3 the sequence goes back to
	// P2 and never again to P1.
	EXPECT_EQ(shown(0), "112233223322");
	EXPECT_EQ(shown(1), "112233------");
}

TEST_F(Prompts, HidingTheHudFollowsTheBoxAtTheScreensScale)
{
	Define("PROMPT 1\nNUMPAGES 3\nPAGE 1\nHIDEHUD = 1\nLINES = 4\nTIMETONEXT = 100\n\n"
		   "PAGE 2\nHIDEHUD = 2\n\nPAGE 3\nHIDEHUD = 0\n");
	Scoped<int32_t> scale(vid.dupy, 2);
	EXPECT_FALSE(F_GetPromptHideHud(150));
	F_StartTextPrompt(0, 0, nullptr, 0, false);
	// At scale 2 the four-line box begins at 96: a HUD item at 95 is above it and stays, one at 96
	// is covered and goes.
	EXPECT_FALSE(F_GetPromptHideHud(95));
	EXPECT_TRUE(F_GetPromptHideHud(96));
	EXPECT_FALSE(F_GetPromptHideHudAll());
	yrvo::test::UseSplitScreen(1);
	// 150 is inside the box and would be hidden on a single screen, but in split screen this mode
	// hides nothing.
	EXPECT_FALSE(F_GetPromptHideHud(150));
	yrvo::test::UseSplitScreen(0);
	F_StartTextPrompt(0, 1, nullptr, 0, false);
	// HIDEHUD = 2 hides the HUD wherever it is, even at the very top; with 0 it stays even at 199,
	// where the box is.
	EXPECT_TRUE(F_GetPromptHideHud(0));
	EXPECT_TRUE(F_GetPromptHideHudAll());
	F_StartTextPrompt(0, 2, nullptr, 0, false);
	EXPECT_FALSE(F_GetPromptHideHud(199));
}

TEST_F(Prompts, ATimedPageWithBlockedControlsFreezesEveryLocalSteeringPlayer)
{
	Define("PROMPT 1\nNUMPAGES 1\nPAGE 1\nTIMETONEXT = 50\nPAGETEXT = Wait#\n");
	yrvo::test::JoinPlayer(0);
	yrvo::test::JoinPlayer(1);
	yrvo::test::UseSplitScreen(1);
	// The second view has to point at player 1. Joining and splitting the screen alone do not say
	// who steers there.
	Scoped<int32_t> second(g_localplayers[1], 1);
	F_StartTextPrompt(0, 0, nullptr, 0, true);
	// Blocking is done by the ticker, so one tic is needed before the players can be checked.
	Tic(F_TextPromptTicker);
	EXPECT_EQ(players[0].nocontrol, 1);
	EXPECT_EQ(players[1].nocontrol, 1);
}

} // namespace

} // namespace unity_game_cutscene_test
