// Breakable boxes: a crate or ice block built of a body and five faces,
// broken by a touch into squashed pieces and debris, blinking out; a didud
// crate only breaks under a sneaker or a punt and crushes what it traps.
#include <gtest/gtest.h>

#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "render/r_things.h"

namespace unity_objects_k_obj_crate_test
{

class Boxes : public BehaviourTest
{
protected:
	static mobj_t *Box(mobjtype_t type, int x = 256, int z = 0, int32_t didud = 0)
	{
		mobj_t *box = P_SpawnMobj(x * U, 64 * U, z * U, type);
		box->args[0] = didud;
		Obj_TryCrateInit(box);
		return box;
	}
	static std::vector<mobj_t *> Faces(mobj_t *box)
	{
		std::vector<mobj_t *> faces;
		for (mobj_t *face = box->hnext; face; face = face->hnext)
			faces.push_back(face);
		return faces;
	}
};

// Each kind's pictures: the body and top as floor pictures, four paper sides round it, its debris and sound; a box
// stands 128 units tall.
TEST_F(Boxes, EachKindBuildsItsBodyAndFaces)
{
	struct row
	{
		mobjtype_t type;
		int32_t didud;
		uint32_t body, top, side;
		int32_t debris, sound;
	};
	const row rows[] = {{MT_VORN_CRATE, 0, 3, 2, 0, S_VORN_CRATE_DEBRIS, sfx_cratew},
		{MT_VORN_CRATE, 1, 11, 10, 8, S_VORN_CRATE_DEBRIS_DIDUD, sfx_cratem},
		{MT_ICECAPBLOCK, 0, 6, 6, 0, S_ICECAPBLOCK_DEBRIS, sfx_v3u82}};
	for (const row &r : rows)
	{
		mobj_t *box = Box(r.type, 256, 0, r.didud);
		EXPECT_EQ(Obj_VornCrateIsDidud(box), r.didud != 0);
		EXPECT_EQ(box->height, 128 * U) << r.type;
		EXPECT_EQ(box->frame & FF_FRAMEMASK, r.body) << r.type;
		EXPECT_NE(box->frame & FF_FLOORSPRITE, 0u) << r.type;
		EXPECT_EQ(box->extravalue1, r.debris) << r.type;
		EXPECT_EQ(box->extravalue2, r.sound) << r.type;
		const std::vector<mobj_t *> faces = Faces(box);
		ASSERT_EQ(faces.size(), 5u) << r.type;
		EXPECT_EQ(faces[0]->frame & FF_FRAMEMASK, r.top) << r.type;
		EXPECT_EQ(faces[0]->sprzoff, box->height) << r.type;
		const binangle_t angles[] = {ANGLE_270, 0, ANGLE_90, ANGLE_180};
		for (int i = 1; i < 5; i++)
		{
			EXPECT_EQ(faces[i]->frame & FF_FRAMEMASK, r.side) << r.type;
			EXPECT_NE(faces[i]->frame & FF_PAPERSPRITE, 0u) << r.type;
			EXPECT_EQ(faces[i]->angle, angles[i - 1]) << r.type;
			EXPECT_EQ(faces[i]->owner, box) << r.type;
		}
		P_RemoveMobj(box);
		for (mobj_t *face : faces)
		{
			Obj_BoxSideThink(face);
			EXPECT_TRUE(P_MobjWasRemoved(face)) << "a face goes with its box";
		}
	}
}

// A touch breaks a box: squashed, six pieces of debris with the break sound, blinking for ten tics, then gone; a
// second touch while it breaks does nothing. A didud crate bounces a kart off unless it holds a sneaker.
TEST_F(Boxes, ATouchBreaksABoxOnlyASneakerBreaksADidudOne)
{
	struct row
	{
		const char *name;
		int32_t didud;
		uint16_t sneaker;
		bool breaks;
	};
	const row rows[] = {{"crate", 0, 0, true}, {"didud crate", 1, 0, false}, {"didud crate, sneaker", 1, 20, true}};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		mobj_t *box = Box(MT_VORN_CRATE, 256, 0, r.didud);
		player_t *kart = AddPlayer(slot++, 200, 64);
		kart->sneakertimer = r.sneaker;
		kart->mo->momx = 10 * U;
		const std::size_t debris = OfType(MT_BOX_DEBRIS).size();
		const int sounds = Played(r.didud ? sfx_cratem : sfx_cratew);
		InMap([&] { Obj_TryCrateTouch(box, kart->mo); });
		EXPECT_EQ(box->fuse, r.breaks ? 10 : 0) << r.name;
		EXPECT_EQ(OfType(MT_BOX_DEBRIS).size() - debris, r.breaks ? 6u : 0u) << r.name;
		EXPECT_EQ(Played(r.didud ? sfx_cratem : sfx_cratew) - sounds, r.breaks ? 1 : 0) << r.name;
		if (!r.breaks)
		{
			EXPECT_LE(kart->mo->momx, 0) << r.name << ": bounced off";
			continue;
		}
		EXPECT_EQ(box->spritexscale, 52428) << r.name;
		EXPECT_EQ(Faces(box)[1]->spriteyscale, 78643) << r.name;
		EXPECT_FALSE(Obj_TryCrateDamage(box, kart->mo)) << r.name << ": already breaking";
		for (int tic = 0; tic < 9; tic++)
			ASSERT_TRUE(Obj_TryCrateThink(box)) << tic;
		EXPECT_FALSE(Obj_TryCrateThink(box)) << r.name;
		EXPECT_TRUE(P_MobjWasRemoved(box)) << r.name;
	}
}

