// Texture composition: blocks of columns made on first use, brightmap blocks
// laid out like their textures, and the flat forms the span drawer reads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_hooks.h"
#include "resources/r_picformats.h"
#include "resources/r_textures.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"

namespace
{

constexpr const char *kOutOfBounds = "Patch column offsets go out of bounds. Make sure the lump is a column-post patch "
									 "and not a Flat or PNG or anything else.";

uint32_t Read32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A column-post picture read only inside its bytes.
struct PatchView
{
	const uint8_t *bytes = nullptr;
	std::size_t size = 0;
	int32_t width = 0, height = 0;

	bool Open(const uint8_t *data, std::size_t length)
	{
		bytes = data;
		size = length;
		if (!data || length < 8)
			return false;
		width = static_cast<int16_t>(data[0] | data[1] << 8);
		height = static_cast<int16_t>(data[2] | data[3] << 8);
		return true;
	}

	// Offset of column x's first post, or size when the table leaves the lump.
	std::size_t ColumnStart(int32_t x) const
	{
		const std::size_t entry = 8 + 4 * static_cast<std::size_t>(x);
		if (x < 0 || entry + 4 > size)
			return size;
		return Read32(bytes + entry);
	}

	// Calls post(top, pixels, length) for each post of column x; false when
	// the column leaves the lump (posts before that were already passed on).
	template <typename Post>
	bool Walk(int32_t x, Post &&post) const
	{
		std::size_t at = ColumnStart(x);
		int32_t prevtop = -1;
		for (;;)
		{
			if (at >= size)
				return false;
			const uint8_t topdelta = bytes[at];
			if (topdelta == 0xFF)
				return true;
			if (at + 2 > size)
				return false;
			const uint8_t length = bytes[at + 1];
			if (at + 4 + length > size)
				return false;
			const int32_t top = topdelta <= prevtop ? prevtop + topdelta : topdelta;
			post(top, bytes + at + 3, static_cast<int32_t>(length));
			prevtop = top;
			at += 4 + length;
		}
	}

