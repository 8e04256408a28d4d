// Every object type the game spawns, one object each in a room of its own, left to run a minute of tics: none
// shows the placeholder row, the effects are gone by the end and only the objects meant to stay are left.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/i_time.h"
#include "info/info_rows.h"
#include "playsim/p_inter.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/playsim_fixture.h"
#include "resources/deh_tables.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"

namespace unity_playsim_spawned_types_test
{

namespace
{

// The types the game's own code spawns by name (the player's kart is spawned only for a player).
const std::vector<mobjtype_t> kSpawnedByCode = {
	MT_AAZTREE_COCONUT,
	MT_AAZTREE_LEAF,
	MT_AAZTREE_SEG,
	MT_ADVENTUREAIRBOOSTER_HITBOX,
	MT_ADVENTUREAIRBOOSTER_PART,
	MT_AGZ_BULB_PART,
	MT_AGZ_CLOUD,
	MT_AHZ_CLOUD,
	MT_AHZ_CLOUDCLUSTER,
	MT_ARIDDUST,
	MT_AZROCKS_PARTICLE,
	MT_BALLSWITCH_PAD,
	MT_BANANA_SPARK,
	MT_BATTLEBUMPER,
	MT_BATTLEBUMPER_BLAST,
	MT_BATTLEBUMPER_DEBRIS,
	MT_BATTLECAPSULE_PIECE,
	MT_BATTLEPOINT,
	MT_BATTLEUFO,
	MT_BATTLEUFO_BEAM,
	MT_BATTLEUFO_LEG,
	MT_BBZDUST,
	MT_BETA_PARTICLE_EXPLOSION,
	MT_BETA_PARTICLE_PHYSICAL,
	MT_BETA_PARTICLE_VISUAL,
	MT_BIGFERNLEAF,
	MT_BIGFIREBAR,
	MT_BIGGRABCHAIN,
	MT_BIGMACE,
	MT_BIGMACECHAIN,
	MT_BLENDEYE_BLUBBO,
	MT_BLENDEYE_BLUBBO_DUST,
	MT_BLENDEYE_BLUBBO_DUST_COFFEE,
	MT_BLENDEYE_BLZBEATER,
	MT_BLENDEYE_EYE,
	MT_BLENDEYE_GENERATOR,
	MT_BLENDEYE_GLASS,
	MT_BLENDEYE_SHIELD,
	MT_BLUEROBRA,
	MT_BLUEROBRA_HEAD,
	MT_BLUEROBRA_JOINT,
	MT_BOOMEXPLODE,
	MT_BOOMPARTICLE,
	MT_BOOSTSMOKE,
	MT_BOSSEXPLODE,
	MT_BOX_DEBRIS,
	MT_BOX_SIDE,
	MT_BUMP,
	MT_CEZBANNER1,
	MT_CEZBANNER2,
	MT_CHARGEFLICKER,
	MT_CHARGESPARK,
	MT_CORK,
	MT_CRUMBLEOBJ,
	MT_DAYTONAPINETREE,
	MT_DAYTONAPINETREE_SIDE,
	MT_DEBTSPIKE,
	MT_DERURIZE_REBOUND,
	MT_DEZLASER,
	MT_DLZ_SUCKEDRING,
	MT_DRIFTDUST,
	MT_DRIFTSPARK,
	MT_DROPTARGET_MORPH,
	MT_DVDPARTICLE,
	MT_EERIEFOG,
	MT_EMERALD,
	MT_EMERALDFLARE,
	MT_EMERALDSPARK,
	MT_EMFAUCET_DRIP,
	MT_EMFAUCET_PARTICLE,
	MT_EMROCKS_PARTICLE,
	MT_EXPLODE,
	MT_EZZPROPELLER,
	MT_EZZPROPELLER_BLADE,
	MT_FAKESHADOW,
	MT_FALLINGROCK,
	MT_FASTLINE,
	MT_FLAME,
	MT_FLAMEJETFLAME,
	MT_FLAMESHIELDPAPER,
	MT_FLAMESHIELDUNDERLAY,
	MT_FOLLOWER,
	MT_FROGGER,
	MT_FROGTONGUE,
	MT_FROGTONGUE_JOINT,
	MT_GARDENTOP,
	MT_GGZICECUBE,
	MT_GGZICEDUST,
	MT_GGZICESHATTER,
	MT_GHOST,
	MT_GOTPOWERUP,
	MT_HHZTREE_PART,
	MT_HITLAG,
	MT_HOOPCENTER,
	MT_HORNCODE,
	MT_INSTAWHIP_RECHARGE,
	MT_INSTAWHIP_REJECT,
	MT_ITEMCAPSULE,
	MT_ITEMCAPSULE_PART,
	MT_ITEMCLASH,
	MT_ITEM_DEBRIS,
	MT_ITEM_DEBRIS_CLOUD_SPAWNER,
	MT_JANKSPARK,
	MT_KARMAWHEEL,
	MT_LAVAFALLROCK,
	MT_LAVAFALL_LAVA,
	MT_LAVASPLISH,
	MT_LOOPCENTERPOINT,
	MT_LSZ_BLZBALL,
	MT_MAGICIANBOX,
	MT_MANTARING,
	MT_MEGABARRIER,
	MT_MONITOR,
	MT_MONITOR_PART,
	MT_MONITOR_SHARD,
	MT_OVERLAY,
	MT_OVERTIME_PARTICLE,
	MT_PAPERITEMSPOT,
	MT_PARTICLE,
	MT_PLAYERRETICULE,
	MT_POWERUP_AURA,
	MT_PRISONBLZDROP,
	MT_PULLUPHOOK,
	MT_RIDEROID,
	MT_RING,
	MT_RINGSHOOTER,
	MT_RINGSPARKS,
	MT_ROBRA,
	MT_ROBRA_HEAD,
	MT_ROBRA_JOINT,
	MT_ROCKCRUMBLE1,
	MT_RUVAZEDBOOM,
	MT_SCRIPT_THING_ORB,
	MT_SERVANTHAND,
	MT_SHADOW,
	MT_SHRINK_CHAIN,
	MT_SHRINK_GUN,
	MT_SHRINK_LASER,
	MT_SHRINK_PARTICLE,
	MT_SHRINK_POHBEE,
	MT_SIGN,
	MT_SIGNSPARKLE,
	MT_SIGN_PIECE,
	MT_SMALLBUBBLE,
	MT_SMALLFIREBAR,
	MT_SMALLGRABCHAIN,
	MT_SMALLMACE,
	MT_SMALLMACECHAIN,
	MT_SMOKE,
	MT_SMOLDERING,
	MT_SNEAKERPANEL,
	MT_SPARK,
	MT_SPB,
	MT_SPBDUST,
	MT_SPBEXPLOSION,
	MT_SPEARVISUAL,
	MT_SPECIAL_UFO,
	MT_SPECIAL_UFO_PIECE,
	MT_SPHEREBOX,
	MT_SPIKEDTARGET,
	MT_SPINDASHDUST,
	MT_SPINDUST,
	MT_SPLISH,
	MT_SSCANDLE_SIDE,
	MT_SSCHAIN,
	MT_SSWINDOW_SHINE,
	MT_SSZ_CLOUD,
	MT_SSZ_CLOUDCLUSTER,
	MT_SS_HOLOGRAM,
	MT_SS_LAMP_BULB,
	MT_SUNBEAMPALM_LEAF,
	MT_SUPER_PIPPIT,
	MT_SUPER_PIPPIT_CONTROLLER,
	MT_THOK,
	MT_THRUSTERPART,
	MT_THZTREEBRANCH,
	MT_TRICKBALLOON_RED,
	MT_TRICKBALLOON_RED_POINT,
	MT_TRICKBALLOON_YELLOW_POINT,
	MT_UWEXPLODE,
	MT_VEDEVAR,
	MT_VEDEVAR_CENTER,
	MT_VELKO3KBOSSEXPLODE,
	MT_VOVARUVBOMB,
	MT_VTRAXBOOM,
	MT_WALLSPIKEBASE,
	MT_ZAVIK,
	MT_ZEZEROZUSTAR,
	MT_ZUDA_LEFTOVER,
	MT_ZUDA_PARTICLE,
};

// What is meant to stay: pickups, items, course objects and their parts, clouds and markers, the boss's parts, the
// parts of standing scenery and of maces.
const std::set<std::string> kStaying = {
	"MT_AAZTREE_COCONUT",
	"MT_AAZTREE_LEAF",
	"MT_AAZTREE_SEG",
	"MT_ADVENTUREAIRBOOSTER_HITBOX",
	"MT_ADVENTUREAIRBOOSTER_PART",
	"MT_AGZ_BULB_PART",
	"MT_AGZ_CLOUD",
	"MT_AHZ_CLOUD",
	"MT_AHZ_CLOUDCLUSTER",
	"MT_BALLSWITCH_PAD",
	"MT_BATTLECAPSULE_PIECE",
	"MT_BATTLEUFO",
	"MT_BIGFERNLEAF",
	"MT_BIGFIREBAR",
	"MT_BIGGRABCHAIN",
	"MT_BIGMACE",
	"MT_BIGMACECHAIN",
	"MT_BLENDEYE_BLZBEATER",
	"MT_BLENDEYE_GENERATOR",
	"MT_BLENDEYE_GLASS",
	"MT_BLENDEYE_SHIELD",
	"MT_BLUEROBRA",
	"MT_BLUEROBRA_HEAD",
	"MT_CEZBANNER1",
	"MT_CEZBANNER2",
	"MT_DAYTONAPINETREE",
	"MT_DAYTONAPINETREE_SIDE",
	"MT_DROPTARGET_MORPH",
	"MT_EMERALD",
	"MT_EZZPROPELLER",
	"MT_EZZPROPELLER_BLADE",
	"MT_FALLINGROCK",
	"MT_FLAME",
	"MT_FLAMESHIELDUNDERLAY",
	"MT_FOLLOWER",
	"MT_FROGGER",
	"MT_FROGTONGUE",
	"MT_FROGTONGUE_JOINT",
	"MT_GARDENTOP",
	"MT_HHZTREE_PART",
	"MT_HOOPCENTER",
	"MT_HORNCODE",
	"MT_ITEMCAPSULE",
	"MT_KARMAWHEEL",
	"MT_LOOPCENTERPOINT",
	"MT_LSZ_BLZBALL",
	"MT_MANTARING",
	"MT_MONITOR",
	"MT_PAPERITEMSPOT",
	"MT_PULLUPHOOK",
	"MT_RING",
	"MT_ROBRA",
	"MT_ROBRA_HEAD",
	"MT_SHRINK_CHAIN",
	"MT_SHRINK_GUN",
	"MT_SHRINK_LASER",
	"MT_SIGN",
	"MT_SIGN_PIECE",
	"MT_SMALLFIREBAR",
	"MT_SMALLGRABCHAIN",
	"MT_SMALLMACE",
	"MT_SMALLMACECHAIN",
	"MT_SNEAKERPANEL",
	"MT_SPB",
	"MT_SPEARVISUAL",
	"MT_SPECIAL_UFO",
	"MT_SPHEREBOX",
	"MT_SSCANDLE_SIDE",
	"MT_SSZ_CLOUD",
	"MT_SSZ_CLOUDCLUSTER",
	"MT_SS_HOLOGRAM",
	"MT_SS_LAMP_BULB",
	"MT_SUNBEAMPALM_LEAF",
	"MT_THRUSTERPART",
	"MT_THZTREEBRANCH",
	"MT_TRICKBALLOON_RED",
	"MT_TRICKBALLOON_RED_POINT",
	"MT_TRICKBALLOON_YELLOW_POINT",
	"MT_VEDEVAR",
	"MT_VEDEVAR_CENTER",
	"MT_ZEZEROZUSTAR",
	"MT_ZUDA_LEFTOVER",
};
// Effects whose life their spawner gives them (a fuse, a scale to shrink by): spawned on their own they stay.
const std::set<std::string> kLivedBySpawner = {
	"MT_BATTLEUFO_BEAM",
	"MT_DVDPARTICLE",
	"MT_GGZICESHATTER",
	"MT_GHOST",
	"MT_PARTICLE",
	"MT_SHRINK_PARTICLE",
	"MT_SSWINDOW_SHINE",
};

std::string Name(int32_t type)
{
	return MOBJTYPE_LIST[static_cast<std::size_t>(type)];
}

class SpawnedTypes : public PlaysimTest
{
};

TEST_F(SpawnedTypes, NoneHasThePlaceholderRow)
{
	std::vector<std::string> placeholders;
	for (mobjtype_t type : kSpawnedByCode)
		if (P_IsPlaceholderType(type))
			placeholders.push_back(Name(type));
	EXPECT_EQ(placeholders, std::vector<std::string>{});
}

TEST_F(SpawnedTypes, AMinuteLeavesOnlyWhatIsMeantToStay)
{
	const std::vector<mobjtype_t> &all = kSpawnedByCode;
	constexpr int kColumns = 18;
	LoadGrid(kColumns, static_cast<int>(all.size() + kColumns - 1) / kColumns);
	// Each object is held by a counted reference, so that its end can be read once the minute is over.
	std::vector<mobj_t *> spawned(all.size(), nullptr);
	for (std::size_t i = 0; i < all.size(); i++)
	{
		const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
		P_SetTarget2(&spawned[i], P_SpawnMobj((160 * column + 64) * FRACUNIT, (160 * row + 64) * FRACUNIT, 0, all[i]));
	}
	for (int tic = 0; tic < 60 * TICRATE; tic++)
		P_Ticker(true);
	std::set<std::string> left;
	for (std::size_t i = 0; i < all.size(); i++)
	{
		const std::string name = Name(all[i]);
		if (spawned[i] && !P_MobjWasRemoved(spawned[i]) && !kStaying.count(name) && !kLivedBySpawner.count(name))
			left.insert(name);
		P_SetTarget2(&spawned[i], static_cast<mobj_t *>(nullptr));
	}
	std::string unexpected;
	for (const std::string &name : left)
		unexpected += name + " ";
	EXPECT_EQ(unexpected, "");
}

// A propeller spawns as many blades as its row counts, chained from the hub, and turns them all each tic.
TEST_F(SpawnedTypes, APropellerTurnsTheBladesItsRowCounts)
{
	LoadGrid(1, 1);
	mobj_t *hub = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 32 * FRACUNIT, MT_EZZPROPELLER);
	ASSERT_NE(hub, nullptr);
	std::vector<mobj_t *> blades;
	for (mobj_t *blade = hub->hnext; blade && blades.size() < 16; blade = blade->hnext)
		blades.push_back(blade);
	ASSERT_EQ(blades.size(), 3u);
	EXPECT_EQ(OfType(MT_EZZPROPELLER_BLADE).size(), 3u);
	std::vector<binangle_t> before;
	for (mobj_t *blade : blades)
		before.push_back(blade->angle);
	EXPECT_EQ(before[1] - before[0], FixedAngle(120 * FRACUNIT));
	P_Ticker(true);
	for (std::size_t i = 0; i < blades.size(); i++)
		EXPECT_EQ(blades[i]->angle - before[i], FixedAngle(10 * FRACUNIT)) << i;
	EXPECT_EQ(hub->z, 32 * FRACUNIT) << "the hub hangs where it is put";
}

// A ring lost into debt flies as a spike: it falls, bounces straight up where it lands, its bounces dying down, and
// goes three seconds after it first touched the floor.
TEST_F(SpawnedTypes, ADebtSpikeFallsBouncesToAStopAndGoes)
{
	LoadGrid(1, 1);
	mobj_t *spike = nullptr;
	const std::string text = yrvo::test::Captured(
		[&] { spike = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 64 * FRACUNIT, MT_DEBTSPIKE); });
	EXPECT_EQ(text.find("no row of its own"), std::string::npos) << text;
	ASSERT_NE(spike, nullptr);
	EXPECT_EQ(spike->sprite, SPR_DEBT);
	mobj_t *held = nullptr;
	P_SetTarget2(&held, spike);
	spike->momx = 4 * FRACUNIT;
	for (int tic = 0; tic < 10 * TICRATE && spike->fuse == 0; tic++)
		P_Ticker(true);
	ASSERT_GT(spike->fuse, 80) << "its fuse starts as it touches the floor";
	EXPECT_EQ(spike->momx, 0) << "a bounce stops it where it lands";
	EXPECT_GT(spike->momz, 0) << "it bounces";
	const int32_t left = spike->fuse;
	fixed16_t lastbounce = 0;
	for (int tic = 1; tic < left; tic++)
	{
		P_Ticker(true);
		if (tic > left - TICRATE)
			lastbounce = std::max(lastbounce, spike->z - spike->floorz);
	}
	EXPECT_LT(lastbounce, FRACUNIT) << "its bounces die down on the floor";
	ASSERT_FALSE(P_MobjWasRemoved(held)) << "still resting";
	P_Ticker(true);
	EXPECT_TRUE(P_MobjWasRemoved(held)) << "gone with its fuse";
	P_SetTarget2(&held, static_cast<mobj_t *>(nullptr));
}

