// The sealed-star scenery: the bobbing candle carrying its flame, the chain pieces a shattered spawner throws,
// spinning until they come to rest, the clouds of spinning coins and goblets laid out by their own generator, the
// holograms fading in and out or riding a carousel, lamps and window shines, the mace's trail of after-images, the
// bumpers that fling karts, the capsule targets and the Zezerozus pacing inside their ring of stars.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda_items.h"
#include "math/m_random.h"
#include "render/r_things.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

void Obj_SSCandleMobjThink(mobj_t *candle)
{
	// The phase is kept in whole degrees and grows by 3 a tic, so one bob lasts 120 tics.
	candle->extravalue1 = (candle->extravalue1 + 3) % 360;
	// The sine is added to the height rather than used as the height. The candle climbs for the
	// first 60 tics and sinks for the next 60, about nine and a half units in all, and ends a
	// cycle about where it began.
	candle->z += behave::Sin(static_cast<binangle_t>(candle->extravalue1) * ANG1) / 4;
	// Done after the candle has moved, so the flame does not trail it by a tic. Its x and y are
	// left alone.
	if (mobj_t *flame = candle->tracer; !behave::Gone(flame))
		flame->z = candle->z + 256 * FRACUNIT;
}

void Obj_SSChainMobjThink(mobj_t *piece)
{
	// A sixteenth of a turn, so a piece spins round once in 16 tics.
	piece->angle += ANGLE_22h;
	if (piece->momx == 0 && P_IsObjectOnGround(piece))
		P_RemoveMobj(piece);
}

namespace
{

// Counts the animation's interval down; at its end the frame number steps on through frames frames.
void Animate(mobj_t *mo, uint32_t frames)
{
	// The old value is compared and then lowered. With an interval of 3 the counter goes 3, 2, 1
	// and the frame steps on the third call; an interval of 0 or 1 steps on every call.
	if (mo->extravalue2-- > 1)
		return;
	mo->extravalue2 = mo->extravalue1;
	// Only the frame number wraps; the flag bits that share the field are put back unchanged
	// below.
	const uint32_t next = ((mo->frame & FF_FRAMEMASK) + 1) % frames;
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | next;
}

} // namespace

void Obj_SSCoinMobjThink(mobj_t *coin)
{
	Animate(coin, 4);
}

void Obj_SSGobletMobjThink(mobj_t *goblet)
{
	Animate(goblet, 8);
	// movedir is a signed turn per tic, given by the goblet cloud. A negative one wraps as an
	// unsigned angle and so turns the goblet the other way.
	goblet->angle += static_cast<binangle_t>(goblet->movedir);
}

