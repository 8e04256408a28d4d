/*
 * Links caller-allocated items by letting the queue pose as the item before the first, so
 * inserting and walking need no empty-queue case.
 */
#include "core/m_queue.h"

#include <cstdlib>

static queue_item_t *AsItem(queue_t *queue)
{
	return reinterpret_cast<queue_item_t *>(queue);
}

void M_QueueInit(queue_t *queue)
{
	queue->first = nullptr;
	queue->last = AsItem(queue);
	queue->cursor = AsItem(queue);
}

void M_QueueInsert(queue_item_t *item, queue_t *queue)
{
	queue->last->next = item;
	queue->last = item;
}

queue_item_t *M_QueueIterator(queue_t *queue)
{
	if (!queue->cursor)
		return nullptr;
	queue->cursor = queue->cursor->next;
	return queue->cursor;
}

void M_QueueResetIterator(queue_t *queue)
{
	queue->cursor = AsItem(queue);
}

void M_QueueFree(queue_t *queue)
{
	queue_item_t *item = queue->first;
	while (item)
	{
		// Stops at last, whatever that item's next holds, and reads next before the item is freed.
		queue_item_t *next = item == queue->last ? nullptr : item->next;
		std::free(item);
		item = next;
	}
	M_QueueInit(queue);
}
