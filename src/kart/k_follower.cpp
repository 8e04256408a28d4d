/*
 * Keeps a player's follower object beside its zuda and runs its animation, bubbles and horn.
 * K_HandleFollower does one tic: it removes, spawns or trails the follower, and Trail sets
 * momentum towards the spot that Spot computes before it picks a state. The bubbles hang from the
 * follower's hnext chain and the horn from its hprev. General object fields hold the follower's
 * own data: extravalue1 the state kind, extravalue2 the state number, movecount and cvmem the
 * hit-confirm and ring timers, and threshold marks it hidden. A change of follower removes the old
 * object and leaves spawning to the next K_HandleFollower.
 */
#include "kart/k_follower.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/m_cond.h"
#include "info/info.h"
#include "info/info_followers.h"
#include "info/sfx_numbers.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "math/m_vector.h"
#include "playsim/p_mobj_think.h"
#include "resources/p_mapheader.h"
#include "world/r_defs.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{
// The follower state kinds: which situation the follower shows.
enum followerstate_t : int32_t
{
	// Kinds start at 1 so that 0 in extravalue1 matches none of them; Land relies on this to have
	// the state chosen afresh.
	FOLLOWERSTATE_IDLE = 1,
	FOLLOWERSTATE_FOLLOW,
	FOLLOWERSTATE_HURT,
	FOLLOWERSTATE_WIN,
	FOLLOWERSTATE_LOSE,
	FOLLOWERSTATE_HITCONFIRM,
	FOLLOWERSTATE_RING,
};

constexpr uint32_t kHiddenEverywhere = RF_DONTDRAW;
constexpr uint32_t kTrans50 = 5u << 28;
constexpr uint16_t kLookBack = 0x20;

