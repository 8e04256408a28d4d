/*
 * Exercises the stream types over temporary files, spans and vectors, checking byte counts,
 * positions, exception texts and zlib inflation. make_bytes supplies repeatable input, write_file
 * puts it on disk, and what comes out is compared with it byte for byte. PieceRecorder and
 * TrickleStream serve as the inner stream of a wrapper, one to show how output is cut up, the
 * other to deliver input in small portions. deflate_with calls zlib directly, so the inflating
 * stream is measured against zlib itself. A read into a non-empty buffer returns 0 at the end,
 * while fixed-size helpers such as read_fully throw UnexpectedEof.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <random>

#include "io/streams.hpp"
#include "io/zlib_stream.hpp"

#include "temp_dir.hpp"

namespace unity_io_io_streams_test
{

using namespace yrvo::io;

namespace
{

// The same size and seed give the same bytes on each platform, since the standard fixes the output
// of mt19937. The modulus 11 is the length of the literal without its closing zero, so no zero
// byte appears.
std::vector<std::byte> make_bytes(std::size_t n, uint32_t seed = 1)
{
	std::vector<std::byte> v(n);
	std::mt19937 rng(seed);
	// Text-like bytes so deflate has something to squeeze.
	for (auto &b : v)
		b = std::byte("abcdefgh  \n"[rng() % 11]);
	return v;
}

void write_file(const std::string &path, std::span<const std::byte> bytes)
{
	// Opening truncates an older file of that name, so test cases can reuse one path. The
	// destructor closes the file, so it is complete when the function returns.
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs f and requires an exception of type E, or one derived from it, whose text matches exactly.
// An exception of another type passes through and fails the test in gtest.
template <typename E, typename F>
void expect_throw_text(F &&f, const std::string &text)
{
	try
	{
		f();
		ADD_FAILURE() << "no exception, expected: " << text;
	}
	catch (const E &e)
	{
		EXPECT_EQ(std::string(e.what()), text);
	}
}

// Records the size of every write it receives.
struct PieceRecorder
{
	std::vector<std::size_t> pieces;
	std::vector<std::byte> bytes;
	// Reports the whole span as taken, so the sizes in pieces are the caller's own choice and not
	// the result of short writes.
	std::size_t write(std::span<const std::byte> s)
	{
		pieces.push_back(s.size());
		bytes.insert(bytes.end(), s.begin(), s.end());
		return s.size();
	}
};

} // namespace

TEST(FileStream, MisuseAndSystemErrorsThrowWithTheirTexts)
{
	TempDir dir;
	expect_throw_text<FileStreamException>([&] { FileStream(dir.file("missing"), FileStreamMode::kRead); },
		std::strerror(ENOENT));
	expect_throw_text<std::invalid_argument>([&] { FileStream(dir.file("x"), static_cast<FileStreamMode>(3)); },
		"file stream mode unsupported");

	std::byte buf[4];
	FileStream empty;
	expect_throw_text<std::domain_error>([&] { empty.read(buf); }, "FileStream is empty");
	expect_throw_text<std::domain_error>([&] { empty.write(buf); }, "FileStream is empty");
	expect_throw_text<std::domain_error>([&] { empty.seek(SeekFrom::kStart, 0); }, "FileStream is empty");
	// Closing is the one call here that an empty stream accepts.
	EXPECT_NO_THROW(empty.close());

	// Also creates the file, which has to exist before the reader below can open it.
	FileStream writer(dir.file("w"), FileStreamMode::kWrite);
	expect_throw_text<std::domain_error>([&] { writer.read(buf); }, "FileStream is not in read mode");
	expect_throw_text<std::invalid_argument>([&] { writer.seek(static_cast<SeekFrom>(3), 0); }, "invalid SeekFrom");
	FileStream appender(dir.file("w"), FileStreamMode::kAppend);
	expect_throw_text<std::domain_error>([&] { appender.read(buf); }, "FileStream is not in read mode");
	FileStream reader(dir.file("w"), FileStreamMode::kRead);
	expect_throw_text<std::domain_error>([&] { reader.write(buf); }, "FileStream is not in writable mode");
	// A negative position is refused by the system and the stream stays open.
	EXPECT_THROW(reader.seek(SeekFrom::kStart, -5), FileStreamException);
	EXPECT_TRUE(reader.is_open());
}

TEST(FileStream, WritesAppendsSeeksAndMoves)
{
	TempDir dir;
	const std::string path = dir.file("data");
	{
		FileStream out(path, FileStreamMode::kWrite);
		write_u32(out, 0xBA5ED321);
		out.close();
		EXPECT_FALSE(out.is_open());
	}
	{
		// Appending must keep the four bytes already there. The stream is closed by the end of its
		// scope, before the file is opened for reading.
		FileStream out(path, FileStreamMode::kAppend);
		write_u8(out, 0x7F);
	}
	FileStream in(path, FileStreamMode::kRead);
	EXPECT_EQ(in.seek(SeekFrom::kEnd, 0), 5);
	EXPECT_EQ(in.seek(SeekFrom::kStart, 1), 1);
	EXPECT_EQ(in.seek(SeekFrom::kCurrent, -1), 0);

	// The position moves along with the handle: the seeks left it at 0, so moved reads bytes 0 to
	// 3 and assigned carries on with byte 4, the last one.
	FileStream moved(std::move(in));
	EXPECT_FALSE(in.is_open());
	EXPECT_EQ(read_u32(moved), 0xBA5ED321u);
	FileStream assigned;
	assigned = std::move(moved);
	EXPECT_FALSE(moved.is_open());
	EXPECT_EQ(read_u8(assigned), 0x7F);
	EXPECT_THROW(read_u8(assigned), UnexpectedEof);
}

TEST(BufferedInputStream, DeliversWholeRequestsAndThenTheEnd)
{
	TempDir dir;
	struct Case
	{
		std::size_t file_size;
		std::vector<std::size_t> reads;
		std::vector<std::size_t> expected;
	};
	// A short count is allowed only at the end of the file. In the third row 1 + 8192 + 8192 =
	// 16385 bytes are gone, so the request for 5000 gets the remaining 3615; the one-byte read
	// also shifts the later ones off multiples of 8192.
	const Case cases[] = {
		{4, {10, 10}, {4, 0}},
		{20000, {10000, 10000, 1}, {10000, 10000, 0}},
		{20000, {1, 8192, 8192, 5000}, {1, 8192, 8192, 3615}},
		{0, {0, 5}, {0, 0}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.file_size);
		auto bytes = make_bytes(c.file_size);
		write_file(dir.file("f"), bytes);
		BufferedInputStream in(FileStream(dir.file("f"), FileStreamMode::kRead));
		std::vector<std::byte> got;
		for (std::size_t i = 0; i < c.reads.size(); i++)
		{
			std::vector<std::byte> buf(c.reads[i]);
			EXPECT_EQ(in.read(buf), c.expected[i]);
			// Takes the expected count, so a wrong result from read can't push the range beyond
			// buf.
			got.insert(got.end(), buf.begin(), buf.begin() + std::min(c.reads[i], c.expected[i]));
		}
		EXPECT_EQ(got, bytes);
	}
}

TEST(BufferedOutputStream, HandsOnPiecesOfAtMostTheCapacity)
{
	auto bytes = make_bytes(20000);
	BufferedOutputStream out(PieceRecorder{});
	EXPECT_EQ(out.write(bytes), 20000u);
	// 20000 = 8192 + 8192 + 3616. The last, partly filled piece has been handed on before flush is
	// called, so neither the empty write nor the flush adds a fourth.
	EXPECT_EQ(out.stream().pieces, (std::vector<std::size_t>{8192, 8192, 3616}));
	EXPECT_EQ(out.stream().bytes, bytes);
	EXPECT_EQ(out.write({}), 0u);
	out.flush();
	EXPECT_EQ(out.stream().pieces.size(), 3u);

	BufferedOutputStream tiny(PieceRecorder{}, 0); // clamped to one byte
	EXPECT_EQ(tiny.write(std::span(bytes).first(3)), 3u);
	EXPECT_EQ(tiny.stream().pieces, (std::vector<std::size_t>{1, 1, 1}));
}

TEST(SpanStream, ExactReadsSeeksAndRemaining)
{
	std::vector<std::byte> data(100);
	// Byte i holds the value i, so each value read below tells the offset it came from.
	std::iota(reinterpret_cast<uint8_t *>(data.data()), reinterpret_cast<uint8_t *>(data.data()) + 100, 0);
	SpanStream s(data);
	s.seek(SeekFrom::kStart, 30);
	EXPECT_EQ(remaining(s), 70u);
	EXPECT_EQ(s.position(), 30u);

	s.seek(SeekFrom::kEnd, -3);
	std::byte four[4];
	// Only three bytes are left for a request of four. A failed read_fully takes none of them, so
	// the position is still 97 and the next reads start there.
	expect_throw_text<UnexpectedEof>([&] { read_fully(s, four); }, "read buffer size > remaining bytes in span");
	EXPECT_EQ(s.position(), 97u);
	// The low byte comes first: 97 + 98 * 256 = 25185.
	EXPECT_EQ(read_u16(s), 97 | 98 << 8);
	EXPECT_EQ(read_u8(s), 99);

	expect_throw_text<std::logic_error>([&] { s.seek(SeekFrom::kStart, -1); }, "start offset is out of bounds");
	expect_throw_text<std::logic_error>([&] { s.seek(SeekFrom::kEnd, -101); }, "end offset is out of bounds");
	// 100 + INT64_MAX doesn't fit in 64 signed bits; the seek must refuse it and leave the
	// position at 100.
	expect_throw_text<std::logic_error>([&] { s.seek(SeekFrom::kCurrent, INT64_MAX); },
		"start offset is out of bounds");
	EXPECT_EQ(s.position(), 100u);

	// Past the end is accepted; reads there deliver nothing.
	EXPECT_EQ(s.seek(SeekFrom::kCurrent, 50), 150);
	EXPECT_EQ(s.read(four), 0u);
	// The position is 150 in 100 bytes; a plain unsigned subtraction would wrap to a huge number
	// instead of 0.
	EXPECT_EQ(remaining(s), 0u);
}

TEST(VecStream, WritesGrowAndFillGapsWithZeros)
{
	VecStream v;
	write_u32(v, 0xBA5ED321);
	EXPECT_EQ(v.vector(), (std::vector<std::byte>{std::byte(0x21), std::byte(0xD3), std::byte(0x5E), std::byte(0xBA)}));
	// Seeking alone adds nothing. The write at position 6 extends the vector to 8 bytes and leaves
	// bytes 4 and 5 as zeros.
	v.seek(SeekFrom::kEnd, 2);
	write_u16(v, 0x0201);
	EXPECT_EQ(v.vector().size(), 8u);
	EXPECT_EQ(v.vector()[4], std::byte(0));
	v.seek(SeekFrom::kStart, 0);
	EXPECT_EQ(read_u32(v), 0xBA5ED321u);
	std::byte five[5];
	// Four bytes remain after the read, one fewer than requested.
	EXPECT_THROW(read_fully(v, five), UnexpectedEof);
}

TEST(PipeAll, CopiesEverythingAndNothingFromAnEmptySource)
{
	SpanStream empty;
	VecStream sink;
	EXPECT_EQ(pipe_all(empty, sink), 0u);
	EXPECT_TRUE(sink.vector().empty());

	TempDir dir;
	auto bytes = make_bytes(5000);
	write_file(dir.file("f"), bytes);
	BufferedInputStream in(FileStream(dir.file("f"), FileStreamMode::kRead));
	EXPECT_EQ(pipe_all(in, sink), 5000u);
	EXPECT_EQ(sink.vector(), bytes);
}

namespace
{

// Compresses with zlib itself: window bits 15 zlib, 31 gzip, -15 raw deflate.
std::vector<std::byte> deflate_with(std::span<const std::byte> data, int window_bits)
{
	z_stream z{};
	EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
	// Output space for the worst case lets a single deflate call with Z_FINISH reach Z_STREAM_END.
	// deflateBound needs the initialised stream, as the result depends on its settings.
	std::vector<std::byte> out(deflateBound(&z, data.size()) + 32);
	// zlib declares the input pointer without const but doesn't write through it.
	z.next_in = reinterpret_cast<Bytef *>(const_cast<std::byte *>(data.data()));
	z.avail_in = static_cast<uInt>(data.size());
	z.next_out = reinterpret_cast<Bytef *>(out.data());
	z.avail_out = static_cast<uInt>(out.size());
	EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

// An input stream that is not in memory and delivers few bytes per read.
struct TrickleStream
{
	VecStream source;
	// With at most 777 bytes per read, the inflater has to pick up again in the middle of
	// compressed data.
	std::size_t read(std::span<std::byte> s) { return source.read(s.first(std::min<std::size_t>(s.size(), 777))); }
};

template <typename Inner>
std::vector<std::byte> inflate_all(Inner inner, ZlibFormat format, std::size_t step)
{
	ZlibInputStream in(std::move(inner), format);
	std::vector<std::byte> out, buf(step);
	// step must not be 0, since a read into an empty buffer returns 0 and would look like the end.
	while (std::size_t n = in.read(buf))
		out.insert(out.end(), buf.begin(), buf.begin() + n);
	// The end must last: another read gives 0 again.
	EXPECT_EQ(in.read(buf), 0u);
	return out;
}

} // namespace

TEST(ZlibInputStream, InflatesZlibGzipAndRawDeflate)
{
	struct Format
	{
		const char *name;
		int window_bits;
		ZlibFormat format;
	};
	// kAuto has to tell zlib from gzip by the header. Raw deflate has none, so its format must be
	// named.
	const Format formats[] = {
		{"zlib", 15, ZlibFormat::kAuto},
		{"gzip", 31, ZlibFormat::kAuto},
		{"raw", -15, ZlibFormat::kRawDeflate},
	};
	for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(300000)})
	{
		auto data = make_bytes(size, static_cast<uint32_t>(size));
		for (const Format &f : formats)
		{
			auto packed = deflate_with(data, f.window_bits);
			// size + 1 asks for more than the whole output at once, and stays above 0 for empty
			// data.
			for (std::size_t step : {std::size_t(1), std::size_t(4093), size + 1})
			{
				// Byte by byte, the largest size would take 300000 reads for each stream.
				if (step == 1 && size > 5000)
					continue;
				SCOPED_TRACE(std::string(f.name) + " size " + std::to_string(size) + " step " + std::to_string(step));
				EXPECT_EQ(inflate_all(SpanStream(packed), f.format, step), data);
				EXPECT_EQ(inflate_all(TrickleStream{VecStream(packed)}, f.format, step), data);
			}
		}
	}
}

TEST(ZlibInputStream, InflatesFromASpanAndStopsAfterClose)
{
	auto data = make_bytes(10000);
	auto packed = deflate_with(data, 15);
	// With parentheses this would parse as a function declaration; the braces make it an object.
	ZlibInputStream in{SpanStream(packed)};
	std::vector<std::byte> got(100);
	read_fully(in, got);
	EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
	in.close();
	// 9900 bytes are still unread, yet a closed stream reports the end and doesn't throw.
	EXPECT_EQ(in.read(got), 0u);
}

TEST(ZlibInputStream, BadDataThrowsWithZlibsReason)
{
	auto data = make_bytes(50000);
	auto packed = deflate_with(data, 15);

	// The corrupt copy overwrites bytes 10 to 39, so the data must be longer than that.
	ASSERT_GT(packed.size(), 40u);
	auto corrupt = packed;
	// The two-byte zlib header stays intact, so the error comes from the compressed data and not
	// from the header check.
	std::fill(corrupt.begin() + 10, corrupt.begin() + 40, std::byte(0xFF));
	auto truncated = std::vector<std::byte>(packed.begin(), packed.begin() + packed.size() / 2);
	// Cuts into the four-byte checksum at the end: all the data is present, but the stream never
	// finishes, and that must not pass for a normal end.
	auto truncated_trailer = std::vector<std::byte>(packed.begin(), packed.end() - 2);
	std::vector<std::byte> not_zlib = make_bytes(100);

	struct Case
	{
		const char *name;
		std::vector<std::byte> bytes;
		const char *reason;
	};
	const Case cases[] = {
		{"corrupt", corrupt, "(Z_DATA_ERROR) "},
		{"truncated", truncated, "(Z_BUF_ERROR) "},
		{"truncated trailer", truncated_trailer, "(Z_BUF_ERROR) "},
		{"no header", not_zlib, "(Z_DATA_ERROR) "},
		{"empty", {}, "(Z_BUF_ERROR) "},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<std::byte> buf(data.size() + 1);
		auto expect_reason = [&](auto &&in) {
			try
			{
				// Bytes may be delivered before the error shows, so reading goes on until it
				// throws; a 0 here means that bad input was taken for a complete stream.
				while (in.read(buf) != 0)
				{
				}
				ADD_FAILURE() << "no exception";
			}
			catch (const ZlibException &e)
			{
				EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
				// rfind with position 0 looks only at the start, so this tests the prefix.
				EXPECT_EQ(std::string(e.what()).rfind("yrvo::io::ZlibException: zlib error: ", 0), 0u);
			}
		};
		expect_reason(ZlibInputStream{VecStream(c.bytes)});
		expect_reason(ZlibInputStream{TrickleStream{VecStream(c.bytes)}});
	}
}

TEST(ZlibException, NamesTheCode)
{
	EXPECT_STREQ(ZlibException(-3, "invalid block type").what(),
		"yrvo::io::ZlibException: zlib error: (Z_DATA_ERROR) invalid block type");
	// 7 is no zlib code and there is no message, so both fall back to fixed words.
	EXPECT_STREQ(ZlibException(7, nullptr).what(), "yrvo::io::ZlibException: zlib error: (UNKNOWN) nullptr");
	EXPECT_EQ(ZlibException(2, nullptr).code(), 2);
}

} // namespace unity_io_io_streams_test
