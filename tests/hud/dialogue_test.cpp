// The dialogue box: its typing pace and voice, its slide in and out, the
// button that completes and dismisses it, and its speaker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/k_dialogue.h"
#include "hud/k_hud.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_hud_dialogue_test
{
namespace
{

using yrvo::Dialogue;
using yrvo::test::Scoped;

std::vector<int32_t> g_voices;

class DialogueBox : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		g_voices.clear();
		K_UnsetDialogue();
	}
	void TearDown() override
	{
		K_UnsetDialogue();
		TestWorld::TearDown();
	}
	Scoped<void (*)(int32_t)> voice_{hud_hooks.voice, [](int32_t sfx) { g_voices.push_back(sfx); }};
};

// The typed length after each tic until the text is done.
std::vector<std::size_t> Pace(const std::string &text)
{
	Dialogue::Typewriter typewriter;
	typewriter.NewText(text);
	std::vector<std::size_t> lengths;
	for (int32_t tic = 0; tic < 200 && !typewriter.textDone; tic++)
	{
		typewriter.WriteText();
		lengths.push_back(typewriter.text.size());
	}
	return lengths;
}

// The tics (from 1) at which the typed length first reaches each length.
std::vector<std::size_t> Arrivals(const std::string &text)
{
	const std::vector<std::size_t> lengths = Pace(text);
	std::vector<std::size_t> arrivals;
	for (std::size_t want = 1; want <= text.size(); want++)
		for (std::size_t tic = 0; tic < lengths.size(); tic++)
			if (lengths[tic] >= want)
			{
				arrivals.push_back(tic + 1);
				break;
			}
	return arrivals;
}

TEST_F(DialogueBox, LettersComeATicApartAndPunctuationBeforeABlankPauses)
{
	struct Case
	{
		const char *text;
		std::vector<std::size_t> arrivals;
	};
	const Case cases[] = {
		{"abc", {14, 15, 16}}, {"a. b", {14, 15, 29, 30}}, // a full stop before a blank pauses 14 tics
		{"a.b", {14, 15, 16}},                             // not before a letter
		{"a... b", {14, 15, 16, 17, 31, 32}},              // of three dots only the last
		{"a.\" b", {14, 15, 16, 17, 18}},                  // nor before a closing quote, nor the quote itself
		{"ab.", {14, 15, 16}},                             // the end counts as a blank
		{"a\x85z", {14, 15, 15}},                          // a colour code costs no time: it comes with the next letter
		{"ab+ c", {14, 15, 16, 17, 18}},                   // a plus sign never pauses
	};
	for (const Case &c : cases)
		EXPECT_EQ(Arrivals(c.text), c.arrivals) << c.text;

	// The text is done once its last delay has run out.
	EXPECT_EQ(Pace("ab.").size(), 16u + 14u);
	EXPECT_EQ(Pace("ab").size(), 16u);
	// A dash that ends the text stops there at once.
	EXPECT_EQ(Pace("ab-").size(), 17u);
}

TEST_F(DialogueBox, EverySecondVoicedTicBlips)
{
	Dialogue::Typewriter typewriter;
	typewriter.voiceSfx = 77;
	typewriter.NewText("abcd \x85z");
	while (!typewriter.textDone)
		typewriter.WriteText();
	// a, c and z blip: b and d are the second of their pairs, the blank and the colour code are silent.
	EXPECT_EQ(g_voices, (std::vector<int32_t>{77, 77, 77}));

	typewriter.NewText("x\ny");
	typewriter.CompleteText();
	EXPECT_EQ(typewriter.text, "x\ny");
	EXPECT_EQ(typewriter.textLines, 2);
	EXPECT_TRUE(typewriter.textDone);
}

TEST_F(DialogueBox, TheBoxSlidesInTypesAndTheButtonCompletesThenDismisses)
{
	const Scoped<int32_t> host(serverplayer, 0);
	// As a game tic leaves the host's commands when the box ticks: the players'
	// think has already made this tic's command the last one too.
	const auto press = [](bool down) {
		players[0].cmd.buttons = down ? BT_LUAC : 0;
		players[0].oldcmd = players[0].cmd;
	};
	press(false);
	g_dialogue.NewText("Hello there friend");
	g_dialogue.SetDismissable(true);
	EXPECT_TRUE(g_dialogue.Active());
	// Seven steps of a seventh each, the last one rounded up to the whole way.
	for (int32_t tic = 1; tic <= 8; tic++)
	{
		EXPECT_LT(g_dialogue.slide(), FRACUNIT) << tic;
		K_TickDialogue();
	}
	EXPECT_EQ(g_dialogue.slide(), FRACUNIT);
	EXPECT_EQ(K_GetDialogueSlide(51 * FRACUNIT), 51 * FRACUNIT);
	EXPECT_EQ(g_dialogue.typewriter().text, "") << "no typing while it slides";
	for (int32_t tic = 0; tic < 14; tic++)
		K_TickDialogue();
	EXPECT_EQ(g_dialogue.typewriter().text, "H");

	press(true);
	K_TickDialogue();
	EXPECT_EQ(g_dialogue.typewriter().text, "Hello there friend") << "the button shows the rest at once";
	press(true);
	K_TickDialogue();
	EXPECT_TRUE(g_dialogue.Active()) << "held, not pressed again";
	press(false);
	K_TickDialogue();
	press(true);
	K_TickDialogue();
	EXPECT_FALSE(g_dialogue.Active()) << "pressed again, it closes";
	EXPECT_EQ(g_dialogue.typewriter().text, "");

	const int32_t era = g_dialogue.GetNewEra();
	EXPECT_TRUE(g_dialogue.EraIsValid(era));
	int32_t closing = 0;
	while (g_dialogue.slide() > 0 && closing < 20)
	{
		K_TickDialogue();
		closing++;
	}
	EXPECT_EQ(closing, 8);
	EXPECT_FALSE(g_dialogue.EraIsValid(era)) << "closed, the box starts its eras over";
	EXPECT_EQ(K_GetDialogueSlide(51 * FRACUNIT), 0);
}

TEST_F(DialogueBox, ANewTextWhileOpenRestartsTypingWithoutSliding)
{
	g_dialogue.NewText("one");
	for (int32_t tic = 0; tic < 8 + 20; tic++)
		K_TickDialogue();
	EXPECT_TRUE(g_dialogue.TextDone());
	g_dialogue.NewText("two");
	EXPECT_EQ(g_dialogue.slide(), FRACUNIT);
	for (int32_t tic = 0; tic < 13; tic++)
		K_TickDialogue();
	EXPECT_EQ(g_dialogue.typewriter().text, "");
	K_TickDialogue();
	EXPECT_EQ(g_dialogue.typewriter().text, "t");
}

TEST_F(DialogueBox, AnUnknownSpeakerClearsThePlateAndTheVoice)
{
	g_dialogue.SetSpeaker("Someone", nullptr, nullptr, 55);
	EXPECT_EQ(g_dialogue.speaker(), "Someone");
	EXPECT_EQ(g_dialogue.typewriter().voiceSfx, 55);
	g_dialogue.SetSpeaker("nosuchcharacter", 0);
	EXPECT_EQ(g_dialogue.speaker(), "");
	EXPECT_EQ(g_dialogue.typewriter().voiceSfx, Dialogue::Typewriter::kDefaultVoice);
	EXPECT_TRUE(g_dialogue.Active());
}

} // namespace
} // namespace unity_hud_dialogue_test
