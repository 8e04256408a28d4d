// The credits' definitions: the lump's slides with their defaults and kinds,
// the errors in the library's words, the pages of a "slide" slide and the
// length of a "scroll" slide.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/music.h"
#include "core/i_time.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/f_credits.h"
#include "net/d_clisrv.h"
#include "hud_batch.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "fixtures/archive_builder.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_hud_credits_test
{

class CreditsDefinitions : public TestWorld
{
protected:
	static bool Parse(const std::string &text, std::vector<credits_slide_s> &slides, std::string &error)
	{
		return F_ParseCreditsDefinitions(text.data(), text.size(), slides, error);
	}
};

TEST_F(CreditsDefinitions, SlidesTakeTheirKindsDefaultsAndHeights)
{
	std::vector<credits_slide_s> slides;
	std::string error;
	ASSERT_TRUE(Parse(R"([{"strings": ["*Team", "", "Ann", "Bo"]},
		{"type": "slide", "label": "Thanks", "strings": ["A", "B"], "demo": true, "fade_out_music": 500},
		{"type": "songs", "strings": ["skipped"]},
		{"type": "titledrop", "strings": ["x"]},
		{"type": "pelmorin", "strings": 7}])",
		slides, error))
		<< error;
	ASSERT_EQ(slides.size(), 4u) << "the songs element makes no slide";
	EXPECT_EQ(slides[0].type, CRED_TYPE_SCROLL);
	EXPECT_EQ(slides[0].label, "");
	EXPECT_EQ(slides[0].height, 30 + 40 + 12 + 12);
	EXPECT_FALSE(slides[0].demo);
	EXPECT_EQ(slides[1].type, CRED_TYPE_SLIDE);
	EXPECT_EQ(slides[1].label, "Thanks");
	EXPECT_EQ(slides[1].height, 60);
	EXPECT_TRUE(slides[1].demo);
	EXPECT_EQ(slides[1].fade_out_music, 500);
	EXPECT_EQ(slides[2].height, 0) << "a title drop's lines take no height";
	EXPECT_TRUE(slides[3].strings.empty()) << "lines that are no array are none";
}

TEST_F(CreditsDefinitions, ABadDocumentIsRefusedInTheLibrarysWords)
{
	struct Case
	{
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{R"({"type": "scroll"})", "Not a JSON array"},
		{R"([{"type": "fireworks"}])", "unexpected type name 'fireworks'"},
		{R"([{"strings": ["a", 3]}])", "type must be string, but is number"},
		{R"([{"label": 12}])", "type must be string, but is number"},
		{R"([{"demo": "yes"}])", "type must be boolean, but is string"},
		{R"([["scroll"]])", "cannot use value() with array"},
		{R"([{"strings": [)", "parse error"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		std::vector<credits_slide_s> slides{credits_slide_s{}};
		std::string error;
		EXPECT_FALSE(Parse(c.text, slides, error));
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
		EXPECT_EQ(slides.size(), 1u) << "what was there stays";
	}
}

// The credits are read once at start-up: an archive added while the game runs
// has its "credits_def" refused with a warning, good or bad, and the slides stay.
TEST_F(CreditsDefinitions, AnAddedArchivesDefinitionsAreRefusedWithAWarning)
{
	std::string error;
	ASSERT_TRUE(Parse(R"([{"type": "slide", "strings": ["A"]}])", g_credits_slides, error)) << error;
	for (const char *lump : {R"([{"type": "scroll", "strings": ["B", "C"]}])", R"([{"type": 5}])"})
	{
		yrvo::fixtures::Pk3Builder pk3;
		pk3.File("credits_def", std::string_view(lump));
		const std::string path = Write("credits" + std::to_string(std::string_view(lump).size()) + ".pk3", pk3.Build());
		const std::string log = yrvo::test::Captured([&] { EXPECT_TRUE(P_AddWadFile(path.c_str())); });
		EXPECT_NE(log.find(path + ": credits_def is read only from the files loaded at start-up"), std::string::npos)
			<< log;
		ASSERT_EQ(g_credits_slides.size(), 1u) << lump;
		EXPECT_EQ(g_credits_slides[0].type, CRED_TYPE_SLIDE);
	}
}

TEST_F(CreditsDefinitions, SlideLinesArePagedByFourAtMost)
{
	struct Case
	{
		int lines;
		std::vector<std::size_t> pages;
	};
	const Case cases[] = {{1, {1}}, {4, {4}}, {5, {3, 2}}, {7, {4, 3}}, {8, {4, 4}}, {9, {3, 3, 3}},
		{13, {1, 3, 3, 3, 3}}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.lines);
		std::vector<std::string> lines;
		for (int i = 0; i < c.lines; i++)
			lines.push_back(std::to_string(i));
		std::vector<std::size_t> sizes;
		std::vector<std::string> joined;
		for (const auto &page : F_CreditsPages(lines))
		{
			sizes.push_back(page.size());
			joined.insert(joined.end(), page.begin(), page.end());
		}
		EXPECT_EQ(sizes, c.pages);
		EXPECT_EQ(joined, lines) << "in order";
	}
	EXPECT_TRUE(F_CreditsPages({}).empty());
}

