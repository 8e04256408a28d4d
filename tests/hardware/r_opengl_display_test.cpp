// The OpenGL driver on a real context (Xvfb with Mesa): the game's window in
// the legacy mode, state read back from OpenGL, pixels read back with the
// driver's ReadRect and, for the presented frame, from the X server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>

#include "fixtures/picture_builder.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "hardware/hw_main.h"
#include "hardware/r_opengl.h"
#include "screen/screen_test_util.h"

// Last: the X11 headers define short macro names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using testing::HasSubstr;

constexpr int32_t kMode320x200 = 17;
constexpr int kWidth = 320, kHeight = 200;

struct Pixel
{
	int r, g, b;
};

class LegacyDriver : public ScreenTest
{
protected:
	LegacyDriver() { unsetenv("SDL_VIDEODRIVER"); }

	void SetUp() override
	{
		ScreenTest::SetUp();
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		startup_log_ = StartGraphics({"-nomouse", "-renderer", "Legacy GL"});
		if (!graphics_started || rendermode != render_opengl || !SDL_GL_GetCurrentContext())
			GTEST_SKIP() << "no OpenGL context for the legacy renderer: " << startup_log_;
		UseMode(kMode320x200);
		ASSERT_EQ(vid.width, kWidth);
		ogl::ClearBuffer(true, true, nullptr);
	}

	// A one-colour RGBA texture record of the given size.
	static glmiplevel_t Texture(std::vector<uint8_t> &pixels, int width, int height, uint32_t format)
	{
		glmiplevel_t record = {};
		record.format = format;
		record.data = pixels.data();
		record.width = static_cast<uint16_t>(width);
		record.height = static_cast<uint16_t>(height);
		return record;
	}

	// A quad over the whole surface at this depth (identity matrices: clip space).
	static void DrawQuad(uint32_t flags, FSurfaceInfo *surface = nullptr, float z = 0.5f)
	{
		FPolyVertex quad[4] = {{-1, -1, z, 0, 1}, {-1, 1, z, 0, 0}, {1, 1, z, 1, 0}, {1, -1, z, 1, 1}};
		ogl::DrawPolygon(surface, quad, 4, flags);
	}

	static void IdentityMatrices()
	{
		ogl::gl.glMatrixMode(GL_PROJECTION);
		ogl::gl.glLoadIdentity();
		ogl::gl.glMatrixMode(GL_MODELVIEW);
		ogl::gl.glLoadIdentity();
	}

	static Pixel ReadPixel(int x, int y)
	{
		uint8_t rgb[3] = {};
		ogl::ReadRect(x, y, 1, 1, 3, reinterpret_cast<uint16_t *>(rgb));
		return {rgb[0], rgb[1], rgb[2]};
	}

	// A square of the texture under a program, its corners at (+-d, +-d, d) in front of the view, drawn on a
	// cleared screen with the surface; the pixel at the middle of the screen.
	static Pixel DrawSquare(glmiplevel_t &texture, int32_t program, FSurfaceInfo &surface, float d, uint32_t flags)
	{
		ogl::ClearBuffer(true, true, nullptr);
		ogl::GClipRect(0, 0, kWidth, kHeight, 0.9f);
		ogl::gl.glLoadIdentity();
		ogl::gl.glScalef(1, 1, -1);
		ogl::SetTexture(&texture);
		ogl::SetShader(program);
		FPolyVertex quad[4] = {{-d, -d, d, 0, 1}, {-d, d, d, 0, 0}, {d, d, d, 1, 0}, {d, -d, d, 1, 1}};
		ogl::DrawPolygon(&surface, quad, 4, flags);
		return ReadPixel(kWidth / 2, kHeight / 2);
	}

	static GLint Integer(GLenum name)
	{
		GLint value = 0;
		ogl::gl.glGetIntegerv(name, &value);
		return value;
	}