	bool ColumnInBounds(int32_t x) const
	{
		return Walk(x, [](int32_t, const uint8_t *, int32_t) {});
	}
};

void TooSmall(const char *name, std::size_t length, uint16_t wad, uint16_t lump)
{
	CONS_Alert(ALERT_ERROR, "%.8s: texture lump data is too small. Expected %s bytes, got %s. (%s)\n", name, "8",
		std::to_string(length).c_str(), wadfiles[wad]->lumps[lump].fullname.c_str());
}

// The composed form's column offset table, and how a column number wraps into it.
void SetColumnOffsets(int32_t texnum, uint32_t *offsets)
{
	const auto width = static_cast<uint32_t>(texturewidth[texnum]);
	texturecolumnofs[texnum] = offsets;
	texturecolumns[texnum].widthmask = (width & (width - 1)) == 0 ? width - 1 : 0;
}

uint8_t *AllocateBlock(std::size_t size, uint8_t **owner)
{
	auto *block = static_cast<uint8_t *>(Z_Malloc(size, ZT_LEVEL, reinterpret_cast<void *>(owner)));
	texturememory += size;
	return block;
}

uint8_t *BlankForm(int32_t texnum)
{
	texture_t *texture = textures[texnum];
	const int32_t width = texturewidth[texnum];
	uint8_t *block = AllocateBlock(4 * static_cast<std::size_t>(width) + 4, &texturecache[texnum]);
	block[0] = 0xFF;
	block[1] = block[2] = block[3] = 0;
	auto *columns = reinterpret_cast<uint32_t *>(block + 4);
	for (int32_t x = 0; x < width; x++)
		columns[x] = 3;
	SetColumnOffsets(texnum, columns);
	texture->holes = true;
	texture->flip = 0;
	return block;
}

// A copy of the patch lump; every column past the patch's width points at an
// end mark after the copy, so it reads as an empty column.
uint8_t *HoleyForm(int32_t texnum, const PatchView &patch, uint8_t flip)
{
	texture_t *texture = textures[texnum];
	const int32_t width = texturewidth[texnum];
	const std::size_t endmark = patch.size;
	const std::size_t table = (patch.size + 4 + 3) & ~static_cast<std::size_t>(3);
	uint8_t *block = AllocateBlock(table + 4 * static_cast<std::size_t>(width), &texturecache[texnum]);
	std::memcpy(block, patch.bytes, patch.size);
	std::memset(block + endmark, 0, table - endmark);
	block[endmark] = 0xFF;
	auto *columns = reinterpret_cast<uint32_t *>(block + table);
	const int32_t covered = std::min(patch.width, width);
	for (int32_t x = 0; x < width; x++)
	{
		if (x >= covered)
		{
			columns[x] = static_cast<uint32_t>(endmark + 3);
			continue;
		}
		const int32_t source = (flip & TEXTUREPATCH_FLIPX) ? covered - 1 - x : x;
		columns[x] = static_cast<uint32_t>(patch.ColumnStart(source) + 3);
	}
	SetColumnOffsets(texnum, columns);
	texture->holes = true;
	texture->flip = flip;
	return block;
}

// The patch's picture as a column-post picture: the lump itself, or a
// converted copy in *converted that the caller frees.
bool PatchPicture(const texture_t *texture, const texturepatch_t &entry, PatchView *view, void **converted)
{
	*converted = nullptr;
	const auto *bytes = static_cast<const uint8_t *>(W_CacheLumpNumPwad(entry.wad, entry.lump, ZT_CACHE));
	const std::size_t size = W_LumpLengthPwad(entry.wad, entry.lump);
	std::size_t outsize = 0;
	if (Picture_IsLumpPNG(bytes, size))
	{
		int32_t width, height;
		int16_t top, left;
		const char *error = nullptr;
		*converted = Picture_PNGConvertOrNull(bytes, PICFMT_DOOMPATCH, &width, &height, &top, &left, size, &outsize, 0,
			&error);
		if (!*converted)
			CONS_Alert(ALERT_WARNING, "%.8s: %s\n", texture->name, error ? error : "bad PNG picture");
		return *converted && view->Open(static_cast<uint8_t *>(*converted), outsize);
	}
	if (texture->kind == TEXTUREKIND_FLAT)
	{
		const std::size_t pixels = static_cast<std::size_t>(texture->width) * texture->height;
		std::vector<uint8_t> flat(pixels, 0xFF);
		std::memcpy(flat.data(), bytes, std::min(pixels, size));
		*converted = Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_DOOMPATCH, 0, &outsize, texture->width,
			texture->height, 0, 0, 0);
		return view->Open(static_cast<uint8_t *>(*converted), outsize);
	}
	return view->Open(bytes, size);
}

struct Post
{
	const uint8_t *pixels;
	int32_t top, length;
};

// A patch's picture while its texture is composed, with every column's posts
// read once however often the patch is placed.
class PatchColumns
{
public:
	struct Span
	{
		uint32_t first, count; // count kOutside: the column leaves the lump
	};
	static constexpr uint32_t kOutside = UINT32_MAX;

	PatchColumns(const PatchView &view, bool lump) : view_(view), lump_(lump)
	{
		spans_.reserve(static_cast<std::size_t>(std::max(view.width, 0)));
		posts_.reserve(static_cast<std::size_t>(std::max(view.width, 0)));
		for (int32_t x = 0; x < view.width; x++)
		{
			const std::size_t first = posts_.size();
			const bool inside = view.Walk(x, [&](int32_t top, const uint8_t *pixels, int32_t length) {
				posts_.push_back({pixels, top, length});
			});
			if (!inside)
				posts_.resize(first);
			const uint32_t count = inside ? static_cast<uint32_t>(posts_.size() - first) : kOutside;
			spans_.push_back({static_cast<uint32_t>(first), count});
		}
	}

	const PatchView &View() const { return view_; }
	// Whether the picture is the lump itself rather than a converted copy.
	bool IsLump() const { return lump_; }
	// One span a column, indexed by column.
	const Span *Spans() const { return spans_.data(); }
	const Post *Posts() const { return posts_.data(); }

private:
	PatchView view_;
	bool lump_;
	std::vector<Span> spans_;
	std::vector<Post> posts_;
};

