// Checkpoints: two posts with one ID make a gate. A player driving through it
// makes it their respawn point: its posts spin, their arms swing up and their
// orbs light, while every other gate closes. The saved list svg_checkpoints
// holds the first post of each pair, linked through hprev; a post's target is
// its partner, its tracer the orb and its hnext the arm. movedir is the
// opening's progress (0 closed, 0xFFFF open), movecount its speed a tic and
// movefactor its strength (0.5 to 1.5, the crossing's share of top speed).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "math/m_vector.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"

namespace
{

using behave::Gone;

constexpr randclass_t kSparkleStream = 3;
constexpr fixed16_t kOpen = 0xFFFF;
constexpr fixed16_t kBaseSpeed = 1872;
constexpr fixed16_t kClosingFactor = FRACUNIT / 2;
constexpr int32_t kSparkFrames = 11;
constexpr int32_t kInstantSparkles = 68;
constexpr binangle_t kInstantSparkleStep = 64103989;

class Checkpoint
{
public:
	explicit Checkpoint(mobj_t *post) : post_(post) {}

	mobj_t *post() const { return post_; }
	mobj_t *partner() const { return post_->target; }
	mobj_t *orb() const { return post_->tracer; }
	mobj_t *arm() const { return post_->hnext; }
	bool valid() const { return !Gone(post_) && !Gone(partner()) && !Gone(orb()) && !Gone(arm()); }

	binangle_t toward_partner() const { return R_PointToAngle2(post_->x, post_->y, partner()->x, partner()->y); }

	vector3_t midpoint() const
	{
		const mobj_t *b = partner();
		return {Half(post_->x, b->x), Half(post_->y, b->y), Half(post_->z, b->z)};
	}

	void think()
	{
		face();
		swing();
		advance();
		if (post_->movecount == 0 && post_->movedir == 0)
			sparkle_between(0);
	}

	void close()
	{
		post_->movefactor = kClosingFactor;
		post_->movecount = -FixedDiv(kBaseSpeed, kClosingFactor);
	}

	// Opens at strength m, spinning the way the player drove through (the move ran from from to to).
	void open(fixed16_t m, const vector3_t &from, const vector3_t &to)
	{
		post_->movedir = 0;
		post_->movefactor = m;
		post_->movecount = FixedDiv(kBaseSpeed, m);
		const binangle_t back = R_PointToAngle2(to.x, to.y, from.x, from.y);
		post_->reactiontime = static_cast<int32_t>(toward_partner() - back) > 0 ? 1 : 0;
	}

	void set_open()
	{
		post_->movedir = kOpen;
		post_->movecount = 0;
		Light(orb(), true);
	}

	// Sparkles along the gate, from the one post of the pair that faces its partner at a negative angle.
	void sparkle_between(fixed16_t speed) const
	{
		const binangle_t a = toward_partner();
		if (static_cast<int32_t>(a) >= 0)
			return;
		const binangle_t side = post_->reactiontime ? a - ANGLE_90 : a + ANGLE_90;
		const fixed16_t length = R_PointToDist2(post_->x, post_->y, partner()->x, partner()->y);
		const fixed16_t step = 24 * post_->scale;
		for (int64_t d = 22 * static_cast<int64_t>(post_->scale); d < length; d += step)
		{
			const fixed16_t along = static_cast<fixed16_t>(d);
			const vector3_t at{post_->x + FixedMul(along, behave::Cos(a)), post_->y + FixedMul(along, behave::Sin(a)),
				post_->z + 34 * post_->scale};
			spawn_sparkle(at, speed, speed / 2, side);
		}
	}

