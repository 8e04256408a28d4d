// The versus boss: a machine with a glass dome and one eye behind generators and shield plates, lobbing rings of
// blobs at the player it watches; once the generators are down its dome breaks and it chases round the arena on a
// spinning beater, slamming down between chases, until it falls apart and the round ends.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/versus/vs_arena.h"
#include "objects/versus/vs_boss.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_target.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_boss.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr randclass_t kLookStream = 3, kBlastStream = 19, kArenaStream = 22;
constexpr uint16_t kWhite = 1, kKetchup = 27, kEmerald = 61, kRidu = 68;
constexpr int32_t kGlassPanels = 8, kShieldPlates = 8;
constexpr int32_t kDontRoll = 8; // the overlay keeps its own roll
// 22.5 degrees, the most the boss turns in one tic.
constexpr binangle_t kMaxTurn = ANGLE_45 / 2;
constexpr const char *kTitle = "Zidid Ade", *kSubtitle = "Here to serve";
constexpr const char *kEncoreTitle = "Mean Zidid Ade", *kEncoreSubtitle = "Promoted to assistant manager";

// The phase lives in the boss's movedir, and movecount is its timer. Waiting, lobbing, pause and
// fan repeat until damage starts kShattering, which leads through kFlung to descending, chasing
// and slam, and back to descending. Death leads to kDying and then kFallingApart. The order of the
// numbers matters, since FollowTarget compares with kFan and Phase checks the range.
enum phase_t : int32_t
{
	kWaiting = 0,
	kLobbing = 1,
	kPause = 2,
	kFan = 3,
	kShattering = 4,
	kFlung = 5,
	kDescending = 6,
	kChasing = 7,
	kSlam = 8,
	kDying = 9,
	kFallingApart = 10,
};

binangle_t Degrees(int32_t degrees)
{
	return FixedAngle(degrees * FRACUNIT);
}

binangle_t RandomDegree(randclass_t stream)
{
	return Degrees(P_RandomRange(stream, 0, 359));
}

bool Coin(randclass_t stream)
{
	return P_RandomKey(stream, 2) == 0;
}

// A random whole height below span (16.16), 0 when span is under a unit.
fixed16_t RandomHeight(fixed16_t span, randclass_t stream)
{
	const int32_t units = span / FRACUNIT;
	return units >= 1 ? P_RandomKey(stream, units) * FRACUNIT : 0;
}

uint16_t FightColor()
{
	return encoremode ? kRidu : kKetchup;
}

mobjtype_t DustType()
{
	return encoremode ? MT_BLENDEYE_BLUBBO_DUST : MT_BLENDEYE_BLUBBO_DUST_COFFEE;
}

int32_t Phase(const mobj_t *boss)
{
	// A movedir outside the known phases counts as waiting.
	return boss->movedir >= kLobbing && boss->movedir <= kFallingApart ? boss->movedir : kWaiting;
}

bool Falling(const mobj_t *mo)
{
	return P_MobjFlip(mo) * mo->momz < 0;
}

mobj_t *Valid(mobj_t *mo)
{
	return Gone(mo) ? nullptr : mo;
}

mobj_t *Beater(const mobj_t *eye)
{
	// The beater hangs on the eye's hprev, which is empty until SpawnBeater has run, so callers
	// must allow for null.
	return Gone(eye) ? nullptr : Valid(eye->hprev);
}

// The flame overlay takes the generators' place once the dome is gone.
mobj_t *Flame(const mobj_t *boss)
{
	// The boss's hprev first heads the chain of generators and later holds the flame, so the type
	// has to be checked.
	mobj_t *flame = Valid(boss->hprev);
	return flame && flame->type == MT_OVERLAY ? flame : nullptr;
}

std::vector<mobj_t *> Glass(mobj_t *boss)
{
	// Returns a list made beforehand, so a caller can kill panels while it walks them. An entry
	// may be gone by the time it is reached.
	return behave::ChainLinks(boss->hnext, &mobj_t::hnext);
}

std::vector<mobj_t *> Generators(mobj_t *boss)
{
	std::vector<mobj_t *> found;
	for (mobj_t *link : behave::ChainLinks(boss->hprev, &mobj_t::hprev))
		if (link->type == MT_BLENDEYE_GENERATOR)
			found.push_back(link);
	return found;
}

void SetState(mobj_t *mo, int32_t state)
{
	if (mo && !Gone(mo))
		P_SetMobjState(mo, state);
}

bool HasTarget(const mobj_t *boss)
{
	const mobj_t *target = boss->target;
	return !Gone(target) && target->player && target->player->respawn.state == RESPAWNST_NONE && target->health >= 1;
}

void FaceTarget(mobj_t *boss)
{
	if (HasTarget(boss))
		boss->angle = R_PointToAngle2(boss->x, boss->y, boss->target->x, boss->target->y);
}

bool IsPlaying(int32_t i)
{
	return playeringame[i] && !players[i].spectator;
}

// ------------------------------------------------------------------ set-up

void SpawnGlass(mobj_t *boss)
{
	mobj_t *last = nullptr;
	for (int32_t k = 0; k < kGlassPanels; k++)
	{
		const binangle_t at = boss->angle + static_cast<binangle_t>(k) * ANGLE_45;
		mobj_t *panel = P_SpawnMobjFromMobj(boss, FixedMul(39 * FRACUNIT, Cos(at)), FixedMul(39 * FRACUNIT, Sin(at)),
			44 * FRACUNIT, MT_BLENDEYE_GLASS);
		if (Gone(panel))
			continue;
		// The panels stand 45 degrees apart, and a quarter turn from the outward direction lays
		// each along the dome.
		panel->angle = at - ANGLE_90;
		// The first panel hangs on the boss and the others on the one before. A failed spawn is
		// skipped without advancing last, so the chain has no gap.
		P_SetTarget2(last ? &last->hnext : &boss->hnext, panel);
		last = panel;
	}
}

