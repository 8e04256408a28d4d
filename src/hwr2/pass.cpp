/*
 * Runs presentation work in four phases over one device frame and draws the ImGui interface
 * through them. PassManager::render calls prepass before a graphics context exists, transfer and
 * graphics inside one, and postpass after it has ended. ImguiPass carries its work along in
 * draw_lists_: prepass fills it with buffers and commands, transfer uploads their data and adds
 * the uniform and binding sets, graphics draws, and postpass destroys the buffers and empties the
 * list. The phases therefore depend on running in that order.
 */
#include "hwr2/pass.h"

#include <array>
#include <cstring>

#include <imgui.h>

#include "screen/screen.h"

namespace yrvo::hwr2
{

namespace
{

// Runs its functions in prepass and postpass; transfer and graphics do nothing.
class LambdaPass final : public Pass
{
public:
	// Keeps a reference to the manager, which must outlive this pass; a copied manager shares the
	// pass, and its functions still receive the manager they were inserted into.
	LambdaPass(PassManager &manager, PassManager::PhaseFunction prepass, PassManager::PhaseFunction postpass)
		: manager_(manager), prepass_(std::move(prepass)), postpass_(std::move(postpass))
	{
	}

	void prepass(rhi::Rhi &rhi) override
	{
		// An empty function is allowed and skipped; calling an empty std::function would throw.
		if (prepass_)
			prepass_(manager_, rhi);
	}
	void transfer(rhi::Rhi &, rhi::Rhi::Ctx) override {}
	void graphics(rhi::Rhi &, rhi::Rhi::Ctx) override {}
	void postpass(rhi::Rhi &rhi) override
	{
		if (postpass_)
			postpass_(manager_, rhi);
	}

private:
	PassManager &manager_;
	PassManager::PhaseFunction prepass_;
	PassManager::PhaseFunction postpass_;
};

} // namespace

void PassManager::insert(const std::string &name, std::shared_ptr<Pass> pass)
{
	// The index is taken before push_back, so it is the position the new entry is about to get.
	// Entries are not removed or reordered, which keeps the stored indices valid.
	pass_by_name_.try_emplace(name, passes_.size());
	passes_.push_back({name, std::move(pass), true});
}

void PassManager::insert(const std::string &name, PhaseFunction prepass)
{
	// The nullptr becomes an empty postpass function, which LambdaPass skips.
	insert(name, std::move(prepass), nullptr);
}

void PassManager::insert(const std::string &name, PhaseFunction prepass, PhaseFunction postpass)
{
	insert(name, std::make_shared<LambdaPass>(*this, std::move(prepass), std::move(postpass)));
}

void PassManager::set_pass_enabled(const std::string &name, bool enabled)
{
	if (const auto it = pass_by_name_.find(name); it != pass_by_name_.end())
		passes_[it->second].enabled = enabled;
}

std::shared_ptr<Pass> PassManager::for_name(const std::string &name) const
{
	const auto it = pass_by_name_.find(name);
	// A disabled pass is returned as well; nullptr means that the name was not inserted.
	return it == pass_by_name_.end() ? nullptr : passes_[it->second].pass;
}

void PassManager::prepass(rhi::Rhi &rhi)
{
	// The enabled flag is read anew in each phase, so a prepass function that calls
	// set_pass_enabled on its manager already affects later passes and phases of this frame. It
	// must not insert passes: push_back can move the entries this loop is walking over.
	for (const PassManagerEntry &entry : passes_)
		if (entry.enabled)
			entry.pass->prepass(rhi);
}

void PassManager::transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	for (const PassManagerEntry &entry : passes_)
		if (entry.enabled)
			entry.pass->transfer(rhi, ctx);
}

void PassManager::graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	for (const PassManagerEntry &entry : passes_)
		if (entry.enabled)
			entry.pass->graphics(rhi, ctx);
}

void PassManager::postpass(rhi::Rhi &rhi)
{
	for (const PassManagerEntry &entry : passes_)
		if (entry.enabled)
			entry.pass->postpass(rhi);
}

void PassManager::render(rhi::Rhi &rhi)
{
	// This tests for no entries at all; with entries that are all disabled, an empty graphics
	// context is still begun and ended.
	if (passes_.empty())
		return;
	prepass(rhi);
	// A manager inserted into another one has its phases called directly instead of render, so it
	// shares the outer manager's context and begins none of its own.
	const rhi::Rhi::Ctx ctx = rhi.begin_graphics();
	transfer(rhi, ctx);
	graphics(rhi, ctx);
	rhi.end_graphics(ctx);
	postpass(rhi);
}

