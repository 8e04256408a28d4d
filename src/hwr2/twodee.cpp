#include "hwr2/twodee.h"

#include <algorithm>
#include <iterator>

#include "screen/v_video.h"

namespace yrvo
{
hwr2::Twodee g_2d;

void ResetTwodee()
{
	g_2d.clear();
}
} // namespace yrvo

namespace yrvo::hwr2
{
namespace
{

// 65,531 is the highest first vertex at which a quad's four still fit in 16 bits.
constexpr std::size_t kQuadListLimit = 65532;
constexpr std::size_t kIndexLimit = 65535;
// The longest run kept: whole triangles and whole lines, all in one list.
constexpr std::size_t kLongestRun = 65532;

Draw2dList &ChooseList(Twodee &batch, std::size_t run)
{
	if (batch.lists.empty())
		return batch.append_list();
	const std::size_t n = batch.lists.back().vertices.size();
	if (n >= kQuadListLimit || n + run > kIndexLimit)
		return batch.append_list();
	return batch.lists.back();
}

} // namespace

void Twodee::clear()
{
	for (Draw2dList &list : lists)
	{
		list.vertices.clear();
		list.indices.clear();
		list.cmds.clear();
		spare_.push_back(std::move(list));
	}
	lists.clear();
}

Draw2dList &Twodee::append_list()
{
	if (spare_.empty())
		return lists.emplace_back();
	lists.push_back(std::move(spare_.back()));
	spare_.pop_back();
	return lists.back();
}

void Draw2dQuadBuilder::done()
{
	Draw2dList &list = ChooseList(target_, 4);
	const std::size_t n = list.vertices.size();
	quad_.first_vertex = n;
	const Draw2dPatchQuad &q = quad_;
	// Menus record thousands of quads a frame: each quad's corners and indices go in with one append apiece.
	const TwodeeVertex corners[4] = {{q.xmin, q.ymin, 0, 0, 0, q.r, q.g, q.b, q.a},
		{q.xmax, q.ymin, 0, 1, 0, q.r, q.g, q.b, q.a}, {q.xmax, q.ymax, 0, 1, 1, q.r, q.g, q.b, q.a},
		{q.xmin, q.ymax, 0, 0, 1, q.r, q.g, q.b, q.a}};
	list.vertices.insert(list.vertices.end(), std::begin(corners), std::end(corners));
	const auto first = static_cast<uint16_t>(n);
	const uint16_t indices[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
		static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
	list.indices.insert(list.indices.end(), std::begin(indices), std::end(indices));
	list.cmds.emplace_back(quad_);
}

void Draw2dVerticesBuilder::done()
{
	// A run longer than one list can index keeps only what fits.
	const std::size_t count = std::min(pending_.size(), kLongestRun);
	run_.elements = count;
	Draw2dList &list = ChooseList(target_, count);
	const std::size_t n = list.vertices.size();
	run_.first_index = list.indices.size();
	run_.first_vertex = n;
	for (std::size_t k = 0; k < count; k++)
	{
		const Pending &p = pending_[k];
		list.vertices.push_back({p.x, p.y, 0, p.u, p.v, r_, g_, b_, a_});
		list.indices.push_back(static_cast<uint16_t>(n + k));
	}
	list.cmds.emplace_back(run_);
}

} // namespace yrvo::hwr2

namespace
{

void RecordQuad(const v_quad_t &q)
{
	using namespace yrvo::hwr2;
	Draw2dQuadBuilder quad(yrvo::g_2d);
	quad.patch(q.patch)
		.colormap(q.colormap)
		.blend(static_cast<Draw2dBlend>(q.blend))
		.color(q.r, q.g, q.b, q.a)
		.rect(q.xmin, q.ymin, q.xmax, q.ymax);
	if (q.clip)
		quad.clip(q.clip_left, q.clip_right, q.clip_top, q.clip_bottom);
	quad.flip(q.flip).vflip(q.vflip).done();
}

void RecordVertices(const v_vertices_t &run)
{
	using namespace yrvo::hwr2;
	Draw2dVerticesBuilder vertices(yrvo::g_2d);
	vertices.color(run.r, run.g, run.b, run.a).blend(static_cast<Draw2dBlend>(run.blend)).flat(run.flat_lumpnum);
	for (std::size_t i = 0; i < run.count; i++)
		vertices.vert(run.vertices[i].x, run.vertices[i].y, run.vertices[i].u, run.vertices[i].v);
	vertices.done();
}

// The 2D drawing calls record into the batch wherever the batch is part of the
// program; the hook is constant-initialised, so this runs after its default.
[[maybe_unused]] const bool recorder_installed = (v_hooks.record_quad = RecordQuad,
	v_hooks.record_vertices = RecordVertices, true);

} // namespace