// Each run moves the translucency one level along threshold, which is 1 or -1, and sets the fuse
// again so that the fade goes on. Levels run from 0 up to 10 and back.
void Obj_SSHologramMobjFuse(mobj_t *hologram)
{
	const int32_t level = static_cast<int32_t>((hologram->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	if (level >= 10)
		hologram->threshold = -1;
	else if (level == 0)
		hologram->threshold = 1;
	// The clamp keeps the level inside its bits of the frame field, whatever level the hologram
	// came with.
	const int32_t next = std::clamp(level + hologram->threshold, 0, 15);
	hologram->frame = (hologram->frame & ~FF_TRANSMASK) | (static_cast<uint32_t>(next) << FF_TRANSSHIFT);
	// The faintest level is held for 24 tics, the others for reactiontime. From level 9 going up,
	// next is 10 and waits 24; the following run turns threshold to -1 and goes back to 9.
	hologram->fuse = next > 9 ? 24 : hologram->reactiontime;
}

void Obj_SLSTMaceMobjThink(mobj_t *mace)
{
	// An after-image is left on even tics only, which halves the number of ghosts.
	if (leveltime & 1)
		return;
	// Action functions read their arguments from the globals var1 and var2, so both must be set
	// right before the call.
	var1 = 9;
	var2 = 0;
	A_GhostMe(mace);
}

namespace
{

constexpr fixed16_t U = FRACUNIT;

// The scenery generator: four words of xorshift state, seeded from the map thing so every machine lays a cloud out
// the same way; it never touches the game's random streams.
class SceneryRandom
{
public:
	// Only the first word comes from the seed. The other three start at fixed nonzero values, so a
	// seed of 0 works too; a xorshift state of all zeros would yield zeros forever.
	explicit SceneryRandom(int32_t seed) : a_(seed) {}
	int32_t Draw()
	{
		// The right shifts work on signed words and carry the sign bit down. Making them unsigned
		// would change the sequence, and with it the layout of every cloud.
		const int32_t r = a_ ^ (a_ >> 8) ^ d_ ^ (d_ >> 19);
		// The left-shift mixing for the next draw is done here, one draw ahead, so the seed itself
		// enters the first draw without it. The shift is unsigned because a signed one could
		// overflow.
		a_ = b_ ^ static_cast<int32_t>(static_cast<uint32_t>(b_) << 11);
		b_ = c_;
		c_ = d_;
		d_ = r;
		return r;
	}
	// 0 to 1.0 in 16.16.
	fixed16_t Fraction() { return std::abs(Draw() % 65537); }
	// 0 to k - 1, for a k above 0. The remainder is taken before the absolute value, so the lowest
	// int32_t, which has no positive twin, does not reach std::abs.
	int32_t Key(int32_t k) { return std::abs(Draw() % k); }

private:
	int32_t a_, b_ = 3154710, c_ = 9406548, d_ = 1028369;
};

// Narrows to 32 bits by stopping at the limits; a plain cast would wrap a huge product round to
// the opposite sign.
fixed16_t Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Sets the target scale along with the current one, so the object does not drift back towards an
// older destscale.
void ScaleBy(mobj_t *mo, fixed16_t scale)
{
	P_SetScale(mo, scale);
	mo->destscale = scale;
}

// Places count pieces of type round the cloud, no two closer than 256 units (scaled); each piece is then handed to
// dress with the generator's next draws.
template <typename Dress>
void SpawnCloud(mobj_t *cloud, int32_t seed, int32_t count, mobjtype_t type, Dress dress)
{
	// The layout depends on the exact order of draws: three for each try at a place, then whatever
	// dress takes. One more draw anywhere moves all pieces after it.
	SceneryRandom random(seed);
	// The cap keeps spacing below 2^31, so its square fits in 64 bits.
	const int64_t spacing = std::min<int64_t>(static_cast<int64_t>(256) * cloud->scale, INT32_MAX);
	std::vector<std::array<int64_t, 3>> placed; // scaled offsets from the cloud
	// Distances are judged between scaled offsets, while the spawn call below is given the
	// unscaled ones and applies the cloud's scale itself.
	const auto scaled = [cloud](const std::array<fixed16_t, 3> &offset) {
		return std::array<int64_t, 3>{FixedMul(offset[0], cloud->scale), FixedMul(offset[1], cloud->scale),
			FixedMul(offset[2], cloud->scale)};
	};
	// The box holds the pieces easily at any scale; the bound only keeps a broken scale from spinning forever.
	constexpr int32_t kMaxTries = 4096;
	for (int32_t i = 0; i < count; i++)
	{
		std::array<fixed16_t, 3> offset{};
		// If every try fails, the last offset is used all the same, so a piece may then stand too
		// close but the count is kept.
		for (int32_t tries = 0; tries < kMaxTries; tries++)
		{
			// x and y lie within 512 units either side of the cloud, z from 0 to 1024 above it. A
			// fraction of 0.25 gives 256 - 512 = -256. Separate statements fix the order of the
			// draws.
			offset[0] = FixedMul(1024 * U, random.Fraction()) - 512 * U;
			offset[1] = FixedMul(1024 * U, random.Fraction()) - 512 * U;
			offset[2] = FixedMul(1024 * U, random.Fraction());
			const std::array<int64_t, 3> at = scaled(offset);
			const auto too_close = [&](const std::array<int64_t, 3> &other) {
				uint64_t squared = 0;
				for (int32_t axis = 0; axis < 3; axis++)
				{
					const uint64_t gap = static_cast<uint64_t>(std::abs(at[axis] - other[axis]));
					// A gap this wide on one axis already proves the distance, and leaving here
					// also bounds the squares added below.
					if (gap >= static_cast<uint64_t>(spacing))
						return false;
					squared += gap * gap; // each below 2^62: the sum fits
				}
				// At scale 1.0, gaps of 100, 100 and 200 units give 60000, under 256 x 256 =
				// 65536, so the place is refused. Exactly 256 units apart is accepted.
				return squared < static_cast<uint64_t>(spacing * spacing);
			};
			if (std::none_of(placed.begin(), placed.end(), too_close))
				break;
		}
		// Recorded before the spawn, so a piece that fails to appear still keeps its place free.
		placed.push_back(scaled(offset));
		mobj_t *piece = P_SpawnMobjFromMobj(cloud, offset[0], offset[1], offset[2], type);
		if (behave::Gone(piece))
			continue;
		ScaleBy(piece, 2 * piece->scale);
		dress(piece, random);
	}
}

void SetFrameNumber(mobj_t *mo, int32_t number)
{
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>(number);
}

binangle_t WholeTurnFraction(fixed16_t fraction)
{
	return FixedAngle(FixedMul(fraction, 360 * U));
}

} // namespace

void Obj_SSCoinCloudMapThingSpawn(mobj_t *cloud, const mapthing_t *mthing)
{
	// The seed is the map thing's first argument, so two coin clouds of equal scale with the same
	// argument get the same layout.
	SpawnCloud(cloud, mthing->args[0], 10, MT_SS_COIN, [](mobj_t *coin, SceneryRandom &random) {
		coin->angle = WholeTurnFraction(random.Fraction());
		SetFrameNumber(coin, random.Key(4));
		// An interval of 3 to 10 tics. Both fields get the same draw: extravalue1 is the interval
		// Animate reloads, extravalue2 the running count, which starts full.
		coin->extravalue1 = coin->extravalue2 = random.Key(8) + 3;
	});
}

void Obj_SSGobletCloudMapThingSpawn(mobj_t *cloud, const mapthing_t *mthing)
{
	// The shift gives a goblet cloud another layout than a coin cloud with the same argument. It
	// is added unsigned so that a large argument wraps instead of overflowing.
	const int32_t seed = static_cast<int32_t>(static_cast<uint32_t>(mthing->args[0]) + 1267491679u);
	SpawnCloud(cloud, seed, 5, MT_SS_GOBLET, [](mobj_t *goblet, SceneryRandom &random) {
		goblet->angle = WholeTurnFraction(random.Fraction());
		SetFrameNumber(goblet, random.Key(8));
		goblet->extravalue1 = goblet->extravalue2 = random.Key(8) + 3;
		// 1 to 3 degrees a tic; the next draw reverses about half of the goblets.
		goblet->movedir = static_cast<int32_t>(FixedAngle(U + 2 * random.Fraction()));
		if (random.Fraction() <= 32767)
			goblet->movedir = -goblet->movedir;
	});
}

namespace
{

struct creature_name
{
	std::string_view name;
	int32_t state;
};
// Single holograms and carousels both look their words up here, so a new row serves both.
constexpr creature_name kCreatures[] = {{"bird", S_HOLOGRAM_BIRD}, {"fish", S_HOLOGRAM_FISH}, {"crab", S_HOLOGRAM_CRAB},
	{"squid", S_HOLOGRAM_SQUID}};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
	// Sizes are compared first because std::equal reads as many characters of b as a has. The
	// casts are needed since std::tolower is undefined for negative char values.
	return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
		return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
	});
}