	// Entry i is (i, 255 - i, i * 37) as the shown palette, the driver's too.
	void UseTestPalette()
	{
		for (int i = 0; i < 256; i++)
			palette_[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37), 255};
		saved_palette_ = pLocalPalette;
		palette_used_ = true;
		pLocalPalette = palette_;
		HWR_SetPalette(palette_);
	}
	void TearDown() override
	{
		if (palette_used_)
			pLocalPalette = saved_palette_;
		ScreenTest::TearDown();
	}

	std::string startup_log_;
	RGBA_t palette_[256] = {};
	RGBA_t *saved_palette_ = nullptr;
	bool palette_used_ = false;
};

TEST_F(LegacyDriver, TheModeStartsWithTheRendererAndNoFallback)
{
	EXPECT_THAT(startup_log_, HasSubstr("HWR_Startup()...\n"));
	EXPECT_THAT(startup_log_, testing::Not(HasSubstr("Falling back")));
	EXPECT_EQ(vid.glavailable, VID_GL_LIBRARY_LOADED);
	EXPECT_EQ(gl_shadersavailable, 1);
	EXPECT_EQ(patchformat, static_cast<int32_t>(GLTEX_RGBA));
}

void *WithoutAlphaFunc(const char *name)
{
	return std::strcmp(name, "glAlphaFunc") ? SDL_GL_GetProcAddress(name) : nullptr;
}

// Calling a missing entry point would crash: the driver refuses to start.
TEST_F(LegacyDriver, AMissingBasicFunctionFailsTheStartNamingIt)
{
	ogl::SetProcLookup(WithoutAlphaFunc);
	bool started = true;
	const std::string printed = yrvo::test::Captured([&] { started = ogl::SetupGLfunc(); });
	ogl::SetProcLookup(nullptr);
	EXPECT_FALSE(started);
	EXPECT_THAT(printed, HasSubstr("failed to get OpenGL function: glAlphaFunc"));
	EXPECT_THAT(printed, HasSubstr("Could not load OpenGL Library: missing function glAlphaFunc\n"));
	EXPECT_TRUE(ogl::SetupGLfunc());
}

TEST_F(LegacyDriver, FlagsZeroDrawOpaqueWithTheMaskedAlphaTestAndNoDepthWrites)
{
	ogl::SetBlend(POLY_TRANSLUCENT | POLY_DEPTHWRITE);
	ogl::SetBlend(0);
	EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
	EXPECT_EQ(Integer(GL_BLEND_DST), GL_ZERO);
	EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
	GLfloat reference = 0;
	ogl::gl.glGetFloatv(GL_ALPHA_TEST_REF, &reference);
	EXPECT_FLOAT_EQ(reference, 0.5f);
	EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
	EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_FALSE);

	ogl::SetBlend(POLY_TRANSLUCENT);
	ogl::SetBlend(POLY_SUBTRACT);
	EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
	EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
	EXPECT_EQ(Integer(GL_BLEND_EQUATION), GL_FUNC_REVERSE_SUBTRACT);
	EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_NOTEQUAL);
}

namespace calls
{
int state_changes = 0;
void BlendFunc(GLenum, GLenum)
{
	state_changes++;
}
void AlphaFunc(GLenum, GLclampf)
{
	state_changes++;
}
void Capability(GLenum)
{
	state_changes++;
}
void DepthFunc(GLenum)
{
	state_changes++;
}
void DepthMask(GLboolean)
{
	state_changes++;
}
void TexEnvi(GLenum, GLenum, GLint)
{
	state_changes++;
}
} // namespace calls

