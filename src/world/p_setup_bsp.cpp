// The node tree of a map: the extended lumps (XGLN, XGL3, XNOD) and the
// classic SEGS, SSECTORS and NODES lumps, read into segs, subsectors and nodes.
// Every count and number in them comes from the map and is checked before use.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "math/m_bbox.h"
#include "world/r_geometry.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

namespace
{

// Child numbers are 16-bit with one flag bit: the most a tree can address.
constexpr std::size_t MAXTREEENTRIES = 0x8000;
// Marks a GL seg that runs along no linedef. ReadGlSegs cuts the line field to 16 bits before
// comparing, so 0xFFFFFFFF in an XGL3 lump and 0xFFFF in an XGLN lump both match.
constexpr uint32_t NOLINE = 0xFFFF;

// Each list ends with nullptr, which is what stops the loop in CheckSignature.
const char *const udmfSignatures[] = {"XGLN", "XGL3", nullptr};
// ZGLN here and ZNOD below are matched and then refused by CheckSignature, so being listed does
// not make such a tree load.
const char *const ssectorsSignatures[] = {"XGLN", "ZGLN", "XGL3", nullptr};
const char *const nodesSignatures[] = {"XNOD", "ZNOD", nullptr};

// Does not return, so P_LoadMapBSP can use a lump right after testing it for null and calling
// this.
[[noreturn]] void NoNodes()
{
	I_Error("Level has no nodes (does your map have at least 2 sectors?)");
}

// The format attribute lets the compiler check the arguments. Sizes of type std::size_t are turned
// into text by sizeu1 and sizeu2 and printed with %s. A message longer than 255 characters is cut
// short by vsnprintf.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Corrupt(const char *format, ...)
{
	char message[256];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof message, format, args);
	va_end(args);
	CorruptMapError(message);
}

// Little-endian reads over a lump that never run past its end.
class LumpReader
{
public:
	// Keeps the pointer and copies nothing, so the lump must stay in memory as long as the reader
	// is used.
	LumpReader(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}

	// Cannot wrap below zero, because Take compares n with this value before it moves pos_.
	std::size_t Left() const { return size_ - pos_; }
	// Refuses the map unless count records of the given size remain.
	void Need(std::size_t count, std::size_t recordsize, const char *what)
	{
		// Dividing the bytes left avoids multiplying two sizes, which could overflow. With 100
		// bytes left and 40-byte records, 100 / 40 is 2, so a count of 3 is refused.
		if (count > Left() / recordsize)
			Corrupt("%s: %s records do not fit the nodes lump", what, sizeu1(count));
	}
	uint8_t U8() { return Take(1)[0]; }
	uint16_t U16()
	{
		const uint8_t *p = Take(2);
		// Built byte by byte, so neither the alignment of the lump nor the byte order of the
		// machine matters: 0x34, 0x12 gives 0x1234.
		return static_cast<uint16_t>(p[0] | p[1] << 8);
	}
	uint32_t U32()
	{
		const uint8_t *p = Take(4);
		// The top byte is widened to unsigned first, since a value of 0x80 or more shifted by 24
		// would not fit a signed int.
		return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
	}
	int32_t S32() { return static_cast<int32_t>(U32()); }
	// Turns a whole signed map unit into 16.16 fixed point. The shift is done unsigned: 0xFFFF
	// becomes 0xFFFF0000, which reads as -1.0.
	fixed16_t Units() { return static_cast<fixed16_t>(static_cast<uint32_t>(U16()) << FRACBITS); }

private:
	const uint8_t *Take(std::size_t n)
	{
		if (n > Left())
			CorruptMapError("the nodes lump ends inside a record");
		const uint8_t *p = data_ + pos_;
		pos_ += n;
		return p;
	}

	const uint8_t *data_;
	std::size_t size_;
	std::size_t pos_ = 0;
};

// The format decides the record sizes and how segs are stored: XNOD names both vertices of a seg,
// the other two name the first only, and XGL3 alone has 32-bit line fields and partition lines in
// full fixed point.
enum class NodeFormat
{
	XNOD,
	XGLN,
	XGL3,
};