std::optional<rhi::Rect> imgui_scissor(const float clip[4], const float display_pos[2], const float scale[2],
	float display_height)
{
	// Moves the clip corners to the display's origin and scales them to pixels, then flips y. With
	// clip {10, 20, 110, 70}, position 0, scale 2 and height 600, the corners are (20, 40) and
	// (220, 140), and the result is {20, 1200 - 140 = 1060, 200, 100}.
	const float min_x = (clip[0] - display_pos[0]) * scale[0];
	const float min_y = (clip[1] - display_pos[1]) * scale[1];
	const float max_x = (clip[2] - display_pos[0]) * scale[0];
	const float max_y = (clip[3] - display_pos[1]) * scale[1];
	// Written as a negated comparison so that NaN coordinates also count as empty.
	if (!(max_x > min_x && max_y > min_y))
		return std::nullopt;
	return rhi::Rect{static_cast<int32_t>(min_x), static_cast<int32_t>(display_height * scale[1] - max_y),
		static_cast<int32_t>(max_x - min_x), static_cast<int32_t>(max_y - min_y)};
}

namespace
{

// The vertex the pipeline reads: the interface's own vertex widened with a
// third position component and the colour as floats.
struct ImguiVertex
{
	float x, y, z;
	float u, v;
	uint32_t packed;
	float r, g, b, a;
};
// 12 bytes of position, 8 of texture coordinates, 4 of packed colour and 16 of float colour. The
// attribute offsets 0, 12 and 24 in the pipeline rely on this layout; the packed colour at 20 is
// not an attribute.
static_assert(sizeof(ImguiVertex) == 40);

ImTextureID TextureId(rhi::Handle<rhi::Texture> texture)
{
	// The generation goes into the upper 32 bits and the id into the lower: generation 2 with id 5
	// gives 0x200000005. This needs a 64-bit uintptr_t, and TextureOf must undo exactly this
	// layout.
	return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture.generation) << 32 | texture.id);
}

rhi::Handle<rhi::Texture> TextureOf(ImTextureID id)
{
	const auto bits = reinterpret_cast<uintptr_t>(id);
	return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

rhi::PipelineDesc ImguiPipelineDesc()
{
	using rhi::BlendFactor;
	rhi::PipelineDesc desc;
	desc.program = rhi::PipelineProgram::kUnshaded;
	desc.vertex_input.buffer_layouts = {{sizeof(ImguiVertex)}};
	desc.vertex_input.attr_layouts = {{rhi::VertexAttributeName::kPosition, 0, 0},
		{rhi::VertexAttributeName::kTexCoord0, 0, 12}, {rhi::VertexAttributeName::kColor, 0, 24}};
	// The grouping and order must match group0 and group1 in transfer, which graphics binds as
	// sets 0 and 1.
	desc.uniform_input.enabled_uniforms = {{rhi::UniformName::kProjection},
		{rhi::UniformName::kModelView, rhi::UniformName::kTexCoord0Transform}};
	desc.sampler_input.enabled_samplers = {rhi::SamplerName::kSampler0};
	// With kAlways the depth comparison rejects nothing, so overlapping widgets are layered by
	// draw order.
	desc.depth_stencil_state = rhi::DepthStencilDesc{true, true, rhi::CompareFunc::kAlways, false, {}, {}};
	desc.blend_state = rhi::BlendDesc{BlendFactor::kSourceAlpha, BlendFactor::kOneMinusSourceAlpha,
		rhi::BlendFunction::kAdd, BlendFactor::kOne, BlendFactor::kOneMinusSourceAlpha, rhi::BlendFunction::kAdd};
	desc.primitive = rhi::PrimitiveType::kTriangles;
	desc.blend_color = {0.f, 0.f, 0.f, 1.f};
	return desc;
}

} // namespace