TEST_F(LegacyDriver, SetBlendWithTheCurrentFlagsChangesNoState)
{
	const uint32_t flags = POLY_TRANSLUCENT | POLY_MODULATED | POLY_DECAL | POLY_NODEPTHTEST;
	ogl::SetBlend(flags);
	const ogl::Functions real = ogl::gl;
	ogl::gl.glBlendFunc = calls::BlendFunc;
	ogl::gl.glAlphaFunc = calls::AlphaFunc;
	ogl::gl.glEnable = ogl::gl.glDisable = calls::Capability;
	ogl::gl.glDepthFunc = calls::DepthFunc;
	ogl::gl.glDepthMask = calls::DepthMask;
	ogl::gl.glTexEnvi = calls::TexEnvi;
	calls::state_changes = 0;
	ogl::SetBlend(flags);
	// A flag the driver does not react to changes nothing either.
	ogl::SetBlend(flags | POLY_WIREFRAME);
	const int unchanged = calls::state_changes;
	ogl::SetBlend(flags & ~POLY_DECAL);
	const int changed = calls::state_changes;
	ogl::gl = real;
	EXPECT_EQ(unchanged, 0);
	EXPECT_EQ(changed, 1);
}

TEST_F(LegacyDriver, AChromaKeyedPaletteTextureIsTransparentWhereIndex255Is)
{
	RGBA_t palette[256];
	for (int i = 0; i < 256; i++)
		palette[i] = {static_cast<uint8_t>(i), 100, 200, 255};
	ogl::SetPalette(palette);
	std::vector<uint8_t> pixels = {7, 255, 255, 7};
	glmiplevel_t texture = Texture(pixels, 2, 2, GLTEX_PALETTE8);
	texture.flags = GLTEXF_CHROMAKEY;
	ogl::SetTexture(&texture);
	ASSERT_NE(texture.downloaded, 0u);
	EXPECT_TRUE(texture.flags & GLTEXF_TRANSPARENT);
	EXPECT_EQ(ogl::State().tex_downloaded, texture.downloaded);
	GLint minification = 0;
	auto get_parameter = reinterpret_cast<void (*)(GLenum, GLenum, GLint *)>(
		SDL_GL_GetProcAddress("glGetTexParameteriv"));
	get_parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
	EXPECT_EQ(minification, GL_NEAREST);
	uint8_t back[16] = {};
	auto get_image = reinterpret_cast<void (*)(GLenum, GLint, GLenum, GLenum, void *)>(
		SDL_GL_GetProcAddress("glGetTexImage"));
	get_image(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
	const uint8_t want[16] = {7, 100, 200, 255, 0, 0, 0, 0, 0, 0, 0, 0, 7, 100, 200, 255};
	// Colour textures keep 5 bits a channel at the default 16-bit screen depth.
	for (int i = 0; i < 16; i++)
		EXPECT_NEAR(back[i], want[i], 8) << i;
	ogl::DeleteTexture(&texture);
}

TEST_F(LegacyDriver, TextureMemoryCountsSourceBytesAndPalettesDropOnlyWhenTheyDiffer)
{
	RGBA_t palette[256] = {};
	ogl::SetPalette(palette);
	std::vector<uint8_t> rgba(64 * 64 * 4, 0x80), indexed(32 * 32, 3);
	glmiplevel_t big = Texture(rgba, 64, 64, GLTEX_RGBA);
	glmiplevel_t small = Texture(indexed, 32, 32, GLTEX_PALETTE8);
	ogl::SetTexture(&big);
	ogl::SetTexture(&small);
	EXPECT_EQ(ogl::GetTextureUsed(), 17408);

	// The same palette again uploads nothing again.
	const GLuint name = small.downloaded;
	ogl::SetPalette(palette);
	EXPECT_EQ(small.downloaded, name);
	EXPECT_EQ(ogl::GetTextureUsed(), 17408);
	palette[3].red = 9;
	ogl::SetPalette(palette);
	EXPECT_EQ(small.downloaded, 0u);
	EXPECT_EQ(big.downloaded, 0u);
	EXPECT_EQ(ogl::GetTextureUsed(), 0);

	// A record never uploaded leaves the list alone.
	ogl::SetTexture(&big);
	glmiplevel_t never = Texture(indexed, 32, 32, GLTEX_PALETTE8);
	ogl::DeleteTexture(&never);
	EXPECT_EQ(never.downloaded, 0u);
	EXPECT_EQ(ogl::GetTextureUsed(), 64 * 64 * 4);
	ogl::ClearMipMapCache();
}

TEST_F(LegacyDriver, ReadRectGivesTopRowsFirstAsRgbOrAs565)
{
	// Top half red, bottom half blue.
	ogl::gl.glEnable(GL_SCISSOR_TEST);
	ogl::gl.glScissor(0, kHeight / 2, kWidth, kHeight / 2);
	ogl::gl.glClearColor(1, 0, 0, 1);
	ogl::gl.glClear(GL_COLOR_BUFFER_BIT);
	ogl::gl.glScissor(0, 0, kWidth, kHeight / 2);
	ogl::gl.glClearColor(0, 0, 1, 1);
	ogl::gl.glClear(GL_COLOR_BUFFER_BIT);
	ogl::gl.glDisable(GL_SCISSOR_TEST);

	std::vector<uint8_t> rgb(kWidth * kHeight * 3);
	ogl::ReadRect(0, 0, kWidth, kHeight, kWidth * 3, reinterpret_cast<uint16_t *>(rgb.data()));
	EXPECT_EQ(rgb[0], 255);
	EXPECT_EQ(rgb[2], 0);
	const std::size_t last = rgb.size() - 3;
	EXPECT_EQ(rgb[last], 0);
	EXPECT_EQ(rgb[last + 2], 255);

	std::vector<uint16_t> packed(kWidth * kHeight);
	ogl::ReadRect(0, 0, kWidth, kHeight, kWidth * 2, packed.data());
	EXPECT_EQ(packed.front(), 0xF800);
	EXPECT_EQ(packed.back(), 0x001F);
}

// Programs 1 (floors) and 2 (walls) over a white texture, faded toward black
// with full density: the darkness row of the light level and the distance
// decides white or black. Walls, as the software mode's columns, light by
// their scale, so a near wall stays bright where a floor as near is dark.
TEST_F(LegacyDriver, LitProgramDarkensByLightLevelAndDistanceInColormapRows)
{
	if (!ogl::gl.glUseProgram)
		GTEST_SKIP() << "no GLSL";
	std::vector<uint8_t> white(4 * 4 * 4, 255);
	glmiplevel_t texture = Texture(white, 4, 4, GLTEX_RGBA);
	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_ON);
	struct Row
	{
		int32_t program;
		uint64_t light;
		float distance;
		int expected;
		int32_t scale = kFullViewLightScale;
	};
	// Floors: lighting 255, row 0 at any depth; lighting 0, row 62 - 80 near,
	// 62 (31 / 32 dark) from 2032 on; lighting 160 at 100, row 22 - 11. Walls:
	// lighting 160 at 100 takes the nearest scale (row 22 - 23), at 3000 row 22; in a quarter view (half the
	// scale) at 100, row 22 - 12.
	const Row rows[] = {{SHADER_FLOOR, 255, 3000, 255}, {SHADER_FLOOR, 0, 2, 255}, {SHADER_FLOOR, 0, 3000, 0},
		{SHADER_FLOOR, 160, 100, 0}, {SHADER_WALL, 160, 100, 255}, {SHADER_WALL, 160, 3000, 0},
		{SHADER_WALL, 160, 100, 0, kFullViewLightScale / 2}, {SHADER_SPRITE, 160, 100, 255}};
	for (const Row &row : rows)
	{
		ogl::SetShaderInfo(SHADERINFO_LIGHT_SCALE, row.scale);
		FSurfaceInfo surface = {};
		std::memset(surface.poly_color, 255, 4);
		surface.fade_color[3] = 255;
		surface.light_level = row.light;
		surface.fade_end = 31;
		const Pixel p = DrawSquare(texture, row.program, surface, row.distance, POLY_MODULATED | POLY_SHADERCOLORS);
		EXPECT_NEAR(p.r, row.expected, 3)
			<< "program " << row.program << " light " << row.light << " at " << row.distance;
		EXPECT_NEAR(p.b, row.expected, 3)
			<< "program " << row.program << " light " << row.light << " at " << row.distance;
	}
	ogl::SetShaderInfo(SHADERINFO_LIGHT_SCALE, kFullViewLightScale);

	ogl::UnSetShader();
	ogl::DeleteTexture(&texture);
}

