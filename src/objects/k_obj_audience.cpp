// The follower audience, figures drawn from the character followers that hop
// or bob by the track and turn to watch the nearest player, and the servant
// hand, which points the way over a zuda whose player drives the wrong way or
// is told to look somewhere.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "info/info_colors.h"
#include "info/info_followers.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_draw.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

// Sets up and drives two kinds of object. Obj_AudienceInit picks a follower and colour for a
// figure and leaves its state in cvmem, its hop strength in movefactor and its bob speed in
// cusval, which Obj_AudienceThink reads to bob or hop it. For the hand, PF_POINTME or PF_WRONGWAY
// lets Obj_ServantHandSpawning charge the player's handtimer until a hand spawns;
// Obj_ServantHandThink then places it and Obj_ServantHandFuse decides whether it stays. Random
// picks share one stream, so the order of the draws is part of the simulation.
constexpr randclass_t kAudienceStream = 10;
constexpr std::size_t kMostNames = 32;
constexpr int32_t kNobody = 16;
// A colour value meaning "pick one at random" (any value at or above numskincolors does).
constexpr uint16_t kRandomColor = 0xFFFF;

std::string ThingName(const mapthing_t *mthing)
{
	if (mapthings && mthing >= mapthings && mthing < mapthings + nummapthings)
		return std::to_string(mthing - mapthings);
	return "?";
}

// The words of a map thing's text: split at blanks (and commas when asked), an underscore standing for a blank.
std::vector<std::string> Words(const char *text, bool commas)
{
	std::vector<std::string> words;
	std::string word;
	for (const char *c = text ? text : ""; words.size() < kMostNames; c++)
	{
		// The terminator counts as an end too, so the last word is stored before the loop breaks.
		// With commas on, "a_b,,c" gives "a b" and "c": the empty word between the commas is
		// dropped.
		const bool end = *c == '\0' || *c == ' ' || *c == '\t' || (commas && *c == ',');
		if (!end)
		{
			word += *c == '_' ? ' ' : *c;
			continue;
		}
		if (!word.empty())
			words.push_back(word);
		word.clear();
		if (*c == '\0')
			break;
	}
	return words;
}

// The followers the thing names (warning about the others); none when it names none.
std::vector<int32_t> NamedFollowers(const mapthing_t *mthing)
{
	std::vector<int32_t> picks;
	for (const std::string &name : Words(mthing->stringargs[0], true))
	{
		const int32_t follower = K_FollowerAvailable(name.c_str());
		if (follower < 0)
			CONS_Alert(ALERT_WARNING, "Mapthing %s: Follower \"%s\" is invalid!\n", ThingName(mthing).c_str(),
				name.c_str());
		else
			picks.push_back(follower);
	}
	return picks;
}

// A random follower for the figure: -1 when the figure must go, -2 when there is no header to pick from.
int32_t RandomFollower(const mapthing_t *mthing)
{
	if (mthing && mthing->stringargs[0] && mthing->stringargs[0][0])
	{
		const std::vector<int32_t> picks = NamedFollowers(mthing);
		if (picks.empty())
		{
			CONS_Alert(ALERT_WARNING, "Mapthing %s: Follower audience has no valid followers to pick from!\n",
				ThingName(mthing).c_str());
			return -1;
		}
		// A name listed twice is in picks twice, and so is twice as likely to be drawn.
		return picks[P_RandomKey(kAudienceStream, static_cast<int32_t>(picks.size()))];
	}
	const mapheader_t *header = gamemap >= 1 && mapheaderinfo ? mapheaderinfo[gamemap - 1] : nullptr;
	if (!header)
		return -2;
	if (!header->audiencecount || !header->audience)
		return -1;
	return header->audience[P_RandomKey(kAudienceStream, header->audiencecount)];
}

bool NormalColor(uint16_t color)
{
	return color >= 1 && color < numskincolors;
}

