/*
 * Feeds definition text to the MUSICDEF parser and compares the resulting list, written out as one
 * line for each definition, and what was printed to stderr. Parsing adds to a global list that
 * lookups and song credits then read, so the tests check later edits, name searches, archives and
 * the credit text against that same list. A test that needs an empty list between texts has to
 * reset it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "console/cvar_table.h"
#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_audio_musicdef_test
{

namespace
{

using testing::HasSubstr;

// Every definition, newest first: "names/oneshots/title/author/source/
// composers/volume/important/unsafe", one a line.
std::string Definitions()
{
	// The list is walked from its head, where new definitions are put, hence the newest first. A
	// one-shot track shows a backslash before its name.
	std::string text;
	for (const songdef_t *def = musicdefstart; def; def = def->next)
	{
		for (int i = 0; i < def->numtracks; i++)
			text += std::string(i ? "," : "") + (def->oneshot[i] ? "\\" : "") + def->name[i];
		text += "/" + def->title + "/" + def->author + "/" + def->source + "/" + def->composers + "/" +
			std::to_string(def->volume) + "/" + std::to_string(def->important) + "/" +
			std::to_string(def->contentidunsafe) + "\n";
	}
	return text;
}

// Adds the text's definitions to those already present and returns what was printed. The two names
// passed along appear in front of the messages, as "songs.pk3|MUSICDEF: ".
std::string Parse(const std::string &text)
{
	testing::internal::CaptureStderr();
	S_ParseMusicDefs(text.data(), text.size(), "songs.pk3", "MUSICDEF");
	return testing::internal::GetCapturedStderr();
}

class MusicDefs : public TestWorld
{
};

TEST_F(MusicDefs, LumpsGiveDefinitionsAndMessages)
{
	struct Case
	{
		const char *text;
		const char *definitions;
		const char *message; // "" for none
	};
	// Names are lowered and cut to six characters. Volume takes the leading digits, so "50dB" is
	// 50 and "x" is 0; it is 100 when not given and stops at the largest int. A missing name or
	// value ends the text but keeps earlier definitions, while an unknown field is passed over.
	// Fields need space around "=", or "Title=Tight" is read as one field name.
	const Case cases[] = {
		{"Lump TuneA,\\TUNEB\r\nTitle = Open Road\r\nAUTHOR =\tA. Writer\r\nSource = First Game\r\n"
		 "OriginalComposers = Someone\r\nVolume = 50dB\r\nImportant = yes\r\nContentIDUnsafe = 1\r\n",
			"tunea,\\tuneb/Open Road/A. Writer/First Game/Someone/50/1/1\n", ""},
		{"Lump tunea\nImportant = On\nContentIDUnsafe = true\nVolume = x\n", "tunea/////0/0/1\n", ""},
		{"\n\n   \nLump longname\nTitle = Cut\n", "longna/Cut////100/0/0\n", ""},
		{"Lump a b c d\nTitle = Never\n", "",
			"songs.pk3|MUSICDEF: Extra tracks for field 'Lump' beyond 3 discarded. (line 1)"},
		{"Title = Early\nLump a\n", "", "songs.pk3|MUSICDEF: No music definition before field 'Title'. (line 1)"},
		{"Lump\nLump a\n", "", "songs.pk3|MUSICDEF: Field 'Lump' is missing name. (line 1)"},
		{"Lump a\r\n\r\nTitle\r\nAuthor = Never\r\n", "a/////100/0/0\n",
			"songs.pk3|MUSICDEF: Field 'Title' is missing value. (line 3)"},
		{"Lump a\nTitle=Tight\nAuthor = Never\n", "a/////100/0/0\n",
			"songs.pk3|MUSICDEF: Field 'Title=Tight' is missing value. (line 2)"},
		{"Lump a\nColour = red\nTitle = Kept\n", "a/Kept////100/0/0\n",
			"songs.pk3|MUSICDEF: Unknown field 'Colour'. (line 2)"},
		{"Lump a\nTitle = %s%n\n", "a/%s%n////100/0/0\n", ""},
		{"Lump a\nVolume = 99999999999999\n", "a/////2147483647/0/0\n", ""},
	};
	for (const Case &c : cases)
	{
		// Without this a case would also list the definitions of the cases before it.
		S_ResetMusicDefs();
		const std::string printed = Parse(c.text);
		EXPECT_EQ(Definitions(), c.definitions) << c.text;
		if (*c.message)
			EXPECT_THAT(printed, HasSubstr(c.message)) << c.text;
		else
			EXPECT_EQ(printed, "") << c.text;
	}
}

// TUNEB is found as the second name of the first definition, so its title is replaced and its
// author kept. "\tunea" matches no stored name, so a new definition is made, and two of them then
// hold tunea.
TEST_F(MusicDefs, ALaterLumpEditsTheDefinitionHoldingItsFirstName)
{
	Parse("Lump tunea, tuneb\nTitle = First\nAuthor = Me\n");
	Parse("Lump TUNEB, other\nTitle = Second\n");
	EXPECT_EQ(Definitions(), "tunea,tuneb/Second/Me///100/0/0\n") << "the other names of the line are ignored";
	Parse("Lump \\tunea\nTitle = Third\n");
	EXPECT_EQ(Definitions(), "\\tunea/Third////100/0/0\ntunea,tuneb/Second/Me///100/0/0\n")
		<< "a backslashed name is looked up with its backslash";
}

TEST_F(MusicDefs, NamesAreFoundByTheirFirstSixCharactersAnyCase)
{
	Parse("Lump alpha,beta,longname\n");
	struct Case
	{
		const char *name;
		bool found;
		int track;
	};
	const Case cases[] = {{"ALPHA", true, 0}, {"beta", true, 1}, {"longna", true, 2}, {"longname", false, 0},
		{"", false, 0}, {"gamma", false, 0}};
	for (const Case &c : cases)
	{
		// Starts at -1 to show that the track is written even when nothing is found, in which case
		// it is 0.
		int track = -1;
		EXPECT_EQ(S_FindMusicDef(c.name, &track) != nullptr, c.found) << c.name;
		EXPECT_EQ(track, c.track) << c.name;
	}
	// An empty name leaves the hash at its starting value. The hash covers six characters in any
	// case, so "longname" hashes like the stored "longna", yet the search above rejects it: an
	// equal hash alone is no match.
	EXPECT_EQ(S_MusicDefHash(""), 5381u);
	EXPECT_EQ(S_MusicDefHash("AbCdEfGh"), S_MusicDefHash("abcdef"));
}

TEST_F(MusicDefs, AnAddedArchiveIsReadAndAMalformedLumpSkipped)
{
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("MUSICDEF", "Lump added\nTitle = Added\nLump\nLump never\n");
	pk3.File("Other/MUSICDEF", "Lump second\n");
	ASSERT_NE(AddArchive("songs.pk3", pk3.Build()), INT16_MAX);
	testing::internal::CaptureStderr();
	S_LoadMusicDefs(numwadfiles - 1);
	EXPECT_THAT(testing::internal::GetCapturedStderr(),
		HasSubstr("songs.pk3|MUSICDEF: Field 'Lump' is missing name. (line 3)"));
	EXPECT_EQ(Definitions(), "second/////100/0/0\nadded/Added////100/0/0\n") << "every MUSICDEF, in lump order";
}

TEST_F(MusicDefs, CreditsNameTheTrackAndLeaveOutWhatDoesNotFit)
{
	// A part that does not fit is left out whole. With its leading space this title takes 111
	// characters and fits, but the author would add 22 more and is dropped. The title of 127 does
	// not fit, which leaves no credit at all.
	const std::string longtitle(110, 't');
	Parse("Lump plain\nTitle = Plain\n"
		  "Lump tunea,tuneb\nTitle = Pair\nAuthor = Duo\nSource = Album\n"
		  "Lump wide\nTitle = " +
		longtitle +
		"\nAuthor = Somebody Long Named\n"
		"Lump huge\nTitle = " +
		std::string(127, 'h') +
		"\n"
		"Lump untitl\nAuthor = Nobody\n");
	struct Case
	{
		const char *song;
		std::string credit;
	};
	const Case cases[] = {
		{"plain", " Plain"},
		{"tuneb", " Pair (B) - Duo - Album"},
		{"wide", " " + longtitle},
		{"huge", ""},
		{"untitl", ""},
		{"nodef", ""},
	};
	yrvo::test::Scoped<int32_t> credits(cv_songcredits.value, 1);
	for (const Case &c : cases)
	{
		// The song is named directly in the tune table, so no tune has to be played for its credit
		// to be built.
		yrvo::music::g_tunes.current_song = c.song;
		S_LoadMusicCredit();
		EXPECT_EQ(g_realsongcredit, c.credit) << c.song;
		S_ShowMusicCredit();
		EXPECT_EQ(cursongcredit.text, c.credit) << c.song;
		EXPECT_EQ(cursongcredit.anim, c.credit.empty() ? 0 : 175) << c.song;
		EXPECT_EQ(cursongcredit.trans, c.credit.empty() ? 0 : 10) << c.song;
	}
	// The credit is kept in two steps: loading prepares g_realsongcredit, and showing copies it to
	// cursongcredit if credits are on. Stopping clears the shown one, unloading the prepared one.
	yrvo::music::g_tunes.current_song = "plain";
	S_LoadMusicCredit();
	cv_songcredits.value = 0;
	S_ShowMusicCredit();
	EXPECT_EQ(cursongcredit.text, "") << "song credits off";
	cv_songcredits.value = 1;
	S_ShowMusicCredit();
	S_StopMusicCredit();
	EXPECT_EQ(cursongcredit.text, "");
	EXPECT_EQ(cursongcredit.anim, 0);
	S_UnloadMusicCredit();
	EXPECT_EQ(g_realsongcredit, "");
}

} // namespace

} // namespace unity_audio_musicdef_test
