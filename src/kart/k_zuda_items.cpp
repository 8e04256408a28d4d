// Items held by a zuda: the kinds behind roulette results and shields, the
// game's item object types, and the item half of the zuda's controls (rings,
// the insta-whip and guard, and each kind on the item button).
#include "kart/k_zuda_items.h"

#include <algorithm>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"
#include "kart/k_hitlag.h"
#include "kart/k_roulette.h"

// A kind that carries no shield, KITEM_SAD among them, falls through to KSHIELD_NONE, so the held
// item can be passed in without a check first.
shieldkind_t K_GetShieldFromItem(int32_t item)
{
	switch (item)
	{
	case KITEM_LIGHTNINGSHIELD: return KSHIELD_LIGHTNING;
	case KITEM_BUBBLESHIELD: return KSHIELD_BUBBLE;
	case KITEM_FLAMESHIELD: return KSHIELD_FLAME;
	case KITEM_GARDENTOP: return KSHIELD_TOP;
	default: return KSHIELD_NONE;
	}
}

// Results and kinds share their numbers below NUMKARTITEMS; from there up a result stands for
// several of one kind and needs the table. Pair this with K_ItemResultToAmount, which gives the
// count for the same result: KRITEM_QUADZEDEROVO becomes KITEM_ZEDEROVO here and 4 there.
itemkind_t K_ItemResultToType(int32_t result)
{
	if (result <= 0 || result >= NUMKARTRESULTS)
	{
		// Result 0 turns into the sad item quietly; other values out of range are also reported on
		// the console.
		if (result != 0)
			CONS_Printf("ERROR: K_GetItemResultToItemType - Item roulette gave bad item (%d) :(\n", result);
		return KITEM_SAD;
	}
	if (result < NUMKARTITEMS)
		return static_cast<itemkind_t>(result);
	switch (result)
	{
	case KRITEM_DUALSNEAKER:
	case KRITEM_TRIPLESNEAKER: return KITEM_SNEAKER;
	case KRITEM_TRIPLEBANANA: return KITEM_BANANA;
	case KRITEM_TRIPLEZEDEROVO:
	case KRITEM_QUADZEDEROVO: return KITEM_ZEDEROVO;
	case KRITEM_DUALJAWZ: return KITEM_RIDU;
	default: return KITEM_DERURIZE; // KRITEM_TRIPLEDERURIZE
	}
}

uint8_t K_ItemResultToAmount(int32_t result)
{
	// There is no range check here: a bad result yields 1. KITEM_RUVAZED is the one plain kind
	// that comes in a number, 5, rather than singly.
	switch (result)
	{
	case KRITEM_DUALSNEAKER:
	case KRITEM_DUALJAWZ: return 2;
	case KRITEM_TRIPLESNEAKER:
	case KRITEM_TRIPLEBANANA:
	case KRITEM_TRIPLEZEDEROVO:
	case KRITEM_TRIPLEDERURIZE: return 3;
	case KRITEM_QUADZEDEROVO: return 4;
	case KITEM_RUVAZED: return 5;
	default: return 1;
	}
}

// ------------------------------------------------------------------ item objects

zudaitemhooks_t zuda_item_hooks;

int32_t K_ItemType(zudaitemobj_t kind)
{
	// An out-of-range kind gives 0, the same "no object" number as a type that has not been
	// installed.
	return kind < NUMZUDAITEMOBJS ? zuda_item_hooks.types[kind] : 0;
}

bool K_IsItemType(const mobj_t *mo, zudaitemobj_t kind)
{
	// Zero has to be ruled out before comparing, or each kind still without a type number would
	// match an object whose type is 0.
	const int32_t type = K_ItemType(kind);
	return type != 0 && !P_MobjWasRemoved(mo) && mo->type == type;
}

bool K_PlayerCanUseItem(const player_t *player)
{
	return player->mo && !P_MobjWasRemoved(player->mo) && player->mo->health > 0 && !player->spectator &&
		!P_PlayerInPain(player) && !mapreset && leveltime > introtime;
}

void K_UnsetItemOut(player_t *player)
{
	// Only the held-out state ends here; itemtype and itemamount stay as they are.
	player->itemflags &= ~IF_ITEMOUT;
	player->itemscale = 0;
	player->bananadrag = 0;
}

fixed16_t K_ItemScaleForPlayer(const player_t *player)
{
	// An itemscale of 1 doubles the map's object scale, saturating instead of overflowing, and 2
	// halves it. Other values leave it alone.
	switch (player->itemscale)
	{
	case 1: return K_Saturate(2 * static_cast<int64_t>(mapobjectscale));
	case 2: return mapobjectscale / 2;
	default: return mapobjectscale;
	}
}

int32_t K_GetInvincibilityItemFrame()
{
	// Seven frames of 3 tics each make a 21-tic loop: tics 0 to 2 show frame 0, tics 18 to 20 show
	// frame 6.
	return static_cast<int32_t>((leveltime % 21) / 3);
}

