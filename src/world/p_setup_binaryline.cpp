// Binary-format maps: every line special's parameters, which the binary
// format packs into the line's tag, flags, length, direction and side
// offsets, turned into map-text arguments; and the tags lines give sectors.
#include <cstdio>
#include <cstdlib>

#include "resources/sounds.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "math/tables.h"
#include "world/r_geometry.h"
#include "sdl/i_system.h"
#include "world/p_binary.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{

// The values a conversion reads from one line.
struct LineView
{
	line_t &line;
	std::size_t index;
	mtag_t tag;
	int32_t *a;
	const side_t *front, *back;

	// Binds the view to the line itself: a points at the line's own args, so even the const
	// methods can write results into the map. The front side is dereferenced without a check,
	// while back is null for a one-sided line and has to be tested before use.
	LineView(line_t &l, std::size_t i)
		: line(l), index(i), tag(Tag_FGet(&l.taglist)), a(l.args), front(&sides[l.sidenum[0]]),
		  back(l.sidenum[1] != NO_SIDEDEF ? &sides[l.sidenum[1]] : nullptr)
	{
	}

	// Yields exactly 1 or 0, so callers can multiply it by a bit value and add the results into a
	// packed argument.
	int32_t F(uint32_t bit) const { return (line.flags & bit) ? 1 : 0; }
	int32_t L() const { return FixedHypot(line.dx, line.dy) >> FRACBITS; }
	// The shift rounds towards negative infinity and keeps the sign, while the Abs variants drop
	// the sign first. A dx of -1.5 units gives -2 here but 1 from AbsDX.
	int32_t DX() const { return line.dx >> FRACBITS; }
	int32_t DY() const { return line.dy >> FRACBITS; }
	int32_t AbsDX() const { return std::abs(line.dx) >> FRACBITS; }
	int32_t AbsDY() const { return std::abs(line.dy) >> FRACBITS; }
	fixed16_t ReverseDistance() const { return R_PointToDist2(line.v2->x, line.v2->y, line.v1->x, line.v1->y); }
	int32_t Ld() const { return ReverseDistance() >> FRACBITS; }
	int32_t FX() const { return front->textureoffset >> FRACBITS; }
	int32_t FY() const { return front->rowoffset >> FRACBITS; }
	// A missing back side reads as offset 0, so callers that must tell "no side" from "zero
	// offset" test back themselves.
	int32_t BX() const { return back ? back->textureoffset >> FRACBITS : 0; }
	int32_t BY() const { return back ? back->rowoffset >> FRACBITS : 0; }
	// The direction from the start to the end vertex in whole degrees.
	int32_t Degrees() const
	{
		return AngleFixed(R_PointToAngle2(line.v1->x, line.v1->y, line.v2->x, line.v2->y)) >> FRACBITS;
	}
	int32_t ReverseDegrees() const
	{
		return AngleFixed(R_PointToAngle2(line.v2->x, line.v2->y, line.v1->x, line.v1->y)) >> FRACBITS;
	}
	int32_t FrontFloor() const { return line.frontsector->floorheight >> FRACBITS; }
	int32_t FrontCeiling() const { return line.frontsector->ceilingheight >> FRACBITS; }

	// The alpha code kept in the front upper texture number; true for alpha 256.
	bool AlphaCode() const
	{
		const int32_t n = front->toptexture;
		if (n <= 0)
		{
			a[1] = 128;
			a[2] = 0;
		}
		else if (n == 901 || n == 902)
		{
			a[1] = 255;
			a[2] = n - 900;
		}
		else if (n <= 1000)
			a[1] = n;
		else
		{
			a[1] = n % 1000;
			a[2] = n / 1000;
		}
		return a[1] == 256;
	}
	// Clears only the special; arguments already written stay. AlphaAndBlend runs afterwards, sees
	// 0 and leaves the line alone.
	void Remove() { line.special = 0; }
};

// Only prints the warning. The caller decides whether the line is removed as well.
void NothingToDo(const char *what, mtag_t tag)
{
	CONS_Alert(ALERT_WARNING,
		"%s linedef (tag %d) doesn't have anything to do.\nConsider changing the linedef's flag configuration or "
		"removing it entirely.\n",
		what, tag);
}

template <typename Visit>
void ForEachTaggedSector(mtag_t tag, Visit visit)
{
	// The iterator is asked for the n-th match until it returns a negative index, so a tag without
	// sectors means no visit at all.
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			return;
		visit(sectors[s]);
	}
}

void FlatAlignment(LineView &v)
{
	v.a[0] = v.tag;
	// Both bits are read before the next statement clears them from the line; a later F(0x800) or
	// F(0x1000) would return 0.
	const bool floor = v.F(0x800), ceiling = v.F(0x1000);
	v.line.flags &= ~0x1800u;
	if (floor && ceiling)
		NothingToDo("Flat alignment", v.tag);
	else
		v.a[1] = floor ? 1 : ceiling ? 0 : 2;
	// With 0x2000 the alignment is applied to the sectors right here instead of being left to the
	// line, which is why the special is dropped at the end.
	if (v.F(0x2000))
	{
		// Subtracting from unsigned zero negates the angle with wraparound, so a quarter turn of
		// 0x40000000 becomes 0xC0000000.
		const binangle_t angle = static_cast<binangle_t>(
			0u - R_PointToAngle2(v.line.v1->x, v.line.v1->y, v.line.v2->x, v.line.v2->y));
		const auto align = [&](sector_t &sec) {
			// The last two arguments follow from a[1]: 1 passes false and true, 0 passes true and
			// false, and 2 passes true twice.
			P_ApplyFlatAlignment(&sec, angle, v.front->textureoffset, v.front->rowoffset, v.a[1] != 1, v.a[1] != 0);
		};
		// Tag 0 means the line's own front sector here, not a search for sectors tagged 0.
		if (v.tag == 0)
			align(*v.line.frontsector);
		else
			ForEachTaggedSector(v.tag, align);
	}
	if ((floor && ceiling) || v.F(0x2000))
		v.Remove();
}