int32_t SpawnGenerators(mobj_t *boss)
{
	const int32_t count = encoremode ? 4 : 3;
	binangle_t at = boss->angle + ANGLE_45;
	mobj_t *last = nullptr;
	int32_t spawned = 0;
	for (int32_t i = 0; i < count; i++)
	{
		// Three generators stand at 45 and -45 degrees from the front and, after a step of 135,
		// straight behind at 180. Four stand at 45, -45, -135 and -225.
		if (i > 0)
			at -= (count == 3 && i == 2) ? ANGLE_90 + ANGLE_45 : ANGLE_90;
		mobj_t *gen = P_SpawnMobjFromMobj(boss, FixedMul(62 * FRACUNIT, Cos(at)), FixedMul(62 * FRACUNIT, Sin(at)), 0,
			MT_BLENDEYE_GENERATOR);
		if (Gone(gen))
			continue;
		gen->destscale = 3 * boss->scale / 4;
		P_SetScale(gen, gen->destscale);
		gen->momz = -512 * FRACUNIT; // down on the floor at once
		gen->angle = at - ANGLE_90;
		P_SetTarget2(&gen->tracer, boss);
		P_SetTarget2(last ? &last->hprev : &boss->hprev, gen);
		last = gen;
		spawned++;
	}
	// Counts those that really spawned, because VS_BlendEye_Init adds this number to the boss's
	// health.
	return spawned;
}

int32_t ShieldState(int32_t k)
{
	// Plate 0 is in front and invisible, so the ring looks open there; plates 1 and 7 are the
	// edges of that gap.
	switch (k)
	{
	case 0: return S_INVISIBLE;
	case 1: return S_BLENDEYE_SHIELD_R;
	case kShieldPlates - 1: return S_BLENDEYE_SHIELD_L;
	default: return S_BLENDEYE_SHIELD;
	}
}

void SpawnShields(mobj_t *boss, mobj_t *eye)
{
	mobj_t *last = nullptr;
	for (int32_t k = 0; k < kShieldPlates; k++)
	{
		mobj_t *plate = P_SpawnMobjFromMobj(boss, 0, 0, 0, MT_BLENDEYE_SHIELD);
		if (Gone(plate))
			continue;
		// cvmem keeps the plate's place in the ring for BustShields, and movedir its angle from
		// the front for FollowTarget.
		plate->cvmem = k;
		plate->movedir = static_cast<int32_t>(static_cast<binangle_t>(k) * ANGLE_45);
		plate->angle = boss->angle + static_cast<binangle_t>(k) * ANGLE_45 - ANGLE_90;
		P_SetMobjState(plate, ShieldState(k));
		if (Gone(plate))
			continue;
		P_SetTarget2(last ? &last->hnext : &eye->hnext, plate);
		last = plate;
	}
}

// ------------------------------------------------------------------ shared steps

// Whether the object plays the sound (the audio layer answers; without it, never).
bool Playing(const mobj_t *origin, int32_t sfx)
{
	return behave_hooks.sound_playing && behave_hooks.sound_playing(origin, sfx);
}

void StopSounds(const mobj_t *origin)
{
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(origin);
}

// The fan's sound and its shake. The fan is heard from the boss, so that its two sounds can be told apart from
// everyone else's and stopped.
void RunFan(mobj_t *boss)
{
	// sfx_befan2 starts once neither fan sound is playing, so it follows the sfx_befan1 played at
	// the start of the phase and then repeats.
	if (!Playing(boss, sfx_befan1) && !Playing(boss, sfx_befan2))
		behave::Sound(boss, sfx_befan2);
	boss->rollangle = (leveltime & 1) ? -Degrees(5) : Degrees(5);
}

void ShowFlame(mobj_t *boss, bool show)
{
	mobj_t *flame = Flame(boss);
	if (!flame)
		return;
	// Nothing happens when the flame is already as asked, so the sound plays only when it comes
	// on.
	const bool shown = flame->state == &states[S_BLENDEYE_FLAME];
	if (show == shown)
		return;
	P_SetMobjState(flame, show ? S_BLENDEYE_FLAME : S_INVISIBLE);
	if (show)
		behave::Sound(boss, sfx_v3u4f);
}

void Explode(mobj_t *boss, fixed16_t out)
{
	const binangle_t at = RandomDegree(kBlastStream);
	// The blast's own height is taken off the range first, to keep it from reaching above the
	// boss.
	const fixed16_t up = RandomHeight(boss->info->height - mobjinfo[MT_VELKO3KBOSSEXPLODE].height, kBlastStream);
	P_SpawnMobjFromMobj(boss, FixedMul(out, Cos(at)), FixedMul(out, Sin(at)), up, MT_VELKO3KBOSSEXPLODE);
	behave::Sound(nullptr, sfx_s3kb4);
}

mobj_t *SpawnBlob(mobj_t *boss, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle)
{
	mobj_t *blob = P_SpawnMobjFromMobj(boss, 0, 0, 0, MT_BLENDEYE_BLUBBO);
	if (Gone(blob))
		return nullptr;
	P_SetOrigin(blob, x, y, z);
	if (Gone(blob))
		return nullptr;
	blob->destscale *= 2;
	P_SetScale(blob, blob->destscale);
	blob->angle = angle;
	// Gives 17 to 20.
	blob->movefactor = 17 + P_RandomKey(kArenaStream, 4);
	P_SetTarget2(&blob->tracer, boss);
	return blob;
}

// The six puffs from the beater: falling while the boss comes down, thrown outward when it rises again.
void BeaterDust(mobj_t *boss, const mobj_t *eye, mobj_t *beater, bool falling)
{
	for (int32_t i = 0; i < 6; i++)
	{
		mobj_t *puff = P_SpawnMobjFromMobj(beater, 0, 0, 0, DustType());
		if (Gone(puff))
			continue;
		puff->destscale *= 2;
		P_SetScale(puff, puff->destscale);
		const bool odd = (i & 1) != 0;
		// The eye's cusval is the starting angle here. During the chase the same field counts the
		// blobs left to drop, so it must hold an angle before this runs. The puffs are 30 degrees
		// apart and span 150 degrees.
		const binangle_t at = static_cast<binangle_t>(eye->cusval) + static_cast<binangle_t>(i) * Degrees(30);
		P_InstaThrust(puff, at, beater->radius / (odd ? 2 : 3));
		// While falling, the lift follows the height left above the floor, so the puffs get lower
		// as the boss comes down.
		const fixed16_t lift = falling ? boss->z - boss->floorz : beater->radius;
		puff->momz = lift / (odd ? 3 : 2);
	}
}

// ------------------------------------------------------------------ phases

void Waiting(mobj_t *boss, mobj_t *eye, bool targeted)
{
	if (!targeted)
		return;
	// The timer runs only while there is a target. A wait begun at 52 passes 35 after 17 tics and
	// marks the living generators; the first wait begins at 35 and goes straight to 34.
	boss->movecount--;
	if (boss->movecount == 35)
		for (mobj_t *gen : Generators(boss))
			if (gen->health > 0)
				K_DeclareWeakspot(gen, 1, kEmerald, false);
	if (boss->movecount == 0)
	{
		boss->movedir = kLobbing;
		boss->movecount = 30;
		// Sets up the ring for Lobbing: a random starting angle in the eye's cusval and a radius
		// of 24 units in the boss's cvmem.
		eye->cusval = static_cast<int32_t>(RandomDegree(kArenaStream));
		boss->cvmem = 24 * FRACUNIT;
	}
}

