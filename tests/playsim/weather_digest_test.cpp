// Determinism of targeting, attraction, maces, storm weather and item
// respawns: eight karts of drawn commands race on the first track for 1,000
// tics while two bosses look for players, rings home in on karts, a mace
// chain turns, a storm rolls its thunder and collected rings come back. The
// digest of the world must come out the same in every build type and with
// both compilers, and the same with the chase cameras off and with no
// weather particles: cameras and particles are local to each machine.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "console/cvar_table.h"
#include "playsim/p_precip.h"
#include "playsim/p_target.h"
#include "playsim/p_user.h"
#include "support/scoped_value.h"
#include "track_fixture.h"
#include "support/sim_units.h"

namespace unity_playsim_weather_digest_test
{

namespace
{

constexpr int32_t kStorm = 4;
constexpr int32_t S_HOVER = S_FIRSTFREESLOT + 260;
constexpr mobjtype_t T_BOSS = MT_FIRSTFREESLOT + 60, T_LINK = MT_FIRSTFREESLOT + 61;
constexpr int32_t kRingThing = 3900;
constexpr uint64_t kRecorded = 0x6163b98b47aaa77bull;

class WeatherDigest : public Track
{
protected:
	void SetUp() override
	{
		Track::SetUp();
		MakeState(S_HOVER, -1, S_HOVER);
		for (mobjtype_t type : {T_BOSS, T_LINK})
		{
			mobjinfo_t &row = Info(type);
			row = {};
			row.spawnstate = S_HOVER;
			row.spawnhealth = 1;
			row.radius = 8 * U;
			row.height = 16 * U;
			row.speed = 12 * U;
			row.activesound = 5;
			row.flags = MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT;
		}
		mobjinfo_t &ring = Info(MT_RING);
		ring.doomednum = kRingThing;
		ring.spawnstate = S_HOVER;
		ring.spawnhealth = 1;
		ring.radius = 16 * U;
		ring.height = 24 * U;
	}

	// Rings placed by map things of their own, on the south straight.
	void PlaceRings()
	{
		for (std::size_t i = 0; i < rings_.size(); i++)
		{
			rings_[i] = mapthing_t{};
			rings_[i].type = kRingThing;
			rings_[i].x = static_cast<int16_t>(900 + 40 * i);
			rings_[i].y = 300;
			P_SpawnMapThing(&rings_[i]);
		}
	}
	// Every 90 tics the first ring on the list is collected.
	static void CollectARing(int tic)
	{
		if (tic % 90 != 45)
			return;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_RING)
			{
				P_RemoveMobj(mo);
				return;
			}
	}

	// Checks the digest against the recorded one.
	void Run(bool cameras, int32_t distance = 1024)
	{
		const yrvo::test::Scoped<int32_t> particles(cv_drawdist_precip.value, distance);
		const yrvo::test::Scoped<int32_t> shown(curWeather, kStorm);
		const yrvo::test::Scoped<uint8_t> level(globalweather, static_cast<uint8_t>(kStorm));
		player_t *karts[8];
		for (int32_t n = 0; n < 8; n++)
			karts[n] = Start(n);
		P_SpawnPrecipitation();
		if (cameras)
			P_ResetCamera(karts[0], &camera[0]);
		P_MapStart();
		PlaceRings();
		mobj_t *bosses[2] = {P_SpawnMobj(1000 * U, 400 * U, 64 * U, T_BOSS),
			P_SpawnMobj(1500 * U, 1500 * U, 64 * U, T_BOSS)};
		std::vector<mobj_t *> seekers;
		for (int i = 0; i < 4; i++)
		{
			mobj_t *mo = P_SpawnMobj((600 + 200 * i) * U, 300 * U, 32 * U, T_LINK);
			P_SetTarget2(&mo->tracer, karts[i]->mo);
			mo->movefactor = i % 2 ? U : 0;
			seekers.push_back(mo);
		}
		mobj_t *center = P_SpawnMobj(400 * U, 1000 * U, 96 * U, T_BOSS);
		center->movefactor = 10;
		center->threshold = FINEANGLES / 16;
		mobj_t *prev = center;
		for (int i = 0; i < 5; i++)
		{
			mobj_t *link = P_SpawnMobj(center->x, center->y, center->z, T_LINK);
			link->movecount = i + 1;
			link->movefactor = i % 2;
			link->friction = i < 3 ? 0 : FINEANGLES / 2;
			if (i == 4)
				link->flags2 |= MF2_BOSSNOTRAP;
			P_SetTarget2(&prev->hnext, link);
			prev = link;
		}
		P_MapEnd();

		const auto addWorld = [&](yrvo::test::Digest &d) {
			yrvo::digest::AddWorld(d);
			for (int32_t i = 0; i < 2; i++)
			{
				d.Record("boss", i);
				d.Add("lastlook", bosses[i]->lastlook);
			}
		};
		// The three runs share one trace: neither cameras nor particles move the world.
		yrvo::test::DigestTrace trace(yrvo::test::DigestTrace::Chain::kEndState, "WeatherDigest");
		int32_t rot = 0;
		for (int tic = 0; tic < 1000; tic++)
		{
			for (player_t *kart : karts)
			{
				const uint16_t buttons = static_cast<uint16_t>(P_RandomKey(kScript, 16));
				const int16_t turning = static_cast<int16_t>(P_RandomRange(kScript, -800, 800));
				Steer(kart, buttons, turning);
			}
			P_MapStart();
			P_BossTargetPlayer(bosses[0], false);
			P_BossTargetPlayer(bosses[1], true);
			for (std::size_t i = 0; i < seekers.size(); i++)
				if (!P_MobjWasRemoved(seekers[i]) && seekers[i]->tracer)
					P_Attract(seekers[i], seekers[i]->tracer, i >= 2);
			P_MaceRotate(center, (rot + 96) & FINEMASK, rot);
			rot = (rot + 96) & FINEMASK;
			CollectARing(tic);
			P_MapEnd();
			RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
			// The renderers move the particles they reach.
			for (thinker_t *th = thlist[THINK_PRECIP].next, *next; th != &thlist[THINK_PRECIP]; th = next)
			{
				next = th->next;
				P_PrecipThinker(reinterpret_cast<precipobj_t *>(th));
			}
			trace.Tic(addWorld);
		}
		particles_ = 0;
		for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
			particles_++;
		trace.Finish(addWorld, kRecorded);
		for (prev = center; prev; prev = next_)
		{
			next_ = prev->hnext;
			P_SetTarget2(&prev->hnext, static_cast<mobj_t *>(nullptr));
		}
		for (mobj_t *mo : seekers)
			if (!P_MobjWasRemoved(mo))
				P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
		for (mobj_t *boss : bosses)
			P_SetTarget2(&boss->target, static_cast<mobj_t *>(nullptr));
		camera[0].chase = false;
	}

	std::array<mapthing_t, 6> rings_{};
	mobj_t *next_ = nullptr;
	std::size_t particles_ = 0;
};

TEST_F(WeatherDigest, AThousandStormyTicsGiveTheRecordedDigest)
{
	Run(true);
	EXPECT_GT(particles_, 100u) << "the storm's rain fell";
}

TEST_F(WeatherDigest, TheDigestHoldsWithTheChaseCamerasOff)
{
	Run(false);
}

TEST_F(WeatherDigest, TheDigestHoldsWithoutWeatherParticles)
{
	Run(true, 0);
	EXPECT_EQ(particles_, 0u);
}

} // namespace

} // namespace unity_playsim_weather_digest_test
