// Intrusive singly linked queue with a built-in iterator. Items are any
// record whose first field is `next`, allocated zero-filled with malloc.
#pragma once

struct queue_item_t
{
	queue_item_t *next;
};

struct queue_t
{
	queue_item_t *first;  // where an item keeps its next: the queue stands in as the item before the first
	queue_item_t *last;   // the queue itself when empty
	queue_item_t *cursor; // the queue itself before a walk, none after its end
};

void M_QueueInit(queue_t *queue);
// Appends item; the item's own next is not written.
void M_QueueInsert(queue_item_t *item, queue_t *queue);
// The next item of the walk, or none at its end.
queue_item_t *M_QueueIterator(queue_t *queue);
void M_QueueResetIterator(queue_t *queue);
// Frees every item with free() and empties the queue.
void M_QueueFree(queue_t *queue);
