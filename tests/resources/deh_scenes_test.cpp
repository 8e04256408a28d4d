/*
 * Loads small definition texts for cutscenes and text prompts and checks the tables they fill,
 * along with the warnings they print. Numbers in the text start at 1 while the tables and the
 * printed block numbers start at 0, so "CUTSCENE 3" fills cutscenes[2] and its warnings say 2. The
 * tables keep their contents from one Load to the next, which the tests with several blocks rely
 * on, and the clamp test clears them between cases. deh_num_warning counts the warnings of the
 * latest Load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "info/info_scenes.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_scenes_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
class VdlScenes : public VdlTest
{
protected:
	static const textpage_t &Page(int32_t prompt, int32_t page) { return textprompts[prompt]->page[page]; }
};

TEST_F(VdlScenes, CutsceneLayout)
{
	// The blank line after PIC2SIZE ends scene 1, so SCENE 2 is read by the cutscene again. Keys
	// carry their picture slot as one digit: PIC3NAME goes to index 2.
	const std::string out = Load("CUTSCENE 3\n"
								 "NUMSCENES 2\n"
								 "SCENE 1\n"
								 "PIC1NAME = TITLEPIC1\n"
								 "PIC3NAME = mypic\n"
								 "PIC3HIRES = true\n"
								 "PIC3DURATION = 70\n"
								 "PIC3XCOORD = -5\n"
								 "PIC3YCOORD = 12\n"
								 "NUMBEROFPICS = 3\n"
								 "MUSIC = SEVENCH\n"
								 "MUSICTRACK = 4097\n"
								 "MUSICPOS = 2*TICRATE\n"
								 "MUSICLOOP = Yes\n"
								 "TEXTXPOS = 8\n"
								 "FADEINID = 3\n"
								 "PIC9NAME = NINE\n"
								 "PIC0NAME = ZERO\n"
								 "PIC2SIZE = 3\n"
								 "\n"
								 "SCENE 2\n"
								 "TEXTYPOS = 100\n"
								 "SCENETEXT = First line\n"
								 "second line\n"
								 "third#\n"
								 "\n"
								 "EMBLEM 1\n");
	ASSERT_NE(cutscenes[2], nullptr);
	const cutscene_t &c = *cutscenes[2];
	EXPECT_EQ(c.numscenes, 2);
	const scene_t &s = c.scenes[0];
	// The nine letters are cut to eight. The check reads exactly eight bytes, so it doesn't depend
	// on a terminator behind them.
	EXPECT_EQ(std::string(s.picname[0], 8), "TITLEPIC");
	EXPECT_STREQ(s.picname[2], "MYPIC");
	EXPECT_EQ(s.pichires[2], 1);
	EXPECT_EQ(s.picduration[2], 70);
	EXPECT_EQ(s.xcoord[2], -5);
	EXPECT_EQ(s.ycoord[2], 12);
	EXPECT_EQ(s.numpics, 3);
	EXPECT_STREQ(s.music, "SEVENC");
	// The track number loses its high part: 4097 is 4096 + 1, and 1 is stored.
	EXPECT_EQ(s.musictrack, 1);
	// Values may be expressions: with TICRATE at 35, 2*TICRATE gives 70.
	EXPECT_EQ(s.musicpos, 70u);
	EXPECT_EQ(s.musicloop, 1);
	EXPECT_EQ(s.textxpos, 8);
	EXPECT_EQ(s.fadeinid, 3);
	EXPECT_EQ(s.text, nullptr);
	// Slots run from 1 to 8, so digits 9 and 0 make the whole word unknown. PIC2SIZE below has a
	// good slot but no such property. The 2 printed is the cutscene's index, not the scene's.
	EXPECT_THAT(out, HasSubstr("CutSceneScene 2: unknown word 'PIC9NAME'"));
	EXPECT_THAT(out, HasSubstr("CutSceneScene 2: unknown word 'PIC0NAME'"));
	EXPECT_THAT(out, HasSubstr("CutSceneScene 2: unknown word 'PIC2SIZE'"));
	EXPECT_EQ(c.scenes[1].textypos, 100);
	// The text ends at the number sign, its line's end ends the scene, and the
	// empty line after it ends the block: the medal block is read (and refused,
	// as an add-on has no progress file of its own).
	EXPECT_STREQ(c.scenes[1].text, "First line\nsecond line\nthird");
	EXPECT_THAT(out, HasSubstr("You must define a custom gamedata to use \"EMBLEM\""));
	// Three unknown picture words and the refused medal block.
	EXPECT_EQ(deh_num_warning, 4u);
}

TEST_F(VdlScenes, BlockLevelLines)
{
	// At this level the count follows its key directly, as in "NUMSCENES 2". The form with an
	// equals sign stores 0 and gives no warning. SCENE 129 is refused without opening a scene, so
	// the TEXTXPOS after it is judged as a cutscene line. Of the two blank lines near the end, the
	// first closes the scene and the second the cutscene.
	const std::string out = Load("CUTSCENE 1\n"
								 "NUMSCENES = 4\n"
								 "SCENE 129\n"
								 "TEXTXPOS = 5\n"
								 "PAGE 1\n"
								 "NUMSCENES\n"
								 "# a comment\n"
								 "SCENE 1 # one\n"
								 "TEXTXPOS = 6\n"
								 "\n"
								 "\n"
								 "CUTSCENE 129\n");
	const cutscene_t &c = *cutscenes[0];
	EXPECT_EQ(c.numscenes, 0);
	// Comes from SCENE 1, whose trailing comment is ignored; the 5 under the refused scene is
	// stored nowhere.
	EXPECT_EQ(c.scenes[0].textxpos, 6);
	EXPECT_THAT(out, HasSubstr("Scene number 129 out of range (1 - 128)"));
	EXPECT_THAT(out, HasSubstr("Cutscene 0: unknown word 'TEXTXPOS', Scene <num> expected."));
	EXPECT_THAT(out, HasSubstr("Cutscene 0: unknown word 'PAGE', Scene <num> expected."));
	EXPECT_THAT(out, HasSubstr("No value for token NUMSCENES"));
	EXPECT_THAT(out, HasSubstr("Cutscene number 129 out of range (1 - 128)"));
	EXPECT_EQ(deh_num_warning, 5u);
}

TEST_F(VdlScenes, CountsAreClampedWithAWarning)
{
	struct clamp_case
	{
		const char *text;
		int32_t stored;
		// Null means that the value is clamped silently, as NUMPAGES is.
		const char *warning;
	};
	const clamp_case cases[] = {
		{"CUTSCENE 1\nNUMSCENES 200\n", 128, "Cutscene 0: NUMSCENES 200 out of range (0 - 128)"},
		{"CUTSCENE 1\nNUMSCENES -1\n", 0, "Cutscene 0: NUMSCENES -1 out of range (0 - 128)"},
		{"CUTSCENE 1\nSCENE 1\nNUMBEROFPICS = 9\n", 8, "CutSceneScene 0: NUMBEROFPICS 9 out of range (0 - 8)"},
		{"PROMPT 1\nPAGE 1\nNUMBEROFPICS = 300\n", 8, "PromptPage 0: NUMBEROFPICS 300 out of range (0 - 8)"},
		{"PROMPT 1\nPAGE 1\nPICTOLOOP = 9\n", 8, "PromptPage 0: PICTOLOOP 9 out of range (0 - 8)"},
		{"PROMPT 1\nPAGE 1\nPICTOSTART = 8\n", 7, "PromptPage 0: PICTOSTART 8 out of range (0 - 7)"},
		{"PROMPT 1\nPAGE 1\nNEXTPAGE = 129\n", 128, "PromptPage 0: NEXTPAGE 129 out of range (0 - 128)"},
		{"PROMPT 1\nPAGE 1\nNEXTPAGE = -4\n", 0, "PromptPage 0: NEXTPAGE -4 out of range (0 - 128)"},
		{"PROMPT 1\nNUMPAGES 200\n", 128, nullptr},
		{"PROMPT 1\nNUMPAGES -3\n", 0, nullptr},
	};
	for (const clamp_case &c : cases)
	{
		// Without this, cutscenes[0] would still be set when the prompt cases run, and the choice
		// of table below would read the wrong one.
		yrvo::test::ResetDefinitions();
		const std::string out = Load(c.text);
		int32_t stored = -1;
		// The case's own text tells which field to read back: first by the table that got filled,
		// then by the key found in the text.
		if (cutscenes[0])
			stored = std::strstr(c.text, "NUMSCENES") ? cutscenes[0]->numscenes : cutscenes[0]->scenes[0].numpics;
		else if (std::strstr(c.text, "NUMPAGES"))
			stored = textprompts[0]->numpages;
		else
		{
			const textpage_t &p = Page(0, 0);
			// NEXTPAGE is the fallback, so a case with a new page key needs a branch of its own
			// here.
			stored = std::strstr(c.text, "NUMBEROFPICS") ? p.numpics
				: std::strstr(c.text, "PICTOLOOP")       ? p.pictoloop
				: std::strstr(c.text, "PICTOSTART")      ? p.pictostart
														 : p.nextpage;
		}
		EXPECT_EQ(stored, c.stored) << c.text;
		if (c.warning)
		{
			EXPECT_THAT(out, HasSubstr(c.warning)) << c.text;
		}
		EXPECT_EQ(deh_num_warning, c.warning ? 1u : 0u) << c.text << out;
	}
}

TEST_F(VdlScenes, PromptPageKeys)
{
	const std::string out = Load("PROMPT 5\n"
								 "NUMPAGES 2\n"
								 "PAGE 2\n"
								 "NAME = speaker_one\n"
								 "ICON = LONGICONNAME\n"
								 "ICONALIGN = right\n"
								 "ICONFLIP = 1\n"
								 "LINES = 3\n"
								 "TAG = " +
		std::string(40, 't') +
		"\n"
		"NEXTTAG = after\n"
		"NEXTPROMPT = 7\n"
		"TIMETONEXT = TICRATE\n"
		"TEXTSPEED = 2+1\n"
		"TEXTSFX = 12\n"
		"PICMODE = loop\n"
		"ALIGN = centre\n"
		"VERTICALALIGN = bottom\n"
		"PIC2NAME = P\n"
		"PIC9DURATION = 1\n"
		"VOICE = 3\n"
		"PAGETEXT = Hello there\n"
		"#\n"
		"PAGE 1\n"
		"PAGETEXT = One\n"
		"Two\n"
		"Three#\n");
	ASSERT_NE(textprompts[4], nullptr);
	const textpage_t &p = Page(4, 1);
	// The name is put in capitals, its underscore becomes a space, and a colour byte is set in
	// front.
	EXPECT_STREQ(p.name, "\x82SPEAKER ONE");
	EXPECT_EQ(std::string(p.iconname, 8), "LONGICON");
	EXPECT_EQ(p.rightside, 1);
	EXPECT_EQ(p.iconflip, 1);
	EXPECT_EQ(p.lines, 3);
	// Of the forty letters, the first 33 are compared by length, without looking for a terminator.
	EXPECT_EQ(std::string(p.tag, 33), std::string(33, 'T'));
	EXPECT_STREQ(p.nexttag, "AFTER");
	EXPECT_EQ(p.nextprompt, 7);
	EXPECT_EQ(p.timetonext, 35);
	EXPECT_EQ(p.textspeed, 3);
	EXPECT_EQ(p.textsfx, 12);
	EXPECT_EQ(p.picmode, 1);
	EXPECT_EQ(p.align, 2);
	EXPECT_EQ(p.verticalalign, 1);
	EXPECT_STREQ(p.picname[1], "P");
	// The text names neither BACKCOLOR nor HIDEHUD; both 1s are what a page gets when it is
	// opened.
	EXPECT_EQ(p.backcolor, 1);
	EXPECT_EQ(p.hidehud, 1);
	// The number sign stands on a line of its own, so the newline before it belongs to the text.
	// On page 1 it follows "Three" directly and no newline is left at the end.
	EXPECT_STREQ(p.text, "Hello there\n");
	EXPECT_STREQ(Page(4, 0).text, "One\nTwo\nThree");
	EXPECT_THAT(out, HasSubstr("textpromptscene 4: unknown word 'PIC9DURATION'"));
	EXPECT_THAT(out, HasSubstr("PromptPage 4: unknown word 'VOICE'"));
	EXPECT_EQ(deh_num_warning, 2u);

	// A long speaker name keeps 31 characters after the colour byte.
	Load("PROMPT 5\nPAGE 2\nNAME = " + std::string(40, 'n') + "\n");
	// p was taken before this Load. The check relies on a second PROMPT 5 block writing into the
	// page that already exists.
	EXPECT_EQ(std::strlen(p.name), 32u);
	EXPECT_EQ(p.name[33], '\0');
	// A text line without "=" clears the text.
	Load("PROMPT 5\nPAGE 2\nPAGETEXT\n");
	EXPECT_EQ(p.text, nullptr);
}

TEST_F(VdlScenes, ChoiceValues)
{
	// One key, the value written for it and the number the page must hold afterwards. Unknown
	// words fall back to 0, as HIDEHUD = MAYBE does. BACKCOLOR takes names and numbers: 18 and 300
	// are kept, -1 becomes the largest int32_t, and 40 and 512 end as 1, the same as BLACK.
	struct choice_case
	{
		const char *key;
		const char *value;
		int32_t stored;
	};
	// clang-format off
	const choice_case cases[] = {
		{"HIDEHUD", "FALSE", 0}, {"HIDEHUD", "NO", 0}, {"HIDEHUD", "0", 0}, {"HIDEHUD", "F", 0},
		{"HIDEHUD", "TRUE", 1}, {"HIDEHUD", "1", 1}, {"HIDEHUD", "yes", 1}, {"HIDEHUD", "ALL", 2},
		{"HIDEHUD", "FOREGROUND", 2}, {"HIDEHUD", "2", 2}, {"HIDEHUD", "MAYBE", 0},
		{"BACKCOLOR", "BLACK", 1}, {"BACKCOLOR", "white", 0}, {"BACKCOLOR", "AQUA", 13},
		{"BACKCOLOR", "LAVENDER", 18}, {"BACKCOLOR", "300", 300}, {"BACKCOLOR", "18", 18},
		{"BACKCOLOR", "-1", 2147483647}, {"BACKCOLOR", "40", 1}, {"BACKCOLOR", "512", 1},
		{"PICMODE", "HIDE", 2}, {"PICMODE", "DISAPPEAR", 2}, {"PICMODE", "2", 2}, {"PICMODE", "PERSIST", 0},
		{"ALIGN", "RIGHT", 1}, {"ALIGN", "MIDDLE", 2}, {"ALIGN", "LEFT", 0},
		{"VERTICALALIGN", "RIGHT", 0}, {"VERTICALALIGN", "1", 1},
		{"ICONALIGN", "LEFT", 0},
	};
	// clang-format on
	for (const choice_case &c : cases)
	{
		Load(std::string("PROMPT 1\nPAGE 1\n") + c.key + " = " + c.value + "\n");
		const textpage_t &p = Page(0, 0);
		// ICONALIGN is stored in rightside. The last branch takes whatever key is left, so a key
		// added to the table needs its own line.
		const int32_t stored = !std::strcmp(c.key, "HIDEHUD") ? p.hidehud
			: !std::strcmp(c.key, "BACKCOLOR")                ? p.backcolor
			: !std::strcmp(c.key, "PICMODE")                  ? p.picmode
			: !std::strcmp(c.key, "ALIGN")                    ? p.align
			: !std::strcmp(c.key, "ICONALIGN")                ? p.rightside
															  : p.verticalalign;
		EXPECT_EQ(stored, c.stored) << c.key << " " << c.value;
	}
}

TEST_F(VdlScenes, MetaPagesCopyFromPagesInRange)
{
	// Page 2 takes its settings from page 1. Pages 3 and 4 can be opened although NUMPAGES is 2,
	// but their own references, 3, -1, -2 and 0, name no page from 1 to 2.
	const std::string out = Load("PROMPT 2\n"
								 "NUMPAGES 2\n"
								 "PAGE 1\n"
								 "NAME = Boss\n"
								 "ICON = BOSSICON\n"
								 "LINES = 6\n"
								 "BACKCOLOR = RED\n"
								 "HIDEHUD = 2\n"
								 "TEXTSPEED = 4\n"
								 "NUMBEROFPICS = 2\n"
								 "PIC2NAME = SECOND\n"
								 "PIC2DURATION = 9\n"
								 "PICTOSTART = 1\n"
								 "PAGETEXT = mine# (a one-line text: the page goes on)\n"
								 "\n"
								 "PAGE 2\n"
								 "METAPAGE = 1\n"
								 "PICSMETAPAGE = 1\n"
								 "\n"
								 "PAGE 3\n"
								 "METAPAGE = 3\n"
								 "PICSMETAPAGE = -1\n"
								 "\n"
								 "PAGE 4\n"
								 "METAPAGE = -2\n"
								 "PICSMETAPAGE = 0\n");
	const textpage_t &copy = Page(1, 1);
	// The literal is split because B is a hex digit and would otherwise be read as part of the
	// \x82 escape.
	EXPECT_STREQ(copy.name,
		"\x82"
		"BOSS");
	EXPECT_EQ(std::string(copy.iconname, 8), "BOSSICON");
	EXPECT_EQ(copy.lines, 6);
	EXPECT_EQ(copy.backcolor, 6);
	EXPECT_EQ(copy.hidehud, 2);
	EXPECT_EQ(copy.textspeed, 4);
	// The picture fields arrive through PICSMETAPAGE, the ones above through METAPAGE.
	EXPECT_EQ(copy.numpics, 2);
	EXPECT_STREQ(copy.picname[1], "SECOND");
	EXPECT_EQ(copy.picduration[1], 9);
	EXPECT_EQ(copy.pictostart, 1);
	// The text of page 1 is not copied.
	EXPECT_EQ(copy.text, nullptr);
	for (int32_t page : {2, 3}) // past numpages, negative and zero change nothing
	{
		const textpage_t &p = Page(1, page);
		EXPECT_EQ(p.name[0], '\0') << page;
		EXPECT_EQ(p.lines, 0) << page;
		EXPECT_EQ(p.numpics, 0) << page;
		// The value of a freshly opened page, not the 6 that RED gave page 1.
		EXPECT_EQ(p.backcolor, 1) << page;
	}
	EXPECT_EQ(deh_num_warning, 0u) << out;
}

TEST_F(VdlScenes, ASecondBlockChangesOnlyWhatItNames)
{
	// A one-line text ends at its number sign; the keys after it are still read.
	Load("PROMPT 3\nNUMPAGES 1\nPAGE 1\nPAGETEXT = keep#\nLINES = 2\nBACKCOLOR = 5\nHIDEHUD = 0\n");
	Load("PROMPT 3\nPAGE 1\nTEXTSPEED = 9\n");
	const textpage_t &p = Page(2, 0);
	// The second block has no NUMPAGES line, so the count from the first one stays.
	EXPECT_EQ(textprompts[2]->numpages, 1);
	EXPECT_EQ(p.lines, 2);
	EXPECT_EQ(p.textspeed, 9);
	EXPECT_STREQ(p.text, "keep");
	// Opening the page again sets these two back.
	EXPECT_EQ(p.backcolor, 1);
	EXPECT_EQ(p.hidehud, 1);
}

TEST_F(VdlScenes, LongTextsStopAtTheirLimit)
{
	std::string body(5000, 'x');
	// Line breaks keep each line at 100 letters or fewer, so the limit on the whole text does the
	// cutting and not the limit on one line.
	for (std::size_t i = 100; i < body.size(); i += 100)
		body[i] = '\n';
	const std::string out = Load("PROMPT 291\nNUMPAGES 300\nPAGE 128\nNUMBEROFPICS = 255\nPICTOLOOP = 255\n"
								 "PICTOSTART = 255\nNEXTPAGE = 255\nPAGETEXT = " +
		body + "#\n");
	// Prompt 291 and page 128 are the highest numbers allowed, hence the last indexes 290 and 127.
	const textpage_t &p = Page(290, 127);
	ASSERT_NE(p.text, nullptr);
	EXPECT_EQ(std::strlen(p.text), 4094u);
	EXPECT_EQ(p.numpics, 8);
	EXPECT_EQ(p.pictoloop, 8);
	// A starting picture is an index from 0 to 7, while the counts around it may reach 8.
	EXPECT_EQ(p.pictostart, 7);
	EXPECT_EQ(p.nextpage, 128);
	EXPECT_EQ(textprompts[290]->numpages, 128);
	EXPECT_THAT(out, Not(HasSubstr("Prompt number")));
}
} // namespace

} // namespace unity_resources_deh_scenes_test
