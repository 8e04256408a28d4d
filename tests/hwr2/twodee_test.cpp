// The 2D command batch: list choice at the 16-bit index limit, quads and
// vertex runs as recorded, the command queries.
#include <gtest/gtest.h>

#include "hwr2/twodee.h"
#include "hwr2/twodee_printer.h"
#include "resources/r_patch.h"

namespace unity_hwr2_twodee_test
{

namespace
{

using namespace yrvo::hwr2;
using yrvo::test::PrintTwodee;

// A batch whose last list already holds n vertices (no commands).
Twodee BatchWithVertices(std::size_t n)
{
	Twodee batch;
	batch.lists.emplace_back();
	// Adds vertices without indices, so the highest index found later belongs to the command under
	// test.
	batch.lists.back().vertices.resize(n);
	return batch;
}

void Quad(Twodee &batch)
{
	Draw2dQuadBuilder(batch).color(1, 1, 1, 1).rect(0, 0, 8, 8).done();
}

TEST(Twodee, FirstCommandMakesTheFirstList)
{
	Twodee batch;
	Draw2dQuadBuilder(batch).color(1, 0.5f, 0.25f, 1).rect(10, 20, 42, 52).done();
	Draw2dVerticesBuilder(batch).color(0, 0, 0, 1).vert(1, 2).vert(3, 4, 1, 0).vert(5, 6, 1, 1).done();
	// In the printed run, i6 is its first index, v4 its first vertex and n3 its element count, all
	// following on from the quad's four vertices and six indices.
	EXPECT_EQ(PrintTwodee(batch),
		"list 0: 7 vertices, 9 indices\n"
		"quad v0 untextured rect 10 20 42 52 rgba 1 0.5 0.25 1 alpha\n"
		"run i6 v4 n3 alpha\n");
	const Draw2dList &list = batch.lists[0];
	// A quad becomes two triangles sharing the corner 0 to 2. The run's indices count from its
	// first vertex in the list, 4, and not from 0.
	const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
	EXPECT_EQ(list.indices, indices);
	// Corners clockwise from the top left, each with its texture corner.
	const float expected[4][4] = {{10, 20, 0, 0}, {42, 20, 1, 0}, {42, 52, 1, 1}, {10, 52, 0, 1}};
	for (int k = 0; k < 4; k++)
	{
		const TwodeeVertex &v = list.vertices[k];
		EXPECT_EQ((std::vector<float>{v.x, v.y, v.u, v.v}), (std::vector<float>(expected[k], expected[k] + 4))) << k;
		EXPECT_EQ(v.z, 0.0f);
		EXPECT_EQ(v.g, 0.5f);
	}
	EXPECT_EQ(list.vertices[5].x, 3.0f);
	EXPECT_EQ(list.vertices[5].u, 1.0f);
	EXPECT_EQ(list.vertices[6].a, 1.0f);
}

TEST(Twodee, ListSplitsAtTheSixteenBitLimit)
{
	struct Case
	{
		std::size_t filled;  // vertices already in the last list
		std::size_t run;     // 0: a quad, else a vertex run of that many
		std::size_t lists;   // lists afterwards
		uint64_t first;      // first vertex of the new command in its list
		uint16_t last_index; // highest index written
	};
	// A list ends at 65,535 vertices: 65,531 + 4 and 65,500 + 35 just fit with last index 65,534,
	// and one vertex more starts a new list at vertex 0. A list already at 65,532 has no room for
	// a quad and is closed to runs too: the last case splits although 65,532 + 3 would be 65,535.
	const Case cases[] = {
		{65531, 0, 1, 65531, 65534},
		{65532, 0, 2, 0, 3},
		{65533, 0, 2, 0, 3},
		{65500, 35, 1, 65500, 65534},
		{65500, 36, 2, 0, 35},
		{65532, 3, 2, 0, 2},
	};
	for (const Case &c : cases)
	{
		Twodee batch = BatchWithVertices(c.filled);
		if (c.run == 0)
			Quad(batch);
		else
		{
			Draw2dVerticesBuilder run(batch);
			run.color(1, 1, 1, 1);
			for (std::size_t k = 0; k < c.run; k++)
				run.vert(static_cast<float>(k), 0);
			run.done();
		}
		ASSERT_EQ(batch.lists.size(), c.lists) << c.filled << " + " << c.run;
		const Draw2dList &list = batch.lists.back();
		const Draw2dCommand &cmd = list.cmds.back();
		// std::get throws on the wrong alternative, so this also checks that the command is of the
		// kind recorded.
		const uint64_t first = c.run == 0 ? std::get<Draw2dPatchQuad>(cmd).first_vertex
										  : std::get<Draw2dVertices>(cmd).first_vertex;
		EXPECT_EQ(first, c.first) << c.filled << " + " << c.run;
		EXPECT_EQ(*std::max_element(list.indices.begin(), list.indices.end()), c.last_index)
			<< c.filled << " + " << c.run;
	}
}

TEST(Twodee, RunLongerThanAListKeepsWhatFits)
{
	Twodee batch;
	Draw2dVerticesBuilder run(batch);
	// A run is not spread over several lists; what exceeds one list is dropped. The 65,532
	// elements kept divide by 3 and by 2, so the cut leaves whole triangles or whole lines.
	for (int k = 0; k < 70000; k++)
		run.vert(0, 0);
	run.done();
	ASSERT_EQ(batch.lists.size(), 1u);
	EXPECT_EQ(std::get<Draw2dVertices>(batch.lists[0].cmds[0]).elements, 65532u);
	EXPECT_EQ(batch.lists[0].indices.back(), 65531);
}

TEST(Twodee, QuadsKeepTheirFieldsUnsorted)
{
	Twodee batch;
	patch_t picture = {};
	picture.width = 16;
	// Only the size is filled in, which is all the printer shows of a patch.
	picture.height = 8;
	const uint8_t remap[256] = {};
	Draw2dQuadBuilder(batch)
		.patch(&picture)
		.colormap(remap)
		.blend(Draw2dBlend::kReverseSubtractive)
		.color(1, 1, 1, 0.5f)
		.rect(50, 40, 10, 20)
		.clip(1, 2, 3, 4)
		.flip(true)
		.vflip(true)
		.done();
	// A fresh builder starts from defaults: none of the first quad's clip, colormap or flips
	// carries over, and flip(false) prints nothing.
	Draw2dQuadBuilder(batch).color(0, 0, 0, 1).rect(0, 0, 1, 1).flip(false).done();
	EXPECT_EQ(PrintTwodee(batch),
		"list 0: 8 vertices, 12 indices\n"
		"quad v0 patch 16x8 rect 50 40 10 20 rgba 1 1 1 0.5 reversesubtractive clip 1 2 3 4 "
		"colormap flip vflip\n"
		"quad v4 untextured rect 0 0 1 1 rgba 0 0 0 1 alpha\n");
	// xmin 50 lies right of xmax 10, and recording must not swap them.
	EXPECT_EQ(batch.lists[0].vertices[1].x, 10.0f) << "the second corner takes xmax as given";
}

TEST(Twodee, RunsAndTheCommandQueries)
{
	Twodee batch;
	Draw2dVerticesBuilder(batch)
		.color(1, 0, 0, 1)
		.blend(Draw2dBlend::kAdditive)
		.lines(true)
		.vert(0, 0)
		.vert(4, 4)
		.done();
	// A run without vertices is still recorded, with zero elements, and takes up no vertex or
	// index: the quad after it starts at v2 as well.
	Draw2dVerticesBuilder(batch).color(1, 0, 0, 1).flat(7).done();
	Draw2dQuadBuilder(batch).color(1, 1, 1, 1).blend(Draw2dBlend::kInvert).rect(0, 0, 0, 0).done();
	// The totals add up over the commands: 2 + 0 + 4 vertices and 2 + 0 + 6 indices.
	EXPECT_EQ(PrintTwodee(batch),
		"list 0: 6 vertices, 8 indices\n"
		"run i0 v0 n2 additive lines\n"
		"run i2 v2 n0 alpha flat 7\n"
		"quad v2 untextured rect 0 0 0 0 rgba 1 1 1 1 invert\n");
	const std::vector<Draw2dCommand> &cmds = batch.lists[0].cmds;
	EXPECT_EQ(get_blend_mode(cmds[0]), Draw2dBlend::kAdditive);
	EXPECT_TRUE(is_draw_lines(cmds[0]));
	EXPECT_EQ(elements(cmds[0]), 2u);
	EXPECT_EQ(elements(cmds[1]), 0u);
	EXPECT_FALSE(is_draw_lines(cmds[2]));
	// A quad counts six elements whatever its size, here for a rect of no area.
	EXPECT_EQ(elements(cmds[2]), 6u);
	EXPECT_EQ(get_blend_mode(cmds[2]), Draw2dBlend::kInvert);
}

TEST(Twodee, ClearedBatchStartsAgainFromTheFirstList)
{
	// Filled so far that the quad opens a second list, which gives clear() more than one list to
	// drop.
	Twodee batch = BatchWithVertices(65532);
	Quad(batch);
	ASSERT_EQ(batch.lists.size(), 2u);
	batch.clear();
	EXPECT_EQ(PrintTwodee(batch), "");
	Quad(batch);
	// The quad lands in list 0 at v0, so neither the old lists nor their vertex counts survive the
	// clear.
	EXPECT_EQ(PrintTwodee(batch),
		"list 0: 4 vertices, 6 indices\n"
		"quad v0 untextured rect 0 0 8 8 rgba 1 1 1 1 alpha\n");
}

TEST(Twodee, CopyAndMove)
{
	Twodee batch;
	Quad(batch);
	Twodee copy = batch;
	EXPECT_EQ(PrintTwodee(copy), PrintTwodee(batch));
	Twodee moved = std::move(batch);
	// Reading a batch after moving from it is intended here: it must be left with no lists, as
	// after a flush.
	EXPECT_TRUE(batch.lists.empty());
	EXPECT_EQ(PrintTwodee(moved), PrintTwodee(copy));
	// The target already holds a list. The assignment must replace it, as appending would leave
	// two.
	copy = std::move(moved);
	EXPECT_TRUE(moved.lists.empty());
	EXPECT_EQ(copy.lists.size(), 1u);
}

} // namespace

} // namespace unity_hwr2_twodee_test
