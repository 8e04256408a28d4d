// The credits' definitions: the lump's slides with their defaults and kinds,
// the errors in the library's words, the pages of a "slide" slide and the
// length of a "scroll" slide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/f_finale.h"
#include "hud/f_credits.h"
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

TEST_F(CreditsDefinitions, AnAddedArchivesBadLumpLeavesTheCreditsAsTheyWere)
{
	const std::string good = R"([{"type": "slide", "strings": ["A"]}])", bad = R"([{"type": 5}])";
	ASSERT_TRUE(F_TakeRuntimeCreditsDefinitions(good.data(), good.size()));
	const std::string log = yrvo::test::Captured(
		[&] { EXPECT_FALSE(F_TakeRuntimeCreditsDefinitions(bad.data(), bad.size())); });
	EXPECT_NE(log.find("credits_def parse error: "), std::string::npos) << log;
	ASSERT_EQ(g_credits_slides.size(), 1u);
	EXPECT_EQ(g_credits_slides[0].type, CRED_TYPE_SLIDE);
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
