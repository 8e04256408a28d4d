#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "console/settings_test_util.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_console_netvars_test
{

using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
using Bytes = std::vector<uint8_t>;

// One network-form record.
Bytes net_record(uint16_t netid, const std::string &text, uint8_t stealth = 0)
{
	Bytes b = {static_cast<uint8_t>(netid & 0xFF), static_cast<uint8_t>(netid >> 8)};
	b.insert(b.end(), text.begin(), text.end());
	b.push_back(0);
	b.push_back(stealth);
	return b;
}

Bytes demo_record(const std::string &name, const std::string &text)
{
	Bytes b(name.begin(), name.end());
	b.push_back(0);
	b.insert(b.end(), text.begin(), text.end());
	b.push_back(0);
	b.push_back(0);
	return b;
}

Bytes snapshot(const std::vector<Bytes> &records)
{
	Bytes b = {static_cast<uint8_t>(records.size() & 0xFF), static_cast<uint8_t>(records.size() >> 8)};
	for (const Bytes &r : records)
		b.insert(b.end(), r.begin(), r.end());
	return b;
}

class NetVars : public SettingsTest
{
protected:
	static Bytes save(bool replay)
	{
		Bytes buffer(4096);
		uint8_t *p = buffer.data();
		EXPECT_TRUE(CV_SaveVars(&p, buffer.data() + buffer.size(), replay));
		buffer.resize(static_cast<size_t>(p - buffer.data()));
		return buffer;
	}

	static size_t load(const Bytes &bytes, bool replay)
	{
		return replay ? CV_LoadDemoVars(bytes.data(), bytes.size()) : CV_LoadNetVars(bytes.data(), bytes.size());
	}
};

TEST_F(NetVars, DefaultGameIsAnEmptySnapshotThatResetsEverything)
{
	for (bool replay : {false, true})
	{
		SCOPED_TRACE(replay ? "replay" : "network");
		EXPECT_EQ(save(replay), (Bytes{0, 0}));
		CV_Set(&cv_maxplayers, "3");
		CV_Set(&cv_fpscap, "60"); // not a network variable: stays
		EXPECT_EQ(load(Bytes{0, 0}, replay), 2u);
		EXPECT_STREQ(cv_maxplayers.string, "8");
		EXPECT_STREQ(cv_fpscap.string, "60");
		ResetAll();
	}
}

// Both forms carry exactly the changed network variables and read back to
// the same values and the same length.
TEST_F(NetVars, SnapshotRoundTripInBothForms)
{
	for (bool replay : {false, true})
	{
		SCOPED_TRACE(replay ? "replay" : "network");
		CV_Set(&cv_maxplayers, "4");
		CV_Set(&cv_kartbumpers, "5");
		CV_Set(&cv_shoutname, "Host With Spaces");
		CV_Set(&cv_zvote_quorum, "0.75");
		Bytes written = save(replay);
		EXPECT_EQ(written[0] | written[1] << 8, 4);

		ResetAll();
		CV_Set(&cv_advancemap, "Same");
		server = false; // a joining client
		EXPECT_EQ(load(written, replay), written.size());
		EXPECT_STREQ(cv_maxplayers.string, "4");
		EXPECT_EQ(cv_kartbumpers.value, 5);
		EXPECT_STREQ(cv_shoutname.string, "Host With Spaces");
		EXPECT_EQ(cv_zvote_quorum.value, 49152);
		EXPECT_STREQ(cv_advancemap.string, "Vote");
		EXPECT_FALSE(serverloading);

		// The game ends: the client's own values come back.
		CV_RevertNetVars();
		EXPECT_STREQ(cv_advancemap.string, "Same");
		EXPECT_STREQ(cv_maxplayers.string, "8");
		EXPECT_EQ(cv_advancemap.revertstring, nullptr);
		server = true;
		ResetAll();
	}
}

// An add-on's network variables are numbered after every one the game declares, whenever they register; a game
// variable registered between two of them still gets a number of its own, and each record reaches its variable.
TEST_F(NetVars, AddOnNumbersComeAfterTheGamesWheneverTheyRegister)
{
	static int run = 0;
	const auto named = [](const char *stem) -> const char * { return strdup((stem + std::to_string(run)).c_str()); };
	const auto addon = [&](const char *stem) {
		auto *var = new consvar_t();
		var->name = named(stem);
		var->defaultvalue = "0";
		var->flags = CV_NETVAR | CV_ADDEDBYLUA;
		return var;
	};
	consvar_t *first = addon("zz_addon_first"), *second = addon("zz_addon_second");
	CVarList list;
	consvar_t &game = *new consvar_t(UnsavedNetVar.name(named("zz_game_late")).defaultvalue("0").list(&list));
	run++;
	uint16_t highest_game = 0;
	for (const consvar_t *var = consvar_vars; var; var = var->next)
		if ((var->flags & CV_NETVAR) && !(var->flags & CV_ADDEDBYLUA))
			highest_game = std::max(highest_game, var->netid);

	CV_RegisterVar(first);
	CV_RegisterList(&list);
	CV_RegisterVar(second);
	EXPECT_GT(first->netid, highest_game);
	EXPECT_GT(second->netid, first->netid);
	EXPECT_NE(game.netid, 0);
	EXPECT_NE(game.netid, first->netid);
	EXPECT_NE(game.netid, second->netid);
	EXPECT_EQ(CV_HighestNetId(), std::max({first->netid, second->netid, game.netid}));

	const Bytes records = snapshot(
		{net_record(first->netid, "1"), net_record(game.netid, "2"), net_record(second->netid, "3")});
	EXPECT_EQ(load(records, false), records.size());
	EXPECT_STREQ(first->string, "1");
	EXPECT_STREQ(game.string, "2");
	EXPECT_STREQ(second->string, "3");
	for (consvar_t *var : {first, &game, second})
		CV_StealthSet(var, "0");
}

TEST_F(NetVars, SecondLoadKeepsTheFirstValueSetAside)
{
	CV_Set(&cv_maxplayers, "12");
	server = false;
	Bytes first = snapshot({net_record(cv_maxplayers.netid, "4")});
	Bytes second = snapshot({net_record(cv_maxplayers.netid, "6")});
	ASSERT_EQ(CV_LoadNetVars(first.data(), first.size()), first.size());
	ASSERT_EQ(CV_LoadNetVars(second.data(), second.size()), second.size());
	EXPECT_STREQ(cv_maxplayers.string, "6");
	CV_RevertNetVars();
	EXPECT_STREQ(cv_maxplayers.string, "12");
}

// Giving back what was set aside runs a variable's handler only when its value moves: a machine leaving a server
// whose settings matched its own hears nothing of them.
int revert_calls = 0;
void CountRevertCall()
{
	revert_calls++;
}

TEST_F(NetVars, RevertingRunsTheHandlerOnlyOfAValueThatMoves)
{
	static int run = 0;
	CVarList list;
	const char *name = strdup(("zz_revert" + std::to_string(run++)).c_str());
	consvar_t &var = *new consvar_t(
		consvar_t::Builder(list, 0).name(name).defaultvalue("0").network().onchange_noinit(CountRevertCall));
	CV_RegisterList(&list);
	CV_StealthSet(&var, "5");
	server = false;
	for (const char *servers : {"5", "7"})
	{
		SCOPED_TRACE(servers);
		const Bytes bytes = snapshot({net_record(var.netid, servers)});
		ASSERT_EQ(CV_LoadNetVars(bytes.data(), bytes.size()), bytes.size());
		EXPECT_STREQ(var.string, servers);
		revert_calls = 0;
		CV_RevertNetVars();
		EXPECT_STREQ(var.string, "5");
		EXPECT_EQ(revert_calls, std::strcmp(servers, "5") ? 1 : 0);
	}
	server = true;
	CV_StealthSet(&var, "0");
}

// The server only resets, unless it plays a replay.
TEST_F(NetVars, ServerSetsAsideOnlyDuringReplays)
{
	for (int32_t playback : {0, 1})
	{
		SCOPED_TRACE(playback);
		CV_Set(&cv_maxplayers, "12");
		Bytes bytes = snapshot({});
		demo.playback = playback;
		CV_LoadNetVars(bytes.data(), bytes.size());
		demo.playback = 0;
		EXPECT_EQ(cv_maxplayers.revertstring != nullptr, playback != 0);
		CV_RevertNetVars();
		EXPECT_STREQ(cv_maxplayers.string, playback ? "12" : "8");
	}
}

// Records naming nothing here, id 0 included, are skipped; the rest load and
// the reader still ends after the last record.
TEST_F(NetVars, UnknownRecordsAreSkipped)
{
	Bytes bytes = snapshot({net_record(0, "5"), net_record(60000, "x"), net_record(cv_maxplayers.netid, "6"),
		net_record(cv_fpscap.netid, "60")});
	testing::internal::CaptureStderr();
	EXPECT_EQ(CV_LoadNetVars(bytes.data(), bytes.size()), bytes.size());
	std::string out = testing::internal::GetCapturedStderr();
	EXPECT_THAT(out, HasSubstr("Netvar not found with netid 0"));
	EXPECT_THAT(out, HasSubstr("Netvar not found with netid 60000"));
	EXPECT_STREQ(cv_maxplayers.string, "6");
	EXPECT_STREQ(cv_fpscap.string, "Match refresh rate");

	// A replay may not set the viewer's own settings.
	Bytes demo = snapshot({demo_record("fpscap", "60"), demo_record("NOSUCHVAR", "1"), demo_record("MaxPlayers", "7")});
	testing::internal::CaptureStderr();
	EXPECT_EQ(CV_LoadDemoVars(demo.data(), demo.size()), demo.size());
	out = testing::internal::GetCapturedStderr();
	EXPECT_THAT(out, HasSubstr("Netvar not found with name fpscap"));
	EXPECT_THAT(out, HasSubstr("Netvar not found with name NOSUCHVAR"));
	EXPECT_STREQ(cv_fpscap.string, "Match refresh rate");
	EXPECT_STREQ(cv_maxplayers.string, "7");
}

// A damaged snapshot changes nothing and reads nothing past its end.
TEST_F(NetVars, DamagedSnapshotsAreRefused)
{
	CV_Set(&cv_maxplayers, "3");
	Bytes whole = snapshot({net_record(cv_maxplayers.netid, "6"), net_record(cv_kartbumpers.netid, "2")});
	Bytes more_records_than_bytes = snapshot({net_record(cv_maxplayers.netid, "6")});
	more_records_than_bytes[0] = 3;
	const std::vector<Bytes> damaged = {
		{},
		{5},
		Bytes(whole.begin(), whole.end() - 1), // stealth byte missing
		Bytes(whole.begin(), whole.end() - 3), // text without its end
		more_records_than_bytes,
	};
	for (const Bytes &bytes : damaged)
	{
		SCOPED_TRACE(bytes.size());
		// An exact-size block, so that a read past the end is caught.
		Bytes exact(bytes);
		testing::internal::CaptureStderr();
		EXPECT_EQ(CV_LoadNetVars(exact.data(), exact.size()), 0u);
		EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("damaged"));
		EXPECT_STREQ(cv_maxplayers.string, "3");
		Bytes demo(bytes);
		testing::internal::CaptureStderr();
		EXPECT_EQ(CV_LoadDemoVars(demo.data(), demo.size()), 0u);
		testing::internal::GetCapturedStderr();
	}
}

