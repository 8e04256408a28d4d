/*
 * Drives the tune table, the sound test and the audio pause against a recording music device, so
 * no sound is played. The device turns the requests made of it into lines of text in one shared
 * list, and answers queries for length, loop point and real time from three shared numbers. A test
 * sets the clocks by hand, calls the music functions, then takes the list and compares it with the
 * lines it expects. Taking the list also empties it, so an expectation covers just what was asked
 * since the last taking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "console/cvar_table.h"
#include "fixtures/archive_builder.h"
#include "hud/k_hud.h"
#include "net/d_clisrv.h"
#include "resources/w_wad.h"
#include "state/g_state.h"
#include "sdl/i_video.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_audio_music_test
{

namespace
{

using yrvo::music::g_tunes;

// What the manager asked of the music device, one call a line.
std::vector<std::string> calls;
// The recorder's answers. Length and loop point are in milliseconds, while real_time is in tics,
// 35 to the second, so that it can be compared with gametic.
uint32_t song_length = 0, song_loop = 0, real_time = 0;

// Adds one formatted line to calls. Without arguments the text goes through "%s", so the compiler
// is not handed a format that is no literal.
void Note(const char *format, auto... args)
{
	// snprintf cuts a longer line to 79 characters and its terminator, and a test would then
	// compare the cut text.
	char line[80];
	if constexpr (sizeof...(args) == 0)
		std::snprintf(line, sizeof line, "%s", format);
	else
		std::snprintf(line, sizeof line, format, args...);
	calls.push_back(line);
}

// The entries are matched by position, so their order must follow the members of MusicDevice. The
// lambdas capture nothing and reach the list and the three answers as namespace variables.
// Requests that return a result report success, so these tests do not cover a device that refuses
// a song.
const yrvo::music::MusicDevice kRecorder = {
	[](const char *, std::size_t length) {
		Note("load %zu", length);
		return true;
	},
	[] { Note("unload"); },
	[](bool loop) {
		Note("play %d", loop);
		return true;
	},
	[](uint8_t target, uint8_t source, uint32_t ms, void (*)()) {
		// The callback parameter has no name and is dropped: a fade is written down but never
		// reported as finished, so a tune's end in these tests comes from the clock and the calls
		// made.
		Note("fade %u from %u over %u", target, source, ms);
		return true;
	},
	[](uint8_t target, uint32_t ms, void (*)()) {
		Note("fade %u over %u", target, ms);
		return true;
	},
	[](uint32_t ms) {
		Note("position %u", ms);
		return true;
	},
	[] { return song_length; },
	[] { return song_loop; },
	[](float speed) {
		// %g gives six significant digits without trailing zeros: normal speed reads "speed 1",
		// encore "speed 0.86471".
		Note("speed %g", speed);
		return true;
	},
	[](int volume) { Note("song volume %d", volume); },
	[](uint8_t volume) { Note("volume %u", volume); },
	[] { Note("pause"); },
	[] { Note("resume"); },
	[] { return real_time; },
};

// The tune table on a recording device, with songs "O_TUNEA" (3 bytes),
// "O_TUNEB" (4), "O_KGROW" (5) and "O_CHALNG" (6); TUNEA has a definition.
class Tunes : public TestWorld
{
protected:
	// The archive goes in before its definitions are read, since S_LoadMusicDefs is given the
	// index of the newest archive. The list is cleared last, so a test starts without lines left
	// by an earlier one.
	void SetUp() override
	{
		yrvo::fixtures::Pk3Builder pk3;
		// The songs are plain letters, not audio, which the recorder never decodes. Their
		// different lengths identify them in the "load" lines: "load 3" is O_TUNEA.
		pk3.File("O_TUNEA", "abc");
		pk3.File("O_TUNEB", "abcd");
		pk3.File("O_KGROW", "abcde");
		pk3.File("O_CHALNG", "abcdef");
		pk3.File("MUSICDEF", "Lump tunea\nTitle = Tune A\nVolume = 80\n");
		ASSERT_NE(AddArchive("songs.pk3", pk3.Build()), INT16_MAX);
		S_LoadMusicDefs(numwadfiles - 1);
		yrvo::music::g_music_device = kRecorder;
		calls.clear();
		song_length = 100000;
		song_loop = 0;
		real_time = 0;
	}
	// Returns the lines so far and leaves the list empty. A bare Calls() is therefore used to
	// throw away the lines of a test's preparation.
	static std::vector<std::string> Calls()
	{
		std::vector<std::string> taken;
		taken.swap(calls);
		return taken;
	}
	// Moves game time and real time together, so a synced tune sees no drift. A test of drift sets
	// the two apart itself.
	static void At(uint32_t tic)
	{
		gametic = tic;
		real_time = tic;
	}

	// As members these are set before SetUp runs. Credits must be on for the first test's credit
	// to appear, and streamer-safe music off, or songs without a definition would not start.
	yrvo::test::Scoped<uint32_t> tic_{gametic, 0};
	yrvo::test::Scoped<bool> encore_{encoremode, false};
	yrvo::test::Scoped<int32_t> credits_{cv_songcredits.value, 1};
	yrvo::test::Scoped<int32_t> streamer_{cv_streamersafemusic.value, 0};
};

// The level keeps its place in time while the higher tune is heard. It starts at tic 100 and
// returns at 170, so it resumes 70 * 1000 / 35 = 2000 ms into its song, not where it was
// interrupted at 135.
TEST_F(Tunes, AHigherTuneTakesOverAndTheLevelResumesWhereTimeHasTakenIt)
{
	At(100);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	// The whole list is compared, so the order counts too: the song is loaded and started before
	// its fade, position, volume and speed are set. "song volume 80" comes from the definition;
	// the grow tune has none and gets no such line.
	EXPECT_EQ(Calls(),
		(std::vector<std::string>{"load 3", "play 1", "fade 100 from 0 over 0", "position 0", "song volume 80",
			"speed 1"}));
	EXPECT_EQ(cursongcredit.text, " Tune A") << "the level's credit shows at its first hearing";
	EXPECT_STREQ(Music_CurrentId(), "level");

	At(135);
	cursongcredit = {};
	Music_Play("grow");
	EXPECT_EQ(Calls(),
		(std::vector<std::string>{"load 5", "play 1", "fade 100 from 0 over 0", "position 0", "speed 1"}));
	EXPECT_EQ(cursongcredit.text, "") << "the grow tune shows no credit";

	At(170);
	Music_Stop("grow");
	EXPECT_EQ(Calls(),
		(std::vector<std::string>{"load 3", "play 1", "fade 100 from 0 over 750", "position 2000", "song volume 80",
			"speed 1"}))
		<< "70 tics after its start, faded in over its resume time";
	EXPECT_EQ(cursongcredit.text, "") << "no second credit";

	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{}) << "the same song plays on";
	Music_StopAll();
	EXPECT_EQ(Calls(), std::vector<std::string>{"unload"});
	EXPECT_STREQ(Music_CurrentSong(), "");
	EXPECT_STREQ(Music_CurrentId(), "");
}

// The position is the seek plus the elapsed time, and past the end it wraps into the part after
// the loop point. With length 100000 and loop 20000, 130000 becomes 130000 - 80000 = 50000. A loop
// point equal to the length leaves nothing to wrap into, so the position stays. In encore one
// second of game time is 864 ms of song, since 1000 * 0.86471 is cut to a whole number.
TEST_F(Tunes, SeeksWrapAfterTheLoopPointAndSlowInEncore)
{
	struct Case
	{
		const char *what;
		bool encore;
		uint32_t length, loop, seek, elapsed;
		const char *position;
	};
	const Case cases[] = {
		{"past the end", false, 100000, 20000, 130000, 0, "position 50000"},
		{"within the song", false, 100000, 20000, 90000, 35, "position 91000"},
		{"no loop to wrap", false, 100000, 100000, 130000, 0, "position 130000"},
		{"encore", true, 100000, 0, 0, 35, "position 864"},
	};
	for (const Case &c : cases)
	{
		Music_StopAll();
		encoremode = c.encore;
		song_length = c.length;
		song_loop = c.loop;
		// The start tic must be set before the tune is played, as the elapsed time is counted from
		// it.
		At(1000);
		Music_Remap("level", "TUNEB");
		Music_Seek("level", c.seek);
		Music_Play("level");
		At(1000 + c.elapsed);
		// The flip makes the next tick set the song up again. Lines up to here are then dropped,
		// so the position checked is the one computed at the later tic.
		Music_Flip();
		Calls();
		Music_Tick();
		const std::vector<std::string> made = Calls();
		EXPECT_THAT(made, testing::Contains(c.position)) << c.what;
		EXPECT_THAT(made, testing::Contains(c.encore ? "speed 0.86471" : "speed 1")) << c.what;
	}
}

// The tunes start on different tics because equal rank is settled by the later start: finish at
// 101 beats finish_silence at 100. The level starts last but ranks lower, so it waits until both
// are out of the way.
TEST_F(Tunes, TheHighestRunningTuneIsHeardAndTheLaterOfEqualRank)
{
	At(100);
	Music_Play("finish_silence");
	At(101);
	Music_Remap("finish", "TUNEB");
	Music_Play("finish");
	EXPECT_STREQ(Music_CurrentId(), "finish");
	At(102);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	EXPECT_STREQ(Music_CurrentId(), "finish") << "a lower rank waits";
	Music_Suspend("finish");
	EXPECT_STREQ(Music_CurrentId(), "finish_silence");
	// The tune heard may have no song at all. It still holds back the level, which is how a
	// silence is made.
	EXPECT_STREQ(Music_CurrentSong(), "");
	Music_Stop("finish_silence");
	EXPECT_STREQ(Music_CurrentId(), "level");
	Music_UnSuspend("finish");
	EXPECT_STREQ(Music_CurrentId(), "finish");
}

// The level's end adds its fade to the delay: 1500 ms is 52 whole tics, giving 122. The position
// tune counts its fade inside the delay, so 70 stays 70. Its 3500 ms fade is 122 tics, longer than
// what is left, so it starts at once and is cut off by the end.
TEST_F(Tunes, DelayedEndsFadeOutAndEnd)
{
	At(0);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	Music_DelayEnd("level", 70);
	EXPECT_EQ(Music_DurationLeft("level"), 70u + 52) << "the fade-out follows the delay";
	Music_Remap("position", "TUNEB");
	Music_Play("position");
	Calls();
	Music_DelayEnd("position", 70);
	EXPECT_EQ(Music_DurationLeft("position"), 70u) << "the fade-out lies within it";
	EXPECT_EQ(Calls(), std::vector<std::string>{"fade 0 over 3500"}) << "122 tics of fading are more than the 70 left";
	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{}) << "one fade";
	EXPECT_TRUE(Music_Playing("position"));
	At(70);
	// The tune counts as ended by the clock alone, before a tick has run. The tick then hands the
	// device to the level, which still has 52 tics left.
	EXPECT_FALSE(Music_Playing("position"));
	Music_Tick();
	EXPECT_STREQ(Music_CurrentId(), "level");

	// The end falls at tic 71, yet the tune is still current at 80: for this tune, reaching the
	// end does not close it.
	Music_Remap("stereo", "TUNEB");
	Music_Play("stereo");
	Music_DelayEnd("stereo", 1);
	At(80);
	Music_Tick();
	EXPECT_STREQ(Music_CurrentId(), "stereo") << "kept open past its end";
}

// A drift of two tics between game time and real time, in either direction, causes a seek, and
// that seek becomes the new point to measure from.
TEST_F(Tunes, SyncedTunesFollowRealTime)
{
	At(10);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	// Sets the point from which drift is measured, with both clocks at 10.
	g_tunes.sync_tic = gametic;
	g_tunes.sync_time = real_time;
	Calls();
	struct Case
	{
		uint32_t game, real;
		bool sought;
	};
	// At 30/32 real time has run 22 tics against 20, so the tune is sought and measuring restarts
	// there. At 60/60 game time has then run 30 against 28, again two apart. Measured from the
	// first point that case would show no drift, so it proves the restart.
	const Case cases[] = {{20, 21, false}, {30, 32, true}, {40, 41, false}, {50, 51, false}, {60, 60, true}};
	for (const Case &c : cases)
	{
		gametic = c.game;
		real_time = c.real;
		Music_Tick();
		EXPECT_EQ(!Calls().empty(), c.sought) << c.game << " " << c.real;
	}
	Music_Remap("level_nosync", "TUNEB");
	Music_Play("level_nosync");
	Calls();
	real_time += 100;
	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{}) << "without sync";
}

// TUNEB has no definition, so in this mode it must not be started. The pause still reaches the
// device, but the unpause must not, or the song would be heard after all.
TEST_F(Tunes, StreamerSafeMusicLoadsUndefinedSongsSilently)
{
	cv_streamersafemusic.value = 1;
	Music_Remap("menu", "TUNEB");
	Music_Play("menu");
	EXPECT_THAT(Calls(), testing::Not(testing::Contains("play 1")));
	Music_Pause("menu");
	Music_UnPause("menu");
	EXPECT_EQ(Calls(), std::vector<std::string>{"pause"}) << "unpausing does not start it";
	Music_Remap("menu", "TUNEA");
	Music_Flip();
	Music_Tick();
	EXPECT_THAT(Calls(), testing::Contains("play 1")) << "a defined song plays";
}

// Playing here means running in the table, not being heard, so several tunes can be playing at
// once. The exemption is used up by the first StopAll, and the second one ends the level.
TEST_F(Tunes, StopAllSparesResistingAndExemptTunes)
{
	for (const char *id : {"title", "stereo", "menu", "level"})
		Music_Play(id);
	Music_BatchExempt("level");
	Music_StopAll();
	EXPECT_TRUE(Music_Playing("title"));
	EXPECT_TRUE(Music_Playing("stereo"));
	EXPECT_FALSE(Music_Playing("menu"));
	EXPECT_TRUE(Music_Playing("level")) << "exempt once";
	Music_StopAll();
	EXPECT_FALSE(Music_Playing("level"));
	EXPECT_TRUE(Music_Playing("title"));
}

// The sound test's play time: a one-shot its length; a looping song whole
// loops past its loop point until it lasts 4 seconds, at least one.
TEST(SoundTestPlayTime, LoopsExtendAShortSongToFourSeconds)
{
	struct Case
	{
		uint32_t length, loop;
		bool oneshot;
		uint32_t ms;
	};
	// A loop adds length - loop: 30000 + 20000 = 50000, 2000 + 4 * 500 = 4000, and 179999 + 999 =
	// 180998. The expected milliseconds are turned into tics rounding down, so 180998 gives 6334.
	const Case cases[] = {
		{30000, 10000, false, 50000},    // one extra loop
		{2000, 1500, false, 4000},       // four
		{2000, 1500, true, 2000},        // a one-shot plays its length
		{180000, 0, false, 180000},      // over 179999 ms: never extended
		{179999, 179000, false, 180998}, // the longest extended: one loop
		{5000, 5000, false, 5000},       // no loop inside the song
	};
	for (const Case &c : cases)
		EXPECT_EQ(S_SoundTestPlayTics(c.length, c.loop, c.oneshot), c.ms * 35 / 1000)
			<< c.length << " " << c.loop << " " << c.oneshot;
}

// The selection plays on "stereo" and "stereo_fade": in the automatic
// sequence the fading tune is heard and ends after the play time, then the
// next track plays; a one-shot ends on "stereo" itself.
TEST_F(Tunes, TheSoundTestPlaysTheSelectionForItsPlayTime)
{
	// The definition lives on the stack while soundtest.current points to it, so the pointer has
	// to be cleared before the test returns.
	songdef_t def;
	std::snprintf(def.name[0], sizeof def.name[0], "tunea");
	std::snprintf(def.name[1], sizeof def.name[1], "tuneb");
	def.numtracks = 2;
	def.oneshot[1] = 1;
	song_length = 2000;
	song_loop = 1500;
	At(100);
	soundtest.current = &def;
	soundtest.autosequence = 1;
	S_SoundTestPlay();
	EXPECT_TRUE(S_SoundTestPlaying());
	EXPECT_STREQ(S_SoundTestTune(0), "stereo_fade") << "the fading tune is heard";
	EXPECT_TRUE(Music_Suspended("stereo"));
	EXPECT_STREQ(Music_Song("stereo_fade"), "tunea");
	EXPECT_EQ(Music_DurationLeft("stereo_fade"), 140u) << "4 s, with no fade for a first track";
	EXPECT_TRUE(S_SoundTestCanSequenceFade());

	S_SoundTestTogglePause();
	EXPECT_TRUE(Music_Paused("stereo_fade"));
	S_SoundTestTogglePause();
	EXPECT_FALSE(Music_Paused("stereo_fade"));

	// The track began at 100 and lasts 140 tics, so 239 is its last tic and 241 is past its end.
	// The one-shot then starts at 241 and lasts 70 tics, so it is over at 312.
	At(239);
	S_TickSoundTest();
	EXPECT_EQ(soundtest.currenttrack, 0) << "still playing";
	At(241);
	Music_Tick();
	S_TickSoundTest();
	EXPECT_EQ(soundtest.currenttrack, 1) << "the next track";
	EXPECT_STREQ(S_SoundTestTune(0), "stereo") << "a one-shot does not fade";
	EXPECT_STREQ(Music_Song("stereo"), "tuneb");
	EXPECT_EQ(Music_DurationLeft("stereo"), 70u) << "its length alone";
	EXPECT_FALSE(S_SoundTestCanSequenceFade());

	At(312);
	Music_Tick();
	S_TickSoundTest();
	EXPECT_FALSE(S_SoundTestPlaying()) << "after the last track, with no other definition to go to";
	EXPECT_FALSE(Music_Playing("stereo"));
	EXPECT_EQ(soundtest.autosequence, 0);
	EXPECT_EQ(soundtest.current, nullptr);

	// A length of zero gives no play time, so playing must stop instead of running with nothing to
	// wait for. The same holds below when no definition is selected.
	song_length = 0;
	soundtest.current = &def;
	soundtest.currenttrack = 0;
	S_SoundTestPlay();
	EXPECT_FALSE(S_SoundTestPlaying()) << "a song of no length stops the test";
	soundtest.current = nullptr;
	S_SoundTestPlay();
	EXPECT_FALSE(S_SoundTestPlaying());
}

// The debug overlay's music lines read the tune heard, its song and the
// song's definition.
TEST_F(Tunes, TheDebugStateNamesTheTuneHeardAndItsDefinition)
{
	At(10);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	hud_musicstate_t state;
	Music_DebugState(&state);
	EXPECT_STREQ(state.tune, "level");
	EXPECT_STREQ(state.song, "TUNEA");
	EXPECT_TRUE(state.loops);
	EXPECT_EQ(state.length, 100000u);
	EXPECT_TRUE(state.has_musicdef);
	EXPECT_EQ(state.volume, 80);

	Music_Remap("finish", "TUNEB");
	Music_Play("finish");
	// Cleared before the second reading, so the flags of the level cannot be mistaken for those of
	// the finish tune.
	state = {};
	Music_DebugState(&state);
	EXPECT_STREQ(state.tune, "finish");
	EXPECT_FALSE(state.loops);
	EXPECT_FALSE(state.has_musicdef);
}

// The automatic sequence plays each definition of the sequence in turn and
// starts again after the last; a definition's last track fades out over 5 s
// past its play time before the next begins.
TEST_F(Tunes, TheAutomaticSequenceWalksTheSequenceAndWraps)
{
	const std::string text = "Lump tuneb\n";
	S_ParseMusicDefs(text.data(), text.size(), "songs.pk3", "MUSICDEF");
	// The sequence is built after the extra definition is parsed, so that it holds both tunea and
	// tuneb.
	S_PopulateSoundTestSequence();
	song_length = 2000;
	song_loop = 1500;
	At(100);
	soundtest.test_playing = 1;
	soundtest.autosequence = 1;
	S_UpdateSoundTestDef(false, false, false);
	EXPECT_STREQ(Music_Song("stereo_fade"), "tunea");
	EXPECT_EQ(Music_DurationLeft("stereo_fade"), 140u + 175u) << "4 s, then the 5 s fade";
	// A turn lasts 140 + 175 = 315 tics. Stepping 314 and then 1 checks both sides of the change:
	// tuneb begins at tic 415, and at 730 the sequence wraps to tunea.
	for (const char *next : {"tuneb", "tunea"})
	{
		At(gametic + 314);
		Music_Tick();
		S_TickSoundTest();
		EXPECT_STRNE(Music_Song("stereo_fade"), next) << "one tic before the end";
		At(gametic + 1);
		Music_Tick();
		S_TickSoundTest();
		EXPECT_STREQ(Music_Song("stereo_fade"), next);
		EXPECT_TRUE(Music_Playing("stereo_fade"));
	}
	EXPECT_TRUE(S_SoundTestPlaying());
}

// The game's pause holds every tune; an unfocused window resumes them only
// when the music may play in the background ("bgaudio" bit 1).
TEST_F(Tunes, TheAudioPauseHoldsTheTunesUntilTheyMayBeHeard)
{
	// The same pause is tried in three states: unfocused without background music, where the
	// resume must send nothing and leave the tunes held; unfocused with it; and focused without
	// it.
	const yrvo::test::Scoped<bool> focus(window_notinfocus, true);
	const yrvo::test::Scoped<int32_t> background(cv_bgaudio.value, 0);
	At(10);
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	Calls();
	S_PauseAudio();
	EXPECT_EQ(Calls(), std::vector<std::string>{"pause"});
	S_ResumeAudio();
	EXPECT_EQ(Calls(), std::vector<std::string>{}) << "unfocused, without background music";
	cv_bgaudio.value = 1;
	S_ResumeAudio();
	EXPECT_EQ(Calls(), std::vector<std::string>{"resume"});
	S_PauseAudio();
	window_notinfocus = false;
	cv_bgaudio.value = 0;
	Calls();
	S_ResumeAudio();
	EXPECT_EQ(Calls(), std::vector<std::string>{"resume"}) << "a focused window is heard";
}

// The pause from 60 to 160 is left out of the count: 10 tics have elapsed both before and after
// the unpause, and 190 of the 200 remain instead of 90.
TEST_F(Tunes, APauseDoesNotCountAsElapsed)
{
	At(50);
	Music_Play("comeon");
	Music_DelayEnd("comeon", 200);
	At(60);
	Music_Pause("comeon");
	At(160);
	EXPECT_EQ(Music_Elapsed("comeon"), 10u);
	Music_UnPause("comeon");
	EXPECT_EQ(Music_Elapsed("comeon"), 10u);
	EXPECT_EQ(Music_DurationLeft("comeon"), 190u);
	EXPECT_EQ(Music_TotalDuration("comeon"), 200u);
}

// An unknown name is ignored, and asking for it gives an empty or zero answer. Playing or
// remapping it must not add an entry to the table.
TEST_F(Tunes, UnknownTunesDoNothing)
{
	Music_Play("nosuch");
	Music_Remap("nosuch", "TUNEA");
	Music_Seek("nosuch", 5);
	Music_DelayEnd("nosuch", 5);
	EXPECT_FALSE(Music_Playing("nosuch"));
	EXPECT_STREQ(Music_Song("nosuch"), "");
	EXPECT_EQ(Music_DurationLeft("nosuch"), 0u);
	EXPECT_FALSE(Music_CanLoop("nosuch"));
	EXPECT_EQ(g_tunes.find("nosuch"), nullptr);
	EXPECT_EQ(Calls(), std::vector<std::string>{});
}

// Lowering the volume takes effect at once, while the reset fades back to 100. A second reset
// finds nothing to change and must not start another fade.
TEST_F(Tunes, TheLevelVolumeIsSetAtOnceAndFadedBack)
{
	Music_Remap("level", "TUNEA");
	Music_Play("level");
	Calls();
	Music_LevelVolume(40);
	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{"volume 40"});
	Music_ResetLevelVolume();
	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{"fade 100 over 750"});
	Music_ResetLevelVolume();
	Music_Tick();
	EXPECT_EQ(Calls(), std::vector<std::string>{});
}

// The old song is unloaded so that it does not play on under the new tune. "load" is also a part
// of "unload", so the check after the tick rules out both. A new song is taken up once the tune is
// remapped and flipped.
TEST_F(Tunes, AMissingSongLeavesTheDeviceEmptyUntilAnotherIsChosen)
{
	Music_Remap("menu", "NOSONG");
	Music_Play("menu");
	EXPECT_EQ(Calls(), std::vector<std::string>{"unload"});
	Music_Tick();
	EXPECT_THAT(Calls(), testing::Not(testing::Contains(testing::HasSubstr("load")))) << "no retry";
	Music_Remap("menu", "TUNEB");
	Music_Flip();
	Music_Tick();
	EXPECT_THAT(Calls(), testing::Contains("load 4"));
}

} // namespace

} // namespace unity_audio_music_test
