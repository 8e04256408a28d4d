// Scenery devices: rotating maces and chains, flame jets, particle
// generators, coronas, the water test of scenery objects and the overlay list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_target.h"
#include "resources/dehacked.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

using namespace behave;

namespace
{

constexpr randclass_t kParticleClass = 3;
// One map thing builds at most this many objects.
constexpr int32_t kMaxDeviceObjects = 1024;
// Compared with a distance in three dimensions, and not scaled by mapobjectscale.
constexpr fixed16_t kWakeDistance = 4200 * FRACUNIT;
constexpr int32_t kMaxLifetime = 32767;
// The sleep record a sleeping mace member keeps in its eflags.
constexpr uint16_t kSleptThink = 1, kSleptClip = 2, kSleptDraw = 4;

// Turns a binary angle into an index of the sine tables: 90 degrees, 0x40000000, becomes 2048.
int32_t Fine(binangle_t a)
{
	return static_cast<int32_t>(a >> ANGLETOFINESHIFT) & FINEMASK;
}

// The thing's index for messages, or "?" when the pointer does not lie within the mapthings array.
std::string ThingNumber(const mapthing_t *mthing)
{
	if (mapthings && mthing >= mapthings && mthing < mapthings + nummapthings)
		return std::to_string(mthing - mapthings);
	return "?";
}

// Null, empty and out-of-range names all come back as MT_NULL, so callers need only that one test
// before indexing mobjinfo.
mobjtype_t NamedType(const char *name)
{
	if (!name || !*name)
		return MT_NULL;
	const int32_t type = get_number(name);
	return type > MT_NULL && type < NUMMOBJTYPES ? type : MT_NULL;
}

// ------------------------------------------------------------------ maces

// What every member of one device shares.
struct MaceBuild
{
	// The controller is every member's tracer. It also serves as the first value of last, so the
	// chain hangs from its hnext.
	mobj_t *controller;
	mobj_t *last;   // the chain's end
	uint32_t flags; // added to every member
	bool flip;
	int32_t yaw;  // degrees, stored unconverted
	int32_t made; // members so far
	bool full;    // the limit was reached
	const mapthing_t *mthing;
};

// Where a member of the current spoke sits: its spoke's phase and roll.
struct Spoke
{
	int32_t phase, roll;
};

// Members spawn at the controller and carry their place as numbers: distance along the spoke,
// sideways offset, phase and roll. Returns null for MT_NULL, a failed spawn or a full device, and
// only members that really spawned are counted.
mobj_t *AddMember(MaceBuild &build, const Spoke &spoke, mobjtype_t type, int32_t distance, int32_t lateral, bool end)
{
	if (build.full || type == MT_NULL)
		return nullptr;
	if (build.made >= kMaxDeviceObjects)
	{
		// Set before the warning so that it appears once per device; the loops in BuildSpoke and
		// P_SetupMace also read it to stop early.
		build.full = true;
		CONS_Alert(ALERT_WARNING, "Mace/Chain (mapthing #%s) would make more than %d objects; held at %d\n",
			ThingNumber(build.mthing).c_str(), kMaxDeviceObjects, kMaxDeviceObjects);
		return nullptr;
	}
	mobj_t *c = build.controller;
	mobj_t *mo = P_SpawnMobj(c->x, c->y, c->z, type);
	if (Gone(mo))
		return nullptr;
	build.made++;
	P_SetTarget2(&mo->tracer, c);
	mo->threshold = spoke.phase;
	mo->friction = spoke.roll;
	mo->movefactor = lateral;
	mo->movecount = distance;
	mo->angle = static_cast<binangle_t>(build.yaw);
	mo->flags |= build.flags;
	if (end)
		mo->flags2 |= MF2_AMBUSH;
	if (build.flip)
	{
		mo->flags2 |= MF2_OBJECTFLIP;
		mo->eflags |= MFE_VERTICALFLIP;
	}
	// Appends to the chain in both directions. P_MaceSceneryThink reaches members only through
	// hnext, so one left out here would not be put to sleep or woken.
	P_SetTarget2(&build.last->hnext, mo);
	P_SetTarget2(&mo->hprev, build.last);
	build.last = mo;
	return mo;
}

// The member repeated along a spoke and the one at its tip; MT_NULL leaves that part out.
struct MaceTypes
{
	mobjtype_t link, end;
};

MaceTypes MemberTypes(const mapthing_t *mthing, mobjtype_t type, bool big)
{
	switch (type)
	{
	case MT_CHAINPOINT:
		// A chain of length 0 has no members at all, and P_SetupMace returns before building.
		if (mthing->args[0] == 0)
			return {MT_NULL, MT_NULL};
		return {big ? MT_BIGMACECHAIN : MT_SMALLMACECHAIN, big ? MT_BIGGRABCHAIN : MT_SMALLGRABCHAIN};
	case MT_FIREBARPOINT: return {MT_NULL, big ? MT_BIGFIREBAR : MT_SMALLFIREBAR};
	// The first string names the end and the second the link.
	case MT_CUSTOMMACEPOINT: return {NamedType(mthing->stringargs[1]), NamedType(mthing->stringargs[0])};
	default: return {big ? MT_BIGMACECHAIN : MT_SMALLMACECHAIN, big ? MT_BIGMACE : MT_SMALLMACE};
	}
}

// The arguments of a mace thing, held to what one thing may build.
struct MaceArgs
{
	int32_t length, spokes, width, speed, phase, pinch, antispokes, minus, options, yaw, pitch, roll;
};

MaceArgs ReadMaceArgs(const mapthing_t *mthing)
{
	const int32_t *a = mthing->args;
	MaceArgs m{};
	// The absolute value is taken in 64 bits, where even the lowest 32-bit number has a positive
	// counterpart.
	m.length = static_cast<int32_t>(std::min<int64_t>(std::llabs(a[0]), kMaxDeviceObjects));
	// The argument counts additional spokes: 0 gives one spoke and 3 gives four. The result is at
	// least 1, so P_SetupMace can divide by it.
	m.spokes = std::clamp(a[1], 0, kMaxDeviceObjects - 1) + 1;
	m.width = std::clamp(a[2], 0, kMaxDeviceObjects);
	// The sign is dropped and the speed stops at one full turn: -5 becomes 80 fine angle steps.
	m.speed = static_cast<int32_t>(std::min<int64_t>(std::llabs(static_cast<int64_t>(a[3]) * 16), FINEANGLES));
	// The remainder keeps its sign, so 450 becomes 90 and -90 stays. That keeps later products
	// with FRACUNIT well inside 32 bits.
	m.phase = a[4] % 360;
	m.pinch = a[5] % 360;
	m.antispokes = a[6];
	// At most length - 1 inner links can be left out, and none when the length is 0.
	m.minus = std::clamp(a[7], 0, std::max(m.length - 1, 0));
	m.options = a[8];
	m.yaw = mthing->angle % 360;
	m.pitch = mthing->pitch % 360;
	m.roll = mthing->roll % 360;
	return m;
}

int32_t FineDegrees(int32_t degrees)
{
	return Fine(FixedAngle(degrees * FRACUNIT));
}

// The spoke's members in chain order; marker: the member that plays the
// rotation sound, when this spoke has one.
void BuildSpoke(MaceBuild &build, const Spoke &spoke, const MaceArgs &m, MaceTypes types, int32_t length,
	int32_t spacing, int32_t step, int32_t centre, bool marked, int32_t markoffset)
{
	// The chain runs out along the +w side, across the ends and back in along the far side. With
	// no width it is a single line that stops at the end member.
	const int32_t w = m.width;
	if (centre != MT_NULL)
		AddMember(build, spoke, centre, 0, w, false);
	// minus drops the innermost links: with length 5 and minus 2, only k = 3 and 4 are made.
	if (types.link != MT_NULL)
		for (int32_t k = m.minus + 1; k <= length - 1; k++)
			AddMember(build, spoke, types.link, k * spacing, w, false);
	int32_t far = -w;
	if (types.end != MT_NULL)
	{
		mobj_t *first = AddMember(build, spoke, types.end, length * spacing, w, true);
		if (marked && w == 0 && first)
			first->flags2 |= MF2_BOSSNOTRAP;
		if (w != 0)
		{
			// Ends go from +w to -w in equal steps: width 3 with step 2 gives 3, 1, -1, -3. The
			// loop stops short of the last offset, which is added after it.
			int32_t offset = w - step;
			for (; offset > -w && !build.full; offset -= step)
			{
				mobj_t *mid = AddMember(build, spoke, types.end, length * spacing, offset, true);
				// The member at markoffset carries the sound flag. An odd width with step 2 has no
				// end at offset 0, so width 3 uses 3 % 2 = 1.
				if (marked && mid && offset == markoffset)
					mid->flags2 |= MF2_BOSSNOTRAP;
			}
			AddMember(build, spoke, types.end, length * spacing, offset, true);
			far = offset;
		}
	}
	if (w == 0)
		return;
	// Links run inward here, from length - 1 when an end occupies the tip and from length itself
	// when there is none.
	if (types.link != MT_NULL)
		for (int32_t k = types.end != MT_NULL ? length - 1 : length; k >= m.minus + 1; k--)
			AddMember(build, spoke, types.link, k * spacing, far, false);
	if (centre != MT_NULL)
		AddMember(build, spoke, centre, 0, far, false);
}

} // namespace