// Without programs the renderer folds a surface's light into its colour: lighting 0 keeps sqrt(255) * 12 / 255
// = 0.75 of the fade colour (black), lighting 160 sqrt(95) * 12 / 255 = 0.46, whatever the surface's kind and
// its distance; lighting 255 is the white texture itself.
TEST_F(LegacyDriver, WithoutProgramsASurfaceTakesTheColourOfItsLightLevelAtEveryDistance)
{
	std::vector<uint8_t> white(4 * 4 * 4, 255);
	glmiplevel_t texture = Texture(white, 4, 4, GLTEX_RGBA);
	CV_Set(&cv_glshaders, "Off");
	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_OFF);
	const struct
	{
		int32_t light;
		int expected;
	} levels[] = {{0, 63}, {160, 138}, {255, 255}};
	for (const auto &level : levels)
		for (const int32_t program : {SHADER_FLOOR, SHADER_WALL, SHADER_SPRITE})
			for (const float d : {2.0f, 100.0f, 3000.0f})
			{
				FSurfaceInfo surface = {};
				HWR_Lighting(&surface, level.light, nullptr, false);
				const Pixel p = DrawSquare(texture, program, surface, d, POLY_MODULATED);
				EXPECT_NEAR(p.r, level.expected, 3)
					<< "light " << level.light << ", program " << program << ", at " << d;
				EXPECT_NEAR(p.b, level.expected, 3)
					<< "light " << level.light << ", program " << program << ", at " << d;
			}
	ogl::UnSetShader();
	ogl::DeleteTexture(&texture);
	CV_Set(&cv_glshaders, cv_glshaders.defaultvalue);
}