// The creature state a word names, or S_NULL.
int32_t CreatureState(std::string_view word)
{
	for (const creature_name &creature : kCreatures)
		if (SameIgnoringCase(word, creature.name))
			return creature.state;
	return S_NULL;
}

// Bounds what one map string can spawn: 255 characters have room for 51 four-letter names.
constexpr std::size_t kMaxCarouselCreatures = 32;

// The creatures of a carousel's list: words apart at commas and blanks, read from at most 255 characters.
std::vector<int32_t> CarouselCreatures(const char *text)
{
	const std::string_view list(text, strnlen(text, 255));
	std::vector<int32_t> creatures;
	std::size_t start = 0;
	// For "bird, fish" the words are "bird", an empty one between comma and blank, and "fish". The
	// empty one matches no creature and is skipped. After the last word start is size + 1, which
	// ends the loop before substr could throw.
	while (start <= list.size() && creatures.size() < kMaxCarouselCreatures)
	{
		const std::size_t end = std::min(list.find_first_of(", ", start), list.size());
		if (const int32_t state = CreatureState(list.substr(start, end - start)); state != S_NULL)
			creatures.push_back(state);
		start = end + 1;
	}
	return creatures;
}

// Degrees a tic that cover speed units along a circle of radius units: (speed x 360) / (radius x 2 pi), saturated.
binangle_t CarouselTurn(int32_t speed, int32_t radius)
{
	const int64_t degrees = static_cast<int64_t>(speed) * 360 * U;
	// 411768 is 2 pi in 16.16. The radius must not be 0; the caller passes 1024 or a nonzero
	// argument times 4. Speed 8 on radius 1024 gives 2880 / 6434, about 0.45 degrees a tic, or
	// some 804 tics a turn.
	const int64_t circumference = static_cast<int64_t>(radius) * 411768;
	return FixedAngle(Saturate(degrees * U / circumference));
}

} // namespace