void P_SetupMace(const mapthing_t *mthing, mobj_t *mobj)
{
	const MaceArgs m = ReadMaceArgs(mthing);
	CONS_Debug(DBG_GAMELOGIC,
		"Mace/Chain (mapthing #%s):\nLength is %d (minus %d)\nSpeed is %d\nPhase is %d\nYaw is %d\nPitch is %d\nNo. "
		"of spokes is %d (%d antispokes)\nPinch is %d\nRoll is %d\nWidth is %d\n",
		ThingNumber(mthing).c_str(), m.length, m.minus, m.speed, m.phase, m.yaw, m.pitch, m.spokes, m.antispokes,
		m.pinch, m.roll, m.width);
	const mobjtype_t type = mobj->type;
	// Every gap-th spoke is an antispoke: 8 spokes with 2 antispokes give a gap of 4, which picks
	// i = 4 and i = 0. A chain mace without a valid antispoke count uses the spoke count, so only
	// i = 0 is picked.
	const int32_t gap = (m.antispokes > 0 && m.antispokes <= m.spokes - 1) ? m.spokes / m.antispokes
		: type == MT_CHAINMACEPOINT                                        ? m.spokes
																		   : 0;
	// P_MaceSceneryThink adds lastlook to movedir on each run, so this is the turning speed in
	// fine angles.
	mobj->lastlook = mobj->movecount = m.speed;
	mobj->movedir = 0;
	mobj->angle = FixedAngle(m.yaw * FRACUNIT);
	mobj->threshold = FineDegrees(m.pitch);
	mobj->movefactor = m.pinch;
	if (m.options & 4)
		mobj->flags |= MF_SLIDEME;
	if (m.options & 8)
		mobj->flags2 |= MF2_STRONGBOX;
	// On the controller this flag turns off sleeping by distance; on a member, BuildSpoke uses the
	// same flag to mark the one that sounds.
	if (m.options & 128)
		mobj->flags2 |= MF2_BOSSNOTRAP;

	const bool big = m.options & 1, swing = m.options & 8, macelinks = m.options & 16;
	const MaceTypes named = MemberTypes(mthing, type, big);
	// The controller has its settings by now, but with neither type there is nothing to hang on
	// it.
	if (named.link == MT_NULL && named.end == MT_NULL)
		return;
	const bool chainpoint = type == MT_CHAINPOINT, firebar = type == MT_FIREBARPOINT;
	// For devices other than plain chains, the end member comes on top of the given length.
	const int32_t length = chainpoint ? m.length : m.length + 1;
	MaceTypes types = named;
	int32_t spacing = 1;
	// Option 16 reverses the default: maces then use their end type all along the spoke, while
	// fire bars, which normally do, keep only the tip. Spacing 2 doubles each member's distance
	// from the centre.
	if (!chainpoint && (macelinks != firebar))
	{
		types.link = named.end;
		spacing = 2;
	}
	else if (!chainpoint && named.link == MT_NULL)
		spacing = 2;
	const int32_t step = (!chainpoint && named.end != named.link) ? 2 : 1;
	const int32_t markoffset = step == 2 ? m.width % 2 : 0;
	const bool centreok = (m.options & 32) && !(type == MT_CUSTOMMACEPOINT && named.end == MT_NULL);
	// Option 2 silences the device, and one that does not turn makes no sound either.
	const bool sounding = !(m.options & 2) && m.speed != 0;

	MaceBuild build{mobj, mobj, MF_NOGRAVITY, (mthing->options & MTF_OBJECTFLIP) != 0, m.yaw, 0, false, mthing};
	// Unless option 64 is set, members pass through walls, floors and ceilings.
	if (!(m.options & 64))
		build.flags |= MF_NOCLIP | MF_NOCLIPHEIGHT;
	const int32_t spokeangle = Fine(FixedAngle(FixedDiv(360 * FRACUNIT, m.spokes * FRACUNIT)));
	Spoke spoke{FineDegrees(m.phase), FineDegrees(m.roll)};
	// The angle is stepped before each spoke is built, so with 4 spokes and phase 0 they sit at
	// 6144, 4096, 2048 and finally 0. The mask brings negative results back into the table's
	// range.
	for (int32_t i = m.spokes - 1; i >= 0 && !build.full; i--)
	{
		// Swinging devices fan their spokes out by roll, so all of them share one phase and swing
		// together.
		if (swing)
			spoke.roll = (spoke.roll - spokeangle) & FINEMASK;
		else
			spoke.phase = (spoke.phase - spokeangle) & FINEMASK;
		MaceTypes these = types;
		int32_t len = length, space = spacing, st = step;
		if (gap != 0 && i % gap == 0)
		{
			// The angle has already been stepped, so skipping the spoke leaves an open gap in the
			// wheel.
			if (type != MT_CHAINMACEPOINT)
				continue;
			these = {named.link, big ? MT_BIGGRABCHAIN : MT_SMALLGRABCHAIN};
			// Converts the length to spacing 1: length 5 at spacing 2 becomes 9, just inside the
			// normal ends at 10.
			len = spacing * (length - 1) + 1;
			space = st = 1;
		}
		else if (type == MT_CHAINMACEPOINT)
			st = 2;
		// On a rotating device every spoke that is built is marked. A swinging one marks spoke 0,
		// and spoke 1 as well when the gap is 2 or more, because spoke 0 may then be an antispoke.
		const bool marked = sounding && (!swing || i <= (gap >= 2 ? 1 : 0));
		const mobjtype_t centre = centreok ? (these.link != MT_NULL ? these.link : these.end) : MT_NULL;
		BuildSpoke(build, spoke, m, these, len, space, st, centre, marked, markoffset);
	}
}

