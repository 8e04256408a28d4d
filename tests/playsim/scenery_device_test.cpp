// Scenery devices: maces built from their thing's arguments, asleep without a
// player near and awake again, flame jets, particle generators with and
// without a control line, coronas and the overlay list.
#include <gtest/gtest.h>

#include <map>

#include "support/sound_device.h"
#include "behave_fixture.h"
#include "console/console.h"
#include "render/r_things.h"

namespace unity_playsim_scenery_device_test
{

namespace
{

// Builds maces and particle generators from a thing's arguments, then reads the objects and
// numbers they leave behind. Device fills the shared thing_, makes the controller and runs the
// setup with its debug text captured, and Members turns the controller's hnext chain into plain
// values to compare. The thinker tests call the think functions directly inside InMap, so a test
// decides when a device acts. Flame jets, coronas and overlays skip Device and are made with Make.
class SceneryDevice : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		for (mobjtype_t type : {MT_SMALLMACECHAIN, MT_BIGMACECHAIN, MT_SMALLMACE, MT_BIGMACE, MT_SMALLGRABCHAIN,
				 MT_BIGGRABCHAIN, MT_SMALLFIREBAR, MT_BIGFIREBAR, MT_FLAMEJETFLAME, MT_PARTICLE})
			Row(type, MF_SCENERY | MF_NOGRAVITY);
		for (mobjtype_t type : {MT_MACEPOINT, MT_CHAINMACEPOINT, MT_CHAINPOINT, MT_FIREBARPOINT, MT_PARTICLEGEN,
				 MT_FLAMEJET, MT_VERTICALFLAMEJET})
			Row(type, MF_SCENERY | MF_NOGRAVITY);
	}

	// A device of the type set up from a thing with these arguments.
	mobj_t *Device(mobjtype_t type, std::initializer_list<int32_t> args, std::string *debug = nullptr)
	{
		// Cleared for each device, so arguments left out of the list read as zero and not as those
		// of an earlier device.
		thing_ = {};
		int i = 0;
		for (int32_t a : args)
			thing_.args[i++] = a;
		mobj_t *mo = Make(type, 64, 0, MF_SCENERY | MF_NOGRAVITY);
		// Debugging is on just for the setup call, so the captured text holds that setup's
		// messages and later thinking adds none.
		cht_debug = DBG_GAMELOGIC;
		const std::string text = yrvo::test::Captured([&] {
			if (type == MT_PARTICLEGEN)
				P_SetupParticleGen(&thing_, mo);
			else
				P_SetupMace(&thing_, mo);
		});
		cht_debug = 0;
		if (debug)
			*debug = text;
		return mo;
	}
	struct Member
	{
		mobjtype_t type;
		int32_t phase, distance, lateral;
	};
	// Starts at hnext, so the controller itself is not counted. Setup leaves a member's phase in
	// threshold, its distance along the spoke in movecount and its sideways offset in movefactor.
	static std::vector<Member> Members(const mobj_t *controller)
	{
		std::vector<Member> out;
		for (const mobj_t *mo = controller->hnext; mo; mo = mo->hnext)
			out.push_back({mo->type, mo->threshold, mo->movecount, mo->movefactor});
		return out;
	}

	mapthing_t thing_{};
};

TEST_F(SceneryDevice, FourSpokesWithTwoAntispokesLeaveEveryOtherSpokeEmpty)
{
	// A full turn is 8192 fine angles, so with four spokes spoke 1 stands at 2048 and spoke 3 at 3
	// * 2048 = 6144.
	mobj_t *mace = Device(MT_MACEPOINT, {3, 3, 0, 4, 0, 0, 2});
	std::map<int32_t, int> perphase;
	for (const Member &m : Members(mace))
		perphase[m.phase]++;
	// Spokes 3 and 1 are built (a quarter turn apart per spoke, so half a
	// turn apart); spokes 2 and 0 are gaps. Each: links 1-3 and the mace at 4.
	EXPECT_EQ(perphase, (std::map<int32_t, int>{{2048, 4}, {6144, 4}}));
	const std::vector<Member> members = Members(mace);
	// Members of a spoke are chained from the inside out: indices 0 to 2 are the links and index 3
	// the mace.
	EXPECT_EQ(members[0].type, MT_SMALLMACECHAIN);
	EXPECT_EQ(members[3].type, MT_SMALLMACE);
	EXPECT_EQ(members[3].distance, 4);
	EXPECT_EQ(mace->lastlook, 64);
	EXPECT_TRUE(mace->hnext->flags & MF_NOCLIP) << "links pass through unless asked to collide";

	mobj_t *chain = Device(MT_CHAINMACEPOINT, {3, 3, 0, 4, 0, 0, 2});
	int grabs = 0;
	for (const Member &m : Members(chain))
		grabs += m.type == MT_SMALLGRABCHAIN;
	// The two built spokes hold 8 members; filling the two gaps with 4 each gives 16.
	EXPECT_EQ(Members(chain).size(), 16u) << "the gaps of a chain mace are grab chains";
	EXPECT_EQ(grabs, 2);
}