// Six blobs a ring: three with launch delays at 120 degree steps, then three turned round and higher without.
void Lobbing(mobj_t *boss, mobj_t *eye)
{
	// The count runs from 30 to 1, so blobs come at 30, 25, 20, 15, 10 and 5, with k from 6 down
	// to 1. The first three stand at 0, 240 and 120 degrees from the starting angle, and the last
	// three at 180, 60 and 300, which fills the gaps between them.
	if (boss->movecount % 5 == 0)
	{
		const int32_t k = boss->movecount / 5;
		const bool delayed = boss->movecount >= 20;
		binangle_t at = static_cast<binangle_t>(eye->cusval) + static_cast<binangle_t>(k) * Degrees(120);
		if (!delayed)
			at += ANGLE_180;
		const fixed16_t out = FixedMul(boss->cvmem - 2 * FRACUNIT, boss->scale);
		const fixed16_t up = FixedMul(256 * FRACUNIT, boss->scale);
		if (mobj_t *blob = SpawnBlob(boss, boss->x + FixedMul(out, Cos(at)), boss->y + FixedMul(out, Sin(at)),
				boss->z + up, at))
		{
			P_SetObjectMomZ(blob, -10 * FRACUNIT, false);
			blob->cvmem = boss->cvmem - 2 * FRACUNIT;
			blob->flags2 |= MF2_STRONGBOX;
			blob->extravalue1 = boss->z + boss->height - 4 * mapobjectscale + (delayed ? 0 : blob->height);
			// For k of 6, 5 and 4 this gives 105, 70 and 35, one step of 35 apart.
			if (delayed)
				blob->cusval = 35 * k - 105;
		}
	}
	boss->movecount--;
	if (boss->movecount <= 0)
	{
		boss->movedir = kPause;
		boss->movecount = 35;
	}
}

void Pause(mobj_t *boss, mobj_t *eye, bool targeted)
{
	if (!targeted)
		return;
	boss->movecount--;
	if (boss->movecount > 0)
		return;
	boss->movedir = kFan;
	boss->movecount = 140;
	boss->extravalue1 = boss->reactiontime;
	// This flag is up while the fan runs. Each way out of the fan or the chase has to clear it:
	// the fan's end, a return to descending, the slam, the start of shattering and death.
	boss->flags2 |= MF2_AMBUSH;
	behave::Sound(boss, sfx_befan1);
	SetState(eye, eye->info->raisestate);
}

void Fan(mobj_t *boss, mobj_t *eye)
{
	RunFan(boss);
	boss->movecount--;
	if (boss->movecount > 0)
		return;
	// RunFan leaves the boss tilted by 5 degrees, so the roll is put back to level.
	boss->rollangle = 0;
	boss->movedir = kWaiting;
	boss->movecount = 52;
	boss->flags2 &= ~MF2_AMBUSH;
	SetState(eye, eye->info->spawnstate);
}

void BustShields(mobj_t *eye)
{
	// The plates are listed first and then cut loose from the eye, so they are no longer reached
	// through its chain.
	std::vector<mobj_t *> plates = behave::ChainLinks(eye->hnext, &mobj_t::hnext);
	P_SetTarget2(&eye->hnext, static_cast<mobj_t *>(nullptr));
	bool lastbusted = false;
	for (mobj_t *plate : plates)
	{
		if (Gone(plate))
			continue;
		// Plates 1 and 7 always break and plate 0 just stops blocking. A middle plate breaks on a
		// coin toss, but not right after a broken one, so plate 2 stays whole because plate 1 has
		// just gone.
		bool busted = true;
		if (plate->cvmem == kShieldPlates - 1)
			P_SetMobjState(plate, S_BLENDEYE_SHIELD_BUSTED_L);
		else if (plate->cvmem == 1)
			P_SetMobjState(plate, S_BLENDEYE_SHIELD_BUSTED_R);
		else if (plate->cvmem == 0)
		{
			plate->flags |= MF_NOCLIPTHING;
			busted = false;
		}
		else if (!lastbusted && Coin(kLookStream))
		{
			P_SetMobjState(plate, S_BLENDEYE_SHIELD_BUSTED);
			if (!Gone(plate) && Coin(kLookStream))
				plate->frame++;
		}
		else
			busted = false;
		lastbusted = busted;
	}
}

// The dome breaks: the glass and shields go, a blast flashes every screen, the boss is flung up.
void Break(mobj_t *boss, mobj_t *eye)
{
	boss->rollangle = 0;
	boss->movedir = kFlung;
	for (mobj_t *panel : Glass(boss))
		if (!Gone(panel) && panel->health > 0)
			P_KillMobj(panel, boss, boss, 0);
	behave::Sound(nullptr, sfx_shattr);
	if (Gone(boss))
		return;
	BustShields(eye);
	eye->renderflags |= RF_DONTDRAW;
	// Gravity is needed for the throw below to turn into a fall, which Flung waits for; Flung
	// switches it off again.
	boss->flags &= ~MF_NOGRAVITY;
	boss->flags2 |= MF2_FRET;
	if (mobj_t *boom = P_SpawnMobjFromMobj(boss, 0, 0, 0, MT_VTRAXBOOM); !Gone(boom))
	{
		boom->extravalue1 = 2;
		P_SetScale(boom, boss->scale / 3);
		boom->destscale = mapobjectscale;
		K_SpawnMineExplosion(boom, FightColor(), 0);
	}
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (IsPlaying(i))
			P_FlashPal(&players[i], 1, 1);
	behave::Sound(nullptr, sfx_v3u4e);

	VS_BlendEye_MurderBlubbos(boss);
	if (Gone(boss))
		return;
	// The speed is set before the state change, and the boss is checked after each call that could
	// remove it.
	boss->momz = P_MobjFlip(boss) * 12 * boss->scale;
	P_SetMobjState(boss, boss->info->raisestate);
	if (Gone(boss))
		return;
	// The height below which Flung catches the falling boss.
	boss->extravalue1 = boss->reactiontime;
	FaceTarget(boss);
	// Not a timer here but a side, 1 or -1: the boss is thrown to that side of its facing, and
	// Flung spins it the same way.
	boss->movecount = Coin(kArenaStream) ? 1 : -1;
	P_InstaThrust(boss, boss->angle + static_cast<binangle_t>(boss->movecount) * ANGLE_90, 4 * boss->scale);
}

