// The save buffer's bounded writers and readers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/savebuffer.h"

namespace unity_core_savebuffer_test
{
namespace
{
TEST(SaveBuffer, ValuesAreLittleEndianAndComeBackWidened)
{
	std::array<uint8_t, 16> storage{};
	savebuffer_t save;
	ASSERT_TRUE(P_SaveBufferFromExisting(&save, storage.data(), storage.size()));
	P_WriteU8(&save, 0xFE);
	P_WriteI16(&save, -2);
	P_WriteU32(&save, 0x11223344);
	P_WriteI32(&save, -5);
	// The first 0xFE is the single byte, 0xFE 0xFF is -2, the next four are 0x11223344 lowest byte
	// first, and the last four are -5.
	EXPECT_EQ((std::array<uint8_t, 11>{0xFE, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF, 0xFF, 0xFF}),
		(std::array<uint8_t, 11>{storage[0], storage[1], storage[2], storage[3], storage[4], storage[5], storage[6],
			storage[7], storage[8], storage[9], storage[10]}));
	// Reads and writes share one cursor, so it has to go back to the start before reading.
	save.p = save.buffer;
	// The byte went in unsigned as 0xFE; read as signed it must widen to -2, not 254.
	EXPECT_EQ(P_ReadI8(&save), -2);
	EXPECT_EQ(P_ReadI16(&save), -2);
	EXPECT_EQ(P_ReadU32(&save), 0x11223344u);
	EXPECT_EQ(P_ReadI32(&save), -5);
	EXPECT_FALSE(save.failed);
	EXPECT_EQ(P_SaveBufferRemaining(&save), 5u);
}

TEST(SaveBuffer, ReadsAndWritesStopAtTheEndAndStayFailed)
{
	std::array<uint8_t, 6> storage{1, 2, 3, 4, 5, 6};
	savebuffer_t save;
	// The buffer covers only half of the storage, so the bytes behind it show any access past the
	// end.
	P_SaveBufferFromExisting(&save, storage.data(), 3);
	EXPECT_EQ(P_ReadU16(&save), 0x0201);
	EXPECT_EQ(P_ReadU16(&save), 0) << "one byte left gives zeros";
	EXPECT_TRUE(save.failed);
	EXPECT_EQ(save.p, save.end);
	EXPECT_EQ(P_SaveBufferRemaining(&save), 0u);

	P_SaveBufferFromExisting(&save, storage.data(), 3);
	P_WriteU16(&save, 0xAAAA);
	// One byte is left, so this two-byte value fails as a whole. The single byte written next is
	// dropped too, although it would have fitted.
	P_WriteU16(&save, 0xBBBB);
	P_WriteU8(&save, 0xCC);
	EXPECT_TRUE(save.failed);
	EXPECT_EQ(storage[2], 3) << "a value that does not fit is not written, nor what follows";
	EXPECT_EQ(storage[3], 4);
}

TEST(SaveBuffer, MakingAndFreeing)
{
	savebuffer_t save;
	uint8_t byte = 0;
	EXPECT_FALSE(P_SaveBufferFromExisting(&save, nullptr, 4));
	EXPECT_FALSE(P_SaveBufferFromExisting(&save, &byte, 0));
	EXPECT_EQ(save.buffer, nullptr) << "a refused block changes nothing";
	ASSERT_TRUE(P_SaveBufferZAlloc(&save, 64));
	EXPECT_EQ(save.size, 64u);
	EXPECT_EQ(save.end - save.buffer, 64);
	P_SaveBufferFree(&save);
	EXPECT_EQ(save.buffer, nullptr);
	// Freeing twice is allowed, since the first call leaves the buffer pointer null.
	P_SaveBufferFree(&save);
	EXPECT_EQ(save.size, 0u) << "a freed buffer stays zeroed";
	EXPECT_EQ(P_SaveBufferFromFile(&save, "/nonexistent/save.bkp"), 0u);
}

TEST(SaveBuffer, BoundedStrings)
{
	// The limit is 21 characters. A text that reaches it is stored without a terminator and takes
	// 21 bytes, while a shorter one adds its terminator, so "abcde" takes 6.
	const struct
	{
		const char *text;
		std::size_t written;
		const char *read;
	} cases[] = {{"abcdefghijklmnopqrstuvwxyz0123", 21, "abcdefghijklmnopqrstu"},
		{"abcdefghijklmnopqrstu", 21, "abcdefghijklmnopqrstu"}, {"abcde", 6, "abcde"}, {"", 1, ""}};
	for (const auto &c : cases)
	{
		std::array<uint8_t, 40> storage{};
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		P_WriteStringN(&save, c.text, 21);
		// The marker directly after the string shows that the reader stops where the writer did,
		// with or without a stored terminator.
		P_WriteU8(&save, 'Z');
		EXPECT_EQ(static_cast<std::size_t>(save.p - save.buffer), c.written + 1) << c.text;
		save.p = save.buffer;
		// One byte more than the limit leaves room for the terminator that the reader adds itself.
		char name[22];
		P_ReadStringN(&save, name, sizeof(name), 21);
		EXPECT_STREQ(name, c.read);
		EXPECT_EQ(P_ReadU8(&save), 'Z');
	}
	// A destination smaller than the text keeps what fits; a text that runs into the end fails.
	std::array<uint8_t, 8> storage{'l', 'o', 'n', 'g', 't', 'e', 'x', 't'};
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	// Room for three characters and a terminator. The eight stored bytes contain no terminator, so
	// the read reaches the end of the buffer and sets the failed flag.
	char small[4];
	P_ReadString(&save, small, sizeof(small));
	EXPECT_STREQ(small, "lon");
	EXPECT_TRUE(save.failed);
}
} // namespace
} // namespace unity_core_savebuffer_test
