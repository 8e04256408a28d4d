// Writing the loaded map as map text (version 1), for the writetextmap
// command. A binary map is converted on private copies first: specials that
// name objects or colormaps by sector get fresh tags, and what map text cannot
// express is reported. The loaded map itself is never changed.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/host_hooks.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "math/tables.h"
#include "info/info.h"
#include "render/r_data.h"
#include "world/r_geometry.h"
#include "resources/deh_lua.h"
#include "resources/r_textures.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"

int32_t textmapwritefailures;

namespace
{

// Set when the last P_WriteTextmap completed its file; the waypoints are
// appended only then.
bool lastwritecomplete;

} // namespace

void P_ResetTextmapWriter()
{
	textmapwritefailures = 0;
	lastwritecomplete = false;
}

namespace
{

// ------------------------------------------------------------------ output

// Buffered text output with a sticky error; every write is checked.
class TextOut
{
public:
	explicit TextOut(std::FILE *file) : file_(file) { buffer_.reserve(kFlushSize + 256); }

	void Raw(std::string_view text)
	{
		buffer_.append(text);
		if (buffer_.size() >= kFlushSize)
			Flush();
	}
	void Int(int64_t value)
	{
		char digits[24];
		const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
		Raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
	}
	// A 16.16 value through single precision, with six decimals. The reader
	// truncates toward zero, so the decimals round away from zero: rounded to
	// the nearest, 0x199A would be written 0.100006 and read back as 0x1999.
	void Decimal(fixed16_t value)
	{
		const volatile float single = static_cast<float>(value); // a whole number, 24 significant bits
		const int64_t whole = static_cast<int64_t>(single);
		const uint64_t magnitude = static_cast<uint64_t>(whole < 0 ? -whole : whole);
		uint64_t millionths = (magnitude * 1000000 + 65535) / 65536;
		if (whole < 0)
			Raw("-");
		Int(static_cast<int64_t>(millionths / 1000000));
		char decimals[7] = {'.'};
		for (int k = 6; k > 0; k--, millionths /= 10)
			decimals[k] = static_cast<char>('0' + millionths % 10);
		Raw(std::string_view(decimals, sizeof decimals));
	}
	void KeyInt(std::string_view key, int64_t value)
	{
		Key(key);
		Int(value);
		Raw(";\n");
	}
	void KeyDecimal(std::string_view key, fixed16_t value)
	{
		Key(key);
		Decimal(value);
		Raw(";\n");
	}
	void KeyTrue(std::string_view key)
	{
		Key(key);
		Raw("true;\n");
	}
	void KeyText(std::string_view key, std::string_view text)
	{
		Key(key);
		Raw("\"");
		Raw(text);
		Raw("\";\n");
	}
	void KeyWord(std::string_view key, std::string_view word)
	{
		Key(key);
		Raw(word);
		Raw(";\n");
	}

	// False when a write or the flush failed; the file stays open.
	bool FlushToFile()
	{
		Flush();
		if (std::fflush(file_) != 0 || std::ferror(file_))
			failed_ = true;
		return !failed_;
	}
	// False when a write, the flush or the close failed; the file is closed either way.
	bool Close()
	{
		Flush();
		if (std::fflush(file_) != 0 || std::ferror(file_))
			failed_ = true;
		if (std::fclose(file_) != 0)
			failed_ = true;
		file_ = nullptr;
		return !failed_;
	}
	bool Failed() const { return failed_; }

private:
	static constexpr std::size_t kFlushSize = 1 << 16;

	void Key(std::string_view key)
	{
		Raw(key);
		Raw(" = ");
	}
	void Flush()
	{
		if (buffer_.empty())
			return;
		if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
			failed_ = true;
		buffer_.clear();
	}

