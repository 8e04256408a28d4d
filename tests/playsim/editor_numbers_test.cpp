// A map with one thing of each built-in type a map can place: each editor
// number spawns its type, or (for the things whose set-up or the rules of the
// game leave them out) nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mobj_fixture.h"
#include "playsim/p_mapthing.h"
#include "resources/deh_tables.h"
#include "world/p_udmf.h"

namespace unity_playsim_editor_numbers_test
{

namespace
{

// One expected pairing of an editor number with its type. The test uses a row twice: the number
// must look up the type, and a thing placed with that number must then spawn it or, for the types
// in kLeftOut, nothing.
struct placed_t
{
	// Cast to uint16_t wherever it is used, so a row's number has to lie within 0 to 65535.
	int32_t number;
	mobjtype_t type;
};

// clang-format off
constexpr placed_t kPlaced[] = {
		{300, MT_RING},
		{301, MT_RANDOMITEM},
		{302, MT_BLUESPHERE},
		{303, MT_SPHEREBOX},
		{304, MT_PAPERITEMSPOT},
		{310, MT_BANANA},
		{311, MT_POGOSPRING},
		{314, MT_VORN_CRATE},
		{315, MT_LANDMINE},
		{316, MT_DROPTARGET},
		{317, MT_BOLZANITEM},
		{322, MT_EMBLEM},
		{330, MT_TELEPORTMAN},
		{331, MT_ALTVIEWMAN},
		{332, MT_ANGLEMAN},
		{334, MT_CHEATCHECK},
		{335, MT_BOTHINT},
		{339, MT_TUBEWAYPOINT},
		{340, MT_ANCIENTSHRINE},
		{400, MT_DASHRING},
		{401, MT_RAINBOWDASHRING},
		{402, MT_SNEAKERPANEL},
		{403, MT_SNEAKERPANELSPAWNER},
		{404, MT_ADVENTUREAIRBOOSTER},
		{405, MT_GGZFREEZETHRUSTER},
		{406, MT_SIDEWAYSFREEZETHRUSTER},
		{407, MT_SPIKE},
		{408, MT_WALLSPIKE},
		{409, MT_WALLSPIKEBASE},
		{410, MT_SMASHINGSPIKEBALL},
		{411, MT_SPEAR},
		{412, MT_OBRUBALL},
		{413, MT_PATROLOBRUBALL},
		{414, MT_AIROBRUBALL},
		{415, MT_ARKARROW},
		{416, MT_BETA_EMITTER},
		{418, MT_ICECAPBLOCK},
		{419, MT_BALLOON},
		{440, MT_RIDEROIDNODE},
		{441, MT_DLZ_ROCKET},
		{442, MT_LSZ_BUNGEE},
		{443, MT_IPULLUP},
		{444, MT_DLZ_SEASAW_SPAWN},
		{445, MT_GPZ_SEASAW_SPAWN},
		{446, MT_DLZ_HOVER},
		{447, MT_DLZ_RINGVACCUM},
		{448, MT_WATERFALLPARTICLESPAWNER},
		{449, MT_BALLSWITCH_BALL},
		{450, MT_WATERPALACEFOUNTAIN},
		{451, MT_VOVARUV},
		{452, MT_EMFAUCET},
		{453, MT_EMRAINGEN},
		{454, MT_AHZ_CLOUDCLUSTER},
		{455, MT_AGZ_CLOUDCLUSTER},
		{456, MT_SSZ_CLOUDCLUSTER},
		{457, MT_AGZ_BULB},
		{458, MT_LSZ_BLZBALLSPAWNER},
		{500, MT_WAVINGFLAG1},
		{501, MT_WAVINGFLAG2},
		{502, MT_FLAME},
		{503, MT_FLAMEHOLDER},
		{504, MT_CANDLE},
		{505, MT_CANDLEPRICKET},
		{506, MT_JACKO1},
		{507, MT_JACKO2},
		{508, MT_JACKO3},
		{509, MT_BIGFERN},
		{510, MT_KELP},
		{511, MT_BIGTUMBLEWEED},
		{512, MT_LITTLETUMBLEWEED},
		{513, MT_CEZBANNER1},
		{514, MT_CEZBANNER2},
		{515, MT_CEZPOLE1},
		{516, MT_CEZPOLE2},
		{517, MT_DSZSTALAGMITE},
		{518, MT_DSZ2STALAGMITE},
		{519, MT_THZTREE},
		{520, MT_SUNBEAMPALM_STEM},
		{521, MT_HHZTREE_TOP},
		{522, MT_AAZTREE_HELPER},
		{523, MT_WATERDRIP},
		{528, MT_BLZSTATUE},
		{529, MT_RANDOMAUDIENCE},
		{543, MT_SPRAYCAN},
		{700, MT_AMBIENT},
		{757, MT_PARTICLEGEN},
		{760, MT_POLYANCHOR},
		{761, MT_POLYSPAWN},
		{770, MT_MINIMAPBOUND},
		{780, MT_SKYBOX},
		{1104, MT_MACEPOINT},
		{1105, MT_CHAINMACEPOINT},
		{1107, MT_CHAINPOINT},
		{1109, MT_FIREBARPOINT},
		{1110, MT_CUSTOMMACEPOINT},
		{1300, MT_FLAMEJET},
		{1301, MT_VERTICALFLAMEJET},
		{1700, MT_AXIS},
		{1701, MT_AXISTRANSFER},
		{1702, MT_AXISTRANSFERLINE},
		{2001, MT_WAYPOINT},
		{2002, MT_WAYPOINT_RISER},
		{2003, MT_WAYPOINT_ANCHOR},
		{2005, MT_BEAMPOINT},
		{2010, MT_ITEMCAPSULE},
		{2020, MT_LOOPENDPOINT},
		{2021, MT_LOOPCENTERPOINT},
		{2030, MT_CHECKPOINT_END},
		{2050, MT_DUELBOMB},
		{2055, MT_VEDEVAR_CENTER},
		{2130, MT_BOSSARENACENTER},
		{2131, MT_BLENDEYE_MAIN},
		{2333, MT_BATTLECAPSULE},
		{2461, MT_SEALEDSTAR_BUMPER},
		{3400, MT_WATERPALACETURBINE},
		{3474, MT_SS_COIN_CLOUD},
		{3475, MT_SS_HOLOGRAM},
		{3476, MT_SS_HOLOGRAM_ROTATOR},
		{3477, MT_SS_LAMP},
		{3478, MT_SS_GOBLET_CLOUD},
		{3492, MT_SSCANDLE},
		{3493, MT_SSWINDOW},
		{3738, MT_ZEZEROZU},
		{3739, MT_GACHATARGET},
		{3786, MT_BATTLEUFO_SPAWNER},
		{4096, MT_SCRIPT_THING},
};
// clang-format on

// Left out here: medals without a medal of the map, duel items outside a
// duel, the checkpoint end outside checkpoint games, the tree helper (it
// becomes its trunk and leaves), an arena centre without its radii, the versus boss outside a boss gametype.
constexpr mobjtype_t kLeftOut[] = {MT_EMBLEM, MT_BANANA, MT_DUELBOMB, MT_VEDEVAR_CENTER, MT_LANDMINE, MT_DROPTARGET,
	MT_BOLZANITEM, MT_POGOSPRING, MT_CHECKPOINT_END, MT_AAZTREE_HELPER, MT_BOSSARENACENTER, MT_BLENDEYE_MAIN};

class EditorNumbers : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		// A single room is enough, as every thing is placed at the same point of room 0.
		LoadRooms({{.ceiling = 1024}});
		// The things below get their defaults from TextmapThingDefaults, so the map is flagged to
		// match.
		udmf = true;
	}
	// Held by pointer so that a thing's address stays the same when the vector grows, and owned by
	// the fixture so that each one outlives the loop pass that spawned it.
	std::vector<std::unique_ptr<mapthing_t>> things_;
};

