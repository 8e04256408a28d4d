// The vote box as the first view shows it, read back from the 2D batch: the call's exclamation sliding in, starting
// and resting; then the bar filling with the held button and filled whole once voted or decided.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hud/hu_stuff.h"
#include "hud/k_hud_zvote.h"
#include "hud/st_stuff.h"
#include "hud_batch.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "render/r_fps.h"
#include "resources/w_wad.h"
#include "fixtures/picture_builder.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"

namespace unity_hud_vote_box_test
{
namespace
{
using yrvo::fixtures::SolidPatch;
constexpr int32_t kMode320x200 = 17;

// Used twice by SetUp, to make the lumps and to name the loaded patches, so a picture missing here
// would have neither.
std::vector<std::string> PictureNames()
{
	std::vector<std::string> names = {"MISSING"};
	for (char frame = 'A'; frame <= 'G'; frame++)
		names.push_back(fmt::format("TLSB{}0", frame));
	for (char frame = 'A'; frame <= 'E'; frame++)
	{
		names.push_back(fmt::format("TLBW{}0", frame));
		names.push_back(fmt::format("TLBX{}0", frame));
	}
	return names;
}

class VoteBox : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		// The bar's pieces are 8 wide, the same as the step between them in the bar test.
		for (const std::string &name : PictureNames())
			lumps.emplace_back(name, name.starts_with("TLSB") ? SolidPatch(20, 20) : SolidPatch(8, 8));
		AddLumps(lumps);
		W_LoadMissingPatch();
		yrvo::test::Captured([] {
			HU_LoadGraphics();
			K_UpdateMidVotePatches();
		});
		// Maps each cached patch back to its lump name, so that a drawn picture can be read as
		// "name@x,y". It has to follow AddLumps, which supplies the pictures.
		for (const std::string &name : PictureNames())
			names_[W_CachePatchName(name.c_str(), ZT_HUDGFX)] = name;
		yrvo::test::JoinPlayers(2);
		R_SetViewContext(0);
		K_InitNewMidVote(1, MVT_RTV, 0, kNoVotePlayer);
	}
	void TearDown() override
	{
		// The vote is global state and would otherwise still be running in the next test.
		K_ResetMidVote();
		ScreenTest::TearDown();
	}
	std::vector<std::string> Drawn()
	{
		return yrvo::test::DrawnPictures(names_, [] { K_DrawMidVote(0); });
	}
	std::map<const patch_t *, std::string> names_;
};

TEST_F(VoteBox, TheCallsExclamationSlidesInStartsAndRests)
{
	struct framecase_t
	{
		uint32_t time;
		const char *drawn;
	};
	// The slide slows as it arrives: 142 pixels in the first 15 tics, the last 2 by tic 17. From
	// there the frames change every two tics, B at 17, C at 19 and E at 23, while the place stays
	// at 295.
	const framecase_t cases[] = {
		{0, "TLSBA0@439,127"},
		{15, "TLSBA0@297,127"},
		{17, "TLSBB0@295,127"},
		{19, "TLSBC0@295,127"},
		{23, "TLSBE0@295,127"},
		{17 + 40, "TLSBF0@295,127"},
		{17 + 46, "TLSBE0@295,127"},
	};
	for (const framecase_t &c : cases)
	{
		g_midVote.time = c.time;
		EXPECT_EQ(Drawn(), std::vector<std::string>{c.drawn}) << "tic " << c.time;
	}
}

TEST_F(VoteBox, TheOpenBarFillsWithTheHeldButton)
{
	// The expected bar: twelve pieces from x 232, with the first "full" of them from the filled
	// set. The two ends have frames of their own, C and D, and all between share E.
	auto bar = [](int32_t full) {
		std::vector<std::string> pieces;
		for (int32_t piece = 0; piece < 12; piece++)
		{
			const char *kind = piece < full ? "TLBX" : "TLBW";
			const char frame = piece == 0 ? 'C' : piece == 11 ? 'D' : 'E';
			pieces.push_back(fmt::format("{}{}0@{},144", kind, frame, 232 + 8 * piece));
		}
		return pieces;
	};
	midVoteInput_t &input = g_midVote.localInput[0];
	input = midVoteInput_t{17, 0, false};
	EXPECT_EQ(Drawn(), bar(0));
	// Only whole pieces fill: 12 x 18 / 35 is 6.17, so six.
	input.hold = 18; // a little more than half the second
	EXPECT_EQ(Drawn(), bar(6));
	input.hold = kMidVoteHoldTics;
	EXPECT_EQ(Drawn(), bar(12)) << "voted";
	// The hold is cleared again, so the full bar below can come only from the vote's end.
	input = midVoteInput_t{17, 0, false};
	g_midVote.end = 1;
	// One vote of the two required still fills the bar: once decided, it no longer measures
	// anything.
	g_midVote.endVotes = 1;
	g_midVote.endRequired = 2;
	EXPECT_EQ(Drawn(), bar(12)) << "decided";
	// The end fields stay set, so it is this flag alone that hides the box.
	g_midVote.active = false;
	EXPECT_TRUE(Drawn().empty()) << "no vote, no box";
}
} // namespace
} // namespace unity_hud_vote_box_test