TEST_F(SceneryDevice, NegativeLengthBuildsAsItsSize)
{
	std::string debug;
	mobj_t *a = Device(MT_MACEPOINT, {-5, 0, 2}, &debug);
	// Passes no debug string, so debug still holds the text of the negative length.
	mobj_t *b = Device(MT_MACEPOINT, {5, 0, 2});
	const std::vector<Member> ma = Members(a), mb = Members(b);
	ASSERT_EQ(ma.size(), mb.size());
	for (std::size_t i = 0; i < ma.size(); i++)
		EXPECT_TRUE(ma[i].distance == mb[i].distance && ma[i].lateral == mb[i].lateral) << i;
	EXPECT_NE(debug.find("Length is 5 (minus 0)\n"), std::string::npos) << debug;
	EXPECT_NE(debug.find("Width is 2\n"), std::string::npos);
	// Width 2, step 2: maces at offsets 2, 0 and -2 across the end.
	int ends = 0;
	for (const Member &m : ma)
		ends += m.type == MT_SMALLMACE;
	EXPECT_EQ(ends, 3);
}

TEST_F(SceneryDevice, ObjectCountsOfOneThingAreHeld)
{
	std::string debug;
	// Even adding two of these passes the 32-bit limit of 2147483647, so the limit must hold
	// before any size is computed from them.
	mobj_t *huge = Device(MT_MACEPOINT, {2000000000, 2000000000, 2000000000});
	EXPECT_EQ(Members(huge).size(), 1024u);
	// 600 is below 1024 by itself: the limit counts the objects of the whole device, not its
	// length.
	mobj_t *mace = Device(MT_MACEPOINT, {600, 3}, &debug);
	EXPECT_EQ(Members(mace).size(), 1024u);
	EXPECT_NE(debug.find("would make more than 1024 objects"), std::string::npos) << debug;
	mobj_t *gen = Device(MT_PARTICLEGEN, {5000, 0, 4, 0, 1, 64}, &debug);
	// lastlook holds a generator's number of divisions; here 5000 is cut to 1024.
	EXPECT_EQ(gen->lastlook, 1024);
	EXPECT_NE(debug.find("held at 1024"), std::string::npos);
}

TEST_F(SceneryDevice, MaceSleepsWithoutAPlayerNearAndWakesRestoringOnlyWhatItAdded)
{
	mobj_t *mace = Device(MT_MACEPOINT, {2, 0});
	mobj_t *hidden = mace->hnext;
	// Hidden before the mace falls asleep, so that waking can be seen to leave this link's own
	// flag alone.
	hidden->renderflags |= RF_DONTDRAW;
	InMap([&] { P_MaceSceneryThink(mace); });
	EXPECT_TRUE(mace->flags2 & MF2_BEYONDTHEGRAVE);
	for (const mobj_t *mo = mace->hnext; mo; mo = mo->hnext)
		EXPECT_TRUE((mo->flags & MF_NOTHINK) && (mo->flags & MF_NOCLIPTHING) && (mo->renderflags & RF_DONTDRAW));
	const int32_t turned = mace->movedir;
	InMap([&] { P_MaceSceneryThink(mace); });
	// lastlook is the turn added by each think. The mask wraps the sum within one full turn.
	EXPECT_EQ(mace->movedir, (turned + mace->lastlook) & FINEMASK) << "keeps turning asleep";
	AddPlayer(0, 200, 64);
	InMap([&] { P_MaceSceneryThink(mace); });
	EXPECT_FALSE(mace->flags2 & MF2_BEYONDTHEGRAVE);
	for (const mobj_t *mo = mace->hnext; mo; mo = mo->hnext)
	{
		EXPECT_FALSE(mo->flags & (MF_NOTHINK | MF_NOCLIPTHING));
		EXPECT_EQ(mo->eflags, 0);
		// RF_DONTDRAW alone cannot tell a link hidden earlier from one hidden by sleep, so the
		// difference has to be remembered while asleep; the zero eflags above show that no mark
		// stays behind.
		EXPECT_EQ((mo->renderflags & RF_DONTDRAW) != 0, mo == hidden) << "hidden before stays hidden";
	}
}

TEST_F(SceneryDevice, FlameJetFiresEveryFourthTicAndTurnsItsSweepAtSixteen)
{
	Hold(S_FLAMEJETFLAME4);
	mobj_t *jet = Make(MT_FLAMEJET, 64, 0, MF_SCENERY | MF_NOGRAVITY);
	jet->flags2 |= MF2_FIRING;
	std::vector<int32_t> fuses;
	const std::size_t before = yrvo::test::SoundStartRecord().size();
	for (int tic = 0; tic < 160; tic++)
	{
		const int32_t old = jet->fuse;
		InMap([&] { P_FlameJetSceneryThink(jet); });
		// A changed fuse marks a firing, since the sweep moves with each one: 160 tics at one
		// firing in four give 40 entries.
		if (jet->fuse != old)
			fuses.push_back(jet->fuse);
		// Firing is off while P_Ticker runs, so the jet fires from the direct call above and not a
		// second time from the ticker.
		jet->flags2 &= ~MF2_FIRING;
		P_Ticker(true);
		jet->flags2 |= MF2_FIRING;
	}
	EXPECT_EQ(fuses.size(), 40u);
	EXPECT_EQ(yrvo::test::SoundStartRecord().size() - before, 40u);
	const int32_t high = *std::max_element(fuses.begin(), fuses.end());
	const int32_t low = *std::min_element(fuses.begin(), fuses.end());
	EXPECT_EQ(high, 16);
	EXPECT_EQ(low, -16);
}

