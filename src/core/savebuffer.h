// A byte buffer written front to back: the network save, the cup save and replays.
//
// Its capacity is fixed when it is made. Writers and readers move `p` by the
// value's width in little-endian order and never pass `end`: a writer that
// would pass it writes nothing, a reader that would pass it gives zeros and
// leaves the cursor at `end`; either marks the buffer failed until it is made
// again, so a caller tests `failed` once after a whole block.
#pragma once

#include <cstddef>
#include <cstdint>

struct savebuffer_t
{
	uint8_t *buffer = nullptr; // start
	uint8_t *p = nullptr;      // write position; none until writing starts
	uint8_t *end = nullptr;    // end of the usable part
	std::size_t size = 0;      // bytes from buffer to end
	bool failed = false;       // a read or write ran into end
	bool owned = false;        // buffer is a zone block freed by P_SaveBufferFree
};

// The buffer of the network save or load under way, for the object references.
extern savebuffer_t *current_savebuffer;
// No save or load under way.
void P_ClearCurrentSaveBuffer();

// size bytes of zone memory; false (buffer none) when nothing could be allocated.
bool P_SaveBufferZAlloc(savebuffer_t *save, std::size_t size);
// The caller's storage, which stays the caller's; false, changing nothing, for none or size 0.
bool P_SaveBufferFromExisting(savebuffer_t *save, uint8_t *storage, std::size_t size);
// The whole file in a new zone block; its length, 0 when it could not be read.
std::size_t P_SaveBufferFromFile(savebuffer_t *save, const char *filename);
// Frees an owned block and zeroes the record; a zeroed record stays zeroed.
void P_SaveBufferFree(savebuffer_t *save);
// Bytes between the cursor and end.
std::size_t P_SaveBufferRemaining(const savebuffer_t *save);

void P_WriteBytes(savebuffer_t *save, const void *bytes, std::size_t n);
void P_WriteU8(savebuffer_t *save, uint8_t value);
void P_WriteU16(savebuffer_t *save, uint16_t value);
void P_WriteU32(savebuffer_t *save, uint32_t value);
inline void P_WriteI8(savebuffer_t *save, int8_t value)
{
	P_WriteU8(save, static_cast<uint8_t>(value));
}
inline void P_WriteI16(savebuffer_t *save, int16_t value)
{
	P_WriteU16(save, static_cast<uint16_t>(value));
}
inline void P_WriteI32(savebuffer_t *save, int32_t value)
{
	P_WriteU32(save, static_cast<uint32_t>(value));
}
// The text's bytes up to its end or n bytes; a 0 byte follows only a shorter text.
void P_WriteStringN(savebuffer_t *save, const char *text, std::size_t n);
// The text and its 0 byte.
void P_WriteString(savebuffer_t *save, const char *text);

// Copies n bytes to out, or zeros when fewer remain.
void P_ReadBytes(savebuffer_t *save, void *out, std::size_t n);
uint8_t P_ReadU8(savebuffer_t *save);
uint16_t P_ReadU16(savebuffer_t *save);
uint32_t P_ReadU32(savebuffer_t *save);
inline int8_t P_ReadI8(savebuffer_t *save)
{
	return static_cast<int8_t>(P_ReadU8(save));
}
inline int16_t P_ReadI16(savebuffer_t *save)
{
	return static_cast<int16_t>(P_ReadU16(save));
}
inline int32_t P_ReadI32(savebuffer_t *save)
{
	return static_cast<int32_t>(P_ReadU32(save));
}
// Reads what P_WriteStringN wrote into out (outsize bytes, terminated); a text
// longer than outsize - 1 is cut, a text without its 0 byte before end fails.
void P_ReadStringN(savebuffer_t *save, char *out, std::size_t outsize, std::size_t n);
// Reads what P_WriteString wrote: at most outsize - 1 bytes are kept.
void P_ReadString(savebuffer_t *save, char *out, std::size_t outsize);