void SectorFlagsLine(LineView &v)
{
	v.a[0] = v.tag;
	ForEachTaggedSector(v.tag, [&](sector_t &sec) {
		// 0x40 takes precedence over 0x200, and it also clears a floor bit that may already be set
		// on the sector. The tests after it are independent and only add bits.
		if (v.F(0x40))
			sec.flags = (sec.flags & ~MSF_FLIPSPECIAL_FLOOR) | MSF_FLIPSPECIAL_CEILING;
		else if (v.F(0x200))
			sec.flags |= MSF_FLIPSPECIAL_BOTH;
		if (v.F(0x100))
			sec.flags |= MSF_TRIGGERSPECIAL_TOUCH;
		if (v.F(0x80))
			sec.flags |= MSF_TRIGGERSPECIAL_HEADBUMP;
		if (v.F(0x20))
			sec.flags |= MSF_INVERTPRECIP;
		if (v.F(0x8))
			sec.flags |= MSF_RIPPLE_FLOOR;
		if (v.F(0x10))
			sec.flags |= MSF_RIPPLE_CEILING;
	});
	// The line survives only if bits 12 to 15 of the front sector's special hold 12: 0xC005 keeps
	// it, 0x0005 removes it. The sector flags have been applied either way.
	if (((static_cast<uint16_t>(v.line.frontsector->special) >> 12) & 0xF) != 0xC)
		v.Remove();
}

void ExecutorParameters(LineView &v)
{
	v.a[0] = v.tag;
	v.a[4] = v.tag + 32000;
	// Default that stands when no parameter line is found, or when that line has none of the flags
	// tested below.
	v.a[3] |= 8;
	int32_t found = -1;
	for (std::size_t n = 0;; n++)
	{
		const int32_t l = Tag_Iterate_Lines(v.tag, n);
		if (l < 0)
			break;
		// The first tagged line with special 22 wins. ConvertLine has no entry for 22 and turns
		// nothing into it, so the search works whether or not that line has been passed already.
		if (lines[l].special == 22)
		{
			found = l;
			break;
		}
	}
	if (found < 0)
		return;
	// A second view, used only to read the other line; results still go to v.
	const LineView p(lines[found], static_cast<std::size_t>(found));
	v.a[1] = p.line.frontsector->special;
	// With 0x8 the number comes from the texture offset, otherwise from the floor height in
	// hundreds, so a floor at 300 gives 3.
	v.a[2] = p.F(0x8) ? p.FX() : p.FrontFloor() / 100;
	// The mask is the union of the flags read below. If one of them is set, a[3] is rebuilt from
	// scratch: 0x80 with 0x40 gives 8 + 2 + 0x10 = 26, while 0x200 takes the 8 away.
	if (p.line.flags & 0x23E0)
	{
		int32_t a3 = p.F(0x200) ? 0 : 8;
		a3 += p.F(0x20) + 2 * p.F(0x80) + 4 * p.F(0x100) + 0x10 * p.F(0x40) + 0x40 * p.F(0x2000);
		v.a[3] = a3;
	}
}

// clang-format off
void Fof100(LineView &v, int s)
{
	v.a[0] = v.tag;
	switch (s)
	{
	case 102:
	{
		const bool full = v.AlphaCode();
		if (v.F(0x40))
			v.a[3] |= 4;
		v.a[3] |= 0x10;
		if (full)
			v.a[3] |= 0x20;
		break;
	}
	case 101: v.a[1] = 255; v.a[3] |= 0x10; break;
	case 103: v.a[1] = 255; v.a[3] |= 0x11; break;
	case 104: v.a[1] = 255; v.a[3] |= 2 | (v.F(0x40) ? 0 : 0x10); break;
	case 105: v.a[1] = 255; v.a[3] |= 0x13; break;
	default: v.a[1] = 255; break;
	}
	// The same bit that alpha 256 sets for 102, so either source is enough.
	if (v.F(0x2000))
		v.a[3] |= 0x20;
	if (v.F(0x20))
		v.a[4] |= 8;
	if (v.F(0x80))
		v.a[4] |= 4;
	v.line.special = 100;
}
// clang-format on

void Fof120(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 120 || s == 122)
		v.a[1] = 255;
	else if (v.AlphaCode())
		v.a[3] |= 0x20;
	if (s == 122 || s == 123 || s == 125)
		v.a[3] |= 1;
	if (v.F(0x40))
		v.a[3] |= 2;
	if (v.F(0x200))
		v.a[3] |= 4;
	// Inverted: the bit is set when the flag is absent. Number 122 without flags therefore ends
	// with a[3] = 1 + 8 = 9.
	if (!v.F(0x400))
		v.a[3] |= 8;
	if (s == 124 || s == 125)
		v.a[3] |= 0x10;
	if (v.F(0x2000))
		v.a[3] |= 0x20;
	v.line.special = 120;
}

// Folds 140 to 146 into special 100, the same target as Fof100, so the bits of a[3] and a[4] must
// keep the same meaning in both. Number 145 with flag 0x40 and no upper texture gives a[1] = 128,
// a[3] = 4 + 2 + 0x10 = 0x16 and a[4] = 1.
void Fof140(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 140 || s == 143 || s == 146)
		v.a[1] = 255;
	else
	{
		// For the numbers with an alpha code 0x40 sets two bits, this one and the 0x10 further
		// down; 140 and 143 get only the latter.
		if (v.F(0x40))
			v.a[3] |= 4;
		if (v.AlphaCode())
			v.a[3] |= 0x20;
	}
	if (s == 142 || s == 145)
		v.a[3] |= 2;
	if (s != 146)
	{
		if (v.F(0x40))
			v.a[3] |= 0x10;
		if (v.F(0x2000))
			v.a[3] |= 0x20;
	}
	else
		v.a[3] |= v.F(0x2000) ? 0x21 : 1;
	// The low two bits tell the subgroups apart: 2 for 140 to 142, 1 for 143 to 145, and both for
	// 146.
	v.a[4] |= s <= 142 ? 2 : s <= 145 ? 1 : 3;
	if (v.F(0x20))
		v.a[4] |= 8;
	if (v.F(0x80))
		v.a[4] |= 4;
	v.line.special = 100;
}

