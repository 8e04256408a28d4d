// A player's tic around the zuda model: timers, spectators and the out,
// the choice of movement, the view height and tilt, and the after-think.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "info/sfx_numbers.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "math/m_vector.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "state/d_netstate.h"
#include "state/g_state.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

user_hooks_t user_hooks;

namespace
{
constexpr int LUA_HOOK_PLAYERTHINK = 23;
constexpr uint32_t kHiddenEverywhere = 0xF00000; // RF_DONTDRAW, all four views
constexpr uint32_t kFullbright = 0x100;
constexpr uint32_t kTranslucency = 0xF0000000, kTrans80 = 0x80000000;
constexpr uint16_t kForever = 0xFFFF;
constexpr int32_t kRebirthTics = 36;
constexpr int32_t kJoinGuard = 18;
constexpr binangle_t kTiltDeadZone = ANGLE_11hh;
constexpr uint8_t kNoFakeSkin = 255;
} // namespace

usergame_t P_UserGame()
{
	// Without the hook a value-initialised usergame_t is returned, so callers need no test of
	// their own.
	return user_hooks.game ? user_hooks.game() : usergame_t{};
}

fixed16_t P_UserTopSpeed(const player_t *player, bool boostpower, bool rubberband)
{
	return user_hooks.top_speed ? user_hooks.top_speed(player, boostpower, rubberband) : 0;
}

int32_t P_PlayerNum(const player_t *player)
{
	return static_cast<int32_t>(player - players);
}

int32_t P_LocalIndex(const player_t *player)
{
	const int32_t playernum = P_PlayerNum(player);
	// splitscreen counts the local players beyond the first, hence the inclusive test; the second
	// test keeps the index within four.
	for (int32_t local = 0; local <= splitscreen && local < 4; local++)
		if (g_localplayers[local] == playernum)
			return local;
	return -1;
}

void P_ResetPlayer(player_t *player)
{
	player->carry = CR_NONE;
	player->onconveyor = 0;
	player->trickpanel = 0;
	player->glancedir = 0;
	player->fastfall = 0;
	player->turbine = 0;
	if (user_hooks.end_bungee)
		user_hooks.end_bungee(player);
	if (user_hooks.end_turbine)
		user_hooks.end_turbine(player);
	// The fields above are reset even when the object is gone; only the tilt needs a live one.
	if (player->mo && !P_MobjWasRemoved(player->mo))
		P_ResetPitchRoll(player->mo);
}

void P_ResetPlayerCheats()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		player_t *player = &players[i];
		player->pflags &= ~PF_GODMODE;
		player->tempcheckpoint = false;
		mobj_t *mo = player->mo;
		if (!mo || P_MobjWasRemoved(mo))
			continue;
		mo->flags &= ~MF_NOCLIP;
		// Both scales are set, so a resized kart returns to normal at once and does not grow or
		// shrink towards it.
		mo->destscale = mapobjectscale;
		P_SetScale(mo, mapobjectscale);
	}
}

void P_TickAltView(altview_t *view)
{
	// A removed target ends the view early. Otherwise the reference is dropped on the tic that
	// takes the count from 1 to 0; a count of 0 leaves the target alone.
	if (view->mobj && P_MobjWasRemoved(view->mobj))
	{
		P_SetTarget2(&view->mobj, static_cast<mobj_t *>(nullptr));
		view->tics = 0;
	}
	if (view->tics > 0 && --view->tics == 0)
		P_SetTarget2(&view->mobj, static_cast<mobj_t *>(nullptr));
}

void P_CameraLookFrom(camera_t *cam, const mobj_t *mo)
{
	cam->x = mo->x;
	cam->y = mo->y;
	cam->z = mo->z;
	cam->angle = mo->angle;
	cam->aiming = mo->pitch;
	cam->subsector = mo->subsector;
}