namespace
{

// Players without a live mobj are passed over, so with nobody in the level the result is false and
// maces sleep.
bool PlayerNear(const mobj_t *mobj)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || Gone(players[i].mo))
			continue;
		const mobj_t *mo = players[i].mo;
		const fixed16_t d = FixedHypot(FixedHypot(mo->x - mobj->x, mo->y - mobj->y), mo->z - mobj->z);
		if (d < kWakeDistance)
			return true;
	}
	return false;
}

// Records only the states this call is about to change, so a member that was already non-solid
// stays so after waking. It must run once per sleep: a second call would find everything set,
// record 0, and the member would never be restored. MF2_BEYONDTHEGRAVE on the controller prevents
// that.
void SleepMember(mobj_t *mo)
{
	uint16_t record = 0;
	if (!(mo->flags & MF_NOTHINK))
		record |= kSleptThink;
	if (!(mo->flags & MF_NOCLIPTHING))
		record |= kSleptClip;
	if ((mo->renderflags & RF_DONTDRAW) != RF_DONTDRAW)
		record |= kSleptDraw;
	mo->eflags = record;
	mo->flags |= MF_NOTHINK | MF_NOCLIPTHING;
	mo->renderflags |= RF_DONTDRAW;
	mo->momx = mo->momy = mo->momz = 0;
}