// A client loading a snapshot while a configuration file runs keeps a readable
// value: the one set aside is still the one shown.
TEST_F(NetVars, SnapshotDuringConfigurationLoadKeepsTheShownValue)
{
	CV_Set(&cv_shoutname, "Mine");
	server = false;
	CV_ToggleExecVersion(true);
	Bytes bytes = snapshot({});
	CV_LoadNetVars(bytes.data(), bytes.size());
	CV_ToggleExecVersion(false);
	EXPECT_STREQ(cv_shoutname.string, "Mine");
	server = true;
	CV_RevertNetVars();
	CV_Set(&cv_shoutname, "After");
	EXPECT_STREQ(cv_shoutname.string, "After");
}

TEST_F(NetVars, SaveRefusesABufferTooSmall)
{
	CV_Set(&cv_shoutname, "A rather long shout name");
	Bytes buffer(10, 0xEE);
	uint8_t *p = buffer.data();
	EXPECT_FALSE(CV_SaveVars(&p, buffer.data() + buffer.size(), true));
	EXPECT_EQ(p, buffer.data());
}

// The start-up registers the receiver; the cases go through that registration.
TEST_F(NetVars, RegisteredReceiverAcceptsTheServerAdminsAndSnapshotLoads)
{
	const netxcmd_receiver_t receive = netxcmd_receivers[XD_NETVAR];
	ASSERT_EQ(receive, &Got_NetVar);
	std::snprintf(player_names[3], sizeof player_names[3], "Intruder");
	struct Case
	{
		int32_t player;
		bool loading;
		bool accepted;
	};
	const Case cases[] = {{0, false, true}, {3, false, false}, {3, true, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.player);
		CV_StealthSet(&cv_maxplayers, "8");
		Bytes record = net_record(cv_maxplayers.netid, "5");
		record.push_back(0xAB); // the next command
		const uint8_t *p = record.data();
		serverloading = c.loading;
		yrvo::test::ForgetSentNetXCmds();
		testing::internal::CaptureStderr();
		receive(&p, record.data() + record.size(), c.player);
		std::string out = testing::internal::GetCapturedStderr();
		serverloading = false;
		EXPECT_EQ(*p, 0xAB);
		EXPECT_STREQ(cv_maxplayers.string, c.accepted ? "5" : "8");
		if (!c.accepted)
		{
			EXPECT_THAT(out, HasSubstr("Illegal netvar command received from Intruder"));
			ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u); // the server kicks the sender
			EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_KICK);
			EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{3, KICK_MSG_CON_FAIL}));
		}
		else
			EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	}
}

