/*
 * Checks how lump contents leave the loader: raw reads with an offset, the block cache, and the
 * lump lists built for maps. A test builds an archive in memory, adds it, and reads it back by
 * file and lump index. Files are numbered in the order they are added, so the literal indices and
 * the "wad 0, lump 0" texts hold only while the registry starts out empty. Failures take two
 * forms: a message on stderr with nothing delivered, or an exit with code 255.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "wad_test_util.h"

namespace unity_resources_w_wad_read_test
{

using namespace wadtest;
using yrvo::fixtures::kDeflated;
using yrvo::fixtures::kLzfMethod;

namespace
{

class LumpReadTest : public WadTest
{
protected:
	// Reads size bytes from offset; the delivered bytes as a vector.
	static Bytes Read(uint16_t wad, uint16_t lump, std::size_t size, std::size_t offset, std::size_t *delivered)
	{
		// The buffer is 16 bytes longer than the lump, so it is never empty, and the 0xAA filling
		// exposes bytes that are counted as delivered but were not written.
		Bytes out(W_LumpLengthPwad(wad, lump) + 16, 0xAA);
		*delivered = W_ReadLumpHeaderPwad(wad, lump, out.data(), size, offset);
		out.resize(*delivered);
		return out;
	}

	static std::size_t DataOffset(const Bytes &pk3, const std::string &path)
	{
		// The first local header's data: 30 bytes of header and the name.
		(void)pk3;
		// This holds for the first entry only, and only without an extra field in its local
		// header: for the path "d" the data starts at 30 + 1 = 31.
		return 30 + path.size();
	}
};

} // namespace

TEST_F(LumpReadTest, OffsetReadsDeliverTheSameBytesWhateverTheCompression)
{
	const Bytes body = yrvo::fixtures::Compressible(5000, 7);
	ASSERT_EQ(
		Add("all.pk3",
			Pk3Builder().File("stored", body).File("deflated", body, kDeflated).File("lzf", body, kLzfMethod).Build()),
		3);
	ASSERT_EQ(Add("packed.wad", WadBuilder("ZWAD").Lump("ZLZF", body).Build()), 1);
	struct Where
	{
		uint16_t wad;
		uint16_t lump;
	};
	// A size of 0 asks for everything from the offset on, so {0, 4990} yields 5000 - 4990 = 10
	// bytes.
	struct Span
	{
		std::size_t size;
		std::size_t offset;
		std::size_t expected;
	};
	for (Where where : {Where{0, 0}, Where{0, 1}, Where{0, 2}, Where{1, 0}})
	{
		for (Span span : {
				 Span{0, 0, 5000},                        // the whole lump
				 Span{8, 0, 8},                           // the first 8 bytes
				 Span{100, 4000, 100}, Span{0, 4990, 10}, // to the end
				 Span{50, 4990, 10},                      // cut at the end
				 Span{10, 5000, 0},                       // at the end
				 Span{10, 9000, 0},                       // past it
			 })
		{
			SCOPED_TRACE(testing::Message() << "file " << where.wad << " lump " << where.lump << " size " << span.size
											<< " offset " << span.offset);
			std::size_t delivered = 0;
			const Bytes got = Read(where.wad, where.lump, span.size, span.offset, &delivered);
			ASSERT_EQ(delivered, span.expected);
			// The offset is clamped because 9000 would put the iterator beyond body's 5000 bytes,
			// which is undefined even when nothing is compared.
			EXPECT_TRUE(std::equal(got.begin(), got.end(), body.begin() + std::min<std::size_t>(span.offset, 5000)));
		}
	}
	std::size_t delivered = 0;
	Read(7, 0, 0, 0, &delivered);
	EXPECT_EQ(delivered, 0u);
	Read(0, 3, 0, 0, &delivered);
	EXPECT_EQ(delivered, 0u);
}

TEST_F(LumpReadTest, CacheKeepsOneBlockPerLumpUnderTheLatestTag)
{
	ASSERT_EQ(Add("a.wad", WadBuilder().Lump("DATA", "cached bytes").Marker("EMPTY").Build()), 2);
	void *purgable = W_CacheLumpNum(0, ZT_PURGELEVEL + 1);
	ASSERT_NE(purgable, nullptr);
	EXPECT_EQ(std::memcmp(purgable, "cached bytes", 12), 0);
	EXPECT_TRUE(W_IsLumpCached(0, purgable));
	EXPECT_TRUE(W_IsLumpCached(0, nullptr));
	EXPECT_FALSE(W_IsPatchCached(0, nullptr));

	// A purge empties the slot; the next request reads the lump again.
	Z_FreeTags(ZT_PURGELEVEL, INT32_MAX);
	EXPECT_FALSE(W_IsLumpCached(0, nullptr));
	void *again = W_CacheLumpNum(0, ZT_PURGELEVEL + 1);
	// Asking again with another tag hands back the same block but retags it, so the purge that
	// would have freed it as ZT_PURGELEVEL + 1 now passes it by.
	void *same = W_CacheLumpNum(0, ZT_STATIC);
	EXPECT_EQ(again, same);
	Z_FreeTags(ZT_PURGELEVEL, INT32_MAX); // static now: stays
	EXPECT_TRUE(W_IsLumpCached(0, same));

	// A forced load makes a block of its own beside the cached one, and the caller has to free it.
	void *forced = W_CacheLumpNumForce(0, ZT_STATIC);
	EXPECT_NE(forced, same);
	EXPECT_EQ(std::memcmp(forced, "cached bytes", 12), 0);
	Z_Free(forced);

	// A lump of no length still gets a real block; null is the answer for invalid lump numbers,
	// such as 5 and LUMPERROR below.
	void *empty = W_CacheLumpName("EMPTY", ZT_STATIC);
	EXPECT_NE(empty, nullptr);
	EXPECT_TRUE(W_IsLumpCached(1, empty));
	EXPECT_EQ(W_CacheLumpNum(5, ZT_STATIC), nullptr);
	EXPECT_EQ(W_CacheLumpNumForce(LUMPERROR, ZT_STATIC), nullptr);
	EXPECT_EXIT(W_CacheLumpName("NOTHERE", ZT_STATIC), testing::ExitedWithCode(255),
		"W_GetNumForName: NOTHERE not found!");
}

TEST_F(LumpReadTest, CorruptDataInAFileAddedAtRunTimeDeliversNothing)
{
	const Bytes body = yrvo::fixtures::Compressible(3000);
	Bytes bad_deflate = Pk3Builder().File("d", body, kDeflated).Build();
	// Deflate reads bits from the low end: 0xFF sets the final-block bit and then block type 3,
	// which is reserved, so decoding fails at the first block.
	std::fill_n(bad_deflate.begin() + DataOffset(bad_deflate, "d"), 4, 0xFF);
	Bytes bad_lzf = Pk3Builder().File("l", body, kLzfMethod).Build();
	// 0x20 starts a copy of 3 bytes, and the 0xFF after it makes the distance 255 + 1 = 256 while
	// there is no output yet.
	bad_lzf[DataOffset(bad_lzf, "l")] = 0x20; // a back reference before the start
	bad_lzf[DataOffset(bad_lzf, "l") + 1] = 0xFF;

	struct Case
	{
		const char *name;
		Bytes bytes;
		const char *message;
	};
	// The body has 3000 bytes, so a claim of 4000 leaves the output short and one of 2000 leaves
	// too little room. These claims pass when the archive is added and are found out only when the
	// lump is read.
	const std::vector<Case> cases = {
		{"deflate.pk3", bad_deflate, "zpipe: invalid or incomplete deflate data"},
		{"short.pk3", Pk3Builder().File("d", body, kDeflated).ClaimSize(0, 4000).Build(),
			"zpipe: invalid or incomplete deflate data"},
		{"lzf.pk3", bad_lzf, "wad 0, lump 0: invalid compressed data"},
		{"big.pk3", Pk3Builder().File("l", body, kLzfMethod).ClaimSize(0, 2000).Build(),
			"wad 0, lump 0: compressed data too big (bigger than 2000)"},
		{"small.pk3", Pk3Builder().File("l", body, kLzfMethod).ClaimSize(0, 4000).Build(),
			"wad 0, lump 0: decompressed to wrong number of bytes (expected 4000, got 3000)"},
		{"method.pk3", Pk3Builder().File("u", "abcdef", 12).Build(), "wad 0, lump 0: unsupported compression type!"},
		// A found input: an unreadable lump claiming 4 GiB must not size its cache block.
		{"hugemethod.pk3", Pk3Builder().File("u", "abcdef", 12).ClaimSize(0, 0xFFFFFFF0u).Build(),
			"wad 0, lump 0: unsupported compression type!"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_EQ(Add(c.name, c.bytes), 1);
		testing::internal::CaptureStderr();
		std::size_t delivered = 1;
		Read(0, 0, 0, 0, &delivered);
		const auto *cached = static_cast<const uint8_t *>(W_CacheLumpNum(0, ZT_STATIC));
		const std::string output = testing::internal::GetCapturedStderr();
		EXPECT_EQ(delivered, 0u);
		// A failed load still yields a block, and it must be zero over the whole length that the
		// lump reports.
		EXPECT_TRUE(std::all_of(cached, cached + W_LumpLength(0), [](uint8_t b) { return b == 0; }));
		EXPECT_NE(output.find("ERROR: "), std::string::npos) << output;
		EXPECT_NE(output.find(c.message), std::string::npos) << output;
		// Emptying the registry makes the next archive file 0 again, as the reads and messages
		// above expect.
		W_Shutdown();
	}
}

TEST_F(LumpReadTest, CorruptCompressedDataInAStartUpFileIsFatal)
{
	Bytes bad_lzf = Pk3Builder().File("l", yrvo::fixtures::Compressible(3000), kLzfMethod).Build();
	bad_lzf[DataOffset(bad_lzf, "l")] = 0x20;
	bad_lzf[DataOffset(bad_lzf, "l") + 1] = 0xFF;
	const std::string path = Write("base.pk3", bad_lzf);
	testing::internal::CaptureStderr();
	// Adding the archive succeeds, because the damaged stream is not decoded until the lump is
	// cached; only then does the program exit.
	ASSERT_EQ(W_InitFile(path.c_str(), true, true), 1);
	testing::internal::GetCapturedStderr();
	EXPECT_EXIT(W_CacheLumpNum(0, ZT_STATIC), testing::ExitedWithCode(255), "wad 0, lump 0: invalid compressed data");
}

TEST_F(LumpReadTest, FileCutShortAfterLoadingDeliversNothing)
{
	const std::string path = Write("cut.wad", WadBuilder().Lump("DATA", std::string(1000, 'd')).Build());
	testing::internal::CaptureStderr();
	ASSERT_EQ(W_InitFile(path.c_str(), false, false), 1);
	testing::internal::GetCapturedStderr();
	// The directory was read before the cut and still promises 1000 bytes from position 12, but
	// the file now ends at 500. The part that remains must not be delivered.
	ASSERT_EQ(truncate(path.c_str(), 500), 0);
	testing::internal::CaptureStderr();
	std::size_t delivered = 1;
	Read(0, 0, 0, 0, &delivered);
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_EQ(delivered, 0u);
	EXPECT_NE(output.find("wad 0, lump 0: cannot read data"), std::string::npos) << output;
}

// ----------------------------------------------------------------- maps' lumps

TEST_F(LumpReadTest, MapFromAWadMarkerTakesTheLumpsUpToTheNextEmptyOne)
{
	ASSERT_EQ(Add("map.wad",
				  WadBuilder()
					  .Lump("PLAYPAL", "p")
					  .Marker("MAP01")
					  .Lump("TEXTMAP", "text map")
					  .Lump("ZNODES", "nodes")
					  .Marker("ENDMAP")
					  .Lump("OTHER", "o")
					  .Build()),
		6);
	// The marker itself is entry 0 of the result, and ENDMAP, the next empty lump, ends it without
	// being counted.
	vres_t *map = vres_GetMap(W_CheckNumForMap("MAP01", true));
	ASSERT_EQ(map->numlumps, 3u);
	EXPECT_STREQ(map->lumps[0].name, "MAP01");
	EXPECT_EQ(map->lumps[0].size, 0u);
	EXPECT_STREQ(map->lumps[1].name, "TEXTMAP");
	EXPECT_EQ(std::string(reinterpret_cast<char *>(map->lumps[1].data), map->lumps[1].size), "text map");
	EXPECT_EQ(vres_Find(map, "ZNODES"), &map->lumps[2]);
	EXPECT_EQ(vres_Find(map, "textmap"), nullptr);      // exact case
	EXPECT_TRUE(W_IsLumpCached(2, map->lumps[1].data)); // the cache's own block
	vres_Free(map);
	EXPECT_FALSE(W_IsLumpCached(2, nullptr));
}

TEST_F(LumpReadTest, MapFromAWadInsideAPk3TakesItsNonEmptyLumps)
{
	const Bytes mapwad = yrvo::fixtures::MapWad("MAP01",
		{{"TEXTMAP", ToBytes("text map")}, {"ZNODES", ToBytes("nodes")}});
	ASSERT_EQ(Add("map.pk3", Pk3Builder().File("maps/MAP01.wad", mapwad, kDeflated).Build()), 1);
	const lumpnum_t lump = W_CheckNumForMap("MAP01", true);
	vres_t *map = vres_GetMap(lump);
	ASSERT_EQ(map->numlumps, 2u);
	EXPECT_STREQ(map->lumps[0].name, "TEXTMAP");
	EXPECT_STREQ(map->lumps[1].name, "ZNODES");
	EXPECT_EQ(std::string(reinterpret_cast<char *>(map->lumps[1].data), map->lumps[1].size), "nodes");
	EXPECT_FALSE(W_IsLumpCached(lump, nullptr)); // the copy of the map WAD went

	// The current map's lumps are kept and handed out again.
	curmapvirt = map;
	lastloadedmaplumpnum = lump;
	EXPECT_EQ(vres_GetMap(lump), map);
	vres_Free(map);
	EXPECT_STREQ(map->lumps[0].name, "TEXTMAP");
	curmapvirt = nullptr;
	lastloadedmaplumpnum = LUMPERROR;
	vres_Free(map);
}

TEST_F(LumpReadTest, MapWadLumpsOutsideTheMapWadAreLeftOut)
{
	Bytes mapwad = yrvo::fixtures::MapWad("MAP01", {{"TEXTMAP", ToBytes("text map")}, {"ZNODES", ToBytes("nodes")}});
	const std::size_t directory = mapwad[8] | mapwad[9] << 8;
	// Directory entries are 16 bytes with the size 4 bytes in, so this changes the second entry's
	// size from 8 to 255.
	mapwad[directory + 16 + 4] = 0xFF; // TEXTMAP's size reaches past the end
	Bytes longcount = yrvo::fixtures::MapWad("MAP02", {{"TEXTMAP", ToBytes("t")}});
	longcount[4] = 0xFF; // 255 entries claimed, 3 present
	Bytes tiny = ToBytes("PWAD");
	ASSERT_EQ(Add("bad.pk3",
				  Pk3Builder()
					  .File("maps/MAP01.wad", mapwad)
					  .File("maps/MAP02.wad", longcount)
					  .File("maps/MAP03.wad", tiny)
					  .Build()),
		3);
	struct Case
	{
		const char *map;
		std::size_t lumps;
		const char *message;
	};
	for (const Case &c : {Case{"MAP01", 1, "Map WAD MAP01: lump TEXTMAP lies outside it"},
			 Case{"MAP02", 1, "Map WAD MAP02: 252 directory entries lie outside it"},
			 Case{"MAP03", 0, "Map WAD MAP03 is too short for its header"}})
	{
		SCOPED_TRACE(c.map);
		testing::internal::CaptureStderr();
		// Even 4 bytes, too few for the 12-byte header, give a map with no lumps rather than null,
		// and it has to be freed like the others.
		vres_t *map = vres_GetMap(W_CheckNumForMap(c.map, true));
		const std::string output = testing::internal::GetCapturedStderr();
		EXPECT_EQ(map->numlumps, c.lumps);
		EXPECT_NE(output.find(c.message), std::string::npos) << output;
		vres_Free(map);
	}
}

} // namespace unity_resources_w_wad_read_test