// Pointers here can outlast their object, and state changes, moves and spawns may end one, so this
// is asked again after such calls.
bool Live(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// The follower a ring-using player without one of its own gets, or -1.
int32_t Substitute(const player_t *player)
{
	if (!(player->pflags & PF_AUTORING) || player->followerskin != -1)
		return player->followerskin;
	return K_FollowerAvailable("Goddess");
}

bool ValidFollower(int32_t num)
{
	return num >= 0 && num < numfollowers;
}

// The not-found warning, only for the player's own machine, a server or an administrator.
template <typename What>
void NotFound(int32_t playernum, const char *local, const char *remote, What what)
{
	const player_t *player = &players[playernum];
	// The local format takes just what, the remote one the player's number and name before it; the
	// conversion in both must suit the type of what. The callers have already checked playernum.
	if (P_IsPartyPlayer(player))
		CONS_Alert(ALERT_WARNING, local, what);
	else if (server || IsPlayerAdmin(consoleplayer))
		CONS_Alert(ALERT_WARNING, remote, playernum, player_names[playernum], what);
}

void SetBoth(binangle_t &angle, binangle_t &old, binangle_t value)
{
	// Writing the previous angle too keeps a new object from appearing to turn from its spawn
	// angle.
	angle = old = value;
}

// Where the follower heads this tic: at its distance and angle from the zuda's next position.
vector3_t Spot(const followerdef_t &d, const mobj_t *k)
{
	const fixed16_t s = k->scale;
	const int32_t f = P_MobjFlip(k);
	const bool flipped = k->eflags & MFE_VERTICALFLIP;
	const fixed16_t hs = FixedMul(d.height, s);
	const binangle_t a = k->angle + d.atangle;
	const fixed16_t r = FixedMul(s, d.dist);
	// Adding the zuda's momentum aims at where it will be after its move; aiming at its present
	// position would add to the lag.
	vector3_t spot{k->x + k->momx + FixedMul(r, finecosine[a >> ANGLETOFINESHIFT]),
		k->y + k->momy + FixedMul(r, finesine[a >> ANGLETOFINESHIFT]), 0};
	if (d.mode == FOLLOWERMODE_GROUND)
		spot.z = flipped ? k->ceilingz - hs : k->floorz;
	else
	{
		// The bob's phase wraps as a binary angle.
		const binangle_t p = static_cast<binangle_t>(FixedMul(0x1921E4, d.bobspeed)) *
			static_cast<binangle_t>(leveltime);
		const fixed16_t bob = FixedMul(s, FixedMul(d.bobamp, finesine[p >> ANGLETOFINESHIFT]));
		// For a flipped zuda the offset and the bob change sign and the follower's height is
		// added: at scale 1, zoffs 40 and height 32 give 32 - 40 = -8 before the bob.
		spot.z = k->z + k->momz + FixedMul(s, d.zoffs * f) + (flipped ? hs : 0) + f * bob;
	}
	return spot;
}

void SpawnBubbles(mobj_t *follower, mobj_t *zuda)
{
	// Chains follower, front bubble, back bubble through hnext, the order MoveBubbles and
	// K_RemoveFollower walk. A failed spawn just leaves the chain shorter.
	mobj_t *link = follower;
	for (mobjtype_t type : {MT_FOLLOWERBUBBLE_FRONT, MT_FOLLOWERBUBBLE_BACK})
	{
		mobj_t *bubble = P_SpawnMobj(follower->x, follower->y, follower->z, type);
		if (!Live(bubble))
			return;
		P_SetTarget2(&bubble->target, follower);
		P_SetTarget2(&bubble->punt_ref, zuda);
		P_SetTarget2(&link->hnext, bubble);
		link = bubble;
	}
}

bool Spawn(player_t *player, const followerdef_t &d, const vector3_t &spot)
{
	mobj_t *k = player->mo;
	mobj_t *f = P_SpawnMobj(spot.x, spot.y, spot.z, MT_FOLLOWER);
	if (!Live(f))
		return false;
	// Stored before the state is set, so that the player's reference is in place whatever the
	// state change does; the follower is then tested again.
	P_SetTarget2(&player->follower, f);
	K_UpdateFollowerState(f, d.idlestate, FOLLOWERSTATE_IDLE);
	if (!Live(f))
		return false;
	P_SetTarget2(&f->target, k);
	P_SetTarget2(&f->punt_ref, k);
	SetBoth(f->angle, f->old_angle, k->angle);
	if (d.bubblescale)
		SpawnBubbles(f, k);
	return true;
}

// Ground mode: the floor and top the follower stays between at its spot.
void GroundBounds(const followerdef_t &d, const mobj_t *k, mobj_t *f, const vector3_t &spot, fixed16_t &g, fixed16_t &t)
{
	const fixed16_t hs = FixedMul(d.height, k->scale);
	const subsector_t *sub = R_PointInSubsector(spot.x, spot.y);
	const sector_t *sector = sub ? sub->sector : nullptr;
	g = k->floorz;
	t = k->ceilingz;
	if (sector)
	{
		// Takes the lower floor and the higher ceiling of the zuda's place and the spot, so a
		// follower over a ledge can drop past the zuda's floor.
		g = std::min(g, P_MobjFloorZ(f, sector, sector, spot.x, spot.y, nullptr, false, false));
		t = std::max(t, P_MobjCeilingZ(f, sector, sector, spot.x, spot.y, nullptr, true, false));
	}
	// Lowered by the follower's height, t is the highest z its base may have.
	t -= hs;
}

// Clamps the follower between g and t. Touching the surface on its gravity side, it bounces if the
// definition has a bob, else stops; at the opposite surface it just loses the momentum that
// presses into it.
void Land(const followerdef_t &d, const mobj_t *k, mobj_t *f, fixed16_t g, fixed16_t t)
{
	const bool flipped = k->eflags & MFE_VERTICALFLIP;
	if (f->z <= g)
	{
		f->z = g;
		if (!flipped && f->momz <= 0)
		{
			f->momz = d.bobamp ? P_GetMobjZMovement(k) + FixedMul(d.bobamp, f->scale) : 0;
			// Clearing the kind makes ChooseState set the state again, which takes the animation
			// back to its first state if it had moved on. The flipped case does the same.
			if (d.bobamp)
				f->extravalue1 = 0;
		}
		else if (flipped && f->momz < 0)
			f->momz = 0;
	}
	else if (f->z >= t)
	{
		f->z = t;
		if (flipped && f->momz >= 0)
		{
			f->momz = d.bobamp ? P_GetMobjZMovement(k) - FixedMul(d.bobamp, f->scale) : 0;
			if (d.bobamp)
				f->extravalue1 = 0;
		}
		else if (!flipped && f->momz > 0)
			f->momz = 0;
	}
	K_CalculateBananaSlope(f, f->x, f->y, f->z, f->radius, FixedMul(d.height, k->scale), flipped, false);
}

void Face(const player_t *player, const mobj_t *k, mobj_t *f, const followerdef_t &d)
{
	// Below one scaled unit per tic the momentum gives no steady heading, so the zuda's own angle
	// is used.
	binangle_t w = FixedHypot(f->momx, f->momy) < k->scale ? k->angle : R_PointToAngle2(0, 0, f->momx, f->momy);
	if (player->cmd.buttons & kLookBack)
		w += ANGLE_180;
	// Comes after the look-back turn and replaces it: while the ring timer runs, the follower
	// faces against the zuda's angle.
	if (f->cvmem)
		w = k->angle + ANGLE_180;
	const int32_t delta = AngleDeltaSigned(w, f->angle);
	// Turns by a share of the difference: with a lag of 4 * FRACUNIT, 90 degrees off turns 22.5
	// this tic. The minimum of FRACUNIT rules out division by zero and overshooting.
	if (delta)
		f->angle += static_cast<binangle_t>(FixedDiv(delta, std::max(d.anglelag, FRACUNIT)));
}

void Looks(const player_t *player, const mobj_t *k, mobj_t *f, const followerdef_t &d, uint16_t color)
{
	f->color = k->colorized ? k->color : color;
	f->colorized = k->colorized;
	P_SetScale(f, FixedMul(d.scale, k->scale));
	K_GenericExtraFlagsNoZAdjust(f, k);
	// Overwritten every tic before the flags below are added, so hiding and translucency end with
	// their cause.
	f->renderflags = k->renderflags;
	if (player->pflags & PF_NOCONTEST)
		f->renderflags |= kHiddenEverywhere;
	else if ((player->pflags & PF_AUTORING) && !(K_PlayerCanUseItem(player) && (player->itemflags & IF_USERINGS)))
		f->renderflags |= kTrans50;
}

void MoveBubbles(const mobj_t *k, mobj_t *f, const followerdef_t &d)
{
	for (mobj_t *bubble = f->hnext; Live(bubble); bubble = bubble->hnext)
	{
		P_MoveOrigin(bubble, f->x, f->y, f->z);
		if (!Live(bubble))
			return;
		P_SetScale(bubble, FixedMul(d.bubblescale, k->scale));
		K_GenericExtraFlagsNoZAdjust(bubble, f);
		bubble->renderflags = k->renderflags;
		// A hidden follower keeps its bubble objects, so they have to be made invisible as well.
		if (f->threshold)
			P_SetMobjState(bubble, S_INVISIBLE);
	}
}

void ChooseState(const player_t *player, mobj_t *k, mobj_t *f, const followerdef_t &d)
{
	// The branches stand in order of priority: hurt, finished, hit confirm, ring, moving, idle.
	const bool spun = k->state == &states[S_ZUDA_SPINOUT];
	if (P_PlayerInPain(player) || spun || k->health <= 0)
	{
		// Both timers are dropped, so an interrupted reaction does not resume once the zuda
		// recovers.
		f->movecount = f->cvmem = 0;
		f->angle = player->drawangle;
		K_UpdateFollowerState(f, d.hurtstate, FOLLOWERSTATE_HURT);
		if (Live(f) && k->health <= 0)
			f->momz = k->momz;
	}
	else if (player->exiting)
	{
		if (K_IsPlayerLosing(player))
			K_UpdateFollowerState(f, d.losestate, FOLLOWERSTATE_LOSE);
		else
			K_UpdateFollowerState(f, d.winstate, FOLLOWERSTATE_WIN);
	}
	else if (f->movecount)
	{
		K_UpdateFollowerState(f, d.hitconfirmstate, FOLLOWERSTATE_HITCONFIRM);
		// Each timer runs down in its own branch, so a ring reaction waits for the hit confirm:
		// with movecount 3 and cvmem 5, the ring state starts on the fourth tic.
		f->movecount--;
	}
	else if (f->cvmem)
	{
		K_UpdateFollowerState(f, d.ringstate, FOLLOWERSTATE_RING);
		f->cvmem--;
	}
	else if (player->speed > 10 * k->scale)
		K_UpdateFollowerState(f, d.followstate, FOLLOWERSTATE_FOLLOW);
	else
		K_UpdateFollowerState(f, d.idlestate, FOLLOWERSTATE_IDLE);
}

// The horn over the follower, in the zuda's colour, facing away from it. It
// shakes harder the more of its time is left; while its sound still plays
// from it, its time does not run out.
void PlaceHorn(const mobj_t *k, mobj_t *f, int32_t hornsound)
{
	mobj_t *horn = f->hprev;
	if (!Live(horn))
		return;
	// Lets the next honk restart the horn; K_FollowerHornTaunt sets this flag so that further
	// viewers do not restart it before this runs.
	horn->flags2 &= ~MF2_AMBUSH;
	horn->color = k->color;
	P_MoveOrigin(horn, f->x, f->y, f->z + f->height);
	if (!Live(horn))
		return;
	K_FlipFromObject(horn, f);
	horn->angle = R_PointToAngle2(k->x, k->y, f->x, f->y);
	horn->destscale = static_cast<fixed16_t>(static_cast<int64_t>(k->scale) * 2 / 3);
	fixed16_t shake = 0;
	if (horn->fuse < 2)
	{
		if (zuda_effect_hooks.sound_playing && zuda_effect_hooks.sound_playing(horn, hornsound))
			horn->fuse++;
	}
	else
	{
		// At fuse 17 the shake is 16 / 2 = 8 times destscale, at fuse 2 half of it. The sign
		// changes each tic, and the 64-bit product avoids overflow.
		shake = static_cast<fixed16_t>(static_cast<int64_t>(horn->fuse - 1) * horn->destscale / 2);
		if (leveltime & 1)
			shake = -shake;
	}
	horn->sprxoff = P_ReturnThrustX(horn, horn->angle, shake);
	horn->spryoff = P_ReturnThrustY(horn, horn->angle, shake);
	horn->sprzoff = -horn->sprxoff;
}

// Follows one tic of a live follower; false when the follower went.
void Trail(player_t *player, mobj_t *f, const followerdef_t &d, const vector3_t &spot, uint16_t color)
{
	mobj_t *k = player->mo;
	// Steps the animation one tic before the state would run out, so that K_SetFollowerState sees
	// each change: it keeps extravalue2 current and turns a next state of 0 into hiding.
	if (f->tics == 1 && f->state)
		K_SetFollowerState(f, f->state->nextstate);
	if (!Live(f))
		return;
	const fixed16_t horzlag = std::max(d.horzlag, FRACUNIT), vertlag = std::max(d.vertlag, FRACUNIT);
	// Momentum is the gap divided by the lag: 40 units at a lag of 4 give 10 this tic, then less
	// as the gap closes. A lag under FRACUNIT would overshoot.
	f->momx = FixedDiv(FixedWrapSub(spot.x, f->x), horzlag);
	f->momy = FixedDiv(FixedWrapSub(spot.y, f->y), horzlag);
	// Passes on part of the height the zuda itself gained or lost, apart from the momentum set
	// below.
	f->z = FixedWrapAdd(f->z, FixedDiv(FixedWrapSub(k->z, k->old_z), vertlag));
	fixed16_t g = 0, t = 0;
	if (d.mode == FOLLOWERMODE_GROUND)
	{
		GroundBounds(d, k, f, spot, g, t);
		// With the zuda on the ground the follower is pulled down by extra gravity until Land
		// stops it; in the air it copies the zuda's vertical momentum.
		f->momz = P_IsObjectOnGround(k) ? FixedDiv(6 * P_GetMobjGravity(k), vertlag) + P_GetMobjZMovement(f) : k->momz;
	}
	else
		f->momz = FixedDiv(FixedWrapSub(spot.z, f->z), vertlag);
	// The order matters: Looks sets the scale that Land's bounce uses, and Face and Land read the
	// momentum set above.
	Looks(player, k, f, d, color);
	Face(player, k, f, d);
	if (d.mode == FOLLOWERMODE_GROUND)
		Land(d, k, f, g, t);
	MoveBubbles(k, f, d);
	// A hidden follower gets no new state, so it stays hidden until it is removed and spawned
	// again. The bubbles are handled first so that they hide too.
	if (f->threshold || !Live(f))
		return;
	ChooseState(player, k, f, d);
	if (Live(f))
		PlaceHorn(k, f, d.hornsound);
}
} // namespace

