// The level blocks and the thinker archive as a machine joining a running race
// meets them: MAP01 with karts and bots saved in the middle of the race, read
// into a fresh start of the same level, written again the same and run on to
// the same world; every special thinker kind read back field for field; a
// damaged level save refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "net/p_saveg.h"
#include "net/p_saveg_local.h"
#include "mid_race_fixture.h"
#include "netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "playsim/player_fixture.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/p_mapheader.h"
#include "worlddigest/world_digest.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "state/g_state.h"
#include "fixtures/level_builder.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace unity_net_p_saveg_level_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

uint32_t LittleU32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::size_t FindCode(const Bytes &save, uint32_t code)
{
	for (std::size_t i = 0; i + 4 <= save.size(); i++)
		if (LittleU32(&save[i]) == code)
			return i;
	return std::string::npos;
}

using midrace::FirstDifference;
using midrace::kKarts;
using midrace::MidRace;
using midrace::WorldWords;

TEST_F(MidRace, ASaveReadIntoAFreshStartWritesTheSameBytesAndRunsOnTheSame)
{
	RunTics(320);
	ASSERT_GT(players[0].speed, 0) << "racing";
	const Bytes saved = Save();
	ASSERT_FALSE(saved.empty());
	RunTics(120);
	const yrvo::test::TraceFrame server = WorldWords();
	const fixed16_t kartx = players[2].mo->x;

	FreshStart();
	ASSERT_TRUE(Load(saved)) << log;
	EXPECT_EQ(Save(), saved);
	RunTics(120);
	EXPECT_EQ(players[2].mo->x, kartx) << "the bot drove the same";
	EXPECT_EQ(FirstDifference(server, WorldWords()), "");
}

// The item button held over the tic of the save is no new press on the
// loading machine: both use the item on the same tic (none here).
TEST_F(MidRace, AnItemButtonHeldOverTheSaveIsNotPressedAgainAfterTheLoad)
{
	RunTics(320);
	players[0].itemtype = KITEM_SNEAKER;
	players[0].itemamount = 2;
	RunTics(3, BT_ATTACK);
	ASSERT_EQ(players[0].itemamount, 1) << "the press used one";
	const Bytes saved = Save();
	ASSERT_FALSE(saved.empty());
	RunTics(30, BT_ATTACK);
	ASSERT_EQ(players[0].itemamount, 1) << "held, not pressed again";
	const yrvo::test::TraceFrame server = WorldWords();

	FreshStart();
	ASSERT_TRUE(Load(saved)) << log;
	RunTics(30, BT_ATTACK);
	EXPECT_EQ(players[0].itemamount, 1);
	EXPECT_EQ(FirstDifference(server, WorldWords()), "");
}

// The overtime barrier's particles belong to this machine's views: a save holds none of them.
TEST_F(MidRace, TheBarrierOfTheLocalViewsStaysOutOfTheSave)
{
	RunTics(40);
	const Bytes without = Save();
	mobj_t *particle = P_SpawnMobj(players[0].mo->x, players[0].mo->y, players[0].mo->z, MT_OVERTIME_PARTICLE);
	ASSERT_FALSE(P_MobjWasRemoved(particle));
	EXPECT_EQ(Save(), without);
	P_RemoveMobj(particle);
}

