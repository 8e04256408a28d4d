// The frame's 2D command batch: every picture quad and vertex run the 2D
// drawing calls make, recorded in call order for the 2D renderer to draw.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

struct patch_t;

namespace yrvo::hwr2
{

// One vertex: position in screen pixels (z always 0), texture coordinates,
// colour multiplier.
struct TwodeeVertex
{
	float x, y, z;
	float u, v;
	float r, g, b, a;
};

enum class Draw2dBlend : int32_t
{
	kAlpha = 0,
	kMultiply = 1,
	kAdditive = 2,
	kSubtractive = 3,
	kReverseSubtractive = 4,
	kInvert = 5,
};

// A picture, or with no patch an untextured rectangle in its colour.
struct Draw2dPatchQuad
{
	uint64_t first_vertex = 0;
	patch_t *patch = nullptr;
	const uint8_t *colormap = nullptr; // 256-entry palette-index remap, or none
	Draw2dBlend blend = Draw2dBlend::kAlpha;
	float r = 0, g = 0, b = 0, a = 0;
	float xmin = 0, ymin = 0, xmax = 0, ymax = 0; // corners, not sorted
	float clip_left = 0, clip_right = 0, clip_top = 0, clip_bottom = 0;
	bool clip = false;
	bool flip = false;
	bool vflip = false;
};

// A run of vertices drawn as triangles or as a line list.
struct Draw2dVertices
{
	uint64_t first_index = 0;
	uint64_t first_vertex = 0;
	uint64_t elements = 0;
	Draw2dBlend blend = Draw2dBlend::kAlpha;
	int32_t flat_lumpnum = -1;
	bool lines = false;
};

using Draw2dCommand = std::variant<Draw2dPatchQuad, Draw2dVertices>;

inline Draw2dBlend get_blend_mode(const Draw2dCommand &cmd)
{
	return std::visit([](const auto &c) { return c.blend; }, cmd);
}

inline bool is_draw_lines(const Draw2dCommand &cmd)
{
	const auto *run = std::get_if<Draw2dVertices>(&cmd);
	return run && run->lines;
}

inline uint64_t elements(const Draw2dCommand &cmd)
{
	const auto *run = std::get_if<Draw2dVertices>(&cmd);
	return run ? run->elements : 6;
}

// One independently indexed list; its 16-bit indices reach every vertex.
struct Draw2dList
{
	std::vector<TwodeeVertex> vertices;
	std::vector<uint16_t> indices;
	std::vector<Draw2dCommand> cmds;
};

// The batch: its lists in recording order. Copying copies the lists; moving
// leaves the source empty.
class Twodee
{
public:
	Twodee() = default;
	Twodee(const Twodee &other) : lists(other.lists) {}
	Twodee &operator=(const Twodee &other)
	{
		lists = other.lists;
		return *this;
	}
	Twodee(Twodee &&other) noexcept : lists(std::move(other.lists)) { other.lists.clear(); }
	Twodee &operator=(Twodee &&other) noexcept
	{
		lists = std::move(other.lists);
		other.lists.clear();
		return *this;
	}

	// Empties the batch for the next frame, keeping the lists' memory.
	void clear();
	// Appends an empty list, reusing a cleared one's memory; the new last list.
	Draw2dList &append_list();

	std::vector<Draw2dList> lists;

private:
	std::vector<Draw2dList> spare_;
};

// Fills one picture quad and appends it with done(). Defaults: no patch, no
// colour map, alpha blending, no clip, no flips.
class Draw2dQuadBuilder
{
public:
	explicit Draw2dQuadBuilder(Twodee &target) : target_(target) {}

	// clang-format off
	Draw2dQuadBuilder &patch(patch_t *picture) { quad_.patch = picture; return *this; }
	Draw2dQuadBuilder &colormap(const uint8_t *translation) { quad_.colormap = translation; return *this; }
	Draw2dQuadBuilder &blend(Draw2dBlend mode) { quad_.blend = mode; return *this; }
	Draw2dQuadBuilder &color(float r, float g, float b, float a) { quad_.r = r; quad_.g = g; quad_.b = b; quad_.a = a; return *this; }
	Draw2dQuadBuilder &rect(float xmin, float ymin, float xmax, float ymax)
	{ quad_.xmin = xmin; quad_.ymin = ymin; quad_.xmax = xmax; quad_.ymax = ymax; return *this; }
	Draw2dQuadBuilder &clip(float left, float right, float top, float bottom)
	{ quad_.clip_left = left; quad_.clip_right = right; quad_.clip_top = top; quad_.clip_bottom = bottom; quad_.clip = true; return *this; }
	Draw2dQuadBuilder &flip(bool on) { quad_.flip = on; return *this; }
	Draw2dQuadBuilder &vflip(bool on) { quad_.vflip = on; return *this; }
	// clang-format on

	// Appends the quad: four vertices, six indices, one command.
	void done();

private:
	Draw2dPatchQuad quad_;
	Twodee &target_;
};

// Fills one vertex run and appends it with done(); one colour for every
// vertex. Defaults: alpha blending, no flat, triangles.
class Draw2dVerticesBuilder
{
public:
	explicit Draw2dVerticesBuilder(Twodee &target) : target_(target) {}

	// clang-format off
	Draw2dVerticesBuilder &vert(float x, float y, float u = 0, float v = 0)
	{ pending_.push_back({x, y, u, v}); run_.elements++; return *this; }
	Draw2dVerticesBuilder &color(float r, float g, float b, float a) { r_ = r; g_ = g; b_ = b; a_ = a; return *this; }
	Draw2dVerticesBuilder &blend(Draw2dBlend mode) { run_.blend = mode; return *this; }
	Draw2dVerticesBuilder &flat(int32_t lump) { run_.flat_lumpnum = lump; return *this; }
	Draw2dVerticesBuilder &lines(bool on) { run_.lines = on; return *this; }
	// clang-format on

	// Appends the run, even an empty one (which draws nothing).
	void done();

private:
	struct Pending
	{
		float x, y, u, v;
	};
	Draw2dVertices run_;
	std::vector<Pending> pending_;
	float r_ = 0, g_ = 0, b_ = 0, a_ = 0;
	Twodee &target_;
};

} // namespace yrvo::hwr2

namespace yrvo
{
// The batch every 2D drawing call records into; empty at program start.
extern hwr2::Twodee g_2d;
// Drops the 2D drawing queued for the frame, unsent.
void ResetTwodee();
} // namespace yrvo