	std::FILE *file_;
	std::string buffer_;
	bool failed_ = false;
};

// A block's kind and number, for the warnings about values left out.
struct BlockName
{
	const char *kind;
	std::size_t number;
};

// Text values go between quotes without escapes, so one holding a quote
// would break the file: such a value is left out with a warning.
bool Quotable(std::string_view text, const BlockName &block, std::string_view key)
{
	if (text.find('"') == std::string_view::npos)
		return true;
	CONS_Alert(ALERT_WARNING, "%s %s: the value of %.*s holds a double quote, which map text cannot carry; left out.\n",
		block.kind, sizeu1(block.number), static_cast<int>(key.size()), key.data());
	return false;
}

void WriteText(TextOut &out, std::string_view key, const char *text, const BlockName &block)
{
	if (text && Quotable(text, block, key))
		out.KeyText(key, text);
}

void WriteNumberedText(TextOut &out, const char *prefix, int n, const char *text, const BlockName &block)
{
	char key[32];
	std::snprintf(key, sizeof key, "%s%d", prefix, n);
	WriteText(out, key, text, block);
}

void WriteArgs(TextOut &out, const char *prefix, const char *textprefix, const int32_t *args, char *const *stringargs,
	const BlockName &block)
{
	char key[32];
	for (int n = 0; n < NUM_SCRIPT_ARGS; n++)
	{
		if (!args[n])
			continue;
		std::snprintf(key, sizeof key, "%s%d", prefix, n);
		out.KeyInt(key, args[n]);
	}
	for (int n = 0; n < NUM_SCRIPT_STRINGARGS; n++)
		WriteNumberedText(out, textprefix, n, stringargs[n], block);
}

void WriteUserProperties(TextOut &out, const mapUserProperties_t &user, const BlockName &block)
{
	for (std::size_t i = 0; i < user.count; i++)
	{
		const mapUserProperty_t &p = user.properties[i];
		const std::string key = std::string("user_") + p.key;
		switch (p.type)
		{
		case USER_PROP_STR: WriteText(out, key, p.stringvalue ? p.stringvalue : "", block); break;
		case USER_PROP_BOOL: out.KeyWord(key, p.boolvalue == 1 ? "true" : "false"); break;
		case USER_PROP_INT: out.KeyInt(key, p.intvalue); break;
		case USER_PROP_FIXED: out.KeyDecimal(key, p.fixedvalue); break;
		default: break;
		}
	}
}

void WriteIds(TextOut &out, const tagset_t &tags)
{
	const mtag_t first = Tag_FGet(&tags);
	if (first)
		out.KeyInt("id", first);
	if (tags.count < 2)
		return;
	std::string more;
	for (uint16_t i = 1; i < tags.count; i++)
	{
		if (i > 1)
			more += ' ';
		more += std::to_string(tags.tags[i]);
	}
	out.KeyText("moreids", more);
}

void BlockHead(TextOut &out, const char *kind, std::size_t number)
{
	out.Raw(kind);
	out.Raw(" // ");
	out.Int(static_cast<int64_t>(number));
	out.Raw("\n{\n");
}

void BlockEnd(TextOut &out)
{
	out.Raw("}\n\n");
}

struct FlagKey
{
	uint32_t bit;
	const char *key;
};

void WriteFlags(TextOut &out, uint32_t word, const FlagKey *keys, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++)
		if (word & keys[i].bit)
			out.KeyTrue(keys[i].key);
}

// ------------------------------------------------------------------ working copies

template <typename T>
std::vector<T> Copy(const T *table, std::size_t count)
{
	return std::vector<T>(table, table + count);
}

void OwnTags(tagset_t &set)
{
	if (!set.count)
		return;
	auto *copy = static_cast<mtag_t *>(Z_Malloc(set.count * sizeof(mtag_t), ZT_LEVEL, nullptr));
	std::memcpy(copy, set.tags, set.count * sizeof(mtag_t));
	set.tags = copy;
}

void FreeTags(tagset_t &set)
{
	if (set.tags)
		Z_Free(set.tags);
	set.tags = nullptr;
}

struct SpecialThings
{
	mapthing_t *teleport = nullptr, *altview = nullptr, *anchor = nullptr;
};

struct Working
{
	std::vector<mapthing_t> things;
	std::vector<vertex_t> vertices;
	std::vector<sector_t> sectors;
	std::vector<line_t> lines;
	std::vector<side_t> sides;
	std::vector<SpecialThings> special; // binary maps: per sector
	std::vector<int64_t> vertexblock;   // the block number of each used vertex, -1 unused
	mtag_t freshtag = -1;

	Working()
		: things(Copy(mapthings, nummapthings)), vertices(Copy(vertexes, num_orig_vertexes)),
		  sectors(Copy(::sectors, numsectors)), lines(Copy(::lines, numlines)), sides(Copy(::sides, numsides))
	{
		for (sector_t &s : sectors)
			OwnTags(s.taglist);
		for (line_t &l : lines)
			OwnTags(l.taglist);
		NumberUsedVertices();
	}
	~Working()
	{
		for (sector_t &s : sectors)
			FreeTags(s.taglist);
		for (line_t &l : lines)
			FreeTags(l.taglist);
	}
	Working(const Working &) = delete;
	Working &operator=(const Working &) = delete;

	std::size_t SectorIndex(const sector_t *s) const { return static_cast<std::size_t>(s - ::sectors); }
	std::size_t VertexIndex(const vertex_t *v) const { return static_cast<std::size_t>(v - ::vertexes); }

	void NumberUsedVertices()
	{
		std::vector<bool> used(vertices.size(), false);
		for (const line_t &l : lines)
			for (const vertex_t *v : {l.v1, l.v2})
				if (VertexIndex(v) < used.size())
					used[VertexIndex(v)] = true;
		vertexblock.assign(vertices.size(), -1);
		int64_t next = 0;
		for (std::size_t i = 0; i < vertices.size(); i++)
			if (used[i])
				vertexblock[i] = next++;
	}