// Each special kind filled field by field, written with the race and read back
// into a fresh start: every value and every map element comes back.
TEST_F(MidRace, EverySpecialThinkerKindComesBackFieldForField)
{
	using netsave::fieldkind_t;
	RunTics(200);
	const auto listof = [](const netsave::thinkerkind_t &kind) {
		return kind.code >= 32 ? THINK_POLYOBJ : kind.code >= 30 ? THINK_DYNSLOPE : THINK_MAIN;
	};
	// The value a field of a kind takes, as bytes (pointers: the element they name).
	const auto fill = [&](const netsave::thinkerkind_t &kind, std::size_t f, uint8_t *record) {
		const netsave::field_t &field = kind.fields[f];
		uint8_t *at = record + field.offset;
		const uint32_t n = kind.code * 64u + static_cast<uint32_t>(f);
		void *element = nullptr;
		switch (field.kind)
		{
		case fieldkind_t::value:
		{
			const uint32_t value = 0x01020304u * n + 0x11u;
			std::memcpy(at, &value, std::min<std::size_t>(field.held, field.wire));
			return;
		}
		case fieldkind_t::sector: element = &sectors[n % numsectors]; break;
		case fieldkind_t::line: element = &lines[n % numlines]; break;
		case fieldkind_t::player: element = &players[n % kKarts]; break;
		case fieldkind_t::mobj: element = players[n % kKarts].mo; break;
		default: return; // slopes, colormaps and 3D floors this map has none of
		}
		std::memcpy(at, &element, sizeof element);
	};
	for (const netsave::thinkerkind_t &kind : netsave::SpecialKinds())
	{
		auto *th = static_cast<thinker_t *>(Z_Calloc(kind.size, ZT_LEVSPEC, nullptr));
		for (std::size_t f = 0; f < kind.fields.size(); f++)
		{
			const netsave::field_t &field = kind.fields[f];
			ASSERT_LE(field.offset + field.held, kind.size) << "kind " << int{kind.code};
			ASSERT_TRUE(field.kind != fieldkind_t::value || field.held <= 4) << "kind " << int{kind.code};
			fill(kind, f, reinterpret_cast<uint8_t *>(th));
		}
		th->function = kind.function;
		P_AddThinker(listof(kind), th);
	}
	// What each field holds, with pointers as the index or slot of what they point at.
	const auto contents = [&] {
		std::vector<std::vector<uint32_t>> all;
		for (const netsave::thinkerkind_t &kind : netsave::SpecialKinds())
		{
			std::vector<uint32_t> words;
			const thinker_t &head = thlist[listof(kind)];
			for (thinker_t *th = head.next; th != &head; th = th->next)
				if (th->function == kind.function)
					for (const netsave::field_t &field : kind.fields)
					{
						const uint8_t *at = reinterpret_cast<uint8_t *>(th) + field.offset;
						uintptr_t word = 0;
						std::memcpy(&word, at, field.kind == fieldkind_t::value ? field.held : sizeof(void *));
						if (field.kind == fieldkind_t::sector && word)
							word = static_cast<uintptr_t>(reinterpret_cast<sector_t *>(word) - sectors);
						if (field.kind == fieldkind_t::line && word)
							word = static_cast<uintptr_t>(reinterpret_cast<line_t *>(word) - lines);
						if (field.kind == fieldkind_t::player && word)
							word = static_cast<uintptr_t>(reinterpret_cast<player_t *>(word) - players);
						if (field.kind == fieldkind_t::mobj && word)
							word = reinterpret_cast<mobj_t *>(word)->mobjnum;
						words.push_back(static_cast<uint32_t>(word));
					}
			all.push_back(words);
		}
		return all;
	};
	const Bytes saved = Save();
	ASSERT_FALSE(saved.empty());
	const auto before = contents();
	FreshStart();
	ASSERT_TRUE(Load(saved)) << log;
	const auto after = contents();
	for (std::size_t k = 0; k < before.size(); k++)
	{
		EXPECT_FALSE(before[k].empty()) << "kind " << k + 1 << " was written";
		EXPECT_EQ(after[k], before[k]) << "kind " << k + 1;
	}
	EXPECT_EQ(Save(), saved);
	const sector_t &crushed = sectors[(1 * 64u + 1) % numsectors];
	EXPECT_NE(crushed.ceilingdata, nullptr) << "the ceiling mover took its sector's slot again";
}