TEST_F(CreditsDefinitions, AScrollStopsOnceItsLinesHavePassed)
{
	EXPECT_EQ(F_CreditsScrollMax(120), 365u) << "ten plain lines";
	EXPECT_EQ(F_CreditsScrollMax(0), 228u);
}

} // namespace unity_hud_credits_test

namespace unity_hud_credits_test
{

TEST_F(CreditsDefinitions, TheBaseArchivesBringTheirSlides)
{
	ASSERT_TRUE(LoadBaseArchive("bios"));
	F_LoadCreditsDefinitions();
	ASSERT_FALSE(g_credits_slides.empty());
	EXPECT_EQ(g_credits_slides.front().type, CRED_TYPE_TITLEDROP);
}

TEST_F(CreditsDefinitions, ABadLumpReadAtStartUpIsFatal)
{
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("credits_def", std::string_view(R"([{"type": "fireworks"}])"));
	ASSERT_NE(AddArchive("bad.pk3", pk3.Build()), INT16_MAX);
	EXPECT_EXIT(F_LoadCreditsDefinitions(), testing::ExitedWithCode(255),
		"credits_def parse error: unexpected type name 'fireworks'");
}

} // namespace unity_hud_credits_test

namespace unity_hud_credits_test
{

// The sequence run tic by tic over slides the test sets: each kind's steps,
// the wait before the next slide, fast-forward and the end.
class CreditsSequence : public CreditsDefinitions
{
protected:
	void Use(const std::string &text)
	{
		std::string error;
		ASSERT_TRUE(F_ParseCreditsDefinitions(text.data(), text.size(), g_credits_slides, error)) << error;
		M_NewGameDataStruct(); // the progress the end of the credits marks
		saved_ = credits_hooks.fast_forward_held;
		credits_hooks.fast_forward_held = [] { return held; };
		F_StartCredits();
	}
	void TearDown() override
	{
		if (saved_)
			credits_hooks.fast_forward_held = saved_;
		held = false;
		CreditsDefinitions::TearDown();
	}
	// Tics until the slide changes (or the last one ends); -1 past limit.
	static int TicsToNextSlide(int limit = 5000)
	{
		const std::size_t slide = g_credits.slide;
		for (int tic = 1; tic <= limit; tic++)
		{
			F_CreditTicker();
			if (g_credits.slide != slide)
				return tic;
		}
		return -1;
	}
	static inline bool held = false;
	bool (*saved_)() = nullptr;
};

TEST_F(CreditsSequence, EachKindRunsItsCourseThenWaits)
{
	held = false;
	Use(R"([{"type": "titledrop"}, {"strings": ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]},
		{"type": "slide", "strings": ["one", "two", "three", "four", "five"]}, {"type": "marnoth"},
		{"type": "pelmorin"}])");
	EXPECT_EQ(gamestate, GS_CREDITS);
	EXPECT_EQ(g_credits.inputdelay, 35);
	// A title drop is complete at once: 70 tics of wait.
	EXPECT_EQ(TicsToNextSlide(), 71);
	// Ten lines of 12: complete at step 295 of 365, then the wait.
	EXPECT_EQ(TicsToNextSlide(), 295 + 70);
	// Five lines page as 3 + 2: each page comes in over 36 steps and a step
	// that ends its transition; the first holds 70 and leaves the same way;
	// then the wait.
	EXPECT_EQ(g_credits.pages.size(), 2u);
	int tic = 0;
	bool sparkled = false;
	for (; tic < 37; tic++)
	{
		F_CreditTicker();
		sparkled |= !g_credits.stars.empty();
	}
	EXPECT_TRUE(sparkled) << "lines throw sparkles as they slide in";
	EXPECT_EQ(g_credits.transition, 0);
	EXPECT_EQ(g_credits.hold, 70);
	EXPECT_EQ(TicsToNextSlide() + tic, 37 + 70 + 37 + 37 + 70);
	EXPECT_EQ(g_credits.slide, 3u);
	// The memorial fades in over tics 36 to 52, out again after, and is
	// complete at once.
	for (tic = 0; tic < 52; tic++)
		F_CreditTicker();
	EXPECT_EQ(g_credits.memorialfade, 8);
	for (; tic < 60; tic++)
		F_CreditTicker();
	EXPECT_EQ(g_credits.memorialfade, 0);
	EXPECT_EQ(TicsToNextSlide(), 71 - 60);
	// The last slide waits 175 tics, then the credits are over and stay so.
	EXPECT_EQ(TicsToNextSlide(), 176);
	EXPECT_EQ(g_credits.slide, g_credits_slides.size());
	EXPECT_TRUE(gamedata->everfinishcredits);
	F_CreditTicker();
	EXPECT_EQ(g_credits.slide, g_credits_slides.size());
}

