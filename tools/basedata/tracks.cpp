/*
 * Builds the map text of the race courses and of the battle arena. For a course, Road resamples
 * the control points into evenly spaced cross-sections with a normal at each; these give the outer
 * and inner edge loops, which CheckLoops must accept before any text is made. TextmapWriter then
 * appends blocks to one string and hands out indices in writing order, so vertices, sectors and
 * sides have to be written before the lines that refer to them. The Add functions place things
 * afterwards by asking Road for points along the lap.
 */
#include "basedata/tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace basedata
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleSpacing = 128; // between the road's cross-sections
// CentreLine makes the sample count a multiple of this, so waypoints lie about 256 units apart
// right round the lap.
constexpr int kSamplesPerWaypoint = 2;
constexpr int kIslandHeight = 32;
constexpr int kCeiling = 512;

TrackPoint operator+(TrackPoint a, TrackPoint b)
{
	return {a.x + b.x, a.y + b.y};
}
TrackPoint operator-(TrackPoint a, TrackPoint b)
{
	return {a.x - b.x, a.y - b.y};
}
TrackPoint operator*(TrackPoint a, double k)
{
	return {a.x * k, a.y * k};
}
double Length(TrackPoint a)
{
	return std::hypot(a.x, a.y);
}
double Cross(TrackPoint a, TrackPoint b)
{
	return a.x * b.y - a.y * b.x;
}

// A point of the centripetal Catmull-Rom segment from p1 to p2 (t from 0 to
// 1): it passes through every control point without loops or cusps.
TrackPoint CatmullRom(TrackPoint p0, TrackPoint p1, TrackPoint p2, TrackPoint p3, double t)
{
	// The interval between knots is the square root of the distance, which is what makes the
	// spline centripetal. The floor of 1e-6 keeps it at 0.001 or more when two control points
	// coincide, since lerp divides by it.
	const auto knot = [](double previous, TrackPoint a, TrackPoint b) {
		return previous + std::sqrt(std::max(Length(b - a), 1e-6));
	};
	const double t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
	// Maps t onto the middle knot interval: 0 lands on p1 and 1 on p2. The three rounds of
	// interpolation below narrow four points to one.
	const double u = t1 + (t2 - t1) * t;
	const auto lerp = [](TrackPoint a, TrackPoint b, double ta, double tb, double at) {
		return a * ((tb - at) / (tb - ta)) + b * ((at - ta) / (tb - ta));
	};
	const TrackPoint a1 = lerp(p0, p1, t0, t1, u), a2 = lerp(p1, p2, t1, t2, u), a3 = lerp(p2, p3, t2, t3, u);
	const TrackPoint b1 = lerp(a1, a2, t0, t2, u), b2 = lerp(a2, a3, t1, t3, u);
	return lerp(b1, b2, t1, t2, u);
}

// The closed centre line resampled at equal steps of about kSampleSpacing,
// starting at the first control point; the step count is even.
std::vector<TrackPoint> CentreLine(const std::vector<TrackPoint> &controls)
{
	const std::size_t n = controls.size();
	// With fewer points the four neighbours that a segment uses would not be distinct.
	if (n < 4)
		throw std::runtime_error("a track needs at least four control points");
	std::vector<TrackPoint> dense;
	constexpr int kSteps = 64;
	// Control i begins the segment to its successor, with indices wrapping round the loop. s stops
	// short of kSteps because the next segment's first point is this one's end, so no point
	// appears twice.
	for (std::size_t i = 0; i < n; i++)
		for (int s = 0; s < kSteps; s++)
			dense.push_back(CatmullRom(controls[(i + n - 1) % n], controls[i], controls[(i + 1) % n],
				controls[(i + 2) % n], static_cast<double>(s) / kSteps));
	// along[i] is the distance from the first point to dense[i]; the extra last entry includes the
	// closing edge and so is the whole lap.
	std::vector<double> along(dense.size() + 1, 0);
	for (std::size_t i = 0; i < dense.size(); i++)
		along[i + 1] = along[i] + Length(dense[(i + 1) % dense.size()] - dense[i]);
	const double lap = along.back();
	std::size_t samples = static_cast<std::size_t>(std::lround(lap / kSampleSpacing));
	// The remainder is 0 or 1, so an odd count goes up by one: 101 becomes 102. Adding the
	// remainder rounds up correctly only while kSamplesPerWaypoint is 2.
	samples += samples % kSamplesPerWaypoint;
	std::vector<TrackPoint> line;
	std::size_t at = 0;
	for (std::size_t k = 0; k < samples; k++)
	{
		const double s = lap * static_cast<double>(k) / static_cast<double>(samples);
		// s only grows, so the search resumes where the last one stopped. It stays below lap, the
		// final entry of along, which ends the loop before the index runs out.
		while (along[at + 1] < s)
			at++;
		const double share = (s - along[at]) / (along[at + 1] - along[at]);
		line.push_back(dense[at] + (dense[(at + 1) % dense.size()] - dense[at]) * share);
	}
	return line;
}