// A level save cut short or naming what the map does not have is refused with its message, never followed.
TEST_F(MidRace, ADamagedLevelSaveIsRefused)
{
	RunTics(200);
	const Bytes whole = Save();
	const std::size_t world = FindCode(whole, netsave::ARCHIVEBLOCK_WORLD);
	const std::size_t thinkers = FindCode(whole, netsave::ARCHIVEBLOCK_THINKERS);
	const std::size_t specials = FindCode(whole, netsave::ARCHIVEBLOCK_SPECIALS);
	const std::size_t waypoints = FindCode(whole, netsave::ARCHIVEBLOCK_WAYPOINTS);
	ASSERT_TRUE(world != std::string::npos && thinkers != std::string::npos && specials != std::string::npos &&
		waypoints != std::string::npos);
	for (std::size_t cut : {world + 5, thinkers + 3, thinkers + 9, thinkers + 17, thinkers + 40, thinkers + 300,
			 (thinkers + specials) / 2, specials + 6, specials + 30, waypoints + 6})
	{
		FreshStart();
		EXPECT_FALSE(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
		EXPECT_NE(log.find("Bad $$$.sav"), std::string::npos) << cut << ": " << log;
	}
	// The first object record follows the three saved lists and the two empty lists of movers.
	const std::size_t object = thinkers + 4 + 12 + 2;
	ASSERT_EQ(whole[object - 1], 41) << "no mover on this map";
	ASSERT_EQ(whole[object], 0) << "an object record";
	const struct
	{
		std::size_t at;
		std::vector<uint8_t> bytes;
		const char *message;
	} cases[] = {
		{world + 4, {0xFE, 0x7F, 0x01, 0x01}, "Invalid sector number 32766 from server (expected end at "},
		{world + 6, {0xFE, 0x7F, 0x01}, "Invalid line number 32766 from server"},
		{thinkers + 16, {42}, "P_UnarchiveSpecials: Unknown tclass 42 in savegame"},
		{specials + 4, {0xFE, 0xFF, 0x00, 0x00}, "Bad $$$.sav at archive block Specials"},
		{waypoints + 4, {0xFF, 0xFF, 0x00, 0x00}, "More saved waypoints than created!"},
		{object + 1, {0, 0, 0, 0}, "Found mobj with unknown map thing type NULL\n"},
		{object + 1, {4, 0, 0, 0}, "object without its place"}, // a type, neither a map thing nor a place
		{object + 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, "map thing out of range"},
	};
	for (const auto &c : cases)
	{
		Bytes bad = whole;
		std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
		FreshStart();
		EXPECT_FALSE(Load(bad)) << c.message;
		EXPECT_NE(log.find(c.message), std::string::npos) << log;
	}
}

// What the race changed in the map comes back over the map the joining machine loaded, and only that travels.
TEST_F(MidRace, ChangedSectorsLinesAndSidesComeBack)
{
	RunTics(40);
	sector_t &moved = sectors[2];
	moved.floorheight += 24 * FRACUNIT;
	moved.lightlevel = 96;
	moved.floorpic = sectors[0].ceilingpic;
	moved.gravity = FRACUNIT / 2;
	moved.args[3] = 77;
	Taggroup_Remove(tags_sectors, Tag_FGet(&moved.taglist), 2);
	Tag_Add(&moved.taglist, 321);
	Taggroup_Add(tags_sectors, 321, 2);
	line_t &line = lines[5];
	line.flags ^= ML_NOCLIMB;
	line.activation = 0x44;
	side_t &front = sides[line.sidenum[0]];
	front.midtexture = 2;
	front.textureoffset = 5 * FRACUNIT;
	// What map scripts change too: the line's blending and the side's row offset.
	line.alpha = FRACUNIT / 3;
	line.blendmode = 4;
	front.rowoffset = -3 * FRACUNIT;
	const Bytes saved = Save();
	const std::size_t world = FindCode(saved, netsave::ARCHIVEBLOCK_WORLD);
	ASSERT_NE(world, std::string::npos);
	EXPECT_EQ(saved[world + 4] | saved[world + 5] << 8, 2) << "the first record is the changed sector's";

	FreshStart();
	ASSERT_EQ(sectors[2].floorheight, spawnsectors[2].floorheight) << "the fresh map as loaded";
	ASSERT_TRUE(Load(saved)) << log;
	EXPECT_EQ(sectors[2].floorheight, spawnsectors[2].floorheight + 24 * FRACUNIT);
	EXPECT_EQ(sectors[2].lightlevel, 96);
	EXPECT_EQ(sectors[2].floorpic, sectors[0].ceilingpic);
	EXPECT_EQ(sectors[2].gravity, FRACUNIT / 2);
	EXPECT_EQ(sectors[2].args[3], 77);
	EXPECT_TRUE(Tag_Find(&sectors[2].taglist, 321));
	EXPECT_EQ(Tag_Iterate_Sectors(321, 0), 2) << "the tag group knows the sector";
	EXPECT_NE(lines[5].flags & ML_NOCLIMB, spawnlines[5].flags & ML_NOCLIMB);
	EXPECT_EQ(lines[5].activation, 0x44u);
	EXPECT_EQ(sides[lines[5].sidenum[0]].midtexture, 2);
	EXPECT_EQ(sides[lines[5].sidenum[0]].textureoffset, 5 * FRACUNIT);
	EXPECT_EQ(lines[5].alpha, FRACUNIT / 3);
	EXPECT_EQ(lines[5].blendmode, 4);
	EXPECT_EQ(sides[lines[5].sidenum[0]].rowoffset, -3 * FRACUNIT);
	EXPECT_EQ(Save(), saved);
}

// The fixture builder's level with what MAP01 lacks: a 3D floor in room 0, a
// floor that a mover raises in room 2 and a polyobject in room 3.
class FixtureLevelRace : public MidRace
{
protected:
	static constexpr int16_t kMoverTag = yrvo::fixtures::kFeatureFloorTag;

	void LoadArchives() override
	{
		StartWith(yrvo::fixtures::FeatureLevel());
		ASSERT_NE(nummapheaders, 0) << log;
	}
};

// The level changed as a race changes it: a floor moving, a texture changed,
// the 3D floor faded, the polyobject turning, an object spawned and one of the
// map's removed. Saved, read into a fresh start of the level and saved again,
// it gives the same bytes, and both worlds run on the same.
TEST_F(FixtureLevelRace, AFixtureLevelWithA3DFloorAndAPolyobjectComesBackBitEqual)
{
	ASSERT_NE(sectors[0].ffloors, nullptr) << "the 3D floor " << log;
	ASSERT_EQ(numPolyObjects, 1) << log;
	RunTics(20);
	EV_DoMoveFloorByDistance(kMoverTag, 48 * FRACUNIT, FRACUNIT, false);
	ASSERT_NE(sectors[2].floordata, nullptr) << "the floor mover";
	ASSERT_TRUE(EV_DoPolyObjRotate(1, 1, 4, 360, 0));
	sides[lines[4 * 2].sidenum[0]].midtexture = 1;
	sectors[0].ffloors->alpha = 128;
	sectors[0].ffloors->fofflags &= ~FOF_SOLID;
	P_SpawnMobj(2 * 160 * FRACUNIT + 64 * FRACUNIT, 100 * FRACUNIT, 0, MT_RING);
	mobj_t *mapring = nullptr;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ] && !mapring; th = th->next)
		if (mobj_t *mo = reinterpret_cast<mobj_t *>(th); th->function != P_RemoveThinkerDelayed && mo->type == MT_RING)
			mapring = mo->spawnpoint ? mo : nullptr;
	ASSERT_NE(mapring, nullptr) << "the map's rings";
	P_RemoveMobj(mapring);
	RunTics(15);
	ASSERT_GT(sectors[2].floorheight, 0) << "the floor moves";
	ASSERT_NE(PolyObjects[0].angle, 0u) << "the polyobject turns";
	ASSERT_EQ(mapring->thinker.function, P_RemoveThinkerDelayed);
	const Bytes saved = Save();
	ASSERT_FALSE(saved.empty());
	const std::size_t interpolators = levelinterpolators_len;
	ASSERT_GE(interpolators, 2u) << "the floor's and the polyobject's";
	RunTics(60);
	const yrvo::test::TraceFrame server = WorldWords();
	const binangle_t turned = PolyObjects[0].angle;

	FreshStart();
	ASSERT_EQ(sectors[2].floorheight, 0) << "the fresh start's map as loaded";
	ASSERT_NE(sectors[0].ffloors->alpha, 128);
	ASSERT_TRUE(Load(saved)) << log;
	EXPECT_EQ(Save(), saved);
	EXPECT_EQ(levelinterpolators_len, interpolators) << "the movers are drawn between tics as on the server";
	EXPECT_EQ(sectors[0].ffloors->alpha, 128);
	EXPECT_EQ(sectors[0].ffloors->fofflags & FOF_SOLID, 0u);
	EXPECT_EQ(sides[lines[4 * 2].sidenum[0]].midtexture, 1);
	RunTics(60);
	EXPECT_EQ(PolyObjects[0].angle, turned) << "the polyobject turned on the same";
	EXPECT_EQ(FirstDifference(server, WorldWords()), "");
}

