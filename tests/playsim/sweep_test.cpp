// The swept box-versus-line test against a floating-point reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "playsim/p_sweep.h"
#include "world/r_defs.h"
#include "support/sim_units.h"

namespace unity_playsim_sweep_test
{

namespace
{

using yrvo::sweep::AABBvsLine;
using yrvo::sweep::Contact;
using yrvo::sweep::Fixed;
using yrvo::sweep::Segment;
using yrvo::sweep::Vec2;

Segment Seg(double ax, double ay, double bx, double by)
{
	const auto f = [](double v) { return Fixed(static_cast<fixed16_t>(std::lround(v * U))); };
	return Segment{Vec2{f(ax), f(ay)}, Vec2{f(bx), f(by)}};
}

double D(Fixed v)
{
	return v.value() / static_cast<double>(U);
}

struct Pt
{
	double x, y;
};

// Chebyshev distance from p to the segment a-b: convex along the segment.
double DistanceTo(Pt p, Pt a, Pt b)
{
	const auto at = [&](double s) {
		return std::max(std::fabs(p.x - (a.x + s * (b.x - a.x))), std::fabs(p.y - (a.y + s * (b.y - a.y))));
	};
	double lo = 0, hi = 1;
	for (int i = 0; i < 100; i++)
	{
		const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
		if (at(m1) < at(m2))
			hi = m2;
		else
			lo = m1;
	}
	return at((lo + hi) / 2);
}

// The reference: the first time along the infinite line of the move at which
// the square of half-size r touches the segment, and how close it ever comes
// (a contact exists when closest <= r).
struct Reference
{
	double time;
	double closest;
};

Reference Sweep(double r, Pt from, Pt to, Pt a, Pt b)
{
	const auto f = [&](double t) {
		return DistanceTo({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)}, a, b);
	};
	double lo = -200, hi = 200;
	for (int i = 0; i < 200; i++)
	{
		const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
		if (f(m1) < f(m2))
			hi = m2;
		else
			lo = m1;
	}
	const double tmin = (lo + hi) / 2, closest = f(tmin);
	double before = -200, after = tmin;
	for (int i = 0; i < 200; i++)
	{
		const double mid = (before + after) / 2;
		(f(mid) > r ? before : after) = mid;
	}
	return {after, closest};
}

struct Case
{
	const char *name;
	double r;
	Pt from, to;
	Pt a, b;
	double nx, ny; // expected normal
};

class SweptContact : public ::testing::TestWithParam<Case>
{
};

// The stated contacts, each also checked against the reference's time.
TEST_P(SweptContact, MeetsTheLineWhereTheReferenceDoes)
{
	const Case &c = GetParam();
	const AABBvsLine test(Fixed(static_cast<fixed16_t>(c.r * U)), Seg(c.from.x, c.from.y, c.to.x, c.to.y));
	const std::optional<Contact> contact = test(Seg(c.a.x, c.a.y, c.b.x, c.b.y));
	ASSERT_TRUE(contact.has_value());
	const Reference ref = Sweep(c.r, c.from, c.to, c.a, c.b);
	EXPECT_NEAR(D(contact->time), ref.time, 0.01);
	EXPECT_NEAR(D(contact->normal.x), c.nx, 0.001);
	EXPECT_NEAR(D(contact->normal.y), c.ny, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Sweep, SweptContact,
	::testing::Values(
		// A wall at x = 100 met when the centre reaches 84.
		Case{"wall_ahead", 16, {0, 0}, {200, 0}, {100, -50}, {100, 50}, -1, 0},
		Case{"wall_ahead_moving_back", 16, {200, 0}, {0, 0}, {100, 50}, {100, -50}, 1, 0},
		// Moving up and right, the square's top meets the wall's lower end
		// while it still spans the wall's x.
		Case{"top_meets_lower_end", 16, {0, 0}, {200, 200}, {100, 110}, {100, 300}, 0, -1},
		// Straight up under a level wall, and straight down onto one.
		Case{"up_under_level_wall", 16, {0, 0}, {0, 100}, {-50, 64}, {50, 64}, 0, -1},
		Case{"down_onto_level_wall", 16, {0, 100}, {0, 0}, {-50, 32}, {50, 32}, 0, 1},
		// A sloped wall met with its face, from either side.
		Case{"sloped_face", 8, {0, 0}, {128, 0}, {64, -64}, {128, 64}, -0.894427, 0.447214},
		Case{"sloped_face_from_above", 8, {0, 100}, {0, -100}, {-64, -32}, {64, 32}, -0.447214, 0.894427},
		// An end of a sloped wall met by the square's leading side.
		Case{"sloped_wall_end", 16, {0, 0}, {256, 0}, {100, 8}, {164, 72}, -1, 0},
		// A vertical move against a vertical wall beside it meets its end.
		Case{"vertical_end", 16, {0, 0}, {0, 200}, {8, 100}, {8, 150}, 0, -1},
		// A wall the square already overlaps: the time is negative.
		Case{"overlap_at_start", 16, {90, 0}, {200, 0}, {100, -50}, {100, 50}, -1, 0}),
	[](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Sweep, ParallelMovesMeetOnlyTheEnds)
{
	// The scaled slopes are equal: the square slides along the wall and meets
	// the end that faces it, with its leading side.
	const AABBvsLine test(Fixed(16 * U), Seg(0, 0, 128, 64));
	const auto side = test(Seg(100, 52, 228, 116));
	ASSERT_TRUE(side.has_value());
	EXPECT_EQ(side->normal, (Vec2{Fixed(-U), Fixed(0)}));
	EXPECT_NEAR(D(side->time), Sweep(16, {0, 0}, {128, 64}, {100, 52}, {228, 116}).time, 0.01);
	// An end above the leading side's reach meets the square's top instead.
	const auto top = test(Seg(100, 60, 228, 124));
	ASSERT_TRUE(top.has_value());
	EXPECT_EQ(top->normal, (Vec2{Fixed(0), Fixed(-U)}));
	EXPECT_NEAR(D(top->time), Sweep(16, {0, 0}, {128, 64}, {100, 60}, {228, 124}).time, 0.01);
	// Far beside the move's line there is no contact at all.
	EXPECT_FALSE(test(Seg(0, 200, 128, 264)).has_value());
}

TEST(Sweep, MissesWhatThePathNeverReaches)
{
	const AABBvsLine test(Fixed(16 * U), Seg(0, 0, 200, 0));
	EXPECT_FALSE(test(Seg(100, 40, 100, 90)).has_value()) << "vertical wall above the path";
	EXPECT_FALSE(test(Seg(0, 40, 200, 40)).has_value()) << "level wall beside the path";
	const AABBvsLine up(Fixed(16 * U), Seg(0, 0, 0, 200));
	EXPECT_FALSE(up(Seg(40, 0, 40, 100)).has_value()) << "vertical wall beside a vertical move";
	EXPECT_FALSE(up(Seg(20, 50, 80, 100)).has_value()) << "sloped wall wholly to one side";
}

TEST(Sweep, EndContactsSitExactlyOnTheSquaresSides)
{
	// The wall's end lies exactly level with the square's top side: a touch.
	const AABBvsLine test(Fixed(16 * U), Seg(0, 0, 200, 0));
	const auto touch = test(Seg(100, 16, 100, 80));
	ASSERT_TRUE(touch.has_value());
	EXPECT_EQ(touch->time.value(), FixedDiv(84 * U, 200 * U));
	EXPECT_FALSE(test(Seg(100, 17, 100, 80)).has_value());
}

// A move of length 0 uses the vertical form: every time saturates by the
// sign of its numerator.
TEST(Sweep, ZeroLengthMovesSaturate)
{
	const AABBvsLine still(Fixed(16 * U), Seg(0, 0, 0, 0));
	const auto below = still(Seg(-50, 64, 50, 64));
	ASSERT_TRUE(below.has_value());
	EXPECT_EQ(below->time.value(), INT32_MAX);
	const auto behind = still(Seg(-50, -64, 50, -64));
	ASSERT_TRUE(behind.has_value());
	EXPECT_EQ(behind->time.value(), INT32_MIN) << "dy = 0 counts as moving toward +y: a negative numerator";
	const auto overlapping = still(Seg(-50, 0, 50, 0));
	ASSERT_TRUE(overlapping.has_value());
	EXPECT_EQ(overlapping->time.value(), INT32_MIN);
}

// Slopes the fixed-point form holds exactly (powers of two over 64), so
// the reference and the test see the same geometry.
double RandomSlope(std::mt19937 &rng)
{
	const int power = std::uniform_int_distribution<int>(0, 8)(rng);
	const int sign = std::uniform_int_distribution<int>(0, 1)(rng) ? 1 : -1;
	return std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? 0.0 : sign * std::ldexp(1.0, power) / 64;
}

// One random segment or move with integer ends: vertical, or along an exact slope.
void RandomSegment(std::mt19937 &rng, Pt &a, Pt &b)
{
	std::uniform_int_distribution<int> coord(-128, 128), span(1, 3), sign(0, 1);
	a = {static_cast<double>(coord(rng)), static_cast<double>(coord(rng))};
	if (std::uniform_int_distribution<int>(0, 4)(rng) == 0)
	{
		b = {a.x, a.y + (sign(rng) ? 1 : -1) * 32.0 * span(rng)};
		return;
	}
	const double slope = RandomSlope(rng);
	const double dx = (sign(rng) ? 1 : -1) * 64.0 * span(rng);
	b = {a.x + dx, a.y + slope * dx};
}

TEST(Sweep, AgreesWithTheReferenceOnRandomMoves)
{
	std::mt19937 rng(4321);
	int compared = 0;
	for (int i = 0; i < 3000; i++)
	{
		Pt from, to, a, b;
		RandomSegment(rng, from, to);
		RandomSegment(rng, a, b);
		if (std::fabs(from.x - to.x) + std::fabs(from.y - to.y) > 400 || std::fabs(a.y - b.y) > 400)
			continue;
		const double r = 8.0 * std::uniform_int_distribution<int>(1, 4)(rng);
		const Reference ref = Sweep(r, from, to, a, b);
		if (std::fabs(ref.closest - r) < 0.25 || std::fabs(ref.time) > 50)
			continue; // grazing contacts and far-off ones are left to the stated cases
		const AABBvsLine test(Fixed(static_cast<fixed16_t>(r * U)), Seg(from.x, from.y, to.x, to.y));
		const auto contact = test(Seg(a.x, a.y, b.x, b.y));
		SCOPED_TRACE(::testing::Message()
			<< "move (" << from.x << "," << from.y << ")->(" << to.x << "," << to.y << ") r " << r << " wall (" << a.x
			<< "," << a.y << ")->(" << b.x << "," << b.y << ")");
		ASSERT_EQ(contact.has_value(), ref.closest < r);
		if (!contact)
			continue;
		EXPECT_NEAR(D(contact->time), ref.time, 0.02);
		const double along = D(contact->normal.x) * (to.x - from.x) + D(contact->normal.y) * (to.y - from.y);
		EXPECT_LE(along, 1e-6) << "the normal points against the motion";
		compared++;
	}
	EXPECT_GT(compared, 300);
}

class SweepList : public ::testing::Test
{
protected:
	void SetUp() override { P_ClearTestLines(); }
	void TearDown() override { P_ClearTestLines(); }

	line_t *Wall(double ax, double ay, double bx, double by)
	{
		vertices_.push_back(std::make_unique<vertex_t>());
		*vertices_.back() = vertex_t{};
		vertices_.back()->x = static_cast<fixed16_t>(ax * U);
		vertices_.back()->y = static_cast<fixed16_t>(ay * U);
		vertex_t *v1 = vertices_.back().get();
		vertices_.push_back(std::make_unique<vertex_t>());
		*vertices_.back() = vertex_t{};
		vertices_.back()->x = static_cast<fixed16_t>(bx * U);
		vertices_.back()->y = static_cast<fixed16_t>(by * U);
		lines_.push_back(std::make_unique<line_t>());
		*lines_.back() = line_t{};
		lines_.back()->v1 = v1;
		lines_.back()->v2 = vertices_.back().get();
		return lines_.back().get();
	}

	std::vector<std::unique_ptr<vertex_t>> vertices_;
	std::vector<std::unique_ptr<line_t>> lines_;
};

TEST_F(SweepList, ReturnsTheFirstLineMetAndEmptiesTheList)
{
	line_t *far = Wall(150, -50, 150, 50);
	line_t *near = Wall(100, -50, 100, 50);
	P_TestLine(far);
	P_TestLine(near);
	fixed16_t normal[2] = {7, 7};
	EXPECT_EQ(P_SweepTestLines(0, 0, 200 * U, 0, 16 * U, normal), near);
	EXPECT_EQ(normal[0], -U);
	EXPECT_EQ(normal[1], 0);
	normal[0] = normal[1] = 7;
	EXPECT_EQ(P_SweepTestLines(0, 0, 200 * U, 0, 16 * U, normal), nullptr) << "the list was emptied";
	EXPECT_EQ(normal[0], 7) << "no contact leaves the normal as it was";
}

TEST_F(SweepList, OnATieTheLineCollectedFirstStays)
{
	line_t *first = Wall(100, -50, 100, 0);
	line_t *second = Wall(100, 0, 100, 50);
	P_TestLine(first);
	P_TestLine(second);
	P_TestLine(first); // duplicates are allowed
	fixed16_t normal[2] = {};
	EXPECT_EQ(P_SweepTestLines(0, 0, 200 * U, 0, 16 * U, normal), first);
	// The overlapped wall at the start wins over one met later.
	line_t *ahead = Wall(60, -50, 60, 50);
	line_t *behind = Wall(10, -50, 10, 50);
	P_TestLine(ahead);
	P_TestLine(behind);
	EXPECT_EQ(P_SweepTestLines(0, 0, 200 * U, 0, 16 * U, normal), behind);
	EXPECT_EQ(P_SweepTestLines(0, 0, 200 * U, 0, 16 * U, normal), nullptr) << "no lines: none";
}

// The line kept is the first collected among those with the smallest time, as
// the contact test gives each one: for moves in every direction, of length 0
// (every time saturates, so all tie), and lines that tie or repeat.
TEST_F(SweepList, KeepsTheFirstLineWithTheSmallestTime)
{
	std::mt19937 rng(977);
	int met = 0;
	for (int round = 0; round < 2000; round++)
	{
		Pt from, to;
		RandomSegment(rng, from, to);
		if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
			to = from;
		const Fixed r(static_cast<fixed16_t>(8 * std::uniform_int_distribution<int>(1, 4)(rng) * U));
		const AABBvsLine test(r, Seg(from.x, from.y, to.x, to.y));
		line_t *expected = nullptr;
		Contact first{};
		const int count = std::uniform_int_distribution<int>(1, 12)(rng);
		for (int i = 0; i < count; i++)
		{
			Pt a, b;
			RandomSegment(rng, a, b);
			line_t *line = i > 0 && std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? lines_.back().get()
																					   : Wall(a.x, a.y, b.x, b.y);
			P_TestLine(line);
			const auto contact = test(Segment{Vec2{line->v1->x, line->v1->y}, Vec2{line->v2->x, line->v2->y}});
			if (contact && (!expected || contact->time < first.time))
				expected = line, first = *contact;
		}
		fixed16_t normal[2] = {};
		SCOPED_TRACE(::testing::Message() << "round " << round);
		const auto raw = [](double v) { return static_cast<fixed16_t>(v * U); };
		ASSERT_EQ(P_SweepTestLines(raw(from.x), raw(from.y), raw(to.x), raw(to.y), r.value(), normal), expected);
		if (!expected)
			continue;
		EXPECT_EQ(normal[0], first.normal.x.value());
		EXPECT_EQ(normal[1], first.normal.y.value());
		met++;
	}
	EXPECT_GT(met, 1000);
}

} // namespace

} // namespace unity_playsim_sweep_test
