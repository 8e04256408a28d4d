// The Grand Prix backup's body: a run saved and resumed, and every file that
// no longer fits the loaded cup, character or queue refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "netcmd_test_util.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "state/g_state.h"

namespace unity_net_p_saveg_gp_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

// A cup "TEST" of MAP01 twice, the character "racer", in its second
// round with the console player and two bots.
class GrandPrixSave : public TestWorld
{
protected:
	// Builds the run that the tests save. The cup header has to be loaded before the queue can be
	// filled from it, and the position is set only after the queue has its two rounds.
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n\nCUP Test\nLEVELLIST = MAP01,MAP01\n";
		StartWith(level);
		ASSERT_NE(kartcupheaders, nullptr) << log;
		log += yrvo::test::Captured([] { R_InitSkins(); });
		ASSERT_GE(R_SkinAvailableEx("racer", false), 0) << log;
		grandprixinfo.gp = true;
		grandprixinfo.cup = kartcupheaders;
		grandprixinfo.gamespeed = 2;
		grandprixinfo.rank = {};
		grandprixinfo.rank.places = 1;
		grandprixinfo.rank.continues = 2;
		grandprixinfo.rank.rings = 30;
		grandprixinfo.rank.points = 40;
		grandprixinfo.rank.laps = 5;
		grandprixinfo.rank.emerald = true;
		G_GPCupIntoRoundQueue(kartcupheaders, 0, false);
		ASSERT_EQ(roundqueue.size, 2) << log;
		roundqueue.position = 2;
		roundqueue.roundnum = 2;
		marathonmode = 0x08;
		consoleplayer = 0;
		for (int32_t i = 0; i < 3; i++)
		{
			yrvo::test::JoinPlayer(i);
			players[i].skin = 0;
			players[i].score = 100u * (i + 1);
		}
		players[0].lives = 3;
		players[0].followerskin = -1;
		// 300 is 0x12C, too large for one byte, so a save that kept only the low byte would bring
		// back 44.
		players[0].dye = 300;
		for (int32_t i = 1; i < 3; i++)
		{
			players[i].bot = true;
			// Gives player 1 difficulty 5 and player 2 difficulty 6; only player 2 is the rival.
			// The differing values show a mix-up of bot slots.
			players[i].botstate.difficulty = static_cast<uint8_t>(4 + i);
			players[i].botstate.rival = i == 2;
		}
	}

	static Bytes Save()
	{
		Bytes body;
		P_SaveGame(body);
		return body;
	}

	// Replaces log with the output of this load alone, so a message found there can't come from an
	// earlier one.
	bool Load(const Bytes &body)
	{
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadGame(body.data(), body.size()); });
		return loaded;
	}

	// Where the queue header starts: after the mod id, three bytes, the rank head and the cup name.
	static std::size_t QueueAt() { return std::strlen(timeattackfolder) + 1 + 3 + 4 + 5; }
};

TEST_F(GrandPrixSave, ARunSavedAndLoadedComesBackWhole)
{
	const Bytes first = Save();
	ASSERT_FALSE(first.empty());
	// Both are wiped so that the values checked below can only come from the file.
	grandprixinfo = grandprixinfo_t{};
	roundqueue = roundqueue_t{};
	ASSERT_TRUE(Load(first)) << log;
	EXPECT_TRUE(grandprixinfo.gp);
	EXPECT_EQ(grandprixinfo.cup, kartcupheaders);
	EXPECT_EQ(grandprixinfo.gamespeed, 2);
	EXPECT_EQ(grandprixinfo.rank.points, 40u);
	EXPECT_TRUE(grandprixinfo.rank.emerald);
	EXPECT_EQ(roundqueue.position, 2);
	EXPECT_EQ(roundqueue.size, 2);
	EXPECT_EQ(savedata.lives, 2) << "a life is spent by the restart";
	EXPECT_EQ(savedata.score, 100u);
	EXPECT_EQ(savedata.skincolor, 300) << "colours above 255 keep their high byte";
	EXPECT_EQ(savedata.followerskin, -1);
	// The bot slots go by player number, and player 0 is the human, so slot 0 stays unused.
	EXPECT_FALSE(savedata.bots[0].valid);
	EXPECT_TRUE(savedata.bots[2].valid);
	EXPECT_EQ(savedata.bots[2].difficulty, 6);
	EXPECT_TRUE(savedata.bots[2].rival);
	EXPECT_EQ(savedata.bots[1].score, 200u);
	// The bytes match although savedata now holds 2 lives: the life spent by the load does not
	// reach the second file.
	EXPECT_EQ(Save(), first) << "saved again without playing, the same file";
}

TEST_F(GrandPrixSave, AMarathonWithCutscenesResumesLater)
{
	marathonmode = 0x01 | 0x02;
	marathontime = 1000;
	ASSERT_TRUE(Load(Save())) << log;
	EXPECT_EQ(marathonmode, 0x01) << "the in-game bit is not kept";
	// The load adds 175 to the saved time: 1000 becomes 1175.
	EXPECT_EQ(marathontime, 1175u);
}