// Each interpolator as what it follows and which kind of thinker owns it, in
// a fixed order (the save reads the movers back in its own order).
std::vector<std::string> InterpolatorsOfTheLevel()
{
	std::vector<std::string> all;
	for (std::size_t i = 0; i < levelinterpolators_len; i++)
	{
		const levelinterp_t &in = levelinterpolators[i];
		std::string owner = "none";
		for (const netsave::thinkerkind_t &kind : netsave::SpecialKinds())
			if (in.thinker && in.thinker->function == kind.function)
				owner = std::to_string(kind.code);
		std::string what;
		switch (in.type)
		{
		case LVLINTERP_SectorPlane:
			what = (in.sectorplane.ceiling ? "ceiling of sector " : "floor of sector ") +
				std::to_string(in.sectorplane.sector - sectors);
			break;
		case LVLINTERP_SectorScroll: what = "flat of sector " + std::to_string(in.sectorscroll.sector - sectors); break;
		case LVLINTERP_SideScroll: what = "side " + std::to_string(in.sidescroll.side - sides); break;
		case LVLINTERP_Polyobj: what = "polyobject " + std::to_string(in.polyobj.polyobj->id); break;
		case LVLINTERP_DynSlope: what = "slope"; break;
		}
		all.push_back(what + " (kind " + owner + ")");
	}
	std::sort(all.begin(), all.end());
	return all;
}

