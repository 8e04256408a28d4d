// The sound-effect channels against the recording device: volume and
// separation for each place, split views, channel choice, stops, the gate,
// the per-frame update and the closed captions.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/device_graph.hpp"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "resources/r_skins.h"
#include "audio/i_sound.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/test_world.h"

namespace unity_audio_s_sound_test
{

namespace
{
using yrvo::test::RecordingSoundDevice;
using yrvo::test::Scoped;

// One map unit in fixed point; the tests give places in whole units and multiply by this.
constexpr fixed16_t U = FRACUNIT;
// Rows of S_sfx borrowed by the tests. SetUp gives kLoud priority 100, kBeep and kHorn 64 and
// kQuiet 10, and the stealing and caption tests rely on that order.
constexpr int32_t kBeep = 500, kHorn = 501, kLoud = 502, kQuiet = 503;
constexpr int32_t SF_TOTALLYSINGLE = 0x1, SF_NOMULTIPLESOUND = 0x2, SF_X4AWAYSOUND = 0x8, SF_X8AWAYSOUND = 0x10,
				  SF_NOINTERRUPT = 0x20, SF_X2AWAYSOUND = 0x40;

// A level with eight sound channels and a recording device in place of a real one. The listener is
// player 0's object, at the origin and facing along +x, so +y is its left. Tests start effects
// from the four sources and read back what the device was given.
class Channels : public TestWorld
{
protected:
	RecordingSoundDevice device;
	mobj_t listener{};
	mobj_t sources[4]{};
	// At this scale a distance in map units enters the volume formula as it is.
	Scoped<fixed16_t> scale{mapobjectscale, FRACUNIT};
	Scoped<gamestate_t> state{gamestate, GS_LEVEL};