	void AdvanceFreshTag() { freshtag = freshtag == -1 ? -1 : Tag_NextUnused(static_cast<mtag_t>(freshtag + 1)); }
};

// ------------------------------------------------------------------ conversion of binary maps

void FindSpecialThings(Working &w)
{
	w.special.assign(w.sectors.size(), SpecialThings{});
	if (!numsubsectors)
		return;
	for (mapthing_t &mt : w.things)
	{
		if (mt.type != 751 && mt.type != 752 && mt.type != 758)
			continue;
		const subsector_t *ss = R_PointInSubsector(static_cast<fixed16_t>(static_cast<uint32_t>(mt.x) << FRACBITS),
			static_cast<fixed16_t>(static_cast<uint32_t>(mt.y) << FRACBITS));
		if (!ss || !ss->sector)
			continue;
		SpecialThings &record = w.special[w.SectorIndex(ss->sector)];
		mapthing_t *&slot = mt.type == 751 ? record.teleport : mt.type == 752 ? record.altview : record.anchor;
		if (!slot)
			slot = &mt;
	}
}

template <typename Visit>
void ForEachTaggedSector(mtag_t tag, Visit visit)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			return;
		visit(static_cast<std::size_t>(s));
	}
}

void NoFreshTag(std::size_t line, int special)
{
	CONS_Alert(ALERT_WARNING, "No unused tag found. Linedef %s with type %d cannot be converted.\n", sizeu1(line),
		special);
}

void ConvertGravity(Working &w, std::size_t i)
{
	const line_t &l = w.lines[i];
	const fixed16_t gravity = FixedDiv2(l.frontsector->floorheight >> FRACBITS, 1000);
	ForEachTaggedSector(Tag_FGet(&l.taglist), [&](std::size_t s) {
		CONS_Alert(ALERT_WARNING,
			"Linedef %s applies custom gravity to sector %d. Changes to this gravity at runtime will not be reflected "
			"in the converted map. Use linedef type 469 for this.\n",
			sizeu1(i), static_cast<int>(s));
		w.sectors[s].gravity = gravity;
	});
}

void ConvertBouncyFof(Working &w, std::size_t i)
{
	line_t &l = w.lines[i];
	if (w.freshtag == -1)
	{
		NoFreshTag(i, 76);
		return;
	}
	ForEachTaggedSector(static_cast<mtag_t>(l.args[0]), [&](std::size_t s) {
		const sector_t &sec = ::sectors[s];
		for (std::size_t k = 0; k < sec.linecount; k++)
		{
			line_t &target = w.lines[static_cast<std::size_t>(sec.lines[k] - ::lines)];
			if (target.special >= 100 && target.special <= 299)
				Tag_Add(&target.taglist, w.freshtag);
		}
	});
	l.args[0] = w.freshtag;
	w.AdvanceFreshTag();
}

void ConvertObjectTarget(Working &w, std::size_t i)
{
	line_t &l = w.lines[i];
	const int32_t s = Tag_Iterate_Sectors(static_cast<mtag_t>(l.args[0]), 0);
	if (s < 0)
		return;
	const SpecialThings &record = w.special[static_cast<std::size_t>(s)];
	mapthing_t *thing = l.special == 412 ? record.teleport : l.special == 422 ? record.altview : record.anchor;
	if (!thing)
		return;
	if (w.freshtag == -1)
	{
		NoFreshTag(i, l.special);
		return;
	}
	thing->tid = w.freshtag;
	l.args[0] = w.freshtag;
	if (l.special == 422)
		thing->pitch = static_cast<int16_t>(l.args[2]);
	w.AdvanceFreshTag();
}

void ConvertColormap606(Working &w, std::size_t i)
{
	line_t &l = w.lines[i];
	customcolormap_t *colormap = ::sides[l.sidenum[0]].colormap;
	if (l.args[0] == -1)
	{
		w.sectors[w.SectorIndex(l.frontsector)].colormap = colormap;
		return;
	}
	int32_t target = -1;
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(static_cast<mtag_t>(l.args[0]), n);
		if (s < 0)
			break;
		if (!w.sectors[static_cast<std::size_t>(s)].colormapprotected)
		{
			target = s;
			break;
		}
	}
	if (target < 0)
		return;
	sector_t &sec = w.sectors[static_cast<std::size_t>(target)];
	sec.colormap = colormap;
	if (w.freshtag == -1)
	{
		NoFreshTag(i, 606);
		return;
	}
	Tag_Add(&sec.taglist, w.freshtag);
	l.args[1] = w.freshtag;
	w.AdvanceFreshTag();
}