// Each mover the fixture level can start, begun as a script or a special
// begins it, saved after two tics and read into a fresh start: the joining
// machine draws between tics exactly what the server draws.
TEST_F(FixtureLevelRace, EachMoverReadFromTheSaveIsDrawnBetweenTicsAsItsStartDrawsIt)
{
	const auto control = [] { return sectors[0].ffloors->master->frontsector; };
	const struct
	{
		const char *mover;
		std::function<void()> start;
		bool moves; // whether its start follows anything between tics
	} cases[] = {
		{"ceiling", [] { EV_DoMoveCeilingByDistance(kMoverTag, 32 * FRACUNIT, FRACUNIT, false); }, true},
		{"crusher", [] { EV_DoCrushCeilingOnce(kMoverTag, FRACUNIT); }, true},
		{"floor", [] { EV_DoMoveFloorByDistance(kMoverTag, 48 * FRACUNIT, FRACUNIT, false); }, true},
		{"elevator", [] { EV_DoContinuousElevator(kMoverTag, FRACUNIT, 0, 35, true); }, true},
		{"continuous fall", [] { EV_DoContinuousFall(&sectors[2], nullptr, FRACUNIT, false); }, true},
		{"bouncing 3D floor", [&] { EV_BounceSector(control(), -8 * FRACUNIT, sectors[0].ffloors->master); }, true},
		{"crumbling 3D floor", [&] { EV_StartCrumble(control(), sectors[0].ffloors, false, nullptr, 255, false); },
			true},
		{"polyobject turning", [] { EV_DoPolyObjRotate(1, 1, 4, 360, 0); }, true},
		{"polyobject moving", [] { EV_DoPolyObjMove(1, 64 * FRACUNIT, FRACUNIT, 0, false); }, true},
		{"sliding door", [] { EV_DoPolyDoor(1, POLY_DOOR_SLIDE, FRACUNIT, 0, 32 * FRACUNIT, 35); }, true},
		{"swinging door", [] { EV_DoPolyDoor(1, POLY_DOOR_SWING, 8, 0, 90, 35); }, true},
		{"displaced polyobject", [] { EV_DoPolyObjDisplace(1, &sectors[2], FRACUNIT, FRACUNIT); }, true},
		{"polyobject turned by a plane", [] { EV_DoPolyObjRotDisplace(1, &sectors[2], FRACUNIT, 0); }, true},
		{"waving flag", [] { EV_DoPolyObjFlag(1, 8, 0, 16); }, true},
		{"fading polyobject", [] { EV_DoPolyObjFade(1, 5, false, false, true, 20); }, false},
		{"scrolling wall",
			[] {
				lines[0].special = 500; // its front side, 8 units a tic
				lines[0].args[0] = 0;
				lines[0].args[1] = 8;
				P_SpawnScrollers();
			},
			true},
		{"scrolling floor and ceiling",
			[] {
				lines[0].args[1] = 2; // both planes, their textures and what stands on them
				lines[0].args[2] = 0;
				P_SpawnPlaneScroller(&lines[0], FRACUNIT, FRACUNIT / 2, -1, 2, false, false);
			},
			true},
		{"plane displacement",
			[] {
				lines[0].args[0] = kMoverTag; // room 2 follows the floor of the line's front sector
				lines[0].args[1] = 0;
				lines[0].args[2] = 8;
				P_SpawnPlaneDisplacement(&lines[0]);
			},
			true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.mover);
		FreshStart();
		ASSERT_FALSE(HasFatalFailure());
		const std::size_t before = levelinterpolators_len;
		c.start();
		RunTics(2);
		const std::vector<std::string> server = InterpolatorsOfTheLevel();
		EXPECT_EQ(levelinterpolators_len > before, c.moves) << "the mover started";
		const Bytes saved = Save();
		ASSERT_FALSE(saved.empty());
		FreshStart();
		ASSERT_TRUE(Load(saved)) << log;
		EXPECT_EQ(InterpolatorsOfTheLevel(), server);
	}
}