TEST_F(EditorNumbers, EachPlaceableTypeSpawnsFromItsNumber)
{
	// Counts the built-in types that have an editor number; -1 marks a type without one. A type
	// that gains a number but no row in kPlaced makes the totals differ. Equal totals alone don't
	// show that the rows are right, which is left to the lookup of each row below.
	int32_t numbered = 0;
	for (mobjtype_t type = 0; type < MT_FIRSTFREESLOT; type++)
		numbered += mobjinfo[type].doomednum != -1;
	EXPECT_EQ(numbered, static_cast<int32_t>(std::size(kPlaced))) << "the table names every numbered type";
	for (const placed_t &p : kPlaced)
	{
		const std::string name = MOBJTYPE_LIST[static_cast<std::size_t>(p.type)];
		SCOPED_TRACE(name);
		// Checked apart from the spawn, so that the numbers of left-out types are verified too,
		// although no object comes of them.
		EXPECT_EQ(P_GetMobjtype(static_cast<uint16_t>(p.number)), p.type);
		things_.push_back(std::make_unique<mapthing_t>());
		mapthing_t &mt = *things_.back();
		TextmapThingDefaults(&mt);
		mt.type = static_cast<uint16_t>(p.number);
		// Map things are placed in whole map units, while the fixture's coordinates are
		// fixed-point, hence the division by FRACUNIT.
		mt.x = static_cast<int16_t>(RoomX(0) / FRACUNIT);
		mt.y = static_cast<int16_t>(kRoomY / FRACUNIT);
		mobj_t *mo = nullptr;
		// The lambda hands the object out through mo, since the call itself returns the printed
		// text.
		const std::string text = yrvo::test::Captured([&] { mo = P_SpawnMapThing(&mt); });
		// A null result alone could mean either a type left out on purpose or a number nobody
		// knows; the message tells the two apart.
		EXPECT_EQ(text.find("Unknown thing type"), std::string::npos) << text;
		// For example, 310 gives MT_BANANA, which is in kLeftOut, so null is expected; 300 gives
		// MT_RING, which is not, so an object of that type is.
		const bool leftout = std::find(std::begin(kLeftOut), std::end(kLeftOut), p.type) != std::end(kLeftOut);
		if (leftout)
			EXPECT_EQ(mo, nullptr);
		else
		{
			// An assertion rather than an expectation, because the next line dereferences mo; a
			// null here ends the test and the remaining rows are not tried.
			ASSERT_NE(mo, nullptr);
			EXPECT_EQ(mo->type, p.type);
		}
	}
}

} // namespace

} // namespace unity_playsim_editor_numbers_test