// Reads eflags as the record left by SleepMember, so it is meaningful only for a member that is
// asleep.
void WakeMember(mobj_t *mo)
{
	if (mo->eflags & kSleptThink)
		mo->flags &= ~MF_NOTHINK;
	if (mo->eflags & kSleptClip)
		mo->flags &= ~MF_NOCLIPTHING;
	if (mo->eflags & kSleptDraw)
		mo->renderflags &= ~RF_DONTDRAW;
	mo->eflags = 0;
}

} // namespace

void P_MaceSceneryThink(mobj_t *mobj)
{
	const int32_t old = mobj->movedir;
	// The angle advances before the distance test, even while the members sleep, so a mace wakes
	// at the position it would have reached by turning all along.
	mobj->movedir = (mobj->movedir + mobj->lastlook) & FINEMASK;
	if (!(mobj->flags2 & MF2_BOSSNOTRAP))
	{
		const bool asleep = mobj->flags2 & MF2_BEYONDTHEGRAVE;
		if (!PlayerNear(mobj))
		{
			if (asleep)
				return;
			for (mobj_t *member : ChainLinks(mobj->hnext, &mobj_t::hnext))
				SleepMember(member);
			mobj->flags2 |= MF2_BEYONDTHEGRAVE;
			return;
		}
		if (asleep)
		{
			// Members are woken before the rotation below, which then runs in the same tic with
			// the current angle.
			for (mobj_t *member : ChainLinks(mobj->hnext, &mobj_t::hnext))
				WakeMember(member);
			mobj->flags2 &= ~MF2_BEYONDTHEGRAVE;
		}
	}
	P_MaceRotate(mobj, mobj->movedir, old);
}