uint16_t PickColor(const mapthing_t *mthing, const followerdef_t &follower)
{
	uint16_t color = follower.defaultcolor;
	const char *list = mthing ? mthing->stringargs[1] : nullptr;
	const std::vector<std::string> names = Words(list, false);
	if (!names.empty())
	{
		std::vector<uint16_t> colors;
		for (const std::string &name : names)
		{
			std::string lower = name;
			for (char &c : lower)
				c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
			uint16_t value = lower == "random" ? kRandomColor : R_GetColorByName(name.c_str());
			if (!value)
				CONS_Alert(ALERT_WARNING, "Mapthing %s: Follower color \"%s\" is invalid!\n", ThingName(mthing).c_str(),
					name.c_str());
			// An unknown name keeps its place in the draw as 0. If it is drawn, NormalColor turns
			// it down and the follower's default colour stands.
			colors.push_back(value);
		}
		const uint16_t picked = colors[P_RandomKey(kAudienceStream, static_cast<int32_t>(colors.size()))];
		if (NormalColor(picked) || picked == FOLLOWERCOLOR_MATCH || picked == FOLLOWERCOLOR_OPPOSITE)
			color = picked;
	}
	// A value past the colour table becomes a random entry. P_RandomKey(n) gives 0 to n - 1, so
	// with 10 colours the draw is 0 to 8 and the result 1 to 9, never 0.
	if (color >= numskincolors && numskincolors > 1)
		color = static_cast<uint16_t>(P_RandomKey(kAudienceStream, numskincolors - 1) + 1);
	return color;
}

} // namespace

void Obj_AudienceInit(mobj_t *figure, const mapthing_t *mthing, int32_t follower)
{
	figure->cvmem = 0;
	const bool random = follower < 0 || follower >= numfollowers;
	if (random)
	{
		follower = RandomFollower(mthing);
		// With no header the figure stays on the map, but its cvmem is still 0, so
		// Obj_AudienceThink neither turns nor moves it.
		if (follower == -2)
			return;
		if (follower < 0 || follower >= numfollowers)
		{
			P_RemoveMobj(figure);
			return;
		}
	}
	const followerdef_t &def = followers[follower];
	figure->destscale = FixedMul(figure->destscale * 3, def.scale);
	P_SetScale(figure, figure->destscale);
	fixed16_t hop = 8 * mapobjectscale;
	if (figure->flags2 & MF2_BOSSNOTRAP)
		hop = 0;
	else if (figure->type == MT_EMBLEM || (figure->flags & MF_NOGRAVITY) || def.bobamp > 0x3FFFF)
		hop = FixedMul(2 * mapobjectscale, def.bobamp);
	figure->movefactor = hop;
	figure->cusval = def.bobspeed;
	figure->lastlook = kNobody;
	// Hop sets this state again at each take-off, so it is kept only if it is a real state; 0
	// switches the figure off.
	figure->cvmem = hop == 0 ? def.idlestate : def.followstate;
	if (figure->cvmem > 0 && figure->cvmem < NUMSTATES)
		P_SetMobjState(figure, figure->cvmem);
	else
		figure->cvmem = 0;
	if (Gone(figure))
		return;
	// About half the figures get a 5 tic offset, so that neighbours don't move in step. Hop counts
	// it down once, while Bob keeps it as a lasting shift of phase.
	if (P_RandomFixed(kAudienceStream) <= 0x7FFF)
		figure->threshold = 5;
	if (random)
		figure->color = PickColor(mthing, def);
}

namespace
{

const player_t *Watched(const mobj_t *figure)
{
	const int32_t n = figure->lastlook;
	if (n < 0 || n >= MAXPLAYERS || !playeringame[n] || players[n].spectator || Gone(players[n].mo))
		return nullptr;
	return &players[n];
}

void ChooseWatched(mobj_t *figure)
{
	int32_t best = kNobody;
	fixed16_t bestdistance = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (!playeringame[i] || player.spectator || Gone(player.mo))
			continue;
		const fixed16_t across = R_PointToDist2(figure->x, figure->y, player.mo->x, player.mo->y);
		// The second call joins the flat distance with the height difference, so a player far
		// above counts as far away. On a tie the lower player number stays.
		const fixed16_t distance = R_PointToDist2(0, 0, across, player.mo->z - figure->z);
		if (best == kNobody || distance < bestdistance)
		{
			best = i;
			bestdistance = distance;
		}
	}
	figure->lastlook = best;
	if (best == kNobody)
		return;
	// Nearer players are looked at again sooner. At 10 units the wait is 10 + 35 + 10 = 55 tics;
	// at 100 units it is 70 + 100 % 35 = 100.
	const int32_t wait = bestdistance > 0x22FFFF ? 70 : (bestdistance >> FRACBITS) + 35;
	figure->movecount = wait + (bestdistance >> FRACBITS) % 35;
}

