// The join-requests screen: answers go to the presence interface, a second
// confirm during an answer's animation is ignored, Back declines without
// leaving, and the last answer returns to the pause menu on RESUME GAME.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/keys.h"
#include "game/g_gamedata.h"
#include "menu_fixture.h"
#include "menus/k_menu_online_requests.h"
#include "menus/k_menu_screens.h"
#include "net/discord.h"
#include "support/scoped_value.h"

namespace unity_menus_join_requests_test
{
namespace
{
std::vector<std::string> replies;

const drpc_backend_t recording = {
	[](const char *, const DiscordEventHandlers *, bool) {},
	[] {},
	[](const DiscordRichPresence *) {},
	[](const char *userid, int32_t reply) { replies.push_back(std::string(userid) + " " + std::to_string(reply)); },
	[] {},
};

class JoinRequests : public MenuWorld
{
protected:
	JoinRequests() : backend_(drpc_backend, &recording)
	{
		replies.clear();
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
	}
	~JoinRequests() override
	{
		while (discordRequestList)
			DRPC_RemoveRequest(discordRequestList);
	}

	// Requests arrive while the game runs (a presence update with presence off would turn them away).
	static void QueueThree()
	{
		for (const char *name : {"Ashgrove", "Birchwood", "Cedarline"})
			Queue(name);
	}
	static void Queue(const char *name)
	{
		drpcjoinrequest_t *last = discordRequestList;
		while (last && last->next)
			last = last->next;
		auto *request = new drpcjoinrequest_t{name, std::string("id-") + name, nullptr, last};
		(last ? last->next : discordRequestList) = request;
	}

	// One tic of the menus with the key pressed, or with nothing held.
	static void Tic(int32_t key = 0)
	{
		menucmd[0].delay = 0;
		Sample();
		if (key)
			Press(key);
		M_Ticker();
	}

	yrvo::test::Scoped<const drpc_backend_t *> backend_;
};

TEST_F(JoinRequests, EachAnswerGoesOutOnceAndTheLastReturnsToThePauseMenu)
{
	OpenOn(&PAUSE_MainDef);
	QueueThree();
	Tic();
	EXPECT_EQ(PAUSE_Main[PAUSE_DISCORDREQUESTS].status & MIK_MASK, MIK_CALL) << "shown while requests wait";
	M_DiscordRequests(0);
	ASSERT_EQ(currentMenu, &MISC_DiscordRequestsDef);
	yrvo::test::RecordSounds();

	Tic('a');
	Tic('a');
	EXPECT_EQ(replies, std::vector<std::string>{"id-Ashgrove 1"}) << "a second confirm while it animates is ignored";
	EXPECT_EQ(Sounds(), std::vector<int32_t>{421});
	for (int32_t tic = 0; tic < 25; tic++)
		Tic();
	ASSERT_NE(discordRequestList, nullptr);
	EXPECT_EQ(discordRequestList->username, "Birchwood") << "removed 26 tics after the answer";

	Tic('d');
	EXPECT_EQ(currentMenu, &MISC_DiscordRequestsDef) << "Back declines; it does not leave";
	for (int32_t tic = 0; tic < 26; tic++)
		Tic();
	Tic(KEY_LSHIFT);
	for (int32_t tic = 0; tic < 26; tic++)
		Tic();
	EXPECT_EQ(replies, (std::vector<std::string>{"id-Ashgrove 1", "id-Birchwood 0", "id-Cedarline 0"}));
	EXPECT_EQ(discordRequestList, nullptr);
	EXPECT_EQ(currentMenu, &PAUSE_MainDef);
	EXPECT_EQ(itemOn, PAUSE_RESUME);
	EXPECT_EQ(PAUSE_Main[PAUSE_DISCORDREQUESTS].status & MIK_MASK, MIK_SPACER) << "the entry is hidden again";
}

TEST_F(JoinRequests, AStreamerSeesOnlyEachNamesFirstLetter)
{
	QueueThree();
	EXPECT_STREQ(M_GetDiscordName(discordRequestList), "Ashgrove");
	CV_Set(&cv_discordstreamer, "On");
	EXPECT_STREQ(M_GetDiscordName(discordRequestList), "A...");
	EXPECT_STREQ(M_GetDiscordName(nullptr), "");
	CV_Set(&cv_discordstreamer, cv_discordstreamer.defaultvalue);
}

} // namespace
} // namespace unity_menus_join_requests_test
