// The object state machine: zero-tic chains, cycles, removal, the player
// setter, in-state animation and rows out of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "playsim_fixture.h"

namespace unity_playsim_state_test
{

namespace
{

constexpr int32_t A = S_FIRSTFREESLOT, B = S_FIRSTFREESLOT + 1, C = S_FIRSTFREESLOT + 2, D = S_FIRSTFREESLOT + 3;

std::vector<std::string> entered;
mobj_t *nestedTarget = nullptr;
int32_t nestedState = 0;

void Note(mobj_t *mo)
{
	entered.push_back(std::to_string(mo->state - states) + ":" + std::to_string(var1));
}
void RemoveSelf(mobj_t *mo)
{
	Note(mo);
	P_RemoveMobj(mo);
}
void SetOther(mobj_t *mo)
{
	Note(mo);
	P_SetMobjState(nestedTarget, nestedState);
}

class States : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		entered.clear();
		mo_ = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	}
	// The warnings and errors the calls print.
	template <typename F>
	std::string Printed(F &&calls)
	{
		return yrvo::test::Captured(calls);
	}
	static int Count(const std::string &text, const std::string &what)
	{
		int n = 0;
		for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
			n++;
		return n;
	}
	mobj_t *mo_ = nullptr;
};

TEST_F(States, ZeroTicLoopRunsEachActionOnceAndStopsWithOneWarning)
{
	MakeState(A, 0, B, Note);
	MakeState(B, 0, A, Note);
	bool kept = false;
	const std::string out = Printed([&] { kept = P_SetMobjState(mo_, A); });
	EXPECT_TRUE(kept);
	EXPECT_EQ(entered, (std::vector<std::string>{std::to_string(A) + ":0", std::to_string(B) + ":0"}));
	EXPECT_EQ(Count(out, "State cycle detected, exiting.\n"), 1);
	EXPECT_EQ(mo_->state, &states[B]);
	EXPECT_EQ(mo_->tics, 0);

	entered.clear(); // the shared table was left clean: the same chain runs again in full
	Printed([&] { P_SetMobjState(mo_, A); });
	EXPECT_EQ(entered.size(), 2u);
}

TEST_F(States, SelfLoopRunsItsActionOnce)
{
	MakeState(A, 0, A, Note);
	const std::string out = Printed([&] { P_SetMobjState(mo_, A); });
	EXPECT_EQ(entered.size(), 1u);
	EXPECT_EQ(Count(out, "State cycle detected"), 1);
}

TEST_F(States, ZeroTicChainEndsAtTheFirstStateWithTics)
{
	MakeState(A, 0, B, Note);
	MakeState(B, 0, C, Note);
	MakeState(C, 5, A, Note);
	State(B).var1 = 7;
	EXPECT_TRUE(P_SetMobjState(mo_, A));
	EXPECT_EQ(entered,
		(std::vector<std::string>{std::to_string(A) + ":0", std::to_string(B) + ":7", std::to_string(C) + ":0"}));
	EXPECT_EQ(mo_->tics, 5);
	EXPECT_EQ(astate, &states[C]);
}

TEST_F(States, AnActionThatRemovesItsObjectEndsTheChain)
{
	MakeState(A, 0, B, RemoveSelf);
	MakeState(B, 0, C, Note);
	EXPECT_FALSE(P_SetMobjState(mo_, A));
	EXPECT_EQ(entered.size(), 1u);
	EXPECT_TRUE(P_MobjWasRemoved(mo_));
	// A later chain through the same states sees a clean table (no false cycle).
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	MakeState(A, 0, B, Note);
	MakeState(B, 3, A, Note);
	const std::string out = Printed([&] { P_SetMobjState(other, A); });
	EXPECT_EQ(out.find("cycle"), std::string::npos);
	EXPECT_EQ(other->state, &states[B]);
}

