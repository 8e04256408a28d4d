// Power levels as a host meets them: a dedicated server with "usepwrlv" on and
// the power-level debug category shown, and two clients with profiles of their
// own racing MAP01's two laps, each steered by the server's script add-on (which
// they download as they join: without a window, nobody is asked first), all on
// 127.0.0.1. After each lap the host prints that
// racer's booking against the other, and at the round's end it cashes the
// changes in: the winner's rating rises by what the loser's falls.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/route_driver.h"
#include "net/keyed_profile.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_race_k_pwrlv_program_test
{

namespace
{

// A client of the home joining under its own profile's key, renamed.
std::unique_ptr<TerminalProgram> RatedClient(const TempDir &home, const std::string &port, const std::string &name)
{
	std::vector<std::string> args = JoiningClientArgs(home, port);
	args.insert(args.end(), {"-profile", "1", "+name", name});
	return std::make_unique<TerminalProgram>(args);
}

struct cashin_t
{
	int before = 0, after = 0, change = 0;
};

// The cash-in line of the named racer ("Name: before -> after (change)"), if the output holds one.
bool FindCashIn(const std::string &output, const std::string &name, cashin_t &line)
{
	const std::regex pattern(name + R"(: (\d+) -> (\d+) \((-?\d+)\))");
	std::smatch m;
	if (!std::regex_search(output, m, pattern))
		return false;
	line = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
	return true;
}

TEST(PowerLevelProgram, TheHostBooksEveryLapOfTwoRatedRacersAndCashesInAtTheEnd)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, firsthome, secondhome;
	ASSERT_EQ(WriteKeyedProfile(firsthome).pretty.size(), 64u);
	ASSERT_EQ(WriteKeyedProfile(secondhome).pretty.size(), 64u);
	const std::string driver = serverhome.file("driver.lua");
	write_file(driver, yrvo::fixtures::kMap01RouteDriver);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.insert(serverargs.end(),
		{"-file", driver, "+joindelay", "0", "+cheats", "On", "+usepwrlv", "Yes", "+numlaps", "2"});
	TerminalProgram host(serverargs);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();

	// The first joiner finds nobody racing and plays from its join on; the second watches until it asks to play.
	// With two racers where one raced alone, the level starts anew for them (a new challenger has come).
	const std::unique_ptr<TerminalProgram> first = RatedClient(firsthome, port, "Ayla");
	const std::vector<TerminalProgram *> clients = {first.get()};
	ASSERT_TRUE(WaitForDraining(host, "renamed to Ayla", 60, 0, clients)) << host.output() << first->output();
	const std::unique_ptr<TerminalProgram> second = RatedClient(secondhome, port, "Brom");
	const std::vector<TerminalProgram *> both = {first.get(), second.get()};
	ASSERT_TRUE(WaitForDraining(host, "renamed to Brom", 60, 0, both)) << host.output() << second->output();
	// Each racer is confirmed playing before the race: the host announces a spectator who enters; the first
	// joiner's own console says it plays already.
	const std::size_t asked = host.output().size();
	std::vector<std::size_t> typed;
	for (TerminalProgram *client : both)
	{
		typed.push_back(client->output().size());
		client->Type("changeteam playing\n");
	}
	for (std::size_t i = 0; i < both.size(); i++)
	{
		const std::string entered = std::string("*") + (i == 0 ? "Ayla" : "Brom") + " entered the game";
		bool playing = false;
		for (int second = 0; second < 40 && !playing; second++)
		{
			playing = host.WaitFor(entered, 1, asked);
			for (TerminalProgram *client : both)
				client->Drain();
			playing = playing || both[i]->output().find("already on that team", typed[i]) != std::string::npos;
		}
		ASSERT_TRUE(playing) << entered << "\n" << host.output() << both[i]->output();
	}
	host.Type("devmode PwrLv\n");
	ASSERT_TRUE(WaitForDraining(host, "Map is now \"MAP01", 30, asked, both)) << host.output();
	const std::size_t start = host.output().rfind("Map is now");

	// A booking after the first lap shares the change out over the laps; the finish books the rest in full.
	for (const char *name : {"Ayla", "Brom"})
		for (const char *lap : {"2", "3"})
		{
			const std::string heading = std::string("* Power Level change for player ") + name + " (LAP " + lap + ") *";
			ASSERT_TRUE(WaitForDraining(host, heading, 60, start, both))
				<< "no booking: " << heading << "\n"
				<< host.output() << first->output() << second->output();
		}
	for (const char *line : {"because it's not the end of the race", "WON! Diff is ", "LOST... Diff is "})
		EXPECT_NE(host.output().find(line, start), std::string::npos) << line << "\n" << host.output();
	// The round's end cashes the changes in (a level's start does too, with nothing pending).
	const std::size_t booked = host.output().rfind("(LAP 3) *");
	ASSERT_NE(booked, std::string::npos);
	ASSERT_TRUE(WaitForDraining(host, "Cashing in power level changes...", 60, booked, both)) << host.output();
	const std::size_t cashed = host.output().find("Cashing in", booked);
	ASSERT_TRUE(WaitForDraining(host, "Brom: ", 5, cashed, both)) << host.output();

	const std::string cashing = host.output().substr(cashed);
	cashin_t a, b;
	ASSERT_TRUE(FindCashIn(cashing, "Ayla", a)) << cashing;
	ASSERT_TRUE(FindCashIn(cashing, "Brom", b)) << cashing;
	EXPECT_EQ(a.before, b.before) << "both started from a new profile's rating";
	EXPECT_NE(a.change, 0);
	EXPECT_EQ(a.change, -b.change) << "what one racer gains, the other loses";
	EXPECT_EQ(a.after, a.before + a.change);
	EXPECT_EQ(b.after, b.before + b.change);

	for (TerminalProgram *client : {first.get(), second.get()})
		client->Type("quit\n");
	host.Type("quit\n");
	EXPECT_TRUE(first->Finish(20)) << first->output();
	EXPECT_TRUE(second->Finish(20)) << second->output();
	EXPECT_TRUE(host.Finish(20)) << host.output();
}

} // namespace

} // namespace unity_race_k_pwrlv_program_test