void ConvertLine(Working &w, std::size_t i)
{
	line_t &l = w.lines[i];
	const int s = l.special;
	const char *n = sizeu1(i);
	switch (s)
	{
	case 1: ConvertGravity(w, i); break;
	case 2:
		CONS_Alert(ALERT_WARNING,
			"Custom exit linedef %s detected. Changes to the next map at runtime will not be reflected in the "
			"converted map. Use linedef type 468 for this.\n",
			n);
		l.args[0] = l.frontsector->floorheight >> FRACBITS;
		l.args[2] = l.frontsector->ceilingheight >> FRACBITS;
		break;
	case 5:
	case 50:
	case 51: CONS_Alert(ALERT_WARNING, "Linedef %s has type %d, which is not supported in UDMF.\n", n, s); break;
	case 61:
		if (l.args[1] && !(l.flags & 0x200))
			CONS_Alert(ALERT_WARNING,
				"Linedef %s with crusher type 61 rises twice as fast on spawn. This behavior is not supported in "
				"UDMF.\n",
				n);
		break;
	case 76: ConvertBouncyFof(w, i); break;
	case 259:
		if (l.args[3] & 0x1000000)
			CONS_Alert(ALERT_WARNING,
				"Quicksand properties of custom FOF on linedef %s cannot be converted. Use linedef type 75 "
				"instead.\n",
				n);
		if (l.args[3] & 0x800000)
			CONS_Alert(ALERT_WARNING,
				"Bustable properties of custom FOF on linedef %s cannot be converted. Use linedef type 74 instead.\n",
				n);
		break;
	case 412:
	case 422:
	case 457: ConvertObjectTarget(w, i); break;
	case 447:
		CONS_Alert(ALERT_WARNING,
			"Linedef %s has change colormap action, which cannot be converted automatically. Tag arg0 to a sector "
			"with the desired colormap.\n",
			n);
		if (l.flags & 0x8000)
			CONS_Alert(ALERT_WARNING,
				"Linedef %s mixes front and back colormaps, which is not supported in UDMF. Copy one colormap to the "
				"target sector first, then mix in the second one.\n",
				n);
		break;
	case 455:
		CONS_Alert(ALERT_WARNING,
			"Linedef %s has fade colormap action, which cannot be converted automatically. Tag arg0 to a sector "
			"with the desired colormap.\n",
			n);
		if (l.flags & 0x8000)
			CONS_Alert(ALERT_WARNING,
				"Linedef %s specifies starting colormap for the fade, which is not supported in UDMF. Change the "
				"colormap with linedef type 447 instead.\n",
				n);
		break;
	case 606: ConvertColormap606(w, i); break;
	default: break;
	}
	if (l.special >= 300 && l.special <= 399)
	{
		CONS_Alert(ALERT_WARNING,
			"Linedef %s is a linedef executor, which is not supported in UDMF. Use ACS instead.\n", n);
		l.special = 0;
	}
	if (l.executordelay)
		CONS_Alert(ALERT_WARNING,
			"Linedef %s has an linedef executor delay, which is not supported in UDMF. Use ACS instead.\n", n);
}

void CheckSector(const sector_t &sec, std::size_t i)
{
	const char *n = sizeu1(i);
	for (mtag_t reserved : {680, 681, 682})
		if (Tag_Find(&sec.taglist, reserved))
			CONS_Alert(ALERT_WARNING,
				"Sector %s has reserved tag %d, which is not supported in UDMF. Use arg3 of the boss mapthing "
				"instead.\n",
				n, reserved);
	const uint16_t special = static_cast<uint16_t>(sec.special);
	if ((special & 0xF) == 9 || (special & 0xF) == 10)
		CONS_Alert(ALERT_WARNING,
			"Sector %s has ring drainer effect, which is not supported in UDMF. Use action 460 instead.\n", n);
	switch ((special >> 4) & 0xF)
	{
	case 6:
		CONS_Alert(ALERT_WARNING,
			"Sector %s has emerald check trigger type, which is not supported in UDMF. Use ACS instead.\n", n);
		break;
	case 7:
		CONS_Alert(ALERT_WARNING,
			"Sector %s has VESPRA mare trigger type, which is not supported in UDMF. Use ACS instead.\n", n);
		break;
	case 9:
		CONS_Alert(ALERT_WARNING,
			"Sector %s has Blz Capsule type, which is not supported in UDMF. Use action 464 instead.\n", n);
		break;
	default: break;
	}
	if (sec.triggertag)
		CONS_Alert(ALERT_WARNING,
			"Sector %s uses a linedef executor trigger tag, which is not supported in UDMF. Use ACS instead.\n", n);
	if (sec.triggerer)
		CONS_Alert(ALERT_WARNING,
			"Sector %s uses a linedef executor trigger effect, which is not supported in UDMF. Use ACS instead.\n", n);
	if (sec.flags & (MSF_TRIGGERLINE_PLANE | MSF_TRIGGERLINE_MOBJ))
		CONS_Alert(ALERT_WARNING,
			"Sector %s uses a linedef executor trigger flag, which is not supported in UDMF. Use ACS instead.\n", n);
}

