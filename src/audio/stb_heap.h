/* The Ogg Vorbis decoder's memory, one heap per open decoder. The decoder
   trusts sizes from the stream and frees nothing on some of its error paths,
   so each decoder allocates from a heap of its own, with a limit: past the
   limit an allocation fails (the decoder reports "out of memory"), and
   releasing the heap frees whatever the decoder left behind. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

	struct yrvo_stb_block;

	struct yrvo_stb_heap
	{
		struct yrvo_stb_block *blocks;
		size_t used;
		size_t limit;
	};

	/* The decoder's allocations on this thread go to the heap until leave. */
	void yrvo_stb_heap_enter(struct yrvo_stb_heap *heap);
	void yrvo_stb_heap_leave(struct yrvo_stb_heap *heap);
	/* Frees every block still in the heap. */
	void yrvo_stb_heap_release(struct yrvo_stb_heap *heap);

#ifdef __cplusplus
}
#endif
