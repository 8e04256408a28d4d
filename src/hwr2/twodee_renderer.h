// The 2D renderer: turns the frame's 2D batch into indexed draws of the
// "unshadedpaletted" program, pictures from the patch atlases, neighbouring
// commands that share pipeline, texture and colormap merged into one draw.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "hwr2/patch_atlas.h"
#include "hwr2/resource_management.h"
#include "hwr2/twodee.h"
#include "rhi/rhi.h"

namespace yrvo::hwr2
{

struct TwodeePipelineKey
{
	Draw2dBlend blend = Draw2dBlend::kAlpha;
	bool lines = false;
	bool operator==(const TwodeePipelineKey &) const = default;
};

struct TwodeePipelineKeyHash
{
	std::size_t operator()(const TwodeePipelineKey &key) const
	{
		return static_cast<std::size_t>(key.blend) * 2 + (key.lines ? 1 : 0);
	}
};

// A flat's texture, by the flat's lump.
struct MergedTwodeeCommandFlatTexture
{
	uint32_t lumpnum = 0;
	bool operator==(const MergedTwodeeCommandFlatTexture &) const = default;
};

using MergedTwodeeTexture = std::variant<rhi::Handle<rhi::Texture>, MergedTwodeeCommandFlatTexture>;

// One draw: a run of indices sharing pipeline, texture and colormap.
struct MergedTwodeeCommand
{
	TwodeePipelineKey pkey;
	rhi::Handle<rhi::BindingSet> binding_set;
	std::optional<MergedTwodeeTexture> texture;
	const uint8_t *colormap = nullptr;
	uint32_t index_offset = 0;
	uint32_t elements = 0;
};

struct MergedTwodeeCommandList
{
	rhi::Handle<rhi::Buffer> vbo;
	uint32_t vbo_size = 0;
	rhi::Handle<rhi::Buffer> ibo;
	uint32_t ibo_size = 0;
	std::vector<MergedTwodeeCommand> cmds;
};

// Buffers grow in these steps and never shrink.
inline constexpr uint32_t kTwodeeVertexBufferStep = 32768;
inline constexpr uint32_t kTwodeeIndexBufferStep = 4096;

class TwodeeRenderer
{
public:
	TwodeeRenderer(PaletteManager &palette_manager, FlatTextureManager &flat_manager,
		PatchAtlasCache &patch_atlas_cache);
	TwodeeRenderer(TwodeeRenderer &&) noexcept = default;
	TwodeeRenderer(const TwodeeRenderer &) = delete;
	TwodeeRenderer &operator=(const TwodeeRenderer &) = delete;

	// The twelve pipelines and the blank texture; run by the first flush.
	void initialize(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	// Draws the batch into the render pass open now and empties it.
	void flush(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, Twodee &twodee);
	// Places the picture quad's vertices and texture coordinates over its
	// atlas rectangle, honouring trim, mirroring and clip rectangle.
	void rewrite_patch_quad_vertices(Draw2dList &list, const Draw2dPatchQuad &quad) const;

	struct PooledBuffer
	{
		rhi::Handle<rhi::Buffer> buffer;
		uint32_t capacity = 0;
	};
	const std::vector<PooledBuffer> &vertex_buffers() const { return vbuffers_; }
	const std::vector<PooledBuffer> &index_buffers() const { return ibuffers_; }
	rhi::Handle<rhi::Texture> blank_texture() const { return blank_texture_; }
	rhi::Handle<rhi::Pipeline> pipeline(TwodeePipelineKey key) const;
	// The draws the last flush made, in order (kept for inspection until the next flush).
	uint32_t last_draw_count() const { return last_draw_count_; }

private:
	void merge_list(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, std::size_t index, Draw2dList &list);
	void bind_list(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const Draw2dList &list, MergedTwodeeCommandList &merged);
	rhi::Handle<rhi::Texture> sampler0(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const MergedTwodeeCommand &cmd);
	const PatchAtlas::Entry *placed_entry(const patch_t *patch, const PatchAtlas **atlas) const;

	bool initialized_ = false;
	PaletteManager *palette_manager_;
	FlatTextureManager *flat_manager_;
	PatchAtlasCache *patch_atlas_cache_;
	std::vector<MergedTwodeeCommandList> merged_lists_;
	std::vector<PooledBuffer> vbuffers_;
	std::vector<PooledBuffer> ibuffers_;
	rhi::Handle<rhi::Texture> blank_texture_;
	std::unordered_map<TwodeePipelineKey, rhi::Handle<rhi::Pipeline>, TwodeePipelineKeyHash> pipelines_;
	uint32_t last_draw_count_ = 0;
};

} // namespace yrvo::hwr2