// ------------------------------------------------------------------ flame jets

namespace
{

// The jets fire every fourth tic; the sweep turns at +-16.
bool FlameJetSweep(mobj_t *mobj, int32_t step)
{
	// True on the tics when a flame is due. fuse is the sweep position and reactiontime its
	// direction: from 0 with step 2 it falls to -16 in eight firings, then turns and climbs to 16.
	// The turn is tested before the step, so the limit itself is used for a shot.
	if (!(mobj->flags2 & MF2_FIRING) || (leveltime & 3))
		return false;
	if (mobj->fuse <= -16)
		mobj->reactiontime = 1;
	else if (mobj->fuse >= 16)
		mobj->reactiontime = 0;
	mobj->fuse += mobj->reactiontime ? step : -step;
	return true;
}

fixed16_t FlameSpeed(const mobj_t *mobj)
{
	// Each point of movedir takes a sixteenth off the speed: 0 gives 20 scaled units a tic, 8
	// gives 10 and 16 gives none.
	return 20 * mapobjectscale - (20 * mapobjectscale / 16) * mobj->movedir;
}

} // namespace

void P_FlameJetSceneryThink(mobj_t *mobj)
{
	if (!FlameJetSweep(mobj, 2))
		return;
	mobj_t *flame = P_SpawnMobj(mobj->x, mobj->y, mobj->z, MT_FLAMEJETFLAME);
	// A false result from P_SetMobjState means the flame is gone, so it must not be touched
	// afterwards.
	if (Gone(flame) || !P_SetMobjState(flame, S_FLAMEJETFLAME4))
		return;
	flame->angle = mobj->angle;
	// The sweep is either vertical, up to 4 scaled units a tic at fuse 16, or sideways, by fuse
	// degrees to each side.
	if (mobj->flags2 & MF2_AMBUSH)
		flame->momz = mobj->fuse * mapobjectscale / 4;
	else
		flame->angle += FixedAngle(mobj->fuse * FRACUNIT);
	P_InstaThrust(flame, flame->angle, FlameSpeed(mobj));
	Sound(flame, sfx_fire);
}