// The format of an accepted signature; anything else is refused after the warning.
NodeFormat CheckSignature(const uint8_t *data, std::size_t size, const char *const *allowed)
{
	// A lump under four bytes skips the loop and leaves ok false, so no memcmp reads past its end
	// and null data of size zero is not touched.
	bool ok = false;
	for (const char *const *sig = allowed; size >= 4 && *sig; sig++)
		ok |= std::memcmp(data, *sig, 4) == 0;
	// Compressed trees are never read, even where their lump may hold them.
	if (ok && (std::memcmp(data, "ZNOD", 4) == 0 || std::memcmp(data, "ZGLN", 4) == 0))
		ok = false;
	if (!ok)
	{
		CONS_Alert(ALERT_WARNING, "Unsupported BSP format detected.\n");
		CorruptMapError("its node tree is in an unsupported format");
	}
	if (std::memcmp(data, "XNOD", 4) == 0)
		return NodeFormat::XNOD;
	if (std::memcmp(data, "XGLN", 4) == 0)
		return NodeFormat::XGLN;
	// Reached by elimination: the lists hold no other signature that gets past the refusals above.
	return NodeFormat::XGL3;
}

// Grows vertexes by the tree's own vertices; the lines' vertex pointers follow.
void AppendVertices(LumpReader &in, std::size_t added)
{
	// Checked before the table is allocated, so a huge count is refused without asking for its
	// memory. A vertex takes 8 bytes, two 32-bit coordinates.
	in.Need(added, 8, "extra vertices");
	if (added == 0)
		return;
	vertex_t *grown = P_LevelTable<vertex_t>(numvertexes + added);
	// The old vertices keep their numbers and the added ones follow them, which is how the segs of
	// the tree count them.
	std::memcpy(grown, vertexes, numvertexes * sizeof(vertex_t));
	for (std::size_t i = 0; i < numlines; i++)
	{
		// The subtraction turns the old pointer into an index, so it must run while vertexes still
		// names the old table. Freeing or replacing that table has to wait until every line is
		// moved.
		lines[i].v1 = grown + (lines[i].v1 - vertexes);
		lines[i].v2 = grown + (lines[i].v2 - vertexes);
	}
	for (std::size_t i = numvertexes; i < numvertexes + added; i++)
	{
		grown[i].x = in.S32();
		grown[i].y = in.S32();
	}
	Z_Free(vertexes);
	vertexes = grown;
	// Raised last, because the loops above need the old count. From here on the seg readers accept
	// the added vertices too.
	numvertexes += added;
}

// Subsector seg counts: each must fit the 16-bit fields, and together they must
// be the seg count read after them.
void ReadSubsectors(LumpReader &in)
{
	const uint32_t count = in.U32();
	// At least one subsector is required because P_LoadExtendedNodes takes the seg total from the
	// last one. The upper limit keeps every index within the 15 bits beside the flag in a child
	// number.
	if (count == 0 || count > MAXTREEENTRIES)
		Corrupt("the node tree has %u subsectors", count);
	in.Need(count, 4, "subsectors");
	numsubsectors = count;
	subsectors = P_LevelTable<subsector_t>(numsubsectors);
	std::size_t first = 0;
	for (std::size_t i = 0; i < numsubsectors; i++)
	{
		const uint32_t segcount = in.U32();
		// The start is tested as well as the count: counts of 65535, 1 and 1 give starts 0, 65535
		// and 65536, and the third subsector is refused. The last subsector may still end beyond
		// 65535, as ends are computed in wider types.
		if (segcount == 0 || segcount > UINT16_MAX || first > UINT16_MAX)
			Corrupt("subsector %s has %u segs starting at seg %s", sizeu1(i), segcount, sizeu2(first));
		subsectors[i].numlines = static_cast<uint16_t>(segcount);
		subsectors[i].firstline = static_cast<uint16_t>(first);
		first += segcount;
	}
	const uint32_t segcount = in.U32();
	if (segcount != first)
		Corrupt("the subsectors hold %s segs, the tree %u", sizeu1(first), segcount);
}

// The side later indexes the line's sidenum pair and is flipped with ^ 1 in P_InitializeSeg, so
// only 0 and 1 may pass.
void CheckSide(std::size_t segnum, uint8_t side)
{
	if (side > 1)
		Corrupt("seg %s has side %u", sizeu1(segnum), side);
}

// The format must take two strings and then an int, in the order seg, subsector, line.
void SetLine(seg_t *seg, std::size_t segnum, std::size_t ssnum, uint32_t line, const char *format)
{
	if (line >= numlines)
		I_Error(format, sizeu1(segnum), sizeu2(ssnum), static_cast<int>(line));
	seg->linedef = &lines[line];
}