// Values a program already has are not sent again; a program made again (its uniforms back at zero) and a
// program left and taken up again still draw with the surface's colours and light.
TEST_F(LegacyDriver, UniformsReachEveryProgramThatDrawsAfterItIsMadeAgain)
{
	if (!ogl::gl.glUseProgram)
		GTEST_SKIP() << "no GLSL";
	std::vector<uint8_t> white(4 * 4 * 4, 255);
	glmiplevel_t texture = Texture(white, 4, 4, GLTEX_RGBA);
	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_ON);
	const auto draw = [&](int32_t program, uint8_t red) {
		FSurfaceInfo surface = {};
		surface.poly_color[0] = red;
		surface.poly_color[1] = surface.poly_color[2] = surface.poly_color[3] = 255;
		surface.light_level = 255;
		surface.fade_end = 31;
		return DrawSquare(texture, program, surface, 2, POLY_MODULATED | POLY_SHADERCOLORS);
	};
	struct Step
	{
		const char *what;
		int32_t program;
		uint8_t red;
		bool remake; // the programs are compiled again first
	};
	const Step steps[] = {{"first draw", SHADER_FLOOR, 255, false}, {"the same values", SHADER_FLOOR, 255, false},
		{"a new colour", SHADER_FLOOR, 0, false}, {"another program", SHADER_WALL, 255, false},
		{"back to the first", SHADER_FLOOR, 0, false}, {"the programs made again", SHADER_FLOOR, 0, true},
		{"and the other one", SHADER_WALL, 255, false}};
	for (const Step &step : steps)
	{
		if (step.remake)
		{
			ASSERT_TRUE(ogl::CompileShaders());
		}
		const Pixel p = draw(step.program, step.red);
		EXPECT_NEAR(p.r, step.red, 3) << step.what;
		EXPECT_NEAR(p.g, 255, 3) << step.what;
	}
	ogl::UnSetShader();
	ogl::DeleteTexture(&texture);
}