namespace
{
// The eye's height above the object's bottom (below its top, flipped).
fixed16_t EyeZ(const mobj_t *mo, fixed16_t above)
{
	// With z 0, height 48 and 41 above, the eye is at 41, or at 7 when flipped.
	return (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height - above : mo->z + above;
}

fixed16_t NormalViewHeight(const mobj_t *mo)
{
	return mo->height * 41 / 48;
}
} // namespace

void P_CalcHeight(player_t *player)
{
	mobj_t *mo = player->mo;
	const fixed16_t topspeed = P_UserTopSpeed(player, false, false);
	const fixed16_t moved = FixedHypot(player->rmomx, player->rmomy);
	// The bob is strongest at rest and fades with speed: at half the top speed it is half of
	// cv_movebob, and it stops falling at an eighth. With no top speed known the eighth applies.
	const fixed16_t slow = FRACUNIT - (topspeed > 0 ? FixedDiv(moved, topspeed) : FRACUNIT);
	player->viewbob = FixedMul(cv_movebob.value, std::clamp<fixed16_t>(slow, FRACUNIT / 8, FRACUNIT));
	// Off the ground, and for spectators, the eye keeps its height and is held one scaled unit
	// from the plane next to the head. An object that passes through planes is not held at all.
	if (!P_IsObjectOnGround(mo) || player->spectator)
	{
		player->viewz = EyeZ(mo, player->viewheight);
		if (mo->flags & MF_NOCLIPHEIGHT)
			return;
		const fixed16_t margin = FRACUNIT * 1; // one unit, times the scale
		if (mo->eflags & MFE_VERTICALFLIP)
			player->viewz = std::max(player->viewz, mo->floorz + FixedMul(margin, mo->scale));
		else
			player->viewz = std::min(player->viewz, mo->ceilingz - FixedMul(margin, mo->scale));
		return;
	}
	if (player->playerstate == PST_LIVE)
		player->viewheight = FixedWrapAdd(player->viewheight, player->viewheightdelta);
	// The lowest eye height is half the normal one, 20.5 against 41 for a height of 48.
	const fixed16_t normal = NormalViewHeight(mo), lowest = mo->height * 41 / 96;
	if (player->viewheight > normal)
	{
		player->viewheight = normal;
		player->viewheightdelta = 0;
	}
	if (player->viewheight < lowest)
	{
		player->viewheight = lowest;
		// A view pressed to its lowest point needs a positive change, or it would stay there.
		if (player->viewheightdelta <= 0)
			player->viewheightdelta = 1;
	}
	if (player->viewheightdelta)
		player->viewheightdelta = std::max(FixedWrapAdd(player->viewheightdelta, FixedMul(FRACUNIT / 4, mo->scale)), 1);
	const fixed16_t bob = (leveltime & 1) ? player->viewbob : 0;
	player->viewz = EyeZ(mo, player->viewheight + bob);
	const fixed16_t margin = FixedMul(4 * FRACUNIT, mo->scale);
	// The floor limit is applied last, so it wins when the gap is too small for both margins.
	player->viewz = std::max(std::min(player->viewz, mo->ceilingz - margin), mo->floorz + margin);
}

namespace
{
bool Removed(const mobj_t *mo)
{
	return mo && P_MobjWasRemoved(mo);
}

void ClearRemovedReferences(player_t *player)
{
	// Pointers to removed objects are dropped before anything later in the tic follows them.
	for (mobj_t **slot : {&player->followmobj, &player->follower, &player->skyboxviewpoint, &player->skyboxcenterpoint})
		if (Removed(*slot))
			P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

// The player is out of lives: it leaves the round without a contest.
void Eliminate(player_t *player)
{
	mobj_t *mo = player->mo;
	mo->flags &= ~(MF_SOLID | MF_SHOOTABLE);
	// Unlinked under the old flags and linked again under the new ones. MF_NOBLOCKMAP decides
	// which lists the object is in, so changing it while linked would leave the object in the
	// blockmap.
	P_UnsetThingPosition(mo);
	mo->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT;
	P_SetThingPosition(mo);
	mo->standingslope = nullptr;
	mo->terrain = nullptr;
	mo->pmomz = 0;
	mo->hitlag = INT32_MAX;
	mo->renderflags |= kHiddenEverywhere;
	mo->reappear = -1;
	// The respawn point is moved to the place of the elimination.
	player->respawn.pointx = mo->x;
	player->respawn.pointy = mo->y;
	player->respawn.pointz = mo->z;
	// This state also keeps P_PlayerThink from eliminating the player again on the next tic.
	player->playerstate = PST_DEAD;
	player->pflags |= PF_ELIMINATED | PF_NOCONTEST | PF_LOSTLIFE;
	// The largest value, so that this player's time compares as slower than any real one.
	player->realtime = UINT32_MAX;
	if (user_hooks.tally_start)
		user_hooks.tally_start(player);
}

void TickAwayView(player_t *player)
{
	// The fields pass through a local view, and both must be written back: P_TickAltView may have
	// cleared the pointer or changed the count.
	altview_t view{player->awayviewmobj, player->awayviewtics};
	P_TickAltView(&view);
	player->awayviewmobj = view.mobj;
	player->awayviewtics = view.tics;
}

void KickStart(player_t *player)
{
	const ticcmd_t &cmd = player->cmd;
	if (!(player->pflags & PF_KICKSTARTACCEL))
	{
		player->kickstarthold = 0;
		return;
	}
	if (!(cmd.buttons & BT_ACCELERATE))
	{
		// Letting go after 35 tics or more latches the hold at 36, so the kart goes on without the
		// button; letting go sooner clears it.
		player->kickstarthold = player->kickstarthold > 34 ? 36 : 0;
		return;
	}
	const uint16_t all = BT_ACCELERATE | BT_DRIFT | BT_BRAKE;
	// A held button counts on, while a fresh press clears the count and so ends a latched hold.
	// Finishing, the three buttons together or the trick panel let a fresh press count too.
	if (player->exiting || (player->oldcmd.buttons & BT_ACCELERATE) || (cmd.buttons & all) == all ||
		player->trickpanel == 1)
	{
		player->kickstarthold++;
		// The count passes through 35 once and then stays at 36, since 37 is put back to 36. That
		// is what makes the bell below ring a single time for each hold.
		if (player->kickstarthold > 34 && player->kickstarthold != 35)
			player->kickstarthold = 36;
		// The bell rings once, for the player a local view shows.
		if (player->kickstarthold == 35 && !player->bot && P_IsDisplayPlayer(player) && mobj_hooks.start_sound)
			mobj_hooks.start_sound(nullptr, sfx_ding);
	}
	else
		player->kickstarthold = 0;
}

void RunClock(player_t *player, const usergame_t &game)
{
	// A finished, stopped or uncontested clock keeps its last value.
	if (player->exiting || game.mapreset || game.stoppedclock || (player->pflags & PF_NOCONTEST))
		return;
	if (leveltime < starttime)
	{
		player->realtime = 0;
		player->currentlaptime = 0;
		return;
	}
	player->realtime = leveltime - starttime;
	if (player->spectator)
		player->currentlaptime = 0;
	else if (player->currentlaptime != UINT32_MAX)
		player->currentlaptime++;
}

void TypingIndicator(player_t *player)
{
	const ticcmd_t &cmd = player->cmd;
	if (!(cmd.flags & TCF_TYPING))
	{
		player->chattypingtimer = player->chattypinganim = 0;
		return;
	}
	if (cmd.flags & TCF_KEYSTROKE)
	{
		// A timer of 13 or more means that the last keystroke was at most two tics ago, so fast
		// typing pushes the animation forward.
		if (player->chattypinganim && player->chattypingtimer >= 13)
		{
			if (player->chattypinganim < 16)
				player->chattypinganim = 24;
			else
			{
				const int32_t next = (player->chattypinganim / 16 + 1) * 16;
				// The step is half the way to the next multiple of 16, but at least 4: 20 goes to
				// 26, and 30 goes to 34. Too high a result is brought back to 16 by the test
				// further down.
				player->chattypinganim = static_cast<uint8_t>(
					player->chattypinganim + std::max(4, (next - player->chattypinganim) / 2));
			}
		}
		player->chattypingtimer = 15;
	}
	else if (player->chattypingtimer)
		player->chattypingtimer--;
	if (player->chattypingtimer + player->chattypinganim == 0)
		return;
	// After the last key the timer runs out first, and then the animation finishes: from 16 on it
	// runs until it reaches 40, while a value under 16 ends at once.
	if (player->chattypingtimer || (player->chattypinganim >= 16 && player->chattypinganim != 40))
	{
		player->chattypinganim++;
		// The animation loops from 62 back to 16, so the opening part, 1 to 15, is shown only at
		// the start.
		if (player->chattypinganim > 62)
			player->chattypinganim = 16;
	}
	else
		player->chattypinganim = 0;
}

void ChooseMovement(player_t *player)
{
	mobj_t *mo = player->mo;
	// The cases exclude each other and the first that holds wins: a respawn, then the reaction
	// delay, the zoom tube, the loop and last the player's own driving.
	if (player->respawn.state)
	{
		if (user_hooks.respawn_checker)
			user_hooks.respawn_checker(player);
		// The player's own momentum is cleared so that it is not carried through the respawn. In
		// state 2 the player may already move.
		player->rmomx = player->rmomy = 0;
		player->markedfordeath = 0;
		if (player->respawn.state == 2)
			P_MovePlayer(player);
	}
	else if (mo->reactiontime)
		mo->reactiontime--;
	else if (player->carry == CR_ZOOMTUBE && mo->tracer && mo->tracer->type == MT_TUBEWAYPOINT)
	{
		P_DoZoomTube(player);
		player->rmomx = player->rmomy = 0;
	}
	else if (player->loopstate.radius != 0)
	{
		P_PlayerOrbit(player);
		player->rmomx = mo->momx;
		player->rmomy = mo->momy;
	}
	else
		P_MovePlayer(player);
}

// The skin-changing character puts a disguise on once the race is under way, wears the one it was given,
// and takes it off at the finish.
void FakeSkins(player_t *player)
{
	if (!R_PlayerChangesSkins(player))
		return;
	mobj_t *mo = player->mo;
	// Without the flag the only thing left to do is to take the disguise off, and that waits for
	// the finish.
	if (!(player->charflags & SF_IRONMAN))
	{
		if (player->exiting)
			ClearFakePlayerSkin(player);
		return;
	}
	// State 2 with its timer run out no longer counts as respawning.
	const bool respawning = player->respawn.state && !(player->respawn.state == 2 && player->respawn.timer == 0);
	if (leveltime < starttime || player->exiting || mo->health <= 0 || respawning || P_PlayerInPain(player))
		return;
	if (player->fakeskin == kNoFakeSkin)
	{
		// Outside circuit gametypes a skin is drawn here; in a circuit the function waits until
		// fakeskin has been set elsewhere.
		if (!(gametyperules & GTR_CIRCUIT))
			SetRandomFakePlayerSkin(player, false, false);
		return;
	}
	SetFakePlayerSkin(player, player->fakeskin);
	if (player->spectator)
		return;
	if (mobj_hooks.start_sound)
		mobj_hooks.start_sound(mo, sfx_dsgs1);
	if (skin_object_hooks.magician_particles)
		skin_object_hooks.magician_particles(mo, 5);
}

bool InPain(const player_t *player)
{
	return P_PlayerInPain(player);
}

void CountDownFlashing(player_t *player, const usergame_t &game)
{
	mobj_t *mo = player->mo;
	// The count stands still while the player is hurt, and with bumpers also while it is in the
	// air, so the protection does not run out before the kart can drive. The endless value 0xFFFF
	// is left alone.
	if (player->flashing && player->flashing != kForever && (player->spectator || !InPain(player)) &&
		(!game.bumpers || P_IsObjectOnGround(mo)))
		player->flashing--;
	// The decrement sits inside the test, so the fault ends on the very tic that control returns:
	// the kart becomes visible and solid again.
	if (player->nocontrol && player->nocontrol != kForever && --player->nocontrol == 0 && (player->pflags & PF_FAULT))
	{
		player->pflags &= ~PF_FAULT;
		mo->renderflags &= ~kHiddenEverywhere;
		mo->flags &= ~MF_NOCLIPTHING;
	}
}

void Blink(player_t *player)
{
	mobj_t *mo = player->mo;
	const bool faulted = player->respawn.state && player->respawn.viafault;
	// In these cases other code decides whether the kart is visible; clearing the bits here would
	// show a faulted or eliminated kart.
	if (!faulted && !(player->pflags & PF_NOCONTEST) && !player->karmadelay)
	{
		const int32_t flashtics = user_hooks.flashing_tics ? user_hooks.flashing_tics(player) : 0;
		if (player->vedevartimer || player->growshrinktimer > 0)
			mo->renderflags &= ~kHiddenEverywhere;
		else if ((leveltime & 1) && player->flashing > 1 && player->flashing < flashtics)
			mo->renderflags |= kHiddenEverywhere;
		else
			mo->renderflags &= ~kHiddenEverywhere;
	}
	if (player->stairjank)
		player->stairjank--;
}

// The tilt of the view toward the slope's roll, less the steering tilt.
void TiltView(player_t *player)
{
	if (player->respawn.state)
	{
		player->tilt = 0;
		return;
	}
	const mobj_t *mo = player->mo;
	int32_t target = -static_cast<int32_t>(mo->roll);
	// The absolute value is taken in 64 bits, because the lowest int32_t cannot be negated in 32.
	// Small rolls count as level.
	if (std::abs(static_cast<int64_t>(target)) < kTiltDeadZone)
		target = 0;
	target = std::clamp<int32_t>(target, -static_cast<int32_t>(ANGLE_45), ANGLE_45);
	target = static_cast<int32_t>(static_cast<binangle_t>(target) - Quaketilt(player));
	const int64_t gap = static_cast<int64_t>(target) - static_cast<int32_t>(player->tilt);
	// The ratio is the target's share of 45 degrees in fixed point. It speeds up the approach for
	// steep tilts: from level to a 45-degree target the first step is 45 * 2 / 33, about 2.7
	// degrees.
	const int64_t ratio = (std::abs(static_cast<int64_t>(target)) << 16) / ANGLE_45;
	const int64_t step = std::clamp<int64_t>((gap * (FRACUNIT + ratio) >> 16) / 33, INT32_MIN, INT32_MAX);
	player->tilt += static_cast<binangle_t>(step);
	// Integer division makes the last small gaps a step of 0, so the tilt is set to the target and
	// does not stop short of it.
	if (step == 0)
		player->tilt = static_cast<binangle_t>(target);
}

// Speed over half the top speed, saturating.
fixed16_t HalfTopSpeedFraction(const player_t *player)
{
	const int64_t half = P_UserTopSpeed(player, false, false) / 2;
	// With no top speed known the speed counts as the largest fraction, which also avoids a
	// division by zero.
	if (half <= 0)
		return INT32_MAX;
	// At the full top speed this is 2.0 in fixed point; the shift is done in 64 bits and the
	// result capped.
	return static_cast<fixed16_t>(std::min<int64_t>((int64_t{player->speed} << FRACBITS) / half, INT32_MAX));
}

// Under water a kart gives off bubbles, the more the faster it drives. Where
// a bubble appears does not advance the stream: only the choice of type does.
void Bubbles(player_t *player)
{
	constexpr randclass_t PR_BUBBLE = 5;
	mobj_t *mo = player->mo;
	if (!(mo->eflags & MFE_UNDERWATER) || player->spectator || player->curshield == KSHIELD_BUBBLE)
		return;
	const fixed16_t frac = HalfTopSpeedFraction(player);
	// The odds grow from 1 at rest to 4 at half the top speed, so the threshold for a small bubble
	// rises from 4096 to 16384.
	const fixed16_t odds = static_cast<fixed16_t>(std::min<int64_t>(3 * int64_t{frac} + FRACUNIT, INT32_MAX));
	mobjtype_t type;
	if (P_RandomFixed(PR_BUBBLE) < FixedMul(4096, odds))
		type = MT_SMALLBUBBLE;
	else if (P_RandomFixed(PR_BUBBLE) < FixedMul(768, odds))
		type = MT_MEDIUMBUBBLE;
	else
		return;
	// The seed is saved here and put back after the three offsets; further draws for the position
	// belong between the two calls.
	const uint32_t seed = P_GetRandSeed(PR_BUBBLE);
	const fixed16_t dx = P_RandomRange(PR_BUBBLE, -16, 16) * mo->scale;
	const fixed16_t dy = P_RandomRange(PR_BUBBLE, -16, 16) * mo->scale;
	const fixed16_t dz = P_RandomRange(PR_BUBBLE, -16, 16) * mo->scale;
	P_SetRandSeedNet(PR_BUBBLE, P_GetInitSeed(PR_BUBBLE), seed);
	// Dividing by 5/4 puts the bubble at four fifths of the kart's height, measured from the top
	// when flipped.
	const fixed16_t rise = FixedDiv(mo->height, 5 * FRACUNIT / 4);
	const fixed16_t z = (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height - rise : mo->z + rise;
	mobj_t *bubble = P_SpawnMobj(mo->x + dx, mo->y + dy, z + dz, type);
	bubble->color = 65;
	bubble->colorized = true;
	// The bubble takes the kart's momentum in proportion to its speed, at most 1.1 times.
	const fixed16_t carried = std::min(frac, FixedDiv(11 * FRACUNIT, 10 * FRACUNIT));
	vector3_t momentum{FixedMul(mo->momx, carried), FixedMul(mo->momy, carried), FixedMul(mo->momz, carried)};
	if (mo->standingslope)
		P_QuantizeMomentumToSlope(&momentum, mo->standingslope);
	bubble->momx = momentum.x;
	bubble->momy = momentum.y;
	bubble->momz = momentum.z;
	bubble->threshold = 42;
	const fixed16_t scale = FixedMul(mo->scale, 3 * FRACUNIT / 2);
	P_SetScale(bubble, scale);
	bubble->destscale = scale;
}

void DeadThink(player_t *player, const usergame_t &game)
{
	mobj_t *mo = player->mo;
	if (mo)
	{
		if (player->spectator)
			mo->renderflags |= kTrans80 | kFullbright;
		else
			mo->renderflags &= ~(kFullbright | kTranslucency);
	}
	player->viewheightdelta = 0;
	// The count stops at its maximum; if it wrapped to a negative number, the rebirth test below
	// would fail.
	if (player->deadtimer < INT32_MAX)
		player->deadtimer++;
	bool out;
	if (player->pflags & PF_NOCONTEST)
	{
		if (game.circuit)
		{
			player->karthud[khud_TIMEOVERCAM]++;
			if (mo)
				mo->flags |= MF_NOCLIP | MF_NOGRAVITY;
		}
		else
			player->karthud[khud_TIMEOVERCAM] = 0;
		out = true;
	}
	else
	{
		player->karthud[khud_TIMEOVERCAM] = 0;
		// A bot is not put out by having no lives left, and lives count only where the rules use
		// them.
		out = !player->bot && game.lives && player->lives == 0;
	}
	// A player who is out stays dead: the rebirth below is skipped for good causes and during the
	// exit countdown alike.
	out = out || (player->pflags & PF_ELIMINATED) || game.exitcountdown;
	if (!out && player->deadtimer >= kRebirthTics)
	{
		// A lone human in a game with checkpoints retries through the hook; in all other cases the
		// new state asks for a respawn.
		if (!game.netgame && !game.splitscreen && !player->bot && game.checkpoints)
		{
			if (user_hooks.retry)
				user_hooks.retry();
		}
		else
			player->playerstate = PST_REBORN;
	}
	const int32_t local = P_LocalIndex(player);
	// The count passes 70 once in a death, so the director is switched on a single time and can be
	// turned off again.
	if (local >= 0 && out && game.bumpers && player->deadtimer == 70 && user_hooks.toggle_director)
		user_hooks.toggle_director(local, true);
	if (mo)
		P_CalcHeight(player);
}
} // namespace

void P_PlayerThink(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	const usergame_t game = P_UserGame();
	if (mo->health <= 0 && player->playerstate == PST_LIVE)
	{
		CONS_Debug(DBG_GAMELOGIC, "P_PlayerThink: Player %d in PST_LIVE with 0 health. (\"Zombie bug\")\n",
			P_PlayerNum(player));
		// A kart without health must take the dead path below, not the driving one.
		player->playerstate = PST_DEAD;
	}
	if (game.lives && player->lives < 1 && player->playerstate != PST_DEAD)
		Eliminate(player);
	ClearRemovedReferences(player);
	// Saved before anything turns the kart this tic; after-images use it as the earlier angle.
	player->olddrawangle = player->drawangle;
	TickAwayView(player);
	if (player->flashcount)
		player->flashcount--;
	// A hurt player counts as airborne even on the ground. The last flight's length is kept when
	// the count returns to 0.
	if (!P_IsObjectOnGround(mo) || P_PlayerInPain(player))
		player->airtime++;
	else
	{
		player->lastairtime = player->airtime;
		player->airtime = 0;
	}
	player->throwdir = player->cmd.throwdir >= 481 ? 1 : player->cmd.throwdir <= -481 ? -1 : 0;
	KickStart(player);
	if (!game.mapreset && game.circuit && game.racecountdown == 1 && !player->spectator && !player->exiting &&
		!(player->pflags & PF_NOCONTEST) && player->lives > 0)
	{
		P_DoTimeOver(player);
		// The time-over may have killed the player. The tic then ends here, though the script hook
		// still gets its call.
		if (player->playerstate == PST_DEAD)
		{
			LUA_HookPlayer(player, LUA_HOOK_PLAYERTHINK);
			return;
		}
	}
	if (player->spectator)
	{
		player->rings = 0;
		mo->health = 1;
	}
	// Renewed on each tic before the intro ends, so the countdown further down takes it only to 1;
	// control comes back shortly after the last renewal.
	if (leveltime < introtime)
		player->nocontrol = 2;
	RunClock(player, game);
	TypingIndicator(player);
	// A frozen player stops here, after its clock and typing mark but before movement, the timers
	// and the script hook.
	if (P_MobjIsFrozen(mo))
		return;
	// A finish-line crossing counts once per tic: the mark of the last tic's goes. The void mark of a start fault
	// stays until the kart logic puts the kart back once its hit-lag is over: cleared here, the fault's hit-lag
	// outlived it and the kart kept its endless control lock for the rest of the round.
	player->pflags &= ~PF_HITFINISHLINE;
	P_MobjCheckWater(mo);
	if (player->playerstate != PST_LIVE)
	{
		DeadThink(player, game);
		LUA_HookPlayer(player, LUA_HOOK_PLAYERTHINK);
		return;
	}
	// A press toggles the wish to join. The 18 tics of flashing set with it block further toggles,
	// or a held button would flip the wish every tic.
	if (game.multiplayer && player->spectator && !player->bot && (player->cmd.buttons & BT_ATTACK) && !player->flashing)
	{
		player->pflags ^= PF_WANTSTOJOIN;
		player->flashing = kJoinGuard;
	}
	ChooseMovement(player);
	player->pflags &= ~PF_STASIS;
	if (player->onconveyor == 3)
		player->cmomx = player->cmomy = 0;
	else if (player->onconveyor == 1)
		player->onconveyor = 3;
	Bubbles(player);
	if (player->invincibilitytimer == 1 && user_hooks.ghost_color)
		user_hooks.ghost_color(player);
	// Counted before Blink, which therefore sees this tic's value and not the last one's.
	CountDownFlashing(player, game);
	Blink(player);
	FakeSkins(player);
	if (user_hooks.zuda_think)
		user_hooks.zuda_think(player, &player->cmd);
	// The tilt is left as it is after the finish and inside a loop.
	if (!player->exiting && player->loopstate.radius == 0)
		TiltView(player);
	// Sliding lasts one tic at a time: whatever causes it has to set it again.
	if (player->carry == CR_SLIDING)
		player->carry = CR_NONE;
	LUA_HookPlayer(player, LUA_HOOK_PLAYERTHINK);
}

namespace
{
void RemoveFollowItem(player_t *player)
{
	if (!player->followmobj)
		return;
	P_RemoveMobj(player->followmobj);
	P_SetTarget2(&player->followmobj, static_cast<mobj_t *>(nullptr));
}

// The skin's follow item: kept while the player drives with health, made
// anew when missing, and trailing the player.
void FollowItem(player_t *player)
{
	mobj_t *mo = player->mo;
	const bool wanted = !player->spectator && mo->health > 0 && player->followitem > 0 &&
		player->followitem < NUMMOBJTYPES;
	// An item of the wrong type, as after a change of skin, is removed first, so the code below
	// makes the right one in the same tic.
	if (player->followmobj && (!wanted || player->followmobj->type != player->followitem))
		RemoveFollowItem(player);
	if (!wanted)
		return;
	if (!player->followmobj)
	{
		mobj_t *item = P_SpawnMobjFromMobj(mo, 0, 0, 0, static_cast<mobjtype_t>(player->followitem));
		P_SetTarget2(&player->followmobj, item);
		// The links run both ways: the player refers to the item, and the item's tracer to the
		// kart.
		P_SetTarget2(&item->tracer, mo);
		item->flags2 |= MF2_LINKDRAW;
	}
	if (user_hooks.chase_follow_item)
		user_hooks.chase_follow_item(player->followmobj);
}

void HandleFollower(player_t *player)
{
	if (user_hooks.handle_follower)
		user_hooks.handle_follower(player);
}
} // namespace

void P_PlayerAfterThink(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	const usergame_t game = P_UserGame();
	// Asked on each tic after the finish, but the tally is started only while none is active.
	if (player->exiting && user_hooks.tally_active && !user_hooks.tally_active(player) && user_hooks.tally_start)
		user_hooks.tally_start(player);
	const bool grounded = mo && P_IsObjectOnGround(mo);
	if (grounded)
		player->outrun = 0;
	// Cleared before the sector check below, which runs for players in play and works on a fresh
	// value.
	if (player->onconveyor != 1 || !grounded)
		player->onconveyor = 0;
	if (!player->spectator)
		P_PlayerInSpecialSector(player);
	// A dead player keeps its follower but loses its follow item, and its view and the later steps
	// are skipped.
	if (player->playerstate == PST_DEAD)
	{
		HandleFollower(player);
		RemoveFollowItem(player);
		return;
	}
	bool firstperson = false;
	// One view without a chase camera is enough to have the eye height calculated in full;
	// otherwise the plain standing height serves.
	P_ForEachViewOf(player, [&firstperson](int32_t view) { firstperson = firstperson || !camera[view].chase; });
	if (firstperson)
		P_CalcHeight(player);
	else
	{
		player->viewheightdelta = 0;
		player->viewheight = NormalViewHeight(mo);
		player->viewz = EyeZ(mo, player->viewheight);
	}
	if (firstperson)
		if (const int32_t effect = P_EyePostImg(player))
			P_ForEachViewOf(player, [effect](int32_t view) {
				// The effect is set only for the first-person views; a chase view of the same
				// player stays as it was.
				if (!camera[view].chase)
					postimgtype[view] = effect;
			});
	if (game.multiplayer && player->spectator)
	{
		mo->renderflags |= kHiddenEverywhere;
		mo->flags |= MF_NOGRAVITY;
	}
	if (user_hooks.zuda_after_think)
		user_hooks.zuda_after_think(player);
	FollowItem(player);
	HandleFollower(player);
	// The hit count moves on only outside the hit-lag pause, so hits counted during the pause stay
	// in one tally until it ends.
	if (!(mo->eflags & MFE_HITLAGPAUSE))
	{
		player->timeshitprev = player->timeshit;
		player->timeshit = 0;
	}
	if (user_hooks.uses_bot_movement(player))
		user_hooks.update_bot_vars(player);
	if (grounded && firstperson)
		mo->pmomz = 0;
}