TEST_F(GrandPrixSave, FilesThatNoLongerFitAreRefusedWithTheirReason)
{
	// Taken once before the loop, because a refused load clears the run and nothing could be saved
	// from it afterwards.
	const Bytes good = Save();
	const std::size_t queue = QueueAt();
	// The first "racer" in the file belongs to the human player; the bots' names come later.
	const std::size_t character = std::string(good.begin(), good.end()).find("racer");
	ASSERT_NE(character, std::string::npos);
	// Each row changes one byte of the file or the loaded world, not both. The queue header is
	// three bytes, position first and size second, so queue + 3 + 1 is the second byte of the
	// first entry. Changing the fifth letter at character + 4 turns "racer" into "racex".
	const struct
	{
		const char *what;
		std::size_t at; // a byte of the file to change, or npos
		uint8_t value;
		void (*world)(); // or a change to the loaded world
		const char *message;
	} cases[] = {
		{"mod id", 0, 'X', nullptr, "P_UnArchiveSPGame: Corrupt mod ID.\n"},
		{"cup missing", std::string::npos, 0, [] { std::strcpy(kartcupheaders->name, "Gone"); },
			"P_UnArchiveSPGame: Cup \"TEST\" is not currently loaded.\n"},
		{"queue changed", queue + 1, 3, nullptr,
			"Cup \"TEST\"'s level composition has changed between game launches (2 expected, got 3).\n"},
		{"position", queue, 0, nullptr, "P_UnArchiveSPGame: Position 0/2 in the round queue is invalid.\n"},
		{"map changed", queue + 3 + 1, 0x55, nullptr,
			"Cup \"TEST\"'s level composition has changed between game launches (differs at queue entry 0/2).\n"},
		{"character gone", character + 4, 'x', nullptr,
			"P_UnArchivePlayer: Character \"racex\" is not currently loaded.\n"},
		{"bot list end", good.size() - 2, 0xFD, nullptr, "P_UnArchiveSPGame: The file is damaged.\n"},
	};
	for (const auto &c : cases)
	{
		// A new copy for each case, so that damages don't add up and each message has a single
		// cause.
		Bytes bad = good;
		if (c.at != std::string::npos)
			bad[c.at] = c.value;
		char cupname[17];
		// Kept because a case may rename the loaded cup; the buffer holds up to 16 characters and
		// the closing zero.
		std::strcpy(cupname, kartcupheaders->name);
		if (c.world)
			c.world();
		EXPECT_FALSE(Load(bad)) << c.what;
		// Put back before the next case, which needs "TEST" to be found again to get as far as its
		// own check.
		std::strcpy(kartcupheaders->name, cupname);
		EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
		// A refused file must leave no half-loaded run behind: no Grand Prix, an empty queue and
		// no lives.
		EXPECT_FALSE(grandprixinfo.gp) << c.what;
		EXPECT_EQ(roundqueue.size, 0) << c.what;
		EXPECT_EQ(savedata.lives, 0) << c.what;
	}
}

TEST_F(GrandPrixSave, ABotWhoseCharacterIsGoneTakesTheDefault)
{
	Bytes body = Save();
	const std::string text(body.begin(), body.end());
	// The last match is the name of the last bot, player 2, which is why slot 2 is checked below.
	const std::size_t bot = text.rfind("racer");
	ASSERT_NE(bot, std::string::npos);
	// "ghost" is as long as "racer", so the bytes after it keep their places and only the name is
	// wrong.
	std::memcpy(&body[bot], "ghost", 5);
	ASSERT_TRUE(Load(body)) << log;
	EXPECT_NE(log.find("Bot's character \"ghost\" was not loaded, replacing with default"), std::string::npos) << log;
	EXPECT_EQ(savedata.bots[2].skin, R_BotDefaultSkin());
}

TEST_F(GrandPrixSave, EveryShortFileFailsCleanly)
{
	const Bytes good = Save();
	// Tries each length from 0 to one byte short of the whole, so even a file lacking just its
	// last byte must be refused.
	for (std::size_t cut = 0; cut < good.size(); cut++)
		EXPECT_FALSE(Load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
}

TEST_F(GrandPrixSave, TheCupMenuReadsOnlyTheStart)
{
	Bytes body = Save();
	cupheader_t *cup = nullptr;
	uint8_t difficulty = 0;
	ASSERT_TRUE(P_GetBackupCupData(body.data(), body.size(), &cup, &difficulty));
	EXPECT_EQ(cup, kartcupheaders);
	EXPECT_EQ(difficulty, 2);
	grandprixinfo.masterbots = true;
	body = Save();
	// Only 80 bytes are offered, so the cup and difficulty must lie within them. The game speed is
	// still 2; the 3 comes from masterbots.
	ASSERT_TRUE(P_GetBackupCupData(body.data(), 80, &cup, &difficulty));
	EXPECT_EQ(difficulty, 3) << "master bots are difficulty 3";
	// Flipping one bit of the mod id's first character is enough for a refusal, which also sets
	// the cup found earlier back to null.
	body[0] ^= 1;
	EXPECT_FALSE(P_GetBackupCupData(body.data(), body.size(), &cup, &difficulty));
	EXPECT_EQ(cup, nullptr);
}

TEST(QuickNCaseHash, IgnoresCase)
{
	// Starting from 5381, each step multiplies by 33 and XORs in the lower-case letter: 177604
	// after 'a', 5860902 after 'b', 193409669 after 'c'. An empty name leaves the start value.
	EXPECT_EQ(quickncasehash("abc", 16), 193409669u);
	EXPECT_EQ(quickncasehash("ABC", 16), 193409669u);
	EXPECT_EQ(quickncasehash("", 16), 5381u);
}
} // namespace
} // namespace unity_net_p_saveg_gp_test