// Map things that the base maps or course and scenery add-ons place, each with a row of its own.
const std::vector<mobjtype_t> kPlacedByMaps = {
	MT_WAYPOINT,
	MT_WAYPOINT_RISER,
	MT_WAYPOINT_ANCHOR,
	MT_BEAMPOINT,
	MT_TELEPORTMAN,
	MT_ALTVIEWMAN,
	MT_ANGLEMAN,
	MT_TUBEWAYPOINT,
	MT_MINIMAPBOUND,
	MT_SKYBOX,
	MT_AXIS,
	MT_AXISTRANSFER,
	MT_AXISTRANSFERLINE,
	MT_AMBIENT,
	MT_POLYANCHOR,
	MT_POLYSPAWN,
	MT_BOTHINT,
	MT_CHEATCHECK,
	MT_MACEPOINT,
	MT_CHAINMACEPOINT,
	MT_CHAINPOINT,
	MT_FIREBARPOINT,
	MT_CUSTOMMACEPOINT,
	MT_FLAMEJET,
	MT_VERTICALFLAMEJET,
	MT_PARTICLEGEN,
	MT_THZTREE,
	MT_HHZTREE_TOP,
	MT_SUNBEAMPALM_STEM,
	MT_CEZPOLE1,
	MT_CEZPOLE2,
	MT_CEZBANNER1,
	MT_CEZBANNER2,
	MT_DSZSTALAGMITE,
	MT_DSZ2STALAGMITE,
	MT_BLZSTATUE,
	MT_AAZTREE_HELPER,
	MT_BIGFERN,
	MT_KELP,
	MT_JACKO1,
	MT_JACKO2,
	MT_JACKO3,
	MT_CANDLE,
	MT_CANDLEPRICKET,
	MT_FLAMEHOLDER,
	MT_WALLSPIKEBASE,
	MT_BATTLECAPSULE,
	MT_EMBLEM,
	MT_SMASHINGSPIKEBALL,
	MT_ANCIENTSHRINE,
	MT_WATERDRIP,
};