void ConvertBinary(Working &w)
{
	FindSpecialThings(w);
	w.freshtag = Tag_NextUnused(0);
	for (std::size_t i = 0; i < w.lines.size(); i++)
		ConvertLine(w, i);
	for (std::size_t i = 0; i < w.sectors.size(); i++)
		CheckSector(w.sectors[i], i);
}

// ------------------------------------------------------------------ blocks

// The map numbers of the waypoint, riser and anchor object types; the level
// start writes these things after their waypoint parameters are set.
struct WaypointTypes
{
	int32_t numbers[3] = {-1, -1, -1};

	WaypointTypes()
	{
		numbers[0] = mobjinfo[MT_WAYPOINT].doomednum;
		const char *const names[] = {"WAYPOINT_RISER", "WAYPOINT_ANCHOR"};
		for (int k = 0; k < 2; k++)
		{
			const int32_t objecttype = DEH_FindMobjTypeName(names[k]);
			if (objecttype >= 0 && objecttype < NUMMOBJTYPES)
				numbers[k + 1] = mobjinfo[objecttype].doomednum;
		}
	}
	bool Has(uint16_t type) const
	{
		for (int32_t n : numbers)
			if (n >= 0 && type == n)
				return true;
		return false;
	}
};

void WriteThing(TextOut &out, const mapthing_t &mt, std::size_t number)
{
	const BlockName block{"Thing", number};
	BlockHead(out, "thing", number);
	if (mt.tid)
		out.KeyInt("id", mt.tid);
	out.KeyInt("x", mt.x);
	out.KeyInt("y", mt.y);
	if (mt.z)
		out.KeyInt("height", mt.z);
	out.KeyInt("angle", mt.angle);
	if (mt.pitch)
		out.KeyInt("pitch", mt.pitch);
	if (mt.roll)
		out.KeyInt("roll", mt.roll);
	if (mt.type)
		out.KeyInt("type", mt.type);
	if (mt.spritexscale != FRACUNIT)
		out.KeyDecimal("scalex", mt.spritexscale);
	if (mt.spriteyscale != FRACUNIT)
		out.KeyDecimal("scaley", mt.spriteyscale);
	if (mt.scale != FRACUNIT)
		out.KeyDecimal("mobjscale", mt.scale);
	if (mt.options & MTF_OBJECTFLIP)
		out.KeyTrue("flip");
	if (mt.special)
		out.KeyInt("special", mt.special);
	WriteArgs(out, "arg", "stringarg", mt.specialargs, mt.specialstringargs, block);
	WriteArgs(out, "thingarg", "thingstringarg", mt.args, mt.stringargs, block);
	WriteUserProperties(out, mt.user, block);
	BlockEnd(out);
}

void WriteVertices(TextOut &out, const Working &w)
{
	for (std::size_t i = 0; i < w.vertices.size(); i++)
	{
		if (w.vertexblock[i] < 0)
			continue;
		const vertex_t &v = w.vertices[i];
		BlockHead(out, "vertex", static_cast<std::size_t>(w.vertexblock[i]));
		out.KeyDecimal("x", v.x);
		out.KeyDecimal("y", v.y);
		if (v.floorzset)
			out.KeyDecimal("zfloor", v.floorz);
		if (v.ceilingzset)
			out.KeyDecimal("zceiling", v.ceilingz);
		BlockEnd(out);
	}
}

const FlagKey kLineFlags[] = {{ML_IMPASSABLE, "blocking"}, {ML_BLOCKPLAYERS, "blockplayers"},
	{ML_BLOCKMONSTERS, "blockmonsters"}, {ML_TWOSIDED, "twosided"}, {ML_DONTPEGTOP, "dontpegtop"},
	{ML_DONTPEGBOTTOM, "dontpegbottom"}, {ML_SKEWTD, "skewtd"}, {ML_NOCLIMB, "noclimb"}, {ML_NOSKEW, "noskew"},
	{ML_MIDPEG, "midpeg"}, {ML_MIDSOLID, "midsolid"}, {ML_WRAPMIDTEX, "wrapmidtex"}, {ML_NONET, "nonet"},
	{ML_NETONLY, "netonly"}, {ML_NOTBOUNCY, "notbouncy"}, {ML_TFERLINE, "transfer"}};
const FlagKey kLineActivation[] = {{SPAC_REPEATSPECIAL, "repeatspecial"}, {SPAC_CROSS, "playercross"},
	{SPAC_CROSSMONSTER, "monstercross"}, {SPAC_CROSSMISSILE, "missilecross"}, {SPAC_PUSH, "playerpush"},
	{SPAC_PUSHMONSTER, "monsterpush"}, {SPAC_IMPACT, "impact"}};