void Watch(mobj_t *figure)
{
	// A watched player who leaves, spectates or loses their body ends the wait at once. While
	// nobody can be watched movecount stays 0, so each call searches again.
	if (figure->movecount > 0 && !Watched(figure))
		figure->movecount = 0;
	if (figure->movecount > 0)
		figure->movecount--;
	else
		ChooseWatched(figure);
	const player_t *player = Watched(figure);
	if (!player)
		return;
	const binangle_t toward = R_PointToAngle2(figure->x, figure->y, player->mo->x, player->mo->y);
	// The signed difference gives the shorter way round. Up to about 5 degrees the figure snaps to
	// the player; beyond that it turns a fifth of what is left, so from 90 degrees it turns 18,
	// then 14.4.
	const int32_t left = static_cast<int32_t>(toward - figure->angle);
	const uint32_t size = left < 0 ? 0u - static_cast<uint32_t>(left) : static_cast<uint32_t>(left);
	figure->angle += size <= 59652325u ? static_cast<binangle_t>(left) : static_cast<binangle_t>(left / 5);
}

void Bob(mobj_t *figure)
{
	// The product may wrap, since a full turn of phase is 2^32. With cusval at FRACUNIT a turn
	// takes about 2608 tics. Shifting by 19 leaves the 13 bits that index the sine table.
	const uint32_t phase = (static_cast<uint32_t>(figure->threshold) + leveltime) *
		static_cast<uint32_t>(FixedMul(1647076, figure->cusval));
	figure->sprzoff = FixedMul(figure->movefactor, finesine[(phase >> 19) & FINEMASK]);
	// The added movefactor keeps the bob on one side of the figure's origin, from 0 to twice
	// movefactor, or the negative of that when flipped. An emblem swings evenly around its origin
	// instead.
	if (figure->type != MT_EMBLEM)
		figure->sprzoff += (figure->flags2 & MF2_OBJECTFLIP) ? -figure->movefactor : figure->movefactor;
}

// Launches the figure again whenever it has landed. A movefactor of 0 keeps it standing, and
// clearing momx and momy makes it come down where it took off. It may remove the figure, so
// callers must not use it afterwards without a check.
void Hop(mobj_t *figure, bool pitcheck)
{
	if (figure->threshold >= 1)
	{
		figure->threshold--;
		return;
	}
	if (!figure->movefactor || !behave::OnGround(figure))
		return;
	if (pitcheck && P_CheckDeathPitCollide(figure))
	{
		P_RemoveMobj(figure);
		return;
	}
	figure->momx = figure->momy = 0;
	figure->momz = P_MobjFlip(figure) * figure->movefactor;
	P_SetMobjState(figure, figure->cvmem);
}

} // namespace

void Obj_AudienceThink(mobj_t *figure, bool look, bool pitcheck)
{
	// In the last 16 tics of a fuse the figure flickers by toggling its visibility on each call,
	// and stops turning and moving. A fuse of 0 means none is running.
	if (figure->fuse >= 1 && figure->fuse <= 16)
	{
		figure->renderflags ^= RF_DONTDRAW;
		return;
	}
	if (!figure->cvmem)
		return;
	if (look)
		Watch(figure);
	if (figure->flags & MF_NOGRAVITY)
		Bob(figure);
	else
		Hop(figure, pitcheck);
}

// ------------------------------------------------------------------ servant hand

namespace
{

constexpr uint8_t kHandTics = 35;
constexpr int32_t kPopTics = 8;

void Drop(player_t *player)
{
	P_SetTarget2(&player->servanthand, static_cast<mobj_t *>(nullptr));
}

// Where the hand sits over its zuda, pushed ahead by the jab.
void PlaceHand(mobj_t *hand, mobj_t *zuda, const player_t *player, fixed16_t jab)
{
	const bool flipped = (zuda->eflags & MFE_VERTICALFLIP) != 0;
	const fixed16_t above = 30 * mapobjectscale;
	// z is an object's bottom, so under a flipped zuda the hand's own height comes off as well,
	// leaving the same gap of 30 units on either side.
	const fixed16_t z = flipped ? zuda->z - above - hand->height : zuda->z + zuda->height + above;
	hand->color = player->dye;
	hand->angle = player->handangle;
	P_MoveOrigin(hand, zuda->x + FixedMul(jab, behave::Cos(hand->angle)),
		zuda->y + FixedMul(jab, behave::Sin(hand->angle)), z);
	if (Gone(hand))
		return;
	hand->sprzoff = zuda->sprzoff;
	if (flipped)
		hand->eflags |= MFE_VERTICALFLIP;
	else
		hand->eflags &= static_cast<uint16_t>(~MFE_VERTICALFLIP);
	const int32_t view = static_cast<int32_t>(player - players);
	// Sets the hide bit of every player but this one, so nobody else sees the hand. The old bits
	// are cleared first.
	hand->renderflags = (hand->renderflags & ~RF_DONTDRAW) | (RF_DONTDRAW & ~(RF_DONTDRAWP1 << view));
}

void Squash(mobj_t *hand, bool wide)
{
	hand->spritexscale = wide ? 2 * FRACUNIT : FRACUNIT / 3;
	hand->spriteyscale = wide ? FRACUNIT / 2 : 3 * FRACUNIT;
}

} // namespace