// The pictures of a texture's patches while it is composed: each distinct
// lump is looked up, and converted when it must be, once.
class PatchPictures
{
public:
	explicit PatchPictures(const texture_t *texture) : texture_(texture)
	{
		// Room for every patch: pictures handed out never move.
		pictures_.reserve(static_cast<std::size_t>(std::max<int16_t>(texture->patchcount, 0)));
	}
	~PatchPictures()
	{
		for (const Picture &picture : pictures_)
			if (picture.converted)
				Z_Free(picture.converted);
	}
	PatchPictures(const PatchPictures &) = delete;
	PatchPictures &operator=(const PatchPictures &) = delete;

	// The entry's picture, or null when it cannot be read.
	PatchColumns *Find(const texturepatch_t &entry)
	{
		for (Picture &picture : pictures_)
			if (picture.wad == entry.wad && picture.lump == entry.lump)
				return picture.usable ? &picture.columns : nullptr;
		PatchView view;
		void *converted = nullptr;
		const bool usable = PatchPicture(texture_, entry, &view, &converted);
		Picture &picture = pictures_.emplace_back(
			Picture{entry.wad, entry.lump, usable, converted, PatchColumns(usable ? view : PatchView{}, !converted)});
		return usable ? &picture.columns : nullptr;
	}

private:
	struct Picture
	{
		uint16_t wad, lump;
		bool usable;
		void *converted; // freed with the pictures
		PatchColumns columns;
	};
	const texture_t *texture_;
	std::vector<Picture> pictures_;
};

enum class SingleForm
{
	BROKEN, // a column leaves the lump
	HOLEY,
	SOLID,
};

// How a lone column-post patch stands for its texture: it has holes when it is
// smaller than the texture or a column's posts leave a gap above the bottom.
SingleForm ClassifySinglePatch(const PatchColumns &patch, int32_t width, int32_t height)
{
	const PatchView &view = patch.View();
	bool holes = view.width < width || view.height < height;
	for (int32_t x = 0; x < view.width; x++)
	{
		const PatchColumns::Span span = patch.Spans()[x];
		if (span.count == PatchColumns::kOutside)
			return SingleForm::BROKEN;
		int32_t y = 0;
		const Post *post = patch.Posts() + span.first, *end = post + span.count;
		for (; post != end && post->top <= y; post++)
			y = post->top + post->length + 1;
		holes = holes || y < height;
	}
	return holes ? SingleForm::HOLEY : SingleForm::SOLID;
}

// A texture column being composed. Its rows above `ready` hold their pixels or
// 255 already: the fill with 255 goes only where no patch draws first.
struct ComposedColumn
{
	uint8_t *pixels;
	int32_t ready;

	void FillTo(int32_t row)
	{
		if (row <= ready)
			return;
		std::memset(pixels + ready, 0xFF, static_cast<std::size_t>(row - ready));
		ready = row;
	}
};

struct Placement
{
	int32_t originx, originy, patchwidth, patchheight, textureheight;
	uint8_t style, alpha;
	bool flipx, flipy;
};

// Draws a post into its rows of the column, clipped to the texture. Plain
// copies (style 0, not flipped upside down) copy every byte in order, 255
// included; the others go pixel by pixel.
template <bool Plain>
void DrawPost(ComposedColumn &column, const Placement &place, const Post &post)
{
	const int32_t start = place.flipy ? place.originy + place.patchheight - post.top - post.length
									  : place.originy + post.top;
	const int32_t from = std::max(start, 0), to = std::min(start + post.length, place.textureheight);
	if (from >= to)
		return;
	// A copy needs the rows above it filled; a blend also reads the rows it covers.
	column.FillTo(place.style == 0 ? from : to);
	column.ready = std::max(column.ready, to);
	if constexpr (Plain)
	{
		std::memcpy(column.pixels + from, post.pixels + (from - start), static_cast<std::size_t>(to - from));
		return;
	}
	for (int32_t row = from; row < to; row++)
	{
		const int32_t i = row - start;
		const uint8_t pixel = place.flipy ? post.pixels[post.length - 1 - i] : post.pixels[i];
		uint8_t &dest = column.pixels[row];
		if (place.style == 0)
			dest = pixel;
		else if (pixel != 0xFF)
			dest = picture_hooks.blend_palette_indexes(dest, pixel, place.style, place.alpha);
	}
}