void P_VerticalFlameJetSceneryThink(mobj_t *mobj)
{
	if (!FlameJetSweep(mobj, 1))
		return;
	mobj_t *flame = P_SpawnMobj(mobj->x, mobj->y, mobj->z, MT_FLAMEJETFLAME);
	if (Gone(flame))
		return;
	const fixed16_t v = FlameSpeed(mobj);
	if (mobj->flags2 & MF2_AMBUSH)
	{
		// The jet is put back under the ceiling at each firing, so it follows a ceiling that
		// moves.
		mobj->z = mobj->ceilingz - mobj->height;
		flame->momz = -v;
	}
	else
	{
		flame->momz = v;
		if (!P_SetMobjState(flame, S_FLAMEJETFLAME7))
			return;
	}
	// The sweep leans the flame: fuse 16 pushes it about 5.3 scaled units a tic along the jet's
	// angle, and a negative fuse pushes it the other way.
	P_InstaThrust(flame, mobj->angle, FixedMul(mapobjectscale, mobj->fuse * FRACUNIT) / 3);
	Sound(flame, sfx_fire);
}

// ------------------------------------------------------------------ particle generators

void P_SetupParticleGen(const mapthing_t *mthing, mobj_t *mobj)
{
	const int32_t *a = mthing->args;
	// Without a tag the line is -1, and GeneratorHeights then uses the spawn height.
	const int32_t line = a[6] ? Tag_FindLineSpecial(15, static_cast<mtag_t>(a[6])) : -1;
	const mobjtype_t named = NamedType(mthing->stringargs[0]);
	const mobjtype_t type = named != MT_NULL ? named : MT_PARTICLE;
	int32_t divisions = a[0], anglespeed = 0, angledivision = 0, radius = 0;
	if (divisions > kMaxDeviceObjects)
	{
		CONS_Alert(ALERT_WARNING, "Particle Generator (mapthing #%s) asks for %d particles a burst; held at %d\n",
			ThingNumber(mthing).c_str(), divisions, kMaxDeviceObjects);
		divisions = kMaxDeviceObjects;
	}
	if (divisions > 0)
	{
		anglespeed = a[3] % 360;
		// Whole degrees between the particles of a burst: 8 gives 45, and 7 gives 51 with 3
		// degrees left over.
		angledivision = 360 / divisions;
		radius = a[1];
	}
	else
		divisions = 1;
	const bool flip = mthing->options & MTF_OBJECTFLIP;
	// Held to 16 bits so that the product with FRACUNIT below fits. A flipped generator gets a
	// negative speed and sends its particles down.
	const int32_t speed = static_cast<int32_t>(std::min<int64_t>(std::llabs(a[2]), INT16_MAX)) * (flip ? -1 : 1);
	const int32_t separation = a[4] > 0 ? a[4] : 3;
	const int32_t zdist = static_cast<int32_t>(std::min<int64_t>(std::llabs(a[5]), INT16_MAX));
	CONS_Debug(DBG_GAMELOGIC,
		"Particle Generator (mapthing #%s):\nRadius is %d\nSpeed is %d\nAnglespeed is %d\nNumdivisions is "
		"%d\nAngledivision "
		"is %d\nType is %d\nTic separation is %d\n",
		ThingNumber(mthing).c_str(), radius, speed, anglespeed, divisions, angledivision, type, separation);
	if (line < 0)
		CONS_Debug(DBG_GAMELOGIC, "Spawn Z is %d\nZ dist is %d\n", FixedInt(mobj->z), zdist);
	else
		CONS_Debug(DBG_GAMELOGIC, "Heights are taken from control sector\n");
	mobj->angle = 0;
	mobj->movefactor = speed * FRACUNIT;
	mobj->lastlook = divisions;
	mobj->movedir = angledivision * static_cast<int32_t>(ANG1);
	mobj->movecount = anglespeed * static_cast<int32_t>(ANG1);
	mobj->friction = static_cast<fixed16_t>(std::clamp(radius, -INT16_MAX, INT16_MAX)) * FRACUNIT;
	mobj->threshold = type;
	mobj->reactiontime = separation;
	mobj->extravalue1 = zdist * FRACUNIT;
	mobj->cvmem = line;
	mobj->cusval = mobj->z; // the heights of a generator without a control line
	mobj->watertop = 0;
	// The first burst also waits one full separation.
	mobj->fuse = separation;
}

