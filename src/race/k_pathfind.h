// A* shortest-path search over a graph described only through callbacks; the
// open set is the binary min-heap.
#pragma once

#include <cstddef>
#include <cstdint>

struct pathrequest_t;

// One searched node.
struct pathnode_t
{
	size_t heapindex; // its slot in the open set; SIZE_MAX when not in it
	void *nodedata;
	pathnode_t *camefrom; // null for the start
	uint32_t gscore;
	uint32_t hscore; // the estimate it was ordered by; 0 where the search ordered nothing (a walk along a chain)
};

using getconnectednodesfunc = void **(*)(void *data, size_t *numconnections);
using getnodeconnectioncostsfunc = uint32_t *(*)(void *data);
using getnodeheuristicfunc = uint32_t (*)(void *data1, void *data2);
using getnodetraversablefunc = bool (*)(void *data, void *prevdata);
using getpathfindfinishedfunc = bool (*)(const pathnode_t *node, const pathrequest_t *request);
using getnodeindexfunc = size_t (*)(const void *data);

// Filled by the caller. Zero capacities become 8, and grown ones are written
// back, so a caller can start its next search big enough. The callbacks answer
// the same each time they are asked about a node (a search may ask twice), and
// the finished test reads only a node's data and g score.
struct pathrequest_t
{
	size_t opensetcapacity;
	size_t closedsetcapacity;
	size_t nodesarraycapacity;
	void *startnodedata;
	void *endnodedata;
	uint32_t endgscore; // for finished tests that stop at a distance
	getconnectednodesfunc getconnectednodes;
	getnodeconnectioncostsfunc getconnectioncosts;
	getnodeheuristicfunc getheuristic;
	getnodetraversablefunc gettraversable;
	getpathfindfinishedfunc getfinished;
	// Optional: the graph's own numbering of its nodes, 0 to nodeindexcount - 1 (SIZE_MAX for a node outside it).
	// With it a search finds the nodes it has seen in an array rather than by hashing their data.
	getnodeindexfunc getnodeindex;
	size_t nodeindexcount;
};

// A found path: slot 0 the start, each copy's camefrom the slot before it.
// The array is zone memory the caller frees (K_FreePath).
struct pathresult_t
{
	size_t numnodes;
	pathnode_t *array;
	uint32_t totaldist;
};

// True when a path was found and written into result; false for an invalid
// request (with debug lines) or no path (result untouched).
bool K_PathfindAStar(pathresult_t *result, pathrequest_t *request);
// Drops the memory the searches keep between them (between searches only).
void K_ResetPathfinding();
// Writes the chain of nodes ending in destination into result.
bool K_ReconstructPath(pathresult_t *result, const pathnode_t *destination);
// Stores a node's open-set slot.
void K_NodeUpdateHeapIndex(pathnode_t *node, size_t newindex);
// Frees a result's array and empties it.
void K_FreePath(pathresult_t *result);