bool K_FollowerUsable(int32_t followernum)
{
	if (followernum == -1 || demo.playback)
		return true;
	for (unlockdef_t &unlock : unlockables)
		if (unlock.type == SECRET_FOLLOWER && M_UnlockableFollowerNum(&unlock) == followernum)
			return gamedata && gamedata->unlocked[&unlock - unlockables];
	return true;
}

bool K_SetFollowerByName(int32_t playernum, const char *name)
{
	if (playernum < 0 || playernum >= MAXPLAYERS || !name)
		return false;
	if (!strcasecmp(name, "None"))
	{
		K_SetFollowerByNum(playernum, -1);
		return true;
	}
	if (const int32_t num = K_FollowerAvailable(name); num >= 0)
	{
		K_SetFollowerByNum(playernum, num);
		return true;
	}
	NotFound(playernum, "Follower '%s' not found.\n", "Player %d (%s) follower '%s' not found\n", name);
	// An unknown name still takes the present follower off, though the answer is false.
	K_SetFollowerByNum(playernum, -1);
	return false;
}

void K_SetFollowerByNum(int32_t playernum, int32_t num)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	player_t *player = &players[playernum];
	// K_HandleFollower does nothing for a player until this is set, so even an invalid number sets
	// it and counts as no follower.
	player->followerready = true;
	if (num != -1 && !ValidFollower(num))
	{
		NotFound(playernum, "Follower %d not found\n", "Player %d (%s) follower %d not found\n", num);
		num = -1;
	}
	// Choosing the same follower again keeps the live object and its animation.
	if (num != player->followerskin)
		K_RemoveFollower(player);
	player->followerskin = num;
	demo_extradata[playernum] |= DXD_FOLLOWER;
}

