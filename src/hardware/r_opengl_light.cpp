// Light by eye depth without shader programs. The lit programs darken each
// fragment by the software mode's light row of its depth; the fixed-function
// pipeline does the same on texture unit 2: a one-row texture holds the share
// of the surface's colour kept at each depth (its s coordinate generated from
// the eye depth), and the unit's environment interpolates the fragment toward
// the fade colour by it. Without those entry points the surface gets the flat
// light of its level, toward the fade colour by sqrt(255 - light).
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "hardware/r_opengl.h"

namespace ogl
{

namespace
{

// Depths 0 to 8192 in texels of two units: walls' light steps near the view
// are about that far apart; past the end the last texel holds.
constexpr int kRampTexels = 4096;
constexpr float kRampDepth = 8192.0f;
constexpr GLenum kRampUnit = GL_TEXTURE2;
// More kinds of light than a level shows in a frame: the cache starts again past it.
constexpr std::size_t kMostRamps = 512;

// What a ramp depends on: by scale or by depth, the start row, the fade range and density, the view's scale.
using RampKey = std::tuple<bool, int32_t, int32_t, int32_t, int32_t, int32_t>;

struct FixedLightState
{
	std::map<RampKey, GLuint> ramps;
	bool prepared = false;
	bool enabled = false; // unit 2 is on for the polygon being drawn
};
FixedLightState fixed;

bool HasEntryPoints()
{
	return gl.glActiveTexture && gl.glTexGeni && gl.glTexGenfv && gl.glTexEnvfv;
}

bool ByScale(int32_t program)
{
	return program == SHADER_WALL || program == SHADER_SPRITE || program == SHADER_SPRITE_DEPTH;
}

bool IsLit(int32_t program)
{
	switch (program)
	{
	case SHADER_FLOOR:
	case SHADER_WALL:
	case SHADER_SPRITE:
	case SHADER_SPRITE_DEPTH:
	case SHADER_MODEL:
	case SHADER_MODEL_LIGHTING:
	case SHADER_WATER:
	case SHADER_FOG: return true;
	default: return false;
	}
}

// The lit programs' share of the fade colour at a depth, as their darkness_of and mix do.
float FadeShare(const RampKey &key, float depth)
{
	const auto [byscale, start, fadestart, fadeend, density, lightscale] = key;
	float index;
	if (byscale)
		index = std::min(std::floor(static_cast<float>(lightscale) / std::max(depth, 1.0f)), 47.0f);
	else
		index = std::floor(160.0f / (std::clamp(std::floor(depth / 16.0f), 0.0f, 127.0f) + 1.0f));
	float darkness = std::clamp(static_cast<float>(start) - std::floor(index / 2.0f), 0.0f, 31.0f) / 32.0f;
	if (fadestart > 0 || fadeend < 31)
	{
		const float fs = static_cast<float>(fadestart) / 31.0f, fe = static_cast<float>(fadeend) / 31.0f;
		darkness = fe > fs ? std::clamp((darkness - fs) / (fe - fs), 0.0f, 1.0f) : (darkness >= fs ? 1.0f : 0.0f);
	}
	return std::clamp(darkness * static_cast<float>(density) / 255.0f * 10.0f, 0.0f, 1.0f);
}

RampKey KeyOf(const FSurfaceInfo &surface, int32_t program)
{
	const int32_t level = std::clamp(static_cast<int32_t>(surface.light_level), 0, 255);
	const bool byscale = ByScale(program);
	return {byscale, (31 - level / 8) * 2, surface.fade_start, surface.fade_end, surface.fade_color[3],
		byscale ? static_cast<int32_t>(Shader_InfoValue(SHADERINFO_LIGHT_SCALE)) : 0};
}

// A new ramp texture, bound on the active unit (unit 2).
GLuint MakeRamp(const RampKey &key)
{
	std::vector<uint8_t> texels(kRampTexels * 4, 255);
	for (int i = 0; i < kRampTexels; i++)
	{
		const float depth = (static_cast<float>(i) + 0.5f) * kRampDepth / kRampTexels;
		texels[static_cast<std::size_t>(i) * 4 + 3] = static_cast<uint8_t>(
			std::lround(255.0f * (1.0f - FadeShare(key, depth))));
	}
	const GLuint name = NewNearestTexture();
	gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kRampTexels, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
	return name;
}

void ForgetRamps()
{
	for (const auto &[key, name] : fixed.ramps)
		gl.glDeleteTextures(1, &name);
	fixed.ramps.clear();
}

GLuint RampFor(const RampKey &key)
{
	const auto found = fixed.ramps.find(key);
	if (found != fixed.ramps.end())
		return found->second;
	if (fixed.ramps.size() >= kMostRamps)
		ForgetRamps();
	return fixed.ramps[key] = MakeRamp(key);
}

// Unit 2's environment and its s coordinate, set once per context: s is the
// eye depth over the ramp's depth, the plane given with no view transform.
void PrepareUnit()
{
	gl.glActiveTexture(kRampUnit);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
	gl.glMatrixMode(GL_MODELVIEW);
	gl.glPushMatrix();
	gl.glLoadIdentity();
	const GLfloat plane[4] = {0, 0, -1.0f / kRampDepth, 0};
	gl.glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
	gl.glTexGenfv(GL_S, GL_EYE_PLANE, plane);
	gl.glEnable(GL_TEXTURE_GEN_S);
	gl.glPopMatrix();
	gl.glActiveTexture(GL_TEXTURE0);
	fixed.prepared = true;
}

// The flat light of the level when unit 2 cannot do it.
void FlatLight(const FSurfaceInfo &surface)
{
	const float x = 255.0f - static_cast<float>(std::min<uint64_t>(surface.light_level, 255));
	const float fa = x > 0 ? std::min(std::sqrt(x) * 12.0f / 255.0f, 1.0f) : 0.0f;
	GLubyte rgba[4];
	for (int c = 0; c < 3; c++)
		rgba[c] = static_cast<GLubyte>(surface.fade_color[c] * fa + surface.poly_color[c] * (1 - fa));
	rgba[3] = surface.poly_color[3];
	gl.glColor4ubv(rgba);
}
} // namespace

void FixedLight_Begin(const FSurfaceInfo *surface)
{
	const int32_t program = Shader_RequestedNumber();
	if (!surface || Shader_CurrentProgram() || !IsLit(program))
		return;
	if (!HasEntryPoints())
	{
		FlatLight(*surface);
		return;
	}
	if (!fixed.prepared)
		PrepareUnit();
	const GLfloat fade[4] = {surface->fade_color[0] / 255.0f, surface->fade_color[1] / 255.0f,
		surface->fade_color[2] / 255.0f, 1.0f};
	gl.glActiveTexture(kRampUnit);
	gl.glBindTexture(GL_TEXTURE_2D, RampFor(KeyOf(*surface, program)));
	gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, fade);
	gl.glEnable(GL_TEXTURE_2D);
	gl.glActiveTexture(GL_TEXTURE0);
	fixed.enabled = true;
}

void FixedLight_End()
{
	if (!fixed.enabled)
		return;
	gl.glActiveTexture(kRampUnit);
	gl.glDisable(GL_TEXTURE_2D);
	gl.glActiveTexture(GL_TEXTURE0);
	fixed.enabled = false;
}

void FixedLight_Reset()
{
	fixed = FixedLightState{};
}

} // namespace ogl
