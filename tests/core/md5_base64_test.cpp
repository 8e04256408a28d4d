/*
 * Checks the MD5 functions and the base64 coder against published vectors and against each other.
 * For MD5, the same data goes through the one-call, streaming and file routes, and the digests are
 * compared as hex text. A large file is also compared with the system's md5sum command. For
 * base64, text is encoded and decoded back, then malformed input is tried.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/md5.h"
#include "modp_b64/modp_b64.h"

#include "temp_dir.hpp"

namespace unity_core_md5_base64_test
{

namespace
{

std::string hex(const unsigned char *digest)
{
	std::string out;
	char two[3];
	for (std::size_t i = 0; i < MD5_DIGEST_SIZE; i++)
	{
		std::snprintf(two, sizeof two, "%02x", digest[i]);
		out += two;
	}
	return out;
}

std::string md5_hex(const std::string &data)
{
	unsigned char digest[MD5_DIGEST_SIZE];
	// The function returns the digest buffer it was given, which callers may rely on to chain
	// calls.
	EXPECT_EQ(md5_buffer(data.data(), data.size(), digest), digest);
	return hex(digest);
}

// The seed is fixed, so a given size and seed yield the same bytes on every run.
std::string random_bytes(std::size_t n, uint32_t seed)
{
	std::mt19937 rng(seed);
	std::string s(n, '\0');
	for (char &c : s)
		c = static_cast<char>(rng());
	return s;
}

// Every call on one folder overwrites the same file, so a path returned earlier then leads to the
// newer data. Binary mode keeps the bytes unchanged.
std::string write_file(const TempDir &dir, const std::string &data)
{
	std::string path = dir.file("data");
	std::FILE *f = std::fopen(path.c_str(), "wb");
	std::fwrite(data.data(), 1, data.size(), f);
	std::fclose(f);
	return path;
}

std::string md5_file_hex(const std::string &path)
{
	std::FILE *f = std::fopen(path.c_str(), "rb");
	unsigned char digest[MD5_DIGEST_SIZE];
	EXPECT_EQ(md5_stream(f, digest), 0);
	std::fclose(f);
	return hex(digest);
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
	const std::pair<std::string, std::string> vectors[] = {
		{"", "d41d8cd98f00b204e9800998ecf8427e"},
		{"a", "0cc175b9c0f1b6a831c399e269772661"},
		{"abc", "900150983cd24fb0d6963f7d28e17f72"},
		{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
		{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
		{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
			"57edf4a22be3c955ac49da2e2107b67a"},
	};
	TempDir dir;
	for (const auto &[text, digest] : vectors)
	{
		SCOPED_TRACE(text);
		EXPECT_EQ(md5_hex(text), digest);
		EXPECT_EQ(md5_file_hex(write_file(dir, text)), digest);
	}
}

TEST(Md5, StreamingAndFilesAgreeAroundBlockBoundaries)
{
	TempDir dir;
	const std::string data = random_bytes(3 * 4096 + 200, 7);
	// MD5 works in 64-byte blocks and appends one marker byte and an 8-byte length. So 55 bytes
	// still fit one block (55 + 1 + 8 = 64), while 56 need a second; 119 and 120 are the same edge
	// one block later.
	for (std::size_t len : {55, 56, 57, 63, 64, 65, 119, 120, 128, 4095, 4096, 4097, 8192, 8193, 3 * 4096 + 200})
	{
		SCOPED_TRACE(len);
		const std::string part = data.substr(0, len);
		const std::string whole = md5_hex(part);
		EXPECT_EQ(md5_file_hex(write_file(dir, part)), whole);

		// Fed in uneven pieces through the streaming steps.
		md5_ctx ctx;
		md5_init_ctx(&ctx);
		// Pieces run 1, 4, 13, 40, 24, 73 and so on, between 1 and 97 bytes, so they start and end
		// at changing places within a block. The offset advances by the piece just fed before the
		// next size is worked out, and std::min keeps the last piece inside the data.
		for (std::size_t at = 0, piece = 1; at < len; at += piece, piece = piece * 3 % 97 + 1)
			md5_process_bytes(part.data() + at, std::min(piece, len - at), &ctx);
		unsigned char digest[MD5_DIGEST_SIZE];
		md5_finish_ctx(&ctx, digest);
		EXPECT_EQ(hex(digest), whole);
	}
}

TEST(Md5, StreamDigestsFromTheCurrentPositionAndReportsReadErrors)
{
	TempDir dir;
	std::string path = write_file(dir, "xyzabc");
	std::FILE *f = std::fopen(path.c_str(), "rb");
	// Skips "xyz", so the digest expected below is that of "abc" alone.
	std::fseek(f, 3, SEEK_SET);
	unsigned char digest[MD5_DIGEST_SIZE];
	EXPECT_EQ(md5_stream(f, digest), 0);
	EXPECT_EQ(hex(digest), "900150983cd24fb0d6963f7d28e17f72");
	std::fclose(f);

	// Reading a stream opened for writing fails; the result stays untouched.
	f = std::fopen(path.c_str(), "ab");
	unsigned char untouched[MD5_DIGEST_SIZE];
	std::memset(untouched, 0xEE, sizeof untouched);
	EXPECT_EQ(md5_stream(f, untouched), 1);
	// Each of the 16 bytes set to 0xEE prints as "ee", hence 32 letters.
	EXPECT_EQ(hex(untouched), std::string(32, 'e'));
	std::fclose(f);
}

TEST(Md5, LargeFileMatchesMd5sum)
{
	TempDir dir;
	// The 17 extra bytes leave a partial block at the end of the file.
	std::string path = write_file(dir, random_bytes(6 * 1024 * 1024 + 17, 99));
	std::string cmd = "md5sum " + path;
	std::FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	char line[128] = {};
	ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
	// A non-zero status means that md5sum failed or was not found, so its output could not serve
	// as the reference.
	ASSERT_EQ(pclose(p), 0);
	// The output line of md5sum starts with the 32 hex digits, followed by the file name.
	EXPECT_EQ(md5_file_hex(path), std::string(line, 32));
}

TEST(Base64, Rfc4648VectorsRoundTrip)
{
	const std::pair<std::string, std::string> vectors[] = {
		{"", ""},
		{"f", "Zg=="},
		{"fo", "Zm8="},
		{"foo", "Zm9v"},
		{"foob", "Zm9vYg=="},
		{"fooba", "Zm9vYmE="},
		{"foobar", "Zm9vYmFy"},
		{"Man", "TWFu"},
		{std::string("\xfb\xff\xbf", 3), "+/+/"},
	};
	for (const auto &[plain, text] : vectors)
	{
		SCOPED_TRACE(text);
		// The encoded length includes room for a terminator, which the returned count leaves out.
		// Filling with 'X' makes a missing terminator show up in the string comparison.
		std::vector<char> encoded(modp_b64_encode_len(plain.size()), 'X');
		EXPECT_EQ(modp_b64_encode(encoded.data(), plain.data(), plain.size()), text.size());
		EXPECT_STREQ(encoded.data(), text.c_str());

		std::vector<char> decoded(modp_b64_decode_len(text.size()));
		std::size_t n = modp_b64_decode(decoded.data(), text.data(), text.size());
		ASSERT_EQ(n, plain.size());
		// The string is built from the returned count, since decoded data is binary and may
		// contain zero bytes.
		EXPECT_EQ(std::string(decoded.data(), n), plain);
	}

	// A 64-byte digest travels as 88 characters.
	const std::string digest = random_bytes(64, 3);
	// 64 bytes are 21 groups of three, making 84 characters, plus one byte that becomes four with
	// its padding: 88, and one more for the terminator.
	char text[89];
	ASSERT_EQ(modp_b64_encode(text, digest.data(), digest.size()), 88u);
	char back[modp_b64_decode_len(88)];
	ASSERT_EQ(modp_b64_decode(back, text, 88), 64u);
	EXPECT_EQ(std::string(back, 64), digest);
}

TEST(Base64, DecodingRejectsInvalidText)
{
	// clang-format off
	const std::string bad[] = {
		"TWFu\n", "TW=u", "TQ", "TWF", "TWFuT", "====", "T===", "=AAA", "TQ=A", "TW u",
		"TW-u", "TW_u", "TWF\xc3", std::string("TW\0u", 4), "TWFu====",
	};
	// clang-format on
	for (const std::string &text : bad)
	{
		SCOPED_TRACE(text);
		std::vector<char> out(modp_b64_decode_len(text.size()));
		// Line breaks, missing or misplaced padding, the URL-safe characters - and _, non-ASCII
		// bytes and embedded zeros all give the error value instead of a partial result.
		EXPECT_EQ(modp_b64_decode(out.data(), text.data(), text.size()), MODP_B64_ERROR);
	}
	// The leftover low bits of a final partial group are ignored.
	char out[4];
	// T and R stand for 010011 and 010001. The first eight bits, 01001101, are 'M', and the
	// remaining 0001 is dropped; the usual spelling "TQ==" has zeros there.
	ASSERT_EQ(modp_b64_decode(out, "TR==", 4), 1u);
	EXPECT_EQ(out[0], 'M');
	ASSERT_EQ(modp_b64_decode(out, "TWE=", 4), 2u);
	EXPECT_EQ(std::string(out, 2), "Ma");
	// Empty input is valid and decodes to zero bytes, which is distinct from the error value.
	EXPECT_EQ(modp_b64_decode(out, "", 0), 0u);
}

} // namespace unity_core_md5_base64_test
