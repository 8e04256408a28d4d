// The patch atlases: every picture the 2D renderer draws lies, trimmed of its
// transparent border, in one of a few large two-channel textures (palette
// index, opacity), packed with stb_rect_pack and looked up by address.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rhi/rhi.h"

struct patch_t;
struct stbrp_context;
struct stbrp_node;

namespace yrvo::hwr2
{

// The picture's columns of posts without their fully transparent border:
// where its trimmed pixels begin and how large they are (never negative).
rhi::Rect trimmed_patch_dimensions(const patch_t *patch);
// The trimmed picture as rows of (palette index, 255) pairs, transparent
// pixels (0, 0); rows hold the trimmed width rounded up to an even count.
void convert_patch_to_trimmed_rg8_pixels(const patch_t *patch, std::vector<uint8_t> &out);
// The same for a trimmed rectangle already known (the one above).
void convert_patch_to_trimmed_rg8_pixels(const patch_t *patch, const rhi::Rect &trim, std::vector<uint8_t> &out);

class PatchAtlas
{
public:
	struct Entry
	{
		uint32_t x = 0;
		uint32_t y = 0;
		uint32_t w = 0;
		uint32_t h = 0;
		uint32_t trim_x = 0;
		uint32_t trim_y = 0;
		uint32_t orig_w = 0;
		uint32_t orig_h = 0;
		bool operator==(const Entry &) const = default;
	};

	PatchAtlas(rhi::Handle<rhi::Texture> texture, uint32_t size);
	~PatchAtlas();
	PatchAtlas(PatchAtlas &&) noexcept;
	PatchAtlas &operator=(PatchAtlas &&) noexcept;
	PatchAtlas(const PatchAtlas &) = delete;
	PatchAtlas &operator=(const PatchAtlas &) = delete;

	std::optional<Entry> find_patch(const patch_t *patch) const;

	rhi::Handle<rhi::Texture> texture;
	uint32_t size = 0;
	std::unordered_map<const patch_t *, Entry> entries;

private:
	friend class PatchAtlasCache;
	// Held apart: the packer's context points into itself.
	std::unique_ptr<stbrp_context> packer_;
	std::vector<stbrp_node> nodes_;
};

class PatchAtlasCache
{
public:
	PatchAtlasCache(uint32_t atlas_size, uint64_t max_atlases);

	// Queues a picture not yet placed for the next pack.
	void queue_patch(const patch_t *patch);
	// Places every queued picture (older atlases first, new ones as needed)
	// and uploads the pixels of the newly placed ones.
	void pack(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	bool ready_for_lookup() const { return pack_queue.empty(); }

	PatchAtlas *find_patch(const patch_t *patch);
	const PatchAtlas *find_patch(const patch_t *patch) const;

	// More atlases than allowed, or a picture freed during this frame.
	bool need_to_reset() const;
	// Destroys every atlas texture; every picture is packed again when next drawn.
	void reset(rhi::Rhi &rhi);

	std::vector<PatchAtlas> atlases;
	std::unordered_map<const patch_t *, std::size_t> entry_of_patch;
	std::unordered_set<const patch_t *> pack_queue;
	std::unordered_set<const patch_t *> upload_queue;
	uint32_t atlas_size = 0;
	uint64_t max_atlases = 0;

private:
	PatchAtlas &create_atlas(rhi::Rhi &rhi);
	void upload(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);

	// Pictures larger than an atlas: reported once, never queued until the reset.
	std::unordered_set<const patch_t *> oversized_;
};

} // namespace yrvo::hwr2