// Here the roles of a[3] and a[4] differ from the 100 and 190 families: full alpha is bit 0x10 of
// a[4], and flags 0x20 and 0x80 go to a[3]. Number 177 without flags gives a[1] = 255 and a[4] = 2
// + 4 + 8 = 14.
void Fof170(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 174 || s == 175)
	{
		if (v.AlphaCode())
			v.a[4] |= 0x10;
	}
	else
		v.a[1] = 255;
	if (s >= 172 && s <= 175)
	{
		v.a[3] |= 2;
		if (v.F(0x40))
			v.a[4] |= 1;
	}
	if (s % 2)
		v.a[4] |= 2;
	if (s == 176 || s == 177 || s == 180)
		v.a[4] |= 4;
	if (s >= 176 && s <= 179)
		v.a[4] |= 8;
	if (v.F(0x2000))
		v.a[4] |= 0x10;
	if (v.F(0x20))
		v.a[3] |= 8;
	if (v.F(0x80))
		v.a[3] |= 4;
	v.line.special = 170;
}

// Folds 190 to 195 into 190, using the bit layout of Fof100 for a[3] and a[4] and adding the line
// length in a[5].
void Fof190(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 192 || s == 195)
	{
		if (v.AlphaCode())
			v.a[3] |= 0x20;
	}
	else
		v.a[1] = 255;
	if (s == 191 || s == 192)
		v.a[3] |= 0x10;
	else if (s == 193)
		v.a[3] |= 0x13;
	else if (s == 194 || s == 195)
		v.a[3] |= 4 | (v.F(0x40) ? 0x10 : 0);
	if (v.F(0x2000))
		v.a[3] |= 0x20;
	if (v.F(0x20))
		v.a[4] |= 8;
	if (v.F(0x80))
		v.a[4] |= 4;
	if (s == 194 || s == 195)
		v.a[4] |= 2;
	v.a[5] = v.L();
	// 0x40 counts here for the whole family, besides its use in a[3] for 194 and 195.
	v.a[6] = v.F(0x2) + 2 * v.F(0x40);
	v.line.special = 190;
}

void Fof220(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 221)
	{
		const bool full = v.AlphaCode();
		v.a[3] |= 4 | (full ? 0x20 : 0);
	}
	else
	{
		v.a[1] = 255;
		if (s == 222)
			v.a[3] |= 1;
	}
	// Number 220 never gets this bit; for 221 and 222 it is set unless 0x40 is present. Number 222
	// without flags gives 0x11.
	if ((s == 221 || s == 222) && !v.F(0x40))
		v.a[3] |= 0x10;
	if (v.F(0x2000))
		v.a[3] |= 0x20;
	v.line.special = 220;
}

void SoundLine(LineView &v)
{
	v.a[0] = v.tag;
	if (v.F(0x400))
	{
		v.a[1] = v.DY();
		v.a[2] = v.DX();
	}
	else
	{
		v.a[1] = 80;
		v.a[2] = 16;
	}
	const int32_t fx = v.FX();
	// The tests run in a needed order: the offset must be at least one whole unit and below
	// sfxfree before it may index S_sfx. An offset of 0 or a negative one leaves the string
	// argument unset.
	if (v.F(0x200) && v.front->textureoffset >= FRACUNIT && fx < sfxfree && S_sfx[fx].name)
	{
		char text[16];
		// The buffer leaves room for eleven characters after the prefix; snprintf cuts longer
		// names and still terminates the text.
		std::snprintf(text, sizeof text, "sfx_%s", S_sfx[fx].name);
		v.line.stringargs[0] = P_LevelString(text);
	}
	if (v.F(0x20))
		v.a[3] = fx;
}

void Fof254(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 253 || s == 256)
	{
		if (v.AlphaCode())
			v.a[4] |= 8;
	}
	else
		v.a[1] = 255;
	// 0x40 chooses between 2 and 3 for number 254 only; for 252 it sets a bit in a[4] instead.
	v.a[3] = s == 252 || s == 253 ? 0 : s == 255 || s == 256 ? 1 : v.F(0x40) ? 3 : 2;
	if (v.F(0x200))
		v.a[4] |= 1;
	if (v.F(0x400))
	{
		v.a[4] |= 2;
		v.a[5] = v.L();
	}
	if (s == 252 && v.F(0x40))
		v.a[4] |= 4;
	if (v.F(0x2000))
		v.a[4] |= 8;
	v.line.special = 254;
}

void CustomFof(LineView &v)
{
	// The packed flags come from the back side's upper texture number, so there is nothing to
	// convert without one. I_Error does not return.
	if (!v.back)
		I_Error("Custom FOF (tag %d) found without a linedef back side!", v.tag);
	v.a[0] = v.tag;
	// Unsigned, so the right shifts below bring in zeros instead of copies of the sign bit.
	const uint32_t n = static_cast<uint32_t>(v.back->toptexture);
	// Keeps the low 27 bits in place and moves bits 30 and 31 down to 27 and 28: 0x40000041
	// becomes 0x08000041. Bits 27 to 29 are left out because they choose a[4].
	uint32_t a3 = (n & 0x7FFFFFF) | ((n >> 30) & 3) << 27;
	if (v.F(0x2000))
		a3 |= 0x40000000;
	v.a[3] = static_cast<int32_t>(a3);
	// Bit 27 gives 0, else bit 28 gives 1, else bit 29 gives 3, and none of them gives 2. Bit 21
	// then adds 4, so bits 29 and 21 together give 7.
	int32_t a4 = (n & (1u << 27)) ? 0 : (n & (1u << 28)) ? 1 : 2 + static_cast<int32_t>((n >> 29) & 1);
	if (n & (1u << 21))
		a4 += 4;
	v.a[4] = a4;
	if (v.a[3] & 0x1000)
	{
		if (v.AlphaCode())
			v.a[3] |= 0x40000000;
	}
	else
		v.a[1] = 255;
}

void Polyobject323(LineView &v, int s)
{
	// The numbers come in pairs and integer division finds the pair: 326 gives pair 1 and odd 325.
	// The odd number becomes the special and a[0] records whether the even one was used.
	const int pair = (s - 323) / 2;
	const int odd = 323 + 2 * pair;
	v.a[0] = s % 2 == 0 ? 1 : 0;
	v.a[1] = v.FX();
	v.a[2] = v.FY();
	// In these choices the first flag tested wins, so 0x40 together with 0x2 gives 1.
	v.a[3] = v.F(0x40) ? 1 : v.F(0x2) ? 2 : 0;
	v.a[4] = v.F(0x20) ? 1 : v.F(0x80) ? 2 : 0;
	v.a[5] = v.F(0x10) ? 1 : v.F(0x200) ? 2 : 0;
	if (odd == 327)
		v.a[6] = v.F(0x100);
	else if (odd == 325 || odd == 323)
	{
		v.a[6] = v.F(0x8000) ? 1 : v.F(0x8) ? 2 : 0;
		v.a[7] = v.F(0x100) + (odd == 323 ? 4 * v.F(0x4000) : 0);
	}
	else
	{
		// For 329 and 330 0x8 is tested first, and 0x4000 and 0x8000 swap the places they have for
		// 323.
		v.a[6] = v.F(0x8) ? 2 : v.F(0x4000) ? 1 : 0;
		v.a[7] = v.F(0x100) + 4 * v.F(0x8000);
	}
	v.line.special = static_cast<int16_t>(odd);
}

