// "playsound" and the net command that plays a sound on every machine, and the
// sound settings' change handlers, heard through the test world's recording
// device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/console_test_util.h"
#include "console/cvar_table.h"
#include "net/d_netxcmd.h"
#include "playsim/p_mobj.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "audio/i_sound.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/sent_netxcmds.h"

namespace unity_audio_sound_commands_test
{

namespace
{

using testing::HasSubstr;
using yrvo::test::Scoped;

std::vector<uint8_t> Bytes(int32_t sfx)
{
	const auto bits = static_cast<uint32_t>(sfx);
	return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
		static_cast<uint8_t>(bits >> 24)};
}

class SoundCommands : public ConsoleTest
{
protected:
	void SetUp() override
	{
		ConsoleTest::SetUp();
		S_RegisterSoundCommands();
		yrvo::test::ForgetSentNetXCmds();
	}
	// The payloads of the playsound net commands queued.
	static std::vector<std::vector<uint8_t>> Sent()
	{
		std::vector<std::vector<uint8_t>> sent;
		for (const sentnetxcmd_t &command : yrvo::test::SentNetXCmds())
			if (command.id == XD_PLAYSOUND)
				sent.push_back(command.payload);
		return sent;
	}
	// Runs net command 33 from the sender; how far it read.
	static std::size_t Receive(const std::vector<uint8_t> &bytes, int32_t sender, std::string *printed)
	{
		const uint8_t *p = bytes.data();
		*printed = yrvo::test::Captured(
			[&] { netxcmd_receivers[XD_PLAYSOUND](&p, bytes.data() + bytes.size(), sender); });
		return static_cast<std::size_t>(p - bytes.data());
	}
	static std::vector<std::pair<int, int>> Kicks()
	{
		std::vector<std::pair<int, int>> kicks;
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == XD_KICK && sent.payload.size() == 2)
				kicks.push_back({sent.payload[0], sent.payload[1]});
		return kicks;
	}
};

TEST_F(SoundCommands, PlaySoundSendsTheNumberOfANameOrNumber)
{
	EXPECT_THAT(Run("playsound\n"), HasSubstr("playsound <name/num>: Plays a sound effect for the entire server.\n"));
	struct Case
	{
		const char *line;
		std::vector<std::vector<uint8_t>> sent;
	};
	const Case cases[] = {
		{"playsound thok\n", {Bytes(sfx_thok)}},
		{"playsound KSTART\n", {Bytes(sfx_kstart)}}, // any case
		{"playsound 489\n", {Bytes(489)}},
		{"playsound none\n", {Bytes(0)}}, // row 0 goes out and plays nothing
		{"playsound 11395\n", {Bytes(11395)}},
		{"playsound 11396\n", {}},
		{"playsound 99999999999999999999\n", {}},
		{"playsound fre001\n", {}}, // an unclaimed free slot is no sound yet
		{"playsound nosuch\n", {}},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		const std::string printed = Run(c.line);
		EXPECT_EQ(Sent(), c.sent) << c.line;
		if (c.sent.empty())
		{
			EXPECT_THAT(printed, HasSubstr("Could not find sound effect named \"sfx_")) << c.line;
		}
	}
}

TEST_F(SoundCommands, OnlyTheHostMayPlayASound)
{
	const Scoped<bool> client(server, false);
	EXPECT_THAT(Run("playsound thok\n"), HasSubstr("This can only be used by the server host.\n"));
	EXPECT_TRUE(Sent().empty());
}

// From the host's player: the effect starts on this machine; from anyone else:
// told and kicked; numbers outside the table and cut payloads play nothing.
TEST_F(SoundCommands, TheNetCommandPlaysWhatTheHostSent)
{
	const Scoped<int32_t> host(serverplayer, 0);
	struct Case
	{
		const char *what;
		std::vector<uint8_t> bytes;
		int32_t sender;
		bool illegal;
		std::vector<int32_t> heard;
	};
	const Case cases[] = {
		{"the host's thok", Bytes(sfx_thok), 0, false, {sfx_thok}},
		{"row 0", Bytes(0), 0, false, {}},
		{"a negative number", Bytes(-5), 0, false, {}},
		{"past the table", Bytes(NUMSFX), 0, false, {}},
		{"another player", Bytes(sfx_thok), 3, true, {}},
		{"cut short", {19, 0}, 0, true, {}},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		yrvo::test::RecordSounds();
		std::string printed;
		EXPECT_EQ(Receive(c.bytes, c.sender, &printed), c.bytes.size()) << c.what << ": to the payload's end";
		EXPECT_EQ(yrvo::test::SoundsStarted(), c.heard) << c.what;
		if (c.illegal)
		{
			EXPECT_THAT(printed, HasSubstr("Illegal playsound received from")) << c.what;
			EXPECT_EQ(Kicks(), (std::vector<std::pair<int, int>>{{c.sender, KICK_MSG_CON_FAIL}})) << c.what;
		}
		else
			EXPECT_TRUE(Kicks().empty()) << c.what;
	}
	// Without focus the sound gate is shut, unless effects may play on.
	const Scoped<bool> focus(window_notinfocus, true);
	const Scoped<int32_t> background(cv_bgaudio.value, 0);
	std::string printed;
	yrvo::test::RecordSounds();
	Receive(Bytes(sfx_thok), 0, &printed);
	EXPECT_TRUE(yrvo::test::SoundsStarted().empty());
}