int32_t K_GetZederovoItemFrame(int32_t count)
{
	// Frames start at 0 for one item, so three show frame 2. Counts above four stay on frame 3,
	// and a count of 0 shows frame 0.
	return std::clamp(count - 1, 0, 3);
}

bool K_IsPlayingDisplayPlayer(const player_t *player)
{
	return P_IsDisplayPlayer(player) && !player->exiting;
}

void K_MakeObjectReappear(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	mobj_t *pickup = P_MobjWasRemoved(mo->punt_ref) ? mo : mo->punt_ref;
	pickup->reappear = static_cast<int32_t>(leveltime + 1050);
}

bool K_PlayerCanPunt(const player_t *player)
{
	// These states allow a punt at any speed. A flame dash counts only while the flame shield is
	// still the item in hand.
	if (player->trickpanel > 1 || player->invincibilitytimer || player->growshrinktimer > 0 ||
		(player->flamedash && player->itemtype == KITEM_FLAMESHIELD))
		return true;
	// Without one of the states above, both tests must pass: a tripwire pass ranked above
	// TRIPPASS_SPEED and enough speed at this moment.
	if (player->tripwirepass <= TRIPPASS_SPEED)
		return false;
	return player->speed >= K_PlayerTripwireSpeedThreshold(player);
}

void K_SetTireGrease(player_t *player, int32_t tics)
{
	mobj_t *mo = player->mo;
	// Grease objects are spawned only when the timer was at 0. Greasing a player again just sets
	// the timer anew, so pairs do not pile up on one zuda.
	if (!player->tiregrease && !P_MobjWasRemoved(mo))
	{
		const binangle_t travel = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
		for (int32_t side = 0; side < 2; side++)
		{
			mobj_t *grease = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_TIREGREASE));
			if (P_MobjWasRemoved(grease))
				continue;
			P_SetTarget2(&grease->target, mo);
			P_SetTarget2(&grease->owner, mo);
			grease->angle = travel;
			// Sides 0 and 1 tell the two objects of the pair apart.
			grease->extravalue1 = side;
			grease->renderflags |= RF_REDUCEVFX;
		}
	}
	// The field is 16 bits wide, so 70000 tics are stored as 65535 instead of wrapping to 4464.
	player->tiregrease = static_cast<uint16_t>(std::clamp<int32_t>(tics, 0, UINT16_MAX));
}

bool K_IsSPBInGame()
{
	// Three places are searched, the cheapest first: the recorded place of the bomb, the items in
	// players' hands, and last the list of tracked objects.
	if (spbplace != -1 && spbplace != 255)
		return true;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].itemtype == KITEM_SPB)
			return true;
	int32_t steps = 0; // the list is the engine's own, but a bound costs nothing
	for (const mobj_t *mo = trackercap; mo && steps < 65536; mo = mo->trackernext, steps++)
		if (K_IsItemType(mo, ZITEM_SPB))
			return true;
	return false;
}

void K_BolzanTransfer(player_t *giver, player_t *receiver)
{
	// A delay on either side blocks the transfer, and so does a bomb the receiver already carries.
	if (giver->bolzantransferdelay || receiver->bolzantransferdelay || receiver->bolzanexplode)
		return;
	K_AddHitLag(receiver->mo, 5, false);
	K_DropHnextList(receiver);
	// The paper item is made from itemtype and itemamount, so it must come before K_StripItems
	// takes the items away.
	if (receiver->itemamount)
		K_DropPaperItem(receiver, receiver->itemtype, receiver->itemamount);
	K_StripItems(receiver);
	receiver->bolzanexplode = 210;
	// Blame is kept as an index into players, with -1 for nobody.
	receiver->bolzanblame = static_cast<int32_t>(giver - players);
	K_StopRoulette(&receiver->roulette);
	if (P_IsDisplayPlayer(receiver))
		K_ZudaSound(nullptr, "sfx_itrole", 255);
	K_AddHitLag(giver->mo, 5, false);
	giver->bolzanexplode = 0;
	giver->bolzanblame = -1;
	K_StopRoulette(&giver->roulette);
	// The giver waits longer than the receiver. As either delay blocks a transfer, the receiver
	// may pass the bomb to a third player once its own 15 is over, but not straight back while the
	// giver's 25 still runs.
	giver->bolzantransferdelay = 25;
	receiver->bolzantransferdelay = 15;
	K_ZudaStopSound(giver->mo, "sfx_v3u53");
	K_ZudaStopSound(giver->mo, "sfx_kc51");
}

