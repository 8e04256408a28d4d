// Party invitations between machines, as the players meet them: a dedicated server and three clients, each its own
// program on 127.0.0.1 and on a terminal of its own. Alpha invites Bravo, who joined with three split-screen players:
// Bravo rejects, Alpha invites again and takes it back, then invites Charlie and Bravo; Bravo accepts and fills the
// party, so Charlie's late acceptance finds it full. Bravo leaves again. Each machine's party table ("displayplayer")
// says who shares the views, and every client runs the host's tics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_party_program_test
{

namespace
{
constexpr int kWait = 20; // seconds for one line to cross the machines

// The "final party" row of the machine's view table, asked for now: the members' names in order.
std::string FinalParty(TerminalProgram &program)
{
	const std::size_t from = program.output().size();
	program.Type("displayplayer\n");
	if (!program.WaitFor("final party", kWait, from) ||
		!program.WaitFor("\n", kWait, program.output().find("final party", from)))
		return "(no view table)";
	const std::size_t at = program.output().find("final party", from);
	std::string row = program.output().substr(at, program.output().find('\n', at) - at);
	while (!row.empty() && (row.back() == '\r' || row.back() == ' '))
		row.pop_back();
	return row;
}

// Whether the text shows in the program's output from the offset on.
::testing::AssertionResult Shows(TerminalProgram &program, const std::string &text, std::size_t from)
{
	if (program.WaitFor(text, kWait, from))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "\"" << text << "\" not shown after byte " << from << " of\n"
										 << program.output();
}

TEST(PartyProgram, InvitationsRejectedCancelledAcceptedAndLeftAndAFullPartyReachEveryMachine)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, alphahome, bravohome, charliehome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	bool loaded = false;
	const auto hostprogram = DebuggedTerminalServer(serverhome, port, &loaded);
	TerminalProgram &host = *hostprogram;
	ASSERT_TRUE(loaded) << host.output();

	const auto alpha = NamedTerminalClient(alphahome, port, "Alpha");
	ASSERT_TRUE(alpha->WaitFor("renamed to Alpha", 30)) << alpha->output();
	std::vector<std::string> bravoargs = JoiningClientArgs(bravohome, port);
	bravoargs.insert(bravoargs.end(), {"-splitscreen", "3", "-debugfile", "+name", "Bravo"});
	TerminalProgram bravo(bravoargs);
	ASSERT_TRUE(bravo.WaitFor("renamed to Bravo", 30)) << bravo.output();
	bravo.Type("name2 Delta; name3 Echo\n");
	ASSERT_TRUE(bravo.WaitFor("renamed to Echo", 30)) << bravo.output();
	const auto charlie = NamedTerminalClient(charliehome, port, "Charlie");
	ASSERT_TRUE(charlie->WaitFor("renamed to Charlie", 30)) << charlie->output();
	ASSERT_TRUE(alpha->WaitFor("renamed to Charlie", kWait)) << alpha->output();
	ASSERT_TRUE(bravo.WaitFor("renamed to Charlie", kWait)) << bravo.output();
	EXPECT_EQ(FinalParty(bravo), "final party (2) Bravo (3) Delta (4) Echo") << bravo.output();

	// Rejected.
	std::size_t a = alpha->output().size(), b = bravo.output().size();
	alpha->Type("invite Bravo\n");
	EXPECT_TRUE(Shows(*alpha, "Inviting Bravo and 2 others...", a));
	EXPECT_TRUE(Shows(bravo, "You have been invited to join Alpha.", b));
	a = alpha->output().size();
	bravo.Type("rejectinvite\n");
	EXPECT_TRUE(Shows(bravo, "Rejecting invite...", b));
	EXPECT_TRUE(Shows(*alpha, "Bravo rejected your invitation.", a));

	// Cancelled.
	a = alpha->output().size();
	b = bravo.output().size();
	alpha->Type("invite Bravo\n");
	ASSERT_TRUE(Shows(bravo, "You have been invited to join Alpha.", b));
	alpha->Type("cancelinvite Bravo\n");
	EXPECT_TRUE(Shows(*alpha, "Rescinding invite to Bravo and 2 others...", a));
	EXPECT_TRUE(Shows(bravo, "Your invitation has been rescinded.", b));
	b = bravo.output().size();
	bravo.Type("acceptinvite\n");
	EXPECT_TRUE(Shows(bravo, "There is no open party invitation.", b)) << "the cancel reached Bravo's machine";

	// Accepted by Bravo, whose three players fill the party; Charlie's invitation was open before and finds it full.
	std::size_t c = charlie->output().size();
	a = alpha->output().size();
	b = bravo.output().size();
	alpha->Type("invite Charlie\n");
	ASSERT_TRUE(Shows(*charlie, "You have been invited to join Alpha.", c));
	alpha->Type("invite Bravo\n");
	ASSERT_TRUE(Shows(bravo, "You have been invited to join Alpha.", b));
	bravo.Type("acceptinvite\n");
	EXPECT_TRUE(Shows(*alpha, "Bravo and 2 others joined your party!", a));
	EXPECT_TRUE(Shows(bravo, "You joined Alpha's party!", b));
	charlie->Type("acceptinvite\n");
	EXPECT_TRUE(Shows(*charlie, "That party is full now.", c));
	const std::string full = "final party (1) Alpha (2) Bravo (3) Delta (4) Echo";
	EXPECT_EQ(FinalParty(*alpha), full) << alpha->output();
	EXPECT_EQ(FinalParty(bravo), full) << bravo.output();
	EXPECT_EQ(FinalParty(*charlie), "final party (5) Charlie") << charlie->output();
	a = alpha->output().size();
	alpha->Type("invite Charlie\n");
	EXPECT_TRUE(Shows(*alpha, "Your party is full!", a));

	// Left.
	a = alpha->output().size();
	b = bravo.output().size();
	bravo.Type("leaveparty\n");
	EXPECT_TRUE(Shows(bravo, "Leaving party...", b));
	EXPECT_TRUE(Shows(*alpha, "Bravo and 2 others left your party.", a));
	EXPECT_EQ(FinalParty(*alpha), "final party (1) Alpha") << alpha->output();
	EXPECT_EQ(FinalParty(bravo), "final party (2) Bravo (3) Delta (4) Echo") << bravo.output();

	for (TerminalProgram *client : {alpha.get(), &bravo, charlie.get()})
	{
		client->Type("quit\n");
		EXPECT_TRUE(client->Finish(kWait)) << client->output();
		EXPECT_EQ(CountOf(client->output(), "Illegal"), 0u) << client->output();
	}
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(kWait)) << host.output();
	EXPECT_EQ(CountOf(host.output(), "Illegal"), 0u) << host.output();

	ExpectClientsRanTheHostsTics(serverhome, {&alphahome, &bravohome, &charliehome});
}

} // namespace

} // namespace unity_net_party_program_test
