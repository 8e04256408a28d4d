// Helpers for tests of the level specials: a row of square rooms loaded as map
// text, fake objects and players.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "map_test_util.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

// count rooms 128 units square side by side (room r spans x 256r .. 256r+128);
// room r has sector r, vertices 4r.., lines and sides 4r..4r+3 (one-sided,
// front side facing in), floor 0 and ceiling 128.
inline TextmapWriter Rooms(int count)
{
	TextmapWriter w;
	for (int r = 0; r < count; r++)
	{
		const int x0 = 256 * r;
		const int corners[4][2] = {{x0, 0}, {x0, 128}, {x0 + 128, 128}, {x0 + 128, 0}};
		for (const auto &c : corners)
			w.Block("vertex", {{"x", std::to_string(c[0]) + ".0"}, {"y", std::to_string(c[1]) + ".0"}});
	}
	for (int r = 0; r < count; r++)
		w.Block("sector",
			{{"heightfloor", "0"}, {"heightceiling", "128"}, {"texturefloor", TextmapWriter::Quote("FLOOR1")},
				{"textureceiling", TextmapWriter::Quote("CEIL1")}});
	for (int r = 0; r < count; r++)
		for (int i = 0; i < 4; i++)
			w.Block("linedef",
				{{"v1", std::to_string(4 * r + i)}, {"v2", std::to_string(4 * r + (i + 1) % 4)},
					{"sidefront", std::to_string(4 * r + i)}, {"blocking", "true"}});
	for (int r = 0; r < count; r++)
		for (int i = 0; i < 4; i++)
			w.Block("sidedef", {{"sector", std::to_string(r)}, {"texturemiddle", TextmapWriter::Quote("WALL")}});
	return w;
}

// A live object outside every list, freed with the test.
class FakeObject
{
public:
	FakeObject() : mo_(std::make_unique<mobj_t>())
	{
		mo_->thinker.function = P_MobjThinker;
		mo_->health = 1;
		mo_->height = 32 * FRACUNIT;
		mo_->radius = 16 * FRACUNIT;
		mo_->scale = FRACUNIT;
	}
	mobj_t *get() const { return mo_.get(); }
	mobj_t *operator->() const { return mo_.get(); }
	// Makes the object a live kart that damage can reach (shootable, of the
	// kart's type), as at its spawn.
	void MakeKart()
	{
		mo_->type = MT_PLAYER;
		mo_->info = &mobjinfo[MT_PLAYER];
		mo_->flags = mobjinfo[MT_PLAYER].flags | MF_NOBLOCKMAP;
		mo_->flags2 = 0;
		mo_->health = 1;
		mo_->hitlag = 0;
		if (mo_->player)
		{
			mo_->player->playerstate = PST_LIVE;
			mo_->player->flashing = 0;
		}
	}
	// Marks the object removed, as the list walk would see it.
	void Remove() { mo_->thinker.function = P_RemoveThinkerDelayed; }

	// Places the object in sector (through a subsector of its own) at height z.
	void PlaceIn(sector_t *sector, fixed16_t z)
	{
		subsector_.sector = sector;
		mo_->subsector = &subsector_;
		mo_->z = z;
		mo_->floorz = sector->floorheight;
		mo_->ceilingz = sector->ceilingheight;
	}

private:
	std::unique_ptr<mobj_t> mo_;
	subsector_t subsector_{};
};

// A slot of players in the game, cleared before and after.
class FakePlayer
{
public:
	FakePlayer() : FakePlayer(NextSlot()) {}
	explicit FakePlayer(int slot) : slot_(slot)
	{
		players[slot_] = player_t{};
		players[slot_].fakeskin = 255;
		yrvo::test::JoinPlayer(slot_);
	}
	~FakePlayer()
	{
		players[slot_] = player_t{};
		yrvo::test::RemovePlayer(slot_);
	}
	FakePlayer(const FakePlayer &) = delete;
	FakePlayer &operator=(const FakePlayer &) = delete;

	player_t *get() const { return &players[slot_]; }
	player_t *operator->() const { return get(); }
	void Attach(FakeObject &object)
	{
		players[slot_].mo = object.get();
		object->player = get();
	}

private:
	static int NextSlot()
	{
		for (int i = 0; i < MAXPLAYERS; i++)
			if (!playeringame[i])
				return i;
		return MAXPLAYERS - 1;
	}
	int slot_;
};

// Runs the special thinkers once, as a tic does.
inline void RunSpecialThinkers()
{
	P_RunThinkerList(THINK_MAIN);
}

// Live thinkers of a list.
inline int CountThinkers(int list)
{
	int count = 0;
	for (thinker_t *th = thlist[list].next; th != &thlist[list]; th = th->next)
		if (th->function != P_RemoveThinkerDelayed)
			count++;
	return count;
}

// A level of rooms around each test, with the game-logic debug lines on.
class SpecialsTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		cht_debug = DBG_GAMELOGIC;
	}

	// Loads the map, lists each sector's lines and builds the tag groups.
	void LoadRooms(const TextmapWriter &map)
	{
		ASSERT_TRUE(Load(map)) << log;
		P_LinkMapData();
		Taglist_InitGlobalTables();
	}

	// Runs a special for an activator; the debug output lands in log.
	bool Run(int16_t special, std::vector<int32_t> arguments, activator_t *activator = nullptr,
		std::vector<const char *> texts = {})
	{
		int32_t args[NUM_SCRIPT_ARGS] = {};
		char *stringargs[NUM_SCRIPT_STRINGARGS] = {};
		for (std::size_t i = 0; i < arguments.size() && i < NUM_SCRIPT_ARGS; i++)
			args[i] = arguments[i];
		for (std::size_t i = 0; i < texts.size() && i < NUM_SCRIPT_STRINGARGS; i++)
			stringargs[i] = const_cast<char *>(texts[i]);
		testing::internal::CaptureStderr();
		const bool result = P_ProcessSpecial(activator, special, args, stringargs);
		log = testing::internal::GetCapturedStderr();
		return result;
	}

	// An activator for line (its front sector), with no object.
	static activator_t LineActivator(line_t *line)
	{
		activator_t a{};
		a.line = line;
		a.sector = line ? line->frontsector : nullptr;
		return a;
	}

	static bool Logged(const std::string &log, const std::string &text) { return log.find(text) != std::string::npos; }
};