TEST_F(SpawnedTypes, MapPlacedTypesHaveRowsOfTheirOwn)
{
	std::vector<std::string> placeholders;
	for (mobjtype_t type : kPlacedByMaps)
		if (P_IsPlaceholderType(type) || mobjinfo[type].doomednum < 0)
			placeholders.push_back(Name(type));
	EXPECT_EQ(placeholders, std::vector<std::string>{});
}

class SpawnedMapThings : public SpawnedTypes
{
protected:
	// A thing of the editor number in the grid's room, its height over the floor in whole units.
	mapthing_t &Thing(int32_t type, int room, int height = 0)
	{
		things_.push_back(std::make_unique<mapthing_t>());
		mapthing_t &mt = *things_.back();
		TextmapThingDefaults(&mt);
		mt.type = static_cast<uint16_t>(mobjinfo[type].doomednum);
		mt.x = static_cast<int16_t>(160 * room + 64);
		mt.y = 64;
		mt.z = static_cast<int16_t>(height);
		return mt;
	}

	std::vector<std::unique_ptr<mapthing_t>> things_;
};

// A waypoint is an unseen marker: the race's map loads without the placeholder's warning, and the waypoint neither
// stands in the karts' way nor falls from the height it was put at.
TEST_F(SpawnedMapThings, AWaypointIsAnUnseenMarkerThatHangsWhereItIsPut)
{
	LoadGrid(1, 1);
	const yrvo::test::Scoped<bool> format(udmf, true);
	mobj_t *waypoint = nullptr;
	const std::string text = yrvo::test::Captured([&] { waypoint = P_SpawnMapThing(&Thing(MT_WAYPOINT, 0, 48)); });
	EXPECT_EQ(text.find("has no row of its own"), std::string::npos) << text;
	ASSERT_NE(waypoint, nullptr);
	EXPECT_EQ(waypoint->sprite, SPR_NULL);
	EXPECT_NE(waypoint->flags & MF_NOBLOCKMAP, 0u);
	EXPECT_EQ(waypoint->flags & (MF_SOLID | MF_SPECIAL | MF_SHOOTABLE | MF_PAIN), 0u);
	const fixed16_t z = waypoint->z;
	EXPECT_EQ(z, 48 * FRACUNIT);
	for (int tic = 0; tic < TICRATE; tic++)
		P_Ticker(true);
	ASSERT_FALSE(P_MobjWasRemoved(waypoint));
	EXPECT_EQ(waypoint->z, z);
}