void Obj_SSHologramRotatorMapThingSpawn(mobj_t *carousel, const mapthing_t *mthing)
{
	if (!mthing->stringargs[0])
	{
		CONS_Alert(ALERT_WARNING, "MT_HOLOGRAM_ROTATOR %d: stringarg 0 is NULL\n", mthing->tid);
		return;
	}
	const std::vector<int32_t> creatures = CarouselCreatures(mthing->stringargs[0]);
	if (creatures.empty())
	{
		CONS_Alert(ALERT_WARNING,
			"MT_HOLOGRAM_ROTATOR %d: stringarg 0 consists exclusively of unrecognised creatures\n", mthing->tid);
		return;
	}
	const int32_t speed = mthing->args[0] ? mthing->args[0] : 8;
	// Radii past a few million units would overflow every later product; no map is that wide.
	const int32_t radius = mthing->args[1] ? std::clamp(mthing->args[1], -(1 << 22), 1 << 22) * 4 : 1024;
	// The distance covered along the circle in a tic, without its sign. The thinker uses it as the
	// level side of the tilt.
	carousel->cusval = Saturate(std::abs(static_cast<int64_t>(speed) * carousel->scale));
	carousel->movedir = static_cast<int32_t>(CarouselTurn(speed, radius));
	carousel->movefactor = Saturate(static_cast<int64_t>(radius) * carousel->scale);
	// Height and rate must both be above 0, or the carousel stays level: extravalue1 of 0 is what
	// the thinker tests.
	const bool bobs = mthing->args[2] > 0 && mthing->args[3] > 0;
	// Half of the bob's range, since the thinker adds it once as an offset and once times the
	// sine. An argument of 16 at scale 1.0 gives 32, a bob from 0 to 64 units above the carousel.
	carousel->extravalue1 = bobs ? Saturate(static_cast<int64_t>(mthing->args[2]) * carousel->scale * 2) : 0;
	// Half a degree a tic for each unit of the argument: 6 gives 3 degrees, a bob of 120 tics. The
	// product is taken in 64 bits before halving.
	carousel->extravalue2 = bobs
		? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(mthing->args[3]) * ANG1 / 2))
		: 0;

	// The empty list was turned away above, so this does not divide by 0. Three creatures stand
	// 120 degrees apart.
	const binangle_t spacing = FixedAngle(360 * U / static_cast<int32_t>(creatures.size()));
	mobj_t *last = carousel;
	for (std::size_t k = 0; k < creatures.size(); k++)
	{
		mobj_t *hologram = P_SpawnMobj(carousel->x, carousel->y, carousel->z, MT_SS_HOLOGRAM);
		if (behave::Gone(hologram))
			continue;
		P_SetTarget2(&last->hnext, hologram);
		P_SetTarget2(&hologram->hprev, last);
		P_SetTarget2(&hologram->target, carousel);
		last = hologram;
		P_SetMobjState(hologram, creatures[k]);
		if (behave::Gone(hologram))
			continue;
		// Counted by place in the list, so a hologram that failed to spawn leaves a gap and the
		// others keep their spots.
		hologram->angle = static_cast<binangle_t>(k) * spacing;
		// A negative speed runs the circle the other way, so the picture is mirrored to match.
		if (speed < 0)
			hologram->renderflags ^= RF_HORIZONTALFLIP;
	}
}

