// The chat: the say commands through the server's check into the say net
// command, its receiver's lines and refusals, the log and mini chat, and the
// typed line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console_test_util.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "screen/screen.h"
#include "support/scoped_value.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_hud_chat_test
{
namespace
{

using testing::HasSubstr;
using yrvo::test::Scoped;

// Drives the chat from both ends. On the sending side a console command, a direct call or a typed
// line makes a say packet, GetPackets runs the server's check on it, and the say net command that
// comes out is compared with bytes built here. On the receiving side such bytes go straight into
// Got_Saycmd, and the log, the mini chat and the printed text are read back. Target 0 is everyone,
// n + 1 is player n and -1 a team. The chat's state is global, so table rows that look at the log
// reset it first.
std::vector<uint8_t> Payload(int8_t target, uint8_t flags, uint8_t source, const std::string &text, bool end = true)
{
	std::vector<uint8_t> bytes = {static_cast<uint8_t>(target), flags, source};
	bytes.insert(bytes.end(), text.begin(), text.end());
	if (end)
		bytes.push_back(0);
	return bytes;
}

class Chat : public ConsoleTest
{
protected:
	void SetUp() override
	{
		ConsoleTest::SetUp();
		HU_RegisterChatCommands();
		yrvo::test::ForgetSentNetXCmds();
		yrvo::test::JoinOwnNode(); // the host's own player speaks through node 0
		// The gaps matter: player 2 is a valid number that is out of the game, for the refusals,
		// and 12 tries numbers and names of two digits.
		for (int32_t i : {0, 1, 3, 12})
		{
			playeringame[i] = 1;
			std::snprintf(player_names[i], sizeof player_names[i], "P%d", i);
		}
		consoleplayer = serverplayer = 0;
		server = true;
	}

	// The say net commands queued, after the server checked the say packets sent.
	static std::vector<std::vector<uint8_t>> Said()
	{
		// Nothing is queued until the server has taken in the packets, so this must run before the
		// list is read. What it prints is swallowed.
		yrvo::test::Captured([] { GetPackets(); });
		std::vector<std::vector<uint8_t>> said;
		for (const sentnetxcmd_t &command : yrvo::test::SentNetXCmds())
			if (command.id == XD_SAY)
				said.push_back(command.payload);
		// The list is emptied here so that the next call returns new commands alone. Kicks reads
		// the same list and finds nothing after this.
		yrvo::test::ForgetSentNetXCmds();
		return said;
	}

	static std::vector<std::pair<int, int>> Kicks()
	{
		std::vector<std::pair<int, int>> kicks;
		// A kick counted here holds two bytes, the player and the reason. The list is left as it
		// was.
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == XD_KICK && sent.payload.size() == 2)
				kicks.push_back({sent.payload[0], sent.payload[1]});
		return kicks;
	}

	// Runs the say net command from the sender: what it printed and how far it read.
	static std::size_t Receive(const std::vector<uint8_t> &bytes, int32_t sender, std::string *printed)
	{
		const uint8_t *p = bytes.data();
		*printed = yrvo::test::Captured([&] { Got_Saycmd(&p, bytes.data() + bytes.size(), sender); });
		// Got_Saycmd moves the pointer it is given, so the distance from the start is the number
		// of bytes it consumed.
		return static_cast<std::size_t>(p - bytes.data());
	}

	// An empty log gives an empty string, which lets a table row say "nothing shown" with an empty
	// expected line.
	static std::string LastLine() { return chat_nummsg_log ? chat_log[chat_nummsg_log - 1].text : std::string(); }
};

TEST_F(Chat, TheSayCommandsSendTheirTextsAndRefuse)
{
	struct Case
	{
		const char *line;
		bool isserver;
		std::vector<std::vector<uint8_t>> said;
		const char *printed;
	};
	const std::string longest(HU_MAXSAYTEXT, 'x');
	// Four characters too many, which the command cuts off. The table below keeps a pointer into
	// this string, so it has to outlive the loop.
	const std::string longline = "say " + longest + "yyyy\n";
	const Case cases[] = {
		{"say hello   big world\n", true, {Payload(0, 0, 0, "hello big world")}, ""},
		{"say\n", true, {}, "say <message>: send a message\n"},
		{longline.c_str(), true, {Payload(0, 0, 0, longest)}, ""},
		{"sayto 3 hi there\n", true, {Payload(4, 0, 0, "hi there")}, ""},
		{"sayto p12 hey\n", true, {Payload(13, 0, 0, "hey")}, ""},
		{"sayto nobody hi\n", true, {}, "No player with that name!\n"},
		{"sayto 3\n", true, {}, "sayto <playername|playernum> <message>: send a message to a player\n"},
		{"sayteam go\n", true, {Payload(0, 0, 0, "go")}, ""}, // no teams: everyone
		{"sayteam\n", true, {}, "sayteam <message>: send a message to your team\n"},
		{"csay look up\n", true, {Payload(0, HU_CSAY, 0, "look up")}, ""},
		{"csay\n", true, {}, "csay <message>: send a message to be shown in the middle of the screen\n"},
		{"csay look up\n", false, {}, "Only servers and admins can use csay.\n"},
		{"shout loud\n", true, {Payload(0, HU_SHOUT, 0, "loud")}, ""},
		{"shout loud\n", false, {}, "Only servers and admins can use shout.\n"},
		{"shout\n", true, {}, "shout <message>: send a message with special alert sound, name, and color\n"},
	};
	for (const Case &c : cases)
	{
		server = c.isserver;
		yrvo::test::ForgetSentNetXCmds();
		const std::string printed = Run(c.line);
		// The flag is false for the command alone. Said plays the server's part, so it goes back
		// to true first.
		server = true;
		EXPECT_EQ(Said(), c.said) << c.line;
		// An empty expected text matches any output, so the rows that send are judged by their
		// payloads.
		EXPECT_THAT(printed, HasSubstr(c.printed)) << c.line;
	}
	{
		const Scoped<bool> dedicatedserver(dedicated, true);
		EXPECT_THAT(Run("sayteam hi\n"), HasSubstr("Dedicated servers can't send team messages. Use \"say\".\n"));
		EXPECT_TRUE(Said().empty());
		// The dedicated server's own lines are shouts, its centre messages not.
		DoSayCommand("hi", 0, 0, 0);
		// A plain line gains the shout flag on a dedicated server, while one that already carries
		// HU_CSAY keeps that flag alone.
		DoSayCommand("mid", 0, HU_CSAY, 0);
		EXPECT_EQ(Said(),
			(std::vector<std::vector<uint8_t>>{Payload(0, HU_SHOUT, 0, "hi"), Payload(0, HU_CSAY, 0, "mid")}));
	}
	const Scoped<int32_t> mute(cv_mute.value, 1);
	// Player 1 is not serverplayer, so the mute applies to the line. SetUp makes the console
	// player 0 again for the next test.
	consoleplayer = 1;
	Run("say quiet\n");
	EXPECT_TRUE(Said().empty()) << "with mute on only the host's player and administrators chat";
}

TEST_F(Chat, TheServerChecksWhatItIsSent)
{
	const Scoped<int32_t> notmuted(cv_mute.value, 0);
	struct Case
	{
		const char *what;
		uint8_t flags;
		std::string text;
		bool passed;
		bool kicked;
	};
	const Case cases[] = {
		{"a line", 0, "hi", true, false},
		{"a private notice from a player", HU_PRIVNOTICE, "hi", true, false}, // the host's own player is trusted
		{"a shout", HU_SHOUT, "hi", true, false},
		{"a high byte", 0, "h\x90i", false, true},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		// Calling the packet's sender directly goes round the say commands, so flags and bytes of
		// the test's choosing meet the server's check.
		DoSayPacket(0, c.flags, 0, c.text.c_str());
		yrvo::test::Captured([] { GetPackets(); });
		// Counted by hand, because Said would empty the list that Kicks reads just below.
		std::size_t said = 0;
		for (const sentnetxcmd_t &command : yrvo::test::SentNetXCmds())
			said += command.id == XD_SAY;
		EXPECT_EQ(said, c.passed ? 1u : 0u) << c.what;
		EXPECT_EQ(!Kicks().empty(), c.kicked) << c.what;
	}
}

// What a received say command shows the console player (player 0 unless said).
TEST_F(Chat, ReceivedLinesTakeTheirFormsColoursAndReaders)
{
	// A name's colour is found in steps: the player's dye picks a skin colour, whose chatcolor
	// gives the code. Player 0 has dye 5, green, code 0x83; player 3 has dye 6, sky, code 0x88.
	const Scoped<uint16_t> colour0(players[0].dye, 5);
	const Scoped<uint16_t> colour3(players[3].dye, 6);
	const Scoped<uint16_t> chat5(skincolors[5].chatcolor, V_GREENMAP);
	const Scoped<uint16_t> chat6(skincolors[6].chatcolor, V_SKYMAP);
	const std::string longname(MAXPLAYERNAME, 'N');
	// The longest name and the longest text together overflow a chat line, so the last row expects
	// the result cut to HU_CHATLINE - 1 characters.
	const std::string longest(HU_MAXSAYTEXT, 't');
	struct Case
	{
		const char *what;
		std::vector<uint8_t> bytes;
		int32_t console;
		uint32_t teams;      // gametype rules
		int32_t shoutcolour; // -2: as it is
		int32_t spectator3;  // player 3 spectates
		int32_t team3;       // player 3's team
		std::string line;    // empty: nothing shown
	};
	// Some expected lines are split into two literals because a hex escape takes in every hex
	// digit after it: "\x80" followed directly by "a b" would read the a as part of the escape.
	const Case cases[] = {
		{"public", Payload(0, 0, 3, "hello"), 0, 0, -2, 0, 0, "\x88<\x88P3>\x80 \x80hello"},
		{"from the server's player", Payload(0, 0, 0, "hi"), 0, 0, -2, 0, 0, "\x83<\x82~\x83\x83P0>\x80 \x80hi"},
		{"carriage returns", Payload(0, 0, 3, "a\rb"), 0, 0, -2, 0, 0,
			"\x88<\x88P3>\x80 \x80"
			"a b"},
		{"action", Payload(0, 0, 3, "/me waves"), 0, 0, -2, 0, 0, "* \x88\x88P3 \x82\x80waves"},
		{"action too short", Payload(0, 0, 3, "/me "), 0, 0, -2, 0, 0, "\x88<\x88P3>\x80 \x80/me "},
		{"private action is plain", Payload(1, 0, 3, "/me waves"), 0, 0, -2, 0, 0,
			"\x82[PM]<\x82P3>\x80 \x82/me waves"},
		{"private to me", Payload(1, 0, 3, "psst"), 0, 0, -2, 0, 0, "\x82[PM]<\x82P3>\x80 \x82psst"},
		{"private to another", Payload(2, 0, 3, "psst"), 0, 0, -2, 0, 0, ""},
		{"private from me", Payload(4, 0, 0, "psst"), 0, 0, -2, 0, 0, "\x82[TO]<\x82P3>\x80 \x80psst"},
		{"server notice to me", Payload(1, HU_PRIVNOTICE, 0, "note"), 0, 0, -2, 0, 0, "\x82[\x82SERVER] \x82note"},
		{"server notice from me", Payload(4, HU_PRIVNOTICE, 0, "note"), 0, 0, -2, 0, 0, ""},
		{"spectator", Payload(0, 0, 3, "boo"), 0, 0, -2, 1, 0,
			"\x86<\x86P3>\x80 \x86"
			"boo"},
		{"red team line", Payload(-1, 0, 3, "go"), 3, GTR_TEAMS, -2, 0, 1, "\x85<\x85P3>\x80 \x85go"},
		{"blue team line", Payload(-1, 0, 3, "go"), 3, GTR_TEAMS, -2, 0, 2, "\x84<\x84P3>\x80 \x84go"},
		{"another team's line", Payload(-1, 0, 3, "go"), 0, GTR_TEAMS, -2, 0, 2, ""},
		{"team line without teams", Payload(-1, 0, 3, "go"), 0, 0, -2, 0, 2, "\x84<\x84P3>\x80 \x84go"},
		{"shout in red", Payload(0, HU_SHOUT, 3, "hey"), 0, 0, 5, 0, 0, "\x85<\x85SERVER>\x80 \x85hey"},
		{"shout in yellow shows purple", Payload(0, HU_SHOUT, 3, "hey"), 0, 0, 1, 0, 0, "\x81<\x81SERVER>\x80 \x81hey"},
		{"shout in the player's colour", Payload(0, HU_SHOUT, 3, "hey"), 0, 0, -1, 0, 0,
			"\x88<\x88SERVER>\x80 \x88hey"},
		{"longest private line", Payload(1, 0, 3, longest), 0, 0, -2, 0, 0,
			("\x82[PM]<\x82" + longname + ">\x80 \x82" + longest).substr(0, HU_CHATLINE - 1)},
	};
	for (const Case &c : cases)
	{
		HU_ResetChat();
		consoleplayer = c.console;
		const Scoped<uint32_t> rules(gametyperules, c.teams);
		const Scoped<int32_t> spectator(players[3].spectator, c.spectator3);
		const Scoped<int32_t> team(players[3].ctfteam, c.team3);
		// With -2 the variable is set to the value it already has, which leaves the shout colour
		// alone for rows that do not shout.
		const Scoped<int32_t> shout(cv_shoutcolor.value, c.shoutcolour == -2 ? cv_shoutcolor.value : c.shoutcolour);
		char name[MAXPLAYERNAME + 1];
		// One row gives player 3 the longest name, so the usual one is kept aside and put back
		// before the next row needs "P3".
		std::memcpy(name, player_names[3], sizeof name);
		if (std::string(c.what) == "longest private line")
			std::snprintf(player_names[3], sizeof player_names[3], "%s", longname.c_str());
		std::string printed;
		// The payload is read to its end even when this player is not shown the line, as with a
		// private message to another.
		EXPECT_EQ(Receive(c.bytes, 0, &printed), c.bytes.size()) << c.what;
		std::memcpy(player_names[3], name, sizeof name);
		EXPECT_EQ(LastLine(), c.line) << c.what;
		EXPECT_EQ(chat_nummsg_min, c.line.empty() ? 0u : 1u) << c.what;
	}
}

TEST_F(Chat, BadSayCommandsAreDroppedWithAWarning)
{
	struct Case
	{
		const char *what;
		std::vector<uint8_t> bytes;
		int32_t sender;
		const char *warning; // null: dropped silently
		bool kicked;
		// Bytes consumed: three of header, the text and its terminator, so "hi" makes 3 + 2 + 1 =
		// 6. The row that is cut short has just its two bytes to read.
		std::size_t read;
	};
	const std::string longest(HU_MAXSAYTEXT, 'a');
	const std::vector<uint8_t> unended = Payload(0, 0, 3, longest, false);
	// One character over the limit. It is refused with the same warning as a bad source, yet still
	// read through to its terminator.
	const std::vector<uint8_t> toolong = Payload(0, 0, 3, longest + "b");
	// Targets are one above the player's number, so 17 means player 16, past the last one, and 3
	// means player 2, who is not in the game.
	const Case cases[] = {
		{"not from the server", Payload(0, 0, 3, "hi"), 3, nullptr, false, 6},
		{"source past the players", Payload(0, 0, 16, "hi"), 0, "bad source 16", false, 6},
		{"source out of the game", Payload(0, 0, 2, "hi"), 0, "bad source 2", false, 6},
		{"target past the players", Payload(17, 0, 3, "hi"), 0, "target 17", false, 6},
		{"target below the teams", Payload(-2, 0, 3, "hi"), 0, "target -2", false, 6},
		{"target out of the game", Payload(3, 0, 3, "hi"), 0, "target 3", false, 6},
		{"cut short", {0, 0}, 0, "bad source", false, 2},
		{"a text past its length", toolong, 0, "bad source", false, toolong.size()},
		{"high bytes", Payload(0, 0, 3, "h\xC3\xA9"), 0,
			"Illegal say command received from P3 containing invalid characters", true, 7},
	};
	for (const Case &c : cases)
	{
		HU_ResetChat();
		yrvo::test::ForgetSentNetXCmds();
		std::string printed;
		EXPECT_EQ(Receive(c.bytes, c.sender, &printed), c.read) << c.what;
		EXPECT_EQ(chat_nummsg_log, 0u) << c.what;
		if (c.warning)
		{
			EXPECT_THAT(printed, HasSubstr(c.warning)) << c.what;
		}
		else
		{
			EXPECT_EQ(printed, "") << c.what;
		}
		using Kicked = std::vector<std::pair<int, int>>;
		// The kick falls on player 3, the source named in the payload, and not on player 0, who
		// delivered the command.
		const Kicked kicked = c.kicked ? Kicked{{3, KICK_MSG_CON_FAIL}} : Kicked{};
		EXPECT_EQ(Kicks(), kicked) << c.what;
	}
	// A text that runs to the payload's end is read to there.
	HU_ResetChat();
	std::string printed;
	// A missing terminator alone is no reason to refuse: the end of the payload closes the text,
	// here one of exactly the greatest length.
	EXPECT_EQ(Receive(unended, 0, &printed), unended.size());
	EXPECT_THAT(LastLine(), HasSubstr(longest));
}

TEST_F(Chat, ACentreMessageTakesTheCentreEcho)
{
	// A duration other than five seconds, so the checks below show that the centre message
	// replaces it.
	HU_SetCEchoDuration(2);
	std::string printed;
	Receive(Payload(0, HU_CSAY, 3, "look up"), 0, &printed);
	// The backslash is added to the text on its way to the echo.
	EXPECT_EQ(cechotext, "look up\\");
	EXPECT_EQ(cechotimer, 5 * TICRATE);
	EXPECT_EQ(cechoduration, 5 * TICRATE) << "and stays so for later echoes";
	EXPECT_EQ(chat_nummsg_log, 0u);
}

TEST_F(Chat, TheLogKeepsSixtyFourLinesAndTheMiniChatEight)
{
	for (int32_t i = 0; i < 65; i++)
		HU_AddChatText(("line " + std::to_string(i)).c_str(), false);
	EXPECT_EQ(chat_nummsg_log, CHAT_LOG_LINES);
	EXPECT_EQ(chat_log[0].text, "line 1");
	EXPECT_EQ(chat_log[63].text, "line 64");
	EXPECT_EQ(chat_nummsg_min, CHAT_MINI_LINES);
	EXPECT_EQ(chat_mini[0].text, "line 57");
	EXPECT_EQ(chat_timers[7], cv_chattime.value * TICRATE);

	// In a network game the lines leave as their timers run out, oldest first.
	const Scoped<bool> net(netgame, true);
	chat_timers[0] = 2;
	HU_TickChat();
	EXPECT_EQ(chat_nummsg_min, 8u);
	HU_TickChat();
	EXPECT_EQ(chat_nummsg_min, 7u);
	EXPECT_EQ(chat_mini[0].text, "line 58");

	const std::string huge(400, 'z');
	HU_AddChatText(huge.c_str(), false);
	EXPECT_EQ(LastLine().size(), HU_CHATLINE - 1);
}

TEST_F(Chat, TheTypedLineIsAddressedAndCleaned)
{
	struct Case
	{
		const char *typed;
		bool team;
		std::vector<std::vector<uint8_t>> said;
		const char *notice;
	};
	// A private address takes one or two digits in either case: 123 breaks the format, while 16
	// passes it and fails as a player. In team talk the address is stripped but the team stays the
	// target. Bytes 0x01 and 0xE9 are dropped and 0x7F is kept, and a bare "/pm" goes out as
	// ordinary text.
	const Case cases[] = {
		{"hello", false, {Payload(0, 0, 0, "hello")}, nullptr},
		{"   ", false, {}, nullptr},
		{"he\x01l\x7Fl\xE9o", false, {Payload(0, 0, 0, "hel\x7Flo")}, nullptr},
		{"/pm3 hi there", false, {Payload(4, 0, 0, "hi there")}, nullptr},
		{"/PM12 hey", false, {Payload(13, 0, 0, "hey")}, nullptr},
		{"/pm3 ", false, {Payload(4, 0, 0, "")}, nullptr},
		{"/pm3 hi", true, {Payload(-1, 0, 0, "hi")}, nullptr},
		{"/pm hi", false, {}, "\x82NOTICE: \x80Invalid command format. Correct format is '/pm<player num> '."},
		{"/pm123 x", false, {}, "\x82NOTICE: \x80Invalid command format. Correct format is '/pm<player num> '."},
		{"/pm16 x", false, {}, "\x82NOTICE: \x80Player 16 does not exist."},
		{"/pm2 x", false, {}, "\x82NOTICE: \x80Player 2 does not exist."},
		{"/pm", false, {Payload(0, 0, 0, "/pm")}, nullptr},
	};
	for (const Case &c : cases)
	{
		HU_ResetChat();
		yrvo::test::ForgetSentNetXCmds();
		w_chat = c.typed;
		teamtalk = c.team;
		HU_SendChatLine();
		EXPECT_EQ(Said(), c.said) << c.typed;
		// Refusals are written to the local log. A line that was sent leaves it empty, since its
		// net command is queued here and not run.
		EXPECT_EQ(LastLine(), c.notice ? c.notice : "") << c.typed;
	}
	{
		HU_ResetChat();
		const Scoped<int32_t> autoshout(cv_autoshout.value, 1);
		w_chat = "loud";
		HU_SendChatLine();
		EXPECT_EQ(Said(), (std::vector<std::vector<uint8_t>>{Payload(0, HU_SHOUT, 0, "loud")}));
	}
}

TEST_F(Chat, TheTalkKeyOpensTheLineInANetworkGame)
{
	const Scoped<int32_t> talk(gamecontrol[0][gc_talk][0], 't');
	const Scoped<int32_t> width(vid.width, 1280);
	const auto key = [](int32_t code) {
		inputevent_t ev{};
		ev.type = ev_keydown;
		ev.data1 = code;
		return HU_Responder(&ev);
	};
	// Glyphs of the chat's font for the letters typed.
	yrvo::fixtures::WadBuilder wad;
	for (char c : std::string("hiyoabsent"))
	{
		char name[16];
		// A glyph's lump is named by the character's code in three digits, so 'h' is STCFN104.
		std::snprintf(name, sizeof name, "STCFN%03d", static_cast<unsigned char>(c));
		wad.Lump(name, yrvo::fixtures::SolidPatch(6, 8));
	}
	ASSERT_NE(AddArchive("glyphs.wad", wad.Build()), INT16_MAX);
	// The fonts are loaded anew so that the glyphs just added are found.
	HU_ResetFonts();

	EXPECT_FALSE(key('t')) << "not in a local game";
	EXPECT_FALSE(chat_on);

	const Scoped<bool> net(netgame, true);
	EXPECT_TRUE(key('t'));
	EXPECT_TRUE(chat_on);
	for (char c : std::string("hi yo"))
		key(c);
	EXPECT_EQ(w_chat, "hi yo");
	// Two steps left from the end of "hi yo" put the cursor before the y. Backspace then removes
	// the space on its left, and delete the y on its right.
	key(KEY_LEFTARROW);
	key(KEY_LEFTARROW);
	key(KEY_BACKSPACE);
	EXPECT_EQ(w_chat, "hiyo");
	key(KEY_DEL);
	EXPECT_EQ(w_chat, "hio");
	EXPECT_FALSE(key(KEY_JOY1 + 20)) << "a gamepad button no control uses passes on";
	w_chat = std::string(HU_MAXSAYTEXT, 'a');
	// Writing w_chat directly does not move the cursor, so it is set to the end by hand, where the
	// next letter would go.
	c_input = w_chat.size();
	key('b');
	EXPECT_EQ(w_chat.size(), HU_MAXSAYTEXT) << "the line takes no more";
	w_chat = "sent";
	EXPECT_TRUE(key(KEY_ENTER));
	EXPECT_FALSE(chat_on);
	EXPECT_EQ(Said(), (std::vector<std::vector<uint8_t>>{Payload(0, 0, 0, "sent")}));

	// Muted, a player who is not the host's opens the box but types nothing.
	const Scoped<bool> client(server, false);
	const Scoped<int32_t> mute(cv_mute.value, 1);
	key('t');
	EXPECT_TRUE(chat_on);
	key('x');
	EXPECT_EQ(w_chat, "");
	key(KEY_ESCAPE);
	EXPECT_FALSE(chat_on);
}

TEST(ChatColour, ASkinColoursChatColourGivesItsCode)
{
	struct Case
	{
		uint16_t chatcolor;
		uint8_t code;
	};
	// The code is 0x80 plus the colour map's number, as yellow's 2 gives 0x82 and tan's 15 gives
	// 0x8F. Values that are no colour map, 0xF001 and 0xFFFF, fall back to 0x80, the same as no
	// colour.
	for (const Case &c :
		{Case{0, 0x80}, Case{V_YELLOWMAP, 0x82}, Case{V_TANMAP, 0x8F}, Case{0xF001, 0x80}, Case{0xFFFF, 0x80}})
		EXPECT_EQ(HU_ChatColorCode(c.chatcolor), c.code) << c.chatcolor;
}

} // namespace
} // namespace unity_hud_chat_test