TEST_F(States, StateZeroRemovesAndRowsOutsideTheTableCountAsZero)
{
	EXPECT_FALSE(P_SetMobjState(mo_, S_NULL));
	EXPECT_TRUE(P_MobjWasRemoved(mo_));

	for (int32_t bad : {-1, NUMSTATES, INT32_MAX})
	{
		mobj_t *mo = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
		bool kept = true;
		const std::string out = Printed([&] { kept = P_SetMobjState(mo, bad); });
		EXPECT_FALSE(kept) << bad;
		EXPECT_TRUE(P_MobjWasRemoved(mo)) << bad;
		EXPECT_EQ(Count(out, "outside the state table"), 1) << bad;
	}
	// A row whose next state is outside the table ends like a next state of 0.
	mobj_t *mo = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	MakeState(A, 0, -5, Note);
	EXPECT_FALSE(P_SetMobjState(mo, A));
	EXPECT_EQ(entered.size(), 1u);
}

TEST_F(States, NestedCallsLeaveTheSharedTableClean)
{
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	nestedTarget = other;
	nestedState = C;
	MakeState(A, 0, B, SetOther);
	MakeState(B, 4, A, Note);
	MakeState(C, 0, D, Note);
	MakeState(D, 0, C, Note); // a cycle inside the nested call
	const std::string out = Printed([&] { P_SetMobjState(mo_, A); });
	EXPECT_EQ(Count(out, "State cycle detected"), 1);
	EXPECT_EQ(other->state, &states[D]);
	EXPECT_EQ(mo_->state, &states[B]);

	// Had the nested call written the shared table, C and D would look entered now.
	entered.clear();
	const std::string again = Printed([&] { P_SetMobjState(other, C); });
	EXPECT_EQ(entered.size(), 2u);
	EXPECT_EQ(Count(again, "State cycle detected"), 1);

	// The nested depth's own table is clean for the next nested call too.
	entered.clear();
	const std::string nested = Printed([&] { P_SetMobjState(mo_, A); });
	EXPECT_EQ(entered.size(), 4u);
	EXPECT_EQ(Count(nested, "State cycle detected"), 1);
}

TEST_F(States, NoActionSetterTakesTheStateAsItStands)
{
	MakeState(A, 0, B, Note);
	State(A).sprite = 9;
	State(A).frame = 3;
	EXPECT_TRUE(P_SetMobjStateNF(mo_, A));
	EXPECT_TRUE(entered.empty());
	EXPECT_EQ(mo_->state, &states[A]);
	EXPECT_EQ(mo_->sprite, 9);
	EXPECT_EQ(mo_->frame, 3u);
	EXPECT_FALSE(P_SetMobjStateNF(mo_, S_NULL));
	EXPECT_TRUE(P_MobjWasRemoved(mo_));
}

TEST_F(States, PlayerObjectsRefuseStateZeroAndTakeTheirAnimationClass)
{
	player_t &player = players[0];
	mo_->player = &player;
	MakeState(A, 3, A);
	std::string out = Printed([&] { EXPECT_FALSE(P_SetPlayerMobjState(mo_, S_NULL)); });
	EXPECT_NE(out.find("Cannot remove player mobj by setting its state to S_NULL.\n"), std::string::npos);
	EXPECT_FALSE(P_MobjWasRemoved(mo_));
	out = Printed([&] { EXPECT_FALSE(P_SetPlayerMobjState(mo_, NUMSTATES + 3)); });
	EXPECT_NE(out.find("Cannot remove player mobj"), std::string::npos);
	EXPECT_FALSE(P_MobjWasRemoved(mo_));

	const struct
	{
		int32_t state, panim;
	} rows[] = {{11, PA_ETC}, {12, PA_STILL}, {18, PA_STILL}, {19, PA_SLOW}, {26, PA_FAST}, {33, PA_DRIFT},
		{38, PA_DRIFT}, {39, PA_HURT}, {40, PA_HURT}, {41, PA_ETC}, {A, PA_ETC}};
	for (const auto &row : rows)
	{
		State(row.state).tics = 1;
		EXPECT_TRUE(P_SetPlayerMobjState(mo_, row.state));
		EXPECT_EQ(player.panim, row.panim) << row.state;
	}
}