TEST_F(CreditsSequence, HoldingConfirmRunsEightStepsATicButNotAtFirstNorOnTheLastSlide)
{
	held = true;
	Use(R"([{"strings": ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]}, {"type": "titledrop"}])");
	for (int tic = 0; tic < 35; tic++)
		F_CreditTicker();
	EXPECT_EQ(g_credits.scroll, 35u) << "the button is not read in the first 35 tics";
	F_CreditTicker();
	EXPECT_TRUE(g_credits.fastforward);
	EXPECT_EQ(g_credits.scroll, 35u + 8 * 4) << "eight steps of four";
	TicsToNextSlide();
	EXPECT_EQ(g_credits.slide, 1u);
	const int32_t tics = g_credits.tics;
	F_CreditTicker();
	EXPECT_FALSE(g_credits.fastforward) << "the last slide runs at its own pace";
	EXPECT_EQ(g_credits.tics, tics + 1);
	held = false;
}

// A music device whose every song lasts two seconds (70 tics).
const yrvo::music::MusicDevice kTwoSecondSongs = {
	[](const char *, std::size_t) { return true; },
	[] {},
	[](bool) { return true; },
	[](uint8_t, uint8_t, uint32_t, void (*)()) { return true; },
	[](uint8_t, uint32_t, void (*)()) { return true; },
	[](uint32_t) { return true; },
	[] { return uint32_t{2000}; },
	[] { return uint32_t{0}; },
	[](float) { return true; },
	[](int) {},
	[](uint8_t) {},
	[] {},
	[] {},
	[] { return uint32_t{0}; },
};

// The credits' song plays once, then the title's loops: under the slides and
// under a staff replay between them, whose tics the attract replay's ticker runs.
TEST_F(CreditsSequence, TheCreditsSongPlaysOnceThenTheTitleSongLoops)
{
	struct Case
	{
		const char *what;
		uint8_t attract;
		void (*tic)();
	} const cases[] = {
		{"the slides", DEMO_ATTRACT_OFF, F_CreditTicker},
		{"a credits replay", DEMO_ATTRACT_CREDITS, F_AttractDemoTicker},
	};
	yrvo::test::Scoped<yrvo::music::MusicDevice> device(yrvo::music::g_music_device, kTwoSecondSongs);
	yrvo::test::Scoped<uint32_t> tic(gametic, 100), countdown(attractcountdown, UINT32_MAX);
	Use(R"([{"strings": ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]}])");
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		F_StartCredits();
		yrvo::test::Scoped<uint8_t> attract(demo.attract, c.attract);
		EXPECT_STREQ(Music_CurrentId(), "credits");
		EXPECT_STREQ(Music_Song("credits"), "_creds");
		EXPECT_FALSE(Music_CanLoop("credits"));
		for (int elapsed = 1; elapsed <= 72; elapsed++)
		{
			gametic++;
			c.tic();
			if (elapsed == 69)
			{
				EXPECT_STREQ(Music_Song("credits"), "_creds") << "still within the song";
				EXPECT_FALSE(Music_CanLoop("credits"));
			}
		}
		EXPECT_STREQ(Music_Song("credits"), "_title") << "the song has ended";
		EXPECT_TRUE(Music_CanLoop("credits"));
		EXPECT_TRUE(Music_Playing("credits"));

		// Looping, the title's song plays on past its length.
		for (int elapsed = 0; elapsed < 100; elapsed++)
		{
			gametic++;
			c.tic();
		}
		EXPECT_STREQ(Music_Song("credits"), "_title");
		EXPECT_TRUE(Music_Playing("credits"));
	}
}

} // namespace unity_hud_credits_test