TEST_F(SceneryDevice, GeneratorWithoutDivisionsEmitsOneParticleAtItsCentre)
{
	std::string debug;
	mobj_t *gen = Device(MT_PARTICLEGEN, {0, 30, 4, 10, 1, 64}, &debug);
	EXPECT_NE(debug.find("Numdivisions is 1\n"), std::string::npos);
	EXPECT_NE(debug.find("Spawn Z is 0\nZ dist is 64\n"), std::string::npos) << debug;
	const std::size_t live = LiveObjects().size();
	EXPECT_TRUE(InMap([&] { return P_ParticleGenSceneryThink(gen); }));
	const std::vector<mobj_t *> after = LiveObjects();
	ASSERT_EQ(after.size(), live + 1);
	const mobj_t *p = after.back();
	EXPECT_EQ(p->type, MT_PARTICLE);
	EXPECT_EQ(p->x, gen->x);
	EXPECT_EQ(p->momz, 4 * U);
	// The lifetime is distance over speed, 64 / 4 = 16, and the generator keeps it in health.
	EXPECT_EQ(p->tics, 16) << "64 units at 4 a tic";
	EXPECT_EQ(gen->health, 16);
}

TEST_F(SceneryDevice, GeneratorHeightsComeFromItsControlLineOrItsOwnRange)
{
	mobj_t *gen = Device(MT_PARTICLEGEN, {4, 30, 8, 0, 2, 80});
	struct Case
	{
		int32_t line;
		int32_t particleheight;
		bool emits;
		int32_t life;
	};
	// Rooms have floor 0 and ceiling 128: a particle of 32 rises 96 units.
	ASSERT_EQ(lines[0].frontsector->ceilingheight, 128 * U);
	ASSERT_EQ(lines[0].frontsector->floorheight, 0);
	const int32_t beyond = static_cast<int32_t>(numlines) + 5;
	for (const Case c :
		{Case{-1, 32, true, 10}, Case{beyond, 32, true, 10}, Case{0, 32, true, 12}, Case{0, 200, false, 0}})
	{
		SCOPED_TRACE(c.line);
		Info(MT_PARTICLE).height = c.particleheight * U;
		gen->cvmem = c.line;
		// Set again for each case, so an emission is due on this call whatever the previous case
		// left.
		gen->fuse = 1;
		const std::size_t live = LiveObjects().size();
		EXPECT_EQ(InMap([&] { return P_ParticleGenSceneryThink(gen); }), c.emits);
		EXPECT_EQ(gen->health, c.life);
		EXPECT_EQ(LiveObjects().size(), live + (c.emits ? 4u : 0u));
	}
	gen->lastlook = 0;
	EXPECT_FALSE(InMap([&] { return P_ParticleGenSceneryThink(gen); })) << "no divisions";
}

TEST_F(SceneryDevice, CoronaGlowsAboveItsObject)
{
	mobj_t *candle = Make(MT_FIRSTFREESLOT, 64, 0);
	mobj_t *corona = P_MakeSoftwareCorona(candle, 20 * U);
	ASSERT_NE(corona, nullptr);
	EXPECT_EQ(corona->z, candle->z + 20 * U);
	EXPECT_EQ(corona->sprite, SPR_FLAM);
	EXPECT_EQ(corona->frame, 12u | FF_FULLBRIGHT | (9u << FF_TRANSSHIFT));
	// Tics of -1 never count down, so the corona stays in its state.
	EXPECT_EQ(corona->tics, -1);
}

TEST_F(SceneryDevice, OverlaysQueueInOrderAndOnce)
{
	mobj_t *a = Make(MT_FIRSTFREESLOT, 64), *b = Make(MT_FIRSTFREESLOT, 80);
	// A stale link from b back to a would close the list into a loop once b follows a.
	P_SetTarget2(&b->hnext, a);
	P_AddOverlay(a);
	P_AddOverlay(b);
	P_AddOverlay(a);
	EXPECT_EQ(overlaycap, a);
	EXPECT_EQ(a->hnext, b);
	EXPECT_EQ(b->hnext, nullptr) << "its own link is cleared";
	P_RunOverlays();
	EXPECT_EQ(overlaycap, nullptr);
}

} // namespace

} // namespace unity_playsim_scenery_device_test