TEST_F(LegacyDriver, CustomProgramsReplaceBuiltInOnesUnlessRefusedOrBroken)
{
	if (!ogl::gl.glUseProgram)
		GTEST_SKIP() << "no GLSL";
	const char *red = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
	std::string printed = yrvo::test::Captured([&] {
		ogl::LoadCustomShader(16, red, std::strlen(red), true);
		ogl::LoadCustomShader(3, nullptr, 0, true);
	});
	EXPECT_THAT(printed, HasSubstr("LoadCustomShader: cannot load shader 16 (min 1, max 15)"));
	EXPECT_THAT(printed, HasSubstr("LoadCustomShader: empty shader"));

	// Only a fragment stage for "Sprite": linked with the built-in vertex stage.
	ogl::LoadCustomShader(3, red, std::strlen(red), true);
	const char *broken = "#version 120\nvoid main() { this is not glsl }\n";
	ogl::LoadCustomShader(8, broken, std::strlen(broken), true);
	printed = yrvo::test::Captured([] { EXPECT_TRUE(ogl::CompileShaders()); });
	EXPECT_THAT(printed, HasSubstr("Shader_CompileProgram: Error compiling fragment shader (Fog)"));
	EXPECT_THAT(printed, HasSubstr("CompileShaders: Could not compile custom shader program for Fog\n"));

	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_ON);
	ogl::SetShader(SHADER_SPRITE);
	const GLuint custom = ogl::Shader_CurrentProgram();
	ogl::SetShader(SHADER_FOG);
	const GLuint fog = ogl::Shader_CurrentProgram();
	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_BUILTINONLY);
	ogl::UnSetShader();
	ogl::SetShader(SHADER_SPRITE);
	const GLuint builtin = ogl::Shader_CurrentProgram();
	EXPECT_NE(custom, 0u);
	EXPECT_NE(builtin, 0u);
	EXPECT_NE(custom, builtin);
	EXPECT_NE(fog, 0u) << "the broken custom program falls back to the built-in one";

	// The custom sprite program draws red over anything.
	ogl::SetSpecialState(HWSTATE_SHADERS, SHADERS_ON);
	ogl::UnSetShader();
	ogl::SetShader(SHADER_SPRITE);
	IdentityMatrices();
	ogl::ClearBuffer(true, true, nullptr);
	DrawQuad(POLY_NOTEXTURE);
	const Pixel p = ReadPixel(10, 10);
	EXPECT_EQ(p.r, 255);
	EXPECT_EQ(p.g, 0);

	// Model lighting makes the model program the lit one.
	ogl::SetSpecialState(HWSTATE_MODELLIGHTING, 1);
	ogl::SetShader(SHADER_MODEL);
	EXPECT_EQ(ogl::Shader_CurrentNumber(), SHADER_MODEL_LIGHTING);
	ogl::SetSpecialState(HWSTATE_MODELLIGHTING, 0);
	ogl::UnSetShader();
	ogl::CleanShaders();
	ogl::CompileShaders();
}