void ImguiPass::prepass(rhi::Rhi &rhi)
{
	// The pipeline and the font texture are made on the first run and kept in members for later
	// frames.
	if (!pipeline_)
		pipeline_ = rhi.create_pipeline(ImguiPipelineDesc());
	ImGuiIO &io = ImGui::GetIO();
	if (!default_tex_)
	{
		unsigned char *pixels = nullptr;
		int width = 0, height = 0;
		io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
		// Creates the texture without its pixels, because an upload needs the context that
		// transfer receives.
		default_tex_ = rhi.create_texture({rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(width),
			static_cast<uint32_t>(height), rhi::TextureWrapMode::kRepeat, rhi::TextureWrapMode::kRepeat,
			rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
		io.Fonts->SetTexID(TextureId(default_tex_));
	}

	// Render finishes the ImGui frame and builds the draw data, so it must come before
	// GetDrawData. The list pointers stored below belong to ImGui and must stay valid until
	// transfer has read them, so no new ImGui frame may start in between.
	ImGui::Render();
	const ImDrawData *data = ImGui::GetDrawData();
	if (!data || data->CmdListsCount == 0)
		return;
	const float pos[2] = {data->DisplayPos.x, data->DisplayPos.y};
	const float scale[2] = {data->FramebufferScale.x, data->FramebufferScale.y};
	for (int i = 0; i < data->CmdListsCount; i++)
	{
		const ImDrawList *list = data->CmdLists[i];
		DrawList out;
		out.list = list;
		out.vbo = rhi.create_buffer({static_cast<uint32_t>(list->VtxBuffer.Size * sizeof(ImguiVertex)),
			rhi::BufferType::kVertexBuffer, rhi::BufferUsage::kImmutable});
		// Two bytes per index: the size matches the upload in transfer as long as ImDrawIdx is a
		// 16-bit type.
		out.ibo = rhi.create_buffer({static_cast<uint32_t>(list->IdxBuffer.Size * sizeof(uint16_t)),
			rhi::BufferType::kIndexBuffer, rhi::BufferUsage::kImmutable});
		for (const ImDrawCmd &cmd : list->CmdBuffer)
		{
			if (cmd.UserCallback)
			{
				cmd.UserCallback(list, &cmd);
				continue;
			}
			const float clip[4] = {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w};
			// Commands recorded before the font atlas had its texture name none:
			// theirs is the atlas.
			rhi::Handle<rhi::Texture> texture = TextureOf(cmd.GetTexID());
			if (!texture)
				texture = default_tex_;
			// A command with an empty clip area is dropped here. The binding set stays empty until
			// transfer, as creating it needs the context.
			if (const std::optional<rhi::Rect> scissor = imgui_scissor(clip, pos, scale, data->DisplaySize.y))
				out.cmds.push_back({texture, cmd.ElemCount, cmd.IdxOffset, *scissor, {}});
		}
		draw_lists_.push_back(std::move(out));
	}
}

void ImguiPass::transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	ImGuiIO &io = ImGui::GetIO();
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	// Refreshes the whole atlas in each transfer, even when there are no lists to draw; the four
	// bytes per texel match kRGBA8.
	rhi.update_texture(ctx, default_tex_, {0, 0, width, height}, rhi::PixelFormat::kRGBA8,
		std::as_bytes(std::span<const unsigned char>(pixels, static_cast<std::size_t>(width) * height * 4)));

	const float w = static_cast<float>(vid.width), h = static_cast<float>(vid.height);
	// The braces list columns. Together with the y flip in modelview this maps window pixels with
	// a top-left origin to clip space: on 800 x 600, (0, 0) becomes (-1, 1) and (800, 600) becomes
	// (1, -1).
	const glm::mat4 projection = {{2.f / w, 0, 0, 0}, {0, 2.f / h, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}};
	const glm::mat4 modelview = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
	const std::array<rhi::UniformVariant, 1> group0 = {projection};
	const std::array<rhi::UniformVariant, 2> group1 = {modelview, glm::mat3(1.f)};

	std::vector<ImguiVertex> vertices;
	for (DrawList &out : draw_lists_)
	{
		// One scratch vector serves all the lists; clear keeps its capacity.
		vertices.clear();
		for (const ImDrawVert &v : out.list->VtxBuffer)
		{
			// Extracts one byte of the packed colour and scales it to 0..1, so 128 becomes about
			// 0.502.
			const auto channel = [&](int shift) { return static_cast<float>((v.col >> shift) & 0xFF) / 255.f; };
			vertices.push_back({v.pos.x, v.pos.y, 0, v.uv.x, v.uv.y, v.col, channel(IM_COL32_R_SHIFT),
				channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT)});
		}
		rhi.update_buffer(ctx, out.vbo, 0, std::as_bytes(std::span<const ImguiVertex>(vertices)));
		rhi.update_buffer(ctx, out.ibo, 0,
			std::as_bytes(std::span<const ImDrawIdx>(out.list->IdxBuffer.Data, out.list->IdxBuffer.Size)));
		out.us_1 = rhi.create_uniform_set(ctx, {group0});
		out.us_2 = rhi.create_uniform_set(ctx, {group1});
		const rhi::VertexAttributeBufferBinding vertex_binding{0, out.vbo};
		for (DrawCmd &cmd : out.cmds)
		{
			const rhi::SamplerTextureBinding sampler{rhi::SamplerName::kSampler0, cmd.tex};
			// Each command gets its own set because textures can differ within a list, while the
			// vertex buffer is the same.
			cmd.binding_set = rhi.create_binding_set(ctx, pipeline_, {{&vertex_binding, 1}, {&sampler, 1}});
		}
	}
}

void ImguiPass::graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	rhi.begin_default_render_pass(ctx, false);
	rhi.bind_pipeline(ctx, pipeline_);
	for (const DrawList &out : draw_lists_)
	{
		rhi.bind_uniform_set(ctx, 0, out.us_1);
		rhi.bind_uniform_set(ctx, 1, out.us_2);
		for (const DrawCmd &cmd : out.cmds)
		{
			rhi.bind_binding_set(ctx, cmd.binding_set);
			rhi.bind_index_buffer(ctx, out.ibo);
			// Set for each draw, as the previous command's rectangle would otherwise still apply.
			rhi.set_scissor(ctx, cmd.clip);
			// The offset counts indices, not bytes, within the list's shared index buffer: 6
			// starts at its third triangle.
			rhi.draw_indexed(ctx, cmd.elems, cmd.index_offset);
		}
	}
	rhi.end_render_pass(ctx);
}

void ImguiPass::postpass(rhi::Rhi &rhi)
{
	for (const DrawList &out : draw_lists_)
	{
		rhi.destroy_buffer(out.vbo);
		rhi.destroy_buffer(out.ibo);
	}
	// prepass appends to this vector, so leftovers would be drawn again next frame with destroyed
	// buffers and outdated ImGui pointers.
	draw_lists_.clear();
}

} // namespace yrvo::hwr2
