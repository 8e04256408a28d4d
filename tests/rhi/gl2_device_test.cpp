// The OpenGL 2 device drawing for real, checked by reading pixels back:
// uploads, passes, blending, viewport and scissor, indexed draws, the
// framebuffer cache, read-back and the stencil attachment.
#include <SDL.h>

#include "rhi/gl2_test_support.h"

namespace yrvo::rhi::test
{
namespace
{

// Each test draws into small textures through one device, rhi_, and compares the pixels it reads
// back with exact or nearly exact values. The path is the same nearly throughout: MakeTexture
// uploads a source and creates a target, BeginPass opens a pass on the target, DrawUnshaded binds
// and draws a quad, and ReadPixel or Read fetches the result, inside the pass or after it.
// BindUnshaded stands in where state must be set between binding and drawing. All calls within a
// frame share the context ctx_, which has to be replaced once a test finishes its frame and goes
// on drawing.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Each format uploads rows spaced at 4 bytes: a 3-wide texture of one, two or
// three channels has padding after each row. Drawn through "unshaded" onto an
// RGBA target and read back both as RGBA and as padded RGB rows.
TEST_F(Gl2Device, UploadsEachFormatAndReadsItBack)
{
	const struct
	{
		PixelFormat format;
		// With 3 texels a row, R8 has 3 bytes and 1 of padding, RG8 6 and 2, RGB8 9 and 3; RGBA8
		// fills its 12 bytes and needs none. An upload that took the rows as tightly packed would
		// go wrong from the second row on.
		Bytes rows; // two rows of three texels, each row padded to 4 bytes
		// Top row first. A single channel spreads to red, green and blue with alpha 255, and the
		// second channel of RG8 becomes the alpha: the bytes 10, 1 are expected as {10, 10, 10,
		// 1}.
		std::vector<Rgba> expected;
	} cases[] = {
		{PixelFormat::kR8, {10, 20, 30, 0, 40, 50, 60, 0},
			{{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}, {50, 50, 50, 255},
				{60, 60, 60, 255}}},
		{PixelFormat::kRG8, {10, 1, 20, 2, 30, 3, 0, 0, 40, 4, 50, 5, 60, 6, 0, 0},
			{{10, 10, 10, 1}, {20, 20, 20, 2}, {30, 30, 30, 3}, {40, 40, 40, 4}, {50, 50, 50, 5}, {60, 60, 60, 6}}},
		{PixelFormat::kRGB8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0},
			{{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}, {13, 14, 15, 255}, {16, 17, 18, 255}}},
		{PixelFormat::kRGBA8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
			{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}}},
	};
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(UnshadedDesc());
	const Handle<Buffer> vertices = QuadVertices(), indices = QuadIndices();
	for (const auto &c : cases)
	{
		SCOPED_TRACE(static_cast<int>(c.format));
		const Handle<Texture> source = MakeTexture(c.format, 3, 2, c.rows);
		EXPECT_EQ(rhi_->get_texture_details(source).format, c.format);
		const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 3, 2);
		BeginPass(target, AttachmentLoadOp::kClear);
		DrawUnshaded(pipeline, source, vertices, indices);
		rhi_->end_render_pass(ctx_);
		// The target is as large as the source, 3 × 2, so each texel lands on one pixel and the
		// comparison can be exact.
		EXPECT_EQ(Read({0, 0, 3, 2}), c.expected);

		// RGB rows of 9 bytes come padded to 12, bottom row first.
		std::vector<std::byte> rgb(24, std::byte{0xEE});
		// The buffer starts out filled with 0xEE (238), far above the values checked below, so
		// bytes the read leaves untouched cannot pass for pixels.
		rhi_->read_pixels(ctx_, {0, 0, 3, 2}, PixelFormat::kRGB8, rgb);
		// Byte 12 begins the second stored row, which is the top row of the picture, hence texel
		// 0. Byte 12 + 8 is the blue of that row's third texel, and byte 3 the red of the bottom
		// row's second texel, number 4 in the table.
		EXPECT_EQ(int(rgb[12]), c.expected[0].r);
		EXPECT_EQ(int(rgb[12 + 8]), c.expected[2].b);
		EXPECT_EQ(int(rgb[3]), c.expected[4].r);
	}
}