// Standing scenery keeps the parts its set-up spawns beside it: a tree's branches or its see-state parts, a fern's
// leaves, a pole's banner, a palm's and a built tree's leaves.
TEST_F(SpawnedMapThings, SceneryKeepsThePartsItSpawns)
{
	const struct
	{
		mobjtype_t scenery, part;
		std::size_t count;
	} cases[] = {
		{MT_THZTREE, MT_THZTREEBRANCH, 3},
		{MT_HHZTREE_TOP, MT_HHZTREE_PART, 4},
		{MT_BIGFERN, MT_BIGFERNLEAF, 8},
		{MT_CEZPOLE1, MT_CEZBANNER1, 1},
		{MT_SUNBEAMPALM_STEM, MT_SUNBEAMPALM_LEAF, 5},
		{MT_AAZTREE_HELPER, MT_AAZTREE_LEAF, 4},
	};
	LoadGrid(static_cast<int>(std::size(cases)), 1);
	const yrvo::test::Scoped<bool> format(udmf, true);
	for (std::size_t i = 0; i < std::size(cases); i++)
		P_SpawnMapThing(&Thing(cases[i].scenery, static_cast<int>(i)));
	for (int tic = 0; tic < 2 * TICRATE; tic++)
		P_Ticker(true);
	for (const auto &c : cases)
		EXPECT_EQ(OfType(c.part).size(), c.count) << Name(c.part);
	EXPECT_EQ(OfType(MT_AAZTREE_SEG).size(), 2u);
	EXPECT_EQ(OfType(MT_AAZTREE_COCONUT).size(), 5u);
}