// The subsector ranges start at 0 and follow one another without gaps, so this double loop reads
// the records in lump order and fills every seg. Unlike the GL formats, each seg must have a real
// line.
void ReadXnodSegs(LumpReader &in)
{
	for (std::size_t i = 0; i < numsubsectors; i++)
	{
		const subsector_t &ss = subsectors[i];
		for (std::size_t k = ss.firstline; k < ss.firstline + ss.numlines; k++)
		{
			seg_t *seg = &segs[k];
			const uint32_t v1 = in.U32(), v2 = in.U32();
			if (v1 >= numvertexes)
				I_Error("P_LoadExtendedSubsectorsAndSegs: Seg %s in subsector %d has invalid v1 %d!\n", sizeu1(k),
					static_cast<int>(i), static_cast<int>(v1));
			if (v2 >= numvertexes)
				I_Error("P_LoadExtendedSubsectorsAndSegs: Seg %s in subsector %d has invalid v2 %d!\n", sizeu1(k),
					static_cast<int>(i), static_cast<int>(v2));
			seg->v1 = &vertexes[v1];
			seg->v2 = &vertexes[v2];
			const uint16_t line = in.U16();
			if (line >= numlines)
				I_Error("P_LoadExtendedSubsectorsAndSegs: Seg %s in subsector %d has invalid linedef %d!\n", sizeu1(k),
					static_cast<int>(i), line);
			seg->linedef = &lines[line];
			seg->side = in.U8();
			CheckSide(k, static_cast<uint8_t>(seg->side));
		}
	}
}

// GL segs store their first vertex only: each subsector's segs close a loop.
// The subsector then starts at its first seg with a line; the minisegments
// before it are left out of its range, so the range stays inside its own segs.
void ReadGlSegs(LumpReader &in, NodeFormat format)
{
	for (std::size_t i = 0; i < numsubsectors; i++)
	{
		subsector_t &ss = subsectors[i];
		// Taken before the loop as wide values, since ss is rewritten at the end of this pass and
		// the end may pass 65535.
		const std::size_t first = ss.firstline, end = first + ss.numlines;
		for (std::size_t k = first; k < end; k++)
		{
			seg_t *seg = &segs[k];
			const uint32_t v = in.U32();
			if (v >= numvertexes)
				I_Error("P_LoadExtendedSubsectorsAndSegs: Seg %s in subsector %d has invalid vertex %d!\n", sizeu1(k),
					static_cast<int>(i), static_cast<int>(v));
			// The start of a seg is also the end of the seg before it, and the first start closes
			// the loop. For segs 10 to 12 with vertices A, B and C, reading A also sets the end of
			// seg 12, and the result is A-B, B-C, C-A.
			seg->v1 = &vertexes[v];
			(k == first ? segs[end - 1] : segs[k - 1]).v2 = &vertexes[v];
			// The value is not used, but its four bytes must be consumed to reach the line field.
			in.U32(); // partner seg
			const uint32_t line = (format == NodeFormat::XGL3 ? in.U32() : in.U16()) & 0xFFFF;
			if (line == NOLINE)
				seg->minisegment = true;
			else
				SetLine(seg, k, i, line,
					"P_LoadExtendedSubsectorsAndSegs: Seg %s in subsector %s has invalid linedef %d!\n");
			seg->side = in.U8();
			CheckSide(k, static_cast<uint8_t>(seg->side));
		}
		// With segs 10 to 12 and a minisegment at 10, the range becomes first 11, count 2.
		// Minisegments after the first seg with a line stay in the range.
		std::size_t real = first;
		while (real < end && segs[real].minisegment)
			real++;
		// P_InitializeSeg gives a sector only to segs with a line, so a subsector of minisegments
		// alone would have none to take it from.
		if (real == end)
			I_Error("P_LoadExtendedSubsectorsAndSegs: Subsector %s does not have any valid segs!", sizeu1(i));
		if (real > UINT16_MAX)
			Corrupt("subsector %s starts at seg %s", sizeu1(i), sizeu2(real));
		ss.firstline = static_cast<uint16_t>(real);
		ss.numlines = static_cast<uint16_t>(end - real);
	}
}