// The composite's columns, one after another from pixels on, with the
// `ready` row of each.
struct ComposedColumns
{
	uint8_t *pixels;
	int32_t height;
	std::vector<int32_t> ready;

	ComposedColumn Column(int32_t x) const
	{
		return {pixels + static_cast<std::ptrdiff_t>(x) * height, ready[static_cast<std::size_t>(x)]};
	}
};

// Draws one patch over the texture columns it covers; a column whose posts
// leave the lump is left out whole.
template <bool Plain>
void DrawPatch(const texture_t *texture, const Placement place, const PatchColumns &patch, ComposedColumns &columns)
{
	const int32_t firstx = std::max(place.originx, 0);
	const int32_t endx = std::min(place.originx + place.patchwidth, static_cast<int32_t>(texture->width));
	const int32_t step = place.flipx ? -1 : 1;
	int32_t source = place.flipx ? place.originx + place.patchwidth - 1 - firstx : firstx - place.originx;
	const PatchColumns::Span *spans = patch.Spans();
	const Post *posts = patch.Posts();
	bool warned = false;
	for (int32_t x = firstx; x < endx; x++, source += step)
	{
		const PatchColumns::Span span = spans[source];
		if (span.count == PatchColumns::kOutside)
		{
			if (!warned)
				CONS_Alert(ALERT_WARNING, "%.8s: %s\n", texture->name, kOutOfBounds);
			warned = true;
			continue;
		}
		// A local: it stays in registers across the posts.
		ComposedColumn column = columns.Column(x);
		for (const Post *post = posts + span.first, *end = post + span.count; post != end; post++)
			DrawPost<Plain>(column, place, *post);
		columns.ready[static_cast<std::size_t>(x)] = column.ready;
	}
}

void DrawPatch(const texture_t *texture, const texturepatch_t &entry, const PatchColumns &patch,
	ComposedColumns &columns)
{
	const PatchView &view = patch.View();
	const int32_t width = texture->width, height = texture->height;
	const int32_t ox = entry.originx, oy = entry.originy;
	if (ox > width || ox + view.width < 0 || oy > height || oy + view.height < 0)
		return;
	const Placement place{ox, oy, view.width, view.height, height, static_cast<uint8_t>(entry.style), entry.alpha,
		(entry.flip & TEXTUREPATCH_FLIPX) != 0, (entry.flip & TEXTUREPATCH_FLIPY) != 0};
	if (place.style == 0 && !place.flipy)
		DrawPatch<true>(texture, place, patch, columns);
	else
		DrawPatch<false>(texture, place, patch, columns);
}

uint8_t *CompositeForm(int32_t texnum, PatchPictures &pictures)
{
	texture_t *texture = textures[texnum];
	const std::size_t width = static_cast<std::size_t>(texturewidth[texnum]);
	const std::size_t height = static_cast<std::size_t>(texture->height);
	const std::size_t size = width * (height + 4) + 1;
	auto *block = static_cast<uint8_t *>(Z_Malloc(size, ZT_LEVEL, reinterpret_cast<void *>(&texturecache[texnum])));
	texturememory += width * (height + 4);
	block[size - 1] = 0xFF;
	auto *offsets = reinterpret_cast<uint32_t *>(block);
	for (std::size_t x = 0; x < width; x++)
		offsets[x] = static_cast<uint32_t>(width * 4 + x * height);
	SetColumnOffsets(texnum, offsets);
	texture->holes = false;
	texture->flip = 0;
	ComposedColumns columns{block + width * 4, static_cast<int32_t>(height), std::vector<int32_t>(width)};
	for (int16_t i = 0; i < texture->patchcount; i++)
		if (PatchColumns *patch = pictures.Find(texture->patches[i]))
			DrawPatch(texture, texture->patches[i], *patch, columns);
	for (int32_t x = 0; x < static_cast<int32_t>(width); x++)
		columns.Column(x).FillTo(columns.height);
	return block;
}

// ------------------------------------------------------------- brightmaps