TEST_F(Gl2Device, SettingsChangeSamplingButNotTheDetails)
{
	const Handle<Texture> texture = MakeTexture(PixelFormat::kRG8, 5, 3);
	// Both wrap modes and both filters are changed at once; the size and format reported
	// afterwards must still be those given at creation.
	rhi_->update_texture_settings(ctx_, texture, TextureWrapMode::kRepeat, TextureWrapMode::kMirroredRepeat,
		TextureFilterMode::kLinear, TextureFilterMode::kLinear);
	const TextureDetails details = rhi_->get_texture_details(texture);
	EXPECT_EQ(details.width, 5u);
	EXPECT_EQ(details.height, 3u);
	EXPECT_EQ(details.format, PixelFormat::kRG8);
	// A renderbuffer reports its size as a rectangle at the origin. Unequal sides, 7 and 9, would
	// show up a swap of width and height.
	const Handle<Renderbuffer> depth = rhi_->create_renderbuffer({7, 9});
	EXPECT_EQ(rhi_->get_renderbuffer_size(depth), (Rect{0, 0, 7, 9}));
}

TEST_F(Gl2Device, ClearAndLoadPasses)
{
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 4, 4);
	BeginPass(target, AttachmentLoadOp::kClear, {1, 0, 0, 1});
	rhi_->end_render_pass(ctx_);
	EXPECT_EQ(ReadPixel(2, 2), kRed);
	// Green is passed although a loading pass has no use for it: if the pass cleared after all,
	// the pixel would turn green instead of staying red.
	BeginPass(target, AttachmentLoadOp::kLoad, {0, 1, 0, 1});
	rhi_->end_render_pass(ctx_);
	EXPECT_EQ(ReadPixel(2, 2), kRed) << "a loading pass keeps the contents";
	BeginPass(target, AttachmentLoadOp::kDontCare, {0, 1, 0, 1});
	EXPECT_EQ(ReadPixel(2, 2), kRed) << "nor does a pass that does not care clear";
}

TEST_F(Gl2Device, DefaultPassClearsTheWindowAtItsDrawableSize)
{
	rhi_->begin_default_render_pass(ctx_, true);
	rhi_->end_render_pass(ctx_);
	// Pixel (63, 47) is the far corner of a 64 × 48 area, so a clear that covered less would not
	// be proven by it.
	EXPECT_EQ(ReadPixel(63, 47), kBlack);
	rhi_->end_graphics(ctx_);
	rhi_->present();
	rhi_->finish();
	// The new context is kept apart from ctx_, so that the old generation is still there to
	// compare with.
	const Rhi::Ctx next = rhi_->begin_graphics();
	EXPECT_GT(next.generation, ctx_.generation) << "each frame gets a newer context handle";
}

TEST_F(Gl2Device, BlendingMixesWithTheTarget)
{
	PipelineDesc desc = UnshadedDesc();
	// Colour is source × alpha + target × (1 − alpha), while alpha is taken from the source alone.
	// Red at alpha 128 over opaque blue gives red 255 × 128 / 255 = 128, blue 255 × 127 / 255 =
	// 127 and alpha 128, not 255. The tolerance of 1 on red and blue allows for rounding.
	desc.blend_state = BlendDesc{BlendFactor::kSourceAlpha, BlendFactor::kOneMinusSourceAlpha, BlendFunction::kAdd,
		BlendFactor::kOne, BlendFactor::kZero, BlendFunction::kAdd};
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(desc);
	const Handle<Texture> half_red = MakeTexture(PixelFormat::kRGBA8, 1, 1, {255, 0, 0, 128});
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	BeginPass(target, AttachmentLoadOp::kClear, {0, 0, 1, 1});
	DrawUnshaded(pipeline, half_red, QuadVertices(), QuadIndices());
	const Rgba mixed = ReadPixel(0, 0);
	EXPECT_NEAR(mixed.r, 128, 1);
	EXPECT_EQ(mixed.g, 0);
	EXPECT_NEAR(mixed.b, 127, 1);
	EXPECT_EQ(mixed.a, 128);
}

