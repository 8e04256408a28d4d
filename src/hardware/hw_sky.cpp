// The sky dome's geometry and the flat sky.
#include "hardware/hw_sky.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "render/r_sky.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "state/g_state.h"

FSkyDome gl_sky = {0, 0, 0, 0, nullptr, 0, nullptr, -1, 0, 0, 1};

namespace
{

// These vectors own the dome; gl_sky.loops and gl_sky.data only point into them. After a resize or
// clear those pointers must be set again, as HWR_BuildSkyDome and HWR_ClearSkyDome do.
std::vector<FSkyLoop> dome_loops;
std::vector<FSkyVertex> dome_vertices;

constexpr float kRadius = 10000.0f;
constexpr float kLift = 300.0f;
constexpr float kSeam = 0.0390625f;

float Radians(double degrees)
{
	return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

// A loop of count vertices starting where out points.
void AddLoop(int32_t mode, int32_t count, bool textured, const FSkyVertex *out)
{
	// The start index is taken from out, so a loop must be added before its vertices are written.
	gl_sky.loops[gl_sky.loopcount++] = {mode, count, static_cast<int32_t>(out - gl_sky.data), textured ? 1 : 0};
}

// The cap: a fan of one ring, untextured.
void BuildCap(FSkyVertex *&out, float sign)
{
	AddLoop(0, SKYDOME_COLUMNS, false, out);
	// The same elevation as ring 1 in RingVertex. The first strip fades from alpha 0 at ring 0 to
	// 255 at ring 1, next to the cap's edge.
	const float e = Radians((SKYDOME_ROWS - 1) * 60.0 / SKYDOME_ROWS);
	for (int32_t j = 0; j < SKYDOME_COLUMNS; j++)
	{
		const float a = Radians(j * 360.0 / SKYDOME_COLUMNS);
		*out++ = {std::cos(a) * std::cos(e) * kRadius, std::sin(e) * sign + kLift, std::sin(a) * std::cos(e) * kRadius,
			0, 0, 255, 255, 255, 255};
	}
}

FSkyVertex RingVertex(int32_t ring, int32_t column, bool top)
{
	const float sign = top ? kRadius : -kRadius;
	const float e = Radians((SKYDOME_ROWS - ring) * 60.0 / SKYDOME_ROWS);
	const float a = Radians(column * 360.0 / SKYDOME_COLUMNS);
	// Both halves are raised by kLift except at the horizon ring, where sin(e) is 0. There the
	// upper half ends at -kSeam and the lower at +kSeam, so they overlap and leave no gap.
	float height = std::sin(e) * sign + (ring != SKYDOME_ROWS ? kLift : 0.0f) + (top ? -kSeam : kSeam);
	// A 256-wide texture goes round four times and a 1024-wide one once; above 1024 the quotient
	// is 0 and the texture is stretched once round.
	const int32_t repeats = gl_sky.width > 0 ? 4 * 256 / gl_sky.width : 0;
	const float u = repeats ? -static_cast<float>(repeats) * column / SKYDOME_COLUMNS
							: -static_cast<float>(column) / SKYDOME_COLUMNS;
	// v runs from 0.5 at the top to 1.5 at the horizon and on to 2.5 at the bottom, so the halves
	// meet at the same value.
	const float v = top ? static_cast<float>(ring) / SKYDOME_ROWS + 0.5f
						: static_cast<float>(SKYDOME_ROWS - ring) / SKYDOME_ROWS + 1.5f;
	return {std::cos(a) * std::cos(e) * kRadius, height, std::sin(a) * std::cos(e) * kRadius, u, v, 255, 255, 255,
		static_cast<uint8_t>(ring == 0 ? 0 : 255)};
}

void BuildHalf(FSkyVertex *&out, bool top)
{
	BuildCap(out, top ? kRadius : -kRadius);
	// The lower half is a mirror image, so its two rings change places to keep the winding the
	// same.
	const int32_t h = top ? 0 : 1;
	for (int32_t r = 0; r < SKYDOME_ROWS; r++)
	{
		AddLoop(1, (SKYDOME_COLUMNS + 1) * 2, true, out);
		// The extra column repeats the first position with the final u, which closes the strip.
		for (int32_t k = 0; k <= SKYDOME_COLUMNS; k++)
		{
			*out++ = RingVertex(r + h, k, top);
			*out++ = RingVertex(r + (1 - h), k, top);
		}
	}
}

int32_t TextureWidth(int32_t texture)
{
	return texture >= 0 && texture < numtextures && textures && textures[texture] ? textures[texture]->width : 0;
}
int32_t TextureHeight(int32_t texture)
{
	return texture >= 0 && texture < numtextures && textures && textures[texture] ? textures[texture]->height : 0;
}

} // namespace

void HWR_ClearSkyDome()
{
	dome_loops.clear();
	dome_loops.shrink_to_fit();
	dome_vertices.clear();
	dome_vertices.shrink_to_fit();
	gl_sky = {};
	gl_sky.texture = -1;
	gl_sky.rebuild = 1;
}

int32_t HWR_CurrentSkyTexture()
{
	if (skytexture < 0 || skytexture >= numtextures || !texturetranslation)
		return -1;
	const int32_t translated = texturetranslation[skytexture];
	return translated >= 0 && translated < numtextures ? translated : -1;
}

void HWR_BuildSkyDome()
{
	if (gl_sky.columns != SKYDOME_COLUMNS || gl_sky.rows != SKYDOME_ROWS)
	{
		HWR_ClearSkyDome();
		gl_sky.rows = SKYDOME_ROWS;
		gl_sky.columns = SKYDOME_COLUMNS;
	}
	dome_loops.resize(SKYDOME_LOOPS);
	dome_vertices.resize(SKYDOME_VERTICES);
	gl_sky.loops = dome_loops.data();
	gl_sky.data = dome_vertices.data();
	gl_sky.vertex_count = SKYDOME_VERTICES;
	gl_sky.texture = HWR_CurrentSkyTexture();
	gl_sky.width = TextureWidth(gl_sky.texture);
	gl_sky.height = TextureHeight(gl_sky.texture);
	gl_sky.loopcount = 0;
	// The vertices are new: the driver uploads them again.
	gl_sky.rebuild = 1;
	FSkyVertex *out = gl_sky.data;
	BuildHalf(out, true);
	BuildHalf(out, false);
}

void HWR_DrawSkyDome(FViewTransform *transform)
{
	const int32_t sky = HWR_CurrentSkyTexture();
	if (sky >= 0)
		HWR_GetTexture(sky, skytexture);
	// The texture coordinates depend on the texture's width, so another sky needs new vertices.
	if (gl_sky.texture != sky || !gl_sky.data)
	{
		HWR_ClearSkyDome();
		HWR_BuildSkyDome();
	}
	HWD(SetShader)(SHADER_SKY);
	HWD(SetTransform)(transform);
	HWD(RenderSkyDome)(&gl_sky);
}

void HWR_DrawSkyBackground(binangle_t angle, binangle_t pitch, bool flipped)
{
	const int32_t sky = HWR_CurrentSkyTexture();
	if (sky >= 0)
		HWR_GetTexture(sky, skytexture);
	const bool twoviews = r_splitscreen == 1;
	const float aspect = vid.height ? static_cast<float>(vid.width) / vid.height : 1.0f;
	const float dx = std::max(1, TextureWidth(sky)) / 256.0f;
	float dy = std::max(1, TextureHeight(sky)) / (128.0f * aspect);
	if (twoviews)
	{
		dy *= 2;
		pitch *= 2;
	}
	// Angles are 32-bit turns, 1073741824 being a quarter. The view spans 1 / dx of the texture:
	// at width 1024, dx is 4 and the screen shows a quarter of it.
	const float s0 = -static_cast<float>(angle) / (1073741824.0f * dx);
	const float s1 = s0 + 1 / dx;
	// Centred on half the texture's height: height 512 at aspect 2 gives dy = 2 and a range from
	// -0.25 to -0.75.
	float bottom = -(0.5f - 0.5f / dy);
	float top = bottom - 1 / dy;
	if (flipped)
		std::swap(bottom, top);
	const float k = aspect * 536870912.0f * dy;
	// A pitch past half a turn counts as negative; unsigned negation gives its size, and the shift
	// goes the other way.
	const float shift = pitch <= 0x80000000u ? -(pitch / k) : static_cast<binangle_t>(-pitch) / k;
	bottom += shift;
	top += shift;
	FPolyVertex quad[4] = {{-5, -5, 5, s0, bottom}, {5, -5, 5, s1, bottom}, {5, 5, 5, s1, top}, {-5, 5, 5, s0, top}};
	HWD(UnSetShader)();
	HWD(DrawPolygon)(nullptr, quad, 4, 0);
}