// The rows a source column covers, 0xFFFF where it has no post.
void RenderSourceColumn(const PatchView &source, int32_t x, std::vector<uint16_t> &rows)
{
	std::fill(rows.begin(), rows.end(), 0xFFFF);
	source.Walk(x, [&](int32_t top, const uint8_t *pixels, int32_t length) {
		if (static_cast<std::size_t>(top + length) > rows.size())
			rows.resize(static_cast<std::size_t>(top + length), 0xFFFF);
		for (int32_t i = 0; i < length; i++)
			rows[static_cast<std::size_t>(top + i)] = pixels[i];
	});
}

struct BrightmapSource
{
	PatchView view;
	uint8_t *owned = nullptr;
	int32_t usable = 0; // columns 0 to usable - 1 may be read
};

void OpenBrightmapSource(int32_t brightmap, BrightmapSource *source)
{
	if (brightmap <= 0 || brightmap >= numtextures || !textures[brightmap])
		return;
	const texture_t *texture = textures[brightmap];
	if (texture->patchcount >= 2)
		CONS_Alert(ALERT_WARNING, "%.8s: BRIGHTMAP should not be a composite texture. Only using the first patch.\n",
			texture->name);
	const texturepatch_t &entry = texture->patches[0];
	const std::size_t size = W_LumpLengthPwad(entry.wad, entry.lump);
	if (size < 8)
	{
		TooSmall(texture->name, size, entry.wad, entry.lump);
		return;
	}
	source->owned = static_cast<uint8_t *>(Z_Malloc(size, ZT_STATIC, nullptr));
	W_ReadLumpPwad(entry.wad, entry.lump, source->owned);
	source->view.Open(source->owned, size);
	for (source->usable = 0; source->usable < source->view.width; source->usable++)
		if (!source->view.ColumnInBounds(source->usable))
		{
			CONS_Alert(ALERT_WARNING, "%.8s: %s\n", texture->name, kOutOfBounds);
			break;
		}
}

} // namespace

uint8_t *R_GenerateTexture(int32_t texnum)
{
	texture_t *texture = textures[texnum];
	PatchPictures pictures(texture);
	if (texture->patchcount == 1)
	{
		const texturepatch_t &entry = texture->patches[0];
		const std::size_t size = W_LumpLengthPwad(entry.wad, entry.lump);
		if (size < 8)
		{
			TooSmall(texture->name, size, entry.wad, entry.lump);
			return BlankForm(texnum);
		}
		// A PNG picture or a flat is always composed.
		PatchColumns *patch = pictures.Find(entry);
		switch (
			patch && patch->IsLump() ? ClassifySinglePatch(*patch, texture->width, texture->height) : SingleForm::SOLID)
		{
		case SingleForm::BROKEN:
			CONS_Alert(ALERT_WARNING, "%.8s: %s\n", texture->name, kOutOfBounds);
			return BlankForm(texnum);
		case SingleForm::HOLEY: return HoleyForm(texnum, patch->View(), entry.flip);
		case SingleForm::SOLID: break;
		}
	}
	return CompositeForm(texnum, pictures);
}

void R_CheckTextureCache(int32_t texnum)
{
	if (!texturecache[texnum])
		R_GenerateTexture(texnum);
}

void R_UpdateTextureBrightmap(int32_t tx, int32_t bm)
{
	if (tx >= 0 && tx < numtextures)
		texturebrightmaps[tx] = bm;
}

bool R_TextureHasBrightmap(int32_t texnum)
{
	return texnum >= 0 && texnum < numtextures && texturebrightmaps[texnum] != 0;
}

int32_t R_GetTextureBrightmap(int32_t texnum)
{
	return texnum >= 0 && texnum < numtextures ? texturebrightmaps[texnum] : 0;
}