// Both differences are halved so that the hypotenuse fits 32 bits even for the widest span, then
// the result is doubled, unsigned to avoid signed overflow. For 3.0 by 4.0 it takes 1.5 by 2.0,
// gets 2.5 and returns 5.0.
fixed16_t SegLength(const seg_t *seg)
{
	const fixed16_t dx = FixedWrapSub(seg->v2->x, seg->v1->x);
	const fixed16_t dy = FixedWrapSub(seg->v2->y, seg->v1->y);
	return static_cast<fixed16_t>(2u * static_cast<uint32_t>(FixedHypot(dx >> 1, dy >> 1)));
}

// Computed for the OpenGL renderer only; in other modes the field is 0. Dividing by 65536 turns
// fixed point into map units.
float SegFloatLength(const seg_t *seg)
{
	if (rendermode != render_opengl)
		return 0.0f;
	const float dx = static_cast<float>(FixedWrapSub(seg->v2->x, seg->v1->x)) / 65536.0f;
	const float dy = static_cast<float>(FixedWrapSub(seg->v2->y, seg->v1->y)) / 65536.0f;
	return std::sqrt(dx * dx + dy * dy);
}

// Derives what the extended lumps do not store. It must run after all segs are read, because a GL
// seg gets its end vertex from another seg's record.
void CompleteSegs()
{
	for (std::size_t i = 0; i < numsegs; i++)
	{
		seg_t *seg = &segs[i];
		P_InitializeSeg(seg);
		seg->angle = R_PointToAngle2(seg->v1->x, seg->v1->y, seg->v2->x, seg->v2->y);
		if (seg->linedef)
		{
			// Side 1 runs along the line from v2 to v1, so its offset counts from v2. On a line
			// from x 0 to x 128, a back seg starting at x 96 has offset 32.
			const vertex_t *start = seg->side == 1 ? seg->linedef->v2 : seg->linedef->v1;
			seg->offset = R_PointToDist2(start->x, start->y, seg->v1->x, seg->v1->y);
		}
		seg->length = SegLength(seg);
		seg->flength = SegFloatLength(seg);
	}
}

// A child names an existing subsector, or a node below its own number, so
// every walk from the root (the last node) ends in a subsector.
uint16_t CheckChild(uint16_t child, std::size_t nodenum)
{
	// Node 5 may name nodes 0 to 4 but not itself or a later one, which rules out cycles. Node 0
	// can therefore have subsectors as children only.
	const bool ok = (child & NF_SUBSECTOR) ? (child & ~NF_SUBSECTOR) < numsubsectors : child < nodenum;
	if (!ok)
		Corrupt("node %s has child 0x%04x", sizeu1(nodenum), child);
	return child;
}

// Moves the flags of a 32-bit child number to their 16-bit places: 0x80000003 becomes 0x8003.
// CheckChild then sees the same layout as in a classic NODES lump.
uint16_t ConvertChild(uint32_t child)
{
	uint16_t result = static_cast<uint16_t>(child & 0xFFFF);
	if (child & 0x80000000u)
		result |= 0x8000;
	if (child & 0x40000000u)
		result |= 0x4000;
	return result;
}

void ReadExtendedNodes(LumpReader &in, NodeFormat format)
{
	const uint32_t count = in.U32();
	// Zero nodes pass, as a map of one subsector needs none; P_GetMapBounds has its own path for
	// that case.
	if (count > MAXTREEENTRIES)
		Corrupt("the node tree has %u nodes", count);
	// A node is a partition line of four values, eight box edges of 2 bytes and two children of 4.
	// The partition takes 16 bytes in XGL3 and 8 otherwise, hence 40 or 32.
	in.Need(count, format == NodeFormat::XGL3 ? 40 : 32, "nodes");
	numnodes = count;
	nodes = P_LevelTable<bspnode_t>(numnodes);
	for (std::size_t i = 0; i < numnodes; i++)
	{
		bspnode_t *node = &nodes[i];
		fixed16_t *partition[] = {&node->x, &node->y, &node->dx, &node->dy};
		for (fixed16_t *value : partition)
			*value = format == NodeFormat::XGL3 ? in.S32() : in.Units();
		for (auto &box : node->bbox)
			for (fixed16_t &edge : box)
				edge = in.Units();
		for (uint16_t &child : node->children)
			child = CheckChild(ConvertChild(in.U32()), i);
	}
}

// An empty lump counts as missing. P_LoadMapBSP relies on this to tell a classic tree from an
// extended one when empty SEGS or SSECTORS lumps are present.
const vreslump_t *MapLump(const char *name)
{
	const vreslump_t *lump = vres_Find(curmapvirt, name);
	return lump && lump->size ? lump : nullptr;
}

} // namespace

