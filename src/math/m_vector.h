// Fixed-point vectors, 4x4 matrices and the 3D geometry built on them.
// A name ending in Ex writes into its out-parameter and returns it; the name
// without Ex works in place on its first argument. Products are FixedMul;
// where a difference of coordinates feeds a product it is formed in 64 bits.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct vector2_t
{
	fixed16_t x, y;
};

struct vector3_t
{
	fixed16_t x, y, z;
};

// m[4c + r] is row r of column c; m[12..14] hold the translation.
struct fmatrix_t
{
	fixed16_t m[16];
};

vector2_t *FV2_Load(vector2_t *v, fixed16_t x, fixed16_t y);
vector2_t *FV2_UnLoad(vector2_t *v, fixed16_t *x, fixed16_t *y);
vector2_t *FV2_Copy(vector2_t *dst, const vector2_t *src);
vector2_t *FV2_AddEx(const vector2_t *a, const vector2_t *b, vector2_t *out);
vector2_t *FV2_Add(vector2_t *a, const vector2_t *b);
vector2_t *FV2_SubEx(const vector2_t *a, const vector2_t *b, vector2_t *out);
vector2_t *FV2_Sub(vector2_t *a, const vector2_t *b);
vector2_t *FV2_MulEx(const vector2_t *a, fixed16_t k, vector2_t *out);
vector2_t *FV2_Mul(vector2_t *a, fixed16_t k);
vector2_t *FV2_DivideEx(const vector2_t *a, fixed16_t k, vector2_t *out);
vector2_t *FV2_Divide(vector2_t *a, fixed16_t k);
vector2_t *FV2_NegateEx(const vector2_t *a, vector2_t *out);
vector2_t *FV2_Negate(vector2_t *a);
vector2_t *FV2_Point2Vec(const vector2_t *p, const vector2_t *q, vector2_t *out);
fixed16_t FV2_Dot(const vector2_t *a, const vector2_t *b);
fixed16_t FV2_Magnitude(const vector2_t *a);
fixed16_t FV2_Distance(const vector2_t *a, const vector2_t *b);
// Returns the magnitude, not the vector; a zero vector saturates.
fixed16_t FV2_NormalizeEx(const vector2_t *a, vector2_t *out);
fixed16_t FV2_Normalize(vector2_t *a);
// out must differ from both inputs.
vector2_t *FV2_Midpoint(const vector2_t *a, const vector2_t *b, vector2_t *out);
// True when the vectors differ by more than one raw unit in some component.
bool FV2_Equal(const vector2_t *a, const vector2_t *b);

vector3_t *FV3_Load(vector3_t *v, fixed16_t x, fixed16_t y, fixed16_t z);
vector3_t *FV3_UnLoad(vector3_t *v, fixed16_t *x, fixed16_t *y, fixed16_t *z);
vector3_t *FV3_Copy(vector3_t *dst, const vector3_t *src);
vector3_t *FV3_AddEx(const vector3_t *a, const vector3_t *b, vector3_t *out);
vector3_t *FV3_Add(vector3_t *a, const vector3_t *b);
vector3_t *FV3_SubEx(const vector3_t *a, const vector3_t *b, vector3_t *out);
vector3_t *FV3_Sub(vector3_t *a, const vector3_t *b);
vector3_t *FV3_MulEx(const vector3_t *a, fixed16_t k, vector3_t *out);
vector3_t *FV3_Mul(vector3_t *a, fixed16_t k);
vector3_t *FV3_DivideEx(const vector3_t *a, fixed16_t k, vector3_t *out);
vector3_t *FV3_Divide(vector3_t *a, fixed16_t k);
vector3_t *FV3_NegateEx(const vector3_t *a, vector3_t *out);
vector3_t *FV3_Negate(vector3_t *a);
vector3_t *FV3_Point2Vec(const vector3_t *p, const vector3_t *q, vector3_t *out);
fixed16_t FV3_Dot(const vector3_t *a, const vector3_t *b);
fixed16_t FV3_Magnitude(const vector3_t *a);
fixed16_t FV3_Distance(const vector3_t *a, const vector3_t *b);
fixed16_t FV3_NormalizeEx(const vector3_t *a, vector3_t *out);
fixed16_t FV3_Normalize(vector3_t *a);
vector3_t *FV3_Midpoint(const vector3_t *a, const vector3_t *b, vector3_t *out);
bool FV3_Equal(const vector3_t *a, const vector3_t *b);
vector3_t *FV3_Cross(const vector3_t *a, const vector3_t *b, vector3_t *out);