void Obj_SSHologramRotatorMobjThink(mobj_t *carousel)
{
	for (mobj_t *hologram : behave::ChainLinks(carousel->hnext, &mobj_t::hnext))
	{
		const fixed16_t old_z = hologram->z;
		fixed16_t z = hologram->z;
		if (carousel->extravalue1)
		{
			// The hologram's own random offset, drawn when it spawned, keeps the creatures from
			// bobbing in step. Unsigned arithmetic lets the product wrap at full turns.
			const binangle_t phase = (static_cast<binangle_t>(leveltime) +
										 static_cast<binangle_t>(hologram->extravalue2)) *
				static_cast<binangle_t>(carousel->extravalue2);
			z = carousel->z + carousel->extravalue1 + FixedMul(carousel->extravalue1, behave::Sin(phase));
		}
		hologram->angle += static_cast<binangle_t>(carousel->movedir);
		// The angle is the direction of travel, and the place on the circle lies 90 degrees behind
		// it. A hologram heading north (90) stands due east of the centre (0).
		const binangle_t out = hologram->angle - ANGLE_90;
		P_MoveOrigin(hologram, carousel->x + FixedMul(carousel->movefactor, behave::Cos(out)),
			carousel->y + FixedMul(carousel->movefactor, behave::Sin(out)), z);
		if (behave::Gone(hologram))
			continue;
		// The picture leans along its path: a rise of 8 units over 8 units of travel tilts it by
		// 45 degrees, and a level ride gives 0.
		hologram->rollangle = R_PointToAngle2(0, 0, carousel->cusval, z - old_z);
	}
}

void Obj_SSHologramMobjSpawn(mobj_t *hologram)
{
	hologram->fuse = hologram->reactiontime;
	// threshold must start as 1 or -1: the fuse routine sets it only at the ends of the range, and
	// a 0 in between would stop the fade. These draws use the game's random stream, so their
	// number and order must match on every machine.
	hologram->threshold = P_RandomFixed(PR_UNDEFINED) < U / 2 ? 1 : -1;
	hologram->extravalue2 = P_RandomFixed(PR_UNDEFINED);
}

void Obj_SSHologramMapThingSpawn(mobj_t *hologram, const mapthing_t *mthing)
{
	// No string gives a crab, while a word that names no creature leaves the state it spawned
	// with. The whole string must be one name; lists are read for carousels only.
	if (!mthing->stringargs[0])
		P_SetMobjState(hologram, S_HOLOGRAM_CRAB);
	else if (const int32_t state = CreatureState(mthing->stringargs[0]); state != S_NULL)
		P_SetMobjState(hologram, state);
	if (behave::Gone(hologram))
		return;
	if (mthing->args[0])
		hologram->renderflags ^= RF_HORIZONTALFLIP;
}