void Shattering(mobj_t *boss, mobj_t *eye)
{
	boss->movecount--;
	if (boss->movecount <= 0)
	{
		Break(boss, eye);
		return;
	}
	const bool shake = boss->movecount % 3 == 0;
	if (shake)
		Explode(boss, 56 * FRACUNIT);
	for (mobj_t *panel : Glass(boss))
		SetState(panel, shake ? panel->info->painstate : panel->info->spawnstate);
	// The shaking tics are the multiples of 3, and the tilt changes side at each: 69 gives 34 % 3
	// = 1 and a positive roll, 66 gives 33 % 3 = 0 and a negative one.
	if (!shake)
		boss->rollangle = 0;
	else
		boss->rollangle = ((boss->movecount / 2) % 3 == 0) ? -Degrees(5) : Degrees(5);
}

void Flung(mobj_t *boss, mobj_t *eye)
{
	boss->rollangle += static_cast<binangle_t>(boss->movecount) * Degrees(20);
	// Being below the height isn't enough, as the boss passes it on the way up too; it must also
	// be falling.
	if (!Falling(boss) || boss->z >= boss->extravalue1)
		return;
	boss->movedir = kDescending;
	// Starting at -17 makes the first descent longer: the beater comes after 28 tics, where a
	// descent begun at 0 reaches that count after 11.
	boss->movecount = -17;
	boss->flags &= ~MF_NOCLIPTHING;
	// The boss hovers from here on, its height set directly by DescendOrChase, so gravity and any
	// leftover speed have to go.
	boss->flags |= MF_SHOOTABLE | MF_NOGRAVITY;
	boss->flags2 &= ~MF2_FRET;
	boss->momx = boss->momy = boss->momz = 0;
	boss->rollangle = 0;
	P_SetMobjState(boss, boss->info->spawnstate);
	if (Gone(boss))
		return;
	eye->renderflags &= ~RF_DONTDRAW;
	FaceTarget(boss);
	if (mobj_t *flame = P_SpawnMobjFromMobj(boss, 0, 0, 0, MT_OVERLAY); !Gone(flame))
	{
		flame->flags |= MF_DONTENCOREMAP;
		flame->threshold = kDontRoll;
		P_SetTarget2(&flame->target, boss);
		P_SetMobjState(flame, S_BLENDEYE_FLAME);
		// The flame takes over the link that headed the generator chain; Flame finds it there from
		// now on. It is checked again because the state change could have removed it.
		P_SetTarget2(&boss->hprev, Valid(flame));
	}
	behave::Sound(boss, sfx_v3u4f);
	boss->cvmem = boss->info->radius + 4 * FRACUNIT;
}

void SpawnBeater(mobj_t *boss, mobj_t *eye)
{
	// Spawned its own height below the boss, so its top meets the boss's underside.
	mobj_t *beater = P_SpawnMobjFromMobj(boss, 0, 0, -mobjinfo[MT_BLENDEYE_BLZBEATER].height, MT_BLENDEYE_BLZBEATER);
	if (Gone(beater))
		return;
	P_SetTarget2(&beater->tracer, boss);
	// On the beater, extravalue1 is the chase speed: Chase raises it and a touch makes it
	// negative.
	beater->extravalue1 = 0;
	P_SetTarget2(&eye->hprev, beater);
	behave::Sound(beater, sfx_cdfm39);
	if (mobj_t *flare = P_SpawnMobjFromMobj(beater, 0, 0, 0, MT_OVERLAY); !Gone(flare))
	{
		flare->threshold = 1;
		P_SetTarget2(&flare->target, beater);
		P_SetMobjState(flare, S_EMERALDFLARE1);
		if (!Gone(flare))
		{
			// At a count of 11 this gives 24 tics, so the flare ends about when the chase can
			// start, at 35.
			flare->fuse = 35 - boss->movecount;
			flare->spritexoffset = -24 * FRACUNIT;
			flare->spriteyoffset = 14 * FRACUNIT;
		}
	}
	const fixed16_t ahead = FRACUNIT;
	mobj_t *flash = P_SpawnMobjFromMobj(eye, FixedMul(ahead, Cos(boss->angle)), FixedMul(ahead, Sin(boss->angle)),
		15 * FRACUNIT, MT_GHOST);
	if (Gone(flash))
		return;
	P_SetMobjState(flash, S_SPIKEDLENS);
	if (Gone(flash))
		return;
	P_SetScale(flash, flash->scale / 2);
	flash->height = 1;
	// The flash grows from half size to four times that over 5 tics, the length of its fuse. The
	// speed depends on the halved scale, so the order of these lines matters.
	flash->destscale = flash->scale * 4;
	flash->scalespeed = (flash->destscale - flash->scale) / 5;
	flash->fuse = 5;
	flash->colorized = 1;
	flash->color = FightColor();
	flash->flags2 |= MF2_BOSSNOTRAP;
}

// Round the arena after the target, faster the further round the ring it is; karts under it are lifted.
void Chase(mobj_t *boss, mobj_t *arena, mobj_t *beater)
{
	const mobj_t *target = boss->target;
	const binangle_t toward = R_PointToAngle2(boss->x, boss->y, target->x, target->y);
	const fixed16_t dist = R_PointToDist2(boss->x, boss->y, target->x, target->y);
	// How far apart boss and target are, seen from the arena's centre; half a turn means they are
	// on opposite sides.
	const binangle_t apart = AngleDelta(R_PointToAngle2(arena->x, arena->y, boss->x, boss->y),
		R_PointToAngle2(arena->x, arena->y, target->x, target->y));
	int64_t limit = 5 * int64_t{boss->scale};
	const bool snap = apart > ANGLE_90;
	// Each degree past 90 adds to the top speed. At 150 degrees apart, the extra 60 give 2 units,
	// or 3 in encore mode.
	if (snap)
		limit += AngleFixed(apart - ANGLE_90) / (encoremode ? 20 : 30);
	// The speed gains half the boss's scale a tic up to the limit. After a touch it starts below
	// zero, so the boss backs away first and then comes on again.
	const int64_t speed = std::min<int64_t>(int64_t{beater->extravalue1} + boss->scale / 2, limit);
	beater->extravalue1 = static_cast<int32_t>(std::clamp<int64_t>(speed, INT32_MIN, INT32_MAX));
	// No longer than the distance left, so the boss doesn't run past its target. A negative speed
	// is kept as it is.
	const fixed16_t step = std::min(dist, beater->extravalue1);
	if (step != 0)
		if (const std::optional<vs_point_t> to = VS_PredictAroundArena(arena, boss, step, toward, boss->radius, snap,
				FRACUNIT))
			P_MoveOrigin(boss, to->x, to->y, boss->z);
	if (Gone(boss))
		return;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		mobj_t *mo = IsPlaying(i) ? players[i].mo : nullptr;
		if (Gone(mo) || mo->health <= 0 || mo->hitlag > 0 || mo->z > boss->z + boss->height)
			continue;
		// The lift is added every tic a kart stays within reach, so it builds up while the boss is
		// over it.
		if (R_PointToDist2(boss->x, boss->y, mo->x, mo->y) <= boss->radius + 4 * mapobjectscale)
			mo->momz += P_MobjFlip(mo) * 4 * mapobjectscale;
	}
}