	void SetUp() override
	{
		// The device goes in before the channels are set up, because setting their number already
		// reports it to the device.
		device.Install();
		UseChannels(8);
		players[0].mo = &listener;
		for (int32_t sfx : {kBeep, kHorn, kLoud, kQuiet})
		{
			S_sfx[sfx].priority = 64;
			// The rows share one name on purpose: the lookup by name must settle on the first of
			// them, and the warning about undecodable rows prints it.
			S_sfx[sfx].name = "fixtur";
		}
		S_sfx[kLoud].priority = 100;
		S_sfx[kQuiet].priority = 10;
	}
	void TearDown() override
	{
		// The players point at objects owned by the fixture or by a test's own frame, so the
		// pointers are cleared before the engine's teardown runs.
		for (player_t &player : players)
			player.mo = nullptr;
		CV_StealthSet(&cv_numChannels, cv_numChannels.defaultvalue);
		CV_StealthSet(&cv_closedcaptioning, cv_closedcaptioning.defaultvalue);
		TestWorld::TearDown();
	}
	// Changing the variable is not enough; SetChannelsNum applies it, stopping what plays and
	// telling the device the new count.
	static void UseChannels(int32_t count)
	{
		CV_StealthSetValue(&cv_numChannels, count);
		SetChannelsNum();
	}
	// Moves source i and returns it. The address stays the same, so a second call with the same
	// index moves the origin of an effect that may still be playing.
	mobj_t *At(int32_t i, int x, int y, int z = 0)
	{
		sources[i].x = x * U;
		sources[i].y = y * U;
		sources[i].z = z * U;
		return &sources[i];
	}
	// A channel counts as busy while its sfxinfo is set. The numbers come out in ascending order,
	// so tests can compare whole lists.
	std::vector<int32_t> PlayingChannels() const
	{
		std::vector<int32_t> playing;
		for (int32_t c = 0; c < numofchannels; c++)
			if (channels[c].sfxinfo)
				playing.push_back(c);
		return playing;
	}
};

// (source place, flags, listener facing) -> what the device is given.
TEST_F(Channels, VolumeAndSeparationFollowThePlace)
{
	// Below 160 units the volume is 255; from there it is (1536 - distance) * 15 / 86, rounded
	// down, and past 1536 nothing starts. So 160 gives 240, 500 gives 180 and 1000 gives 93. The
	// away flags divide the distance and multiply with each other: 8000 units under x8 and x4
	// count as 250, giving 224. Separation is 128 in the middle, 32 at full left and 224 at full
	// right.
	struct Case
	{
		const char *what;
		int x, y, z;
		int32_t flags;
		binangle_t facing;
		bool heard;
		int32_t volume, separation;
	} cases[] = {
		{"close: no attenuation", 100, 0, 0, 0, 0, true, 255, 128},
		{"at the close distance", 160, 0, 0, 0, 0, true, 240, 128},
		{"1000 ahead", 1000, 0, 0, 0, 0, true, 93, 128},
		{"almost clipped", 1530, 0, 0, 0, 0, true, 1, 128},
		{"past the clipping distance", 1540, 0, 0, 0, 0, false, 0, 0},
		{"left", 0, 500, 0, 0, 0, true, 180, 32},
		{"right", 0, -500, 0, 0, 0, true, 180, 224},
		{"behind", -500, 0, 0, 0, 0, true, 180, 128},
		{"facing north, the east is right", 500, 0, 0, 0, ANGLE_90, true, 180, 224},
		{"straight above: centred", 0, 0, 1000, 0, 0, true, 93, 128},
		{"eight times as far", 8000, 0, 0, SF_X8AWAYSOUND, 0, true, 93, 128},
		{"x8 and x2 combine", 16000, 0, 0, SF_X8AWAYSOUND | SF_X2AWAYSOUND, 0, true, 93, 128},
		{"x8 and x4 combine", 0, 8000, 0, SF_X8AWAYSOUND | SF_X4AWAYSOUND, 0, true, 224, 32},
	};
	for (const Case &c : cases)
	{
		// Each case begins with free channels and an empty record, so that a single start is the
		// case's own.
		S_StopSounds();
		device.starts.clear();
		S_sfx[kBeep].flags = c.flags;
		listener.angle = c.facing;
		S_StartSound(At(0, c.x, c.y, c.z), kBeep);
		if (!c.heard)
		{
			EXPECT_TRUE(device.starts.empty()) << c.what;
			continue;
		}
		ASSERT_EQ(device.starts.size(), 1u) << c.what;
		EXPECT_EQ(device.starts[0].volume, c.volume) << c.what;
		EXPECT_EQ(device.starts[0].separation, c.separation) << c.what;
	}
}

TEST_F(Channels, MapScaleStereoReverseAndTheChaseCamera)
{
	{
		Scoped<fixed16_t> big(mapobjectscale, 2 * FRACUNIT);
		S_StartSound(At(0, 2000, 0), kBeep);
		ASSERT_EQ(device.starts.size(), 1u);
		EXPECT_EQ(device.starts[0].volume, 93) << "twice the scale: half the distance";
	}
	// Either setting swaps the sides and both together cancel out, so the source on the left is
	// heard at 224 when exactly one of them is on.
	struct Flip
	{
		bool reverse, encore;
		int32_t separation;
	} flips[] = {{false, false, 32}, {true, false, 224}, {false, true, 224}, {true, true, 32}};
	for (const Flip &f : flips)
	{
		S_StopSounds();
		device.starts.clear();
		CV_StealthSetValue(&stereoreverse, f.reverse);
		Scoped<bool> encore(encoremode, f.encore);
		S_StartSound(At(0, 0, 500), kBeep);
		ASSERT_EQ(device.starts.size(), 1u);
		EXPECT_EQ(device.starts[0].separation, f.separation) << f.reverse << f.encore;
	}
	// The fixture's teardown does not put this variable back, so the test does.
	CV_StealthSetValue(&stereoreverse, 0);

	// The chase camera hears from behind the kart.
	S_StopSounds();
	device.starts.clear();
	// With the chase camera on, distance is measured from the camera at -1000. The source at 160
	// is then 1160 units away and gets volume 65, where the kart itself would hear 240.
	camera[0].chase = true;
	camera[0].x = -1000 * U;
	S_StartSound(At(0, 160, 0), kBeep);
	// Reset before the assertion, since a failed ASSERT leaves the test at once and the camera is
	// global.
	camera[0] = {};
	ASSERT_EQ(device.starts.size(), 1u);
	EXPECT_EQ(device.starts[0].volume, (1536 - 1160) * 15 / 86);
}

TEST_F(Channels, SoundsWithoutAPlaceOrFromTheListenerAreNotPlaced)
{
	S_StartSound(nullptr, kBeep);
	S_StartSound(&listener, kHorn);
	ASSERT_EQ(device.starts.size(), 2u);
	// A null origin and the listener's own object take the same path: full volume, centred, no
	// distance.
	for (const yrvo::test::SoundStart &start : device.starts)
	{
		EXPECT_EQ(start.volume, 255);
		EXPECT_EQ(start.separation, 128);
	}

	// Without a listener a placed effect is not started; one without origin still is.
	players[0].mo = nullptr;
	device.starts.clear();
	S_StartSound(At(0, 10, 0), kBeep);
	EXPECT_TRUE(device.starts.empty());
	// The volume asked for reaches the device unchanged, as there is no distance to reduce it.
	S_StartSoundAtVolume(nullptr, kBeep, 100);
	ASSERT_EQ(device.starts.size(), 1u);
	EXPECT_EQ(device.starts[0].volume, 100);
}

// Split views: the base volume is scaled by the number of views, the nearest
// view hears, and what passes 255 is held at 255.
TEST_F(Channels, SplitViewsScaleTheBaseVolumeAndTheNearestViewHears)
{
	mobj_t second{};
	second.x = 5000 * U;
	players[1].mo = &second;
	// Indexed by the number of views less one. The two-view base of 312 exceeds what a device
	// volume can hold and is kept as it is in the channel.
	const int32_t bases[] = {255, 312, 255, 220};
	for (int32_t views = 1; views <= 4; views++)
	{
		S_StopSounds();
		Scoped<uint8_t> split(r_splitscreen, static_cast<uint8_t>(views - 1));
		// Each view shows player 1, whose listener stands 10 units from the source. Player 0's
		// listener at the origin is far out of range and must not matter.
		for (int32_t i = 0; i < views; i++)
			displayplayers[i] = 1;
		S_StartSound(At(0, 5010, 0), kBeep);
		ASSERT_EQ(PlayingChannels().size(), 1u) << views;
		EXPECT_EQ(channels[0].basevolume, bases[views - 1]) << views;
	}
	// Two views, the source beside the second: the update hands the clamped base.
	S_StopSounds();
	// r_splitscreen holds the number of views less one, so 1 means two views.
	Scoped<uint8_t> split(r_splitscreen, 1);
	device.starts.clear();
	// Straight above the listener by 100 units: close enough for no attenuation and with no side
	// to lean to, so the base volume alone decides.
	S_StartSound(At(0, 5000, 0, 100), kBeep);
	ASSERT_EQ(device.starts.size(), 1u);
	EXPECT_EQ(device.starts[0].volume, 255);
	S_UpdateSounds();
	ASSERT_EQ(device.updates.size(), 1u);
	EXPECT_EQ(device.updates[0].volume, 255) << "312 is held at 255, not wrapped to 56";
	EXPECT_EQ(device.updates[0].separation, 128);
	// The other tests listen through player 0, so the views are handed back to that player.
	for (int32_t &display : displayplayers)
		display = 0;
}

TEST_F(Channels, ChannelChoiceFollowsTheRowsFlags)
{
	UseChannels(4);
	mobj_t *a = At(0, 10, 0), *b = At(1, 20, 0);
	// A singular effect on channel 3 while channel 1 is free: channel 1, the first copy plays on.
	S_sfx[kBeep].singular = 1;
	S_StartSound(a, kHorn);
	S_StartSound(a, kQuiet);
	S_StartSound(b, kLoud);
	S_StartSound(b, kBeep);
	// The four starts fill channels 0 to 3 in order. Freeing 1 leaves a gap ahead of the kBeep
	// copy on 3, and the search takes the gap before it gets to that copy.
	S_StopChannel(1);
	S_StartSound(a, kBeep);
	EXPECT_EQ(device.starts.back().channel, 1);
	EXPECT_TRUE(channels[3].sfxinfo) << "the copy after the free channel keeps playing";

	struct Case
	{
		const char *what;
		int32_t flags;
		bool sameorigin;
		bool started;
	} cases[] = {
		{"same origin restarts", 0, true, true},
		{"no interrupt refuses", SF_NOINTERRUPT, true, false},
		{"no multiple refuses any origin", SF_NOMULTIPLESOUND, false, false},
	};
	for (const Case &c : cases)
	{
		S_StopSounds();
		S_sfx[kHorn].flags = c.flags;
		S_StartSound(a, kHorn);
		// Counted after the first start, so the difference shows what the second one did. Whether
		// it restarts or is refused, channel 0 stays the only busy one.
		const std::size_t starts = device.starts.size();
		S_StartSound(c.sameorigin ? a : b, kHorn);
		EXPECT_EQ(device.starts.size(), starts + (c.started ? 1 : 0)) << c.what;
		EXPECT_EQ(PlayingChannels(), std::vector<int32_t>{0}) << c.what;
	}
	S_sfx[kHorn].flags = 0;

	// Totally single: the origin's other such effect is cut and its channel reused.
	S_StopSounds();
	S_sfx[kHorn].flags = S_sfx[kQuiet].flags = SF_TOTALLYSINGLE;
	// This effect holds channel 0, so landing on 1 shows that the cut effect's channel was taken
	// over. kQuiet replaces kHorn despite its lower priority, 10 against 64.
	S_StartSound(b, kBeep);
	S_StartSound(a, kHorn);
	S_StartSound(a, kQuiet);
	EXPECT_EQ(device.starts.back().channel, 1);
	EXPECT_EQ(channels[1].sfxinfo, &S_sfx[kQuiet]);
}

TEST_F(Channels, AFullPoolStealsOnlyFromEqualOrLowerPriority)
{
	UseChannels(2);
	S_StartSound(At(0, 10, 0), kLoud);
	S_StartSound(At(1, 10, 0), kLoud);
	const std::size_t starts = device.starts.size();
	// Priority 64 against two channels at 100 is refused. The kLoud that follows ties with both
	// and takes the first, channel 0.
	S_StartSound(At(2, 10, 0), kBeep);
	EXPECT_EQ(device.starts.size(), starts) << "every channel plays something more important";
	S_StartSound(At(2, 10, 0), kLoud);
	ASSERT_EQ(device.starts.size(), starts + 1);
	EXPECT_EQ(device.starts.back().channel, 0);
	EXPECT_EQ(channels[0].origin, &sources[2]);

	// With no channels every start is refused; a change stops what plays and tells the device.
	UseChannels(0);
	EXPECT_EQ(device.channelcounts.back(), 0);
	EXPECT_TRUE(device.playing.empty());
	S_StartSound(nullptr, kLoud);
	EXPECT_EQ(device.starts.size(), starts + 1);
	EXPECT_EQ(numofchannels, 0);
}

TEST_F(Channels, StopsByOriginIdAndNumber)
{
	// Two origins play the same two effects: a on channels 0 and 1, b on 2 and 3. Each stop below
	// can thus be told apart by the channels it empties.
	mobj_t *a = At(0, 10, 0), *b = At(1, 20, 0);
	S_StartSound(a, kBeep);
	S_StartSound(a, kHorn);
	S_StartSound(b, kBeep);
	S_StartSound(b, kHorn);
	EXPECT_TRUE(S_OriginPlaying(a));
	EXPECT_TRUE(S_SoundPlaying(b, kHorn));
	EXPECT_TRUE(S_IdPlaying(kBeep));

	S_StopSoundByID(a, kHorn);
	EXPECT_EQ(PlayingChannels(), (std::vector<int32_t>{0, 2, 3}));
	S_StopSoundByNum(kBeep);
	EXPECT_EQ(PlayingChannels(), std::vector<int32_t>{3});
	// Stopping a null origin leaves b's effect on channel 3 alone; the recorded stops below would
	// show it otherwise.
	S_StopSound(nullptr);
	EXPECT_FALSE(S_OriginPlaying(nullptr));
	EXPECT_FALSE(S_SoundPlaying(nullptr, kHorn));
	S_StopSound(b);
	EXPECT_TRUE(PlayingChannels().empty());
	EXPECT_EQ(device.stops, (std::vector<int32_t>{1, 0, 2, 3}));

	// Numbers outside the table are refused, negative ones like 0.
	for (int32_t sfx : {0, -1, -100000, NUMSFX, NUMSFX + 7})
	{
		S_StartSound(nullptr, sfx);
		S_StopSoundByNum(sfx);
		EXPECT_FALSE(S_IdPlaying(sfx));
	}
	// The four starts are those at the top of the test; the refused numbers added none and stopped
	// nothing.
	EXPECT_EQ(device.starts.size(), 4u);
}

TEST_F(Channels, TheGateClosesWithoutFocusAndForUndecodableRows)
{
	{
		Scoped<bool> unfocused(window_notinfocus, true);
		S_StartSound(nullptr, kBeep);
		EXPECT_TRUE(device.starts.empty()) << "no focus, effects not kept in the background";
		// With this setting effects go on playing while the window has no focus.
		CV_StealthSetValue(&cv_bgaudio, 2);
		S_StartSound(nullptr, kBeep);
		EXPECT_EQ(device.starts.size(), 1u);
		// Restored by hand, since the fixture does not look after this variable.
		CV_StealthSet(&cv_bgaudio, cv_bgaudio.defaultvalue);
	}
	// Focus is back once the block above has ended, so the refusals here come from the row alone.
	device.undecodable.insert(kHorn);
	const std::string printed = yrvo::test::Captured([] {
		S_StartSound(nullptr, kHorn);
		S_StartSound(nullptr, kHorn);
	});
	EXPECT_EQ(device.starts.size(), 1u);
	const std::string warning = "Tried to load invalid sfx_fixtur";
	EXPECT_NE(printed.find(warning), std::string::npos) << printed;
	// The first and the last match are at the same place, so two attempts printed a single
	// warning.
	EXPECT_EQ(printed.find(warning), printed.rfind(warning)) << "told once";
}

TEST_F(Channels, ACharacterPlaysItsOwnSound)
{
	Scoped<int32_t> loaded(numskins, 1);
	// The row names slot 3 of a character's sounds. The kart's skin maps that slot to kHorn, so
	// both the device and the channel carry kHorn although kBeep was asked for.
	S_sfx[kBeep].skinsound = 3;
	skins[0].soundsid[3] = kHorn;
	mobj_t *kart = At(0, 10, 0);
	kart->skin = &skins[0];
	S_StartSound(kart, kBeep);
	ASSERT_EQ(device.starts.size(), 1u);
	EXPECT_EQ(device.starts[0].sfx, kHorn);
	EXPECT_EQ(channels[0].sfxinfo, &S_sfx[kHorn]);
	// The skins are global, so the mapping is taken out again.
	skins[0].soundsid[3] = 0;
}

TEST_F(Channels, TheFrameUpdateFollowsStopsAndKeeps)
{
	mobj_t *moving = At(0, 100, 0);
	S_StartSound(moving, kBeep);
	S_StartSound(At(1, 100, 0), kHorn);
	// The effect started at 100 units and full volume. At 1000 the update must recompute it to 93,
	// while the source that stayed put keeps 255.
	moving->x = 1000 * U;
	S_UpdateSounds();
	EXPECT_EQ(device.frames, 1) << "the device's frame work runs every frame";
	ASSERT_EQ(device.updates.size(), 2u);
	EXPECT_EQ(device.updates[0].volume, 93);
	EXPECT_EQ(device.updates[1].volume, 255);

	// A finished effect frees its channel; an inaudible one is stopped.
	device.Finish(1);
	// 2000 units is past the clipping distance of 1536, so channel 0 is stopped in the same update
	// that frees the finished channel 1.
	moving->x = 2000 * U;
	S_UpdateSounds();
	EXPECT_TRUE(PlayingChannels().empty());

	// Without a listener a channel keeps what it had.
	S_StartSound(At(2, 500, 0), kBeep);
	players[0].mo = nullptr;
	device.updates.clear();
	S_UpdateSounds();
	// No volume can be worked out without a listener, so the device hears nothing new and the
	// effect is neither changed nor stopped.
	EXPECT_TRUE(device.updates.empty());
	EXPECT_EQ(PlayingChannels(), std::vector<int32_t>{0});
}

TEST_F(Channels, NamedSoundsTakeTenExtraSlots)
{
	S_StartSoundName(nullptr, "fixtur");
	// Several rows carry this name; the lowest, kBeep, is chosen and no extra slot is used.
	EXPECT_EQ(device.starts.back().sfx, kBeep) << "a known name plays its row";
	// More than ten channels, so that all ten extra sounds can play at once and none of them gives
	// up its slot.
	UseChannels(16);
	for (int i = 0; i < 10; i++)
		S_StartSoundName(nullptr, ("xtra" + std::to_string(i)).c_str());
	EXPECT_EQ(sfxfree, sfx_freeslot0 + 10);
	EXPECT_STREQ(S_sfx[sfx_freeslot0 + 9].name, "xtra9");
	S_StartSoundName(nullptr, "xtraz");
	EXPECT_EQ(sfxfree, sfx_freeslot0 + 10) << "all ten play";
	S_StopSoundByNum(sfx_freeslot0 + 4);
	// The limit is on slots in use. Slot 4 has gone idle, so its sound is released and the new
	// name goes into the next unused row, number 10, rather than into row 4.
	S_StartSoundName(nullptr, "xtraz");
	EXPECT_STREQ(S_sfx[sfx_freeslot0 + 10].name, "xtraz");
	EXPECT_EQ(S_sfx[sfx_freeslot0 + 4].priority, 0) << "the idle slot's sound was released";
}

// Turns captions on over the recording device. The base class's teardown sets the variable back to
// its default.
class ClosedCaptions : public Channels
{
protected:
	void SetUp() override
	{
		Channels::SetUp();
		CV_StealthSetValue(&cv_closedcaptioning, 1);
	}
	// Reads the caption lines as row numbers, found by subtracting the start of S_sfx, with -1 for
	// an empty line.
	static std::vector<int32_t> Lines()
	{
		std::vector<int32_t> rows;
		for (const captionline_t &line : closedcaptions)
			rows.push_back(line.sfx ? static_cast<int32_t>(line.sfx - S_sfx) : -1);
		return rows;
	}
};

TEST_F(ClosedCaptions, LinesOrderByPriorityAndMergeByText)
{
	S_StartSound(nullptr, kBeep);
	S_StartSound(nullptr, kQuiet);
	S_StartSound(nullptr, kLoud);
	EXPECT_EQ(Lines(), (std::vector<int32_t>{kLoud, kBeep, kQuiet, -1, -1, -1, -1, -1}));
	// Another effect with the same text refreshes its line.
	std::snprintf(S_sfx[kHorn].caption, SFX_CAPTION_LENGTH, "Beep");
	std::snprintf(S_sfx[kBeep].caption, SFX_CAPTION_LENGTH, "Beep");
	// Lowered from its starting value so that the refresh to 70 can be seen.
	closedcaptions[1].tics = 5;
	S_StartSound(nullptr, kHorn);
	EXPECT_EQ(Lines(), (std::vector<int32_t>{kLoud, kHorn, kQuiet, -1, -1, -1, -1, -1}));
	EXPECT_EQ(closedcaptions[1].tics, 70);
	// A caption beginning with "/" never shows.
	std::snprintf(S_sfx[kQuiet + 1].caption, SFX_CAPTION_LENGTH, "/hidden");
	S_sfx[kQuiet + 1].priority = 64;
	S_StartSound(nullptr, kQuiet + 1);
	EXPECT_EQ(Lines()[3], -1);
	// The music caption takes line 0, and effects then never do.
	S_StartCaption(sfx_None, -1, 100);
	S_StartSound(nullptr, kLoud);
	EXPECT_EQ(Lines()[0], sfx_None);
	EXPECT_EQ(Lines()[1], kLoud);
}

TEST_F(ClosedCaptions, LinesAgeAndLingerAfterTheirSound)
{
	S_StartSound(nullptr, kBeep);
	// Well above 20, so the cut to the lingering time shows in the first update after the sound
	// ends.
	closedcaptions[0].tics = 60;
	device.Finish(0);
	S_UpdateClosedCaptions();
	EXPECT_EQ(closedcaptions[0].channel, nullptr);
	EXPECT_EQ(closedcaptions[0].tics, 20);
	// These 19 updates take the count from 20 to 1 with the line still shown; the next one brings
	// it to 0 and clears it.
	for (int i = 0; i < 19; i++)
		S_UpdateClosedCaptions();
	EXPECT_NE(closedcaptions[0].sfx, nullptr);
	S_UpdateClosedCaptions();
	EXPECT_EQ(closedcaptions[0].sfx, nullptr) << "gone 20 tics after its sound";

	// A paused game holds the music caption; effects still age.
	S_StartCaption(sfx_None, -1, 10);
	S_StartSound(nullptr, kHorn);
	Scoped<uint8_t> pause(paused, 1);
	S_UpdateClosedCaptions();
	EXPECT_EQ(closedcaptions[0].tics, 10);
	// The line started at 70 and lost one tic despite the pause.
	EXPECT_EQ(closedcaptions[1].tics, 69);
}

// The real device on SDL's disk driver: an effect on the listener's left
// comes out louder on the left, in the pan law's proportion.
TEST(SoundEffectsOnTheDevice, AnEffectOnTheLeftIsLouderOnTheLeft)
{
	using namespace std::chrono_literals;
	using yrvo::audio::Sample;
	yrvo::test::ResetEngine();
	S_ResetChannels(); // the audio device's own calls
	TempDir dir;
	const std::string file = dir.file("device.raw");
	// SDL reads these variables when the device is opened, so they must be set before
	// I_StartupSound.
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	Scoped<int32_t> buffer(cv_soundmixingbuffersize.value, 256);
	Scoped<fixed16_t> scale(mapobjectscale, FRACUNIT);
	// The row refers to this chunk, and the comparison at the end reads its samples again after
	// the device is closed, so it has to live that long.
	auto *tone = new yrvo::audio::SoundChunk;
	// The samples climb from 0.3 and are never zero. The first non-silent frame in the file is
	// therefore the first sample, and a shift by a single frame would exceed the tolerance.
	for (int i = 0; i < 2000; i++)
		tone->samples.push_back(Sample<1>{{0.3f + 0.0002f * static_cast<float>(i % 2000)}});
	S_sfx[kBeep].data = tone;
	S_sfx[kBeep].name = "fixtur";
	S_sfx[kBeep].priority = 64;
	I_StartupSound();
	CV_StealthSetValue(&cv_numChannels, 4);
	SetChannelsNum();
	mobj_t listener{}, source{};
	// 500 units to the left, which the placing rules turn into volume 180 and separation 32.
	source.y = 500 * U;
	players[0].mo = &listener;
	S_StartSound(&source, kBeep);
	ASSERT_TRUE(S_SoundPlaying(&source, kBeep));
	// Waits at most 400 * 5 ms, two seconds, for the mixer to use up the effect. The further 40 ms
	// let the last buffers reach the file.
	for (int i = 0; i < 400 && I_SoundIsPlaying(channels[0].handle); i++)
		std::this_thread::sleep_for(5ms);
	std::this_thread::sleep_for(40ms);
	// The file is read only after the device has been closed and has stopped writing to it.
	I_ShutdownSound();
	// The listener is local to this test and no fixture clears the pointer.
	players[0].mo = nullptr;

	const std::string bytes = read_file(file);
	std::vector<Sample<2>> frames(bytes.size() / sizeof(Sample<2>));
	std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(Sample<2>));
	std::size_t at = 0;
	// The device writes silence until the effect starts; this skips it.
	while (at < frames.size() && frames[at] == Sample<2>{})
		at++;
	ASSERT_LE(at + 2000, frames.size()) << "the effect was not heard";
	// Separation 32 of 254: a quarter of the way from the far left; volume 180 of 255.
	const double angle = 32.0 / 254.0 * (M_PI / 2);
	for (std::size_t i = 0; i < 2000; i++)
	{
		const double v = tone->samples[i][0] * 180.0 / 255.0;
		ASSERT_NEAR(frames[at + i][0], v * std::cos(angle), 2e-6) << i;
		ASSERT_NEAR(frames[at + i][1], v * std::sin(angle), 2e-6) << i;
		// The ratio of the sides is cos/sin of the angle, about 4.99, so 3.9 leaves ample room.
		ASSERT_GT(frames[at + i][0], 3.9f * frames[at + i][1]) << i;
	}
	yrvo::test::ResetEngine();
}

} // namespace

} // namespace unity_audio_s_sound_test