// Needs linedef and side already set, with side 0 or 1. A seg without a line keeps its sidedef and
// sector fields as they were and only has the render and polyobject fields reset.
void P_InitializeSeg(seg_t *seg)
{
	if (seg->linedef)
	{
		const line_t *line = seg->linedef;
		const uint16_t sidenum = line->sidenum[seg->side];
		if (sidenum == NO_SIDEDEF)
			I_Error("P_InitializeSeg: Seg %s refers to side %d of linedef %s, which doesn't exist!\n",
				sizeu1(seg - segs), seg->side, sizeu2(line - lines));
		seg->sidedef = &sides[sidenum];
		seg->frontsector = seg->sidedef->sector;
		const uint16_t other = line->sidenum[seg->side ^ 1];
		// A back sector needs both the two-sided flag and a second sidedef; with either missing
		// the seg is treated as one-sided.
		seg->backsector = (line->flags & ML_TWOSIDED) && other != NO_SIDEDEF ? sides[other].sector : nullptr;
	}
	seg->rendererwords[0] = seg->rendererwords[1] = nullptr;
	seg->polyowner = nullptr;
	seg->polyhidden = 0;
	seg->glseg = 0;
	P_UpdateSegLightOffset(seg);
}

// The helpers share one reader and each leaves it at the start of the next section, so their order
// is the order of the lump and cannot be changed.
void P_LoadExtendedNodes(const uint8_t *data, std::size_t size, const char *const *allowed)
{
	const NodeFormat format = CheckSignature(data, size, allowed);
	LumpReader in(data + 4, size - 4);
	// Vertex numbers in the tree count on from the map's own vertices, so a different count would
	// shift them all. The length test comes first, so a lump cut off here gets this message as
	// well.
	if (in.Left() < 4 || in.U32() != numvertexes)
	{
		CONS_Alert(ALERT_WARNING, "Vertex count in map data and nodes differ!\n");
		CorruptMapError("its node tree was built for other vertices");
	}
	AppendVertices(in, in.U32());
	ReadSubsectors(in);
	// ReadSubsectors laid the ranges end to end, so the end of the last one is the total. The
	// 16-bit fields are added as int: 65530 + 20 gives 65550.
	numsegs = subsectors[numsubsectors - 1].firstline + subsectors[numsubsectors - 1].numlines;
	// XNOD has two vertices, a 16-bit line and a side, 11 bytes. XGLN has a vertex, a partner, a
	// 16-bit line and a side, also 11; the 32-bit line of XGL3 makes it 13.
	in.Need(numsegs, format == NodeFormat::XGL3 ? 13 : 11, "segs");
	segs = P_LevelTable<seg_t>(numsegs);
	if (format == NodeFormat::XNOD)
		ReadXnodSegs(in);
	else
		ReadGlSegs(in, format);
	CompleteSegs();
	ReadExtendedNodes(in, format);
}