void DropBlob(mobj_t *boss, mobj_t *eye)
{
	const binangle_t at = RandomDegree(kArenaStream);
	const fixed16_t out = 2 * FRACUNIT;
	mobj_t *blob = SpawnBlob(boss, boss->x + FixedMul(out, Cos(at)), boss->y + FixedMul(out, Sin(at)),
		boss->floorz + FRACUNIT, at);
	if (blob)
	{
		blob->cvmem = 2 * FRACUNIT;
		blob->extravalue1 = boss->floorz;
		// Odd counts get the flag: of 5 blobs or of 6, those dropped at 5, 3 and 1, so three in
		// either mode.
		if (eye->cusval & 1)
			blob->flags2 |= MF2_BOSSNOTRAP;
	}
	eye->cusval--;
}

void BackToDescending(mobj_t *boss, mobj_t *eye, mobj_t *beater)
{
	boss->movedir = kDescending;
	boss->movecount = 0;
	boss->rollangle = 0;
	// Back to the hover height, undoing what the chase had sunk. A count of 0 gives about 35 tics
	// before the next chase.
	boss->extravalue1 = boss->reactiontime;
	boss->flags2 &= ~MF2_AMBUSH;
	SetState(beater, S_BLENDEYE_BLZBEATER);
	SetState(eye, eye->info->spawnstate);
}

// Descending onto the beater, then the spinning chase: one body, the bob and the height shared.
void DescendOrChase(mobj_t *boss, mobj_t *eye, bool targeted)
{
	// At 10 degrees a tic, the bob repeats every 36 tics and reaches 6 scaled units either way.
	const fixed16_t bob = FixedMul(6 * boss->scale, Sin(static_cast<binangle_t>(boss->movecount) * Degrees(10)));
	const int32_t before = boss->movecount++;
	mobj_t *beater = Beater(eye);
	if (boss->movedir == kDescending)
	{
		// Tested for equality, and only without a beater, so it is spawned once on the way down
		// and later descents keep the same one.
		if (!beater && boss->movecount == 11)
			SpawnBeater(boss, eye);
		else if (before >= 34 && targeted)
		{
			boss->movedir = kChasing;
			SetState(eye, eye->info->raisestate);
			SetState(beater, S_BLENDEYE_BLZBEATER_SPIN);
			// From here cusval is the number of blobs left to drop, no longer an angle.
			eye->cusval = encoremode ? 6 : 5;
			behave::Sound(boss, sfx_befan1);
			boss->flags2 |= MF2_AMBUSH;
		}
	}
	else
	{
		// The height sinks a little each tic of the chase, which brings on the slam if no hit
		// sends the boss back up first.
		boss->extravalue1 -= encoremode ? boss->scale / 4 : 2 * boss->scale / 7;
		RunFan(boss);
		mobj_t *arena = Valid(eye->tracer);
		if (!targeted)
			BackToDescending(boss, eye, beater);
		else if (arena && beater)
			Chase(boss, arena, beater);
	}
	if (Gone(boss))
		return;
	// Fetched again, since it may have been spawned or removed in the steps above.
	beater = Beater(eye);

	const fixed16_t rest = boss->extravalue1 - bob;
	// Near or above its height the boss follows the bob exactly. Further below it closes a third
	// of the gap each tic: from 150 with a rest of 300 it goes to 200, then about 233. The margin
	// of 6 equals the bob, so ordinary bobbing isn't smoothed.
	boss->z = boss->z >= boss->extravalue1 - 6 * boss->scale
		? rest
		: static_cast<fixed16_t>((int64_t{rest} + 2 * int64_t{boss->z}) / 3);
	if (mobj_t *flame = Flame(boss))
	{
		const bool show = boss->z <= boss->extravalue1;
		const int32_t state = show ? S_BLENDEYE_FLAME : S_INVISIBLE;
		if (flame->state != &states[state])
			P_SetMobjState(flame, state);
		if (show && !Gone(flame) && !Playing(flame, sfx_v3u7f))
			behave::Sound(flame, sfx_v3u7f);
	}
	// The slam starts when the height has sunk to the top of a beater standing on its floor.
	if (beater && rest <= beater->floorz + beater->height)
	{
		boss->movedir = kSlam;
		boss->movecount = 0;
		StopSounds(boss); // the fan
		behave::Sound(nullptr, sfx_v3u85);
		boss->flags2 &= ~MF2_AMBUSH;
		if (mobj_t *flame = Flame(boss))
			P_SetMobjState(flame, S_INVISIBLE);
		// The beater does no harm by this flag during the slam; Slam gives it back on rising.
		beater->flags &= ~MF_PAIN;
	}
	else if (targeted && eye->cusval != 0 && boss->movecount % 35 == 0)
		DropBlob(boss, eye);
}