TEST_F(NetVars, ReceiverStaysInsideItsPayload)
{
	Bytes truncated = {static_cast<uint8_t>(cv_maxplayers.netid & 0xFF), static_cast<uint8_t>(cv_maxplayers.netid >> 8),
		'5'};
	const uint8_t *p = truncated.data();
	netxcmd_receivers[XD_NETVAR](&p, truncated.data() + truncated.size(), 0);
	EXPECT_EQ(p, truncated.data() + truncated.size());
	EXPECT_STREQ(cv_maxplayers.string, "8");

	Bytes stealth = net_record(cv_maxplayers.netid, "9", 1);
	p = stealth.data();
	Got_NetVar(&p, stealth.data() + stealth.size(), 0);
	EXPECT_STREQ(cv_maxplayers.string, "9");
}

TEST_F(NetVars, CheatReceivedInANetworkGameIsAnnounced)
{
	std::snprintf(player_names[0], sizeof player_names[0], "Host");
	yrvo::test::UseNetGame(true);
	Bytes on = net_record(cv_cheats.netid, "On");
	const uint8_t *p = on.data();
	Got_NetVar(&p, p + on.size(), 0);
	Bytes record = net_record(cv_kartdebugitem.netid, "BANANA");
	p = record.data();
	testing::internal::CaptureStderr();
	Got_NetVar(&p, p + record.size(), 0);
	EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Host cheats: debugitem BANANA"));
	EXPECT_EQ(cv_kartdebugitem.value, 4);
	yrvo::test::UseNetGame(false);
	CV_Set(&cv_cheats, "Off");
}