namespace
{

binangle_t ThingFacing(const mapthing_t *mthing)
{
	return FixedAngle(static_cast<fixed16_t>(mthing->angle) * U);
}

// A part of the lamp set off from the bulb by an unscaled distance. MF2_LINKDRAW has it drawn
// together with its tracer, so the tracer must be the bulb.
mobj_t *LampPiece(mobj_t *bulb, fixed16_t distance, binangle_t along, binangle_t facing)
{
	mobj_t *piece = P_SpawnMobjFromMobj(bulb, FixedMul(distance, behave::Cos(along)),
		FixedMul(distance, behave::Sin(along)), 0, MT_SS_LAMP_BULB);
	if (behave::Gone(piece))
		return nullptr;
	piece->angle = facing;
	piece->flags2 |= MF2_LINKDRAW;
	P_SetTarget2(&piece->tracer, bulb);
	return piece;
}

} // namespace

void Obj_SSLampMapThingSpawn(mobj_t *lamp, const mapthing_t *mthing)
{
	const binangle_t a = ThingFacing(mthing);
	// Enlarged before the bulb is spawned, because the bulb inherits the scale and its offset is
	// multiplied by it: 124 units out become 496 for a lamp that began at scale 1.0.
	ScaleBy(lamp, 4 * lamp->scale);
	mobj_t *bulb = P_SpawnMobjFromMobj(lamp, FixedMul(124 * U, behave::Cos(a)), FixedMul(124 * U, behave::Sin(a)),
		243 * U, MT_SS_LAMP_BULB);
	if (behave::Gone(bulb))
		return;
	P_SetTarget2(&bulb->tracer, lamp);
	SetFrameNumber(bulb, 5);

	LampPiece(bulb, 0, a, a);
	mobj_t *last = bulb;
	// The two sides stand one bulb radius to the left and right, facing outwards. These two alone
	// join the bulb's hnext chain; the middle piece and the aura know the bulb through tracer.
	for (const binangle_t side : {a + ANGLE_90, a - ANGLE_90})
	{
		mobj_t *piece = LampPiece(bulb, mobjinfo[MT_SS_LAMP_BULB].radius, side, side);
		if (!piece)
			continue;
		SetFrameNumber(piece, 2);
		piece->dispoffset = 1;
		P_SetTarget2(&last->hnext, piece);
		P_SetTarget2(&piece->hprev, last);
		last = piece;
	}
	if (mobj_t *aura = LampPiece(bulb, 0, a, a))
	{
		// The aura is sorted by itself instead of with the bulb, and the lowered dispoffset puts
		// it behind what shares its spot.
		aura->flags2 &= ~MF2_LINKDRAW;
		P_SetMobjState(aura, S_SS_LAMP_AURA);
		if (!behave::Gone(aura))
			aura->dispoffset--;
	}
}

void Obj_SSWindowMapThingSpawn(mobj_t *window, const mapthing_t *mthing)
{
	// Whatever scale the map gave is dropped, so the offsets below are plain map units.
	ScaleBy(window, U);
	const binangle_t a = ThingFacing(mthing);
	const binangle_t right = a - ANGLE_90;
	struct shine_place
	{
		fixed16_t side, up;
	};
	// Three shines 192 units in front of the window: 128 to the right, 64 up in the middle, 128 to
	// the left.
	for (const shine_place place : {shine_place{128 * U, 0}, shine_place{0, 64 * U}, shine_place{-128 * U, 0}})
	{
		const fixed16_t x = FixedMul(192 * U, behave::Cos(a)) + FixedMul(place.side, behave::Cos(right));
		const fixed16_t y = FixedMul(192 * U, behave::Sin(a)) + FixedMul(place.side, behave::Sin(right));
		mobj_t *shine = P_SpawnMobjFromMobj(window, x, y, place.up, MT_SSWINDOW_SHINE);
		if (behave::Gone(shine))
			continue;
		shine->angle = a;
		ScaleBy(shine, U);
	}
}