// Trigger kind of the executor-trigger families: once, repeatable (or
// continuous with 0x4000), each.
int32_t TriggerKind(const LineView &v, int offset)
{
	return offset == 0 ? 0 : offset == 1 ? (v.F(0x4000) ? 3 : 2) : 1;
}

void LightFade420(LineView &v)
{
	v.a[0] = v.tag;
	if (v.F(0x10))
	{
		v.a[1] = v.FX() > 0 ? v.FX() : 0;
		fixed16_t y = v.front->rowoffset;
		// A front offset from zero up to just under one unit counts as unset, and the back side's
		// offset is used if there is one. The result is then limited to 0 to 255, so a back offset
		// of 300 gives 255.
		if (v.back && y >= 0 && y <= 0xFFFF)
			y = v.back->rowoffset;
		const int32_t units = y >> FRACBITS;
		v.a[2] = y < 0 ? 0 : units >= 256 ? 255 : units;
	}
	else
	{
		v.a[1] = v.line.frontsector->lightlevel;
		v.a[2] = v.L();
	}
	if (v.F(0x200))
		v.a[3] |= 4;
	if (v.F(0x400))
		v.a[3] |= 2;
}

void FadeColormap455(LineView &v)
{
	v.a[0] = v.tag;
	fixed16_t y = v.front->rowoffset;
	// The back side replaces the front offset when 0x10 asks for it or the front is zero; a
	// one-sided line stays with the front value.
	if (v.F(0x10) || y == 0)
		y = v.back ? v.back->rowoffset : v.front->rowoffset;
	const uint16_t units = static_cast<uint16_t>(std::abs(y >> FRACBITS));
	if (v.F(0x200))
		v.a[2] = units;
	else // an offset below one unit switches at once
		v.a[2] = units ? static_cast<uint16_t>((units + 255) / units) : 0;
	// One flag may set several bits, such as 0x20, which sets 0x02 and 0x20. Flags 0x100 and 0x20
	// together add 0x23.
	static const std::pair<uint32_t, int32_t> bits[] = {{0x100, 1}, {0x20, 0x22}, {0x40, 0x44}, {0x80, 0x88},
		{0x4000, 0x1000}, {0x400, 0x2000}};
	for (const auto &[flag, value] : bits)
		if (v.line.flags & flag)
			v.a[3] |= value;
}

void PolyWaypoints(LineView &v, int s)
{
	v.a[0] = v.tag;
	v.a[1] = v.FX();
	v.a[2] = v.FY() ? v.FY() : 360;
	// Tests the offset itself, not a[2], so the default of 360 for a zero offset does not set this
	// bit.
	if (v.FY() == 360)
		v.a[3] |= 4;
	if (s == 484 || s == 485)
		v.a[2] = -v.a[2];
	if (v.F(0x40))
		v.a[3] |= 1;
	else if (v.F(0x200))
		v.a[3] |= 2;
	if (s % 2)
		v.a[3] |= 8;
	v.line.special = 484;
}

// Uses the texture offset, or the front floor height when the offset is zero, divided by 100
// unless 0x10 is set: 250 gives 2, or 250 with the flag.
int32_t PolyFlagValue(const LineView &v)
{
	const int32_t value = v.front->textureoffset ? v.FX() : v.FrontFloor();
	return v.F(0x10) ? value : value / 100;
}

// Returns true when the back side exists. On false it has only logged the problem; the callers
// remove the line and stop.
bool NeedsBackSide(LineView &v, int s, const char *format)
{
	if (v.back)
		return true;
	CONS_Debug(DBG_GAMELOGIC, format, s, sizeu1(v.index));
	return false;
}

void Pusher541(LineView &v, int s)
{
	v.a[0] = v.tag;
	if (s == 541 || s == 544)
		v.a[1] = v.Ld();
	else if (s == 542 || s == 545)
		v.a[2] = v.Ld();
	else
		v.a[2] = -v.ReverseDistance() >> FRACBITS;
	v.a[3] = s > 543 ? 1 : 0;
	// The second bit is inverted: no flags give 2, 0x200 alone gives 3, and 0x40 alone gives 0.
	v.a[4] = v.F(0x200) + 2 * (1 - v.F(0x40));
	v.line.special = 541;
}

void Slope700(LineView &v, int s)
{
	static const struct
	{
		int special, floor, ceiling;
	} choices[] = {{700, 1, 0}, {701, 0, 1}, {702, 1, 1}, {703, 1, 2}, {710, 2, 0}, {711, 0, 2}, {712, 2, 2},
		{713, 2, 1}};
	// The table covers the eight numbers that ConvertLine sends here, so both arguments get set;
	// 703, for example, gives 1 and 2.
	for (const auto &c : choices)
		if (c.special == s)
		{
			v.a[0] = c.floor;
			v.a[1] = c.ceiling;
		}
	v.a[2] = (v.F(0x800) ? 1 : 0) | (v.F(0x1000) ? 2 : 0) | (v.F(0x8000) ? 4 : 0);
	v.line.special = 700;
}

void Slope704(LineView &v, int s)
{
	v.a[0] = s == 704 ? 0 : s == 705 ? 1 : s == 714 ? 2 : 3;
	v.a[1] = v.tag;
	if (v.F(0x2000))
	{
		// 704 and 705 take the two values from the front side, 714 and 715 from the back. Without
		// that side the problem is logged and a[2] and a[3] are not written.
		const side_t *side = s < 714 ? v.front : v.back;
		if (!side)
			CONS_Debug(DBG_GAMELOGIC, "P_ConvertBinaryMap: Line special %d (line #%s) missing 2nd side!\n", s,
				sizeu1(v.index));
		else
		{
			v.a[2] = side->textureoffset >> FRACBITS;
			v.a[3] = side->rowoffset >> FRACBITS;
		}
	}
	else
		v.a[2] = v.a[3] = v.tag;
	v.a[4] = v.F(0x800) + 2 * v.F(0x1000);
	v.line.special = 704;
}