TEST_F(MidRace, ALevelJustStartedTakesTheMinimalForms)
{
	const Bytes saved = Save();
	const std::size_t world = FindCode(saved, netsave::ARCHIVEBLOCK_WORLD);
	ASSERT_NE(world, std::string::npos);
	EXPECT_EQ(LittleU32(&saved[world + 4]), 0xFFFFFFFFu) << "no sector, no line";
	EXPECT_EQ(LittleU32(&saved[world + 8]), netsave::ARCHIVEBLOCK_POBJS);

	// An object standing where its map thing put it, at its type's and state's bases: the kind, the first word
	// (its map thing alone), z, floorz, ceilingz, the map thing's index and the object's number.
	mapthing_t &thing = mapthings[0];
	mobj_t *still = P_SpawnMobj(thing.x * FRACUNIT, thing.y * FRACUNIT, 0, MT_FIRSTFREESLOT);
	ASSERT_NE(still, nullptr);
	mobjinfo_t &row = mobjinfo[MT_FIRSTFREESLOT];
	row.doomednum = thing.type;
	still->spawnpoint = &thing;
	row.spawnhealth = still->health;
	still->angle = still->pitch = still->roll = 0;
	still->watertop = still->waterbottom = 0; // out of the water as the record's base has it
	thing.angle = thing.pitch = thing.roll = 0;
	const std::size_t alone = Save().size();
	EXPECT_EQ(alone, saved.size() + 23) << "an unchanged object's record";
	row.doomednum = -1;
	row.spawnhealth = 0;
}
} // namespace
} // namespace unity_net_p_saveg_level_test
