/*
 * Packs queued pictures into shared atlas textures and finds them again by address. queue_patch
 * collects pictures; pack measures their trimmed areas, gives each one that fits a place and calls
 * upload, which converts the posts to texels. After that, the cache's find_patch yields the atlas,
 * and the atlas's own find_patch the position inside it. entry_of_patch stores indices into
 * atlases, so reset clears both together.
 */
#include "hwr2/patch_atlas.h"

#include <algorithm>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "console/console.h"
#include "resources/r_patch.h"

namespace yrvo::hwr2
{

namespace
{

constexpr uint8_t kColumnEnd = 0xFF;

// Calls visit(column, top row, length, pixels) for every post of the picture.
template <class Visit>
void ForEachPost(const patch_t *patch, Visit &&visit)
{
	// A post is a top byte, a length byte, an unread byte, the pixels and another unread byte.
	// With length 5 the pixels lie at offsets 3 to 7 and the next post starts at 9.
	for (int32_t x = 0; x < patch->width; x++)
	{
		const uint8_t *post = patch->columns + patch->columnofs[x];
		// Starting at -1 makes a column's first top byte absolute, even 0. Later bytes can reach
		// rows beyond 254: top 200 followed by byte 100 gives 300.
		int32_t top = -1;
		while (post[0] != kColumnEnd)
		{
			// A top byte not past the previous post's top continues from it.
			top = post[0] <= top ? top + post[0] : post[0];
			visit(x, top, post[1], post + 3);
			post += 4 + post[1];
		}
	}
}

rhi::TextureDesc AtlasTextureDesc(uint32_t size)
{
	// Nearest filtering is needed because the texels are palette indices: a blend of indices 10
	// and 20 would be 15, an unrelated colour.
	return {rhi::PixelFormat::kRG8, size, size, rhi::TextureWrapMode::kClamp, rhi::TextureWrapMode::kClamp,
		rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest};
}

} // namespace

rhi::Rect trimmed_patch_dimensions(const patch_t *patch)
{
	const int32_t width = std::max<int32_t>(patch->width, 0);
	// The bounds start inverted, so that a picture without posts ends up empty: 64 x 32 gives {64,
	// 32, 0, 0}. Posts at column 2, rows 3 to 6, and column 5, rows 6 to 10, give {2, 3, 4, 8}.
	int32_t left = width, right = -1;
	int32_t top = std::max<int32_t>(patch->height, 0), bottom = 0;
	int32_t last_column = -1;
	ForEachPost(patch, [&](int32_t x, int32_t row, int32_t length, const uint8_t *) {
		// Tops do not decrease within a column, so its first post is the highest. The bottom has
		// to be checked for each post, since an earlier one may reach further down.
		if (x != last_column)
			top = std::min(top, row); // the column's first post
		last_column = x;
		left = std::min(left, x);
		right = x;
		bottom = std::max(bottom, row + length);
	});
	return {left, top, std::max(right + 1, left) - left, std::max(bottom, top) - top};
}

void convert_patch_to_trimmed_rg8_pixels(const patch_t *patch, std::vector<uint8_t> &out)
{
	convert_patch_to_trimmed_rg8_pixels(patch, trimmed_patch_dimensions(patch), out);
}

void convert_patch_to_trimmed_rg8_pixels(const patch_t *patch, const rhi::Rect &rect, std::vector<uint8_t> &out)
{
	// The even width makes each row of two-byte texels a multiple of four bytes: width 5 is stored
	// as 6 texels, or 12 bytes.
	const std::size_t stride = static_cast<std::size_t>(rect.w + (rect.w & 1));
	// Zeroing everything clears what a reused buffer held and leaves the gaps between posts
	// transparent. The rectangle must enclose all posts, as the writes below are not checked
	// against it.
	out.assign(stride * static_cast<std::size_t>(rect.h) * 2, 0);
	ForEachPost(patch, [&](int32_t x, int32_t row, int32_t length, const uint8_t *pixels) {
		// An empty post may lie in the row just below the rectangle, where the index would fall
		// outside the buffer.
		if (length == 0)
			return;
		uint8_t *at = &out[((row - rect.y) * stride + (x - rect.x)) * 2];
		for (int32_t i = 0; i < length; i++, at += stride * 2)
			at[0] = pixels[i], at[1] = 255;
	});
}

PatchAtlas::PatchAtlas(rhi::Handle<rhi::Texture> texture, uint32_t size)
	: texture(texture), size(size), packer_(std::make_unique<stbrp_context>()), nodes_(size * 2)
{
	// The context keeps pointers into nodes_, so that vector must not be resized. Having at least
	// as many nodes as the atlas is wide lets the packer work without rounding widths up.
	stbrp_init_target(packer_.get(), static_cast<int>(size), static_cast<int>(size), nodes_.data(),
		static_cast<int>(nodes_.size()));
}

// Defined here because the stb types are incomplete in the header. Moving an atlas is harmless to
// the packer: its context and nodes stay at their heap addresses.
PatchAtlas::~PatchAtlas() = default;
PatchAtlas::PatchAtlas(PatchAtlas &&) noexcept = default;
PatchAtlas &PatchAtlas::operator=(PatchAtlas &&) noexcept = default;

std::optional<PatchAtlas::Entry> PatchAtlas::find_patch(const patch_t *patch) const
{
	const auto it = entries.find(patch);
	if (it == entries.end())
		return std::nullopt;
	return it->second;
}

PatchAtlasCache::PatchAtlasCache(uint32_t atlas_size, uint64_t max_atlases)
	: atlas_size(atlas_size), max_atlases(max_atlases)
{
}

void PatchAtlasCache::queue_patch(const patch_t *patch)
{
	// The picture is read when pack runs, so it must stay alive until then; queuing it twice has
	// no further effect.
	if (!entry_of_patch.contains(patch) && !oversized_.contains(patch))
		pack_queue.insert(patch);
}

PatchAtlas &PatchAtlasCache::create_atlas(rhi::Rhi &rhi)
{
	// Growing the vector can move the atlases, which invalidates references and pointers to them,
	// including those from find_patch.
	return atlases.emplace_back(rhi.create_texture(AtlasTextureDesc(atlas_size)), atlas_size);
}

void PatchAtlasCache::pack(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	std::vector<const patch_t *> patches;
	std::vector<rhi::Rect> trims;
	std::vector<stbrp_rect> rects;
	patches.reserve(pack_queue.size());
	trims.reserve(pack_queue.size());
	rects.reserve(pack_queue.size());
	for (const patch_t *patch : pack_queue)
	{
		const rhi::Rect trim = trimmed_patch_dimensions(patch);
		// A side equal to the atlas size still fits. Keeping larger pictures out is what lets the
		// placement loop finish.
		if (static_cast<uint32_t>(trim.w) > atlas_size || static_cast<uint32_t>(trim.h) > atlas_size)
		{
			CONS_Debug(DBG_RENDER, "Picture of %dx%d is larger than a %u-texel atlas: not drawn\n", trim.w, trim.h,
				atlas_size);
			oversized_.insert(patch);
			continue;
		}
		stbrp_rect rect{};
		// The id is the index into patches and trims, which stay complete while rects shrinks from
		// round to round.
		rect.id = static_cast<int>(patches.size());
		rect.w = static_cast<stbrp_coord>(trim.w);
		rect.h = static_cast<stbrp_coord>(trim.h);
		rects.push_back(rect);
		patches.push_back(patch);
		trims.push_back(trim);
	}
	pack_queue.clear();
	if (rects.empty())
		return;
	if (atlases.empty())
		create_atlas(rhi);
	entry_of_patch.reserve(entry_of_patch.size() + rects.size());
	upload_queue.reserve(upload_queue.size() + rects.size());

	// Each round offers the remaining rectangles to the next atlas. With two atlases that are both
	// full, index 2 creates a third.
	for (std::size_t index = 0; !rects.empty(); index++)
	{
		const bool fresh = index >= atlases.size();
		if (fresh)
			create_atlas(rhi);
		// Taken after create_atlas, which may have moved the elements.
		PatchAtlas &atlas = atlases[index];
		atlas.entries.reserve(atlas.entries.size() + rects.size());
		// The packer hands the rectangles back in the order given, which stays
		// the order of their ids.
		stbrp_pack_rects(atlas.packer_.get(), rects.data(), static_cast<int>(rects.size()));
		std::size_t placed = 0;
		for (const stbrp_rect &rect : rects)
		{
			// A rectangle without area counts as packed and takes no room, so a fully transparent
			// picture gets an entry too.
			if (!rect.was_packed)
				continue;
			const patch_t *patch = patches[rect.id];
			const rhi::Rect &trim = trims[rect.id];
			// Negative values become 0 instead of wrapping to huge unsigned numbers.
			const auto u = [](int32_t v) { return static_cast<uint32_t>(std::max(v, 0)); };
			atlas.entries[patch] = {u(rect.x), u(rect.y), u(trim.w), u(trim.h), u(trim.x), u(trim.y), u(patch->width),
				u(patch->height)};
			entry_of_patch[patch] = index;
			upload_queue.insert(patch);
			placed++;
		}
		std::erase_if(rects, [](const stbrp_rect &rect) { return rect.was_packed != 0; });
		// Every rectangle fits an empty atlas; this only guards the loop's end.
		if (fresh && placed == 0)
			break;
	}
	upload(rhi, ctx);
}

void PatchAtlasCache::upload(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	std::vector<uint8_t> pixels;
	for (const patch_t *patch : upload_queue)
	{
		// pack fills both maps before it queues an upload, so these at calls find their keys.
		const PatchAtlas &atlas = atlases[entry_of_patch.at(patch)];
		const PatchAtlas::Entry &entry = atlas.entries.at(patch);
		const auto s = [](uint32_t v) { return static_cast<int32_t>(v); };
		// Uses the trim stored in the entry, which avoids walking the posts again to measure them.
		convert_patch_to_trimmed_rg8_pixels(patch, {s(entry.trim_x), s(entry.trim_y), s(entry.w), s(entry.h)}, pixels);
		rhi.update_texture(ctx, atlas.texture, {s(entry.x), s(entry.y), s(entry.w), s(entry.h)}, rhi::PixelFormat::kRG8,
			std::as_bytes(std::span<const uint8_t>(pixels)));
	}
	upload_queue.clear();
}

PatchAtlas *PatchAtlasCache::find_patch(const patch_t *patch)
{
	const auto it = entry_of_patch.find(patch);
	// nullptr covers pictures not queued, not yet packed or too large.
	return it == entry_of_patch.end() ? nullptr : &atlases[it->second];
}

const PatchAtlas *PatchAtlasCache::find_patch(const patch_t *patch) const
{
	const auto it = entry_of_patch.find(patch);
	return it == entry_of_patch.end() ? nullptr : &atlases[it->second];
}

bool PatchAtlasCache::need_to_reset() const
{
	// With a maximum of 2, the third atlas triggers the reset. A freed picture does so because its
	// address may be reused, and the lookup would then return the old picture's texels.
	return atlases.size() > max_atlases || Patch_WasFreedThisFrame();
}

void PatchAtlasCache::reset(rhi::Rhi &rhi)
{
	// Destroying a PatchAtlas does not release its texture, so this must happen before the vector
	// is cleared.
	for (const PatchAtlas &atlas : atlases)
		rhi.destroy_texture(atlas.texture);
	atlases.clear();
	entry_of_patch.clear();
	oversized_.clear();
}

} // namespace yrvo::hwr2
