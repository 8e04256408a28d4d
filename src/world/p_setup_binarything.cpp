// Binary-format maps: thing types and their option bits, angle and extra
// parameter turned into thing arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resources/sounds.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "core/md5.h"
#include "core/z_zone.h"
#include "kart/k_zuda.h"
#include "math/m_bbox.h"
#include "math/tables.h"
#include "info/info.h"
#include "world/r_geometry.h"
#include "world/p_binary.h"
#include "world/p_setup.h"

namespace
{

// Rewrites the level's things in place, turning option bits, angle, height and extra parameter
// into numeric and string arguments, and folding some thing types into others. For each thing,
// P_ConvertBinaryThingTypes first applies the rules of its object type, then ConvertByType applies
// those of its map number, so the second step wins where both write an argument. Kinds that need
// more settings read them from a parameter line found by tag, often with the thing's angle as that
// tag. Fields are overwritten as they are consumed, so the pass must run once only: a second run
// would take converted values for raw ones.
constexpr int32_t MF_PUSHABLE = 0x40;
constexpr int32_t MF_BOSS = 0x80;

// Holds each option as exactly 0 or 1, so callers can shift and OR them into argument bits. It is
// a snapshot: clearing bits in the thing's options later does not change it.
struct Bits
{
	int32_t extra, flip, special, ambush;
	explicit Bits(uint16_t options)
		: extra(options & MTF_EXTRA ? 1 : 0), flip(options & MTF_OBJECTFLIP ? 1 : 0),
		  special(options & MTF_OBJECTSPECIAL ? 1 : 0), ambush(options & MTF_AMBUSH ? 1 : 0)
	{
	}
};

// The shift rounds towards minus infinity, so -1.5 becomes -2, not -1. Callers that need another
// rounding change the sign before they shift.
int32_t Whole(fixed16_t value)
{
	return value >> FRACBITS;
}

int32_t LineLength(const line_t &line)
{
	return Whole(FixedHypot(line.dx, line.dy));
}

// Null stands for a missing side. Callers use that to tell whether a parameter line has a back
// side to read.
const side_t *Side(const line_t &line, int n)
{
	return line.sidenum[n] != NO_SIDEDEF ? &sides[line.sidenum[n]] : nullptr;
}

// The parameter line of special `special` tagged with `tag`, or null.
line_t *ParameterLine(int16_t special, mtag_t tag)
{
	// A negative index means no such line. The result is writable because type 762 changes the
	// line it finds.
	const int32_t found = Tag_FindLineSpecial(special, tag);
	return found >= 0 ? &lines[found] : nullptr;
}

int32_t FindSound(const char *name)
{
	// Starts at 1, so entry 0 is never a match, and skips nameless entries. The -1 for an unknown
	// name is turned away by SetSoundArgument.
	for (int32_t i = 1; i < NUMSFX; i++)
		if (S_sfx[i].name && std::strcmp(S_sfx[i].name, name) == 0)
			return i;
	return -1;
}

void SetSoundArgument(mapthing_t &mt, int32_t sfx)
{
	// A number outside the table or a sound without a name leaves the string argument as it was.
	if (sfx <= 0 || sfx >= NUMSFX || !S_sfx[sfx].name)
		return;
	char text[16];
	std::snprintf(text, sizeof text, "sfx_%s", S_sfx[sfx].name);
	mt.stringargs[0] = P_LevelString(text);
}

void AmbientSound(mapthing_t &mt)
{
	// Types 700 to 710 all end as 700, so the original number is kept here to choose the sound and
	// interval.
	const int type = mt.type;
	if (type <= 707)
	{
		mt.args[0] = 35;
		// These thing numbers run parallel to the sound table: 700 gives sound 47 and 707 gives
		// sound 54. Moving entries in that table would change what existing maps play.
		SetSoundArgument(mt, type - 653);
	}
	else
	{
		static const struct
		{
			int32_t interval;
			const char *sound;
		} named[] = {{512, "ambint"}, {220, "ambin2"}, {24, "ambmac"}};
		mt.args[0] = named[type - 708].interval;
		SetSoundArgument(mt, FindSound(named[type - 708].sound));
	}
	mt.type = 700;
}

void PushPullPoint(mapthing_t &mt, const Bits &b)
{
	fixed16_t box[4];
	P_GetMapBounds(box);
	// Shifting as unsigned keeps negative coordinates well defined, where a left shift of a
	// negative signed value may not be.
	const fixed16_t x = static_cast<fixed16_t>(static_cast<uint32_t>(mt.x) << FRACBITS);
	const fixed16_t y = static_cast<fixed16_t>(static_cast<uint32_t>(mt.y) << FRACBITS);
	const bool outside = x < box[BOXLEFT] || x > box[BOXRIGHT] || y < box[BOXBOTTOM] || y > box[BOXTOP];
	// Being out of bounds is only reported; the conversion goes on.
	if (outside)
		CONS_Debug(DBG_GAMELOGIC, "Push/pull point: Placed outside of map bounds!\n");
	const sector_t *sec = R_PointInSubsector(x, y)->sector;
	const line_t *found = nullptr;
	// The sector's tags are tried in their own order, and for each tag the lines in map order, so
	// an earlier tag beats an earlier line. Only a line's first tag is compared.
	for (uint16_t t = 0; sec && t < sec->taglist.count && !found; t++)
		for (std::size_t i = 0; i < numlines && !found; i++)
			if (lines[i].special == 547 && Tag_FGet(&lines[i].taglist) == sec->taglist.tags[t])
				found = &lines[i];
	mt.args[0] = mt.angle;
	if (!found)
		CONS_Debug(DBG_GAMELOGIC, "Push/pull point: Unable to find line of type 547 tagged to sector %s!\n",
			sizeu1(static_cast<std::size_t>(sec - sectors)));
	else
	{
		mt.args[1] = LineLength(*found) * (mt.type == 755 ? -1 : 1);
		if (!(found->flags & 0x40))
			mt.args[2] |= 4;
	}
	// Special adds 1 and ambush adds 2, beside the 4 set above when the line lacks flag 0x40.
	mt.args[2] |= b.special | b.ambush << 1;
	mt.type = 754;
}

void ParticleGenerator(mapthing_t &mt, std::size_t index)
{
	// The angle serves as the line's tag. Without a line the thing keeps all its fields.
	const line_t *line = ParameterLine(15, mt.angle);
	if (!line)
	{
		CONS_Debug(DBG_GAMELOGIC,
			"Particle generator (mapthing #%s) needs to be tagged to a #15 parameter line (trying to find tag %d).\n",
			sizeu1(index), mt.angle);
		return;
	}
	const side_t *front = Side(*line, 0);
	const side_t *back = Side(*line, 1);
	mt.args[0] = mt.z;
	mt.args[1] = LineLength(*line);
	mt.args[2] = Whole(front->textureoffset);
	mt.args[3] = Whole(front->rowoffset);
	mt.args[4] = back ? Whole(back->textureoffset) : 0;
	mt.args[6] = mt.angle;
	if (line->stringargs[0])
		mt.stringargs[0] = P_LevelString(line->stringargs[0]);
}

void ChainAndMace(mapthing_t &mt, const Bits &b)
{
	// The lookup has to come first, since the angle that holds the tag is replaced by a sector
	// height further down.
	const line_t *line = ParameterLine(9, mt.angle);
	if (!line)
	{
		CONS_Debug(DBG_GAMELOGIC, "Chain/mace setup: Unable to find parameter line 9 (tag %d)!\n", mt.angle);
		return;
	}
	const side_t *front = Side(*line, 0);
	const side_t *back = Side(*line, 1);
	mt.angle = static_cast<int16_t>(Whole(line->frontsector->ceilingheight));
	mt.pitch = static_cast<int16_t>(Whole(line->frontsector->floorheight));
	mt.args[0] = Whole(line->dx);
	mt.args[3] = Whole(line->dy);
	mt.args[1] = mt.extrainfo;
	mt.args[4] = Whole(front->textureoffset);
	// The minus applies before the shift, so an offset of 1.5 gives -2, while negating the whole
	// part would give -1.
	mt.args[7] = -front->rowoffset >> FRACBITS;
	if (line->backsector)
	{
		mt.roll = static_cast<int16_t>(Whole(line->backsector->ceilingheight));
		mt.args[5] = Whole(line->backsector->floorheight);
		if (back)
		{
			mt.args[2] = Whole(back->rowoffset);
			mt.args[6] = Whole(back->textureoffset);
		}
	}
	// Ambush is 1 and special 2; the six line flags follow as 4, 8, 16, 32, 64 and 128 in the
	// order of the array, so reordering it changes the argument's meaning.
	int32_t bits = b.ambush | b.special << 1;
	static const uint32_t lineflags[] = {ML_NOCLIMB, ML_SKEWTD, ML_NOSKEW, ML_MIDPEG, ML_MIDSOLID, ML_WRAPMIDTEX};
	for (int k = 0; k < 6; k++)
		if (line->flags & lineflags[k])
			bits |= 4 << k;
	mt.args[8] = bits;
	if (mt.type == 1110)
		for (int k = 0; k < NUM_SCRIPT_STRINGARGS; k++)
			if (line->stringargs[k] && line->stringargs[k][0])
				mt.stringargs[k] = P_LevelString(line->stringargs[k]);
}

void RockSpawner(mapthing_t &mt)
{
	const line_t *line = ParameterLine(12, mt.angle);
	if (!line)
	{
		CONS_Debug(DBG_GAMELOGIC, "Rock spawner: Unable to find parameter line 12 (tag %d)!\n", mt.angle);
		return;
	}
	const side_t *front = Side(*line, 0);
	// The tag in the angle is no longer needed, so it is replaced by the direction from the line's
	// second vertex to its first, in whole degrees.
	mt.angle = static_cast<int16_t>(
		AngleFixed(R_PointToAngle2(line->v2->x, line->v2->y, line->v1->x, line->v1->y)) >> FRACBITS);
	mt.args[0] = LineLength(*line);
	mt.args[1] = Whole(front->textureoffset);
	mt.args[2] = line->flags & ML_NOCLIMB ? 1 : 0;
	const int32_t y = Whole(front->rowoffset);
	// An offset of 3 names MT_ROCKCRUMBLE4. Outside 1 to 15 the string argument is left alone.
	if (y >= 1 && y <= 15)
	{
		char text[32];
		std::snprintf(text, sizeof text, "MT_ROCKCRUMBLE%d", y + 1);
		mt.stringargs[0] = P_LevelString(text);
	}
}

void Waypoint(mapthing_t &mt, const Bits &b)
{
	mt.tid = mt.angle;
	mt.args[0] = mt.z;
	mt.z = 0;
	if (const line_t *line = ParameterLine(2000, mt.angle))
	{
		const side_t *front = Side(*line, 0);
		if (Whole(front->textureoffset) > 0)
			mt.args[1] = Whole(front->textureoffset);
		mt.z = static_cast<int16_t>(Whole(front->rowoffset));
	}
	// Extra is 1, special 2, ambush 4, and an extra parameter of exactly 1 adds 8; that parameter
	// with ambush gives 12.
	mt.args[2] = (mt.extrainfo == 1 ? 8 : 0) | b.extra | b.special << 1 | b.ambush << 2;
}

void Turbine(mapthing_t &mt, const Bits &b)
{
	const line_t *line = ParameterLine(2009, mt.angle);
	if (!line)
	{
		CONS_Debug(DBG_GAMELOGIC, "Water Palace Turbine setup: Unable to find parameter line 2009 (tag %d)!\n",
			mt.angle);
		return;
	}
	const side_t *back = Side(*line, 1);
	// Both failure checks come before the first write, so a thing with an unusable line stays
	// unconverted as a whole.
	if (!line->backsector || !back)
	{
		CONS_Debug(DBG_GAMELOGIC, "Water Palace Turbine setup: No backside for parameter line 2009 (tag %d)!\n",
			mt.angle);
		return;
	}
	const side_t *front = Side(*line, 0);
	mt.angle = static_cast<int16_t>(Whole(front->rowoffset));
	mt.args[0] = b.extra;
	mt.args[1] = b.special;
	mt.args[2] = Whole(line->frontsector->floorheight);
	mt.args[3] = Whole(line->frontsector->ceilingheight);
	mt.args[4] = Whole(line->backsector->floorheight);
	// Taking the absolute value before the shift drops the fraction towards zero: -1.5 gives 1,
	// where shifting first would give 2.
	mt.args[5] = std::abs(front->textureoffset) >> FRACBITS;
	mt.args[6] = std::abs(back->rowoffset) >> FRACBITS;
	mt.args[7] = std::abs(back->textureoffset) >> FRACBITS;
	if (line->flags & ML_SKEWTD)
		mt.args[8] = LineLength(*line);
	if (line->flags & ML_NOSKEW)
		mt.args[9] = 1;
}

void SpikeArguments(mapthing_t &mt, const Bits &b)
{
	if (b.special)
	{
		// Type 522 counts full turns, so an angle of 720 adds 2 to the speed of its object type;
		// type 523 adds the angle itself.
		mt.args[0] = mt.type == 522 ? mt.angle / 360 + mobjinfo[MT_WALLSPIKE].speed
									: mt.angle + mobjinfo[MT_SPIKE].speed;
		// The extra parameter takes off sixteenths of the first argument: with 32 and a parameter
		// of 4, 12 * 32 / 16 = 24. Multiplying first keeps precision.
		mt.args[1] = (16 - mt.extrainfo) * mt.args[0] / 16;
		if (b.extra)
			mt.args[2] |= 1;
	}
	if (b.ambush)
		mt.args[2] |= 2;
}

void TurnedAngles(mapthing_t &mt)
{
	// Two angles are packed as bytes, in units of 1/256 turn. Unsigned, the high byte cannot come
	// out negative: 0x4080 gives angle 90 and pitch 180.
	const uint16_t old = static_cast<uint16_t>(mt.angle);
	mt.angle = static_cast<int16_t>((old >> 8) * 360 / 256);
	mt.pitch = static_cast<int16_t>((old & 0xFF) * 360 / 256);
	// The type and the low option bits are read here before the next two lines overwrite them. For
	// type 1713, options of 5 give 112.
	mt.args[0] = mt.type == 1705 ? 96 : 16 * (mt.options & 15) + 32;
	mt.options &= ~15;
	mt.type = 1713;
}

// The arguments every thing of the object type gets.
void ObjectTypeArguments(mapthing_t &mt, int32_t objecttype, const Bits &b)
{
	const int32_t flags = mobjinfo[objecttype].flags;
	if (flags & MF_BOSS)
	{
		// With an extra parameter of 2 the last three arguments become -204, -203 and -202. The
		// blocks below also write the first argument, so for an object meeting several conditions
		// the last one holds.
		mt.args[0] = mt.extrainfo;
		mt.args[1] = b.special;
		mt.args[2] = -100 * mt.extrainfo - 4;
		mt.args[3] = -100 * mt.extrainfo - 3;
		mt.args[4] = -100 * mt.extrainfo - 2;
	}
	if (flags & MF_PUSHABLE)
		mt.args[0] = b.special && b.ambush ? 3 : b.special ? 1 : b.ambush ? 2 : 0;
	if (K_IsDuelItem(objecttype))
		mt.args[0] = b.extra;
}

bool InList(int type, std::initializer_list<int> list)
{
	for (int t : list)
		if (t == type)
			return true;
	return false;
}

// One chain of tests in which the first match wins, so a number added to an early list hides any
// later branch for it. Types that match nothing keep what ObjectTypeArguments gave them.
void ConvertByType(mapthing_t &mt, std::size_t index)
{
	const Bits b(mt.options);
	const int type = mt.type;
	int32_t *a = mt.args;
	if ((type >= 1 && type <= 35) ||
		InList(type,
			{103, 104, 105, 106, 117, 126, 128, 132, 136, 138, 294, 500, 1200, 1201, 1221, 1229, 1305, 1602, 2020}))
		a[0] = b.ambush;
	else if (InList(type, {102, 111, 756, 1002, 1805, 2000, 3786}))
		a[0] = mt.angle;
	else if (InList(type, {780, 1007, 1008, 1011, 2018}))
		a[0] = b.special;
	else if (type == 110)
		a[0] = 32000;
	else if (type == 119)
	{
		// Special alone gives 2 and extra alone 1; both together cancel out to 0, as does neither.
		a[0] = b.special && !b.extra ? 2 : b.extra && !b.special ? 1 : 0;
		a[1] = b.ambush;
	}
	else if (InList(type, {127, 750, 777, 778, 799, 1714}))
		a[0] = mt.extrainfo;
	else if (type == 135)
		a[0] = mt.extrainfo + 1;
	else if (type == 201)
		a[5] = !b.ambush;
	else if (type == 203)
		a[5] = -5 - 100 * mt.extrainfo;
	else if (type == 204)
	{
		a[4] = -5 - 100 * mt.extrainfo;
		a[5] = b.extra | b.ambush << 1;
	}
	else if (type == 206)
		a[5] = 4200 - 100 * mt.extrainfo;
	else if (InList(type, {207, 1101, 1119, 1120, 2006, 2007, 2008, 2104}))
		a[0] = b.extra;
	else if (type == 208)
		a[5] = b.extra;
	else if (type == 209)
	{
		a[5] = -6 - 100 * mt.extrainfo;
		a[6] = b.extra | b.ambush << 1;
	}
	else if (type == 292)
	{
		a[0] = mt.angle;
		a[1] = mt.options & 7;
	}
	else if ((type >= 300 && type <= 309) || type == 312 || (type >= 320 && type <= 322) ||
		(type >= 330 && type <= 335) || InList(type, {520, 521, 558, 559, 560, 1706, 1800}))
		a[0] = !b.ambush;
	else if (type == 409)
		a[2] = !b.special && !b.ambush ? 1 : 0;
	else if (type == 502)
		a[0] = mt.extrainfo ? mt.extrainfo + 15 * (mt.angle / 360) : mt.angle / 360;
	else if (type == 522 || type == 523)
		SpikeArguments(mt, b);
	else if (type == 540)
	{
		a[0] = mt.angle;
		a[1] = b.special | b.ambush << 1;
	}
	else if (type == 541)
	{
		a[0] = b.ambush;
		a[1] = b.special;
	}
	else if (type == 543)
	{
		// The colour count test also keeps the remainder below from dividing by zero. Angles count
		// from 1 and wrap past the last colour without ever choosing entry 0: with 10 colours,
		// angle 10 gives colour 1 again.
		if (mt.angle >= 1 && numskincolors > 1)
		{
			char text[48];
			std::snprintf(text, sizeof text, "SKINCOLOR_%s",
				skincolors[((mt.angle - 1) % (numskincolors - 1)) + 1].name);
			mt.stringargs[0] = P_LevelString(text);
		}
		a[0] = b.ambush;
	}
	else if (type >= 555 && type <= 557)
		a[0] = b.special | b.ambush << 1;
	else if (type >= 700 && type <= 710)
		AmbientSound(mt);
	else if (type == 753)
	{
		a[0] = mt.angle >> 8;
		a[1] = mt.angle & 0xFF;
	}
	else if (type == 754 || type == 755)
		PushPullPoint(mt, b);
	else if (type == 757)
		ParticleGenerator(mt, index);
	else if (type == 762)
	{
		// Here the setting goes to the line, found by the thing's tid rather than its angle. The
		// type changes to 761 even if no line is found.
		if (line_t *line = ParameterLine(20, mt.tid))
			line->args[2] |= 0x20;
		mt.type = 761;
	}
	else if (type == 1102)
		a[1] = b.extra;
	else if ((type >= 1104 && type <= 1107) || type == 1109 || type == 1110)
		ChainAndMace(mt, b);
	else if (type == 1121)
		a[0] = b.special | b.extra << 1;
	else if (type == 1127)
		a[0] = b.ambush ? 2 : b.special ? 1 : 0;
	else if (type == 1202)
		RockSpawner(mt);
	else if (type == 1300 || type == 1301)
	{
		// The top three bits of the angle and the three below them are two separate counts of half
		// 35s, multiplied before halving: 0x2C00 holds 1 and 3, giving 17 and 52.
		a[0] = (mt.angle >> 13) * 35 / 2;
		a[1] = ((mt.angle >> 10) & 7) * 35 / 2;
		a[2] = 80 - 5 * mt.extrainfo;
		a[3] = b.ambush;
	}
	else if (type == 1304)
	{
		a[0] = mt.angle;
		a[1] = b.ambush;
	}
	else if (type == 1488)
	{
		a[2] = b.special | b.extra << 1;
		a[3] = b.ambush;
	}
	else if (type >= 1500 && type <= 1503)
	{
		// Below one full turn the argument is untouched; 720 gives 7 * 2 + 1 = 15.
		if (mt.angle >= 360)
			a[1] = 7 * (mt.angle / 360) + 1;
	}
	else if (type >= 1700 && type <= 1702)
	{
		if (type == 1700)
		{
			a[2] = mt.angle & 0x3FFF;
			a[3] = (mt.angle >> 14) & 1;
		}
		a[0] = mt.extrainfo;
		a[1] = mt.options;
	}
	else if (type == 1703)
	{
		// The angle packs two values: 0x3040 gives 64 from its low twelve bits and, two lines
		// down, 32 * 3 = 96 from the top four.
		a[0] = mt.angle & 0xFFF;
		a[1] = 32 * mt.extrainfo;
		a[2] = 32 * (mt.angle >> 12);
		static const int32_t kinds[2][2] = {{1, 4}, {8, 2}}; // [special][extra]
		a[3] = kinds[b.special][b.extra];
		a[4] = b.ambush;
	}
	else if (type == 1704)
	{
		// The low four option bits are a count of 30-degree steps in which 3 means 0 degrees: 4
		// gives 30 and 0 gives 270. They are cleared once read.
		mt.pitch = static_cast<int16_t>(((mt.options & 15) + 9) % 12 * 30);
		mt.options &= ~15;
	}
	else if (type == 1705 || type == 1713)
		TurnedAngles(mt);
	else if (type == 1710 || type == 1950)
	{
		a[0] = mt.extrainfo;
		a[1] = mt.angle;
	}
	else if (type == 1806 || type == 1807)
		a[0] = type == 1806 ? 650 : 649;
	else if (type == 2001)
		Waypoint(mt, b);
	else if (type == 2004)
	{
		a[0] = mt.angle;
		a[1] = mt.extrainfo;
		a[2] = b.ambush;
	}
	else if (type == 2010)
	{
		a[0] = mt.angle;
		a[1] = mt.extrainfo + (b.special ? 16 : 0);
		a[3] = b.extra ? 3 : 0;
		if (b.ambush)
			a[2] |= 2;
	}
	else if (type == 2021)
	{
		a[0] = b.ambush;
		a[1] = mt.angle;
	}
	else if (type == 2050)
		a[1] = b.ambush;
	else if (type >= 2200 && type <= 2217)
	{
		a[0] = mt.angle;
		a[1] = b.extra | b.special << 1 | b.ambush << 2;
		if (type == 2207)
			a[2] = mt.extrainfo;
	}
	else if (type == 2333)
	{
		a[0] = mt.extrainfo;
		a[1] = mt.angle;
		a[2] = b.ambush | b.special << 1;
	}
	else if (type == 3122)
		a[0] = b.special ? 1 : b.extra ? 2 : 0;
	else if (type == 3400)
		Turbine(mt, b);
	else if (type == 3441 || type == 3442)
	{
		// The mask drops bit 1 and keeps the other three low bits in place.
		a[0] = mt.options & 0xD;
		a[1] = mt.extrainfo;
	}
	else if (type == 4094)
		a[0] = mt.extrainfo + 16 * ((mt.options >> 2) & 3);
}

// Map numbers below 4096 to object types; a later type wins.
std::vector<int32_t> MapNumberTable()
{
	// -1 marks a map number that no object type claims.
	std::vector<int32_t> table(4096, -1);
	for (int32_t type = 0; type < NUMMOBJTYPES; type++)
	{
		const int32_t number = mobjinfo[type].doomednum;
		if (number >= 0 && number < 4096)
			table[static_cast<std::size_t>(number)] = type;
	}
	return table;
}

} // namespace

void P_ConvertBinaryThingTypes()
{
	const std::vector<int32_t> objecttypes = MapNumberTable();
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t &mt = mapthings[i];
		// Numbers of 4096 and above lie outside the table, so they skip the object type rules but
		// still go through ConvertByType.
		const int32_t objecttype = mt.type < 4096 ? objecttypes[mt.type] : -1;
		if (objecttype >= 0)
			ObjectTypeArguments(mt, objecttype, Bits(mt.options));
		ConvertByType(mt, i);
	}
}