// The 2D front end's pictures and fills on the real driver, the frame read
// back as the screenshot writer reads it.
TEST_F(LegacyDriver, PicturesAndFillsOfThe2DFrontEndShowTheirColours)
{
	UseTestPalette();
	// 4 x 2: two columns of index 40, two of index 200.
	yrvo::fixtures::IndexedPicture picture{4, 2, 0, 0, {40, 40, 200, 200, 40, 40, 200, 200}};
	const yrvo::fixtures::Bytes lump = yrvo::fixtures::PatchLump(picture);
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);

	HWD(UnSetShader)();
	V_DrawFill(0, 0, 320, 200, 100);
	V_DrawFill(200, 100, 50, 50, 10);
	const fixed16_t eight = 8 * FRACUNIT;
	V_DrawStretchyFixedPatch(10 * FRACUNIT, 10 * FRACUNIT, eight, eight, V_NOSCALESTART, patch, nullptr);
	// Flipped, the picture's left offset counts from its right edge: it ends at x.
	V_DrawStretchyFixedPatch(42 * FRACUNIT, 40 * FRACUNIT, eight, eight, V_NOSCALESTART | V_FLIP, patch, nullptr);
	V_SetClipRect(0, 70, 26, 20, V_NOSCALESTART);
	V_DrawStretchyFixedPatch(10 * FRACUNIT, 70 * FRACUNIT, eight, eight, V_NOSCALESTART, patch, nullptr);
	V_ClearClipRect();
	V_DrawStretchyFixedPatch(10 * FRACUNIT, 100 * FRACUNIT, eight, eight, V_NOSCALESTART | (5u << V_ALPHASHIFT), patch,
		nullptr);

	std::unique_ptr<uint8_t[]> frame(HWR_GetScreenshot());
	ASSERT_NE(frame, nullptr);
	const auto at = [&](int x, int y) {
		const uint8_t *p = frame.get() + (y * kWidth + x) * 3;
		return Pixel{p[0], p[1], p[2]};
	};
	// Mesa's drivers round a picture's texels differently: llvmpipe within 2 levels, softpipe (the sanitizer
	// runs' driver) within 3.
	const auto expect = [&](int x, int y, int r, int g, int label) {
		const Pixel p = at(x, y);
		EXPECT_NEAR(p.r, r, 3) << "at " << x << "," << y << " (" << label << ")";
		EXPECT_NEAR(p.g, g, 3) << "at " << x << "," << y << " (" << label << ")";
	};
	expect(300, 5, 100, 155, 0);  // the cleared screen
	expect(220, 120, 10, 245, 1); // the fill
	expect(14, 14, 40, 215, 2);   // the picture's left half
	expect(34, 20, 200, 55, 3);   // its right half
	expect(14, 44, 200, 55, 4);   // flipped
	expect(34, 44, 40, 215, 5);
	expect(14, 74, 40, 215, 6); // the clip rectangle keeps the left part
	expect(30, 74, 100, 155, 7);
	// Half translucent over the cleared screen.
	expect(14, 104, (40 + 100) / 2, (215 + 155) / 2, 8);
	Patch_Free(patch);
}

// Pictures outlive the window: freed after graphics shut down, their
// uploads went with the context and nothing is called in it.
TEST_F(LegacyDriver, APictureFreedAfterGraphicsShutDownCallsNoOpenGL)
{
	const yrvo::fixtures::Bytes lump = yrvo::fixtures::SolidPatch(4, 4, 3);
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	HWR_GetPatch(patch);
	ASSERT_NE(patch->hardware->mipmap->downloaded, 0u);
	yrvo::test::Captured([] { I_ShutdownGraphics(); });
	Patch_Free(patch);
}

// A wipe frame through a fade mask whose left half is 0 and right half full:
// the start screen shows on the left, the end screen on the right.
TEST_F(LegacyDriver, AWipeFrameBlendsTheCapturedScreensThroughItsFadeMask)
{
	UseTestPalette();
	yrvo::fixtures::Bytes mask(kWidth * kHeight);
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++)
			mask[y * kWidth + x] = x < kWidth / 2 ? 0 : 255;
	AddLumps({{"FADE0100", mask}});

	HWD(UnSetShader)();
	V_DrawFill(0, 0, 320, 200, 10);
	HWR_StartScreenWipe();
	V_DrawFill(0, 0, 320, 200, 200);
	HWR_EndScreenWipe();
	HWR_DoWipe(1, 0);

	std::unique_ptr<uint8_t[]> frame(HWR_GetScreenshot());
	ASSERT_NE(frame, nullptr);
	const uint8_t *start = frame.get() + (100 * kWidth + 40) * 3;
	const uint8_t *end = frame.get() + (100 * kWidth + 280) * 3;
	EXPECT_NEAR(start[0], 10, 2);
	EXPECT_NEAR(start[1], 245, 2);
	EXPECT_NEAR(end[0], 200, 2);
	EXPECT_NEAR(end[1], 55, 2);
}