void Slope720(LineView &v, int s)
{
	// The last digit alone chooses which slots receive the tag, so 722 and 732 fill the same two.
	switch (s % 10)
	{
	case 0: v.a[0] = v.tag; break;
	case 1: v.a[1] = v.tag; break;
	case 2: v.a[0] = v.a[1] = v.tag; break;
	case 3: v.a[2] = v.tag; break;
	case 4: v.a[3] = v.tag; break;
	default: v.a[2] = v.a[3] = v.tag; break;
	}
	// Indexed by s - 730; the entries for 732 and 735 combine the two before them, 1 + 4 and 2 +
	// 8. The 720 numbers add nothing.
	static const int32_t copies[] = {1, 4, 5, 2, 8, 10};
	if (s >= 730)
		v.a[4] |= copies[s - 730];
	v.line.special = 720;
}

// One line of the table; false for specials the table does not list.
// clang-format off
bool ConvertLine(LineView &v)
{
	// Copied before a branch changes line.special, so later arithmetic such as s - 66 still sees
	// the number from the map.
	const int s = v.line.special;
	int32_t *a = v.a;
	const mtag_t t = v.tag;
	switch (s)
	{
	case 2: a[1] = v.F(0x40) + 2 * v.F(0x2); return true;
	case 3: a[0] = v.FX(); a[1] = v.FY(); a[2] = v.F(0x200); return true;
	case 4: CONS_Alert(ALERT_WARNING, "Speed Pad linedef is deprecated. Use the TERRAIN effect!\n"); return true;
	case 7: FlatAlignment(v); return true;
	case 8: SectorFlagsLine(v); return true;
	case 10: case 464: case 499: a[0] = t; a[1] = v.F(0x40); return true;
	case 11: a[0] = v.F(0x40) ? 0 : v.FX(); a[1] = v.FY(); a[2] = v.F(0x20); return true;
	// Acts on the sectors at once and writes no arguments.
	case 13: ForEachTaggedSector(t, [](sector_t &sec) { sec.flags |= MSF_HEATWAVE; }); return true;
	case 14: a[0] = v.FX(); a[1] = v.FY(); a[2] = v.F(0x20); return true;
	case 16: case 427: case 441: a[0] = v.FX(); return true;
	case 20: ExecutorParameters(v); return true;
	case 30: a[0] = t; a[1] = v.L(); a[2] = v.Degrees(); a[3] = v.FX(); return true;
	case 31:
		a[0] = t;
		a[1] = 0;
		a[2] = v.Ld();
		// Keeps the top 16 bits of the binary angle, not degrees: a quarter turn is stored as
		// 16384.
		a[3] = static_cast<int32_t>(R_PointToAngle2(v.line.v2->x, v.line.v2->y, v.line.v1->x, v.line.v1->y) >> 16);
		return true;
	case 32:
		a[0] = t;
		a[1] = 0;
		a[2] = v.front->textureoffset ? v.FX() : 128;
		a[3] = v.front->rowoffset ? v.FY() : 90;
		a[4] = v.F(0x40) ? 1 : v.F(0x200) ? 2 : 0;
		return true;
	case 50: case 51: case 63: case 160: case 202: case 223: case 313: case 411: case 421: case 450: case 456:
	case 606:
		a[0] = t;
		return true;
	case 52: a[0] = v.L(); a[1] = v.F(0x40); return true;
	case 53: case 54: case 55:
		a[0] = t; a[1] = s == 53 ? 2 : s == 54 ? 0 : 1; a[2] = a[3] = v.L(); a[4] = v.FY(); a[5] = v.FX();
		v.line.special = 53;
		return true;
	case 56: case 57: case 58:
		a[0] = t; a[1] = s == 56 ? 2 : s == 57 ? 0 : 1; a[2] = v.AbsDX(); a[3] = v.AbsDY(); a[4] = v.FY();
		a[5] = v.FX();
		v.line.special = 56;
		return true;
	case 59: case 60:
		a[0] = t; a[1] = s == 59 ? 8 : v.L(); a[2] = v.FY(); a[3] = v.FX(); a[4] = v.F(0x40);
		v.line.special = 60;
		return true;
	case 61: case 62: case 429: case 430: case 431:
	{
		const bool crusher = s <= 62;
		a[0] = t;
		a[1] = crusher ? s - 61 : s == 429 ? 1 : s == 430 ? 0 : 2;
		if (v.F(0x200) || s == 430)
			a[2] = a[3] = v.AbsDX();
		else
		{
			// One shift more than FRACBITS gives half the distance in whole units: 128 units yield
			// a[2] = 64 and a[3] = 16.
			a[2] = v.ReverseDistance() >> 17;
			a[3] = a[2] / 4;
		}
		v.line.special = crusher ? 61 : 429;
		return true;
	}
	case 64:
		// With 0x2 the line's tag goes in the second slot; otherwise it goes in the first, and the
		// second gets the front sector's first tag.
		if (v.F(0x2))
		{
			a[0] = 0;
			a[1] = t;
		}
		else
		{
			a[0] = t;
			a[1] = Tag_FGet(&v.line.frontsector->taglist);
		}
		a[2] = v.DX(); a[3] = v.DY(); a[4] = v.FrontFloor(); a[5] = v.F(0x40);
		return true;
	case 66: case 67: case 68:
		a[0] = t; a[1] = s - 66; a[2] = v.F(0x40) ? -v.L() : v.L();
		v.line.special = 66;
		return true;
	case 76: a[0] = t; a[1] = v.L(); return true;
	case 80: a[0] = v.FX(); a[1] = t; return true;
	case 81: v.line.flags |= 0x2000; v.Remove(); return true;
	default: break;
	}
	if (s >= 100 && s <= 105) { Fof100(v, s); return true; }
	if (s >= 120 && s <= 125) { Fof120(v, s); return true; }
	if (s >= 140 && s <= 146) { Fof140(v, s); return true; }
	if (s >= 150 && s <= 153)
	{
		a[0] = t; a[1] = s == 150 ? 16 : v.L();
		a[2] = (s == 152 ? 1 : 0) | (v.F(0x40) ? 2 : 0) | (s == 153 ? 4 : 0);
		v.line.special = 150;
		return true;
	}
	if (s >= 170 && s <= 180) { Fof170(v, s); return true; }
	if (s >= 190 && s <= 195) { Fof190(v, s); return true; }
	if (s == 200 || s == 201) { a[0] = t; if (s == 201) a[1] = 1; v.line.special = 200; return true; }
	if (s >= 220 && s <= 222) { Fof220(v, s); return true; }
	if (s >= 252 && s <= 256) { Fof254(v, s); return true; }
	if (s >= 323 && s <= 330) { Polyobject323(v, s); return true; }
	if (s >= 484 && s <= 487) { PolyWaypoints(v, s); return true; }
	if ((s >= 510 && s <= 515) || (s >= 520 && s <= 525) || (s >= 530 && s <= 535))
	{
		// Three families of six numbers: the last digit splits into a[1] (3 or more) and a
		// remainder of 0 to 2. Number 524 without 0x40 gives a[1] = 1, a[2] = 2 and a[4] = 1 + 4 =
		// 5; the 510 family never gets the 4.
		a[0] = t; a[1] = s % 10 >= 3 ? 1 : 0;
		a[2] = s < 520 ? 1 : s < 530 ? 2 : 0;
		a[3] = v.Ld();
		a[4] = (s % 10) % 3 + (a[2] != 1 && !v.F(0x40) ? 4 : 0);
		v.line.special = 510;
		return true;
	}
	if (s >= 541 && s <= 546) { Pusher541(v, s); return true; }
	if ((s >= 700 && s <= 703) || (s >= 710 && s <= 713)) { Slope700(v, s); return true; }
	if (s == 704 || s == 705 || s == 714 || s == 715) { Slope704(v, s); return true; }
	if ((s >= 720 && s <= 725) || (s >= 730 && s <= 735)) { Slope720(v, s); return true; }
	switch (s)
	{
	case 250: a[0] = t; a[1] = v.F(0x40) + 2 * v.F(0x20); return true;
	case 251: SoundLine(v); return true;
	case 257: a[0] = t; a[1] = v.F(0x400) ? 0 : 1; a[2] = v.DX(); a[3] = v.DY(); return true;
	case 258:
	{
		a[0] = t;
		const bool full = v.AlphaCode();
		if (v.F(0x20))
			a[3] |= 1;
		if (v.F(0x2000) || full)
			a[3] |= 2;
		return true;
	}
	case 259: CustomFof(v); return true;
	case 300: case 301: case 302:
		a[0] = s == 300 ? 0 : s == 301 ? (v.F(0x4000) ? 3 : 2) : 1;
		v.line.special = 300;
		return true;
	case 303: case 304:
		a[0] = s - 303; a[1] = v.L(); a[2] = v.F(0x40) ? 1 : v.F(0x2) ? 2 : 0; a[3] = v.F(0x200);
		v.line.special = 303;
		return true;
	case 305: case 306: case 307:
		a[0] = TriggerKind(v, s - 305); a[1] = static_cast<int16_t>(v.L() / 10);
		v.line.special = 305;
		return true;
	case 308: a[0] = a[1] = a[2] = 1; return true;
	case 309: case 310: case 311: case 312:
		a[0] = s % 2 ? 0 : (v.F(0x4000) ? 3 : 2);
		if (s >= 311)
			a[1] = 1;
		v.line.special = 309;
		return true;
	case 314: case 315:
		a[0] = s - 314; a[1] = v.L(); a[2] = v.F(0x40) ? 2 : v.F(0x200) ? 1 : 0;
		v.line.special = 314;
		return true;
	case 317: case 318: a[0] = s - 317; a[1] = v.FX(); v.line.special = 317; return true;
	case 319: case 320: a[0] = s - 319; a[1] = v.FX(); v.line.special = 319; return true;
	case 321: case 322:
		// The repeatable kinds are numbered 1 and 2 here, not 2 and 3 as in TriggerKind, so that
		// helper does not fit.
		a[0] = s % 2 ? 0 : (v.F(0x4000) ? 2 : 1);
		a[1] = v.FX();
		a[2] = v.F(0x40) ? 1 : 0;
		a[3] = v.F(0x40) ? v.FY() : 0;
		v.line.special = 321;
		return true;
	case 331: case 332: case 333: a[0] = TriggerKind(v, s - 331); a[1] = v.F(0x40); v.line.special = 331; return true;
	case 334: case 335: case 336: a[0] = TriggerKind(v, s - 334); a[1] = v.F(0x40); v.line.special = 334; return true;
	case 337: case 338: case 339:
		a[0] = TriggerKind(v, s - 337); a[1] = 127; a[2] = 0;
		v.line.special = 337;
		return true;
	case 340: case 341: case 342:
		a[0] = TriggerKind(v, s - 340); a[1] = v.FX(); a[2] = v.F(0x40) ? 1 : v.F(0x2) ? 2 : 0;
		v.line.special = 340;
		return true;
	case 400: case 401:
		a[0] = 0; a[1] = t; a[2] = s - 400; a[3] = 1 - v.F(0x40);
		v.line.special = 400;
		return true;
	case 402: a[0] = 0; a[1] = t; a[2] = 0; return true;
	case 403: case 404:
		a[0] = 0; a[1] = t; a[2] = s - 403; a[3] = v.L(); a[4] = v.F(0x2) ? v.FX() : 0; a[5] = v.F(0x40);
		v.line.special = 403;
		return true;
	case 405: case 407:
		a[0] = t; a[1] = s == 405 ? 0 : 1; a[2] = v.FY(); a[3] = v.FX(); a[4] = v.F(0x40);
		v.line.special = 405;
		return true;
	case 408:
		a[0] = 0;
		a[1] = t;
		if (v.F(0x40) && v.F(0x200))
		{
			NothingToDo("Copy flats", t);
			v.Remove();
		}
		else
			a[2] = v.F(0x40) ? 1 : v.F(0x200) ? 0 : 2;
		return true;
	case 409: case 410:
		a[0] = s == 409 ? t : 0; a[1] = v.FX(); a[2] = v.F(0x40) ? 0 : v.F(0x2) ? 1 : 2;
		return true;
	case 412:
		a[0] = t;
		a[1] = v.F(0x2) + 2 * v.F(0x40) + 4 * v.F(0x200) + 8 * v.F(0x100);
		a[2] = v.FX(); a[3] = v.FY(); a[4] = v.FrontCeiling();
		return true;
	case 414:
		// A nonzero tag takes precedence over the flags 0x40, 0x200 and 0x2, which are tested only
		// for tag 0.
		a[3] = t;
		if (t != 0)
		{
			a[1] = v.F(0x400) ? 3 : 2;
			a[2] = v.F(0x400) ? 0 : 2;
		}
		else if (v.F(0x40)) { a[1] = 2; a[2] = 1; }
		else if (v.F(0x200)) { a[1] = 2; a[2] = 0; }
		else if (v.F(0x2)) { a[1] = 1; a[2] = 0; }
		else a[1] = a[2] = 0;
		return true;
	case 416: case 417: case 602: case 603:
		a[0] = t; a[1] = v.L(); a[2] = v.line.frontsector->lightlevel;
		// The back sector's light is used only if the flag is set and the sector exists; otherwise
		// a[3] marks that there is no second level.
		if (v.F(0x40) && v.line.backsector)
			a[4] = v.line.backsector->lightlevel;
		else
			a[3] = 1;
		return true;
	case 418: case 419: case 604: case 605:
		a[0] = t; a[1] = v.AbsDX(); a[2] = v.AbsDY(); a[3] = v.line.frontsector->lightlevel;
		if (v.F(0x40) && v.line.backsector)
			a[5] = v.line.backsector->lightlevel;
		else
			a[4] |= 1;
		if (s % 2)
			a[4] |= 2;
		// Clearing the lowest bit merges each pair: 419 becomes 418 and 605 becomes 604.
		v.line.special = static_cast<int16_t>(s & ~1);
		return true;
	case 420: LightFade420(v); return true;
	case 422: a[0] = t; a[1] = v.L(); a[2] = v.F(0x40) ? v.FX() : 0; return true;
	case 423: case 424: case 449: a[0] = v.FX(); a[1] = v.F(0x40); return true;
	case 426: case 432: case 433: case 466: case 799: a[0] = v.F(0x40); return true;
	case 428: a[0] = t; a[1] = v.L(); a[2] = v.FY(); a[3] = v.FX(); a[4] = v.F(0x40); return true;
	case 435: a[0] = t; a[1] = v.Ld(); a[2] = v.ReverseDegrees(); return true;
	case 436: case 451: a[0] = v.FX(); a[1] = v.FY(); return true;
	// The unsigned cast turns negative offsets into large numbers, so they give 1 just like
	// offsets of one unit or more.
	case 437: a[0] = static_cast<uint32_t>(v.front->textureoffset) > 0xFFFF ? 1 : 0; return true;
	case 438: a[0] = v.L(); return true;
	case 439: a[0] = 0; a[1] = t; a[2] = 2; a[3] = v.F(0x40); return true;
	case 442: a[2] = t; a[3] = v.back ? 0 : 1; return true;
	case 444: a[0] = v.L(); a[1] = v.FX(); a[2] = v.FY(); return true;
	case 445: case 460: a[0] = v.FX(); a[1] = v.FY(); a[2] = v.F(0x40); return true;
	case 446: a[0] = v.FX(); a[1] = v.FY(); a[2] = v.F(0x40) + 2 * v.F(0x2); return true;
	case 447:
		a[0] = t;
		if (v.F(0x100)) a[2] |= 1;
		if (v.F(0x20)) a[2] |= 0x22;
		if (v.F(0x40)) a[2] |= 0x44;
		if (v.F(0x80)) a[2] |= 0x88;
		return true;
	case 448:
		a[0] = v.FX();
		a[1] = v.FY();
		// 0x200 has an effect only together with 0x2. On its own it leaves nothing to do, and the
		// line is removed.
		if (v.F(0x2) && v.F(0x200))
			a[2] = 1;
		else if (v.F(0x200))
		{
			NothingToDo("Skybox switch", t);
			v.Remove();
		}
		else
			a[2] = 2 * v.F(0x2);
		a[3] = v.F(0x40);
		return true;
	case 452:
		a[0] = v.FX(); a[1] = v.FY(); a[2] = v.back ? v.BX() : v.L(); a[3] = v.F(0x100) + 2 * v.F(0x40);
		return true;
	case 453:
	{
		a[0] = v.FX();
		a[1] = v.FY();
		if (v.back)
		{
			a[2] = v.BX();
			a[3] = v.BY();
		}
		else
		{
			a[2] = v.DX();
			a[3] = v.AbsDY();
		}
		static const std::pair<uint32_t, int32_t> bits[] = {{0x100, 1}, {0x400, 2}, {0x200, 4}, {0x4000, 8},
			{0x20, 0x10}, {0x40, 0x20}, {0x2, 0x40}, {0x80, 0x180}, {0x8000, 0x200}};
		for (const auto &[flag, value] : bits)
			if (v.line.flags & flag)
				a[4] |= value;
		return true;
	}
	case 454: a[0] = v.FX(); a[1] = v.FY(); a[2] = v.F(0x2); return true;
	case 455: FadeColormap455(v); return true;
	case 457: a[0] = t; a[1] = v.FX(); a[2] = v.FY(); a[3] = v.BX(); a[4] = v.F(0x80); return true;
	case 461:
		a[1] = v.FX(); a[2] = v.FY(); a[3] = v.FrontFloor(); a[4] = v.F(0x20) ? v.Degrees() : 0;
		a[5] = 0;
		if (v.F(0x40))
		{
			// The second corner comes from the back side; without one the warning is printed and
			// a[5] stays 0.
			if (v.back)
			{
				a[5] = 1;
				a[6] = v.BX();
				a[7] = v.BY();
				a[8] = v.FrontCeiling();
			}
			else
				CONS_Alert(ALERT_WARNING,
					"Linedef Type %d - Spawn Object: Linedef is set for random range but has no back side.\n", s);
		}
		return true;
	case 467: a[0] = t; a[1] = v.FX(); a[2] = 0; a[3] = v.F(0x100); return true;
	case 480: a[0] = t; a[1] = v.FX(); a[2] = v.Degrees(); a[3] = v.FY(); if (v.back) a[4] = v.BX(); return true;
	case 481: a[0] = t; a[1] = v.FX(); a[2] = v.FY(); if (v.back) a[3] = v.BX(); return true;
	case 482: case 483:
		a[0] = t; a[1] = v.FX(); a[2] = v.Degrees(); a[3] = v.FY(); a[4] = s == 483 ? 1 : 0;
		v.line.special = 482;
		return true;
	case 488:
		a[0] = t; a[1] = v.FX(); a[2] = v.FY(); a[3] = v.F(0x100) ? 1 : v.F(0x80) ? 2 : 0;
		a[4] = v.F(0x20) + 2 * v.F(0x200);
		return true;
	case 489: case 490:
		a[0] = t; a[1] = 491 - s; a[2] = v.F(0x40) ? 0 : 491 - s;
		v.line.special = 489;
		return true;
	case 491: a[0] = t; a[1] = PolyFlagValue(v); a[2] = v.F(0x100); return true;
	case 492:
	{
		a[0] = t;
		a[1] = PolyFlagValue(v);
		fixed16_t y = v.front->rowoffset;
		if (!y && v.back)
			y = v.back->rowoffset;
		a[2] = std::abs(y >> FRACBITS);
		static const std::pair<uint32_t, int32_t> bits[] = {
			{0x100, 1}, {0x400, 2}, {0x200, 4}, {0x4000, 8}, {0x20, 0x10}};
		for (const auto &[flag, value] : bits)
			if (v.line.flags & flag)
				a[3] |= value;
		return true;
	}
	case 500: case 501: a[0] = 0; a[1] = s == 500 ? -32 : 32; a[2] = 0; v.line.special = 500; return true;
	case 502: case 503: case 504:
		a[0] = t;
		if (v.F(0x100))
		{
			// 0x100 needs a back side; without one the line is removed before any scroll values
			// are written.
			if (!NeedsBackSide(v, s, "Line special %d (line #%s) missing back side!\n"))
			{
				v.Remove();
				return true;
			}
			a[1] = 1;
		}
		else
			a[1] = 0;
		if (v.F(0x80))
		{
			// Shifting by 11 instead of 16 keeps five fraction bits, so the value is the offset
			// times 32: 2 units give 64.
			a[2] = v.front->textureoffset >> 11;
			a[3] = v.front->rowoffset >> 11;
		}
		else
		{
			a[2] = v.DX();
			a[3] = v.DY();
		}
		a[4] = s - 502;
		v.line.special = 502;
		return true;
	case 505: case 506: case 507: case 508:
		a[0] = s >= 507 ? 1 : 0;
		// Odd numbers take the offsets from the front side, even ones from the back. They share
		// special 500 with 500 and 501, and a[0] is 1 for 507 and 508.
		if (s % 2)
		{
			a[1] = v.FX();
			a[2] = v.FY();
		}
		else if (!NeedsBackSide(v, s, "Line special %d (line #%s) missing back side!\n"))
		{
			v.Remove();
			return true;
		}
		else
		{
			a[1] = v.BX();
			a[2] = v.BY();
		}
		v.line.special = 500;
		return true;
	case 540:
	{
		int32_t x = v.FX();
		// Offsets of one unit or more count double, negative ones do not. An offset of 10 gives
		// 0xF500 - 20 * 7864 / 128 = 61492, and -10 gives 63334.
		if (v.front->textureoffset >= FRACUNIT)
			x *= 2;
		const fixed16_t friction = 0xF500 - (x * 7864) / 128;
		ForEachTaggedSector(t, [&](sector_t &sec) { sec.friction = friction; });
		return true;
	}
	case 600: case 601: a[0] = t; if (s == 601) a[1] = 1; v.line.special = 600; return true;
	case 777: case 778: case 779:
		a[0] = s - 776;
		a[1] = (v.F(0x800) ? 1 : 0) | (v.F(0x1000) ? 2 : 0) | (v.F(0x40) ? 4 : 0) | (v.F(0x2000) ? 8 : 0);
		a[2] = t;
		v.line.special = 777;
		return true;
	case 909: v.line.blendmode = AST_FOG; return true;
	case 2001: case 2003:
		v.line.activation |= 0x3;
		if (v.F(0x40))
			a[0] |= 1;
		return true;
	case 2004:
		// Division truncates towards zero where FY would round down: -1.5 units give -1 here and
		// -2 there.
		a[0] = v.front->rowoffset / FRACUNIT;
		a[1] = (v.F(0x40) ? 1 : 0) | (v.F(0x80) ? 2 : 0) | (v.F(0x20) ? 4 : 0);
		a[2] = v.front->textureoffset / FRACUNIT;
		return true;
	default: return false;
	}
}
// clang-format on