// Breaking the bottom box of a stack lets every box on it fall, whatever else shares their blockmap cell.
TEST_F(Boxes, BreakingTheBottomBoxLetsTheStackFall)
{
	mobj_t *bottom = Box(MT_ICECAPBLOCK, 256, 0);
	mobj_t *middle = Box(MT_ICECAPBLOCK, 256, 128);
	mobj_t *top = Box(MT_ICECAPBLOCK, 256, 256);
	mobj_t *bystander = P_SpawnMobj(256 * U, 64 * U, 384 * U, MT_RANDOMITEM);
	for (mobj_t *box : {middle, top})
		box->eflags |= MFE_ONGROUND;
	bystander->eflags |= MFE_ONGROUND;
	player_t *kart = AddPlayer(0, 200, 64);
	kart->sneakertimer = 10;
	EXPECT_TRUE(InMap([&] { return Obj_TryCrateDamage(bottom, kart->mo); }));
	EXPECT_EQ(middle->eflags & MFE_ONGROUND, 0);
	EXPECT_EQ(top->eflags & MFE_ONGROUND, 0);
	EXPECT_NE(bystander->eflags & MFE_ONGROUND, 0) << "only boxes lose their footing";
}

// A didud crate moving down crushes a kart that fills the gap under it; one standing still, or a kart outside its
// square, is spared.
TEST_F(Boxes, AMovingDidudCrateCrushesWhatItTraps)
{
	struct row
	{
		const char *name;
		fixed16_t momz;
		int dx;
		bool crushed;
	};
	const row rows[] = {{"falling onto it", -4 * U, 0, true}, {"still", 0, 0, false},
		{"beside it", -4 * U, 100, false}};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		player_t *kart = AddPlayer(slot++, 256 + r.dx, 64);
		mobj_t *crate = Box(MT_VORN_CRATE, 256, 40, 1);
		crate->momz = r.momz;
		kart->mo->floorz = 0;
		const fixed16_t before = kart->mo->health;
		const bool broke = InMap([&] { return Obj_TryCrateDamage(crate, kart->mo); });
		EXPECT_FALSE(broke) << r.name;
		EXPECT_EQ(crate->fuse, 0) << r.name;
		EXPECT_EQ(kart->mo->health < before || kart->spinouttimer || kart->tumblebounces || P_PlayerInPain(kart),
			r.crushed)
			<< r.name;
		P_RemoveMobj(crate);
	}
}

} // namespace unity_objects_k_obj_crate_test
