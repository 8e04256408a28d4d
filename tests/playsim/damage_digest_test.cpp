// Eight karts on the base data's first track, its west side made a pit,
// driven by scripted commands through rings, item boxes, capsules, spikes
// and missiles: the digest of the karts' rings, items, health, flashing and
// hit-lag and of every object must come out the same in every build type and
// with both compilers.
#include <gtest/gtest.h>

#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "math/m_random.h"
#include "playsim/p_inter.h"
#include "track_fixture.h"
#include "support/sim_units.h"

namespace unity_playsim_damage_digest_test
{

namespace
{

constexpr mobjtype_t MISSILE = MT_FIRSTFREESLOT;
constexpr int32_t STILL = S_FIRSTFREESLOT;    // spawn and death states that hold
constexpr int32_t GONE = S_FIRSTFREESLOT + 1; // one tic, then the object goes

class Hazards : public Track
{
protected:
	// The west quarter of the ring (the map's fourth sector) drops karts into a pit.
	yrvo::fixtures::Bytes EditText(const yrvo::fixtures::Bytes &text) override
	{
		std::string map(text.begin(), text.end());
		const std::string west = "texturefloor = \"FLATGRAY\";";
		const std::size_t at = map.find(west);
		EXPECT_NE(at, std::string::npos);
		if (at != std::string::npos)
			map.insert(at + west.size(), "\ndamagetype = \"DeathPit\";");
		return {map.begin(), map.end()};
	}

	void SetUp() override
	{
		Track::SetUp();
		MakeState(STILL, -1, STILL);
		MakeState(GONE, 1, S_NULL);
		Row(MT_RING, MF_SPECIAL, 16, 32);
		Row(MT_RANDOMITEM, MF_SPECIAL, 24, 48);
		Row(MT_ITEMCAPSULE, MF_SPECIAL, 24, 48);
		Row(MT_SPIKE, MF_SOLID, 16, 32);
		Row(MISSILE, MF_MISSILE | MF_NOGRAVITY, 8, 16);
		Info(MISSILE).mass = DMG_NORMAL; // the kind it hits with
		Info(MISSILE).deathstate = GONE;
		Info(MISSILE).speed = 24 * U;
	}

	void Row(mobjtype_t type, uint32_t flags, int radius, int height)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.doomednum = -1;
		row.spawnstate = STILL;
		row.deathstate = STILL;
		row.spawnhealth = 1;
		row.radius = radius * U;
		row.height = height * U;
		row.flags = static_cast<int32_t>(flags);
	}

	static mobj_t *On(mobjtype_t type, int x, int y) { return P_SpawnMobj(x * U, y * U, ONFLOORZ, type); }

	// Rings across the south straight, boxes and capsules where it turns
	// north, and two spikes in the karts' way.
	static void PlaceCourse()
	{
		for (int x = 1200; x <= 1584; x += 64)
			for (int y = 128; y <= 576; y += 112)
				On(MT_RING, x, y);
		for (int y = 160; y <= 560; y += 100)
			On(MT_RANDOMITEM, 1660, y);
		for (int y = 900; y <= 1300; y += 200)
		{
			mobj_t *capsule = On(MT_ITEMCAPSULE, 1664, y);
			capsule->threshold = KITEM_BANANA;
			capsule->movecount = 3;
		}
		On(MT_SPIKE, 1400, 240);
		On(MT_SPIKE, 1450, 480);
	}

	// A missile from the east end of the straight flying west, thrown by shooter.
	static void Fire(mobj_t *shooter, int y)
	{
		mobj_t *missile = P_SpawnMobj(1900 * U, y * U, 8 * U, MISSILE);
		P_SetTarget2(&missile->target, shooter);
		missile->angle = ANGLE_180;
		missile->momx = -missile->info->speed;
	}