// "sounds" off stops the effects; on again, it chimes when the sound is heard.
// "bgaudio" without the effects' bit stops them while the window is away.
TEST_F(SoundCommands, TheSoundSwitchesStopAndRestartTheEffects)
{
	const ScopedEnv driver("SDL_AUDIODRIVER", "dummy"); // the switch starts the audio device
	const Scoped<bool> disabled(sound_disabled, false);
	yrvo::test::RecordSounds();
	S_StartSound(nullptr, sfx_thok);
	ASSERT_TRUE(S_IdPlaying(sfx_thok));
	CV_Set(&cv_gamesounds, "Off");
	EXPECT_TRUE(sound_disabled);
	EXPECT_FALSE(S_IdPlaying(sfx_thok));
	yrvo::test::RecordSounds();
	CV_Set(&cv_gamesounds, "On");
	EXPECT_FALSE(sound_disabled);
	EXPECT_EQ(yrvo::test::SoundsStarted(), std::vector<int32_t>{136}) << "the chime";

	const Scoped<bool> focus(window_notinfocus, true);
	CV_Set(&cv_bgaudio, "Sounds");
	S_StartSound(nullptr, sfx_thok);
	CV_Set(&cv_bgaudio, "Music&Sounds");
	EXPECT_TRUE(S_IdPlaying(sfx_thok)) << "effects may play on";
	CV_Set(&cv_bgaudio, "Music");
	EXPECT_FALSE(S_IdPlaying(sfx_thok));
	CV_Set(&cv_bgaudio, cv_bgaudio.defaultvalue);
	I_ShutdownSound();
}

// "soundtest" plays the effect of its number after stopping the others; past
// either end of the claimed rows it wraps to the other end.
TEST_F(SoundCommands, TheSoundTestSettingPlaysItsEffectAndWraps)
{
	const Scoped<bool> disabled(sound_disabled, false);
	S_StartSound(nullptr, sfx_thok);
	yrvo::test::RecordSounds();
	CV_SetValue(&cv_soundtest, sfx_s0136);
	EXPECT_EQ(yrvo::test::SoundsStarted(), std::vector<int32_t>{sfx_s0136});
	EXPECT_FALSE(S_IdPlaying(sfx_thok)) << "the others stop";
	yrvo::test::RecordSounds();
	CV_SetValue(&cv_soundtest, -1);
	EXPECT_EQ(cv_soundtest.value, sfxfree - 1);
	CV_SetValue(&cv_soundtest, sfxfree);
	EXPECT_EQ(cv_soundtest.value, 0);
	CV_SetValue(&cv_soundtest, 0);
	EXPECT_EQ(cv_soundtest.value, 0);
}

// After an audio restart the music of the game state plays again: the
// menu's through the menus' own choice, the credits' looping, the podium's
// level tune; a state without music starts none.
TEST_F(SoundCommands, TheRestoredMusicFitsTheGameState)
{
	static int menu_jams = 0;
	menu_jams = 0;
	const Scoped<void (*)()> hook(audio_hooks.menu_music, [] { menu_jams++; });
	const Scoped<gamestate_t> state(gamestate, GS_MENU);
	S_AttemptToRestoreMusic();
	EXPECT_EQ(menu_jams, 1);
	gamestate = GS_CREDITS;
	Music_Loop("credits", false);
	S_AttemptToRestoreMusic();
	EXPECT_TRUE(Music_Playing("credits"));
	EXPECT_TRUE(Music_CanLoop("credits"));
	gamestate = GS_CEREMONY;
	S_AttemptToRestoreMusic();
	EXPECT_TRUE(Music_Playing("level"));
	Music_StopAll();
	gamestate = GS_NULL;
	S_AttemptToRestoreMusic();
	EXPECT_STREQ(Music_CurrentId(), "");
	EXPECT_EQ(menu_jams, 1);
}

// A new mixing-buffer size restarts the device through "restartaudio", which
// stops what played and clears the captions.
TEST_F(SoundCommands, RestartAudioOpensTheDeviceAfresh)
{
	const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
	const Scoped<bool> disabled(sound_disabled, false);
	S_ResetChannels(); // the audio device's own calls
	I_StartupSound();
	ASSERT_TRUE(I_SoundStarted());
	SetChannelsNum();
	const Scoped<int32_t> captions(cv_closedcaptioning.value, 1);
	const auto captioned = [] {
		return std::any_of(std::begin(closedcaptions), std::end(closedcaptions),
			[](const captionline_t &line) { return line.sfx != nullptr; });
	};
	S_StartCaption(sfx_thok, -1, 70);
	ASSERT_TRUE(captioned());
	const std::string printed = yrvo::test::Captured([] { CV_Set(&cv_soundmixingbuffersize, "512"); });
	EXPECT_THAT(printed, HasSubstr("Audio device open: dummy, 512 frames a buffer"));
	EXPECT_TRUE(I_SoundStarted());
	EXPECT_FALSE(captioned());
	CV_Set(&cv_soundmixingbuffersize, cv_soundmixingbuffersize.defaultvalue);
	I_ShutdownSound();
}

} // namespace

} // namespace unity_audio_sound_commands_test