void Slam(mobj_t *boss, mobj_t *eye, bool targeted)
{
	mobj_t *beater = Beater(eye);
	if (boss->z - boss->floorz > FRACUNIT)
	{
		boss->rollangle = (leveltime & 1) ? Degrees(10) : -Degrees(10);
		boss->angle -= Degrees(30);
		// A third of the remaining height goes each tic. That alone would not quite reach the
		// floor, so within one unit the boss is set down below.
		boss->z = static_cast<fixed16_t>((int64_t{boss->floorz} + 2 * int64_t{boss->z}) / 3);
		eye->cusval = static_cast<int32_t>(RandomDegree(kArenaStream));
		if (beater)
			BeaterDust(boss, eye, beater, true);
		// The count stays put in the air, so the times below are measured from the landing.
		return;
	}
	boss->z = boss->floorz;
	// The state test makes this run on the first tic on the floor and not again.
	if (beater && beater->state != &states[S_BLENDEYE_BLZBEATER])
	{
		boss->rollangle = 0;
		P_SetMobjState(beater, S_BLENDEYE_BLZBEATER);
		SetState(eye, eye->info->spawnstate);
	}
	if (boss->movecount == 17 && targeted)
		K_DeclareWeakspot(boss, 1, kEmerald, false);
	if (boss->movecount >= 71 && (leveltime & 1))
	{
		ShowFlame(boss, true);
		// A rattle before the rise: one unit up on odd tics and back to the floor on the next. The
		// fall test above uses more than one unit, so a larger lift would be taken for a fall and
		// stop the count.
		boss->z += FRACUNIT;
		if (!Playing(boss, sfx_v3u69))
			behave::Sound(boss, sfx_v3u69);
	}
	boss->movecount++;
	// An undisturbed stay lasts until the count reaches 105. A hit sets it to 87, which leaves 18
	// tics.
	if (boss->movecount <= 104)
		return;
	boss->movedir = kDescending;
	boss->movecount = 0;
	boss->rollangle = 0;
	boss->extravalue1 = boss->reactiontime;
	StopSounds(boss); // the rising hum
	behave::Sound(nullptr, sfx_mbs53);
	SetState(eye, eye->info->spawnstate);
	beater = Beater(eye);
	if (beater && !(beater->flags & MF_PAIN))
	{
		beater->flags |= MF_PAIN;
		// The next chase starts from standstill, whatever speed the last one ended with.
		beater->extravalue1 = 0;
		if (behave::OnGround(beater))
			BeaterDust(boss, eye, beater, false);
	}
}

bool AnyoneStillRacing()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (IsPlaying(i) && !(players[i].pflags & PF_NOCONTEST))
			return true;
	return false;
}

void FlyApart(mobj_t *mo, binangle_t angle, fixed16_t thrust, fixed16_t rise)
{
	P_InstaThrust(mo, angle, thrust);
	mo->momz = P_MobjFlip(mo) * rise;
	mo->flags &= ~MF_NOGRAVITY;
	mo->flags |= MF_NOCLIPHEIGHT;
	// The smallest possible step off the floor, so the piece no longer rests on it when its flight
	// begins.
	mo->z += P_MobjFlip(mo);
}

void Dying(mobj_t *boss, mobj_t *eye)
{
	boss->movecount--;
	if (boss->movecount > 0)
	{
		// Blasts come on even counts with a tilt that changes side each time, and odd counts level
		// the boss.
		if (boss->movecount & 1)
			boss->rollangle = 0;
		else
		{
			Explode(boss, boss->info->radius);
			boss->rollangle = ((boss->movecount / 2) & 1) ? Degrees(5) : -Degrees(5);
		}
		return;
	}
	// The round is ended only if someone is still in it; the boss falls apart either way.
	if (AnyoneStillRacing())
		P_DoAllPlayersExit(0, true);
	if (Gone(boss))
		return;
	boss->movedir = kFallingApart;
	const bool left = Coin(kBlastStream);
	// The boss flies 135 degrees to one side of its facing, the beater 135 to the other, and the
	// eye straight ahead.
	FlyApart(boss, boss->angle + (left ? ANGLE_90 + ANGLE_45 : -(ANGLE_90 + ANGLE_45)), 8 * mapobjectscale,
		16 * mapobjectscale);
	FlyApart(eye, boss->angle, 8 * mapobjectscale, 12 * mapobjectscale);
	if (mobj_t *beater = Beater(eye))
		FlyApart(beater, boss->angle - (left ? ANGLE_90 + ANGLE_45 : ANGLE_180 + ANGLE_45), 8 * mapobjectscale,
			6 * mapobjectscale);
	if (mobj_t *flame = Flame(boss))
	{
		// The flame serves as the centre of a last blast and is then removed, and the boss's link
		// to it is cleared.
		P_SetScale(flame, mapobjectscale / 4);
		K_SpawnMineExplosion(flame, FightColor(), 0);
		behave::Sound(nullptr, sfx_v3u4e);
		P_RemoveMobj(flame);
		P_SetTarget2(&boss->hprev, static_cast<mobj_t *>(nullptr));
	}
}

// A flung piece passes through heights on its way up; coming down it rests on its floor instead of falling through
// it for ever.
void ComeToRest(mobj_t *piece)
{
	// Clearing MF_NOCLIPHEIGHT at the end also keeps this from running twice for a piece.
	if (!piece || !(piece->flags & MF_NOCLIPHEIGHT) || !Falling(piece) || piece->z > piece->floorz)
		return;
	piece->z = piece->floorz;
	piece->momx = piece->momy = piece->momz = 0;
	piece->flags &= ~MF_NOCLIPHEIGHT;
}

void FallingApart(mobj_t *boss, mobj_t *eye)
{
	for (mobj_t *piece : {boss, eye, Beater(eye)})
		ComeToRest(piece);
	boss->rollangle = behave::OnGround(boss) ? ANGLE_180 : boss->rollangle + Degrees(20);
	mobj_t *beater = Beater(eye);
	if (beater)
	{
		if (beater->z <= boss->floorz)
			beater->rollangle = static_cast<int32_t>(beater->rollangle) < 0 ? ANGLE_90 + ANGLE_45
																			: ANGLE_180 + ANGLE_45;
		else
			beater->rollangle += Degrees(20);
	}
	// Flips each tic, so the parts flicker.
	for (mobj_t *part : {boss, eye, beater})
		if (part)
			part->renderflags ^= RF_DONTDRAW;
}

// The phase's tic: whether the common turn and the parts' placing follow.
bool RunPhase(mobj_t *boss, mobj_t *eye, bool targeted)
{
	// False means the phase moves the parts itself or holds them still; FollowTarget would pull
	// the eye and beater back into place.
	switch (Phase(boss))
	{
	case kLobbing: Lobbing(boss, eye); return true;
	case kPause: Pause(boss, eye, targeted); return true;
	case kFan: Fan(boss, eye); return true;
	case kShattering: Shattering(boss, eye); return false;
	case kFlung: Flung(boss, eye); return true;
	case kDescending:
	case kChasing: DescendOrChase(boss, eye, targeted); return true;
	case kSlam: Slam(boss, eye, targeted); return true;
	case kDying: Dying(boss, eye); return false;
	case kFallingApart: FallingApart(boss, eye); return false;
	default: Waiting(boss, eye, targeted); return true;
	}
}

// Moves a part to its place; one already there is left alone (its links and heights are those of that place).
void PlaceAt(mobj_t *part, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (part->x != x || part->y != y || part->z != z)
		P_MoveOrigin(part, x, y, z);
}