// A textured polygon drawn through the driver table and presented: the
// window, wider than the frame's shape, shows it between black bars.
TEST_F(LegacyDriver, APresentedFrameIsLetterboxedInAWiderWindow)
{
	SDL_Window *window = SDL_GL_GetCurrentWindow();
	ASSERT_NE(window, nullptr);
	SDL_SetWindowSize(window, 2 * kWidth, kHeight);
	SDL_Event event;
	for (int i = 0; i < 50; i++)
	{
		int w = 0, h = 0;
		SDL_GetWindowSize(window, &w, &h);
		if (w == 2 * kWidth)
			break;
		while (SDL_PollEvent(&event))
		{
		}
		SDL_Delay(20);
	}
	int w = 0, h = 0;
	SDL_GL_GetDrawableSize(window, &w, &h);
	if (w != 2 * kWidth || h != kHeight)
		GTEST_SKIP() << "the window manager kept the window at " << w << "x" << h;
	// OpenGL takes the new size of the window's buffers at the next frame.
	OglSdlFinishUpdate(false);

	// A green texture with a yellow left column.
	std::vector<uint8_t> pixels(8 * 8 * 4);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
		{
			uint8_t *p = &pixels[(y * 8 + x) * 4];
			p[0] = x == 0 ? 255 : 0;
			p[1] = 255;
			p[2] = 0;
			p[3] = 255;
		}
	glmiplevel_t texture = Texture(pixels, 8, 8, GLTEX_RGBA);
	texture.flags = GLTEXF_TRANSPARENT; // nearest filtering
	HWD(ClearBuffer)(true, true, nullptr);
	HWD(UnSetShader)();
	IdentityMatrices();
	HWD(SetTexture)(&texture);
	FPolyVertex quad[4] = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}};
	HWD(DrawPolygon)(nullptr, quad, 4, 0);
	OglSdlFinishUpdate(false);

	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
	Display *display = info.info.x11.display;
	XSync(display, False);
	XImage *image = XGetImage(display, info.info.x11.window, 0, 0, 2 * kWidth, kHeight, AllPlanes, ZPixmap);
	ASSERT_NE(image, nullptr);
	auto at = [&](int x, int y) {
		const unsigned long p = XGetPixel(image, x, y);
		return Pixel{static_cast<int>((p & image->red_mask) >> 16), static_cast<int>((p & image->green_mask) >> 8),
			static_cast<int>(p & image->blue_mask)};
	};
	// The frame is 320 wide in a 640 window: bars of 160 on each side.
	const Pixel bar_left = at(80, 100), bar_right = at(560, 100), edge = at(165, 100), middle = at(320, 100);
	std::string row;
	for (int x = 0; x < 2 * kWidth; x += 20)
		row += std::to_string(at(x, 100).r) + "/" + std::to_string(at(x, 100).g) + " ";
	XDestroyImage(image);
	EXPECT_EQ(bar_left.r + bar_left.g + bar_left.b, 0);
	EXPECT_EQ(bar_right.r + bar_right.g + bar_right.b, 0);
	EXPECT_EQ(edge.r, 255);
	EXPECT_EQ(edge.g, 255);
	EXPECT_EQ(middle.r, 0) << row;
	EXPECT_EQ(middle.g, 255);
	HWD(DeleteTexture)(&texture);
}

} // namespace