// Translucency and blend specials keep their numbers.
void AlphaAndBlend(line_t &line)
{
	const int s = line.special;
	// Steps of a tenth: 900 gives 9/10 of FRACUNIT and 908 gives 1/10. In the blend ranges below
	// the last digit counts from 0, so 910, 920 and 930 are fully opaque.
	if (s >= 900 && s <= 908)
		line.alpha = static_cast<fixed16_t>((909u - static_cast<uint32_t>(s)) * static_cast<uint32_t>(FRACUNIT) / 10u);
	else if (s >= 910 && s <= 939)
	{
		line.alpha = static_cast<fixed16_t>(
			(10u - static_cast<uint32_t>(s % 10)) * static_cast<uint32_t>(FRACUNIT) / 10u);
		line.blendmode = s < 920 ? AST_ADD : s < 930 ? AST_SUBTRACT : AST_REVERSESUBTRACT;
	}
	else if (s == 940)
		line.blendmode = AST_MODULATE;
	// Tests the number as it stands after conversion, so a line removed by ConvertLine gets no
	// delay.
	if (s >= 400 && s <= 499 && (line.flags & 0x8))
		line.executordelay = 1;
}

} // namespace

// Converts the lines in place and must run once per loaded map: a second pass would read family
// numbers as map numbers, so a 703 already turned into 700 would lose its a[1] of 2. Many
// arguments are built with |=, so args must be zero beforehand.
void P_ConvertBinaryLinedefTypes()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		LineView view(lines[i], i);
		// The result is ignored on purpose of the order: unlisted numbers such as 900 or 910 still
		// reach AlphaAndBlend.
		ConvertLine(view);
		AlphaAndBlend(lines[i]);
	}
}
