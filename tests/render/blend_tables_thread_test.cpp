// The blend tables read from pool workers while the threads "blend-tables"
// may still fill them, started at start-up or by the first worker to ask (as
// on a machine that starts none): one filling runs, each reader waits for its
// release of the tables, so what it reads is whole. ThreadSanitizer runs this in the pool
// test program (tools/test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "colour_test_util.h"
#include "core/thread_pool.h"
#include "render/r_data.h"
#include "resources/picture_test_util.h"
#include "support/test_world.h"
#include "world/r_defs.h"

namespace unity_render_blend_tables_thread_test
{

namespace
{

class BlendTablesThread : public TestWorld
{
};

// What a worker read of one table: a checksum of all its entries.
struct Read
{
	int32_t style;
	int32_t level;
	uint32_t sum;
};

uint32_t Checksum(const uint8_t *table)
{
	uint32_t sum = 0;
	for (std::size_t i = 0; i < BLEND_TABLE_SIZE; i++)
		sum = sum * 31 + table[i];
	return sum;
}

TEST_F(BlendTablesThread, WorkersReadWholeTablesStartedOrAskedFor)
{
	picturetest::ScopedTestPalette palette;
	ASSERT_NE(AddArchive("tables.wad", colourtest::ColourTables().Build()), INT16_MAX);
	yrvo::ThreadPool pool(4);
	std::vector<Read> reads;
	for (int32_t style : {int32_t{AST_ADD}, int32_t{AST_SUBTRACT}, int32_t{AST_REVERSESUBTRACT}, int32_t{AST_MODULATE}})
		for (int32_t level : {0, 4, 8})
			reads.push_back({style, level, 0});

	for (const bool started : {true, false})
	{
		SCOPED_TRACE(started ? "started at start-up" : "asked for by the workers");
		R_InitTranslucencyTables();
		if (started)
			R_StartBlendTables();
		pool.begin_sema();
		for (Read &read : reads)
		{
			Read *target = &read;
			pool.schedule([target] { target->sum = Checksum(R_GetBlendTable(target->style, target->level)); });
		}
		const yrvo::ThreadPool::Sema done = pool.end_sema();
		pool.notify_sema(done);
		pool.wait_sema(done);

		for (const Read &read : reads)
			EXPECT_EQ(read.sum, Checksum(R_GetBlendTable(read.style, read.level))) << read.style << " " << read.level;
		R_ResetColourTables();
	}
}

} // namespace

} // namespace unity_render_blend_tables_thread_test