void Obj_ServantHandSpawning(player_t *player)
{
	if (!(player->pflags & (PF_POINTME | PF_WRONGWAY)))
	{
		if (player->handtimer > 0)
			player->handtimer--;
		return;
	}
	if (!(player->pflags & PF_POINTME))
		player->handangle = player->nextwaypointangle; // the wrong way: point along the route
	// The timer climbs to 35 while a flag is set and falls to 0 otherwise, so a brief wrong turn
	// brings no hand and a brief correction doesn't dismiss one.
	if (player->handtimer < kHandTics)
		player->handtimer++;
	mobj_t *zuda = player->mo;
	if (player->handtimer < kHandTics || !Gone(player->servanthand) || Gone(zuda))
		return;
	const bool flipped = (zuda->eflags & MFE_VERTICALFLIP) != 0;
	const fixed16_t above = 30 * mapobjectscale;
	mobj_t *hand = P_SpawnMobj(zuda->x, zuda->y, flipped ? zuda->z - above : zuda->z + zuda->height + above,
		MT_SERVANTHAND);
	if (Gone(hand))
		return;
	if (flipped)
		hand->eflags |= MFE_VERTICALFLIP;
	P_SetTarget2(&hand->target, zuda);
	hand->fuse = kPopTics;
	P_SetTarget2(&player->servanthand, hand);
}

void Obj_ServantHandThink(mobj_t *hand)
{
	mobj_t *zuda = hand->target;
	if (Gone(zuda))
	{
		P_RemoveMobj(hand);
		return;
	}
	player_t *player = zuda->player;
	if (!player || player->servanthand != hand)
	{
		// A hand its player no longer has (a rebirth clears the player) pops out rather than hang where it is.
		if (!hand->fuse)
		{
			hand->fuse = kPopTics;
			Squash(hand, true);
		}
		return;
	}
	if (zuda->health <= 0)
		return;
	fixed16_t jab = 0;
	// Popping in, with handtimer at 17 or more, the hand is tall for fuse 8 to 5 and then wide.
	// Popping out, below 17, the order is reversed.
	if (hand->fuse)
		Squash(hand, (hand->fuse < 5) != (player->handtimer < 17));
	else
	{
		// h is 4 only when threshold is a multiple of 8, the rest position. From there the jab
		// runs 2, 4, 6, 8, 6, 4, 2 units and back to rest, and a hand no longer needed leaves only
		// from rest, never in the middle of a jab.
		const int32_t h = std::abs(hand->threshold % 8 - 4);
		if (h != 4)
		{
			jab = (8 - 2 * h) * mapobjectscale;
			hand->threshold++;
		}
		else if (player->handtimer)
			hand->threshold++;
		else
		{
			hand->fuse = kPopTics;
			Squash(hand, true);
		}
	}
	PlaceHand(hand, zuda, player, jab);
}

bool Obj_ServantHandFuse(mobj_t *hand)
{
	const mobj_t *zuda = hand->target;
	player_t *player = Gone(zuda) ? nullptr : zuda->player;
	// 17 tells the two pops apart. A pop-in starts at handtimer 35 and 8 tics later is still at 27
	// or more; a pop-out starts at 0 and reaches 8 at most.
	if (player && player->servanthand == hand && player->handtimer >= 17)
	{
		hand->spritexscale = hand->spriteyscale = FRACUNIT; // popped in: full size while its player needs it
		return true;
	}
	// Cleared only if the slot still holds this hand, as the player may have a newer one by now.
	// An empty slot lets Obj_ServantHandSpawning make the next.
	if (player && player->servanthand == hand)
		Drop(player);
	return false;
}

// Sets only the flag and the angle for each player in play; the hand itself comes once the flag
// has held long enough to fill handtimer.
void Obj_PointPlayersToXY(fixed16_t x, fixed16_t y)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t &player = players[i];
		if (!playeringame[i] || player.spectator || Gone(player.mo))
			continue;
		player.pflags |= PF_POINTME;
		player.handangle = R_PointToAngle2(player.mo->x, player.mo->y, x, y);
	}
}