void K_RemoveFollower(player_t *player)
{
	mobj_t *f = player ? player->follower : nullptr;
	if (!Live(f))
	{
		if (player)
			P_SetTarget2(&player->follower, static_cast<mobj_t *>(nullptr));
		return;
	}
	for (mobj_t *bubble = f->hnext; Live(bubble);)
	{
		// Read before the removal, after which the bubble's links can no longer be relied on.
		mobj_t *next = bubble->hnext;
		P_RemoveMobj(bubble);
		bubble = next;
	}
	// The horn and the bubbles are reached through the follower, so they must go before it does.
	if (Live(f->hprev))
		P_RemoveMobj(f->hprev);
	P_RemoveMobj(f);
	P_SetTarget2(&player->follower, static_cast<mobj_t *>(nullptr));
}

uint16_t K_GetEffectiveFollowerColor(uint16_t followercolor, const followerdef_t *def, uint16_t playercolor,
	const skin_t *skin)
{
	uint16_t c = followercolor;
	if (c == 0 && def)
		c = def->defaultcolor;
	// Real colours are used as they are. What is left, the two markers included, is worked out
	// from the player's colour, or from the skin's preferred one when that is 0. For example,
	// colour 0 with a default of FOLLOWERCOLOR_OPPOSITE and player colour 5 gives the invcolor of
	// colour 5.
	if (c >= 1 && c < numskincolors)
		return c;
	uint16_t base = playercolor;
	if (base == 0)
		base = skin ? skin->prefcolor : skins[0].prefcolor;
	if (c == FOLLOWERCOLOR_OPPOSITE && base < MAXSKINCOLORS)
		return skincolors[base].invcolor;
	return base;
}