// The edges are rounded before CheckLoops sees them, so the check runs on the same coordinates
// that are written to the map.
TrackPoint Rounded(TrackPoint p)
{
	return {std::round(p.x), std::round(p.y)};
}

bool SegmentsCross(TrackPoint a, TrackPoint b, TrackPoint c, TrackPoint d)
{
	// Each cross product tells on which side of one segment's line an end of the other lies; both
	// pairs must differ in sign. For (0,0)-(2,2) against (0,2)-(2,0) they are 4, -4, -4 and 4, a
	// crossing. A zero means an end lies on the line, and that doesn't count.
	const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
	const double d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
	return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

double SignedArea(const std::vector<TrackPoint> &loop)
{
	// The shoelace sum: positive for an anticlockwise loop with y pointing up, negative for a
	// clockwise one.
	double area = 0;
	for (std::size_t i = 0; i < loop.size(); i++)
		area += Cross(loop[i], loop[(i + 1) % loop.size()]);
	return area / 2;
}

// Throws when two edges of the loops cross (edges that share a vertex are
// not compared) or a loop runs clockwise.
void CheckLoops(const char *lump, const std::vector<std::vector<TrackPoint>> &loops)
{
	struct Edge
	{
		TrackPoint a, b;
		std::size_t loop, index;
	};
	std::vector<Edge> edges;
	for (std::size_t l = 0; l < loops.size(); l++)
	{
		if (SignedArea(loops[l]) <= 0)
			throw std::runtime_error(std::string(lump) + ": a road edge runs clockwise or is empty");
		for (std::size_t i = 0; i < loops[l].size(); i++)
			edges.push_back({loops[l][i], loops[l][(i + 1) % loops[l].size()], l, i});
	}
	// Compares each pair once, across loops as well as within one, so an inner edge that cuts the
	// outer one is found too. The work grows with the square of the edge count.
	for (std::size_t i = 0; i < edges.size(); i++)
		for (std::size_t j = i + 1; j < edges.size(); j++)
		{
			const Edge &e = edges[i], &f = edges[j];
			const std::size_t size = loops[e.loop].size();
			// The modulo also makes the last and first edges neighbours: in a loop of 100, edges
			// 99 and 0.
			if (e.loop == f.loop && (f.index == (e.index + 1) % size || e.index == (f.index + 1) % size))
				continue;
			if (SegmentsCross(e.a, e.b, f.a, f.b))
				throw std::runtime_error(std::string(lump) + ": the road's edges cross near (" +
					std::to_string(static_cast<int>(e.a.x)) + ", " + std::to_string(static_cast<int>(e.a.y)) + ")");
		}
}

bool Inside(const std::vector<TrackPoint> &loop, TrackPoint p)
{
	// Counts the edges crossed by a ray going right from p; an odd number means inside. The first
	// test fails for a horizontal edge, so the division never has a zero divisor.
	bool inside = false;
	for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
		if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
			p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
			inside = !inside;
	return inside;
}

double DistanceToLoop(const std::vector<TrackPoint> &loop, TrackPoint p)
{
	double best = 1e18;
	for (std::size_t i = 0; i < loop.size(); i++)
	{
		const TrackPoint a = loop[i], b = loop[(i + 1) % loop.size()];
		const TrackPoint ab = b - a;
		// Projects p onto the edge and clamps to its ends. The floor of 1e-9 covers an edge whose
		// ends coincide, where t becomes 0 and the distance is taken to that point.
		const double t = std::clamp(
			((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / std::max(ab.x * ab.x + ab.y * ab.y, 1e-9), 0.0, 1.0);
		best = std::min(best, Length(p - (a + ab * t)));
	}
	return best;
}

// The map text, block by block.
class TextmapWriter
{
public:
	explicit TextmapWriter(const std::string &comment) { text_ = comment + "namespace = \"quelvarine\";\n"; }

	int vertex(TrackPoint p)
	{
		block("vertex", {Field("x", p.x), Field("y", p.y)});
		return vertices_++;
	}
	int sector(const char *floor, int floorheight)
	{
		block("sector",
			{Field("heightfloor", floorheight), Field("heightceiling", kCeiling), Quoted("texturefloor", floor),
				Quoted("textureceiling", "F_SKY1"), Field("lightlevel", 192)});
		return sectors_++;
	}
	int side(int sector, const std::string &texture_field = "", const char *texture = nullptr)
	{
		std::vector<std::string> fields = {Field("sector", sector)};
		if (texture)
			fields.push_back(Quoted(texture_field, texture));
		block("sidedef", fields);
		return sides_++;
	}
	void wall(int v1, int v2, int sector, const char *texture)
	{
		// side() runs while the field list is being built, so the sidedef's block is complete
		// before the linedef's begins and the two never nest.
		block("linedef",
			{Field("v1", v1), Field("v2", v2), Field("sidefront", side(sector, "texturemiddle", texture)),
				"blocking = true;"});
	}
	// A blocking step between two sectors, its lower texture facing the front.
	void curb(int v1, int v2, int front, int back)
	{
		const int f = side(front, "texturebottom", "QZCURB1"), b = side(back);
		block("linedef",
			{Field("v1", v1), Field("v2", v2), Field("sidefront", f), Field("sideback", b), "twosided = true;",
				"blocking = true;"});
	}
	// The finish line: invisible, the sector on both sides, crossed forwards from its back.
	void finish(int v1, int v2, int sector)
	{
		const int f = side(sector), b = side(sector);
		block("linedef",
			{Field("v1", v1), Field("v2", v2), Field("sidefront", f), Field("sideback", b), "twosided = true;",
				"special = 2001;", "playercross = true;", "repeatspecial = true;"});
	}
	void thing(TrackPoint p, double angle_degrees, int type, std::vector<std::string> extra = {})
	{
		// The remainder keeps the sign in C++, so -90 stays -90 here and becomes 270 on the next
		// line; 529 becomes 169.
		int angle = static_cast<int>(std::lround(angle_degrees)) % 360;
		angle += angle < 0 ? 360 : 0;
		std::vector<std::string> fields = {Field("x", std::round(p.x)), Field("y", std::round(p.y)),
			Field("angle", angle), Field("type", type)};
		fields.insert(fields.end(), extra.begin(), extra.end());
		block("thing", fields);
	}
	void comment(const std::string &line) { text_ += "\n// " + line + "\n"; }
	const std::string &text() const { return text_; }

	static std::string Field(const std::string &key, int value) { return key + " = " + std::to_string(value) + ";"; }
	// Chosen by the argument's type: 128.0 prints as "128.0", while an int prints without a
	// fraction. Callers cast where a whole number is wanted.
	static std::string Field(const std::string &key, double value)
	{
		char number[64];
		std::snprintf(number, sizeof number, "%.1f", value);
		return key + " = " + number + ";";
	}
	static std::string Quoted(const std::string &key, const std::string &value)
	{
		return key + " = \"" + value + "\";";
	}

private:
	void block(const char *kind, const std::vector<std::string> &fields)
	{
		text_ += std::string("\n") + kind + "\n{\n";
		for (const std::string &field : fields)
			text_ += field + "\n";
		text_ += "}\n";
	}

	std::string text_;
	int vertices_ = 0, sectors_ = 0, sides_ = 0;
};

// The road's centre line with its direction at every cross-section.
struct Road
{
	std::vector<TrackPoint> centre, left; // left: the unit normal toward the island
	double lap = 0;

	explicit Road(const std::vector<TrackPoint> &controls) : centre(CentreLine(controls))
	{
		const std::size_t n = centre.size();
		for (std::size_t k = 0; k < n; k++)
		{
			// The direction at a cross-section runs from its predecessor to its successor, which
			// evens out the bend. Turning it a quarter anticlockwise gives the normal: east (1,0)
			// becomes north (0,1), the island's side on an anticlockwise lap.
			const TrackPoint ahead = centre[(k + 1) % n] - centre[(k + n - 1) % n];
			left.push_back(TrackPoint{-ahead.y, ahead.x} * (1 / Length(ahead)));
			lap += Length(centre[(k + 1) % n] - centre[k]);
		}
	}

	// The point at a distance along the lap from the first cross-section
	// (negative: behind it), moved across the road; its heading in degrees.
	TrackPoint at(double distance, double across, double *heading = nullptr) const
	{
		const std::size_t n = centre.size();
		const double step = lap / static_cast<double>(n);
		// fmod keeps the sign, so a distance behind the line is moved up by a lap: -64 on a lap of
		// 12800 becomes 12736.
		double s = std::fmod(distance, lap);
		s += s < 0 ? lap : 0;
		// The modulo covers s rounding up to the full lap, which would otherwise index one past
		// the last cross-section.
		const std::size_t k = static_cast<std::size_t>(s / step) % n;
		const double share = s / step - static_cast<double>(static_cast<std::size_t>(s / step));
		const TrackPoint a = centre[k], b = centre[(k + 1) % n];
		const TrackPoint normal = left[k] * (1 - share) + left[(k + 1) % n] * share;
		// The heading is the normal turned back a quarter clockwise: (0,1) gives 0 degrees, east.
		if (heading)
			*heading = std::atan2(-normal.x, normal.y) * 180 / kPi;
		return a + (b - a) * share + normal * across;
	}
};

void AddStarts(TextmapWriter &map, const Road &road, double width)
{
	map.comment("The sixteen starts behind the finish line, four abreast, the pole nearest the island.");
	for (int start = 0; start < 16; start++)
	{
		const int row = start / 4, lane = start % 4;
		// Odd lanes stand 64 further back, which staggers each row. On a road 640 wide, start 0 is
		// 64 behind and 240 to the left, start 1 is 128 behind and 80 to the left, and start 5 is
		// 256 behind.
		const double behind = 64 + row * 128 + (lane % 2) * 64;
		double heading = 0;
		const TrackPoint p = road.at(-behind, width * (0.375 - 0.25 * lane), &heading);
		map.thing(p, heading, start + 1);
	}
}

void AddWaypoints(TextmapWriter &map, const Road &road, double width)
{
	map.comment("Waypoints along the centre line: arg0 the next one's ID, arg1 the radius, arg2 8 the finish line.");
	const int count = static_cast<int>(road.centre.size()) / kSamplesPerWaypoint;
	for (int w = 0; w < count; w++)
	{
		// IDs count from 1 and the last waypoint leads back to the first: with 50 of them, w = 49
		// gets ID 50 and arg0 1.
		std::vector<std::string> fields = {TextmapWriter::Field("id", w + 1),
			TextmapWriter::Field("arg0", (w + 1) % count + 1),
			TextmapWriter::Field("arg1", static_cast<int>(width / 2))};
		if (w == 0)
			fields.push_back(TextmapWriter::Field("arg2", 8));
		map.thing(road.centre[static_cast<std::size_t>(w * kSamplesPerWaypoint)], 0, 2001, fields);
	}
}

void AddCourseObjects(TextmapWriter &map, const Road &road, const TrackLayout &layout)
{
	map.comment("Item boxes, rings, sneaker panels and item capsules.");
	for (double share : layout.item_rows)
		for (double across : {-0.4, -0.2, 0.0, 0.2, 0.4})
			map.thing(road.at(share * road.lap, across * layout.width), 0, 301);
	// Rings follow one another at 64 units; Road::at wraps the distance, so a line may run past
	// the end of the lap.
	for (double share : layout.ring_lines)
		for (int ring = 0; ring < 5; ring++)
			map.thing(road.at(share * road.lap + ring * 64, 0), 0, 300);
	for (const TrackSpot &spot : layout.sneaker_panels)
	{
		double heading = 0;
		const TrackPoint p = road.at(spot.lap * road.lap, spot.across * layout.width, &heading);
		map.thing(p, heading, 402);
	}
	for (const TrackSpot &spot : layout.item_capsules)
		map.thing(road.at(spot.lap * road.lap, spot.across * layout.width), 0, 2010);
}

// Waving flags and flames on the island, well inside its edge.
void AddScenery(TextmapWriter &map, const Road &road, const std::vector<TrackPoint> &island, double width)
{
	map.comment("Scenery on the island.");
	int placed = 0;
	for (std::size_t k = 0; k < road.centre.size(); k += 6)
	{
		const TrackPoint p = road.centre[k] + road.left[k] * (width / 2 + 96);
		// On a tight bend the offset point can fall outside the island or close to its far edge;
		// such places are skipped.
		if (!Inside(island, p) || DistanceToLoop(island, p) < 64)
			continue;
		double heading = 0;
		road.at(static_cast<double>(k) * road.lap / static_cast<double>(road.centre.size()), 0, &heading);
		// placed counts only what is put down, so the two types keep alternating across skipped
		// places.
		map.thing(p, heading + 180, placed++ % 2 ? 502 : 500);
	}
}

} // namespace

std::string TrackTextmap(const TrackLayout &layout)
{
	const Road road(layout.controls);
	const std::size_t n = road.centre.size();
	std::vector<TrackPoint> outer, inner;
	for (std::size_t k = 0; k < n; k++)
	{
		outer.push_back(Rounded(road.centre[k] - road.left[k] * (layout.width / 2)));
		inner.push_back(Rounded(road.centre[k] + road.left[k] * (layout.width / 2)));
	}
	CheckLoops(layout.lump, {outer, inner});

	TextmapWriter map(std::string("// ") + layout.lump +
		": a closed road round a raised grass island, driven anticlockwise.\n"
		"// Made by gen_basedata's track generator; not edited by hand.\n");
	// Outer vertices take indices 0 to n - 1 and inner ones n to 2n - 1; the lines below compute
	// their ends from this order.
	for (const TrackPoint &p : outer)
		map.vertex(p);
	for (const TrackPoint &p : inner)
		map.vertex(p);
	const int roadsector = map.sector("FLATROAD", 0), island = map.sector("FLATGRAS", kIslandHeight);
	const int count = static_cast<int>(n);
	// A line's front is on its right. The outer wall therefore runs against the lap and the curb
	// along it, so that both fronts face the road. The wall's texture changes every four
	// cross-sections.
	for (int k = 0; k < count; k++)
	{
		const int next = (k + 1) % count;
		map.wall(next, k, roadsector, (k / 4) % 2 ? layout.second_wall : layout.outer_wall);
		map.curb(count + k, count + next, roadsector, island);
	}
	// Runs from the outer to the inner vertex of cross-section 0, which puts the front side ahead
	// of the line.
	map.finish(0, count, roadsector);
	AddStarts(map, road, layout.width);
	AddWaypoints(map, road, layout.width);
	AddCourseObjects(map, road, layout);
	AddScenery(map, road, inner, layout.width);
	return map.text();
}

std::string BattleArenaTextmap()
{
	TextmapWriter map("// The battle arena: an octagon round the origin, where overtime's barrier closes,\n"
					  "// with four square pillars. Made by gen_basedata; not edited by hand.\n");
	constexpr double kRadius = 1700, kPillarCentre = 560, kPillarHalf = 112;
	for (int k = 0; k < 8; k++)
		map.vertex(Rounded({kRadius * std::cos(k * kPi / 4), kRadius * std::sin(k * kPi / 4)}));
	// Serves twice, for the signs of the pillar centres and for the corners round each centre,
	// anticlockwise both times. The first corner of the first pillar is at -560 - 112 = -672 on
	// both axes.
	const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	for (const auto &pillar : corners)
		for (const auto &corner : corners)
			map.vertex({pillar[0] * kPillarCentre + corner[0] * kPillarHalf,
				pillar[1] * kPillarCentre + corner[1] * kPillarHalf});
	const int floor = map.sector("QZFLOOR", 0);
	// Taken clockwise, so the fronts face into the arena; the pillars below go anticlockwise, so
	// theirs face out onto the same floor.
	for (int k = 0; k < 8; k++)
		map.wall((k + 1) % 8, k, floor, k % 2 ? "WALLSTRP" : "WALLBRIK");
	for (int pillar = 0; pillar < 4; pillar++)
		for (int k = 0; k < 4; k++)
			map.wall(8 + 4 * pillar + k, 8 + 4 * pillar + (k + 1) % 4, floor, "OZSTONE");

	map.comment("Sixteen battle starts on a circle, facing the middle.");
	for (int start = 0; start < 16; start++)
	{
		// The half step puts the first start at 11.25 degrees and the others 22.5 apart; adding
		// 180 turns each toward the origin.
		const double angle = (start + 0.5) * 2 * kPi / 16;
		map.thing({1200 * std::cos(angle), 1200 * std::sin(angle)}, angle * 180 / kPi + 180, 33);
	}
	map.comment("Item boxes (item spots in a battle): the middle, between the pillars and in the far corners.");
	map.thing({0, 0}, 0, 301);
	for (int k = 0; k < 4; k++)
	{
		// The pillars stand on the diagonals, so these four go on the axes, in the gaps, and the
		// next four on the diagonals at 1400, beyond the pillars.
		map.thing({560 * std::cos(k * kPi / 2), 560 * std::sin(k * kPi / 2)}, 0, 301);
		map.thing({1400 * std::cos((k + 0.5) * kPi / 2), 1400 * std::sin((k + 0.5) * kPi / 2)}, 0, 301);
	}
	map.comment("The battle UFO's spawners, arg0 their IDs from 0.");
	// The offset of 22.5 degrees points each spawner at the middle of an octagon wall.
	for (int k = 0; k < 4; k++)
		map.thing({1000 * std::cos(k * kPi / 2 + kPi / 8), 1000 * std::sin(k * kPi / 2 + kPi / 8)}, 0, 3786,
			{TextmapWriter::Field("arg0", k)});
	return map.text();
}

} // namespace basedata