void K_UpdateMobjItemOverlay(mobj_t *mo, int32_t item, int32_t count)
{
	constexpr uint32_t kFullBright = 0x100000, kPaperSprite = 0x400000;
	constexpr int32_t kFirstPowerUp = 32, kLastPowerUp = 37;
	if (P_MobjWasRemoved(mo))
		return;
	if (item >= kFirstPowerUp && item <= kLastPowerUp)
	{
		// Power-ups have a sheet of their own, counted from 0: kind 34 shows frame 2. They return
		// before the paper-sprite flag is added.
		mo->sprite = zuda_item_hooks.sprites[ZSPR_PWRB];
		mo->frame = static_cast<uint32_t>(item - kFirstPowerUp) | kFullBright;
		return;
	}
	if (item < KITEM_SAD || item >= NUMKARTITEMS)
		item = KITEM_SAD; // a kind from a record or a script that names nothing
	// A negative kind must not reach the cast below, where its set high bits would turn on frame
	// flags, so the sad item uses frame 0.
	int32_t sprite = zuda_item_hooks.sprites[ZSPR_ITEM], frame = std::max(item, 0);
	if (item == KITEM_INVINCIBILITY)
		sprite = zuda_item_hooks.sprites[ZSPR_ITMI], frame = K_GetInvincibilityItemFrame();
	else if (item == KITEM_ZEDEROVO)
		sprite = zuda_item_hooks.sprites[ZSPR_ITMO], frame = K_GetZederovoItemFrame(count);
	mo->sprite = sprite;
	mo->frame = static_cast<uint32_t>(frame) | kPaperSprite | kFullBright;
}

namespace
{
// The vector scaled to length 1.0; false for none.
bool Normalise(fixed16_t &x, fixed16_t &y)
{
	const fixed16_t length = FixedHypot(x, y);
	if (length == 0)
		return false;
	// Length 0 has returned by now, so neither division can be by zero.
	x = FixedDiv(x, length);
	y = FixedDiv(y, length);
	return true;
}
} // namespace

void K_HandleDirectionalInfluence(player_t *player)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo) || mo->health <= 0 || player->spectator)
		return;
	// Set before the stick is read, so a neutral stick marks the player as well.
	player->justdi = 30;
	// A flipped influence reverses both stick axes, turning the push by 180 degrees.
	const int32_t flip = player->flipdi ? -1 : 1;
	const fixed16_t s = flip * player->cmd.throwdir * FRACUNIT, t = -flip * player->cmd.turning * FRACUNIT;
	if (s == 0 && t == 0)
		return;
	// A deflection of 800 or more gives the full strength of 0.5, and 400 gives 0.25. Tumbling
	// triples it, up to 1.5.
	fixed16_t strength = std::min<fixed16_t>(FRACUNIT, FixedHypot(s, t) / 800) / 2;
	if (player->tumblebounces)
		strength *= 3;
	// The stick vector is turned by the zuda's facing, from stick axes to map axes.
	const fixed16_t c = finecosine[mo->angle >> ANGLETOFINESHIFT], n = finesine[mo->angle >> ANGLETOFINESHIFT];
	fixed16_t dx = FixedMul(s, c) - FixedMul(t, n), dy = FixedMul(s, n) + FixedMul(t, c);
	fixed16_t mx = mo->momx, my = mo->momy;
	const fixed16_t speed = FixedHypot(mx, my);
	if (!Normalise(dx, dy) || !Normalise(mx, my))
		return;
	// The push fades as it lines up with the momentum, forward or backward, and is strongest at a
	// right angle. Full strength at 90 degrees adds 0.5 sideways to a length of 1.0, which bends
	// the path by about 27 degrees; in a tumble 1.5 bends it by about 56.
	const fixed16_t dot = std::abs(FixedMul(dx, mx) + FixedMul(dy, my));
	const fixed16_t weight = FixedMul(std::max<fixed16_t>(0, FRACUNIT - dot), strength);
	mx += FixedMul(dx, weight);
	my += FixedMul(dy, weight);
	if (!Normalise(mx, my))
		return;
	// The bent direction takes the old speed back, so influence steers the zuda without speeding
	// it up or slowing it down.
	mo->momx = FixedMul(speed, mx);
	mo->momy = FixedMul(speed, my);
}

// The bomb's blast stands twice the zuda's height, rising from its floor side (its ceiling side upside down); the
// player who passed the bomb on is its source.
void K_SpawnBolzanExplosion(player_t *player, player_t *blame)
{
	mobj_t *zuda = player->mo;
	if (P_MobjWasRemoved(zuda))
		return;
	mobj_t *blast = P_SpawnMobjFromMobj(zuda, 0, 0, 0, K_ItemType(ZITEM_SPBEXPLOSION));
	if (P_MobjWasRemoved(blast))
		return;
	blast->height = 2 * zuda->height;
	if (zuda->eflags & MFE_VERTICALFLIP)
	{
		blast->eflags |= MFE_VERTICALFLIP;
		// The blast's top meets the zuda's top: a zuda at height 100 and 48 tall gets a blast 96
		// tall starting at 52, and both end at 148.
		blast->z = zuda->z + zuda->height - blast->height;
	}
	else
		blast->z = zuda->z;
	blast->threshold = 5;
	P_SetTarget2(&blast->tracer, zuda);
	if (blame && !P_MobjWasRemoved(blame->mo))
		P_SetTarget2(&blast->target, blame->mo);
}
