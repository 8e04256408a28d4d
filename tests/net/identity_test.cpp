// Who each player is on every machine: the name rules, NAMEANDCOLOR and WEAPONPREF from the local settings to the
// player records, renames and their limit, colours, characters and followers, the forced character and the mute.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_grandprix.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_identity_test
{

namespace
{
using yrvo::test::Captured;
using yrvo::test::RunNetTic;
using yrvo::test::Scoped;

std::vector<uint8_t> NameAndColor(const std::string &name, uint16_t colour, uint8_t skin, int16_t follower,
	uint16_t followercolor)
{
	std::vector<uint8_t> payload(name.begin(), name.end());
	if (name.size() < MAXPLAYERNAME)
		payload.push_back(0);
	const auto u16 = [&](uint16_t v) {
		payload.push_back(static_cast<uint8_t>(v & 0xFF));
		payload.push_back(static_cast<uint8_t>(v >> 8));
	};
	u16(colour);
	payload.push_back(skin);
	u16(static_cast<uint16_t>(follower));
	u16(followercolor);
	return payload;
}

// The host's level with players 0 and 1 (see HostedLevelTest), the game's characters loaded, a hosted race rather
// than the local session's Grand Prix.
class Identity : public HostedLevelTest
{
protected:
	void BeforeMap() override
	{
		ASSERT_TRUE(LoadBaseArchive("chars")) << log;
		log = Captured([] { R_InitSkins(); });
	}
	void SetUp() override
	{
		HostedLevelTest::SetUp();
		CV_StealthSet(&cv_playername[0], "Racer0");
		grandprixinfo.gp = false;
	}
	void TearDown() override
	{
		for (consvar_t *var : {&cv_playername[0], &cv_playercolor[0], &cv_skin[0], &cv_follower[0],
				 &cv_followercolor[0], &cv_forceskin, &cv_mute, &cv_restrictskinchange})
			CV_StealthSet(var, var->defaultvalue);
		HostedLevelTest::TearDown();
	}
};

// The rules a name meets on every machine, against Racer0 and Racer1 in the game (player 1 renames itself).
TEST_F(Identity, TheNameRules)
{
	std::snprintf(player_names[0], sizeof player_names[0], "AL");
	struct namecase_t
	{
		const char *name;
		bool good;
		const char *after;
	} const cases[] = {
		{"Zed", true, "Zed"}, {"racer1", true, "racer1"},         // its own name in another case
		{"al", true, "a"},                                        // clashes with AL: shortened
		{"Zed   ", true, "Zed"},                                  // trailing blanks go
		{"9lives", false, nullptr},                               // a leading digit
		{" Zed", false, nullptr},                                 // a leading blank
		{"@op", false, nullptr},                                  //
		{"~op", false, nullptr},                                  //
		{"Say\"hi", false, nullptr},                              // a quote
		{"a;quit", false, nullptr},                               // a semicolon
		{"Ab\x80", false, nullptr},                               // a byte from 0x80 up
		{"Tab\there", false, nullptr},                            // a control character
		{"", false, nullptr},                                     // empty
		{"abcdefghijklmnopqrstu", true, "abcdefghijklmnopqrstu"}, // 21 characters
		{"abcdefghijklmnopqrstuv", false, nullptr},               // 22
	};
	for (const namecase_t &c : cases)
	{
		char name[64] = {};
		std::snprintf(name, sizeof name, "%s", c.name);
		const bool longname = std::strlen(c.name) > MAXPLAYERNAME;
		EXPECT_EQ(EnsurePlayerNameIsGood(name, 1), c.good) << c.name;
		if (c.good && !longname)
		{
			EXPECT_STREQ(name, c.after) << c.name;
		}
	}
	// A one-letter name that clashes becomes the first free capital letter, on every machine the same.
	std::snprintf(player_names[0], sizeof player_names[0], "A");
	std::snprintf(player_names[1], sizeof player_names[1], "B");
	char letter[MAXPLAYERNAME + 1] = "a";
	EXPECT_TRUE(EnsurePlayerNameIsGood(letter, -1));
	EXPECT_STREQ(letter, "C");
}

// A typed name is cleaned into the setting; one that cannot be used leaves the player's name there.
TEST_F(Identity, ATypedNameIsCleanedOrKept)
{
	struct cleancase_t
	{
		const char *typed;
		const char *kept;
	} const cases[] = {
		{"   Zed  ", "Zed"},
		{"abcdefghijklmnopqrst uvwxyz", "abcdefghijklmnopqrst"}, // cut to 21, the blank at the cut trimmed
		{"1st", "Racer0"}, {"   ", "Racer0"}, {"semi;colon", "Racer0"}, {"RACER1", "Racer0"}, // another player's name
	};
	for (const cleancase_t &c : cases)
	{
		CleanupPlayerName(0, c.typed);
		EXPECT_STREQ(cv_playername[0].string, c.kept) << c.typed;
	}
	CleanupPlayerName(MAXPLAYERS, "RACER1"); // a view directly: no clash test
	EXPECT_STREQ(cv_playername[0].string, "RACER1");
}

// A rename typed on this machine goes out as NAMEANDCOLOR and every machine applies it with a chat line; five renames
// a minute, the sixth snaps back with a notice until the counters clear.
TEST_F(Identity, RenamesTravelUpToTheLimit)
{
	log = Run("name Speedy");
	const std::vector<uint8_t> payload = Sent(XD_NAMEANDCOLOR);
	ASSERT_GE(payload.size(), 7u) << log;
	EXPECT_EQ(std::string(payload.begin(), payload.begin() + 7), std::string("Speedy\0", 7));
	EXPECT_EQ(payload.size(), 6u + 8u);
	log = RunNetTic();
	EXPECT_STREQ(player_names[0], "Speedy") << log;
	EXPECT_EQ(chatlines, std::vector<std::string>{"\x82*Racer0 renamed to Speedy"});
	EXPECT_EQ(player_name_changes[0], 1);
	for (const char *name : {"Speedy2", "Speedy3", "Speedy4", "Speedy5"})
	{
		Run((std::string("name ") + name).c_str());
		RunNetTic();
		EXPECT_STREQ(player_names[0], name);
	}
	yrvo::test::ForgetSentNetXCmds();
	chatlines.clear();
	Run("name Sixth");
	EXPECT_STREQ(cv_playername[0].string, "Speedy5");
	EXPECT_EQ(chatlines, std::vector<std::string>{"\x85* You must wait to change your name again."});
	// A sixth rename that still reaches the machines changes nothing.
	log = Deliver(0, XD_NAMEANDCOLOR, NameAndColor("Sixth", players[0].dye, 0, -1, players[0].followercolor));
	EXPECT_STREQ(player_names[0], "Speedy5");
	while (gametic % 2100 != 0)
		gametic++;
	G_Ticker(true);
	EXPECT_EQ(player_name_changes[0], 0) << "the window starts again";
	Run("name Sixth");
	RunNetTic();
	EXPECT_STREQ(player_names[0], "Sixth");
}

// Names from other machines: one of 21 characters carries no terminator, a bad one costs the sender its seat while
// the rest of the payload still applies, a case-only rename is no rename.
TEST_F(Identity, ReceivedNames)
{
	const uint16_t red = 22;
	ASSERT_TRUE(K_ColorUsable(red, false, false));
	std::vector<uint8_t> payload = NameAndColor("abcdefghijklmnopqrstu", red, 0, -1, red);
	ASSERT_EQ(payload.size(), 28u);
	Deliver(1, XD_NAMEANDCOLOR, payload);
	EXPECT_STREQ(player_names[1], "abcdefghijklmnopqrstu");
	EXPECT_EQ(players[1].dye, red) << "the colour follows the 21st character";

	log = Deliver(1, XD_NAMEANDCOLOR, NameAndColor("9lives", 23, 0, -1, red));
	EXPECT_NE(log.find("Player 2 sent a bad name change\n"), std::string::npos) << log;
	EXPECT_TRUE(Kicked(1));
	EXPECT_STREQ(player_names[1], "abcdefghijklmnopqrstu");
	EXPECT_EQ(players[1].dye, 23);

	yrvo::test::ForgetSentNetXCmds();
	chatlines.clear();
	Deliver(1, XD_NAMEANDCOLOR, NameAndColor("ABCDEFGHIJKLMNOPQRSTU", 23, 0, -1, red));
	EXPECT_STREQ(player_names[1], "abcdefghijklmnopqrstu");
	EXPECT_TRUE(chatlines.empty());
	EXPECT_FALSE(Kicked(1));

	// A rename that crossed another: Racer0's name arrives for player 1 and is shortened on every machine.
	Deliver(1, XD_NAMEANDCOLOR, NameAndColor("racer0", 23, 0, -1, red));
	EXPECT_STREQ(player_names[1], "racer");

	// A payload cut within the seven bytes after the name changes nothing and is read to its end.
	for (std::size_t tail : {0u, 3u, 6u})
	{
		std::vector<uint8_t> cut = NameAndColor("Cutshort", 24, 0, -1, red);
		cut.resize(std::strlen("Cutshort") + 1 + tail);
		const uint8_t *p = cut.data();
		Got_NameAndColor(&p, cut.data() + cut.size(), 1);
		EXPECT_EQ(p, cut.data() + cut.size()) << tail;
		EXPECT_STREQ(player_names[1], "racer") << tail;
		EXPECT_EQ(players[1].dye, 23) << tail;
	}
}

// The colours and the character a machine sends, and what the others refuse.
TEST_F(Identity, ColoursAndCharacters)
{
	// Colour 0 goes out as the character's own colour, follower colour 0 without a follower as red.
	CV_StealthSetValue(&cv_playercolor[0], 0);
	CV_StealthSetValue(&cv_followercolor[0], 0);
	CV_StealthSet(&cv_skin[0], "nosuchcharacter");
	players[0].dye = 1; // something differs
	SendNameAndColor(0);
	const std::vector<uint8_t> payload = Sent(XD_NAMEANDCOLOR);
	ASSERT_EQ(payload.size(), 6u + 8u);
	EXPECT_EQ(payload[7] | payload[8] << 8, skins[0].prefcolor);
	EXPECT_EQ(payload[9], 0) << "an unknown character falls back to the first";
	EXPECT_STREQ(cv_skin[0].string, "bolzan");
	EXPECT_EQ(static_cast<int16_t>(payload[10] | payload[11] << 8), -1);
	EXPECT_EQ(payload[12] | payload[13] << 8, 22);

	// A colour nobody may choose: the server warns and kicks, and no machine applies the rest of the payload.
	const int32_t skin = players[1].skin;
	const uint16_t dye = players[1].dye;
	log = Deliver(1, XD_NAMEANDCOLOR, NameAndColor("Racer1", 0, static_cast<uint8_t>(skin == 0 ? 1 : 0), -1, 22));
	EXPECT_NE(log.find("Illegal color change received from Racer1, color: 0)"), std::string::npos) << log;
	EXPECT_TRUE(Kicked(1));
	EXPECT_EQ(players[1].skin, skin);
	EXPECT_EQ(players[1].dye, dye);
}

// The host forces one character: every player drives it, a player's own choice is refused, and lifting it says so.
TEST_F(Identity, TheForcedCharacter)
{
	ASSERT_GE(numskins, 2);
	CV_StealthSet(&cv_skin[0], skins[0].name);
	netgame = false; // the host's own setting, changed at once
	log = Captured([] { CV_Set(&cv_forceskin, skins[1].name); });
	EXPECT_NE(log.find(std::string("The server is restricting all players to \"") + skins[1].name + "\"."),
		std::string::npos)
		<< log;
	EXPECT_EQ(players[0].skin, 1);
	EXPECT_EQ(players[1].skin, 1);
	EXPECT_STREQ(cv_skin[0].string, skins[1].name);
	EXPECT_FALSE(CanChangeSkin(0));

	log = Captured([] { CV_Set(&cv_skin[0], skins[0].name); });
	EXPECT_NE(log.find("You can't change your skin at the moment.\n"), std::string::npos) << log;
	EXPECT_STREQ(cv_skin[0].string, skins[1].name);

	// Whatever a machine sends, the forced character is what every machine applies.
	Deliver(1, XD_NAMEANDCOLOR, NameAndColor("Racer1", 22, 0, -1, 22));
	EXPECT_EQ(players[1].skin, 1);

	log = Captured([] { CV_Set(&cv_forceskin, "None"); });
	EXPECT_NE(log.find("The server has lifted the forced character restrictions.\n"), std::string::npos) << log;
	EXPECT_TRUE(CanChangeSkin(0));
}

// A character change in the middle of a race, with others racing, makes the player a spectator.
TEST_F(Identity, AChangeOfCharacterDuringARaceCostsThePlace)
{
	ASSERT_GE(numskins, 2);
	CV_StealthSet(&cv_restrictskinchange, "Yes");
	ASSERT_TRUE(G_GametypeHasSpectators());
	yrvo::test::AtLevelTime(introtime + 10);
	players[1].jointime = 100;
	const uint8_t other = static_cast<uint8_t>(players[1].skin == 0 ? 1 : 0);
	Deliver(1, XD_NAMEANDCOLOR, NameAndColor("Racer1", 22, other, -1, 22));
	EXPECT_EQ(players[1].skin, other);
	EXPECT_TRUE(players[1].roundconditions.changedsettings);
	EXPECT_TRUE(players[1].spectator);
	EXPECT_EQ(chatlines, std::vector<std::string>{"\x82*Racer1 became a spectator."});
	EXPECT_FALSE(players[0].spectator);
}

// WEAPONPREF sets exactly the five preference flags from its byte, leaves the rest, and gives the delay to the
// player's party on the server; a replay's byte applies the same flags.
TEST_F(Identity, DrivingPreferences)
{
	constexpr uint32_t prefs = PF_KICKSTARTACCEL | PF_SHRINKME | PF_AUTOROULETTE | PF_ANALOGSTICK | PF_AUTORING;
	struct prefcase_t
	{
		uint8_t byte;
		uint32_t flags;
	} const cases[] = {
		{0, 0}, {1, PF_KICKSTARTACCEL}, {2, PF_SHRINKME}, {4, PF_AUTOROULETTE}, {8, PF_ANALOGSTICK}, {16, PF_AUTORING},
		{31, prefs}, {0xE0, 0}, // bits beyond the five mean nothing
	};
	yrvo::test::AtLevelTime(10); // past the tics that apply the shrink at once
	for (const prefcase_t &c : cases)
		for (const uint32_t before : {0u, prefs})
		{
			players[1].pflags = before | PF_WANTSTOJOIN;
			demo_extradata[1] = 0;
			Deliver(1, XD_WEAPONPREF, {c.byte, 7});
			EXPECT_EQ(players[1].pflags, c.flags | PF_WANTSTOJOIN) << int(c.byte);
			EXPECT_EQ(demo_extradata[1] & DXD_WEAPONPREF, DXD_WEAPONPREF);
			EXPECT_EQ(playerdelaytable[1], 7u);

			uint8_t saved = 0, *at = &saved;
			WeaponPref_Save(&at, 1);
			EXPECT_EQ(saved, c.byte & 31);
			players[1].pflags = before;
			const uint8_t *read = &saved;
			EXPECT_TRUE(WeaponPref_Parse(&read, &saved + 1, 1));
			EXPECT_EQ(players[1].pflags, c.flags) << "the replay's byte";
		}

	// The local settings as they go out.
	const Scoped<uint8_t> analog(gamecontrolflags[0], 1);
	CV_StealthSet(&cv_kickstartaccel[0], "On");
	CV_StealthSet(&cv_autoring[0], "On");
	CV_StealthSetValue(&cv_mindelay, 3);
	yrvo::test::ForgetSentNetXCmds();
	WeaponPref_Send(0);
	EXPECT_EQ(Sent(XD_WEAPONPREF), (std::vector<uint8_t>{1 | 8 | 16, 3}));
	for (consvar_t *var : {&cv_kickstartaccel[0], &cv_autoring[0], &cv_mindelay})
		CV_StealthSet(var, var->defaultvalue);
}

// The chat mute: announced from the second tic of a level on, and a client that is no admin keeps its name.
TEST_F(Identity, TheMute)
{
	yrvo::test::AtLevelTime(10);
	CV_Set(&cv_mute, "On");
	RunNetTic();
	EXPECT_EQ(chatlines, std::vector<std::string>{"\x82*Chat has been muted."});
	const Scoped<bool> client(server, false);
	log = Run("name Quiet");
	EXPECT_NE(log.find("You may not change your name when chat is muted.\n"), std::string::npos) << log;
	EXPECT_STREQ(cv_playername[0].string, "Racer0");
	EXPECT_TRUE(Sent(XD_NAMEANDCOLOR).empty());
}

// The player's own commands are there and the slots have their default names.
TEST(ClientCommands, AreRegisteredWithTheDefaultNames)
{
	RegisterClientCommandsOnce();
	for (const char *name : {"changeteam", "changeteam4", "playdemo", "timedemo", "stopdemo", "setcontrol4"})
		EXPECT_TRUE(COM_CommandExists(name)) << name;
}
} // namespace

} // namespace unity_net_identity_test
