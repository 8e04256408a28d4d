// Objects of the behaviour types in a row of rooms: rows of radius 16 and
// height 32 that the test fills, one regular tic of an object, the sounds
// it played and players whose objects the companions ride on.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "support/sound_device.h"
#include "core/calltrace.h"
#include "player_fixture.h"
#include "playsim/p_behave.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"

class BehaviourTest : public PlayerTest
{
protected:
	static constexpr fixed16_t U = FRACUNIT;
	static constexpr int32_t S_STAY = S_FIRSTFREESLOT + 400, S_OTHER = S_STAY + 1;

	void SetUp() override
	{
		PlayerTest::SetUp();
		MakeState(S_STAY, -1, S_STAY);
		MakeState(S_OTHER, -1, S_OTHER);
		LoadRow(4);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		yrvo::test::ListenAt(0, 0, 0); // the objects' sounds are heard
	}
	void TearDown() override
	{
		CallTrace_Stop();
		PlayerTest::TearDown();
	}

	// The type's row: a body of radius 16 and height 32 in state S_STAY.
	mobjinfo_t &Row(mobjtype_t type, uint32_t flags = 0, int32_t health = 1)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.radius = 16 * U;
		row.height = 32 * U;
		row.spawnstate = S_STAY;
		row.spawnhealth = health;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}
	// A state of the built-in table, made to hold (restored afterwards).
	void Hold(int32_t state) { MakeState(state, -1, state); }
	mobj_t *Make(mobjtype_t type, int x = 64, int z = 0, uint32_t flags = 0)
	{
		if (mobjinfo[type].spawnstate == 0)
			Row(type, flags);
		return P_SpawnMobj(x * U, 64 * U, z * U, type);
	}
	// One run of the type's behaviour: whether the object thinker goes on.
	static bool Think(mobj_t *mo)
	{
		P_MapStart();
		const bool on = P_MobjRegularThink(mo);
		P_MapEnd();
		return on;
	}
	// Runs fn as the level ticker runs thinkers (moves may happen inside).
	template <typename Fn>
	static auto InMap(Fn fn)
	{
		P_MapStart();
		if constexpr (std::is_void_v<decltype(fn())>)
		{
			fn();
			P_MapEnd();
		}
		else
		{
			auto result = fn();
			P_MapEnd();
			return result;
		}
	}
	// The sound numbers started since the trace began.
	static std::vector<int> Sounds()
	{
		std::vector<int> played;
		for (const std::string &detail : yrvo::test::SoundVolumesStarted())
			played.push_back(std::stoi(detail));
		return played;
	}
	static int Played(int sfx)
	{
		const std::vector<int> played = Sounds();
		return static_cast<int>(std::count(played.begin(), played.end(), sfx));
	}
	static int32_t StateOf(const mobj_t *mo) { return mo->state ? static_cast<int32_t>(mo->state - states) : -1; }
};