namespace unity_hud_credits_test
{

// The frame of each slide kind, read back from the 2D batch.
class CreditsDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		for (const char *name : {"MISSING", "KTSBUMPR1", "QZLOGO_C", "QZTEXT_C", "KINBA0", "MARNOTH"})
			lumps.emplace_back(name, yrvo::fixtures::SolidPatch(4, 4));
		AddLumps(lumps);
		W_LoadMissingPatch();
		for (const auto &[name, bytes] : lumps)
			names_[W_CachePatchName(name.c_str(), ZT_CACHE)] = name;
	}
	std::vector<std::string> Frame(const std::string &text)
	{
		std::string error;
		EXPECT_TRUE(F_ParseCreditsDefinitions(text.data(), text.size(), g_credits_slides, error)) << error;
		F_CreditsReset();
		g_credits.stars = {{10 * FRACUNIT, 20 * FRACUNIT, 0, 0, 0}};
		return yrvo::test::DrawnPictures(names_, [] { F_CreditDrawer(); });
	}
	std::map<const patch_t *, std::string> names_;
};

TEST_F(CreditsDrawing, EachKindDrawsItsPicturesThenTheSparkles)
{
	struct Case
	{
		const char *slide;
		std::vector<std::string> drawn;
	};
	const Case cases[] = {
		{R"([{"type": "titledrop", "label": "Go"}])", {"KTSBUMPR1@0,-100", "KINBA0@10,20"}},
		{R"([{"type": "pelmorin"}])", {"QZLOGO_C@111,70", "QZTEXT_C@111,70", "KINBA0@10,20"}},
		{R"([{"type": "marnoth"}])", {"MARNOTH@0,0", "KINBA0@10,20"}},
		{R"([{"strings": ["a"]}])", {"KINBA0@10,20"}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Frame(c.slide), c.drawn) << c.slide;
}

} // namespace unity_hud_credits_test

namespace unity_hud_credits_test
{

// A replay slide with no race map's staff replay to show goes straight on;
// a credits replay fades out over its last tics, ends at its time or sooner
// when confirm is pressed, and the credits go on from the next slide.
TEST_F(CreditsSequence, AReplaySlideGoesOnWithoutAReplayAndAfterOne)
{
	Use(R"([{"type": "titledrop", "demo": true}, {"type": "titledrop"}, {"type": "pelmorin"}])");
	EXPECT_EQ(TicsToNextSlide(), 71) << "no map to show";
	EXPECT_FALSE(demo.playback);
	EXPECT_EQ(demo.attract, DEMO_ATTRACT_OFF);
	struct Case
	{
		int32_t demoexit, fade;
	};
	for (const Case &c : {Case{0, -1}, Case{283, -1}, Case{284, 0}, Case{300, 6}, Case{349, 31}, Case{350, 31}})
	{
		g_credits.demoexit = c.demoexit;
		EXPECT_EQ(F_CreditsDemoExitFade(), c.fade) << c.demoexit;
	}
	// A press hurries the replay to its fade.
	static bool pressed;
	pressed = true;
	yrvo::test::Scoped<bool (*)()> skip(credits_hooks.skip_pressed, [] { return pressed; });
	g_credits.demoexit = 10;
	F_TickCreditsDemoExit();
	EXPECT_EQ(g_credits.demoexit, 286);
	// The replay's end defers the credits to the next tic.
	demo.attract = DEMO_ATTRACT_CREDITS;
	F_DeferContinueCredits();
	EXPECT_TRUE(F_IsDeferredContinueCredits());
	EXPECT_EQ(demo.attract, DEMO_ATTRACT_OFF);
	G_SetGamestate(GS_LEVEL);
	F_ContinueCredits();
	EXPECT_FALSE(F_IsDeferredContinueCredits());
	EXPECT_EQ(gamestate, GS_CREDITS);
	EXPECT_EQ(g_credits.slide, 2u);
	EXPECT_EQ(g_credits.demoexit, 0);
}

} // namespace unity_hud_credits_test