	void spawn_sparkle(const vector3_t &at, fixed16_t speed, fixed16_t zspread, binangle_t angle) const
	{
		const fixed16_t spread = 12 * post_->scale, rise = 24 * post_->scale;
		// One draw a statement: the stream's order is part of the simulation.
		const fixed16_t dx = P_RandomRange(kSparkleStream, -spread, spread);
		const fixed16_t dy = P_RandomRange(kSparkleStream, -spread, spread);
		const fixed16_t dz = P_RandomRange(kSparkleStream, -rise, rise);
		mobj_t *spark = P_SpawnMobjFromMobjUnscaled(post_, at.x - post_->x + dx, at.y - post_->y + dy,
			at.z - post_->z + dz, MT_SIGNSPARKLE);
		if (Gone(spark))
			return;
		P_SetMobjState(spark, S_CHECKPOINT_SPARK1);
		if (Gone(spark))
			return;
		// The sparkle's eleven looks are frames of its one state.
		spark->frame = (spark->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>(leveltime % kSparkFrames);
		spark->colorized = true;
		if (speed == 0)
		{
			spark->color = K_RainbowColor(leveltime);
			spark->fuse = 2;
			return;
		}
		P_Thrust(spark, angle, speed);
		spark->momz = P_RandomKey(kSparkleStream, std::max<fixed16_t>(zspread, 1));
		spark->destscale = 0;
		spark->scalespeed = spark->scale / 35;
		spark->color = behave::kUltramarine;
		spark->fuse = 0;
		if (leveltime <= 7)
			spark->hitlag = 8;
	}

	static void Light(mobj_t *orb, bool lit)
	{
		P_SetMobjState(orb, lit ? S_CHECKPOINT_ORB_LIVE : S_CHECKPOINT_ORB_DEAD);
		if (!Gone(orb))
			orb->shadowscale = lit ? 0 : FRACUNIT / 2;
	}

private:
	static fixed16_t Half(fixed16_t a, fixed16_t b)
	{
		return static_cast<fixed16_t>(a + (static_cast<int64_t>(b) - a) / 2);
	}

	// The spin while opening or at rest: X whole turns over the opening, X = 1 at half top speed or less, 4 at top
	// speed and 7 at one and a half times it.
	void face()
	{
		if (post_->movecount >= 0)
		{
			const fixed16_t excess = std::max<fixed16_t>(6 * post_->movefactor - 3 * FRACUNIT, 0);
			const int64_t turns = ((static_cast<int64_t>(excess) + FRACUNIT - 1) >> FRACBITS) + 1;
			const binangle_t spin = static_cast<binangle_t>(((post_->movedir * turns) & 0xFFFF) << 16);
			const binangle_t base = toward_partner() + ANGLE_90;
			post_->angle = post_->reactiontime ? base - spin : base + spin;
		}
		arm()->angle = post_->angle - ANGLE_90;
	}

	// The arm swings from lying down to standing up as the gate opens; the orb rides on its tip.
	void swing()
	{
		const fixed16_t s = (post_->movefactor - FRACUNIT / 2) / 2;
		const fixed16_t q = FixedDiv(std::max(post_->movedir, s) - s, FRACUNIT - s);
		const binangle_t lift = static_cast<binangle_t>(
			(static_cast<int64_t>(std::clamp(q, 0, FRACUNIT)) * ANGLE_90) >> 16);
		arm()->rollangle = ANGLE_270 + lift;
		const fixed16_t reach = 99 * post_->scale;
		const fixed16_t out = FixedMul(reach, behave::Cos(lift));
		const fixed16_t up = FixedMul(reach, behave::Sin(lift)) * P_MobjFlip(post_);
		P_MoveOrigin(orb(), post_->x + FixedMul(out, behave::Cos(arm()->angle)),
			post_->y + FixedMul(out, behave::Sin(arm()->angle)), P_GetMobjHead(post_) + up);
		if (!Gone(orb()) && !Gone(arm()))
			P_MoveOrigin(arm(), orb()->x, orb()->y, orb()->z);
	}

	void advance()
	{
		if (post_->movecount == 0 || Gone(orb()))
			return;
		if (mobj_t *ghost = P_SpawnGhostMobj(orb()); !Gone(ghost))
		{
			ghost->extravalue1 = 1;
			ghost->extravalue2 = 2;
			ghost->tics = 8;
		}
		post_->movedir += post_->movecount;
		if (post_->movedir > kOpen)
			set_open();
		else if (post_->movedir < 0)
		{
			post_->movedir = 0;
			post_->movecount = 0;
			Light(orb(), false);
		}
		else
			post_->movecount -= FixedDiv(post_->movecount / 50, std::max<fixed16_t>(post_->movefactor, FRACUNIT));
	}

	mobj_t *post_;
};

std::vector<mobj_t *> Listed()
{
	return behave::ChainLinks(svg_checkpoints, &mobj_t::hprev);
}

// The post's map thing's number in the map, -1 for one from elsewhere.
int32_t ThingIndex(const mobj_t *post)
{
	for (std::size_t i = 0; mapthings && i < nummapthings; i++)
		if (&mapthings[i] == post->spawnpoint)
			return static_cast<int32_t>(i);
	return -1;
}

mobj_t *ListedWithID(int32_t id)
{
	for (mobj_t *post : Listed())
		if (post->args[0] == id)
			return post;
	return nullptr;
}

// Whether the move's box (widened by the mover's radius) meets the gate's (widened by the post's).
bool BoxesMeet(const vector3_t &from, const vector3_t &to, fixed16_t radius, const mobj_t *a, const mobj_t *b)
{
	const int64_t moveleft = std::min(from.x, to.x) - static_cast<int64_t>(radius);
	const int64_t moveright = std::max(from.x, to.x) + static_cast<int64_t>(radius);
	const int64_t movebottom = std::min(from.y, to.y) - static_cast<int64_t>(radius);
	const int64_t movetop = std::max(from.y, to.y) + static_cast<int64_t>(radius);
	const int64_t gateleft = std::min(a->x, b->x) - static_cast<int64_t>(a->radius);
	const int64_t gateright = std::max(a->x, b->x) + static_cast<int64_t>(a->radius);
	const int64_t gatebottom = std::min(a->y, b->y) - static_cast<int64_t>(a->radius);
	const int64_t gatetop = std::max(a->y, b->y) + static_cast<int64_t>(a->radius);
	return moveleft <= gateright && gateleft <= moveright && movebottom <= gatetop && gatebottom <= movetop;
}

bool CrossesGate(const vector3_t &from, const vector3_t &to, const mobj_t *a, const mobj_t *b)
{
	vertex_t start{};
	start.x = a->x;
	start.y = a->y;
	line_t gate{};
	gate.v1 = &start;
	gate.dx = b->x - a->x;
	gate.dy = b->y - a->y;
	return P_PointOnLineSide(from.x, from.y, &gate) != P_PointOnLineSide(to.x, to.y, &gate);
}

// The crossing's share of the player's top speed.
fixed16_t SpeedShare(const player_t *player)
{
	return FixedDiv(player->speed, K_GetZudaSpeed(player, false, false));
}

void Activate(Checkpoint gate, player_t *player, const vector3_t &from, const vector3_t &to)
{
	for (mobj_t *post : Listed())
		if (Checkpoint other(post); other.valid())
		{
			other.close();
			Checkpoint(other.partner()).close();
		}
	const fixed16_t f = SpeedShare(player);
	const fixed16_t m = std::clamp<fixed16_t>(f, FRACUNIT / 2, 3 * FRACUNIT / 2);
	for (Checkpoint side : {gate, Checkpoint(gate.partner())})
	{
		side.open(m, from, to);
		side.sparkle_between(FixedMul(FixedMul(f, 80 * FRACUNIT), mapobjectscale));
	}
	behave::Sound(player->mo, sfx_v3u63);
	player->checkpointid = static_cast<uint32_t>(gate.post()->args[0]);
}

mobj_t *SpawnPart(mobj_t *post, int32_t state)
{
	mobj_t *part = P_SpawnMobjFromMobj(post, 0, 0, 0, MT_THOK);
	if (!Gone(part))
		P_SetMobjState(part, state);
	return Gone(part) ? nullptr : part;
}

} // namespace

void Obj_LinkCheckpoint(mobj_t *post)
{
	const int32_t id = post->args[0];
	if (post->spawnpoint && id == 0)
	{
		CONS_Alert(ALERT_WARNING, "Checkpoint thing (index #%d, thing type %d) has an invalid ID! ID must not be 0.\n",
			ThingIndex(post), post->spawnpoint->type);
		return;
	}
	if (mobj_t *other = ListedWithID(id))
	{
		if (post->spawnpoint && other->spawnpoint && post->spawnpoint->angle != other->spawnpoint->angle)
		{
			CONS_Alert(ALERT_WARNING,
				"Checkpoints things with ID %d (index #%d and #%d, thing type %d) do not have matching angles.\n", id,
				ThingIndex(post), ThingIndex(other), post->spawnpoint->type);
			return;
		}
		P_SetTarget2(&post->target, other);
		P_SetTarget2(&other->target, post);
	}
	else
	{
		P_SetTarget2(&post->hprev, svg_checkpoints);
		P_SetTarget2(&svg_checkpoints, post);
	}
	P_SetScale(post, post->scale * 3 / 2);
	post->destscale = post->scale;
	if (mobj_t *orb = SpawnPart(post, S_CHECKPOINT_ORB_DEAD))
	{
		orb->whiteshadow = true;
		orb->shadowscale = FRACUNIT / 2;
		P_SetTarget2(&post->tracer, orb);
	}
	if (mobj_t *arm = SpawnPart(post, S_CHECKPOINT_ARM))
	{
		arm->renderflags |= RF_PAPERSPRITE;
		P_SetTarget2(&post->hnext, arm);
	}
	post->movedir = post->movecount = 0;
}

// The orb and the arm go with their post: neither has a place without it.
void Obj_UnlinkCheckpoint(mobj_t *post)
{
	behave::UnlinkFromList(&svg_checkpoints, post, &mobj_t::hprev);
	for (mobj_t **part : {&post->tracer, &post->hnext})
	{
		if (*part && !Gone(*part))
			P_RemoveMobj(*part);
		P_SetTarget2(part, static_cast<mobj_t *>(nullptr));
	}
}

void Obj_CheckpointThink(mobj_t *post)
{
	if (Checkpoint gate(post); gate.valid())
		gate.think();
}

void Obj_CrossCheckpoints(player_t *player, fixed16_t oldx, fixed16_t oldy)
{
	const mobj_t *mo = player->mo;
	if (Gone(mo))
		return;
	const vector3_t from{oldx, oldy, mo->z}, to{mo->x, mo->y, mo->z};
	for (mobj_t *post : Listed())
	{
		Checkpoint gate(post);
		if (!gate.valid() || !BoxesMeet(from, to, mo->radius, post, gate.partner()) ||
			!CrossesGate(from, to, post, gate.partner()))
			continue;
		if (post->movedir == 0)
			Activate(gate, player, from, to);
		return;
	}
}

mobj_t *Obj_FindCheckpoint(int32_t id)
{
	return ListedWithID(id);
}

bool Obj_GetCheckpointRespawnPosition(const mobj_t *post, vector3_t *position)
{
	const Checkpoint gate(const_cast<mobj_t *>(post));
	if (!post || !gate.valid())
		return false;
	*position = gate.midpoint();
	return true;
}

binangle_t Obj_GetCheckpointRespawnAngle(const mobj_t *post)
{
	return post->spawnpoint ? FixedAngle(post->spawnpoint->angle * FRACUNIT) : 0;
}

void Obj_ActivateCheckpointInstantly(mobj_t *post)
{
	Checkpoint gate(post);
	if (!post || !gate.valid())
		return;
	const vector3_t middle = gate.midpoint();
	for (int32_t k = 0; k < kInstantSparkles; k++)
	{
		const binangle_t angle = static_cast<binangle_t>(k) * kInstantSparkleStep;
		const fixed16_t out = 5 * post->scale;
		const vector3_t at{middle.x + FixedMul(out, behave::Cos(angle)), middle.y + FixedMul(out, behave::Sin(angle)),
			middle.z};
		gate.spawn_sparkle(at, 5 * post->scale, 20 * post->scale, angle);
	}
	gate.set_open();
	Checkpoint(gate.partner()).set_open();
}