namespace
{

// The emission range: the control line's front sector, or the spawn height
// and the height distance above it.
bool GeneratorHeights(const mobj_t *mobj, fixed16_t *bottom, fixed16_t *top)
{
	// The heights are read anew for each burst, so a control sector that moves changes the range.
	// Its top is lowered by the particle's height, which indexes mobjinfo and so relies on the
	// caller having checked the type.
	const int32_t line = mobj->cvmem;
	if (line >= 0 && static_cast<std::size_t>(line) < numlines && lines[line].frontsector)
	{
		const sector_t *sector = lines[line].frontsector;
		*bottom = sector->floorheight;
		*top = sector->ceilingheight - mobjinfo[mobj->threshold].height;
		return true;
	}
	*bottom = mobj->cusval;
	*top = mobj->cusval + mobj->extravalue1;
	return true;
}

int32_t Lifetime(fixed16_t bottom, fixed16_t top, fixed16_t speed)
{
	// Without speed or height there is no flight, and the 0 tells the caller to emit nothing.
	if (speed == 0 || top <= bottom)
		return 0;
	// The tics needed to cross the range: 256 units at speed 8 take 32. A range shorter than one
	// tic's movement also gives 0.
	const int64_t quotient = (static_cast<int64_t>(top) - bottom) / std::llabs(speed);
	return static_cast<int32_t>(std::min<int64_t>(quotient, kMaxLifetime));
}

} // namespace

bool P_ParticleGenSceneryThink(mobj_t *mobj)
{
	const mobjtype_t type = mobj->threshold;
	if (mobj->lastlook <= 0 || type <= MT_NULL || type >= NUMMOBJTYPES)
		return false;
	// With a separation of 3, two calls return here and the third emits, after which the count
	// starts again.
	if (mobj->fuse-- > 1)
		return true;
	mobj->fuse = mobj->reactiontime;
	fixed16_t bottom = 0, top = 0;
	GeneratorHeights(mobj, &bottom, &top);
	const fixed16_t speed = mobj->movefactor;
	const int32_t life = Lifetime(bottom, top, speed);
	mobj->health = life;
	// A flipped generator starts at the top, matching its negative speed.
	mobj->z = (mobj->flags2 & MF2_OBJECTFLIP) ? top : bottom;
	// Has to come before the loop, which divides by life.
	if (life == 0)
		return false;
	const fixed16_t r = FixedMul(mobj->friction, mobj->scale);
	const int32_t divisions = std::min(mobj->lastlook, kMaxDeviceObjects);
	for (int32_t i = 0; i < divisions; i++)
	{
		mobj_t *part = P_SpawnMobj(mobj->x + FixedMul(r, Cos(mobj->angle)), mobj->y + FixedMul(r, Sin(mobj->angle)),
			mobj->z, type);
		if (!Gone(part))
		{
			// The scale is set first because the momentum and shrinking below are worked out from
			// it. The particle shrinks by scale / life a tic towards a hundredth of its size, so
			// it dwindles over its whole flight.
			P_SetScale(part, mobj->scale);
			part->momz = FixedMul(speed, part->scale);
			part->destscale = part->scale / 100;
			part->scalespeed = part->scale / life;
			part->tics = life;
			part->flags2 |= mobj->flags2 & MF2_OBJECTFLIP;
			// A random multiple of 10 degrees, from 0 to 350.
			part->angle += static_cast<binangle_t>(P_RandomKey(kParticleClass, 36)) * 10 * ANG1;
		}
		// Stepped even when a spawn failed, so the remaining particles keep their places on the
		// circle.
		mobj->angle += static_cast<binangle_t>(mobj->movedir);
	}
	return true;
}

