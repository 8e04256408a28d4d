/*
 * Runs the tunes and musicdef commands as console lines through Run, then checks the text they
 * print and the state they leave in the "stereo" tune. The fixture registers the commands, parses
 * one definition shared by tunea and tuneb, and swaps the device's set_speed for a recorder that
 * writes to speed_set. Steps within a test build on each other, so their order matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "menus/s_soundtest.h"
#include "console/console_test_util.h"
#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"

namespace unity_audio_music_commands_test
{

namespace
{

using testing::HasSubstr;
using yrvo::music::g_music_device;

// At namespace scope, so the lambda in SetUp can write it without a capture.
float speed_set = 0;

// The console with the music's commands, a song with a definition of two
// names, and a device that keeps the speed asked for.
class MusicCommands : public ConsoleTest
{
protected:
	void SetUp() override
	{
		ConsoleTest::SetUp();
		S_RegisterMusicCommands();
		// The - 1 keeps the array's terminating null out of the parsed text.
		S_ParseMusicDefs(kDefs, sizeof kDefs - 1, "songs.pk3", "MUSICDEF");
		g_music_device.set_speed = [](float speed) {
			speed_set = speed;
			return true;
		};
		speed_set = 0;
	}
	static constexpr char kDefs[] = "Lump tunea,tuneb\nTitle = Pair\nAuthor = Duo\nSource = Album\n"
									"OriginalComposers = Band\n";
};

TEST_F(MusicCommands, TunesPlaysAnySongOnTheStereoTune)
{
	EXPECT_THAT(Run("tunes\n"),
		HasSubstr("tunes <name> [speed] [position] / <-show> / <-showdefault> / <-default> / "
				  "<-none>:\nPlay an arbitrary music lump.\n\n* With \"-show\""));
	struct Case
	{
		const char *line;
		uint32_t position;
		float speed;
	};
	const Case cases[] = {
		{"tunes tuneb\n", 0, 0.f},
		{"tunes tuneb 1.5\n", 0, 1.5f},
		{"tunes tuneb fast\n", 0, 0.f},
		{"tunes tuneb 100000\n", 0, 16.f},
		// Last: a position stays pending until a song is there to take it.
		{"tunes tuneb 1.5 30000\n", 30000, 1.5f},
		{"tunes tuneb 0 100\n", 100, 0.f},
	};
	for (const Case &c : cases)
	{
		// Cleared for each case, so an expected 0 can't be met or missed because of the previous
		// line's speed.
		speed_set = 0;
		Music_Stop("stereo");
		Run(c.line);
		EXPECT_TRUE(Music_Playing("stereo")) << c.line;
		EXPECT_STREQ(Music_Song("stereo"), "tuneb") << c.line;
		EXPECT_TRUE(Music_CanLoop("stereo")) << c.line;
		EXPECT_EQ(Music_Position("stereo"), c.position) << c.line;
		EXPECT_EQ(speed_set, c.speed) << c.line;
	}
	// The limit itself is accepted: 16 prints nothing, while 100000 is cut to 16 with a message.
	EXPECT_EQ(Run("tunes tuneb 100000\n"),
		"Speed 100000 is past the fastest the music keeps up with; it plays at 16.\n");
	EXPECT_EQ(Run("tunes tuneb 16\n"), "");
	yrvo::music::g_tunes.current_song = "tuneb";
	EXPECT_EQ(Run("tunes -show\n"),
		"The current tune is: tuneb\nTitle:  Pair (B)\nAuthor: Duo\n\n"
		"Original Source:    Album\nOriginal Composers: Band\n");
	Music_Remap("level", "RINGRC");
	EXPECT_EQ(Run("tunes -showdefault\n"), "The default tune is: RINGRC\n");
	// -none leaves the stereo tune playing, whereas -default, run after it, ends it.
	Run("tunes -none\n");
	EXPECT_TRUE(Music_Playing("stereo"));
	EXPECT_STREQ(Music_Song("stereo"), "");
	Run("tunes -default\n");
	EXPECT_FALSE(Music_Playing("stereo"));

	// A song of the console's ends a running sound test first.
	soundtest.test_playing = 1;
	soundtest.autosequence = soundtest.shuffle = 1;
	Run("tunes tuneb\n");
	EXPECT_EQ(soundtest.test_playing, 0);
	EXPECT_EQ(soundtest.autosequence + soundtest.shuffle, 0);
	EXPECT_TRUE(Music_Playing("stereo"));
	EXPECT_FALSE(Music_Playing("stereo_fade"));
}

TEST_F(MusicCommands, MusicDefChangesTheCurrentSongsVolume)
{
	EXPECT_THAT(Run("musicdef\n"),
		HasSubstr("\nmusicdef -volume <volume>\n    Change the volume for the current song."));
	EXPECT_EQ(Run("musicdef -volume\n"), "musicdef -volume: missing argument\n");
	// The upper-case name still finds the definition written as tunea, and the change reports both
	// names because they share that one definition.
	yrvo::music::g_tunes.current_song = "TUNEA";
	EXPECT_EQ(Run("musicdef -volume 70\n"), "Changed tunea, tuneb\n");
	int track = 0;
	EXPECT_EQ(S_FindMusicDef("tunea", &track)->debug_volume, 70);
	EXPECT_EQ(Run("musicdef -show\n"), "Lump tunea, tuneb\nVolume = 70\n\n");
}

} // namespace

} // namespace unity_audio_music_commands_test