// With cheats off a received cheat value still ends at its default.
TEST_F(NetVars, CheatReceivedWithCheatsOffStaysAtDefault)
{
	Bytes record = net_record(cv_kartdebugitem.netid, "BANANA");
	const uint8_t *p = record.data();
	testing::internal::CaptureStderr();
	Got_NetVar(&p, p + record.size(), 0);
	testing::internal::GetCapturedStderr();
	EXPECT_STREQ(cv_kartdebugitem.string, "NONE");
}

// A game with cheats on and a cheat setting changed reaches a joining client
// whole, in whichever order the records stand.
TEST_F(NetVars, SnapshotWithCheatsOnKeepsItsCheatSettings)
{
	for (bool replay : {false, true})
	{
		SCOPED_TRACE(replay ? "replay" : "network");
		CV_Set(&cv_cheats, "On");
		CV_Set(&cv_kartdebugitem, "BANANA");
		Bytes written = save(replay);
		CV_Set(&cv_cheats, "Off");
		ASSERT_STREQ(cv_kartdebugitem.string, "NONE");

		server = false;
		testing::internal::CaptureStderr();
		EXPECT_EQ(load(written, replay), written.size());
		EXPECT_THAT(testing::internal::GetCapturedStderr(), Not(HasSubstr("cannot be used without cheats")));
		EXPECT_STREQ(cv_cheats.string, "On");
		EXPECT_STREQ(cv_kartdebugitem.string, "BANANA");

		CV_RevertNetVars();
		EXPECT_STREQ(cv_cheats.string, "Off");
		EXPECT_STREQ(cv_kartdebugitem.string, "NONE");
		server = true;
		ResetAll();
	}
}
} // namespace

} // namespace unity_console_netvars_test