// line and tri are arrays of two and three points.
vector3_t *FV3_ClosestPointOnLine(const vector3_t *line, const vector3_t *p, vector3_t *out);
void FV3_ClosestPointOnVector(const vector3_t *dir, const vector3_t *p, vector3_t *out);
void FV3_ClosestPointOnTriangle(const vector3_t *tri, const vector3_t *p, vector3_t *out);
// Unit normal of the triangle (e2 x e1); returns its length before normalising.
fixed16_t FV3_Normal(const vector3_t *tri, vector3_t *out);
fixed16_t FV3_Strength(const vector3_t *a, const vector3_t *dir);
fixed16_t FV3_PlaneDistance(const vector3_t *normal, const vector3_t *p);
bool FV3_IntersectedPlane(const vector3_t *tri, const vector3_t *line, vector3_t *normal, fixed16_t *dist);
fixed16_t FV3_PlaneIntersection(const vector3_t *origin, const vector3_t *normal, const vector3_t *rorigin,
	const vector3_t *rdir);
// Distance along the ray to the sphere, or -1.0 when it misses.
fixed16_t FV3_IntersectRaySphere(const vector3_t *rorigin, const vector3_t *rdir, const vector3_t *centre,
	fixed16_t radius);
vector3_t *FV3_IntersectionPoint(const vector3_t *normal, const vector3_t *line, fixed16_t dist, vector3_t *out);
// 1 when p lies right of the directed line in the x-y plane.
uint8_t FV3_PointOnLineSide(const vector3_t *p, const vector3_t *line);
// box: four corners counter-clockwise in the x-y plane; edges count as inside.
bool FV3_PointInsideBox(const vector3_t *p, const vector3_t *box);

// Angles between vectors, point in polygon and rotations.
binangle_t FV2_AngleBetweenVectors(const vector2_t *a, const vector2_t *b);
binangle_t FV3_AngleBetweenVectors(const vector3_t *a, const vector3_t *b);
bool FV2_InsidePolygon(const vector2_t *p, const vector2_t *poly, int32_t n);
bool FV3_InsidePolygon(const vector3_t *p, const vector3_t *poly, int32_t n);
bool FV3_IntersectedPolygon(const vector3_t *poly, const vector3_t *line, int32_t n, vector3_t *out);
// Rotates v in place about axis by a fine angle (0 to 8191).
void FV3_Rotate(vector3_t *v, const vector3_t *axis, uint32_t fine);

void FM_LoadIdentity(fmatrix_t *m);
void FM_CreateObjectMatrix(fmatrix_t *m, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t dx, fixed16_t dy,
	fixed16_t dz, fixed16_t ux, fixed16_t uy, fixed16_t uz, fixed16_t radius);
// out must differ from v.
void FM_MultMatrixVec3(const fmatrix_t *m, const vector3_t *v, vector3_t *out);
void FM_MultMatrix(fmatrix_t *dest, const fmatrix_t *multme);
void FM_Translate(fmatrix_t *dest, fixed16_t x, fixed16_t y, fixed16_t z);
void FM_Scale(fmatrix_t *dest, fixed16_t x, fixed16_t y, fixed16_t z);
void FM_Rotate(fmatrix_t *m, binangle_t angle, fixed16_t x, fixed16_t y, fixed16_t z);

// Row-major matrices for placing objects on rings and hoops. Each routine
// returns its own static result, valid until its next call (main thread only).
struct vector4_t
{
	fixed16_t v[4];
};

struct matrix4_t
{
	fixed16_t m[4][4];
};

// Row vector times matrix: result[j] = sum of FixedMul(vector[i], matrix[i][j]).
const vector4_t *VectorMatrixMultiply(const vector4_t &vector, const matrix4_t &matrix);
const matrix4_t *RotateXMatrix(binangle_t angle);
const matrix4_t *RotateZMatrix(binangle_t angle);