int32_t K_GetEffectiveFollowerSkin(const player_t *player)
{
	return Substitute(player);
}

void K_SetFollowerState(mobj_t *follower, int32_t state)
{
	if (!Live(follower))
		return;
	// State 0 stands for no state, so the follower is hidden and marked instead; K_HandleFollower
	// would otherwise spawn a new one for an object that went.
	if (state == 0)
	{
		state = S_INVISIBLE;
		follower->threshold = 1;
	}
	if (state < 0 || state >= NUMSTATES)
		state = follower->info ? follower->info->spawnstate : S_INVISIBLE;
	// Asking for the current state again does not restart it.
	if (state == follower->extravalue2)
		return;
	follower->extravalue2 = state;
	P_SetMobjStateNF(follower, state);
	// Makes up for Trail stepping on at 1 instead of 0: a state of 4 tics is given 5 and still
	// lasts 4.
	if (Live(follower) && follower->tics > 0)
		follower->tics++;
}

void K_UpdateFollowerState(mobj_t *follower, int32_t state, int32_t kind)
{
	// Compares kinds, not states: extravalue2 moves along as the animation advances, so comparing
	// states alone would throw a long animation back to its start each tic.
	if (!Live(follower) || follower->extravalue1 == kind)
		return;
	K_SetFollowerState(follower, state);
	if (Live(follower))
		follower->extravalue1 = kind;
}