// A popped balloon comes back after its burst, bobbing round the height it was first put at, however often it pops.
TEST_F(SpawnedMapThings, APoppedBalloonComesBackAtItsHeight)
{
	LoadGrid(1, 1);
	const yrvo::test::Scoped<bool> format(udmf, true);
	mobj_t *balloon = P_SpawnMapThing(&Thing(MT_BALLOON, 0, 96));
	ASSERT_NE(balloon, nullptr);
	const fixed16_t base = balloon->extravalue1;
	for (int pop = 0; pop < 3; pop++)
	{
		SCOPED_TRACE(pop);
		for (int tic = 0; tic < 7; tic++)
			P_Ticker(true);
		std::vector<mobj_t *> live = OfType(MT_BALLOON);
		ASSERT_EQ(live.size(), 1u);
		EXPECT_EQ(live[0]->extravalue1, base);
		P_KillMobj(live[0], nullptr, nullptr, 0);
		for (int tic = 0; tic < 5 * TICRATE; tic++)
			P_Ticker(true);
	}
	ASSERT_EQ(OfType(MT_BALLOON).size(), 1u);
	EXPECT_EQ(OfType(MT_BALLOON)[0]->extravalue1, base);
}

// A smashing spike ball floats at its height, then falls until it stomps the floor and rises back to float again.
TEST_F(SpawnedMapThings, ASmashingSpikeBallStompsAndRisesBack)
{
	LoadGrid(1, 1);
	const yrvo::test::Scoped<bool> format(udmf, true);
	mobj_t *ball = P_SpawnMapThing(&Thing(MT_SMASHINGSPIKEBALL, 0, 32));
	ASSERT_NE(ball, nullptr);
	const fixed16_t height = ball->z;
	EXPECT_EQ(height, 32 * FRACUNIT);
	const auto until = [&](int32_t state) {
		for (int tic = 0; tic < 10 * TICRATE; tic++)
		{
			if (ball->state == &states[state])
				return true;
			P_Ticker(true);
		}
		return false;
	};
	ASSERT_TRUE(until(S_SMASHSPIKE_FALL));
	ASSERT_TRUE(until(S_SMASHSPIKE_STOMP1));
	EXPECT_EQ(ball->z, ball->floorz);
	ASSERT_TRUE(until(S_SMASHSPIKE_FLOAT));
	EXPECT_GE(ball->z, height);
	EXPECT_LT(ball->z, height + 6 * FRACUNIT);
	EXPECT_EQ(ball->momz, 0);
}

// A spike with an interval (and a first delay) stands solid, goes in passable when its fuse runs out and comes out
// solid at the next.
TEST_F(SpawnedMapThings, ASpikeGoesInAndOutOnItsInterval)
{
	LoadGrid(1, 1);
	const yrvo::test::Scoped<bool> format(udmf, true);
	mapthing_t &mt = Thing(MT_SPIKE, 0);
	mt.args[0] = 20;
	mt.args[1] = 20;
	mobj_t *spike = P_SpawnMapThing(&mt);
	ASSERT_NE(spike, nullptr);
	EXPECT_NE(spike->flags & MF_SOLID, 0u);
	const auto run = [](int tics) {
		for (int tic = 0; tic < tics; tic++)
			P_Ticker(true);
	};
	run(25);
	EXPECT_EQ(spike->flags & MF_SOLID, 0u) << "in";
	EXPECT_EQ(spike->sprite, SPR_NULL);
	run(20);
	EXPECT_NE(spike->flags & MF_SOLID, 0u) << "out again";
}

} // namespace

} // namespace unity_playsim_spawned_types_test