// ------------------------------------------------------------------ small services

mobj_t *P_MakeSoftwareCorona(mobj_t *mobj, fixed16_t height)
{
	// The height offset is multiplied by the object's scale here. Returns null when the spawn
	// fails.
	mobj_t *corona = P_SpawnMobjFromMobjUnscaled(mobj, 0, 0, FixedMul(height, mobj->scale), MT_PARTICLE);
	if (Gone(corona))
		return nullptr;
	corona->sprite = SPR_FLAM;
	corona->frame = 12 | FF_FULLBRIGHT | (9u << FF_TRANSSHIFT);
	// Tics of -1 keep the state from running out, so the corona stays until something removes it.
	corona->tics = -1;
	return corona;
}

void P_SceneryCheckWater(mobj_t *mobj)
{
	// With no water found, both heights stay 1000 units below the object, where they cannot be
	// mistaken for a surface near it.
	mobj->watertop = mobj->waterbottom = mobj->z - 1000 * FRACUNIT;
	mobj->eflags &= static_cast<uint16_t>(~(MFE_TOUCHWATER | MFE_UNDERWATER));
	if (!mobj->subsector || !mobj->subsector->sector)
		return;
	for (const ffloor_t *rover = mobj->subsector->sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_SWIMMABLE) ||
			(rover->fofflags & FOF_BLOCKOTHERS))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, mobj->x, mobj->y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, mobj->x, mobj->y);
		// Water counts only if its surface is above the object's underside and its bottom is no
		// higher than the object's middle.
		if (top <= mobj->z || bottom > mobj->z + (mobj->height >> 1))
			continue;
		mobj->watertop = top;
		mobj->waterbottom = bottom;
		// When several waters match, the last in the list wins, so flags from an earlier one are
		// cleared first.
		mobj->eflags &= static_cast<uint16_t>(~(MFE_TOUCHWATER | MFE_UNDERWATER));
		// Both flags can hold at once. For an object 64 units tall at z 0, a surface at 20 only
		// touches, 48 touches and is over the middle, and 100 covers it completely.
		if (mobj->z + mobj->height > top)
			mobj->eflags |= MFE_TOUCHWATER;
		if (mobj->z + (mobj->height >> 1) < top)
			mobj->eflags |= MFE_UNDERWATER;
	}
}

void P_AddOverlay(mobj_t *overlay)
{
	// Walks the links themselves rather than the objects, so an empty list and the end of a long
	// one are handled by the same assignment.
	mobj_t **slot = &overlaycap;
	for (std::size_t n = 0; *slot && *slot != overlay && n < kChainLimit; n++)
		slot = &(*slot)->hnext;
	if (*slot == overlay)
		return; // already queued this tic
	P_SetTarget2(slot, overlay);
	// The new entry becomes the tail. Doing this to an overlay already in the list would cut off
	// those behind it, hence the test above.
	P_SetTarget2(&overlay->hnext, static_cast<mobj_t *>(nullptr));
}