void K_HandleFollower(player_t *player)
{
	if (!player->followerready)
		return;
	if (player->followerskin < -1 || player->followerskin >= numfollowers)
		player->followerskin = -1;
	const int32_t n = Substitute(player);
	if (player->spectator || n < 0 || !Live(player->mo))
	{
		K_RemoveFollower(player);
		return;
	}
	const followerdef_t &d = followers[n];
	mobj_t *k = player->mo;
	const vector3_t spot = Spot(d, k);
	const int32_t skin = player->skin;
	// A substitute follower takes its definition's default colour and ignores the player's
	// follower colour.
	const uint16_t color = player->followerskin < 0 ? d.defaultcolor
													: K_GetEffectiveFollowerColor(player->followercolor, &d, k->color,
														  skin >= 0 && skin < numskins ? &skins[skin] : nullptr);
	mobj_t *f = player->follower;
	if (!Live(f))
	{
		if (!Spawn(player, d, spot))
			return;
		f = player->follower;
	}
	else
	{
		if (P_MobjIsFrozen(f))
			return;
		Trail(player, f, d, spot, color);
	}
	// Copies the zuda's hit-lag last, so that both freeze together and this tic's movement and
	// state are already set.
	if (Live(f) && !f->threshold && k->hitlag)
	{
		f->hitlag = k->hitlag;
		f->eflags |= k->eflags & MFE_DAMAGEHITLAG;
	}
}