TEST_F(Gl2Device, ViewportAndScissor)
{
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(UnshadedDesc());
	const Handle<Texture> green = MakeTexture(PixelFormat::kRGBA8, 1, 1, {0, 255, 0, 255});
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 4, 4);
	const Handle<Buffer> vertices = QuadVertices(), indices = QuadIndices();

	BeginPass(target, AttachmentLoadOp::kClear);
	// The quad is squeezed into columns 0 and 1, so x = 1 is the last column drawn and x = 2 the
	// first left at the clear colour.
	rhi_->set_viewport(ctx_, {0, 0, 2, 4});
	DrawUnshaded(pipeline, green, vertices, indices);
	EXPECT_EQ(ReadPixel(1, 1), kGreen);
	EXPECT_EQ(ReadPixel(2, 1), kBlack) << "drawn outside the viewport";
	rhi_->end_render_pass(ctx_);

	// A scissor set before the pipeline is bound is switched off by the bind.
	BeginPass(target, AttachmentLoadOp::kClear);
	rhi_->set_scissor(ctx_, {0, 0, 1, 1});
	DrawUnshaded(pipeline, green, vertices, indices);
	// This pixel lies outside the scissor and also outside the first pass's viewport of two
	// columns, so green here shows that neither limits this draw.
	EXPECT_EQ(ReadPixel(3, 3), kGreen);
	rhi_->end_render_pass(ctx_);

	// A scissor set after the bind holds for the draw.
	BeginPass(target, AttachmentLoadOp::kClear);
	// Binding and drawing are separate here because DrawUnshaded binds the pipeline itself and
	// would switch the scissor off again.
	BindUnshaded(pipeline, green, vertices, indices);
	rhi_->set_scissor(ctx_, {0, 0, 1, 1});
	rhi_->draw_indexed(ctx_, 6, 0);
	EXPECT_EQ(ReadPixel(0, 0), kGreen);
	EXPECT_EQ(ReadPixel(3, 3), kBlack) << "drawn outside the scissor";
}

// Indices 6 to 11 draw the right half only; the draw starts 12 bytes in.
TEST_F(Gl2Device, IndexedDrawStartsAtItsFirstIndex)
{
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(UnshadedDesc());
	const Handle<Texture> blue = MakeTexture(PixelFormat::kRGBA8, 1, 1, {0, 0, 255, 255});
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 4, 2);
	const std::vector<float> vertices = {
		-1, -1, 0, 0, 1, 0, -1, 0, 1, 1, 0, 1, 0, 1, 0, -1, 1, 0, 0, 0, // left half
		0, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0,   // right half
	};
	const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
	// Eight vertices of five floats (position, then texture coordinate) take 8 × 20 = 160 bytes,
	// and twelve 16-bit indices take 24.
	const Handle<Buffer> vertex_buffer = rhi_->create_buffer({160, BufferType::kVertexBuffer});
	const Handle<Buffer> index_buffer = rhi_->create_buffer({24, BufferType::kIndexBuffer});
	rhi_->update_buffer(ctx_, vertex_buffer, 0, AsBytes(vertices));
	rhi_->update_buffer(ctx_, index_buffer, 0, AsBytes(indices));
	BeginPass(target, AttachmentLoadOp::kClear);
	DrawUnshaded(pipeline, blue, vertex_buffer, index_buffer, 6);
	// A draw that ignored the first index would use indices 0 to 5 and paint the left half, so
	// this pixel must stay black.
	EXPECT_EQ(ReadPixel(0, 0), kBlack);
	EXPECT_EQ(ReadPixel(3, 1), kBlue);
}

TEST_F(Gl2Device, FramebuffersAreSharedWithinAFrameAndGoAtItsFinish)
{
	const Handle<Texture> a = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	const Handle<Texture> b = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	BeginPass(a, AttachmentLoadOp::kClear, {1, 0, 0, 1});
	rhi_->end_render_pass(ctx_);
	BeginPass(a, AttachmentLoadOp::kLoad);
	rhi_->end_render_pass(ctx_);
	// The two passes on the same texture differ in load operation and clear colour yet use one
	// framebuffer; another target, below, adds a second.
	EXPECT_EQ(rhi_->framebuffer_count(), 1u);
	BeginPass(b, AttachmentLoadOp::kClear, {0, 1, 0, 1});
	rhi_->end_render_pass(ctx_);
	EXPECT_EQ(rhi_->framebuffer_count(), 2u);
	rhi_->end_graphics(ctx_);
	// Nothing is presented in this frame: the count falls to 0 through the finish alone.
	rhi_->finish();
	EXPECT_EQ(rhi_->framebuffer_count(), 0u);

	// The finished frame's context is done with, so ctx_ must take the new one before the next
	// pass.
	ctx_ = rhi_->begin_graphics();
	BeginPass(a, AttachmentLoadOp::kLoad);
	EXPECT_EQ(rhi_->framebuffer_count(), 1u);
	EXPECT_EQ(ReadPixel(0, 0), kRed) << "the texture outlives the frame's framebuffer";
}

