// Every object type the game spawns, one object each in a room of its own, left to run a minute of tics: none
// shows the placeholder row, the effects are gone by the end and only the objects meant to stay are left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/i_time.h"
#include "info/info_rows.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/playsim_fixture.h"
#include "resources/deh_tables.h"

namespace unity_playsim_spawned_types_test
{

namespace
{

// The types the game's own code spawns by name (the player's kart is spawned only for a player).
const std::vector<mobjtype_t> kSpawnedByCode = {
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
	MT_BATTLEPOINT,
	MT_BATTLEUFO,
	MT_BATTLEUFO_BEAM,
	MT_BATTLEUFO_LEG,
	MT_BBZDUST,
	MT_BETA_PARTICLE_EXPLOSION,
	MT_BETA_PARTICLE_PHYSICAL,
	MT_BETA_PARTICLE_VISUAL,
	MT_BLENDEYE_BLUBBO,
	MT_BLENDEYE_BLUBBO_DUST,
	MT_BLENDEYE_BLUBBO_DUST_COFFEE,
	MT_BLENDEYE_BLZBEATER,
	MT_BLENDEYE_EYE,
	MT_BLENDEYE_GENERATOR,
	MT_BLENDEYE_GLASS,
	MT_BLENDEYE_SHIELD,
	MT_BOOMEXPLODE,
	MT_BOOMPARTICLE,
	MT_BOOSTSMOKE,
	MT_BOSSEXPLODE,
	MT_BOX_DEBRIS,
	MT_BOX_SIDE,
	MT_BUMP,
	MT_CHARGEFLICKER,
	MT_CHARGESPARK,
	MT_CORK,
	MT_CRUMBLEOBJ,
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
	MT_FAKESHADOW,
	MT_FALLINGROCK,
	MT_FASTLINE,
	MT_FLAME,
	MT_FLAMESHIELDPAPER,
	MT_FLAMESHIELDUNDERLAY,
	MT_FOLLOWER,
	MT_GARDENTOP,
	MT_GGZICECUBE,
	MT_GGZICEDUST,
	MT_GGZICESHATTER,
	MT_GHOST,
	MT_GOTPOWERUP,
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
	MT_SUPER_PIPPIT,
	MT_SUPER_PIPPIT_CONTROLLER,
	MT_THOK,
	MT_THRUSTERPART,
	MT_TRICKBALLOON_RED,
	MT_TRICKBALLOON_RED_POINT,
	MT_TRICKBALLOON_YELLOW_POINT,
	MT_UWEXPLODE,
	MT_VEDEVAR,
	MT_VEDEVAR_CENTER,
	MT_VELKO3KBOSSEXPLODE,
	MT_VOVARUVBOMB,
	MT_VTRAXBOOM,
	MT_ZAVIK,
	MT_ZEZEROZUSTAR,
	MT_ZUDA_LEFTOVER,
	MT_ZUDA_PARTICLE,
};

// What is meant to stay: pickups, items, course objects and their parts, clouds and markers, the boss's parts.
const std::set<std::string> kStaying = {
	"MT_ADVENTUREAIRBOOSTER_HITBOX",
	"MT_ADVENTUREAIRBOOSTER_PART",
	"MT_AGZ_BULB_PART",
	"MT_AGZ_CLOUD",
	"MT_AHZ_CLOUD",
	"MT_AHZ_CLOUDCLUSTER",
	"MT_BALLSWITCH_PAD",
	"MT_BATTLEUFO",
	"MT_BLENDEYE_BLZBEATER",
	"MT_BLENDEYE_GENERATOR",
	"MT_BLENDEYE_GLASS",
	"MT_BLENDEYE_SHIELD",
	"MT_DROPTARGET_MORPH",
	"MT_EMERALD",
	"MT_FALLINGROCK",
	"MT_FLAME",
	"MT_FLAMESHIELDUNDERLAY",
	"MT_FOLLOWER",
	"MT_GARDENTOP",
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
	"MT_SHRINK_CHAIN",
	"MT_SHRINK_GUN",
	"MT_SHRINK_LASER",
	"MT_SIGN",
	"MT_SIGN_PIECE",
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
	"MT_THRUSTERPART",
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

} // namespace

} // namespace unity_playsim_spawned_types_test