void Obj_SSBumperMobjSpawn(mobj_t *bumper)
{
	bumper->shadowscale = U;
	bumper->destscale *= 2;
	P_SetScale(bumper, bumper->destscale);
}

void Obj_SSBumperTouchSpecial(mobj_t *bumper, mobj_t *toucher)
{
	const binangle_t a = R_PointToAngle2(bumper->x, bumper->y, toucher->x, toucher->y);
	// A kart on the ground keeps a pitch of 0 and is thrown level, with no lift.
	binangle_t pitch = 0;
	if (!P_IsObjectOnGround(toucher))
		pitch = R_PointToAngle2(R_PointToDist2(0, 0, bumper->x, bumper->y), bumper->z + bumper->height / 2,
			R_PointToDist2(0, 0, toucher->x, toucher->y), toucher->z + toucher->height / 2);
	// Halving undoes the doubled size from the spawn routine: 56 units a tic at the scale the
	// bumper had before.
	const fixed16_t speed = 56 * bumper->scale / 2;
	// The pitch can point past the vertical, where its cosine is negative. The absolute value
	// keeps the throw away from the bumper.
	const fixed16_t level = std::abs(behave::Cos(pitch));
	toucher->momx = FixedMul(FixedMul(speed, behave::Cos(a)), level);
	toucher->momy = FixedMul(FixedMul(speed, behave::Sin(a)), level);
	toucher->momz = FixedMul(speed, behave::Sin(pitch));
	if (player_t *player = toucher->player)
		K_SetTireGrease(player, std::max<int32_t>(70, player->tiregrease));
	const int32_t hit = bumper->info->seestate;
	// The throw happens on each touch, but sound and state start only if the bumper is not already
	// in its hit state, so contact over several tics does not restart them.
	if (bumper->state != &states[hit])
	{
		behave::Sound(bumper, bumper->info->deathsound);
		P_SetMobjState(bumper, hit);
	}
}

void Obj_SSGachaTargetMobjSpawn(mobj_t *target)
{
	P_InstaScale(target, 4 * target->scale);
}

void Obj_SSZezerozuMobjSpawn(mobj_t *zezerozu)
{
	for (uint32_t k = 0; k < 4; k++)
	{
		mobj_t *star = P_SpawnMobj(zezerozu->x, zezerozu->y, zezerozu->z, MT_ZEZEROZUSTAR);
		if (behave::Gone(star))
			continue;
		// Scaled first, so that the radius and scale used for the distance below are those of its
		// final size.
		ScaleBy(star, zezerozu->scale);
		P_SetTarget2(&star->target, zezerozu);
		// Fifths of a full turn with the last left empty: 0, 72, 144 and 216 degrees. The product
		// needs 64 bits.
		star->movedir = static_cast<int32_t>(static_cast<binangle_t>((uint64_t{1} << 32) * k / 5));
		star->threshold = zezerozu->radius + star->radius + 11 * star->scale;
	}
	// The body is drawn twice as big; its radius and height stay as spawned.
	zezerozu->scale = zezerozu->destscale = 2 * zezerozu->scale;
}

void Obj_SSZezerozuMobjThink(mobj_t *zezerozu)
{
	const fixed16_t step = zezerozu->info->speed * U;
	// When the move is blocked it stays put for this tic and turns about, and so paces back and
	// forth along one line.
	if (!P_TryMove(zezerozu, zezerozu->x + FixedMul(step, behave::Cos(zezerozu->angle)),
			zezerozu->y + FixedMul(step, behave::Sin(zezerozu->angle)), true, nullptr))
		zezerozu->angle += ANGLE_180;
}

void Obj_SSZezerozuStarMobjThink(mobj_t *star)
{
	if (!star->target)
		return;
	// A star whose Zezerozu is gone is removed by the orbit.
	var1 = 0;
	// Cleared because the action reads these globals and another call may have left values in
	// them.
	var2 = 0;
	A_DodazuBall(star);
}