TEST_F(Gl2Device, ReadsTheOffscreenPassAfterItEnded)
{
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	BeginPass(target, AttachmentLoadOp::kClear, {0, 1, 0, 1});
	rhi_->end_render_pass(ctx_);
	EXPECT_EQ(ReadPixel(1, 1), kGreen);

	const Handle<Texture> copy = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	// No pass is open at this point; the copy takes its pixels from the pass that ended last.
	rhi_->copy_framebuffer_to_texture(ctx_, copy, {0, 0, 2, 2}, {0, 0, 2, 2});
	const Handle<Texture> other = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	// The copy is drawn onto a third texture cleared to black, so green can come only from the
	// copied pixels.
	BeginPass(other, AttachmentLoadOp::kClear);
	DrawUnshaded(rhi_->create_pipeline(UnshadedDesc()), copy, QuadVertices(), QuadIndices());
	EXPECT_EQ(ReadPixel(0, 1), kGreen) << "the copy holds the first pass's pixels";
}

// The depth-stencil renderbuffer is attached for stencil too: a stencil test
// against a cleared stencil of 0 passes for reference 0 and fails for 1.
TEST_F(Gl2Device, StencilTestUsesTheRenderbuffer)
{
	PipelineDesc desc = UnshadedDesc();
	DepthStencilDesc ds;
	ds.stencil_test = true;
	// Both faces get the same comparison, so the result does not depend on which way round the
	// quad's triangles are wound.
	ds.front.stencil_compare = CompareFunc::kEqual;
	ds.back.stencil_compare = CompareFunc::kEqual;
	desc.depth_stencil_state = ds;
	const Handle<Pipeline> pipeline = rhi_->create_pipeline(desc);
	const Handle<Texture> red = MakeTexture(PixelFormat::kRGBA8, 1, 1, {255, 0, 0, 255});
	const Handle<Texture> target = MakeTexture(PixelFormat::kRGBA8, 2, 2);
	const Handle<Renderbuffer> depth_stencil = rhi_->create_renderbuffer({2, 2});
	RenderPassDesc pass_desc{true, AttachmentLoadOp::kClear, AttachmentStoreOp::kStore, AttachmentLoadOp::kClear,
		AttachmentStoreOp::kStore, AttachmentLoadOp::kClear, AttachmentStoreOp::kStore};
	const Handle<RenderPass> pass = rhi_->create_render_pass(pass_desc);
	const Handle<Buffer> vertices = QuadVertices(), indices = QuadIndices();

	// The pass is begun directly because it needs the renderbuffer as a second attachment, and the
	// viewport is then set by hand. The first draw sets no stencil reference and relies on it
	// being 0.
	rhi_->begin_render_pass(ctx_, {pass, target, depth_stencil, {0, 0, 0, 1}});
	rhi_->set_viewport(ctx_, {0, 0, 2, 2});
	DrawUnshaded(pipeline, red, vertices, indices);
	EXPECT_EQ(ReadPixel(0, 0), kRed);
	rhi_->end_render_pass(ctx_);

	// This pass clears the red of the first one, so black afterwards means that the draw was
	// rejected.
	rhi_->begin_render_pass(ctx_, {pass, target, depth_stencil, {0, 0, 0, 1}});
	rhi_->set_viewport(ctx_, {0, 0, 2, 2});
	BindUnshaded(pipeline, red, vertices, indices);
	rhi_->set_stencil_reference(ctx_, CullMode::kFront, 1);
	rhi_->set_stencil_reference(ctx_, CullMode::kBack, 1);
	rhi_->draw_indexed(ctx_, 6, 0);
	// OpenGL lets every fragment pass the stencil test when there is no stencil buffer, so without
	// the attachment this pixel would be red.
	EXPECT_EQ(ReadPixel(0, 0), kBlack) << "the stencil test had no stencil buffer";
}

} // namespace
} // namespace yrvo::rhi::test
