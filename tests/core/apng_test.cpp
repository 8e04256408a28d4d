/*
 * Writes tiny PNG pictures through the apng functions and checks the bytes that come out.
 * write_apng makes a file, libpng_reads has libpng decode it, and parse_chunks splits it into
 * chunks and compares their checksums. The acTL chunk first goes out with a placeholder count that
 * is later replaced by the final one, so the output needs seek and tell; the later cases supply
 * these in memory or leave them out. record_hook notes its calls in the global hook_call, which
 * the fixture clears before each of its cases.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_world.h"
#include "core/apng.h"

#include "temp_dir.hpp"

namespace unity_core_apng_test
{

namespace
{

struct Chunk
{
	std::string type;
	std::vector<uint8_t> data;
	bool crc_ok;
};

// PNG stores numbers with the highest byte first: 00 01 11 70 reads as 70000.
uint32_t be32(const uint8_t *p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<Chunk> parse_chunks(const std::vector<uint8_t> &file)
{
	static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	std::vector<Chunk> chunks;
	if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
	{
		ADD_FAILURE() << "no PNG signature";
		return chunks;
	}
	std::size_t at = 8;
	// The smallest chunk is 12 bytes: four each for length, type and checksum, with no data. A
	// shorter tail ends the loop and is reported by the check after it.
	while (at + 12 <= file.size())
	{
		uint32_t length = be32(&file[at]);
		if (at + 12 + length > file.size())
		{
			ADD_FAILURE() << "chunk runs past the end";
			break;
		}
		const uint8_t *type = &file[at + 4];
		// The checksum covers the type and the data but not the length field, hence 4 + length
		// bytes counted from the type.
		uint32_t crc = static_cast<uint32_t>(crc32(0, type, 4 + length));
		chunks.push_back({std::string(reinterpret_cast<const char *>(type), 4),
			std::vector<uint8_t>(type + 4, type + 4 + length), crc == be32(type + 4 + length)});
		at += 12 + length;
	}
	EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
	return chunks;
}

std::vector<uint8_t> read_file(const std::string &path)
{
	std::vector<uint8_t> bytes;
	std::FILE *f = std::fopen(path.c_str(), "rb");
	// An int, not a byte, so that a 0xFF in the file is not taken for EOF.
	for (int c; (c = std::fgetc(f)) != EOF;)
		bytes.push_back(static_cast<uint8_t>(c));
	std::fclose(f);
	return bytes;
}

struct HookCall
{
	png_uint_32 frames = 0, plays = 0;
	int calls = 0;
} hook_call;

int record_hook(png_structp, png_infop, png_uint_32 frames, png_uint_32 plays)
{
	hook_call.frames = frames;
	hook_call.plays = plays;
	hook_call.calls++;
	return 0;
}

enum class Header
{
	kInfo,
	kBeforePlteTwice,
};

// Writes a 4x3 RGB picture with the animation chunk; false after a libpng error.
bool write_apng(std::FILE *file, bool set_counts, Header header, png_uint_32 frames)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	apng_info *ainfo = apng_create_info_struct(png);
	// A libpng error jumps back to this point, so both records are released here as well. The
	// animation record goes first because its release still takes the png pointer.
	if (setjmp(png_jmpbuf(png)))
	{
		apng_destroy_info_struct(png, &ainfo);
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file);
	apng_set_set_acTL_fn(png, ainfo, record_hook);
	png_set_IHDR(png, info, 4, 3, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	if (set_counts && apng_set_acTL(png, info, ainfo, frames, 0) != 1)
		ADD_FAILURE() << "counts refused";
	if (header == Header::kBeforePlteTwice)
	{
		// Two early calls and then apng_write_info: the chunk must still come out once.
		apng_write_info_before_PLTE(png, info, ainfo);
		apng_write_info_before_PLTE(png, info, ainfo);
	}
	apng_write_info(png, info, ainfo);
	// Twelve bytes are four pixels of three channels. Each byte gets its own value, up to 2 * 40 +
	// 11 = 91 for the last one, which libpng_reads looks for.
	png_byte rows[3][12];
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 12; x++)
			rows[y][x] = static_cast<png_byte>(y * 40 + x);
	png_bytep row_pointers[3] = {rows[0], rows[1], rows[2]};
	png_write_image(png, row_pointers);
	apng_write_end(png, info, ainfo);
	apng_destroy_info_struct(png, &ainfo);
	png_destroy_write_struct(&png, &info);
	return true;
}

// libpng itself reads the picture back (an animation chunk is just skipped).
bool libpng_reads(const std::string &path)
{
	std::FILE *f = std::fopen(path.c_str(), "rb");
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		std::fclose(f);
		return false;
	}
	png_init_io(png, f);
	png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
	// The rows belong to the png structs, so they are compared before those are destroyed.
	bool ok = png_get_image_width(png, info) == 4 && png_get_image_height(png, info) == 3 &&
		png_get_rows(png, info)[2][11] == 2 * 40 + 11;
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(f);
	return ok;
}

// Neighbouring IDAT chunks fold into one entry, because pixel data may be split over several.
// Other types are kept even when repeated, so a doubled acTL would show.
std::vector<std::string> types(const std::vector<Chunk> &chunks)
{
	std::vector<std::string> out;
	for (const Chunk &c : chunks)
		if (out.empty() || out.back() != c.type || c.type != "IDAT")
			out.push_back(c.type);
	return out;
}

class ApngTest : public TestWorld
{
protected:
	void SetUp() override { hook_call = {}; }

	std::vector<Chunk> write(bool set_counts, Header header, png_uint_32 frames = 5)
	{
		std::FILE *f = std::fopen(path_.c_str(), "wb");
		EXPECT_TRUE(write_apng(f, set_counts, header, frames));
		// Closing flushes the buffered bytes, which must be in the file before it is read back
		// below.
		std::fclose(f);
		EXPECT_TRUE(libpng_reads(path_));
		auto chunks = parse_chunks(read_file(path_));
		for (const Chunk &c : chunks)
			EXPECT_TRUE(c.crc_ok) << c.type;
		return chunks;
	}

	// Declared before path_, whose initializer uses it.
	TempDir dir_;
	std::string path_ = dir_.file("anim.png");
};

} // namespace

TEST_F(ApngTest, AnimationChunkFollowsTheHeaderWithTheFinalCounts)
{
	auto chunks = write(true, Header::kInfo, 5);
	EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "acTL", "IDAT", "IEND"}));
	ASSERT_GE(chunks.size(), 2u);
	ASSERT_EQ(chunks[1].data.size(), 8u);
	EXPECT_EQ(be32(&chunks[1].data[0]), 5u);
	EXPECT_EQ(be32(&chunks[1].data[4]), 0u);
	EXPECT_EQ(hook_call.calls, 1);
	// The hook saw the placeholder, the largest 31-bit number, while the file ends up with 5.
	EXPECT_EQ(hook_call.frames, 0x7FFFFFFFu);
	EXPECT_EQ(hook_call.plays, 0u);
}

TEST_F(ApngTest, NoCountsMeansNoAnimationChunk)
{
	auto chunks = write(false, Header::kInfo);
	EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
	EXPECT_EQ(hook_call.calls, 0);
}

TEST_F(ApngTest, PlaceholderIsWrittenOnce)
{
	// 70000 is above 65535, so the count must survive in more than two bytes.
	auto chunks = write(true, Header::kBeforePlteTwice, 70000);
	EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "acTL", "IDAT", "IEND"}));
	ASSERT_GE(chunks.size(), 2u);
	EXPECT_EQ(be32(&chunks[1].data[0]), 70000u);
	EXPECT_EQ(hook_call.calls, 1);
}

TEST(Apng, MissingRecordsAreRefused)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	apng_info *ainfo = apng_create_info_struct(png);
	ASSERT_NE(ainfo, nullptr);
	EXPECT_EQ(apng_set_acTL(png, nullptr, ainfo, 1, 1), 0u);
	EXPECT_EQ(apng_set_acTL(png, info, nullptr, 1, 1), 0u);
	// A refused call must not mark the counts as set.
	EXPECT_EQ(ainfo->valid, 0u);
	apng_destroy_info_struct(png, &ainfo);
	png_destroy_write_struct(&png, &info);
}

namespace
{

// An output in memory with its own seek and tell.
struct MemoryOut
{
	std::vector<uint8_t> bytes;
	// The write position, which lies before the end of bytes after a seek back.
	std::size_t at = 0;
};

void memory_write(png_structp png, png_bytep data, png_size_t length)
{
	auto *out = static_cast<MemoryOut *>(png_get_io_ptr(png));
	// Grows only when a write passes the end. After a seek back to 33, a 20-byte chunk replaces
	// bytes 33 to 52 and what follows stays.
	if (out->at + length > out->bytes.size())
		out->bytes.resize(out->at + length);
	std::memcpy(out->bytes.data() + out->at, data, length);
	out->at += length;
}

void memory_seek(png_structp png, long position)
{
	static_cast<MemoryOut *>(png_get_io_ptr(png))->at = static_cast<std::size_t>(position);
}

long memory_tell(png_structp png)
{
	return static_cast<long>(static_cast<MemoryOut *>(png_get_io_ptr(png))->at);
}

} // namespace

TEST(Apng, CustomOutputFunctionsRewriteTheCounts)
{
	MemoryOut out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	apng_info *ainfo = apng_create_info_struct(png);
	// A libpng error in the calls below returns here with a nonzero value and fails the test.
	ASSERT_FALSE(setjmp(png_jmpbuf(png)));
	apng_set_write_fn(png, ainfo, &out, memory_write, nullptr, memory_seek, memory_tell);
	png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	apng_set_acTL(png, info, ainfo, 3, 2);
	apng_write_info(png, info, ainfo);
	png_byte row[1] = {7};
	png_write_row(png, row);
	apng_write_end(png, info, ainfo);
	apng_destroy_info_struct(png, &ainfo);
	png_destroy_write_struct(&png, &info);

	auto chunks = parse_chunks(out.bytes);
	EXPECT_EQ(types(chunks), (std::vector<std::string>{"IHDR", "acTL", "IDAT", "IEND"}));
	ASSERT_GE(chunks.size(), 2u);
	EXPECT_TRUE(chunks[1].crc_ok);
	EXPECT_EQ(be32(&chunks[1].data[0]), 3u);
	EXPECT_EQ(be32(&chunks[1].data[4]), 2u);
	// Left just after the rewritten chunk: signature, IHDR and acTL.
	EXPECT_EQ(out.at, 8u + 25u + 20u);
}

std::string last_png_error;

// libpng does not allow an error handler to return, so the text is stored first and the jump leads
// back to the setjmp in the test.
[[noreturn]] void keep_png_error(png_structp png, png_const_charp message)
{
	last_png_error = message;
	png_longjmp(png, 1);
}

TEST(Apng, OwnOutputWithoutSeekFailsCleanly)
{
	MemoryOut out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, keep_png_error, nullptr);
	png_infop info = png_create_info_struct(png);
	apng_info *ainfo = apng_create_info_struct(png);
	volatile bool failed = false;
	// The three pointers are set before this point and not changed after it, so they still hold
	// after the jump and one cleanup serves both paths.
	if (setjmp(png_jmpbuf(png)))
		failed = true;
	else
	{
		apng_set_write_fn(png, ainfo, &out, memory_write, nullptr, nullptr, nullptr);
		png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
			PNG_FILTER_TYPE_DEFAULT);
		apng_set_acTL(png, info, ainfo, 3, 2);
		// No flush function was given, and this call must pass without an error: one raised here
		// would jump away before the expected Tell Error.
		apng_flush(png, ainfo);
		apng_write_info(png, info, ainfo);
	}
	EXPECT_TRUE(failed);
	EXPECT_EQ(last_png_error, "Tell Error");
	apng_destroy_info_struct(png, &ainfo);
	png_destroy_write_struct(&png, &info);
}

} // namespace unity_core_apng_test