TEST_F(States, InStateAnimationOfEachKind)
{
	mo_->flags |= MF_NOTHINK; // only the clock matters here: no level is loaded
	while (leveltime < 10)
		P_Ticker(true);
	const struct
	{
		uint32_t flags;
		int32_t var1, var2;
		uint32_t frame; // expected, flags included
		uint16_t duration;
	} rows[] = {
		{FF_ANIMATE, 3, 0, 1, 0},              // no duration: the flag goes
		{FF_ANIMATE, 0, 4, 1, 0},              // no length: the flag goes
		{FF_ANIMATE, 3, 4, FF_ANIMATE | 1, 4}, // plain: starts at its own frame
		// In step with the clock at tic 10, between tics: two frames on, two tics left.
		{FF_ANIMATE | FF_GLOBALANIM, 3, 4, FF_ANIMATE | FF_GLOBALANIM | 3, 2}, {0, 3, 4, 1, 0}, // no animation
	};
	ASSERT_TRUE(thinkersCompleted);
	for (const auto &row : rows)
	{
		MakeState(A, 5, A);
		State(A).frame = row.flags | 1;
		State(A).var1 = row.var1;
		State(A).var2 = row.var2;
		mo_->anim_duration = 0;
		P_SetMobjState(mo_, A);
		EXPECT_EQ(mo_->frame, row.frame) << row.flags << " " << row.var1 << " " << row.var2;
		EXPECT_EQ(mo_->anim_duration, row.duration) << row.flags;
	}
}

TEST_F(States, RandomAnimationStaysInItsRangeAndDrawsTheSynchronisedStream)
{
	MakeState(A, 5, A);
	State(A).frame = FF_ANIMATE | FF_RANDOMANIM;
	State(A).var1 = 3;
	State(A).var2 = 6;
	const uint32_t before = P_GetRandSeed(6);
	for (int i = 0; i < 20; i++)
	{
		P_SetMobjState(mo_, A);
		EXPECT_LE(mo_->frame & FF_FRAMEMASK, 3u);
		EXPECT_GE(mo_->anim_duration, 1);
		EXPECT_LE(mo_->anim_duration, 6);
	}
	EXPECT_NE(P_GetRandSeed(6), before);
}

TEST_F(States, CharacterAnimationsHoldOrEndOnTheirLastFrame)
{
	constexpr int32_t kCharacterSprite = 4, kSet = 3;
	static skin_t skin{};
	skin.sprites[kSet].numframes = 3;
	mo_->skin = &skin;
	MakeState(A, 1, A);
	State(A).sprite = kCharacterSprite;
	State(A).frame = kSet | FF_SPR2ENDSTATE;
	State(A).var1 = A; // its own state: hold the last frame
	std::vector<uint32_t> frames;
	for (int i = 0; i < 5; i++)
	{
		P_SetMobjState(mo_, A);
		frames.push_back(mo_->frame & FF_FRAMEMASK);
	}
	EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 2, 2, 2}));
	EXPECT_EQ(mo_->sprite2, kSet);

	MakeState(B, 5, B, Note);
	State(A).var1 = B; // another state: the animation ends there
	EXPECT_TRUE(P_SetMobjState(mo_, A));
	EXPECT_EQ(mo_->state, &states[B]);
	EXPECT_EQ(entered.size(), 1u);
	EXPECT_EQ(mo_->sprite, 0);
}

TEST_F(States, TheAudienceShinesWithItsFrame)
{
	mobj_t *audience = P_SpawnMobj(0, 0, 0, MT_RANDOMAUDIENCE);
	MakeState(A, 5, A);
	State(A).frame = FF_FULLBRIGHT;
	P_SetMobjState(audience, A);
	EXPECT_EQ(audience->whiteshadow, 1);
	State(A).frame = 0;
	P_SetMobjState(audience, A);
	EXPECT_EQ(audience->whiteshadow, 0);
}

} // namespace

} // namespace unity_playsim_state_test