// Turns toward the target and carries the eye, the shield plates and the beater along.
void FollowTarget(mobj_t *boss, mobj_t *eye)
{
	const binangle_t before = boss->angle;
	const int32_t delta = AngleDeltaSigned(R_PointToAngle2(boss->x, boss->y, boss->target->x, boss->target->y),
		boss->angle);
	// A quarter of the way each tic, within the cap: 40 degrees off turns by 10, 120 off by 22.5
	// and not 30.
	const int32_t turn = std::clamp<int32_t>(delta / 4, -static_cast<int32_t>(kMaxTurn), kMaxTurn);
	if (Phase(boss) <= kFan && !Gone(eye->hnext))
	{
		for (mobj_t *plate : behave::ChainLinks(eye->hnext, &mobj_t::hnext))
		{
			// The eye's movedir is the boss's angle stored on the last pass, before that tic's
			// turn, so the plates trail behind the boss as it turns.
			const binangle_t at = static_cast<binangle_t>(eye->movedir) + static_cast<binangle_t>(plate->movedir);
			const fixed16_t out = 40 * boss->scale;
			PlaceAt(plate, boss->x + FixedMul(out, Cos(at)), boss->y + FixedMul(out, Sin(at)), boss->z);
			if (!Gone(plate))
				plate->angle = at - ANGLE_90;
		}
		eye->movedir = static_cast<int32_t>(before);
	}
	// The boss holds its heading while it falls in a slam and for the first 18 counts on the
	// floor.
	if (!(Phase(boss) == kSlam && boss->movecount < 18))
		boss->angle += static_cast<binangle_t>(turn);
	const fixed16_t out = 38 * boss->scale;
	PlaceAt(eye, boss->x + FixedMul(out, Cos(boss->angle)), boss->y + FixedMul(out, Sin(boss->angle)),
		boss->z + (boss->height - eye->height) / 2);
	if (!Gone(eye))
		eye->angle = boss->angle - ANGLE_90;
	// The beater hangs right under the boss but is not pushed below the floor.
	if (mobj_t *beater = Beater(eye))
		PlaceAt(beater, boss->x, boss->y, std::max(boss->z - beater->height, boss->floorz));
}

} // namespace

void VS_BlendEye_Init(mobj_t *boss)
{
	// The doubling comes first, because the generators' scale is worked out from the boss's.
	boss->destscale *= 2;
	P_SetScale(boss, boss->destscale);
	SpawnGlass(boss);
	const int32_t generators = SpawnGenerators(boss);
	mobj_t *eye = P_SpawnMobjFromMobj(boss, 0, 0, 0, MT_BLENDEYE_EYE);
	if (Gone(eye))
		return; // the thinker reports it and removes the boss
	eye->angle = boss->angle - ANGLE_90;
	P_SetTarget2(&eye->target, boss);
	P_SetTarget2(&boss->tracer, eye);
	SpawnShields(boss, eye);

	const int32_t base = std::max(1, mobjinfo[MT_BLENDEYE_MAIN].spawnhealth + (encoremode ? 1 : 0));
	// With a base of 3 and three generators, the total is 6. The eye's health keeps the 3 at which
	// the dome breaks, and its cvmem the 6 that the health bar is measured against.
	const int32_t total = base + generators;
	eye->health = base;
	boss->health = total;
	eye->cvmem = total;
	boss->movedir = kWaiting;
	boss->movecount = 35;
	// The hover height, one and a half times the boss's height above its start. Each return to it
	// copies this field, so it must stay unchanged.
	boss->reactiontime = 3 * boss->height / 2 + boss->z;
	K_InitBossHealthBar(encoremode ? kEncoreTitle : kTitle, encoremode ? kEncoreSubtitle : kSubtitle, 0,
		(FRACUNIT / total) * base, static_cast<uint8_t>(std::min(total, 255)));
	K_DeclareWeakspot(boss, 0, FightColor(), true);
}

void VS_BlendEye_Thinker(mobj_t *boss)
{
	mobj_t *eye = Valid(boss->tracer);
	if (!eye)
	{
		CONS_Alert(ALERT_ERROR, "VS_BlendEye_Thinker: Reached thinker but init failed\n");
		P_RemoveMobj(boss);
		return;
	}
	// The arena is looked up once and kept in the eye's tracer. If there is none, the boss is
	// removed.
	if (Gone(eye->tracer))
	{
		mobj_t *arena = VS_GetArena(boss->args[0]);
		if (!arena)
		{
			P_RemoveMobj(boss);
			return;
		}
		P_SetTarget2(&eye->tracer, arena);
	}
	boss->flags2 &= ~MF2_FRET;
	bool targeted = HasTarget(boss);
	if (!targeted)
	{
		P_SupermanLook4Players(boss);
		targeted = HasTarget(boss);
	}
	// Asked again because the phase itself can remove the boss or cost it its target, and
	// FollowTarget reads the target without a check.
	if (!RunPhase(boss, eye, targeted) || Gone(boss) || Gone(eye) || !HasTarget(boss))
		return;
	FollowTarget(boss, eye);
}

bool VS_BlendEye_Eye_Thinker(mobj_t *eye)
{
	mobj_t *boss = eye->target;
	if (Gone(boss))
		return behave::Remove(eye);
	if (boss->hitlag > 0)
	{
		// While the boss is frozen by a hit, the eye gets a push forward and the same freeze. Once
		// it ends, the speed is cleared, except when FlyApart has thrown the eye.
		P_InstaThrust(eye, eye->angle, 25 * eye->scale);
		K_AddHitLag(eye, boss->hitlag, (boss->eflags & MFE_DAMAGEHITLAG) != 0);
	}
	else if (!(eye->flags & MF_NOCLIPHEIGHT))
		eye->momx = eye->momy = 0;
	return true;
}

void VS_BlendEye_Generator_DeadThinker(mobj_t *gen)
{
	// Smoke on even tics, and then three times in four.
	if ((leveltime & 1) || P_RandomKey(kLookStream, 4) == 0)
		return;
	const bool back = Coin(kLookStream);
	binangle_t at = back ? gen->angle + ANGLE_180 : gen->angle;
	// One busted state uses the angle as it is and the other is turned by half a circle, so one
	// pair of offsets serves both.
	if (gen->state != &states[S_BLENDEYE_GENERATOR_BUSTED_R])
		at += ANGLE_180;
	const fixed16_t forward = back ? 28 * FRACUNIT : 18 * FRACUNIT, side = back ? -6 * FRACUNIT : 6 * FRACUNIT;
	const fixed16_t up = back ? 42 * FRACUNIT : 26 * FRACUNIT;
	const fixed16_t dx = FixedMul(forward, Cos(at)) + FixedMul(side, Cos(at + ANGLE_90));
	const fixed16_t dy = FixedMul(forward, Sin(at)) + FixedMul(side, Sin(at + ANGLE_90));
	mobj_t *puff = P_SpawnMobjFromMobj(gen, dx, dy, up, DustType());
	if (Gone(puff))
		return;
	puff->angle = RandomDegree(kLookStream);
	P_InstaThrust(puff, puff->angle, 4 * mapobjectscale);
	puff->momz = P_MobjFlip(puff) * 8 * mapobjectscale;
}

