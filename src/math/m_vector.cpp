/*
 * Implements vector, plane, polygon and matrix arithmetic on 16.16 numbers, using integer
 * operations and sine tables so that results repeat exactly. Templates in the unnamed namespace do
 * the component work for both dimensions, and many FV2_ and FV3_ functions are thin wrappers
 * around them; the geometric queries then build on those wrappers. Lengths come from a wrapping
 * sum of squares that FixedSqrt reads as unsigned, so they are meaningful below 256.0. Matrices
 * act on row vectors, with the translation in elements 12 to 14. VectorMatrixMultiply and the two
 * Rotate...Matrix functions return pointers to static storage that their next call overwrites.
 */
#include "math/m_vector.h"

namespace
{

// Component access shared by the 2D and 3D forms.
template <typename V>
constexpr int DIMS = sizeof(V) / sizeof(fixed16_t);

// The overloads that return a reference let the templates write a component, the const ones read
// it. An index past the last component selects the last one, so callers must stay below DIMS.
inline fixed16_t &Comp(vector2_t &v, int i)
{
	return i == 0 ? v.x : v.y;
}

inline fixed16_t Comp(const vector2_t &v, int i)
{
	return i == 0 ? v.x : v.y;
}

inline fixed16_t &Comp(vector3_t &v, int i)
{
	return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

inline fixed16_t Comp(const vector3_t &v, int i)
{
	return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Each out component = op(a component, b component); out may alias an input.
template <typename V, typename Op>
V *Combine(const V *a, const V *b, V *out, Op op)
{
	// Built in a local and stored once at the end: this is what lets the in-place functions pass
	// the same vector as input and output.
	V result;
	for (int i = 0; i < DIMS<V>; i++)
		Comp(result, i) = op(Comp(*a, i), Comp(*b, i));
	*out = result;
	return out;
}

// Runs Combine with a as both inputs and ignores the second value, so it inherits the same
// tolerance of out being a.
template <typename V, typename Op>
V *Map(const V *a, V *out, Op op)
{
	return Combine(a, a, out, [op](fixed16_t c, fixed16_t) { return op(c); });
}

// Each product is floored to 16.16 before it is added, and the sum wraps, so large vectors can
// give a dot product of the wrong sign.
template <typename V>
fixed16_t Dot(const V *a, const V *b)
{
	fixed16_t sum = 0;
	for (int i = 0; i < DIMS<V>; i++)
		sum = FixedWrapAdd(sum, FixedMul(Comp(*a, i), Comp(*b, i)));
	return sum;
}

// For (3.0, 4.0) the dot product is 25.0 and the root 5.0. The squared length wraps at 65536.0,
// which is the square of the 256.0 limit.
template <typename V>
fixed16_t Magnitude(const V *a)
{
	return FixedSqrt(Dot(a, a));
}

// |b - a| with differences that do not wrap.
template <typename V>
fixed16_t Distance(const V *a, const V *b)
{
	fixed16_t sum = 0;
	for (int i = 0; i < DIMS<V>; i++)
	{
		// Widened before subtracting, as two coordinates can lie up to 2^32 - 1 apart. The square
		// of that still fits the unsigned 64-bit product in FixedMul64.
		const int64_t d = static_cast<int64_t>(Comp(*b, i)) - Comp(*a, i);
		sum = FixedWrapAdd(sum, FixedMul64(d, d));
	}
	return FixedSqrt(sum);
}

// Returns the old length and stores the unit vector: (3.0, 4.0) returns 5.0 and stores raw (39321,
// 52428), each quotient truncated. A zero vector returns 0, and FixedDiv's saturation then makes
// every component INT32_MAX, so callers that may pass one should look at the returned length.
template <typename V>
fixed16_t NormalizeEx(const V *a, V *out)
{
	const fixed16_t m = Magnitude(a);
	Map(a, out, [m](fixed16_t c) { return FixedDiv(c, m); });
	return m;
}

// Moves from p half the way to q, which avoids the overflow of p + q for large coordinates of one
// sign. The halving truncates toward zero, so an odd difference rounds toward p: raw 0 and 3 give
// 1, but 3 and 0 give 2.
template <typename V>
V *Midpoint(const V *a, const V *b, V *out)
{
	return Combine(a, b, out, [](fixed16_t p, fixed16_t q) { return FixedWrapAdd(p, FixedWrapSub(q, p) / 2); });
}

// Allows one raw unit (1/65536) of rounding in each component: 65536 against 65537 does not count
// as a difference, 65536 against 65538 does.
template <typename V>
bool Differ(const V *a, const V *b)
{
	for (int i = 0; i < DIMS<V>; i++)
	{
		if (FixedAbsU(FixedWrapSub(Comp(*b, i), Comp(*a, i))) > 1)
			return true;
	}
	return false;
}

// The cosine is the dot product over the product of the lengths. If a vector is zero, both are 0
// and FixedDiv hands INT32_MAX to FixedAcos instead of stopping the program.
template <typename V>
binangle_t AngleBetween(const V *a, const V *b)
{
	const fixed16_t lengths = FixedMul(Magnitude(a), Magnitude(b));
	return FixedAcos(FixedDiv(Dot(a, b), lengths));
}

// Sums the angles that the edges subtend at p: a full turn means inside.
template <typename V>
bool InsidePolygon(const V *p, const V *poly, int32_t n)
{
	if (n <= 0)
		return false;
	// Wider than an angle, so that a total reaching a full turn is not lost by wrapping back to a
	// small value.
	uint64_t sum = 0;
	for (int32_t i = 0; i < n; i++)
	{
		V a, b;
		// Vectors from p to the two ends of one edge. The last edge closes the polygon: with n =
		// 4, corner 3 is paired with corner 0.
		Combine(&poly[i], p, &a, FixedWrapSub);
		Combine(&poly[i + 1 == n ? 0 : i + 1], p, &b, FixedWrapSub);
		sum += AngleBetween(&a, &b);
	}
	return sum >= ANGLE_MAX;
}

// The 64-bit difference of two coordinates.
inline int64_t Diff(fixed16_t a, fixed16_t b)
{
	return static_cast<int64_t>(a) - b;
}

// The point t along dir from start. Only with a unit dir is t a distance.
vector3_t Along(const vector3_t &start, const vector3_t &dir, fixed16_t t)
{
	return {FixedWrapAdd(start.x, FixedMul(dir.x, t)), FixedWrapAdd(start.y, FixedMul(dir.y, t)),
		FixedWrapAdd(start.z, FixedMul(dir.z, t))};
}

} // namespace

vector2_t *FV2_Load(vector2_t *v, fixed16_t x, fixed16_t y)
{
	*v = {x, y};
	return v;
}

// Writes through each pointer without a test, so none may be null; v itself is unchanged and
// returned for chaining.
vector2_t *FV2_UnLoad(vector2_t *v, fixed16_t *x, fixed16_t *y)
{
	*x = v->x;
	*y = v->y;
	return v;
}

vector2_t *FV2_Copy(vector2_t *dst, const vector2_t *src)
{
	*dst = *src;
	return dst;
}

vector2_t *FV2_AddEx(const vector2_t *a, const vector2_t *b, vector2_t *out)
{
	return Combine(a, b, out, FixedWrapAdd);
}

// Passes a as its own output, which relies on Combine's temporary. The other in-place forms below
// do the same.
vector2_t *FV2_Add(vector2_t *a, const vector2_t *b)
{
	return FV2_AddEx(a, b, a);
}

vector2_t *FV2_SubEx(const vector2_t *a, const vector2_t *b, vector2_t *out)
{
	return Combine(a, b, out, FixedWrapSub);
}

vector2_t *FV2_Sub(vector2_t *a, const vector2_t *b)
{
	return FV2_SubEx(a, b, a);
}

vector2_t *FV2_MulEx(const vector2_t *a, fixed16_t k, vector2_t *out)
{
	return Map(a, out, [k](fixed16_t c) { return FixedMul(c, k); });
}

vector2_t *FV2_Mul(vector2_t *a, fixed16_t k)
{
	return FV2_MulEx(a, k, a);
}

// A k of 0 does not stop the program: FixedDiv saturates, giving INT32_MIN for negative components
// and INT32_MAX for the rest.
vector2_t *FV2_DivideEx(const vector2_t *a, fixed16_t k, vector2_t *out)
{
	return Map(a, out, [k](fixed16_t c) { return FixedDiv(c, k); });
}

vector2_t *FV2_Divide(vector2_t *a, fixed16_t k)
{
	return FV2_DivideEx(a, k, a);
}

// Wrapping subtraction keeps INT32_MIN defined: it has no positive counterpart and stays as it is.
vector2_t *FV2_NegateEx(const vector2_t *a, vector2_t *out)
{
	return Map(a, out, [](fixed16_t c) { return FixedWrapSub(0, c); });
}

vector2_t *FV2_Negate(vector2_t *a)
{
	return FV2_NegateEx(a, a);
}

// Computes p - q, the vector that leads from q to p: with p.x = 5.0 and q.x = 2.0, out->x is 3.0.
vector2_t *FV2_Point2Vec(const vector2_t *p, const vector2_t *q, vector2_t *out)
{
	return FV2_SubEx(p, q, out);
}

fixed16_t FV2_Dot(const vector2_t *a, const vector2_t *b)
{
	return Dot(a, b);
}

fixed16_t FV2_Magnitude(const vector2_t *a)
{
	return Magnitude(a);
}

fixed16_t FV2_Distance(const vector2_t *a, const vector2_t *b)
{
	return Distance(a, b);
}

fixed16_t FV2_NormalizeEx(const vector2_t *a, vector2_t *out)
{
	return NormalizeEx(a, out);
}

fixed16_t FV2_Normalize(vector2_t *a)
{
	return NormalizeEx(a, a);
}

vector2_t *FV2_Midpoint(const vector2_t *a, const vector2_t *b, vector2_t *out)
{
	return Midpoint(a, b, out);
}

bool FV2_Equal(const vector2_t *a, const vector2_t *b)
{
	return Differ(a, b);
}

vector3_t *FV3_Load(vector3_t *v, fixed16_t x, fixed16_t y, fixed16_t z)
{
	*v = {x, y, z};
	return v;
}

vector3_t *FV3_UnLoad(vector3_t *v, fixed16_t *x, fixed16_t *y, fixed16_t *z)
{
	*x = v->x;
	*y = v->y;
	*z = v->z;
	return v;
}

vector3_t *FV3_Copy(vector3_t *dst, const vector3_t *src)
{
	*dst = *src;
	return dst;
}

vector3_t *FV3_AddEx(const vector3_t *a, const vector3_t *b, vector3_t *out)
{
	return Combine(a, b, out, FixedWrapAdd);
}

vector3_t *FV3_Add(vector3_t *a, const vector3_t *b)
{
	return FV3_AddEx(a, b, a);
}

vector3_t *FV3_SubEx(const vector3_t *a, const vector3_t *b, vector3_t *out)
{
	return Combine(a, b, out, FixedWrapSub);
}

vector3_t *FV3_Sub(vector3_t *a, const vector3_t *b)
{
	return FV3_SubEx(a, b, a);
}

vector3_t *FV3_MulEx(const vector3_t *a, fixed16_t k, vector3_t *out)
{
	return Map(a, out, [k](fixed16_t c) { return FixedMul(c, k); });
}

vector3_t *FV3_Mul(vector3_t *a, fixed16_t k)
{
	return FV3_MulEx(a, k, a);
}

vector3_t *FV3_DivideEx(const vector3_t *a, fixed16_t k, vector3_t *out)
{
	return Map(a, out, [k](fixed16_t c) { return FixedDiv(c, k); });
}

vector3_t *FV3_Divide(vector3_t *a, fixed16_t k)
{
	return FV3_DivideEx(a, k, a);
}

vector3_t *FV3_NegateEx(const vector3_t *a, vector3_t *out)
{
	return Map(a, out, [](fixed16_t c) { return FixedWrapSub(0, c); });
}

vector3_t *FV3_Negate(vector3_t *a)
{
	return FV3_NegateEx(a, a);
}

// As in 2D, the result is p - q and so points toward p.
vector3_t *FV3_Point2Vec(const vector3_t *p, const vector3_t *q, vector3_t *out)
{
	return FV3_SubEx(p, q, out);
}

fixed16_t FV3_Dot(const vector3_t *a, const vector3_t *b)
{
	return Dot(a, b);
}

fixed16_t FV3_Magnitude(const vector3_t *a)
{
	return Magnitude(a);
}

fixed16_t FV3_Distance(const vector3_t *a, const vector3_t *b)
{
	return Distance(a, b);
}

fixed16_t FV3_NormalizeEx(const vector3_t *a, vector3_t *out)
{
	return NormalizeEx(a, out);
}

fixed16_t FV3_Normalize(vector3_t *a)
{
	return NormalizeEx(a, a);
}

vector3_t *FV3_Midpoint(const vector3_t *a, const vector3_t *b, vector3_t *out)
{
	return Midpoint(a, b, out);
}

bool FV3_Equal(const vector3_t *a, const vector3_t *b)
{
	return Differ(a, b);
}

// Writes out one component at a time while still reading a and b, so out must be a different
// vector from both. Order matters for the sign: the x axis crossed with the y axis gives +z, and
// swapping them gives -z.
vector3_t *FV3_Cross(const vector3_t *a, const vector3_t *b, vector3_t *out)
{
	out->x = FixedWrapSub(FixedMul(a->y, b->z), FixedMul(a->z, b->y));
	out->y = FixedWrapSub(FixedMul(a->z, b->x), FixedMul(a->x, b->z));
	out->z = FixedWrapSub(FixedMul(a->x, b->y), FixedMul(a->y, b->x));
	return out;
}

// Treats line as a segment between two points. For (0, 0, 0) to (10.0, 0, 0) and p = (4.0, 3.0,
// 0), t is 4.0 and the result (4.0, 0, 0); a t below 0 or beyond the length picks the nearer end.
// If both ends coincide, d is saturated, yet each branch still yields that one point.
vector3_t *FV3_ClosestPointOnLine(const vector3_t *line, const vector3_t *p, vector3_t *out)
{
	vector3_t d;
	FV3_SubEx(&line[1], &line[0], &d);
	FV3_NormalizeEx(&d, &d);

	// Projects p - line[0] on the unit direction, with 64-bit differences so that a distant p does
	// not wrap before the multiplication.
	const fixed16_t t = FixedWrapAdd(
		FixedWrapAdd(FixedMul64(Diff(p->x, line[0].x), d.x), FixedMul64(Diff(p->y, line[0].y), d.y)),
		FixedMul64(Diff(p->z, line[0].z), d.z));
	if (t < 0)
		*out = line[0];
	else if (t > FV3_Distance(&line[0], &line[1]))
		*out = line[1];
	else
		*out = Along(line[0], d, t);
	return out;
}

// Projects p on the unbounded line through the origin along dir, with no clamping. dir must have
// unit length, as it enters twice: a length of 2.0 makes the result four times too long.
void FV3_ClosestPointOnVector(const vector3_t *dir, const vector3_t *p, vector3_t *out)
{
	const fixed16_t t = FV3_Dot(dir, p);
	*out = {FixedMul(dir->x, t), FixedMul(dir->y, t), FixedMul(dir->z, t)};
}

// Ties keep the earlier edge.
void FV3_ClosestPointOnTriangle(const vector3_t *tri, const vector3_t *p, vector3_t *out)
{
	// This start value is never compared, because edge 0 is accepted unconditionally.
	fixed16_t best = 0;
	for (int edge = 0; edge < 3; edge++)
	{
		// Edge 2 runs from corner 2 back to corner 0. Only edges are searched, so the result lies
		// on the outline even when p is over the interior. out is written inside the loop, so it
		// must not be p or one of the corners.
		const vector3_t line[2] = {tri[edge], tri[(edge + 1) % 3]};
		vector3_t point;
		FV3_ClosestPointOnLine(line, p, &point);
		const fixed16_t distance = FV3_Distance(&point, p);
		if (edge == 0 || distance < best)
		{
			best = distance;
			*out = point;
		}
	}
}

// Crosses the second edge with the first, so corners (0, 0, 0), (1.0, 0, 0), (0, 1.0, 0) give the
// normal (0, 0, -1.0); reversing the corner order flips it. The returned length before normalising
// is twice the triangle's area, here 1.0, and 0 for collinear corners, whose normal is then
// saturated.
fixed16_t FV3_Normal(const vector3_t *tri, vector3_t *out)
{
	const int64_t e1x = Diff(tri[1].x, tri[0].x), e1y = Diff(tri[1].y, tri[0].y), e1z = Diff(tri[1].z, tri[0].z);
	const int64_t e2x = Diff(tri[2].x, tri[0].x), e2y = Diff(tri[2].y, tri[0].y), e2z = Diff(tri[2].z, tri[0].z);
	out->x = FixedWrapSub(FixedMul64(e1z, e2y), FixedMul64(e1y, e2z));
	out->y = FixedWrapSub(FixedMul64(e2z, e1x), FixedMul64(e1z, e2x));
	out->z = FixedWrapSub(FixedMul64(e1y, e2x), FixedMul64(e1x, e2y));
	return FV3_NormalizeEx(out, out);
}

// The signed length of a's projection on a unit dir: (0, -4.0, 0) along (0, 1.0, 0) gives -4.0.
// The magnitude loses the sign, so it is restored from the dot product with the normalised a. A
// zero a gives 0 whatever sign is chosen.
fixed16_t FV3_Strength(const vector3_t *a, const vector3_t *dir)
{
	vector3_t n;
	FV3_NormalizeEx(a, &n);
	const fixed16_t d = FV3_Dot(a, dir);
	const vector3_t q = {FixedMul(dir->x, d), FixedMul(dir->y, d), FixedMul(dir->z, d)};
	const fixed16_t m = FV3_Magnitude(&q);
	return FV3_Dot(&n, dir) < 0 ? FixedWrapSub(0, m) : m;
}

// The negated dot product makes FV3_Dot(normal, q) plus this value the signed height of q over the
// plane. With normal (0, 0, 1.0) and p.z = 5.0 it is -5.0, so a q at z 8.0 has height 3.0.
fixed16_t FV3_PlaneDistance(const vector3_t *normal, const vector3_t *p)
{
	return FixedWrapSub(0, FV3_Dot(normal, p));
}

// Stores the triangle's normal and plane distance even when it returns false.
bool FV3_IntersectedPlane(const vector3_t *tri, const vector3_t *line, vector3_t *normal, fixed16_t *dist)
{
	FV3_Normal(tri, normal);
	*dist = FV3_PlaneDistance(normal, &tri[0]);
	const fixed16_t h0 = FixedWrapAdd(FV3_Dot(normal, &line[0]), *dist);
	const fixed16_t h1 = FixedWrapAdd(FV3_Dot(normal, &line[1]), *dist);
	// Heights of opposite sign give a negative product, and flooring keeps even a tiny one below
	// 0: raw 1 and -1 give -1. An end lying exactly on the plane gives 0 and does not count as a
	// crossing.
	return FixedMul(h0, h1) < 0;
}

// Returns how far along rdir the ray meets the plane, negative if that is behind rorigin. From
// height 5.0 with rdir straight down, 5.0 / -1.0 is negated to 5.0. A ray parallel to the plane
// divides by 0 and gets a saturated value.
fixed16_t FV3_PlaneIntersection(const vector3_t *origin, const vector3_t *normal, const vector3_t *rorigin,
	const vector3_t *rdir)
{
	const fixed16_t d = FV3_PlaneDistance(normal, origin);
	return FixedWrapSub(0, FixedDiv(FixedWrapAdd(FV3_Dot(normal, rorigin), d), FV3_Dot(normal, rdir)));
}

// Distance along a unit rdir to the nearer crossing. With the centre 10.0 ahead and radius 3.0, v
// and c are 10.0, d is 9.0 and the result 7.0. A miss returns -1.0, but other negative values
// occur too: starting at the centre gives -3.0.
fixed16_t FV3_IntersectRaySphere(const vector3_t *rorigin, const vector3_t *rdir, const vector3_t *centre,
	fixed16_t radius)
{
	const int64_t qx = Diff(centre->x, rorigin->x), qy = Diff(centre->y, rorigin->y), qz = Diff(centre->z, rorigin->z);
	const fixed16_t c = FixedSqrt(
		FixedWrapAdd(FixedWrapAdd(FixedMul64(qx, qx), FixedMul64(qy, qy)), FixedMul64(qz, qz)));
	const fixed16_t v = FixedWrapAdd(FixedWrapAdd(FixedMul64(qx, rdir->x), FixedMul64(qy, rdir->y)),
		FixedMul64(qz, rdir->z));
	// c*c - v*v is the squared distance from the centre to the ray's line, so d is negative
	// exactly when that exceeds the squared radius, within rounding.
	const fixed16_t d = FixedWrapSub(FixedMul(radius, radius), FixedWrapSub(FixedMul(c, c), FixedMul(v, v)));
	if (d < 0)
		return -FRACUNIT;
	return FixedWrapSub(v, FixedSqrt(d));
}

// Follows the infinite line, so the point can lie beyond line[1]; dist must be the plane's value
// from FV3_PlaneDistance.
vector3_t *FV3_IntersectionPoint(const vector3_t *normal, const vector3_t *line, fixed16_t dist, vector3_t *out)
{
	vector3_t dir;
	FV3_SubEx(&line[1], &line[0], &dir);
	FV3_NormalizeEx(&dir, &dir);
	const fixed16_t den = FV3_Dot(normal, &dir);
	// A line parallel to the plane has no single crossing. Returning its start keeps FixedDiv from
	// saturating and throwing the point far away.
	if (den == 0)
	{
		*out = line[0];
		return out;
	}
	const fixed16_t num = FixedWrapSub(0, FixedWrapAdd(FV3_Dot(normal, &line[0]), dist));
	*out = Along(line[0], dir, FixedDiv(num, den));
	return out;
}

// Looks at x and y only. For a line along +x, a point with smaller y gives 1; a point with larger
// y, or on the line, gives 0.
uint8_t FV3_PointOnLineSide(const vector3_t *p, const vector3_t *line)
{
	const int64_t dx = Diff(line[1].x, line[0].x), dy = Diff(line[1].y, line[0].y);
	const int64_t px = Diff(p->x, line[0].x), py = Diff(p->y, line[0].y);
	return FixedMul64(dx, py) < FixedMul64(dy, px) ? 1 : 0;
}

// Needs the four corners counter-clockwise with y pointing up; listed the other way round,
// interior points are rejected. Points on an edge count as inside, and z is ignored.
bool FV3_PointInsideBox(const vector3_t *p, const vector3_t *box)
{
	for (int i = 0; i < 4; i++)
	{
		const vector3_t &s = box[i];
		const vector3_t &end = box[(i + 1) % 4];
		const fixed16_t ex = FixedWrapSub(end.x, s.x), ey = FixedWrapSub(end.y, s.y);
		if (FixedMul(ex, FixedWrapSub(p->y, s.y)) < FixedMul(ey, FixedWrapSub(p->x, s.x)))
			return false;
	}
	return true;
}

binangle_t FV2_AngleBetweenVectors(const vector2_t *a, const vector2_t *b)
{
	return AngleBetween(a, b);
}

binangle_t FV3_AngleBetweenVectors(const vector3_t *a, const vector3_t *b)
{
	return AngleBetween(a, b);
}

bool FV2_InsidePolygon(const vector2_t *p, const vector2_t *poly, int32_t n)
{
	return InsidePolygon(p, poly, n);
}

bool FV3_InsidePolygon(const vector3_t *p, const vector3_t *poly, int32_t n)
{
	return InsidePolygon(p, poly, n);
}

// Chains three steps: the line must cross the plane, the crossing point is computed, and that
// point must lie inside the outline. The plane comes from the first three corners, which are read
// before n is tested, so poly needs at least three. out may be null and is left alone on failure.
bool FV3_IntersectedPolygon(const vector3_t *poly, const vector3_t *line, int32_t n, vector3_t *out)
{
	vector3_t normal;
	fixed16_t distance;
	if (!FV3_IntersectedPlane(poly, line, &normal, &distance))
		return false;
	vector3_t p;
	FV3_IntersectionPoint(&normal, line, distance, &p);
	if (!FV3_InsidePolygon(&p, poly, n))
		return false;
	if (out)
		*out = p;
	return true;
}

// Rodrigues' rotation with the products in the engine's order; the axis is
// not normalised, so only a unit axis gives a pure rotation.
void FV3_Rotate(vector3_t *v, const vector3_t *axis, uint32_t fine)
{
	const fixed16_t s = finesine[fine & FINEMASK];
	const fixed16_t c = finecosine[fine & FINEMASK];
	// Copied first, because v->x is overwritten before v->y and v->z are computed from the old
	// components.
	const fixed16_t vx = v->x, vy = v->y, vz = v->z;
	const fixed16_t ax = axis->x, ay = axis->y, az = axis->z;
	const fixed16_t d = FixedWrapAdd(FixedWrapAdd(FixedMul(ax, vx), FixedMul(ay, vy)), FixedMul(az, vz));

	// own*(sum of the other axis squares) - a*(the other products), times c,
	// plus a*d, plus the cross term times s.
	auto rotated = [c, s, d](fixed16_t own, fixed16_t a, fixed16_t others, fixed16_t along, fixed16_t cross) {
		// For a unit axis this is the part of the component at right angles to the axis. Turning
		// (1.0, 0, 0) about z gives perpendicular 1.0 for x and cross 1.0 for y, hence (c, s, 0).
		const fixed16_t perpendicular = FixedWrapSub(FixedMul(own, others), FixedMul(a, along));
		return FixedWrapAdd(FixedWrapAdd(FixedMul(perpendicular, c), FixedMul(a, d)), FixedMul(cross, s));
	};
	const fixed16_t xx = FixedMul(ax, ax), yy = FixedMul(ay, ay), zz = FixedMul(az, az);
	v->x = rotated(vx, ax, FixedWrapAdd(yy, zz), FixedWrapAdd(FixedMul(ay, vy), FixedMul(az, vz)),
		FixedWrapSub(FixedMul(ay, vz), FixedMul(az, vy)));
	v->y = rotated(vy, ay, FixedWrapAdd(xx, zz), FixedWrapAdd(FixedMul(ax, vx), FixedMul(az, vz)),
		FixedWrapSub(FixedMul(az, vx), FixedMul(ax, vz)));
	v->z = rotated(vz, az, FixedWrapAdd(xx, yy), FixedWrapAdd(FixedMul(ax, vx), FixedMul(ay, vy)),
		FixedWrapSub(FixedMul(ax, vy), FixedMul(ay, vx)));
}

void FM_LoadIdentity(fmatrix_t *m)
{
	*m = {};
	m->m[0] = m->m[5] = m->m[10] = m->m[15] = FRACUNIT;
}

// Rows are side, up, direction and position. up and direction are stored as given, so they should
// be unit and perpendicular; if they are parallel, the cross product is 0 and side saturates.
void FM_CreateObjectMatrix(fmatrix_t *m, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t dx, fixed16_t dy,
	fixed16_t dz, fixed16_t ux, fixed16_t uy, fixed16_t uz, fixed16_t radius)
{
	const vector3_t up = {ux, uy, uz};
	const vector3_t dir = {dx, dy, dz};
	vector3_t side;
	FV3_Cross(&up, &dir, &side);
	FV3_Normalize(&side);

	*m = {};
	m->m[0] = side.x, m->m[1] = side.y, m->m[2] = side.z;
	m->m[4] = ux, m->m[5] = uy, m->m[6] = uz;
	m->m[8] = dx, m->m[9] = dy, m->m[10] = dz;
	// Moves the origin back along up by radius: with up (0, 1.0, 0), y 50.0 and radius 16.0,
	// element 13 becomes 34.0.
	m->m[12] = FixedWrapSub(x, FixedMul(ux, radius));
	m->m[13] = FixedWrapSub(y, FixedMul(uy, radius));
	m->m[14] = FixedWrapSub(z, FixedMul(uz, radius));
	m->m[15] = FRACUNIT;
}

// Treats v as a row with a fourth component of 1.0, which is why elements 12 to 14 are added
// unscaled. out must not be v, as it is written while later rounds still read v.
void FM_MultMatrixVec3(const fmatrix_t *m, const vector3_t *v, vector3_t *out)
{
	const fixed16_t *e = m->m;
	for (int r = 0; r < 3; r++)
	{
		fixed16_t sum = FixedWrapAdd(FixedMul(e[r], v->x), FixedMul(e[4 + r], v->y));
		sum = FixedWrapAdd(sum, FixedMul(e[8 + r], v->z));
		Comp(*out, r) = FixedWrapAdd(sum, e[12 + r]);
	}
}

// Computes multme * dest, so on row vectors multme acts first and the old dest after it. The
// temporary is needed because every row of the result reads all rows of dest.
void FM_MultMatrix(fmatrix_t *dest, const fmatrix_t *multme)
{
	fmatrix_t result;
	for (int i = 0; i < 4; i++)
	{
		for (int j = 0; j < 4; j++)
		{
			fixed16_t sum = 0;
			for (int k = 0; k < 4; k++)
				sum = FixedWrapAdd(sum, FixedMul(multme->m[4 * i + k], dest->m[4 * k + j]));
			result.m[4 * i + j] = sum;
		}
	}
	*dest = result;
}

// The offset passes through the transform already in dest: if that scales by 2.0, an x of 3.0 adds
// 6.0 to element 12.
void FM_Translate(fmatrix_t *dest, fixed16_t x, fixed16_t y, fixed16_t z)
{
	fmatrix_t translation;
	FM_LoadIdentity(&translation);
	translation.m[12] = x;
	translation.m[13] = y;
	translation.m[14] = z;
	FM_MultMatrix(dest, &translation);
}

// Scales the first three rows of dest and leaves its translation row as it was.
void FM_Scale(fmatrix_t *dest, fixed16_t x, fixed16_t y, fixed16_t z)
{
	fmatrix_t scale = {};
	scale.m[0] = x;
	scale.m[5] = y;
	scale.m[10] = z;
	scale.m[15] = FRACUNIT;
	FM_MultMatrix(dest, &scale);
}

// Replaces the matrix, unlike FM_Translate and FM_Scale, which multiply into it. The axis is
// normalised here, so it may have other lengths but must not be zero.
void FM_Rotate(fmatrix_t *m, binangle_t angle, fixed16_t x, fixed16_t y, fixed16_t z)
{
	vector3_t axis = {x, y, z};
	FV3_Normalize(&axis);
	const fixed16_t X = axis.x, Y = axis.y, Z = axis.z;
	const fixed16_t s = finesine[angle >> ANGLETOFINESHIFT];
	const fixed16_t c = finecosine[angle >> ANGLETOFINESHIFT];
	// One minus the cosine weights the axis products. For the z axis zz equals k, so zz + c
	// restores exactly 1.0 on the diagonal.
	const fixed16_t k = FixedWrapSub(FRACUNIT, c);
	const fixed16_t xx = FixedMul(X, FixedMul(k, X)), yy = FixedMul(Y, FixedMul(k, Y)),
					zz = FixedMul(Z, FixedMul(k, Z));
	const fixed16_t xy = FixedMul(X, FixedMul(k, Y)), xz = FixedMul(X, FixedMul(k, Z)),
					yz = FixedMul(Y, FixedMul(k, Z));
	const fixed16_t sx = FixedMul(s, X), sy = FixedMul(s, Y), sz = FixedMul(s, Z);

	// clang-format off
	*m = {{
		FixedWrapAdd(xx, c), FixedWrapAdd(xy, sz), FixedWrapSub(xz, sy), 0,
		FixedWrapSub(xy, sz), FixedWrapAdd(yy, c), FixedWrapAdd(yz, sx), 0,
		FixedWrapAdd(xz, sy), FixedWrapSub(yz, sx), FixedWrapAdd(zz, c), 0,
		0, 0, 0, FRACUNIT,
	}};
	// clang-format on
}

// The result is valid until the next call. The sums go into a separate product because vector may
// itself be the previous result, as when calls are nested.
const vector4_t *VectorMatrixMultiply(const vector4_t &vector, const matrix4_t &matrix)
{
	static vector4_t result;
	vector4_t product;
	for (int j = 0; j < 4; j++)
	{
		fixed16_t sum = 0;
		for (int i = 0; i < 4; i++)
			sum = FixedWrapAdd(sum, FixedMul(vector.v[i], matrix.m[i][j]));
		product.v[j] = sum;
	}
	result = product;
	return &result;
}

// Keeps its own static matrix, so it can be used alongside one from RotateZMatrix, but a second
// call changes the matrix an earlier pointer refers to.
const matrix4_t *RotateXMatrix(binangle_t angle)
{
	static matrix4_t matrix;
	const fixed16_t c = finecosine[angle >> ANGLETOFINESHIFT];
	const fixed16_t s = finesine[angle >> ANGLETOFINESHIFT];
	matrix = {{
		{FRACUNIT, 0, 0, 0},
		{0, c, s, 0},
		{0, -s, c, 0},
		{0, 0, 0, FRACUNIT},
	}};
	return &matrix;
}

// Turns the row vector (1.0, 0, 0) into (c, s, 0), the same direction as FM_Rotate about the z
// axis.
const matrix4_t *RotateZMatrix(binangle_t angle)
{
	static matrix4_t matrix;
	const fixed16_t c = finecosine[angle >> ANGLETOFINESHIFT];
	const fixed16_t s = finesine[angle >> ANGLETOFINESHIFT];
	matrix = {{
		{c, s, 0, 0},
		{-s, c, 0, 0},
		{0, 0, FRACUNIT, 0},
		{0, 0, 0, FRACUNIT},
	}};
	return &matrix;
}
