/*
 * Draws a batch in stages that flush runs in a fixed order. It first queues the pictures and makes
 * the colormap textures, then packs the atlases. merge_list then sizes the buffers, rewrites
 * picture vertices to their atlas places and joins neighbouring commands into draws. bind_list
 * uploads the result and makes the binding sets, and flush records the draws and empties the
 * batch. One index ties a 2D list to its merged list and its slot in both buffer pools, so the
 * lists must be handled in order from 0.
 */
#include "hwr2/twodee_renderer.h"

#include <algorithm>
#include <array>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "screen/screen.h"

namespace yrvo::hwr2
{

namespace
{

using rhi::BlendFactor;
using rhi::BlendFunction;

// Bounds both the pipelines initialize creates and the blends KeyOf lets through. The two must
// agree, because pipelines_.at() throws for a key that was never created.
constexpr int32_t kBlendModes = 6;

// The blend of each Draw2dBlend, alpha for any other value.
rhi::BlendDesc BlendFor(Draw2dBlend blend)
{
	// Each result gives source factor, destination factor and function for colour, then the same
	// three for alpha. With kOne and kOMSA, a source alpha of 0.5 over an opaque target gives 0.5
	// + 1 * 0.5 = 1, so the target stays opaque.
	constexpr BlendFactor kSA = BlendFactor::kSourceAlpha, kOMSA = BlendFactor::kOneMinusSourceAlpha,
						  kOne = BlendFactor::kOne, kZero = BlendFactor::kZero;
	switch (blend)
	{
	case Draw2dBlend::kMultiply:
		return {BlendFactor::kDest, kZero, BlendFunction::kAdd, BlendFactor::kDestAlpha, kZero, BlendFunction::kAdd};
	case Draw2dBlend::kAdditive: return {kSA, kOne, BlendFunction::kAdd, kOne, kOMSA, BlendFunction::kAdd};
	case Draw2dBlend::kSubtractive: return {kSA, kOne, BlendFunction::kSubtract, kOne, kOMSA, BlendFunction::kAdd};
	case Draw2dBlend::kReverseSubtractive:
		return {kSA, kOne, BlendFunction::kReverseSubtract, kOne, kOMSA, BlendFunction::kAdd};
	// Source minus destination: a white source over 0.3 leaves 1 - 0.3 = 0.7. The source's alpha
	// plays no part in the colour.
	case Draw2dBlend::kInvert:
		return {kOne, kOne, BlendFunction::kSubtract, kZero, BlendFactor::kDestAlpha, BlendFunction::kAdd};
	default: return {kSA, kOMSA, BlendFunction::kAdd, kOne, kOMSA, BlendFunction::kAdd};
	}
}

// Describes the pipeline for one key; only the primitive and the blend differ between keys. The
// rest is a contract with bind_list and flush, which must supply the same vertex layout, uniforms
// and samplers.
rhi::PipelineDesc PipelineFor(TwodeePipelineKey key)
{
	using rhi::UniformName;
	rhi::PipelineDesc desc;
	desc.program = rhi::PipelineProgram::kUnshadedPaletted;
	desc.vertex_input.buffer_layouts = {{sizeof(TwodeeVertex)}};
	// Offsets are bytes into TwodeeVertex: position at 0, texture coordinates at 12, colour at 20.
	// A change to that struct's layout has to be repeated here.
	desc.vertex_input.attr_layouts = {{rhi::VertexAttributeName::kPosition, 0, 0},
		{rhi::VertexAttributeName::kTexCoord0, 0, 12}, {rhi::VertexAttributeName::kColor, 0, 20}};
	// Two uniform groups, matching group0 and group1 in flush in both number and order.
	desc.uniform_input.enabled_uniforms = {{UniformName::kProjection},
		{UniformName::kModelView, UniformName::kTexCoord0Transform, UniformName::kSampler0IsIndexedAlpha}};
	desc.sampler_input.enabled_samplers = {rhi::SamplerName::kSampler0, rhi::SamplerName::kSampler1,
		rhi::SamplerName::kSampler2};
	desc.primitive = key.lines ? rhi::PrimitiveType::kLines : rhi::PrimitiveType::kTriangles;
	// With culling off, mirrored or reversed geometry cannot vanish because of its winding.
	desc.cull = rhi::CullMode::kNone;
	desc.winding = rhi::FaceWinding::kCounterClockwise;
	desc.blend_color = {0.f, 0.f, 0.f, 1.f};
	desc.blend_state = BlendFor(key.blend);
	return desc;
}

// The key a command draws with; a blend value out of range draws as alpha.
TwodeePipelineKey KeyOf(const Draw2dCommand &cmd)
{
	const Draw2dBlend blend = get_blend_mode(cmd);
	const bool known = static_cast<int32_t>(blend) >= 0 && static_cast<int32_t>(blend) < kBlendModes;
	return {known ? blend : Draw2dBlend::kAlpha, is_draw_lines(cmd)};
}

// At least one step even for no bytes, so an empty list still gets a real buffer. With a step of
// 32768, 0 bytes give 32768 and 40000 give 65536.
uint32_t RoundUpToStep(std::size_t bytes, uint32_t step)
{
	const std::size_t steps = std::max<std::size_t>(1, (bytes + step - 1) / step);
	return static_cast<uint32_t>(steps * step);
}

// Makes sure pool[i] exists and holds at least size bytes.
rhi::Handle<rhi::Buffer> PooledBufferOfSize(rhi::Rhi &rhi, std::vector<TwodeeRenderer::PooledBuffer> &pool,
	std::size_t i, uint32_t size, rhi::BufferType type, uint32_t &capacity)
{
	// Appends a single slot, so i may be at most pool.size(). flush keeps to this by merging lists
	// 0, 1, 2 and so on.
	if (i >= pool.size())
		pool.push_back({rhi.create_buffer({size, type, rhi::BufferUsage::kDynamic}), size});
	else if (pool[i].capacity < size)
	{
		// A buffer that is too small is replaced, not resized; its old contents are lost, which is
		// fine as bind_list uploads the whole list afterwards.
		rhi.destroy_buffer(pool[i].buffer);
		pool[i] = {rhi.create_buffer({size, type, rhi::BufferUsage::kDynamic}), size};
	}
	capacity = pool[i].capacity;
	return pool[i].buffer;
}

// A placed picture along one axis: its span in the atlas in texture
// coordinates, and its trimmed span as fractions of the whole picture.
struct AxisSpan
{
	float a0, a1;
	float t0, t1;
};

struct PictureSpans
{
	AxisSpan x, y;
};

// The spans of a placed picture with pixels; none for an unplaced or empty one.
std::optional<PictureSpans> SpansOf(const PatchAtlas *atlas, const PatchAtlas::Entry *entry)
{
	// The whole-picture sizes are divisors below, so zeroes must stop here. The atlas is read only
	// past this test, since placed_entry sets it only along with an entry.
	if (!entry || entry->w == 0 || entry->h == 0 || entry->orig_w == 0 || entry->orig_h == 0)
		return std::nullopt;
	const float size = static_cast<float>(atlas->size);
	const auto fraction = [](uint32_t part, uint32_t whole) {
		return static_cast<float>(part) / static_cast<float>(whole);
	};
	// Both axes divide by the same size, as an atlas is square. For a picture 64 wide, trimmed to
	// 48 from column 8 and placed at x 256 in a 1024 atlas, x gets a0 = 0.25, a1 = 0.296875, t0 =
	// 0.125 and t1 = 0.875.
	return PictureSpans{
		{entry->x / size, (entry->x + entry->w) / size, fraction(entry->trim_x, entry->orig_w),
			fraction(entry->trim_x + entry->w, entry->orig_w)},
		{entry->y / size, (entry->y + entry->h) / size, fraction(entry->trim_y, entry->orig_h),
			fraction(entry->trim_y + entry->h, entry->orig_h)},
	};
}

// One axis of a picture quad's destination and clip.
struct Axis
{
	float d0, d1;       // destination rectangle
	bool clip;          // clamp into [c_min, c_max]
	float c_min, c_max; // clip bounds
	bool mirrored;
};

// u0 belongs to v0 and u1 to v1. On a mirrored axis u0 is the larger, while the vertices still run
// from low to high.
struct AxisOut
{
	float v0, v1; // vertex coordinates
	float u0, u1; // texture coordinates
};

float ClampClip(float value, float lo, float hi)
{
	if (value > hi)
		value = hi;
	if (value < lo)
		value = lo; // the minimum wins when both hold
	return value;
}

// The fraction of a span a clip cuts off. An uncut span (most quads) skips
// the division: its quotient would be a zero of either sign, which gives the
// same texture coordinate as this zero.
float CutFraction(float cut, float span)
{
	return cut != 0 && span != 0 ? cut / span : 0;
}

// Fits one axis of a quad to the trimmed picture, then cuts it at the clip and moves the texture
// coordinates by the same share. For a destination of 0 to 100, t0 = 0.1, t1 = 0.7, mirrored and
// clipped to 45..100: p0 = 30, p1 = 90, x0 = 45, x1 = 90, q0 = 15 / 60 = 0.25, so s0 = 0.75 and s1
// = 0.
inline AxisOut RewriteAxis(const Axis &a, const AxisSpan &s)
{
	const float d = a.d1 - a.d0;
	// Unclipped, unmirrored and in order (most HUD quads): the trimmed span
	// whole, the same values the full rewrite gives without its clamps.
	if (!a.clip && !a.mirrored && d >= 0)
		return {a.d0 + s.t0 * d, a.d1 - (1 - s.t1) * d, s.a0, s.a0 + (s.a1 - s.a0)};
	// Mirroring swaps the trimmed margins: the space cut from the picture's right now lies at the
	// left of the destination.
	const float p0 = a.mirrored ? a.d0 + (1 - s.t1) * d : a.d0 + s.t0 * d;
	const float p1 = a.mirrored ? a.d1 - s.t0 * d : a.d1 - (1 - s.t1) * d;
	// The clip is applied to the untrimmed destination; the min and max below combine it with the
	// trimmed span.
	const float c0 = a.clip ? ClampClip(a.d0, a.c_min, a.c_max) : a.d0;
	const float c1 = a.clip ? ClampClip(a.d1, a.c_min, a.c_max) : a.d1;
	// Taking x1 first and holding x0 to it keeps x0 <= x1. A clip that misses the picture, or a
	// destination whose end lies before its start, thus gives zero width and not an inside-out
	// quad. With p0 = 10, p1 = 90 and a clip of 200..300, both become 90.
	const float x1 = std::min(p1, c1);
	const float x0 = std::min(x1, std::max(p0, c0));
	// A zero-wide span draws nothing; no fraction of it is taken.
	const float span = p1 - p0;
	const float q0 = CutFraction(x0 - p0, span);
	const float q1 = CutFraction(p1 - x1, span);
	// Mirrored, the left edge reads from the far end of the atlas span, so cuts count down from 1
	// on the left and up from 0 on the right. The limits stop a cut longer than the span from
	// reaching past its opposite end into a neighbouring picture.
	const float s0 = a.mirrored ? std::max(1 - q0, 0.f) : std::min(q0, 1.f);
	const float s1 = a.mirrored ? std::min(q1, 1.f) : std::max(1 - q1, 0.f);
	return {x0, x1, s.a0 + s0 * (s.a1 - s.a0), s.a0 + s1 * (s.a1 - s.a0)};
}

// Rewrites the quad for its picture's spans, or shrinks it to nothing when
// the picture has none.
inline void RewriteQuad(Draw2dList &list, const Draw2dPatchQuad &quad, const std::optional<PictureSpans> &spans)
{
	// A quad whose four vertices don't all lie in the list is left alone.
	if (quad.first_vertex + 4 > list.vertices.size())
		return;
	TwodeeVertex *v = &list.vertices[quad.first_vertex];
	// An unplaced or empty picture draws nothing: its quad shrinks to a point.
	if (!spans)
	{
		// The quad's indices stay in the list and merge_list still counts them, so the offsets of
		// later draws remain right.
		for (int i = 0; i < 4; i++)
			v[i].x = quad.xmin, v[i].y = quad.ymin, v[i].u = 0, v[i].v = 0;
		return;
	}
	const AxisOut x = RewriteAxis({quad.xmin, quad.xmax, quad.clip, quad.clip_left, quad.clip_right, quad.flip},
		spans->x);
	const AxisOut y = RewriteAxis({quad.ymin, quad.ymax, quad.clip, quad.clip_top, quad.clip_bottom, quad.vflip},
		spans->y);
	// Corners go round from (xmin, ymin) through (xmax, ymin) and (xmax, ymax) to (xmin, ymax).
	// The list's indices rely on this order. Only position and texture coordinates are written;
	// colour is kept.
	v[0].x = x.v0, v[0].y = y.v0, v[0].u = x.u0, v[0].v = y.u0;
	v[1].x = x.v1, v[1].y = y.v0, v[1].u = x.u1, v[1].v = y.u0;
	v[2].x = x.v1, v[2].y = y.v1, v[2].u = x.u1, v[2].v = y.u1;
	v[3].x = x.v0, v[3].y = y.v1, v[3].u = x.u0, v[3].v = y.u1;
}

} // namespace

// Keeps plain pointers to the three managers, so they must outlive the renderer. GPU objects wait
// for the first flush.
TwodeeRenderer::TwodeeRenderer(PaletteManager &palette_manager, FlatTextureManager &flat_manager,
	PatchAtlasCache &patch_atlas_cache)
	: palette_manager_(&palette_manager), flat_manager_(&flat_manager), patch_atlas_cache_(&patch_atlas_cache)
{
}

// Gives a null handle before initialize has run or for a key it did not create, where the map's
// at() would throw.
rhi::Handle<rhi::Pipeline> TwodeeRenderer::pipeline(TwodeePipelineKey key) const
{
	const auto it = pipelines_.find(key);
	return it == pipelines_.end() ? rhi::Handle<rhi::Pipeline>{} : it->second;
}

void TwodeeRenderer::initialize(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	for (bool lines : {false, true})
		for (int32_t blend = 0; blend < kBlendModes; blend++)
		{
			const TwodeePipelineKey key{static_cast<Draw2dBlend>(blend), lines};
			pipelines_[key] = rhi.create_pipeline(PipelineFor(key));
		}
	// Stands in wherever a command has no texture, as the pipelines always expect a sampler 0.
	// Both texels are equal, so any texture coordinate reads the same value.
	blank_texture_ = rhi.create_texture({rhi::PixelFormat::kRG8, 2, 1, rhi::TextureWrapMode::kClamp,
		rhi::TextureWrapMode::kClamp, rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
	const std::array<uint8_t, 4> blank = {0, 255, 0, 255};
	rhi.update_texture(ctx, blank_texture_, {0, 0, 2, 1}, rhi::PixelFormat::kRG8,
		std::as_bytes(std::span<const uint8_t>(blank)));
	initialized_ = true;
}

// Finds where a picture lies in the atlases. The entry and *atlas come as a pair: on failure the
// result is null and *atlas is left untouched, so callers start it at null.
const PatchAtlas::Entry *TwodeeRenderer::placed_entry(const patch_t *patch, const PatchAtlas **atlas) const
{
	const PatchAtlas *found = patch ? patch_atlas_cache_->find_patch(patch) : nullptr;
	if (!found)
		return nullptr;
	const auto it = found->entries.find(patch);
	if (it == found->entries.end())
		return nullptr;
	*atlas = found;
	return &it->second;
}

// Looks the picture up for this one quad; merge_list does the same work but keeps the spans for a
// whole run. Here a quad with no picture shrinks to a point, whereas merge_list leaves such a quad
// as it is.
void TwodeeRenderer::rewrite_patch_quad_vertices(Draw2dList &list, const Draw2dPatchQuad &quad) const
{
	const PatchAtlas *atlas = nullptr;
	const PatchAtlas::Entry *entry = placed_entry(quad.patch, &atlas);
	RewriteQuad(list, quad, SpansOf(atlas, entry));
}

// Builds the draws of one list and rewrites its picture vertices in place. The atlases must be
// packed before this, since a picture without a place is shrunk to nothing.
void TwodeeRenderer::merge_list(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, std::size_t index, Draw2dList &list)
{
	MergedTwodeeCommandList merged;
	const uint32_t vertex_bytes = RoundUpToStep(list.vertices.size() * sizeof(TwodeeVertex), kTwodeeVertexBufferStep);
	const uint32_t index_bytes = RoundUpToStep(list.indices.size() * sizeof(uint16_t), kTwodeeIndexBufferStep);
	merged.vbo = PooledBufferOfSize(rhi, vbuffers_, index, vertex_bytes, rhi::BufferType::kVertexBuffer,
		merged.vbo_size);
	merged.ibo = PooledBufferOfSize(rhi, ibuffers_, index, index_bytes, rhi::BufferType::kIndexBuffer, merged.ibo_size);

	// Seeds the list so that back() is valid in the loop. If the first command has a texture or
	// colormap, a second draw starts at offset 0 and this one keeps zero elements, which flush
	// skips.
	if (!list.cmds.empty())
		merged.cmds.push_back({KeyOf(list.cmds.front()), {}, std::nullopt, nullptr, 0, 0});
	// HUD pictures come in runs: a picture's place is asked once per run, and
	// within a run only the key and the colormap can change.
	const patch_t *run_patch = nullptr;
	std::optional<MergedTwodeeTexture> texture;
	std::optional<PictureSpans> spans;
	for (const Draw2dCommand &cmd : list.cmds)
	{
		const auto *quad = std::get_if<Draw2dPatchQuad>(&cmd);
		// A repeated picture has the texture already compared for the quad before it, so the
		// comparison below can be left out. Quads without a picture always count as new, because a
		// null run_patch also follows a vertices command.
		const bool new_texture = !quad || !quad->patch || quad->patch != run_patch;
		const uint8_t *colormap = quad ? quad->colormap : nullptr;
		if (quad && new_texture)
		{
			const PatchAtlas *atlas = nullptr;
			const PatchAtlas::Entry *entry = placed_entry(quad->patch, &atlas);
			texture = entry ? std::optional<MergedTwodeeTexture>(atlas->texture) : std::nullopt;
			spans = SpansOf(atlas, entry);
		}
		else if (!quad)
		{
			const int32_t flat = std::get<Draw2dVertices>(cmd).flat_lumpnum;
			texture = flat >= 0 ? std::optional<MergedTwodeeTexture>(MergedTwodeeCommandFlatTexture{uint32_t(flat)})
								: std::nullopt;
		}
		run_patch = quad ? quad->patch : nullptr;
		const TwodeePipelineKey key = KeyOf(cmd);
		MergedTwodeeCommand &last = merged.cmds.back();
		// Only the latest draw is a candidate for merging: joining an earlier one would change the
		// painting order. For A, A, B, A with different textures the result is three draws, not
		// two.
		if (key != last.pkey || colormap != last.colormap || (new_texture && texture != last.texture))
		{
			if (texture && std::holds_alternative<MergedTwodeeCommandFlatTexture>(*texture))
				flat_manager_->find_or_create_indexed(rhi, ctx,
					std::get<MergedTwodeeCommandFlatTexture>(*texture).lumpnum);
			merged.cmds.push_back({key, {}, texture, colormap, last.index_offset + last.elements, 0});
		}
		merged.cmds.back().elements += static_cast<uint32_t>(elements(cmd));
		// A quad with no picture keeps the vertices it came with and is drawn with the blank
		// texture.
		if (quad && quad->patch)
			RewriteQuad(list, *quad, spans);
	}
	merged_lists_.push_back(std::move(merged));
}

// Picks the texture for a draw's sampler 0. It falls back to the blank one so that a binding set
// can be made even for a flat without a texture; flush then leaves that draw out.
rhi::Handle<rhi::Texture> TwodeeRenderer::sampler0(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const MergedTwodeeCommand &cmd)
{
	if (!cmd.texture)
		return blank_texture_;
	if (const auto *flat = std::get_if<MergedTwodeeCommandFlatTexture>(&*cmd.texture))
	{
		const rhi::Handle<rhi::Texture> texture = flat_manager_->find_or_create_indexed(rhi, ctx, flat->lumpnum);
		return texture ? texture : blank_texture_;
	}
	return std::get<rhi::Handle<rhi::Texture>>(*cmd.texture);
}

void TwodeeRenderer::bind_list(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const Draw2dList &list,
	MergedTwodeeCommandList &merged)
{
	// The upload must follow merge_list, which both sized these buffers and moved the picture
	// vertices to their final places.
	rhi.update_buffer(ctx, merged.vbo, 0, std::as_bytes(std::span<const TwodeeVertex>(list.vertices)));
	rhi.update_buffer(ctx, merged.ibo, 0, std::as_bytes(std::span<const uint16_t>(list.indices)));
	const rhi::VertexAttributeBufferBinding vertex_binding{0, merged.vbo};
	for (MergedTwodeeCommand &cmd : merged.cmds)
	{
		const rhi::Handle<rhi::Texture> colormap = cmd.colormap
			? palette_manager_->find_or_create_colormap(rhi, ctx, cmd.colormap)
			: palette_manager_->default_colormap();
		const std::array<rhi::SamplerTextureBinding, 3> samplers = {{
			{rhi::SamplerName::kSampler0, sampler0(rhi, ctx, cmd)},
			{rhi::SamplerName::kSampler1, palette_manager_->palette()},
			{rhi::SamplerName::kSampler2, colormap},
		}};
		// Made against the same pipeline that flush binds for this draw. The samplers match the
		// three that PipelineFor enables.
		cmd.binding_set = rhi.create_binding_set(ctx, pipelines_.at(cmd.pkey), {{&vertex_binding, 1}, samplers});
	}
}

void TwodeeRenderer::flush(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, Twodee &twodee)
{
	if (!initialized_)
		initialize(rhi, ctx);

	// Gather: every picture placed and every translation's texture made
	// first, each asked for once per run of equal ones.
	const patch_t *last_patch = nullptr;
	const uint8_t *last_colormap = nullptr;
	for (const Draw2dList &list : twodee.lists)
		for (const Draw2dCommand &cmd : list.cmds)
			if (const auto *quad = std::get_if<Draw2dPatchQuad>(&cmd))
			{
				if (quad->patch && quad->patch != last_patch)
					patch_atlas_cache_->queue_patch(quad->patch);
				if (quad->colormap && quad->colormap != last_colormap)
					palette_manager_->find_or_create_colormap(rhi, ctx, quad->colormap);
				// Remembered even when null, so a quad without a picture ends a run and the next
				// picture is queued again.
				last_patch = quad->patch;
				last_colormap = quad->colormap;
			}
	// Has to come before merging, which looks up each picture's place and texture.
	patch_atlas_cache_->pack(rhi, ctx);

	merged_lists_.clear();
	for (std::size_t i = 0; i < twodee.lists.size(); i++)
		merge_list(rhi, ctx, i, twodee.lists[i]);
	for (std::size_t i = 0; i < twodee.lists.size() && i < merged_lists_.size(); i++)
		bind_list(rhi, ctx, twodee.lists[i], merged_lists_[i]);

	const float w = static_cast<float>(vid.width), h = static_cast<float>(vid.height);
	// Maps pixels, with y pointing down, to clip space, with y pointing up. At 320 x 200, (0, 0)
	// goes to (-1, 1), (160, 100) to (0, 0) and (320, 200) to (1, -1). glm indexes the column
	// first, so [3] holds the translation.
	glm::mat4 projection(0.f);
	projection[0][0] = 2.f / w;
	projection[1][1] = -2.f / h;
	projection[2][2] = 1.f;
	projection[3][0] = -1.f;
	projection[3][1] = 1.f;
	projection[3][3] = 1.f;
	const std::array<rhi::UniformVariant, 1> group0 = {projection};
	const std::array<rhi::UniformVariant, 3> group1 = {glm::mat4(1.f), glm::mat3(1.f), int32_t{1}};
	const rhi::Handle<rhi::UniformSet> set0 = rhi.create_uniform_set(ctx, {group0});
	const rhi::Handle<rhi::UniformSet> set1 = rhi.create_uniform_set(ctx, {group1});

	last_draw_count_ = 0;
	for (const MergedTwodeeCommandList &merged : merged_lists_)
		for (const MergedTwodeeCommand &cmd : merged.cmds)
		{
			// Covers the seed draw that merge_list leaves empty when the first command starts a
			// draw of its own.
			if (cmd.elements == 0)
				continue;
			// A flat that gave no texture draws nothing.
			const auto *flat = cmd.texture ? std::get_if<MergedTwodeeCommandFlatTexture>(&*cmd.texture) : nullptr;
			if (flat && !flat_manager_->find_or_create_indexed(rhi, ctx, flat->lumpnum))
				continue;
			rhi.bind_pipeline(ctx, pipelines_.at(cmd.pkey));
			rhi.set_viewport(ctx, {0, 0, vid.width, vid.height});
			rhi.bind_uniform_set(ctx, 0, set0);
			rhi.bind_uniform_set(ctx, 1, set1);
			rhi.bind_binding_set(ctx, cmd.binding_set);
			rhi.bind_index_buffer(ctx, merged.ibo);
			rhi.draw_indexed(ctx, cmd.elements, cmd.index_offset);
			last_draw_count_++;
		}

	merged_lists_.clear();
	twodee.clear();
	// Comes after the draws, whose binding sets refer to atlas textures and whose vertices refer
	// to places in them.
	if (patch_atlas_cache_->need_to_reset())
		patch_atlas_cache_->reset(rhi);
}

} // namespace yrvo::hwr2