const char *RenderStyle(uint8_t blendmode)
{
	switch (blendmode)
	{
	case AST_ADD: return "add";
	case AST_SUBTRACT: return "subtract";
	case AST_REVERSESUBTRACT: return "reversesubtract";
	case AST_MODULATE: return "modulate";
	case AST_FOG: return "fog";
	default: return nullptr;
	}
}

void WriteLines(TextOut &out, const Working &w)
{
	for (std::size_t i = 0; i < w.lines.size(); i++)
	{
		const line_t &l = w.lines[i];
		const BlockName block{"Linedef", i};
		BlockHead(out, "linedef", i);
		out.KeyInt("v1", w.vertexblock[w.VertexIndex(l.v1)]);
		out.KeyInt("v2", w.vertexblock[w.VertexIndex(l.v2)]);
		out.KeyInt("sidefront", l.sidenum[0]);
		if (l.sidenum[1] != NO_SIDEDEF)
			out.KeyInt("sideback", l.sidenum[1]);
		WriteIds(out, l.taglist);
		if (l.special)
			out.KeyInt("special", l.special);
		WriteArgs(out, "arg", "stringarg", l.args, l.stringargs, block);
		if (l.alpha != FRACUNIT)
			out.KeyDecimal("alpha", l.alpha);
		if (const char *style = RenderStyle(l.blendmode))
			out.KeyText("renderstyle", style);
		WriteFlags(out, l.flags, kLineFlags, std::size(kLineFlags));
		WriteFlags(out, l.activation, kLineActivation, std::size(kLineActivation));
		WriteUserProperties(out, l.user, block);
		BlockEnd(out);
	}
}

// A name the map gave that the table lacks is written as given, not as the
// fallback texture the side shows in its place.
void WriteTexture(TextOut &out, const char *key, std::size_t side, sidetexture_t which, int32_t texture,
	const BlockName &block)
{
	if (const char *given = P_SideTextureGivenName(side, which, texture))
	{
		WriteText(out, key, given, block);
		return;
	}
	if (texture <= 0 || texture >= numtextures)
		return;
	const char *name = textures[texture]->name;
	WriteText(out, key, std::string(name, strnlen(name, 8)).c_str(), block);
}

void WriteSides(TextOut &out, const Working &w)
{
	for (std::size_t i = 0; i < w.sides.size(); i++)
	{
		const side_t &sd = w.sides[i];
		const BlockName block{"Sidedef", i};
		BlockHead(out, "sidedef", i);
		out.KeyInt("sector", static_cast<int64_t>(w.SectorIndex(sd.sector)));
		if (sd.textureoffset)
			out.KeyInt("offsetx", sd.textureoffset >> FRACBITS);
		if (sd.rowoffset)
			out.KeyInt("offsety", sd.rowoffset >> FRACBITS);
		WriteTexture(out, "texturetop", i, SIDETEX_TOP, sd.toptexture, block);
		WriteTexture(out, "texturebottom", i, SIDETEX_BOTTOM, sd.bottomtexture, block);
		WriteTexture(out, "texturemiddle", i, SIDETEX_MIDDLE, sd.midtexture, block);
		if (sd.repeatcnt)
			out.KeyInt("repeatcnt", sd.repeatcnt);
		WriteUserProperties(out, sd.user, block);
		BlockEnd(out);
	}
}

void WriteFlat(TextOut &out, const char *key, int32_t flat, const BlockName &block)
{
	if (flat == -1 || flat < 0 || static_cast<std::size_t>(flat) >= numlevelflats)
		return;
	WriteText(out, key, levelflats[flat].name, block);
}

// The remainder of a division by 2048 units, with the sign of v.
fixed16_t Wrap2048(fixed16_t v)
{
	return v % 0x8000000;
}

void WritePanning(TextOut &out, const char *xkey, const char *ykey, fixed16_t x, fixed16_t y, binangle_t angle)
{
	if (angle)
	{
		const fixed16_t c = finecosine[angle >> ANGLETOFINESHIFT];
		const fixed16_t s = -finesine[angle >> ANGLETOFINESHIFT];
		const fixed16_t nx = Wrap2048(FixedMul(x, c)) - Wrap2048(FixedMul(y, s));
		const fixed16_t ny = Wrap2048(FixedMul(y, c)) + Wrap2048(FixedMul(x, s));
		x = nx;
		y = ny;
	}
	if (x)
		out.KeyDecimal(xkey, x);
	if (y)
		out.KeyDecimal(ykey, y);
}

uint32_t RRGGBB(uint32_t rgba)
{
	return ((rgba & 0xFF) << 16) | (rgba & 0xFF00) | ((rgba >> 16) & 0xFF);
}