namespace
{

// The melody horn answers ancient shrines: a local player's own honk, not in a
// replay, on a map whose melody is not found yet.
bool MelodyAnswers(const player_t *taunter, const followerdef_t &d)
{
	if (demo.playback || d.hornsound != sfx_melody || taunter->bot || !P_IsPartyPlayer(taunter))
		return false;
	// A map number without a header has no record of the melody, so it counts as not found.
	return !(gamemap >= 1 && gamemap <= nummapheaders && mapheaderinfo[gamemap - 1] &&
		(mapheaderinfo[gamemap - 1]->records.mapvisited & MV_MYSTICMELODY));
}

// Every shrine without a live horn code gets one, hidden, for 70 tics.
void MarkShrines()
{
	for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
	{
		// The tracer doubles as the mark of an answered shrine: another honk while the code lives
		// adds no second one.
		if (mo->type != MT_ANCIENTSHRINE || Live(mo->tracer))
			continue;
		mobj_t *code = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_HORNCODE);
		if (!Live(code))
			continue;
		P_SetTarget2(&mo->tracer, code);
		code->renderflags |= kHiddenEverywhere;
		code->fuse = 70;
	}
}

} // namespace

void K_FollowerHornTaunt(player_t *taunter, player_t *viewer, bool melody)
{
	if (!taunter || !viewer)
		return;
	const int32_t n = Substitute(taunter);
	if (!ValidFollower(n))
		return;
	const followerdef_t &d = followers[n];
	melody = melody && MelodyAnswers(taunter, d);
	// cv_tastelesstaunts skips the horn setting, the display test here and the taunthorns test
	// below.
	if (!cv_tastelesstaunts.value)
	{
		if (!cv_karthorns.value && !melody)
			return;
		if (!P_IsDisplayPlayer(viewer))
			return;
	}
	mobj_t *k = taunter->mo, *f = taunter->follower;
	if (!Live(k) || !Live(f))
		return;
	if (taunter->karthud[khud_taunthorns] && !cv_tastelesstaunts.value)
		return;
	if (melody)
		MarkShrines();
	mobj_t *horn = f->hprev;
	if (!Live(horn))
	{
		horn = P_SpawnMobj(f->x, f->y, f->z + f->height, MT_HORNCODE);
		if (!Live(horn))
			return;
		P_SetTarget2(&f->hprev, horn);
		P_SetTarget2(&horn->target, f);
		K_FlipFromObject(horn, f);
		horn->color = k->color;
		SetBoth(horn->angle, horn->old_angle, R_PointToAngle2(k->x, k->y, f->x, f->y));
	}
	// Restarts the horn once, however many viewers follow before PlaceHorn clears the flag. It
	// starts a tenth above its final size, hidden from everyone, and each viewer's call then
	// uncovers it for that view.
	if (!(horn->flags2 & MF2_AMBUSH))
	{
		horn->destscale = static_cast<fixed16_t>(static_cast<int64_t>(k->scale) * 2 / 3);
		P_SetScale(horn, static_cast<fixed16_t>(static_cast<int64_t>(horn->destscale) * 11 / 10));
		horn->fuse = 17;
		horn->renderflags |= kHiddenEverywhere;
		horn->flags2 |= MF2_AMBUSH;
	}
	const uint32_t bit = K_GetPlayerDontDrawFlag(viewer);
	if (!bit)
		return;
	// Still hidden from everyone means this is the first viewer since the restart, so several
	// views on one screen start the sound once.
	if ((horn->renderflags & kHiddenEverywhere) == kHiddenEverywhere && zuda_effect_hooks.start_sound)
		zuda_effect_hooks.start_sound(nullptr, d.hornsound);
	horn->renderflags &= ~bit;
}

void K_FollowerHitReaction(player_t *player)
{
	const int32_t n = Substitute(player);
	// Starts the timer that ChooseState counts down; being hurt clears it and finishing takes
	// precedence over it.
	if (ValidFollower(n) && Live(player->follower))
		player->follower->movecount = followers[n].hitconfirmtime;
}
