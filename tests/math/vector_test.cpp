/*
 * Exercises the fixed-point vector, matrix and bounding box functions with small geometric cases
 * whose answers can be worked out by hand. Expected values are mostly exact raw integers, so
 * truncation, wrapping and saturation are part of what is held fixed. Many functions write through
 * an out pointer and return either that pointer or a scalar, and the tests check both results.
 * Some tests carry a vector, normal or matrix from one call into the next, so statements within a
 * test must keep their order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "math/m_bbox.h"
#include "math/m_vector.h"
#include "math/fixed_literal.h"

// Test helpers for the plain vector structs (found by argument lookup).
static bool operator==(const vector2_t &a, const vector2_t &b)
{
	return a.x == b.x && a.y == b.y;
}

static bool operator==(const vector3_t &a, const vector3_t &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Prints raw fixed units, so 1.0 appears as 65536 in a failure message.
static std::ostream &operator<<(std::ostream &os, const vector3_t &v)
{
	return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

static std::ostream &operator<<(std::ostream &os, const vector2_t &v)
{
	return os << "(" << v.x << ", " << v.y << ")";
}

namespace unity_math_vector_test
{

namespace
{

// Takes whole units as doubles; cases that need single raw units use brace initialisation instead.
vector3_t V3(double x, double y, double z)
{
	return {F(x), F(y), F(z)};
}

TEST(Vector, ComponentOperationsAndAliasing)
{
	vector2_t a = {F(1.0), F(-2.0)}, b = {F(0.5), F(4.0)}, out;
	EXPECT_EQ(*FV2_AddEx(&a, &b, &out), (vector2_t{F(1.5), F(2.0)}));
	EXPECT_EQ(*FV2_SubEx(&a, &b, &out), (vector2_t{F(0.5), F(-6.0)}));
	EXPECT_EQ(*FV2_MulEx(&a, F(0.5), &out), (vector2_t{F(0.5), F(-1.0)}));
	// Division by zero saturates by the sign of the component: 1.0 becomes INT32_MAX and -2.0
	// becomes INT32_MIN.
	EXPECT_EQ(*FV2_DivideEx(&a, 0, &out), (vector2_t{INT32_MAX, INT32_MIN}));
	EXPECT_EQ(*FV2_NegateEx(&a, &out), (vector2_t{F(-1.0), F(2.0)}));
	EXPECT_EQ(FV2_Dot(&a, &b), F(0.5) - F(8.0));

	// The in-place forms return and change their first argument.
	EXPECT_EQ(FV2_Add(&a, &b), &a);
	EXPECT_EQ(a, (vector2_t{F(1.5), F(2.0)}));

	vector3_t p = V3(1, 2, 3), q = V3(4, 5, 6), r;
	// Point2Vec gives the first point minus the second, 4 - 1 on x. It has to run before the next
	// line, which doubles p in place.
	EXPECT_EQ(*FV3_Point2Vec(&q, &p, &r), V3(3, 3, 3));
	EXPECT_EQ(*FV3_Mul(&p, F(2.0)), V3(2, 4, 6));
	// These are raw units, not V3 values: INT32_MAX plus one raw unit wraps to INT32_MIN.
	vector3_t wrap = {INT32_MAX, 0, 0}, one = {1, 0, 0};
	EXPECT_EQ(FV3_Add(&wrap, &one)->x, INT32_MIN);
	fixed16_t x, y, z;
	FV3_UnLoad(FV3_Load(&r, 7, 8, 9), &x, &y, &z);
	EXPECT_EQ(x + y + z, 24);
}

// The sum of squares is kept in 32 bits of 16.16, so it wraps at 65536.0. 256 squared is exactly
// that and gives 0. For (200, 200) the sum 80000 wraps to 14464, whose root is about 120.27, or
// 7881776 raw. 255 squared is 65025, above the signed limit of 32768, so the root must read the
// sum as unsigned.
TEST(Vector, MagnitudeWrapsBeyond256)
{
	const struct
	{
		vector3_t v;
		fixed16_t want;
	} cases[] = {
		{V3(255, 0, 0), 16711680},
		{V3(256, 0, 0), 0},
		{V3(200, 200, 0), 7881776},
		{V3(3, 4, 0), F(5.0)},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FV3_Magnitude(&c.v), c.want) << c.v;

	// Distances take 64-bit differences: a span of 2^32 raw units wraps to 0
	// in the square but the difference itself does not wrap first.
	const vector2_t a = {INT32_MIN, 0}, b = {INT32_MAX, 0};
	// INT32_MAX - INT32_MIN is UINT32_MAX, which needs the 64-bit subtraction. The expected side
	// uses the same multiply and root, so the check is about the difference alone.
	EXPECT_EQ(FV2_Distance(&a, &b), FixedSqrt(FixedMul64(int64_t{UINT32_MAX}, int64_t{UINT32_MAX})));
	const vector2_t c = {F(1.0), F(1.0)}, d = {F(4.0), F(5.0)};
	EXPECT_EQ(FV2_Distance(&c, &d), F(5.0));
}

TEST(Vector, NormalizeReturnsMagnitude)
{
	vector2_t out;
	const vector2_t v345 = {F(3.0), F(4.0)}, vneg = {F(-3.0), 0}, zero = {0, 0}, negzero = {F(-1.0), 0};
	EXPECT_EQ(FV2_NormalizeEx(&v345, &out), F(5.0));
	// The quotients are truncated, not rounded: 3/5 of 65536 is 39321.6 and 4/5 is 52428.8.
	EXPECT_EQ(out, (vector2_t{39321, 52428}));
	EXPECT_EQ(FV2_NormalizeEx(&vneg, &out), F(3.0));
	EXPECT_EQ(out, (vector2_t{-65536, 0}));
	// A zero length is not left alone: the function returns 0 and both components saturate to
	// INT32_MAX, even where the component itself is 0. Callers can detect this by the returned
	// magnitude.
	EXPECT_EQ(FV2_NormalizeEx(&zero, &out), 0);
	EXPECT_EQ(out, (vector2_t{INT32_MAX, INT32_MAX}));
	vector2_t big = {F(256.0), 0}; // squared length wraps to 0
	EXPECT_EQ(FV2_Normalize(&big), 0);
	EXPECT_EQ(big, (vector2_t{INT32_MAX, INT32_MAX}));
	(void)negzero;

	vector3_t down = V3(0, 0, -2), out3;
	EXPECT_EQ(FV3_NormalizeEx(&down, &out3), F(2.0));
	EXPECT_EQ(out3, V3(0, 0, -1));
}

TEST(Vector, MidpointAndEquality)
{
	const vector2_t a = {1, 0}, b = {4, -3};
	vector2_t mid;
	// The halves truncate towards zero: y is -3 / 2 = -1, where an arithmetic shift would give -2.
	EXPECT_EQ(*FV2_Midpoint(&a, &b, &mid), (vector2_t{2, -1}));

	// The function returns true for points that differ. A gap of one raw unit on each axis still
	// counts as the same point, while two units on one axis do not. The INT32_MIN row covers a
	// difference whose absolute value does not fit in 32 bits.
	const struct
	{
		vector2_t a, b;
		bool differ;
	} cases[] = {
		{{5, 5}, {6, 4}, false},
		{{5, 5}, {7, 5}, true},
		{{5, 5}, {5, 5}, false},
		{{INT32_MIN, 0}, {0, 0}, true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FV2_Equal(&c.a, &c.b), c.differ) << c.a << " " << c.b;
}

TEST(Vector, CrossNormalAndStrength)
{
	const vector3_t x = V3(1, 0, 0), y = V3(0, 1, 0);
	vector3_t out;
	EXPECT_EQ(*FV3_Cross(&x, &y, &out), V3(0, 0, 1));

	// The normal is e2 x e1, so a counter-clockwise triangle faces down.
	const vector3_t tri[3] = {V3(0, 0, 0), V3(2, 0, 0), V3(0, 2, 0)};
	// The return value is the length of the cross product before normalising: edges of 2.0 and 2.0
	// at a right angle give 4.0, twice the area of the triangle.
	EXPECT_EQ(FV3_Normal(tri, &out), F(4.0));
	EXPECT_EQ(out, V3(0, 0, -1));

	const vector3_t a = V3(3, 4, 0), dir = V3(1, 0, 0), back = V3(-1, 0, 0);
	// Strength is the signed component along the direction, so reversing the direction flips the
	// sign.
	EXPECT_EQ(FV3_Strength(&a, &dir), F(3.0));
	EXPECT_EQ(FV3_Strength(&a, &back), F(-3.0));
	// Here out still holds the normal (0, 0, -1) from the triangle, and a has z = 0, so their dot
	// product is zero.
	EXPECT_EQ(FV3_PlaneDistance(&out, &a), 0);
}

TEST(Vector, ClosestPoints)
{
	// The result is clamped to the segment: x = -2 falls back to the start and x = 12 to the end.
	const vector3_t line[2] = {V3(0, 0, 0), V3(10, 0, 0)};
	const struct
	{
		vector3_t p, want;
	} cases[] = {
		{V3(3, 4, 0), V3(3, 0, 0)},
		{V3(-2, 1, 0), V3(0, 0, 0)},
		{V3(12, 1, 0), V3(10, 0, 0)},
	};
	for (const auto &c : cases)
	{
		vector3_t out;
		FV3_ClosestPointOnLine(line, &c.p, &out);
		EXPECT_EQ(out, c.want) << c.p;
	}

	const vector3_t tri[3] = {V3(0, 0, 0), V3(10, 0, 0), V3(0, 10, 0)};
	vector3_t out;
	const vector3_t nearLeft = V3(-1, 5, 0), nearBottom = V3(5, -1, 0);
	FV3_ClosestPointOnTriangle(tri, &nearLeft, &out);
	EXPECT_EQ(out, V3(0, 5, 0));
	FV3_ClosestPointOnTriangle(tri, &nearBottom, &out);
	EXPECT_EQ(out, V3(5, 0, 0));
	// Equidistant from two edges: the earlier edge wins.
	const vector3_t corner = V3(-1, -1, 0);
	FV3_ClosestPointOnTriangle(tri, &corner, &out);
	EXPECT_EQ(out, V3(0, 0, 0));

	// No segment is involved here, just a direction of unit length: the point is projected onto
	// it, so (3, 7, 0) keeps x and loses y.
	const vector3_t unit = V3(1, 0, 0), p = V3(3, 7, 0);
	FV3_ClosestPointOnVector(&unit, &p, &out);
	EXPECT_EQ(out, V3(3, 0, 0));
}

TEST(Vector, PlanesRaysAndSpheres)
{
	const vector3_t origin = V3(0, 0, 0), along = V3(1, 0, 0);
	const vector3_t sphere = V3(10, 0, 0), offSphere = V3(10, 5, 0);
	// The value is the distance to the near surface: centre at 10.0 less radius 2.0. A miss, here
	// 5.0 off the axis against a radius of 2.0, is reported as -1.0.
	EXPECT_EQ(FV3_IntersectRaySphere(&origin, &along, &sphere, F(2.0)), F(8.0));
	EXPECT_EQ(FV3_IntersectRaySphere(&origin, &along, &offSphere, F(2.0)), F(-1.0));

	// Plane z = 5 facing up; a ray from the origin going up meets it at 5.0.
	const vector3_t planePoint = V3(0, 0, 5), up = V3(0, 0, 1);
	EXPECT_EQ(FV3_PlaneIntersection(&planePoint, &up, &origin, &up), F(5.0));
	const vector3_t flat = V3(1, 0, 0);
	// Parallel: the division saturates to INT32_MIN, whose negation wraps.
	EXPECT_EQ(FV3_PlaneIntersection(&planePoint, &up, &origin, &flat), INT32_MIN);

	// A triangle at z = 2 with normal (0, 0, -1) has dist 2.0, because dist is the negated dot
	// product of the normal and a point on the plane. The segment must have its ends on opposite
	// sides; starting exactly on the plane is not a crossing.
	const vector3_t tri[3] = {V3(0, 0, 2), V3(4, 0, 2), V3(0, 4, 2)};
	const vector3_t crossing[2] = {V3(1, 1, 0), V3(1, 1, 4)};
	const vector3_t above[2] = {V3(1, 1, 3), V3(1, 1, 4)};
	const vector3_t touching[2] = {V3(1, 1, 2), V3(1, 1, 4)};
	vector3_t normal;
	fixed16_t dist;
	EXPECT_TRUE(FV3_IntersectedPlane(tri, crossing, &normal, &dist));
	EXPECT_EQ(normal, V3(0, 0, -1));
	EXPECT_EQ(dist, F(2.0));
	EXPECT_FALSE(FV3_IntersectedPlane(tri, above, &normal, &dist));
	EXPECT_FALSE(FV3_IntersectedPlane(tri, touching, &normal, &dist));

	vector3_t hit;
	// The normal and dist left by the checks above still describe z = 2, since the same triangle
	// was passed throughout.
	FV3_IntersectionPoint(&normal, crossing, dist, &hit);
	EXPECT_EQ(hit, V3(1, 1, 2));
	// A line parallel to the plane has no crossing, and the function then gives back the start of
	// the line.
	const vector3_t parallel[2] = {V3(1, 1, 0), V3(3, 1, 0)};
	FV3_IntersectionPoint(&normal, parallel, dist, &hit);
	EXPECT_EQ(hit, parallel[0]);
}

TEST(Vector, SideAndBoxTests)
{
	const vector3_t line[2] = {V3(0, 0, 0), V3(1, 0, 0)};
	const vector3_t above = V3(0, 1, 0), below = V3(0, -1, 0);
	// Looking from line[0] to line[1], the left side is 0 and the right side is 1.
	EXPECT_EQ(FV3_PointOnLineSide(&above, line), 0);
	EXPECT_EQ(FV3_PointOnLineSide(&below, line), 1);
	// A line longer than 32767.0: the 64-bit difference keeps the side right.
	const vector3_t far[2] = {V3(-30000, 0, 0), V3(30000, 0, 0)};
	// One raw unit below the line, so the smallest possible offset must still decide the side.
	const vector3_t farBelow = {0, -1, 0};
	EXPECT_EQ(FV3_PointOnLineSide(&farBelow, far), 1);

	// The corners must run counter-clockwise. The same square in reverse order rejects even its
	// centre, while a point on a corner counts as inside.
	const vector3_t ccw[4] = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)};
	const vector3_t cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
	const vector3_t centre = V3(0.5, 0.5, 0), outside = V3(2, 0, 0);
	EXPECT_TRUE(FV3_PointInsideBox(&centre, ccw));
	EXPECT_TRUE(FV3_PointInsideBox(&ccw[0], ccw));
	EXPECT_FALSE(FV3_PointInsideBox(&outside, ccw));
	EXPECT_FALSE(FV3_PointInsideBox(&centre, cw));
}

TEST(Vector, AngleBetweenVectors)
{
	const vector2_t x = {F(1.0), 0}, y = {0, F(1.0)}, minusX = {F(-1.0), 0}, zero = {0, 0};
	EXPECT_EQ(FV2_AngleBetweenVectors(&x, &y), 0x40000000u);
	// A zero vector has no direction; the result is 0 instead of an arbitrary angle.
	EXPECT_EQ(FV2_AngleBetweenVectors(&x, &zero), 0u);
	EXPECT_EQ(FV2_AngleBetweenVectors(&x, &minusX), fineacon[0]);
	const vector3_t a = V3(0, 0, 2), b = V3(0, 3, 0);
	EXPECT_EQ(FV3_AngleBetweenVectors(&a, &b), 0x40000000u);
}

TEST(Vector, InsidePolygonByAngleSum)
{
	// From the centre each side spans a quarter turn, and four times 0x40000000 makes the full
	// turn that means inside.
	const vector2_t square[4] = {{F(-1.0), F(-1.0)}, {F(1.0), F(-1.0)}, {F(1.0), F(1.0)}, {F(-1.0), F(1.0)}};
	const struct
	{
		vector2_t p;
		bool inside;
	} cases[] = {
		{{0, 0}, true}, {{F(5.0), 0}, false}, {{F(0.5), F(0.5)}, false}, // the truncated angles fall one unit short
	};
	for (const auto &c : cases)
		EXPECT_EQ(FV2_InsidePolygon(&c.p, square, 4), c.inside) << c.p;
	const vector2_t origin = {0, 0};
	// Counts of zero or less return false before a vertex is read, which is why nullptr is
	// acceptable in the next call.
	EXPECT_FALSE(FV2_InsidePolygon(&origin, square, 0));
	EXPECT_FALSE(FV2_InsidePolygon(&origin, nullptr, -1));

	const vector3_t square3[4] = {V3(-1, -1, 0), V3(1, -1, 0), V3(1, 1, 0), V3(-1, 1, 0)};
	const vector3_t centre = V3(0, 0, 0);
	EXPECT_TRUE(FV3_InsidePolygon(&centre, square3, 4));

	const vector3_t through[2] = {V3(0, 0, -1), V3(0, 0, 1)};
	const vector3_t beside[2] = {V3(5, 0, -1), V3(5, 0, 1)};
	// Starts away from the origin so that the expected (0, 0, 0) proves that hit was written. The
	// pointer is optional, as the nullptr call shows.
	vector3_t hit = V3(9, 9, 9);
	EXPECT_TRUE(FV3_IntersectedPolygon(square3, through, 4, &hit));
	EXPECT_EQ(hit, V3(0, 0, 0));
	EXPECT_TRUE(FV3_IntersectedPolygon(square3, through, 4, nullptr));
	EXPECT_FALSE(FV3_IntersectedPolygon(square3, beside, 4, &hit));
}

TEST(Vector, RotateAboutAxis)
{
	const vector3_t zAxis = V3(0, 0, 1);
	vector3_t v = V3(1, 2, 3);
	// Angles here are fine angle steps, 8192 to a turn, not binary angles. v carries over from one
	// call to the next.
	FV3_Rotate(&v, &zAxis, 0);
	EXPECT_EQ(v, V3(1, 2, 3));
	FV3_Rotate(&v, &zAxis, 4096); // half a turn reverses x and y
	EXPECT_EQ(v, V3(-1, -2, 3));
	vector3_t w = V3(1, 0, 0);
	FV3_Rotate(&w, &zAxis, 2048); // a quarter turn counter-clockwise
	EXPECT_EQ(w, V3(0, 1, 0));
}

TEST(Matrix, IdentityMultiplyTranslateScale)
{
	fmatrix_t identity, m;
	FM_LoadIdentity(&identity);
	// The sixteen values run from -7.5 to 7.5 without a repeat, so a swapped or dropped element
	// shows up.
	for (int i = 0; i < 16; i++)
		m.m[i] = F(i) - F(7.5);
	const fmatrix_t before = m;
	FM_MultMatrix(&m, &identity);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(m.m[i], before.m[i]) << i;

	fmatrix_t t = identity;
	FM_Translate(&t, F(1.0), F(2.0), F(3.0));
	// The offsets belong in elements 12 to 14, which is the layout FM_MultMatrixVec3 relies on
	// below.
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(t.m[i], (i == 12 ? F(1.0) : i == 13 ? F(2.0) : i == 14 ? F(3.0) : identity.m[i])) << i;

	const vector3_t p = V3(1, 1, 1);
	vector3_t out;
	FM_MultMatrixVec3(&t, &p, &out);
	EXPECT_EQ(out, V3(2, 3, 4));

	fmatrix_t s = identity;
	FM_Scale(&s, F(2.0), F(3.0), F(4.0));
	FM_MultMatrixVec3(&s, &p, &out);
	EXPECT_EQ(out, V3(2, 3, 4));
}

TEST(Matrix, RotationAndObjectFrame)
{
	fmatrix_t m, identity;
	FM_LoadIdentity(&identity);
	// m is uninitialised here, so the function must fill all sixteen elements; with angle 0 the
	// axis has no effect.
	FM_Rotate(&m, 0, F(3.0), F(-2.0), F(7.0));
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(m.m[i], identity.m[i]) << i;

	FM_Rotate(&m, ANGLE_90, 0, 0, F(5.0)); // the axis is normalised first
	const vector3_t x = V3(1, 0, 0);
	vector3_t out;
	FM_MultMatrixVec3(&m, &x, &out);
	EXPECT_EQ(out, V3(0, 1, 0));

	FM_CreateObjectMatrix(&m, F(10.0), F(20.0), F(30.0), 0, F(1.0), 0, 0, 0, F(1.0), F(2.0));
	EXPECT_EQ((vector3_t{m.m[0], m.m[1], m.m[2]}), V3(-1, 0, 0)); // up x direction
	EXPECT_EQ((vector3_t{m.m[4], m.m[5], m.m[6]}), V3(0, 0, 1));
	EXPECT_EQ((vector3_t{m.m[8], m.m[9], m.m[10]}), V3(0, 1, 0));
	// The position is shifted against the up vector by the last argument: 30 - 2 = 28.
	EXPECT_EQ((vector3_t{m.m[12], m.m[13], m.m[14]}), V3(10, 20, 28));
	EXPECT_EQ(m.m[15], FRACUNIT);
	// The OR is zero only when all three elements are zero.
	EXPECT_EQ(m.m[3] | m.m[7] | m.m[11], 0);
}

TEST(Matrix, RowMatricesForPlacingObjects)
{
	// The result is copied out of the returned pointer, so the comparison does not depend on how
	// long that storage stays unchanged.
	const matrix4_t x90 = *RotateXMatrix(ANGLE_90);
	const matrix4_t expectX = {{{FRACUNIT, 0, 0, 0}, {0, 0, FRACUNIT, 0}, {0, -FRACUNIT, 0, 0}, {0, 0, 0, FRACUNIT}}};
	const matrix4_t z90 = *RotateZMatrix(ANGLE_90);
	const matrix4_t expectZ = {{{0, FRACUNIT, 0, 0}, {-FRACUNIT, 0, 0, 0}, {0, 0, FRACUNIT, 0}, {0, 0, 0, FRACUNIT}}};
	for (int r = 0; r < 4; r++)
	{
		for (int c = 0; c < 4; c++)
		{
			EXPECT_EQ(x90.m[r][c], expectX.m[r][c]) << r << "," << c;
			EXPECT_EQ(z90.m[r][c], expectZ.m[r][c]) << r << "," << c;
		}
	}

	// A row vector: (1, 0, 0, 1) turned a quarter about z lands on the y axis.
	const vector4_t v = {{F(1.0), 0, 0, F(1.0)}};
	// With a row vector the input picks rows: x = 1.0 selects row 0 of z90, (0, 1, 0, 0), and the
	// fourth component passes through row 3.
	const vector4_t *result = VectorMatrixMultiply(v, z90);
	EXPECT_EQ(result->v[0], 0);
	EXPECT_EQ(result->v[1], F(1.0));
	EXPECT_EQ(result->v[3], F(1.0));
	// The result can feed the next multiplication (it is copied first).
	result = VectorMatrixMultiply(*result, *RotateXMatrix(ANGLE_90));
	// The y component selects row 1 of the x rotation, (0, 0, 1, 0), which moves it to z.
	EXPECT_EQ(result->v[1], 0);
	EXPECT_EQ(result->v[2], F(1.0));
}

TEST(BoundingBox, ClearAddAndContain)
{
	fixed16_t box[4];
	// An empty box holds its limits reversed, so the first point added replaces all four of them.
	M_ClearBox(box);
	EXPECT_EQ(box[BOXTOP], INT32_MIN);
	EXPECT_EQ(box[BOXBOTTOM], INT32_MAX);
	EXPECT_EQ(box[BOXLEFT], INT32_MAX);
	EXPECT_EQ(box[BOXRIGHT], INT32_MIN);

	M_AddToBox(box, F(3.0), F(-2.0));
	EXPECT_EQ(box[BOXTOP], F(-2.0));
	EXPECT_EQ(box[BOXBOTTOM], F(-2.0));
	EXPECT_EQ(box[BOXLEFT], F(3.0));
	EXPECT_EQ(box[BOXRIGHT], F(3.0));
	// After a single point the box has no extent, yet it contains that point because the edges are
	// inclusive.
	EXPECT_TRUE(M_PointInBox(box, F(3.0), F(-2.0)));

	M_AddToBox(box, F(-1.0), F(4.0));
	const struct
	{
		fixed16_t x, y;
		bool in;
	} points[] = {
		{F(-1.0), F(4.0), true},
		{0, 0, true},
		{F(3.0) + 1, 0, false},
		{0, F(-2.0) - 1, false},
	};
	for (const auto &p : points)
		EXPECT_EQ(M_PointInBox(box, p.x, p.y), p.in) << p.x << ", " << p.y;

	// The box spans x from -1.0 to 3.0. A circle at 4.0 with radius 1.0 just reaches the edge and
	// counts as touching; one raw unit further it does not.
	EXPECT_TRUE(M_CircleTouchBox(box, F(4.0), 0, F(1.0)));
	EXPECT_FALSE(M_CircleTouchBox(box, F(4.0) + 1, 0, F(1.0)));
	EXPECT_FALSE(M_CircleTouchBox(box, 0, F(5.5), F(1.0)));
}

} // namespace

} // namespace unity_math_vector_test