void WriteColormap(TextOut &out, const customcolormap_t *cm)
{
	if (!cm)
		return;
	if (RRGGBB(cm->rgba))
		out.KeyInt("lightcolor", RRGGBB(cm->rgba));
	if ((cm->rgba >> 24) != 25)
		out.KeyInt("lightalpha", cm->rgba >> 24);
	if (RRGGBB(cm->fadergba))
		out.KeyInt("fadecolor", RRGGBB(cm->fadergba));
	if ((cm->fadergba >> 24) != 25)
		out.KeyInt("fadealpha", cm->fadergba >> 24);
	if (cm->fadestart)
		out.KeyInt("fadestart", cm->fadestart);
	if (cm->fadeend != 31)
		out.KeyInt("fadeend", cm->fadeend);
	if (cm->flags & CMF_FOG)
		out.KeyTrue("colormapfog");
	if (cm->flags & CMF_FADEFULLBRIGHTSPRITES)
		out.KeyTrue("colormapfadesprites");
}

const FlagKey kSectorFlags[] = {{MSF_FLIPSPECIAL_CEILING, "flipspecial_ceiling"},
	{MSF_TRIGGERSPECIAL_TOUCH, "triggerspecial_touch"}, {MSF_TRIGGERSPECIAL_HEADBUMP, "triggerspecial_headbump"},
	{MSF_INVERTPRECIP, "invertprecip"}, {MSF_GRAVITYFLIP, "gravityflip"}, {MSF_HEATWAVE, "heatwave"},
	{MSF_NOCLIPCAMERA, "noclipcamera"}, {MSF_RIPPLE_FLOOR, "ripple_floor"}, {MSF_RIPPLE_CEILING, "ripple_ceiling"},
	{MSF_INVERTENCORE, "invertencore"}};
const FlagKey kSectorSpecialFlags[] = {{SSF_NOSTEPUP, "nostepup"}, {SSF_DOUBLESTEPUP, "doublestepup"},
	{SSF_NOSTEPDOWN, "nostepdown"}, {SSF_CHEATCHECKACTIVATOR, "cheatcheckactivator"}, {SSF_EXIT, "exit"},
	{SSF_DELETEITEMS, "deleteitems"}, {SSF_FAN, "fan"}, {SSF_ZOOMTUBESTART, "zoomtubestart"},
	{SSF_ZOOMTUBEEND, "zoomtubeend"}};
const FlagKey kSectorActivation[] = {{SECSPAC_ENTER, "playerenter"}, {SECSPAC_FLOOR, "playerfloor"},
	{SECSPAC_CEILING, "playerceiling"}, {SECSPAC_ENTERMONSTER, "monsterenter"}, {SECSPAC_FLOORMONSTER, "monsterfloor"},
	{SECSPAC_CEILINGMONSTER, "monsterceiling"}, {SECSPAC_ENTERMISSILE, "missileenter"},
	{SECSPAC_FLOORMISSILE, "missilefloor"}, {SECSPAC_CEILINGMISSILE, "missileceiling"}};

void WritePlane(TextOut &out, const char *prefix, const pslope_t *slope)
{
	if (!slope)
		return;
	static const char letters[] = "abcd";
	char key[32];
	for (int k = 0; k < 4; k++)
	{
		std::snprintf(key, sizeof key, "%s%c", prefix, letters[k]);
		out.KeyDecimal(key, slope->equation[k]);
	}
}