uint8_t *R_GenerateTextureBrightmap(int32_t texnum)
{
	texture_t *texture = textures[texnum];
	BrightmapSource source;
	OpenBrightmapSource(texturebrightmaps[texnum], &source);
	const texturepatch_t &first = texture->patches[0];
	const std::size_t firstsize = W_LumpLengthPwad(first.wad, first.lump);
	if (firstsize < 8)
	{
		// The brightmap keeps the texture's layout, with nothing bright.
		TooSmall(texture->name, firstsize, first.wad, first.lump);
		source.usable = 0;
	}
	R_CheckTextureCache(texnum);

	const uint8_t *texblock = texturecache[texnum];
	const uint32_t *columns = texturecolumnofs[texnum];
	const int32_t width = texturewidth[texnum];
	const std::size_t size = texture->holes
		? static_cast<std::size_t>(reinterpret_cast<const uint8_t *>(columns) - texblock) +
			4 * static_cast<std::size_t>(width)
		: static_cast<std::size_t>(width) * (static_cast<std::size_t>(texture->height) + 4) + 1;
	auto *block = static_cast<uint8_t *>(
		Z_Malloc(size, ZT_LEVEL, reinterpret_cast<void *>(&texturebrightmapcache[texnum])));
	texturememory += size;
	std::vector<uint16_t> rows(static_cast<std::size_t>(std::max<int32_t>(texture->height, 1)) + 256);
	auto sourcepixel = [&](int32_t y) -> uint8_t {
		return y >= 0 && static_cast<std::size_t>(y) < rows.size() && rows[static_cast<std::size_t>(y)] != 0xFFFF
			? static_cast<uint8_t>(rows[static_cast<std::size_t>(y)])
			: 0xFF;
	};
	if (texture->holes)
	{
		std::memcpy(block, texblock, size);
		for (int32_t x = 0; x < width; x++)
		{
			if (x < source.usable)
				RenderSourceColumn(source.view, x, rows);
			else
				std::fill(rows.begin(), rows.end(), 0xFFFF);
			std::size_t at = columns[x] - 3;
			int32_t prevtop = -1;
			while (at + 4 <= size && block[at] != 0xFF)
			{
				const int32_t length = block[at + 1];
				if (at + 4 + static_cast<std::size_t>(length) > size)
					break;
				const int32_t top = block[at] <= prevtop ? prevtop + block[at] : block[at];
				for (int32_t i = 0; i < length; i++)
					block[at + 3 + static_cast<std::size_t>(i)] = sourcepixel(top + i);
				prevtop = top;
				at += 4 + static_cast<std::size_t>(length);
			}
		}
	}
	else
	{
		std::memset(block, 0xFF, size);
		std::memcpy(block, columns, 4 * static_cast<std::size_t>(width));
		for (int32_t x = 0; x < std::min(width, source.usable); x++)
		{
			RenderSourceColumn(source.view, x, rows);
			uint8_t *column = block + columns[x];
			for (int32_t y = 0; y < texture->height; y++)
				if (static_cast<std::size_t>(y) < rows.size() && rows[static_cast<std::size_t>(y)] != 0xFFFF)
					column[y] = static_cast<uint8_t>(rows[static_cast<std::size_t>(y)]);
		}
	}
	if (source.owned)
		Z_Free(source.owned);
	return block;
}

uint8_t *R_GetBrightmapColumn(int32_t texnum, int32_t col)
{
	R_CheckTextureCache(texnum);
	if (!texturebrightmapcache[texnum])
		R_GenerateTextureBrightmap(texnum);
	return texturebrightmapcache[texnum] + texturecolumnofs[texnum][R_TextureColumnIndex(texnum, col)];
}

// ---------------------------------------------------------------- flats

void *R_GetFlat(uint32_t lumpnum)
{
	return W_CacheLumpNumPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum), ZT_LEVEL);
}

uint8_t *R_GenerateTextureAsFlat(int32_t texnum)
{
	texture_t *texture = textures[texnum];
	if (texture->flat)
		return texture->flat;
	const std::size_t size = static_cast<std::size_t>(texture->width) * texture->height;
	auto *converted = static_cast<uint8_t *>(Picture_TextureToFlat(static_cast<std::size_t>(texnum)));
	Z_Malloc(size, ZT_LEVEL, reinterpret_cast<void *>(&texture->flat));
	std::memcpy(texture->flat, converted, size);
	Z_Free(converted);
	return texture->flat;
}

bool R_TextureCanRemap(int32_t texnum)
{
	return resource_hooks.texture_can_remap(texnum);
}