	// The turning toward the point (whole units), as TurnToCorner.
	static int16_t TurnTo(const mobj_t *mo, int x, int y)
	{
		const binangle_t to = R_PointToAngle2(mo->x, mo->y, x * U, y * U);
		return static_cast<int16_t>(std::clamp(static_cast<int32_t>(to - mo->angle) / (1 << 18), -800, 800));
	}
};

TEST_F(Hazards, EightKartsThroughPickupsHazardsAndAPitGiveTheRecordedDigest)
{
	constexpr randclass_t kScript = PR_UNDEFINED;
	player_t *karts[8];
	for (int32_t n = 0; n < 8; n++)
		karts[n] = Start(n);
	PlaceCourse();
	const auto addWorld = [&](yrvo::test::Digest &d) {
		for (int32_t n = 0; n < 8; n++)
		{
			const player_t *kart = karts[n];
			const mobj_t *mo = kart->mo;
			d.Record("player", n);
			d.Add({{"rings", kart->rings}, {"pickuprings", kart->pickuprings}, {"itemtype", kart->itemtype},
				{"itemamount", kart->itemamount}, {"health", mo->health}, {"flashing", kart->flashing},
				{"hitlag", mo->hitlag}, {"timeshit", kart->timeshit}, {"ringburst", kart->ringburst},
				{"spinouttimer", kart->spinouttimer}, {"speed", kart->speed}, {"pflags", kart->pflags}});
		}
		yrvo::digest::AddWorld(d);
	};
	yrvo::test::DigestTrace trace;
	bool rolled = false;
	std::size_t corner[4] = {};
	bool respawned = false;
	for (int tic = 0; tic < 1000; tic++)
	{
		// Four karts drive round the ring, brake before each corner and drift through it.
		for (int n = 0; n < 4; n++)
		{
			mobj_t *mo = karts[n]->mo;
			if (corner[n] < std::size(kCorners) && ReachedCorner(mo, corner[n]))
				corner[n]++;
			const std::size_t next = std::min(corner[n], std::size(kCorners) - 1);
			const int16_t turning = TurnToCorner(mo, next);
			const bool sharp = turning > 400 || turning < -400;
			karts[n]->drift = static_cast<int8_t>(sharp ? (turning > 0 ? 3 : -3) : 0);
			Steer(karts[n], static_cast<uint16_t>(BT_ACCELERATE | (sharp ? BT_DRIFT | BT_BRAKE : 0)), turning,
				static_cast<uint8_t>(n * 2));
		}
		// Two drive on drawn commands.
		for (int n = 4; n < 6; n++)
		{
			const uint16_t buttons = static_cast<uint16_t>(P_RandomKey(kScript, 16));
			const int16_t turning = static_cast<int16_t>(P_RandomRange(kScript, -800, 800));
			Steer(karts[n], buttons, turning, static_cast<uint8_t>(P_RandomKey(kScript, 12)));
		}
		// Two head west into the pit.
		for (int n = 6; n < 8; n++)
			Steer(karts[n], BT_ACCELERATE, TurnTo(karts[n]->mo, 150, 600), 3);
		if (tic >= 40 && tic % 25 == 0)
			Fire(karts[(tic / 25) % 8]->mo, 120 + (tic / 25) % 4 * 130);
		RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
		trace.Tic(addWorld);
		rolled |= std::any_of(std::begin(karts), std::end(karts), [](const player_t *p) { return p->roulette.active; });
		respawned |= std::any_of(std::begin(karts), std::end(karts),
			[](const player_t *p) { return p->respawn.state; });
	}
	// The drive met what it was laid out to meet.
	EXPECT_TRUE(respawned) << "a kart fell in the pit";
	EXPECT_TRUE(rolled) << "a box was taken and its roulette spun";
	EXPECT_TRUE(std::any_of(std::begin(karts), std::end(karts), [](const player_t *p) { return p->spinouttype != 0; }))
		<< "karts were hit";
	int untouched = 0;
	for (mobj_t *mo : LiveObjects())
		untouched += mo->type == MT_RING && mo->extravalue1 == 0 && !mo->target;
	EXPECT_LT(untouched, 35) << "rings were taken";
	// Collected rings circle into their karts and count, then leave.
	trace.Finish(addWorld, 0x9b085f6183e3c87full);
}

} // namespace

} // namespace unity_playsim_damage_digest_test