void WriteSector(TextOut &out, const sector_t &sec, std::size_t i)
{
	const BlockName block{"Sector", i};
	BlockHead(out, "sector", i);
	out.KeyInt("heightfloor", sec.floorheight >> FRACBITS);
	out.KeyInt("heightceiling", sec.ceilingheight >> FRACBITS);
	WriteFlat(out, "texturefloor", sec.floorpic, block);
	WriteFlat(out, "textureceiling", sec.ceilingpic, block);
	out.KeyInt("lightlevel", sec.lightlevel);
	if (sec.floorlightlevel)
		out.KeyInt("lightfloor", sec.floorlightlevel);
	if (sec.floorlightabsolute)
		out.KeyTrue("lightfloorabsolute");
	if (sec.ceilinglightlevel)
		out.KeyInt("lightceiling", sec.ceilinglightlevel);
	if (sec.ceilinglightabsolute)
		out.KeyTrue("lightceilingabsolute");
	WriteIds(out, sec.taglist);
	WritePanning(out, "xpanningfloor", "ypanningfloor", sec.floorxoffset, sec.flooryoffset, sec.floorangle);
	WritePanning(out, "xpanningceiling", "ypanningceiling", sec.ceilingxoffset, sec.ceilingyoffset, sec.ceilingangle);
	if (sec.floorangle)
		out.KeyDecimal("rotationfloor", AngleFixed(sec.floorangle));
	if (sec.ceilingangle)
		out.KeyDecimal("rotationceiling", AngleFixed(sec.ceilingangle));
	WriteColormap(out, sec.colormap);
	if (sec.colormapprotected)
		out.KeyTrue("colormapprotected");
	if (!(sec.flags & MSF_FLIPSPECIAL_FLOOR))
		out.KeyTrue("flipspecial_nofloor");
	WriteFlags(out, sec.flags, kSectorFlags, std::size(kSectorFlags));
	WriteFlags(out, sec.specialflags, kSectorSpecialFlags, std::size(kSectorSpecialFlags));
	if (sec.friction != 0xF500)
		out.KeyDecimal("friction", sec.friction);
	if (sec.gravity != FRACUNIT)
		out.KeyDecimal("gravity", sec.gravity);
	static const char *const damagenames[] = {"Generic", "Lava", "DeathPit", "Instakill", "Stumble"};
	if (sec.damagetype >= 1 && sec.damagetype <= 5)
		out.KeyText("damagetype", damagenames[sec.damagetype - 1]);
	WritePlane(out, "floorplane_", sec.f_slope);
	WritePlane(out, "ceilingplane_", sec.c_slope);
	if (sec.action)
		out.KeyInt("action", sec.action);
	WriteArgs(out, "arg", "stringarg", sec.args, sec.stringargs, block);
	const uint32_t trigger = sec.activation & SECSPAC_TRIGGERMASK;
	if (trigger == SECSPAC_CONTINUOUSSPECIAL)
		out.KeyTrue("continuousspecial");
	else if (trigger == SECSPAC_REPEATSPECIAL)
		out.KeyTrue("repeatspecial");
	WriteFlags(out, sec.activation, kSectorActivation, std::size(kSectorActivation));
	WriteUserProperties(out, sec.user, block);
	BlockEnd(out);
}

void WriteMap(TextOut &out, Working &w)
{
	out.Raw("namespace = \"quelvarine\";\n");
	out.Raw("version = 1;\n");
	std::size_t written = 0;
	const WaypointTypes waypoints;
	for (const mapthing_t &mt : w.things)
	{
		if (!udmf && waypoints.Has(mt.type))
			continue;
		WriteThing(out, mt, written++);
	}
	WriteVertices(out, w);
	WriteLines(out, w);
	WriteSides(out, w);
	for (std::size_t i = 0; i < w.sectors.size(); i++)
		WriteSector(out, w.sectors[i], i);
}

// "<home>/TEXTMAP.<map>.txt"; empty when the map's name cannot be a file name.
std::string OutputPath()
{
	const char *name = G_BuildMapName(gamemap);
	if (!name || !M_IsPlainFileName(name))
		return {};
	return std::string(host_hooks.home()) + "/TEXTMAP." + name + ".txt";
}

void CannotSave(const char *what, const std::string &path)
{
	CONS_Alert(ALERT_ERROR, "%s %s\n", what, path.c_str());
	textmapwritefailures++;
}

std::FILE *OpenOutput(const std::string &path, const char *mode, const char *what)
{
	std::FILE *file = path.empty() ? nullptr : std::fopen(path.c_str(), mode);
	if (!file)
	{
		const char *name = G_BuildMapName(gamemap);
		CannotSave(what,
			path.empty() ? std::string(host_hooks.home()) + "/TEXTMAP." + (name ? name : "") + ".txt" : path);
	}
	return file;
}

} // namespace

bool P_WriteTextmapThing(std::FILE *file, const mapthing_t *things, std::size_t row, std::size_t number)
{
	TextOut out(file);
	WriteThing(out, things[row], number);
	return out.FlushToFile(); // the caller closes the file
}

bool P_WriteTextmap()
{
	lastwritecomplete = false;
	const std::string path = OutputPath();
	std::FILE *file = OpenOutput(path, "w", "Couldn't save map file");
	if (!file)
		return false;
	TextOut out(file);
	{
		Working w;
		if (!udmf)
			ConvertBinary(w);
		WriteMap(out, w);
	}
	if (!out.Close())
	{
		std::remove(path.c_str());
		CannotSave("Couldn't save map file", path);
		return false;
	}
	lastwritecomplete = true;
	return true;
}

void P_AppendTextmapWaypoints()
{
	if (!lastwritecomplete)
		return;
	lastwritecomplete = false;
	const std::string path = OutputPath();
	std::FILE *file = OpenOutput(path, "a", "Couldn't save map file (waypoints)");
	if (!file)
		return;
	TextOut out(file);
	const WaypointTypes waypoints;
	for (std::size_t i = 0; i < nummapthings; i++)
		if (waypoints.Has(mapthings[i].type))
			WriteThing(out, mapthings[i], i);
	if (!out.Close())
	{
		std::remove(path.c_str());
		CannotSave("Couldn't save map file (waypoints)", path);
	}
}
