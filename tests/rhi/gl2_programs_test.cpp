// The seven programs of the base shaders archive, each built and drawing a
// known picture through its samplers; and shaders broken in each stage or in
// their declarations, which fail with their messages and leave nothing behind.
#include <SDL.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "resources/w_wad.h"
#include "rhi/gl2_test_support.h"

namespace yrvo::rhi::test
{
namespace
{

// Programs are checked from two sides: working ones must draw pictures computed beforehand, and
// broken ones must fail with a set message and free what they made. Cases() builds a table of
// ProgramCase entries with the help of Desc, Palette and Upscaled, and
// EachProgramDrawsAKnownPicture turns each entry into a pipeline, textures, uniform sets and a
// binding set, draws a quad and compares every pixel. Names in the description, uniform values and
// images are matched by position, so their orders must agree. BrokenShaders loads an archive of
// its own in place of the usual shaders, and its test counts the live GL objects around each
// failed build.
struct ProgramCase
{
	const char *name;
	PipelineDesc desc;
	// One inner list for each uniform group, with the values in the order of the names given to
	// Desc; the index in the outer list is the set number used for binding.
	std::vector<std::vector<UniformVariant>> groups;
	// Textures for the pipeline's samplers in order: format, size, filter,
	// wrap, pixels (rows padded to 4 bytes).
	struct Image
	{
		PixelFormat format;
		uint32_t w, h;
		Bytes pixels;
		TextureFilterMode filter = TextureFilterMode::kNearest;
		TextureWrapMode wrap = TextureWrapMode::kClamp;
	};
	std::vector<Image> images;
	// The target is square, so expected must hold target_size × target_size pixels.
	int target_size;
	std::vector<Rgba> expected; // top row first
};

PipelineDesc Desc(PipelineProgram program, std::vector<std::vector<UniformName>> groups,
	std::vector<SamplerName> samplers)
{
	PipelineDesc desc;
	desc.program = program;
	desc.vertex_input.buffer_layouts = {{20}};
	// A vertex is 20 bytes: three floats of position at offset 0, then two floats of texture
	// coordinate at offset 12.
	desc.vertex_input.attr_layouts = {{VertexAttributeName::kPosition, 0, 0}, {VertexAttributeName::kTexCoord0, 0, 12}};
	for (const auto &group : groups)
	{
		// A group has room for 16 names; the longest used here, that of postimg, has 8.
		StaticVec<UniformName, 16> names;
		for (UniformName name : group)
			names.push_back(name);
		desc.uniform_input.enabled_uniforms.push_back(names);
	}
	// The order decides which image goes with which sampler when the textures are bound.
	for (SamplerName sampler : samplers)
		desc.sampler_input.enabled_samplers.push_back(sampler);
	return desc;
}

using U = UniformName;
using S = SamplerName;
// Identity matrices leave the quad's positions and texture coordinates as they are in the buffer,
// so the expected pixels follow from the texels alone.
const glm::mat4 kIdentity4(1.f);
const glm::mat3 kIdentity3(1.f);

// The four texels of the 2 × 2 test picture.
const Rgba kPicture[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
// The same texels as kPicture in upload form. The two must be changed together, since Upscaled
// works out the expected pixels from kPicture.
const Bytes kPictureBytes = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Palette entry i of the test palette.
Rgba PaletteColor(int i)
{
	// Entry 3 is {60, 195, 3, 255}. The channels stay within a byte up to i = 12, where red is
	// 240; 13 would give 260.
	return {i * 20, 255 - i * 20, i, 255};
}

Bytes Palette()
{
	Bytes palette;
	for (int i = 0; i < 256; i++)
	{
		// The remainder keeps i between 0 and 11, so the colours repeat every 12 entries: entry 12
		// equals entry 0.
		const Rgba c = PaletteColor(i % 12);
		palette.insert(palette.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
	}
	return palette;
}

// Each source texel covering scale × scale target pixels, times a factor.
std::vector<Rgba> Upscaled(int scale, float r = 1, float g = 1, float b = 1)
{
	std::vector<Rgba> pixels;
	for (int y = 0; y < 2 * scale; y++)
		for (int x = 0; x < 2 * scale; x++)
		{
			// Integer division picks the source texel: at scale 2, the pixel x = 3, y = 0 gives 0
			// × 2 + 1, the green texel. The factors apply to the colour only and alpha is kept.
			const Rgba c = kPicture[(y / scale) * 2 + x / scale];
			pixels.push_back({int(std::lround(c.r * r)), int(std::lround(c.g * g)), int(std::lround(c.b * b)), c.a});
		}
	return pixels;
}

std::vector<ProgramCase> Cases()
{
	// Group 0 holds the projection, group 1 the model view and texture transform followed by the
	// extra names. The values in the table must keep this order, with those of the extras last.
	const auto screen_groups = [](std::vector<UniformName> extra) {
		std::vector<UniformName> group1 = {U::kModelView, U::kTexCoord0Transform};
		group1.insert(group1.end(), extra.begin(), extra.end());
		return std::vector<std::vector<UniformName>>{{U::kProjection}, group1};
	};
	const ProgramCase::Image picture{PixelFormat::kRGBA8, 2, 2, kPictureBytes};
	const ProgramCase::Image smooth_picture{PixelFormat::kRGBA8, 2, 2, kPictureBytes, TextureFilterMode::kLinear};
	const ProgramCase::Image palette{PixelFormat::kRGBA8, 256, 1, Palette()};
	// A single texel, repeated over the whole target, acts as an even tint: green is scaled by 128
	// / 255 and blue by 64 / 255.
	const ProgramCase::Image dots{PixelFormat::kRGBA8, 1, 1, {255, 128, 64, 255}, TextureFilterMode::kNearest,
		TextureWrapMode::kRepeat};
	Bytes colormap(256);
	for (int i = 0; i < 256; i++)
		colormap[i] = static_cast<uint8_t>(i + 1);
	// These values run parallel to postimg_names below. Places 0, 6 and 7, changed for the second
	// set, are the time, the water switch and the heat switch.
	const std::vector<UniformVariant> postimg_uniforms = {0.f, kIdentity4, kIdentity4, kIdentity3, glm::vec2(0, 0),
		glm::vec2(1, 1), 0, 0};
	std::vector<UniformVariant> postimg_effects = postimg_uniforms;
	// With both effects on at time 17, the table still expects the four plain colours: on a 2 × 2
	// picture the shift is too small to bring in a neighbouring texel.
	postimg_effects[0] = 17.f;
	postimg_effects[6] = 1;
	postimg_effects[7] = 1;
	const std::vector<UniformName> postimg_names = {U::kTime, U::kProjection, U::kModelView, U::kTexCoord0Transform,
		U::kTexCoord0Min, U::kTexCoord0Max, U::kPostimgWater, U::kPostimgHeat};

	// In the colormap entry, index 1 becomes 2 and so palette colour {40, 215, 2}, with the index
	// texture's 255 as alpha; index 2 becomes 3 and takes alpha 0. In the crossfade, mask 16 of 32
	// mixes red and blue to 127.5 each, written as 128. In "crtsharp" the white texel is expected
	// as {204, 102, 51}: 255, 128 and 64, each times 0.8.
	return {
		{"unshaded", Desc(PipelineProgram::kUnshaded, screen_groups({}), {S::kSampler0}),
			{{kIdentity4}, {kIdentity4, kIdentity3}}, {picture}, 2, Upscaled(1)},
		{"unshadedpaletted", Desc(PipelineProgram::kUnshadedPaletted, screen_groups({}), {S::kSampler0, S::kSampler1}),
			{{kIdentity4}, {kIdentity4, kIdentity3}}, {{PixelFormat::kR8, 2, 2, {1, 2, 0, 0, 3, 4, 0, 0}}, palette}, 2,
			{PaletteColor(1), PaletteColor(2), PaletteColor(3), PaletteColor(4)}},
		// Through the colormap (index + 1), with the index texture's second
		// channel as the alpha.
		{"unshadedpaletted with colormap and indexed alpha",
			Desc(PipelineProgram::kUnshadedPaletted, screen_groups({U::kSampler0IsIndexedAlpha}),
				{S::kSampler0, S::kSampler1, S::kSampler2}),
			{{kIdentity4}, {kIdentity4, kIdentity3, 1}},
			{{PixelFormat::kRG8, 2, 2, {1, 255, 2, 0, 3, 100, 4, 255}}, palette, {PixelFormat::kR8, 256, 1, colormap}},
			2, {{40, 215, 2, 255}, {60, 195, 3, 0}, {80, 175, 4, 100}, {100, 155, 5, 255}}},
		// Mask 0 keeps the start (red), 32 and above reach the end (blue), 16 is half way.
		{"postprocesswipe crossfade",
			Desc(PipelineProgram::kPostprocessWipe, {{U::kProjection, U::kWipeColorizeMode, U::kWipeEncoreSwizzle}},
				{S::kSampler0, S::kSampler1, S::kSampler2}),
			{{kIdentity4, 0, 0}},
			{{PixelFormat::kRGBA8, 1, 1, {255, 0, 0, 255}}, {PixelFormat::kRGBA8, 1, 1, {0, 0, 255, 255}},
				{PixelFormat::kR8, 2, 2, {0, 32, 0, 0, 16, 255, 0, 0}}},
			2, {{255, 0, 0, 255}, {0, 0, 255, 255}, {128, 0, 128, 255}, {0, 0, 255, 255}}},
		// To white, with the Encore swizzle turning red into blue.
		{"postprocesswipe to white with swizzle",
			Desc(PipelineProgram::kPostprocessWipe, {{U::kProjection, U::kWipeColorizeMode, U::kWipeEncoreSwizzle}},
				{S::kSampler0, S::kSampler1, S::kSampler2}),
			{{kIdentity4, 3, 1}},
			{{PixelFormat::kRGBA8, 1, 1, {255, 0, 0, 255}}, {PixelFormat::kRGBA8, 1, 1, {0, 255, 0, 255}},
				{PixelFormat::kR8, 2, 2, {0, 32, 0, 0, 0, 32, 0, 0}}},
			2, {{0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
		{"postimg", Desc(PipelineProgram::kPostimg, {postimg_names}, {S::kSampler0}), {postimg_uniforms}, {picture}, 2,
			Upscaled(1)},
		{"postimg paletted with water and heat",
			Desc(PipelineProgram::kPostimg, {postimg_names}, {S::kSampler0, S::kSampler1}), {postimg_effects},
			{{PixelFormat::kR8, 2, 2, {1, 2, 0, 0, 3, 4, 0, 0}}, palette}, 2,
			{PaletteColor(1), PaletteColor(2), PaletteColor(3), PaletteColor(4)}},
		// Linear filtering, yet each doubled texel stays flat.
		{"sharpbilinear", Desc(PipelineProgram::kSharpBilinear, screen_groups({U::kSampler0Size}), {S::kSampler0}),
			{{kIdentity4}, {kIdentity4, kIdentity3, glm::vec2(2, 2)}}, {smooth_picture}, 4, Upscaled(2)},
		{"crt", Desc(PipelineProgram::kCrt, screen_groups({U::kSampler0Size}), {S::kSampler0, S::kSampler1}),
			{{kIdentity4}, {kIdentity4, kIdentity3, glm::vec2(2, 2)}}, {picture, dots}, 2,
			Upscaled(1, 1.f, 128 / 255.f, 64 / 255.f)},
		// Target pixels a quarter texel off the scanline's centre are dimmed to 0.8.
		{"crtsharp", Desc(PipelineProgram::kCrtSharp, screen_groups({U::kSampler0Size}), {S::kSampler0, S::kSampler1}),
			{{kIdentity4}, {kIdentity4, kIdentity3, glm::vec2(2, 2)}}, {smooth_picture, dots}, 4,
			Upscaled(2, 0.8f, 0.8f * 128 / 255.f, 0.8f * 64 / 255.f)},
	};
}

TEST_F(Gl2Device, EachProgramDrawsAKnownPicture)
{
	const Handle<Buffer> vertices = QuadVertices(), indices = QuadIndices();
	for (const ProgramCase &c : Cases())
	{
		SCOPED_TRACE(c.name);
		Handle<Pipeline> pipeline;
		try
		{
			pipeline = rhi_->create_pipeline(c.desc);
		}
		catch (const std::exception &error)
		{
			// A program that does not build is reported with its message and skipped, so the
			// remaining cases still run.
			ADD_FAILURE() << error.what();
			continue;
		}
		std::vector<SamplerTextureBinding> samplers;
		for (std::size_t i = 0; i < c.images.size(); i++)
		{
			const auto &image = c.images[i];
			const Handle<Texture> texture = MakeTexture(image.format, image.w, image.h, image.pixels, image.filter);
			// MakeTexture was given the filter but no wrap mode, so the wrap is set here; the
			// repeating one-texel image depends on it.
			rhi_->update_texture_settings(ctx_, texture, image.wrap, image.wrap, image.filter, image.filter);
			// The names in the bindings are not read: position decides.
			samplers.push_back({SamplerName::kSampler3, texture});
		}
		const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, c.target_size, c.target_size);
		// No case expects this half-transparent grey, so a pixel the quad missed fails the
		// comparison.
		BeginPass(target, AttachmentLoadOp::kClear, {0.5f, 0.5f, 0.5f, 0.5f});
		rhi_->bind_pipeline(ctx_, pipeline);
		for (std::size_t g = 0; g < c.groups.size(); g++)
			rhi_->bind_uniform_set(ctx_, static_cast<uint32_t>(g), rhi_->create_uniform_set(ctx_, {c.groups[g]}));
		const VertexAttributeBufferBinding vertex_binding{0, vertices};
		// The binding set is made for this pipeline, whose sampler list gives each texture its
		// place.
		rhi_->bind_binding_set(ctx_, rhi_->create_binding_set(ctx_, pipeline, {{&vertex_binding, 1}, samplers}));
		rhi_->bind_index_buffer(ctx_, indices);
		rhi_->draw_indexed(ctx_, 6, 0);
		const std::vector<Rgba> pixels = Read({0, 0, c.target_size, c.target_size});
		// The sizes must agree before the loop below indexes both lists.
		ASSERT_EQ(pixels.size(), c.expected.size());
		for (std::size_t i = 0; i < pixels.size(); i++)
		{
			const Rgba &a = pixels[i], &e = c.expected[i];
			// A difference of 2 in each channel allows for rounding in the shaders and the target,
			// such as 127.5 stored as 127 or 128.
			EXPECT_TRUE(std::abs(a.r - e.r) <= 2 && std::abs(a.g - e.g) <= 2 && std::abs(a.b - e.b) <= 2 &&
				std::abs(a.a - e.a) <= 2)
				<< "pixel " << i << ": " << testing::PrintToString(a) << " wanted " << testing::PrintToString(e);
		}
		rhi_->end_render_pass(ctx_);
		rhi_->destroy_pipeline(pipeline);
	}
}

// Water sways rows sideways and heat shifts columns up and down: on a picture
// of one-pixel stripes each moves some pixels.
TEST_F(Gl2Device, PostimgWaterAndHeatMoveThePicture)
{
	const std::vector<UniformName> names = {U::kTime, U::kProjection, U::kModelView, U::kTexCoord0Transform,
		U::kTexCoord0Min, U::kTexCoord0Max, U::kPostimgWater, U::kPostimgHeat};
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(Desc(PipelineProgram::kPostimg, {names}, {S::kSampler0}));
	// At this size one pixel is only 1/256 of the picture, so even a small sway reaches a
	// neighbouring stripe.
	constexpr int kSize = 256;
	Bytes stripes;
	for (int y = 0; y < kSize; y++)
		for (int x = 0; x < kSize; x++)
		{
			// The four combinations give 0, 200, 55 and 255, so a step of one pixel sideways or up
			// and down changes the value.
			const uint8_t v = static_cast<uint8_t>((x % 2) * 200 + (y % 2) * 55);
			stripes.insert(stripes.end(), {v, v, v, 255});
		}
	const Handle<Texture> source = MakeTexture(PixelFormat::kRGBA8, kSize, kSize, stripes);
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, kSize, kSize);
	const Handle<Buffer> vertices = QuadVertices(), indices = QuadIndices();
	const auto draw = [&](int water, int heat) {
		BeginPass(target, AttachmentLoadOp::kClear);
		rhi_->bind_pipeline(ctx_, pipeline);
		// Time is 9 in each draw, so two results can differ only through the switches.
		const std::vector<UniformVariant> values = {9.f, kIdentity4, kIdentity4, kIdentity3, glm::vec2(0, 0),
			glm::vec2(1, 1), water, heat};
		rhi_->bind_uniform_set(ctx_, 0, rhi_->create_uniform_set(ctx_, {values}));
		const VertexAttributeBufferBinding vertex_binding{0, vertices};
		const SamplerTextureBinding sampler{SamplerName::kSampler0, source};
		rhi_->bind_binding_set(ctx_, rhi_->create_binding_set(ctx_, pipeline, {{&vertex_binding, 1}, {&sampler, 1}}));
		rhi_->bind_index_buffer(ctx_, indices);
		rhi_->draw_indexed(ctx_, 6, 0);
		// The pixels are copied out before the pass ends, because the next call clears and reuses
		// the same target.
		std::vector<Rgba> pixels = Read({0, 0, kSize, kSize});
		rhi_->end_render_pass(ctx_);
		return pixels;
	};
	const std::vector<Rgba> still = draw(0, 0);
	EXPECT_EQ(still[0], (Rgba{0, 0, 0, 255}));
	// Index kSize + 1 is column 1 of row 1, where 200 + 55 gives white. With the black first pixel
	// it shows that the plain draw keeps the stripes in place.
	EXPECT_EQ(still[kSize + 1], (Rgba{255, 255, 255, 255}));
	EXPECT_TRUE(draw(1, 0) != still) << "water";
	EXPECT_TRUE(draw(0, 1) != still) << "heat";
}

// An optional input gets its define in the stage texts; a required one none:
// "unshaded" with a texture coordinate builds, and one with a colour attribute
// too, while without the coordinate the transform is still in use.
TEST_F(Gl2Device, OptionalInputsFollowTheDescription)
{
	PipelineDesc with_color = UnshadedDesc();
	// The colour's four floats follow the first 20 bytes, which makes 36 bytes a vertex.
	with_color.vertex_input.buffer_layouts = {{36}};
	with_color.vertex_input.attr_layouts.push_back({VertexAttributeName::kColor, 0, 20});
	EXPECT_NO_THROW(rhi_->destroy_pipeline(rhi_->create_pipeline(with_color)));

	PipelineDesc position_only = UnshadedDesc();
	position_only.vertex_input.attr_layouts = {{VertexAttributeName::kPosition, 0, 0}};
	EXPECT_NO_THROW(rhi_->destroy_pipeline(rhi_->create_pipeline(position_only)));

	PipelineDesc extra_uniform = UnshadedDesc();
	// The description now enables four uniforms and one sampler, 5 inputs, against the 4 of the
	// linked program. The message names the enabled count first.
	extra_uniform.uniform_input.enabled_uniforms[1].push_back(UniformName::kTime);
	try
	{
		rhi_->create_pipeline(extra_uniform);
		ADD_FAILURE() << "a uniform the shaders do not declare";
	}
	catch (const std::runtime_error &error)
	{
		EXPECT_STREQ(error.what(),
			"Pipeline's enabled uniform count (uniforms + samplers) does not match the "
			"linked program's total: 5 vs 4");
	}
}

// A shaders archive of the test's own: each program broken another way.
class BrokenShaders : public Gl2Device
{
protected:
	void LoadShaders() override
	{
		// A sound vertex stage with two attributes and three uniforms. Together with the sampler
		// of the fragment text below, a program has 4 uniforms in all, the count that the failures
		// further down are measured against.
		const char *vertex = "attribute vec3 a_position;\n"
							 "attribute vec2 a_texcoord0;\n"
							 "uniform mat4 u_projection;\nuniform mat4 u_modelview;\n"
							 "uniform mat3 u_texcoord0_transform;\nvarying vec2 v_uv;\n"
							 "void main() { v_uv = (u_texcoord0_transform * vec3(a_texcoord0, 1.0)).xy;\n"
							 "gl_Position = u_projection * u_modelview * vec4(a_position, 1.0); }\n";
		const char *fragment = "uniform sampler2D s_sampler0;\nvarying vec2 v_uv;\nvoid main() { gl_FragColor = "
							   "texture2D(s_sampler0, v_uv); }\n";
		yrvo::fixtures::Pk3Builder pk3;
		pk3.File("vertex.glsl", vertex);
		pk3.File("fragment.glsl", fragment);
		pk3.File("bad_syntax.glsl", "void main() { gl_Position = ; }\n");
		// This text compiles, but a stage without a main function cannot be linked, so the failure
		// comes one step later than a syntax error.
		pk3.File("no_main.glsl", "uniform sampler2D s_sampler0;\n");
		// The extra uniform is multiplied into the colour; a uniform without effect could be
		// dropped by the linker and would not be counted.
		pk3.File("extra_uniform.glsl",
			"uniform sampler2D s_sampler0;\nuniform float u_extra;\nvarying vec2 v_uv;\n"
			"void main() { gl_FragColor = texture2D(s_sampler0, v_uv) * u_extra; }\n");
		pk3.File("extra_attribute.glsl", "attribute vec4 a_extra;\n");
		// One sampler is swapped for another, so the total stays at 4 and passes the count check;
		// only the search by name fails.
		pk3.File("sampler_renamed.glsl",
			"uniform sampler2D s_other;\nvarying vec2 v_uv;\n"
			"void main() { gl_FragColor = texture2D(s_other, v_uv); }\n");
		// Each program needs two lists, one for each stage, naming its shader texts one to a line
		// without the ending .glsl.
		const auto lists = [&](const char *program, const std::string &vertex_list, const std::string &fragment_list) {
			pk3.File(std::string("rhi_glsllist_") + program + "_vertex.txt", vertex_list);
			pk3.File(std::string("rhi_glsllist_") + program + "_fragment.txt", fragment_list);
		};
		lists("unshaded", "bad_syntax\n", "fragment\n");
		lists("crt", "vertex\n", "bad_syntax\n");
		lists("sharpbilinear", "vertex\n", "no_main\n");
		lists("unshadedpaletted", "vertex\n", "extra_uniform\n");
		// Three attributes in use where the description enables two.
		lists("crtsharp", "extra_attribute\nrenamed_position\n", "fragment\n");
		// The extra attribute is added to the position so that it counts as in use. The uniforms
		// remain the usual three, which leaves the attribute count, 2 enabled against 3, as the
		// mismatch to report.
		pk3.File("renamed_position.glsl",
			"attribute vec3 a_position_;\nattribute vec2 a_texcoord0;\n"
			"uniform mat4 u_projection;\nuniform mat4 u_modelview;\nuniform mat3 u_texcoord0_transform;\n"
			"varying vec2 v_uv;\nvoid main() { v_uv = (u_texcoord0_transform * vec3(a_texcoord0, 1.0)).xy;\n"
			"gl_Position = u_projection * u_modelview * vec4(a_position_ + a_extra.xyz, 1.0); }\n");
		lists("postimg", "vertex\n", "fragment\n");
		lists("postprocesswipe", "vertex\n", "sampler_renamed\n");
		const std::string path = Write("shaders.pk3", pk3.Build());
		// The assertion returns only from the lambda, so a failed load is recorded but does not
		// stop this method.
		log = yrvo::test::Captured([&] { ASSERT_NE(W_InitFile(path.c_str(), true, true), INT16_MAX); });
	}
};

TEST_F(BrokenShaders, FailWithTheirMessagesAndLeaveNothingBehind)
{
	const auto desc = [this](PipelineProgram program) {
		// Only the program changes while the inputs of "unshaded" stay, so each failure comes from
		// the shader texts and not from a different description.
		PipelineDesc desc = UnshadedDesc();
		desc.program = program;
		return desc;
	};
	const struct
	{
		PipelineDesc desc;
		std::string message; // the whole message, or its start when it ends in ": "
	} cases[] = {
		{desc(PipelineProgram::kUnshaded), "Vertex shader compilation failed: "},
		{desc(PipelineProgram::kCrt), "Fragment shader compilation failed: "},
		{desc(PipelineProgram::kSharpBilinear), "Pipeline program link failed: "},
		{desc(PipelineProgram::kUnshadedPaletted),
			"Pipeline's enabled uniform count (uniforms + samplers) does not match the linked program's total: 4 vs 5"},
		{desc(PipelineProgram::kCrtSharp),
			"Pipeline's enabled attribute count does not match the linked program's total: 2 vs 3"},
		{desc(PipelineProgram::kPostprocessWipe), "Enabled sampler not found in linked program"},
	};
	// Taken before the first attempt, so every failed build has to bring the count back to this
	// value.
	const int live = LiveGlObjects();
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.message);
		try
		{
			rhi_->create_pipeline(c.desc);
			ADD_FAILURE() << "built";
		}
		catch (const std::runtime_error &error)
		{
			const std::string message = error.what();
			if (c.message.ends_with(": "))
			{
				// The text after the prefix comes from the driver and varies, so only its presence
				// is checked.
				EXPECT_TRUE(message.starts_with(c.message)) << message;
				EXPECT_GT(message.size(), c.message.size()) << "the driver's log follows";
			}
			else
				EXPECT_EQ(message, c.message);
		}
		EXPECT_EQ(LiveGlObjects(), live) << "left a shader or program behind";
	}
	// The unbroken pair still builds.
	EXPECT_NO_THROW(rhi_->create_pipeline(desc(PipelineProgram::kPostimg)));
	// A successful build must raise the count; this shows that the equal counts above were not due
	// to a counter that misses these objects.
	EXPECT_GT(LiveGlObjects(), live);
}

} // namespace
} // namespace yrvo::rhi::test