void P_LoadClassicBSP(const uint8_t *ssdata, std::size_t sssize, const uint8_t *nodedata, std::size_t nodesize,
	const uint8_t *segdata, std::size_t segsize)
{
	// This also stops the null ssdata with size 0 that P_LoadMapBSP passes when SSECTORS is
	// missing, before anything reads from it.
	if (sssize < 4)
		I_Error("Level has no subsectors (did you forget to run it through a nodesbuilder?)");
	if (nodesize < 28)
		NoNodes();
	if (segsize < 12)
		I_Error("Level has no segs");
	// The divisions drop an incomplete record at the end: 30 bytes of SSECTORS give 7 subsectors.
	numsubsectors = sssize / 4;
	numnodes = nodesize / 28;
	numsegs = segsize / 12;
	if (numsubsectors > MAXTREEENTRIES || numnodes > MAXTREEENTRIES)
		Corrupt("the node tree has %s subsectors and %s nodes", sizeu1(numsubsectors), sizeu2(numnodes));
	subsectors = P_LevelTable<subsector_t>(numsubsectors);
	nodes = P_LevelTable<bspnode_t>(numnodes);
	segs = P_LevelTable<seg_t>(numsegs);

	LumpReader ssin(ssdata, sssize);
	for (std::size_t i = 0; i < numsubsectors; i++)
	{
		subsectors[i].numlines = ssin.U16();
		subsectors[i].firstline = ssin.U16();
		if (subsectors[i].numlines == 0 || subsectors[i].firstline + subsectors[i].numlines > numsegs)
			Corrupt("subsector %s holds segs %u to %u of %s", sizeu1(i), subsectors[i].firstline,
				subsectors[i].firstline + subsectors[i].numlines, sizeu2(numsegs));
	}

	LumpReader segin(segdata, segsize);
	for (std::size_t i = 0; i < numsegs; i++)
	{
		seg_t *seg = &segs[i];
		// Read as signed, so numbers from 0x8000 up turn negative and are refused below, as are
		// such line numbers.
		const int16_t v1 = static_cast<int16_t>(segin.U16()), v2 = static_cast<int16_t>(segin.U16());
		const uint16_t angle = segin.U16();
		const int16_t line = static_cast<int16_t>(segin.U16()), side = static_cast<int16_t>(segin.U16());
		if (v1 < 0 || v2 < 0 || static_cast<std::size_t>(v1) >= numvertexes ||
			static_cast<std::size_t>(v2) >= numvertexes)
			Corrupt("seg %s has vertices %d and %d", sizeu1(i), v1, v2);
		if (line < 0 || static_cast<std::size_t>(line) >= numlines)
			Corrupt("seg %s has linedef %d", sizeu1(i), line);
		if (side != 0 && side != 1)
			Corrupt("seg %s has side %d", sizeu1(i), side);
		seg->v1 = &vertexes[v1];
		seg->v2 = &vertexes[v2];
		// The lump holds the upper 16 bits of the angle: 0x4000 becomes 0x40000000, a quarter
		// turn.
		seg->angle = static_cast<binangle_t>(angle) << 16;
		seg->linedef = &lines[line];
		seg->side = side;
		// The offset is the last field of the 12-byte record, so it must be read after the line
		// and side.
		seg->offset = segin.Units();
		seg->length = SegLength(seg);
		seg->flength = SegFloatLength(seg);
		P_InitializeSeg(seg);
	}

	LumpReader nodein(nodedata, nodesize);
	for (std::size_t i = 0; i < numnodes; i++)
	{
		bspnode_t *node = &nodes[i];
		node->x = nodein.Units();
		node->y = nodein.Units();
		node->dx = nodein.Units();
		node->dy = nodein.Units();
		for (auto &box : node->bbox)
			for (fixed16_t &edge : box)
				edge = nodein.Units();
		for (uint16_t &child : node->children)
			child = CheckChild(nodein.U16(), i);
	}
}

// The lumps that hold data choose the loader: ZNODES for UDMF maps, otherwise SEGS means a classic
// tree, SSECTORS without SEGS a GL tree, and NODES alone an XNOD tree.
void P_LoadMapBSP()
{
	if (udmf)
	{
		const vreslump_t *znodes = MapLump("ZNODES");
		if (!znodes)
			NoNodes();
		P_LoadExtendedNodes(znodes->data, znodes->size, udmfSignatures);
		return;
	}
	const vreslump_t *segslump = MapLump("SEGS");
	const vreslump_t *sslump = MapLump("SSECTORS");
	const vreslump_t *nodelump = MapLump("NODES");
	if (segslump)
	{
		if (!nodelump)
			NoNodes();
		P_LoadClassicBSP(sslump ? sslump->data : nullptr, sslump ? sslump->size : 0, nodelump->data, nodelump->size,
			segslump->data, segslump->size);
	}
	else if (sslump)
		P_LoadExtendedNodes(sslump->data, sslump->size, ssectorsSignatures);
	else if (nodelump)
		P_LoadExtendedNodes(nodelump->data, nodelump->size, nodesSignatures);
	else
		NoNodes();
}

void P_GetMapBounds(fixed16_t *box)
{
	M_ClearBox(box);
	if (numnodes == 0)
	{
		for (std::size_t i = 0; i < numvertexes; i++)
			M_AddToBox(box, vertexes[i].x, vertexes[i].y);
		return;
	}
	// The root is the last node, and its two child boxes together span the tree. Two opposite
	// corners of each are enough to widen the result.
	for (const auto &child : nodes[numnodes - 1].bbox)
	{
		M_AddToBox(box, child[BOXLEFT], child[BOXBOTTOM]);
		M_AddToBox(box, child[BOXRIGHT], child[BOXTOP]);
	}
}
