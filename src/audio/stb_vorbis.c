/* The Ogg Vorbis decoder, compiled here once with its allocations routed to
   the heap of the decoder being driven (stb_heap.h); the rest of the engine
   includes its header only. */
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/stb_heap.h"

struct yrvo_stb_block
{
	struct yrvo_stb_block *previous;
	struct yrvo_stb_block *next;
	struct yrvo_stb_heap *heap;
	size_t size;
	/* Keeps the payload as aligned as malloc's. */
	max_align_t align[];
};

static _Thread_local struct yrvo_stb_heap *current_heap;

void yrvo_stb_heap_enter(struct yrvo_stb_heap *heap)
{
	current_heap = heap;
}

void yrvo_stb_heap_leave(struct yrvo_stb_heap *heap)
{
	(void)heap;
	current_heap = NULL;
}

static void unlink_block(struct yrvo_stb_block *block)
{
	struct yrvo_stb_heap *heap = block->heap;
	if (!heap)
		return;
	if (block->previous)
		block->previous->next = block->next;
	else
		heap->blocks = block->next;
	if (block->next)
		block->next->previous = block->previous;
	heap->used -= block->size;
}

static void *heap_malloc(size_t size)
{
	struct yrvo_stb_heap *heap = current_heap;
	if (size > SIZE_MAX - sizeof(struct yrvo_stb_block))
		return NULL;
	if (heap && (size > heap->limit || heap->used > heap->limit - size))
		return NULL;
	/* Zeroed: on some error paths the decoder frees pointers from a table it
	   had not filled yet. */
	struct yrvo_stb_block *block = calloc(1, sizeof *block + size);
	if (!block)
		return NULL;
	block->heap = heap;
	block->size = size;
	block->previous = NULL;
	block->next = NULL;
	if (heap)
	{
		block->next = heap->blocks;
		if (heap->blocks)
			heap->blocks->previous = block;
		heap->blocks = block;
		heap->used += size;
	}
	return block + 1;
}

static void heap_free(void *pointer)
{
	if (!pointer)
		return;
	struct yrvo_stb_block *block = (struct yrvo_stb_block *)pointer - 1;
	unlink_block(block);
	free(block);
}

static void *heap_realloc(void *pointer, size_t size)
{
	if (!pointer)
		return heap_malloc(size);
	struct yrvo_stb_block *old = (struct yrvo_stb_block *)pointer - 1;
	void *grown = heap_malloc(size);
	if (!grown)
		return NULL;
	memcpy(grown, pointer, old->size < size ? old->size : size);
	heap_free(pointer);
	return grown;
}

void yrvo_stb_heap_release(struct yrvo_stb_heap *heap)
{
	while (heap->blocks)
		heap_free(heap->blocks + 1);
}

/* The system headers are in; from here on the decoder's calls are ours. */
#define malloc(size) heap_malloc(size)
#define free(pointer) heap_free(pointer)
#define realloc(pointer, size) heap_realloc(pointer, size)

#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