void VS_BlendEye_Damage(mobj_t *boss, mobj_t *, mobj_t *source, int32_t damage)
{
	behave::Sound(nullptr, boss->info->painsound);
	mobj_t *eye = Valid(boss->tracer);
	if (!eye)
		return;
	// The boss's health still includes this hit's damage, so it is taken off here.
	const int32_t left = boss->health - damage;
	K_UpdateBossHealthBar(left * (FRACUNIT / std::max(1, eye->cvmem)), 8);
	mobj_t *beater = Beater(eye);
	switch (Phase(boss))
	{
	case kSlam:
		if (beater)
			beater->flags &= ~MF_PAIN;
		// From 87 the boss stays down 18 more tics, wherever the count stood.
		boss->movecount = 87;
		SetState(eye, eye->info->spawnstate);
		break;
	case kChasing:
		// A hit ends the chase: the boss returns to its hover height and must descend again, with
		// the flame lit and the beater harmful.
		BackToDescending(boss, eye, beater);
		ShowFlame(boss, true);
		if (beater)
			beater->flags |= MF_PAIN;
		break;
	case kDescending: ShowFlame(boss, false); break;
	default:
		// The dome goes when exactly the eye's share is left, that is when the part added for the
		// generators is used up.
		if (left == eye->health)
		{
			boss->flags2 &= ~MF2_AMBUSH;
			boss->rollangle = 0;
			boss->movedir = kShattering;
			boss->movecount = 70;
			SetState(eye, eye->info->spawnstate);
		}
		break;
	}
	for (mobj_t *panel : Glass(boss))
		SetState(panel, panel->info->painstate);
	if (!Gone(source) && source->player)
		K_GivePointsToPlayer(source->player, nullptr, 1);
}

void VS_BlendEye_Death(mobj_t *boss, mobj_t *)
{
	boss->flags2 &= ~MF2_AMBUSH;
	boss->rollangle = 0;
	boss->movedir = kDying;
	boss->movecount = 52;
	mobj_t *eye = Valid(boss->tracer);
	if (eye)
	{
		SetState(eye, eye->info->spawnstate);
		// The eye, like the beater and the boss below, stops touching things, so the wreck can fly
		// off unhindered.
		eye->flags |= MF_NOCLIPTHING | MF_NOCLIP;
	}
	if (mobj_t *beater = Beater(eye))
	{
		beater->flags |= MF_NOCLIPTHING | MF_NOCLIP;
		P_SetMobjState(beater, S_BLENDEYE_BLZBEATER);
	}
	if (mobj_t *flame = Flame(boss))
		P_SetMobjState(flame, S_INVISIBLE);
	boss->flags |= MF_NOCLIPTHING | MF_NOCLIP;
	K_AddHitLag(boss, 6, true);
}

void VS_BlendEye_Glass_Death(mobj_t *panel, mobj_t *)
{
	const fixed16_t debris = mobjinfo[MT_BATTLEBUMPER_DEBRIS].height;
	fixed16_t span = panel->height;
	if (panel->height <= FixedMul(debris, panel->scale))
		span -= debris;
	const int32_t reach = panel->radius / FRACUNIT;
	const binangle_t e = R_PointToAngle2(0, 0, 39 * FRACUNIT, debris - panel->height);
	const fixed16_t speed = FixedMul(30 * mapobjectscale, Cos(e));
	for (int32_t i = 0; i < 9; i++)
	{
		const fixed16_t along = P_RandomRange(kLookStream, -reach, reach) * FRACUNIT;
		const fixed16_t up = RandomHeight(span, kLookStream);
		mobj_t *piece = P_SpawnMobjFromMobjUnscaled(panel, FixedMul(along, Cos(panel->angle)),
			FixedMul(along, Sin(panel->angle)), up, MT_BATTLEBUMPER_DEBRIS);
		if (Gone(piece))
			continue;
		piece->color = kWhite;
		piece->renderflags |= RF_ADD;
		// The panel's angle runs along the glass, so a quarter turn more points out of the dome.
		P_InstaThrust(piece, panel->angle + ANGLE_90, speed);
		piece->momz = speed;
	}
}

bool VS_BlendEye_Touched(mobj_t *boss, mobj_t *toucher)
{
	if (toucher->hitlag > 0)
		return false;
	const fixed16_t speed = FixedHypot(toucher->momx, toucher->momy);
	// Measured from where the toucher was before its last move, as it may already overlap the
	// boss.
	const binangle_t away = R_PointToAngle2(boss->x, boss->y, toucher->x - toucher->momx, toucher->y - toucher->momy);
	P_InstaThrust(toucher, away + ANGLE_90, FixedMul(speed, Cos(away + ANGLE_90)));
	// At least 4 map units, so even a toucher that stands still is pushed off.
	P_Thrust(toucher, away, std::max(4 * mapobjectscale, FixedMul(speed, Cos(away))));
	return true;
}

void VS_BlendEye_Blzbeater_Touched(mobj_t *beater, mobj_t *toucher)
{
	if (toucher->hitlag > 0 || beater->health <= 0 || toucher->health <= 0 || beater->z <= beater->floorz)
		return;
	const fixed16_t pushback = (P_IsObjectOnGround(toucher) ? -5 : -15) * beater->scale;
	// The stronger push stays: a touch on the ground, at -5, doesn't weaken an earlier -15. At
	// equal scales, Chase needs 10 tics to bring -5 back to 0 and 30 for -15.
	beater->extravalue1 = std::min(beater->extravalue1, pushback);
	const player_t *player = toucher->player;
	// A tumbling player already on the way up isn't thrust again, though the beater has still been
	// pushed back.
	if (player && player->tumblebounces && P_MobjFlip(toucher) * toucher->momz > 0)
		return;
	const binangle_t away = R_PointToAngle2(beater->x, beater->y, toucher->x - toucher->momx,
		toucher->y - toucher->momy);
	P_Thrust(toucher, away, std::max(20 * mapobjectscale, FixedHypot(toucher->momx, toucher->momy)));
}
