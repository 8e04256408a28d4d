#include "race/k_pathfind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "race/k_bheap.h"
#include "sdl/i_system.h"

namespace
{

constexpr size_t kNone = SIZE_MAX;
constexpr size_t kDefaultCapacity = 8;

// Which store node each of the graph's numbers has in a search. The slots
// outlive their search: one counts only while it carries the search's mark,
// so a search starts without clearing a slot for every node of the graph.
struct NumberedSlots
{
	void Begin(size_t count)
	{
		if (marks.size() < count)
		{
			marks.resize(count, 0);
			slots.resize(count);
		}
		if (++mark == 0)
		{
			std::fill(marks.begin(), marks.end(), 0);
			mark = 1;
		}
	}
	size_t Find(size_t number) const { return marks[number] == mark ? slots[number] : kNone; }
	void Remember(size_t number, size_t index)
	{
		marks[number] = mark;
		slots[number] = index;
	}
	std::vector<uint32_t> marks;
	std::vector<size_t> slots;
	uint32_t mark = 0;
	bool inuse = false;
};

// The slots searches share; a search started inside a callback of another
// numbers its nodes in slots of its own.
NumberedSlots g_sharedslots;

// The nodes of one search, addressed by index so that growing the store
// leaves every reference to a node (open set, closed set, came-from) valid.
// The open set's item data is the node's index plus one. A search's memory
// comes from a buffer of its own (the heap only past it): the karts search
// the waypoint graph many times a tic, and a heap allocation for every node
// seen took a tenth of a race's time.
struct SearchStore
{
	explicit SearchStore(std::pmr::memory_resource *memory)
		: nodes(memory), camefrom(memory), closed(memory), bydata(memory)
	{
	}
	// The store's node for data; kNone when the search has not seen it.
	size_t Find(void *data, size_t number) const
	{
		if (number < numbercount)
			return numbered->Find(number);
		const auto known = bydata.find(data);
		return known == bydata.end() ? kNone : known->second;
	}
	void Remember(void *data, size_t number, size_t index)
	{
		if (number < numbercount)
			numbered->Remember(number, index);
		else
			bydata.emplace(data, index);
	}
	std::pmr::vector<pathnode_t> nodes; // their camefrom stays null
	std::pmr::vector<size_t> camefrom;  // kNone for the start
	std::pmr::vector<bool> closed;
	NumberedSlots *numbered = nullptr; // by the graph's numbering, when the request gives one
	size_t numbercount = 0;
	std::pmr::unordered_map<void *, size_t> bydata; // the nodes outside it
	size_t closedcount = 0;
};

// The search that the heap's callback reaches; a search started from inside
// a callback saves and puts back the one around it.
SearchStore *g_activesearch = nullptr;

// The open set's array outlives its search: the next search takes it back
// instead of allocating one (a search started inside a callback gets its own).
// Past its count the array holds nothing a search reads.
minheap_t g_spareopenset{};

void TakeOpenSet(minheap_t *openset, size_t capacity)
{
	if (g_spareopenset.array && g_spareopenset.capacity != 0)
	{
		*openset = g_spareopenset;
		openset->count = 0;
		g_spareopenset = {};
		return;
	}
	K_BHeapInit(openset, capacity);
}

void GiveBackOpenSet(minheap_t *openset)
{
	if (!g_spareopenset.array && openset->array)
	{
		g_spareopenset = *openset;
		*openset = {};
		return;
	}
	K_BHeapFree(openset);
}

void *HeapData(size_t index)
{
	return reinterpret_cast<void *>(static_cast<uintptr_t>(index + 1));
}

size_t StoreIndex(const void *data)
{
	return static_cast<size_t>(reinterpret_cast<uintptr_t>(data)) - 1;
}

void StoreHeapIndex(void *data, size_t newindex)
{
	K_NodeUpdateHeapIndex(&g_activesearch->nodes[StoreIndex(data)], newindex);
}

bool Refuse(const char *message)
{
	CONS_Debug(DBG_GAMELOGIC, "%s", message);
	CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: Pathfinding setup is not valid.\n");
	return false;
}

bool HasConnections(const pathrequest_t *request, void *data, const char *nullmessage, const char *nonemessage)
{
	size_t count = 0;
	if (!request->getconnectednodes(data, &count))
		return Refuse(nullmessage);
	if (count == 0)
		return Refuse(nonemessage);
	return true;
}

bool RequestValid(const pathresult_t *result, const pathrequest_t *request)
{
	if (!result)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL path in K_PathfindAStar.\n");
		return false;
	}
	if (!request)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL pathfindsetup in K_PathfindAStar.\n");
		return false;
	}
	const std::pair<bool, const char *> checks[] = {
		{request->startnodedata != nullptr, "Pathfindsetup has NULL startnodedata.\n"},
		{request->endnodedata != nullptr, "Pathfindsetup has NULL endnodedata.\n"},
		{request->getconnectednodes != nullptr, "Pathfindsetup has NULL getconnectednodes function.\n"},
		{request->getconnectioncosts != nullptr, "Pathfindsetup has NULL getconnectioncosts function.\n"},
		{request->getheuristic != nullptr, "Pathfindsetup has NULL getheuristic function.\n"},
		{request->gettraversable != nullptr, "Pathfindsetup has NULL gettraversable function.\n"},
		{request->getfinished != nullptr, "Pathfindsetup has NULL getfinished function.\n"},
	};
	for (const auto &[ok, message] : checks)
		if (!ok)
			return Refuse(message);
	return HasConnections(request, request->startnodedata,
			   "K_PathfindSetupValid: Source node returned NULL connecting nodes.\n",
			   "K_PathfindSetupValid: Source node has 0 connecting nodes.\n") &&
		HasConnections(request, request->endnodedata,
			"K_PathfindSetupValid: End node returned NULL connecting nodes.\n",
			"K_PathfindSetupValid: End node has 0 connecting nodes.\n");
}

class Search
{
public:
	explicit Search(pathrequest_t *request)
		: request_(request), outer_(g_activesearch), memory_(buffer_.data(), buffer_.size()), store_(&memory_)
	{
		for (size_t *capacity : {&request->opensetcapacity, &request->closedsetcapacity, &request->nodesarraycapacity})
			if (*capacity == 0)
				*capacity = kDefaultCapacity;
		store_.nodes.reserve(request->nodesarraycapacity);
		store_.camefrom.reserve(request->nodesarraycapacity);
		store_.closed.reserve(request->nodesarraycapacity);
		if (request->getnodeindex && request->nodeindexcount > 0)
			UseNumbers(request->nodeindexcount);
		else
			store_.bydata.reserve(request->nodesarraycapacity);
		TakeOpenSet(&openset_, request->opensetcapacity);
		g_activesearch = &store_;
	}
	~Search()
	{
		if (store_.numbered == &g_sharedslots)
			g_sharedslots.inuse = false;
		GiveBackOpenSet(&openset_);
		g_activesearch = outer_;
	}
	Search(const Search &) = delete;
	Search &operator=(const Search &) = delete;

	bool Run(pathresult_t *result)
	{
		void *start = request_->startnodedata;
		Open(start, Number(start), kNone, 0);
		while (openset_.count > 0)
		{
			minheapitem_t popped{};
			K_BHeapPop(&openset_, &popped);
			const size_t current = StoreIndex(popped.data);
			if (request_->getfinished(&store_.nodes[current], request_))
				return Reconstruct(result, current);
			Close(current);
			Expand(current);
		}
		return false;
	}

private:
	void UseNumbers(size_t count)
	{
		NumberedSlots *slots = &g_sharedslots;
		if (slots->inuse)
		{
			ownslots_ = std::make_unique<NumberedSlots>();
			slots = ownslots_.get();
		}
		slots->inuse = true;
		slots->Begin(count);
		store_.numbered = slots;
		store_.numbercount = count;
	}

	size_t Number(const void *data) const { return request_->getnodeindex ? request_->getnodeindex(data) : kNone; }

	void Close(size_t index)
	{
		if (store_.closedcount == request_->closedsetcapacity)
			request_->closedsetcapacity *= 2;
		store_.closed[index] = true;
		store_.closedcount++;
	}

	void Open(void *data, size_t number, size_t from, uint32_t gscore)
	{
		if (store_.nodes.size() == request_->nodesarraycapacity)
		{
			request_->nodesarraycapacity *= 2;
			store_.nodes.reserve(request_->nodesarraycapacity);
		}
		const size_t index = store_.nodes.size();
		const uint32_t hscore = request_->getheuristic(data, request_->endnodedata);
		store_.nodes.push_back({kNone, data, nullptr, gscore, hscore});
		store_.camefrom.push_back(from);
		store_.closed.push_back(false);
		store_.Remember(data, number, index);
		K_BHeapPush(&openset_, HeapData(index), gscore + hscore, StoreHeapIndex);
	}

	void Expand(size_t current)
	{
		void *data = store_.nodes[current].nodedata;
		size_t count = 0;
		void **connected = request_->getconnectednodes(data, &count);
		const uint32_t *costs = request_->getconnectioncosts(data);
		if (!connected)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node returned NULL connecting node data.\n");
			return;
		}
		if (!costs)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node returned NULL connecting node costs.\n");
			return;
		}
		for (size_t i = 0; i < count; i++)
			Relax(current, connected[i], costs[i]);
	}

	void Relax(size_t current, void *next, uint32_t cost)
	{
		if (!next)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node has a NULL connecting node.\n");
			return;
		}
		pathnode_t &from = store_.nodes[current];
		if (!request_->gettraversable(next, from.nodedata))
			return;
		const uint32_t gscore = from.gscore + cost;
		const size_t number = Number(next);
		const size_t index = store_.Find(next, number);
		if (index == kNone)
		{
			Open(next, number, current, gscore);
			return;
		}
		pathnode_t &node = store_.nodes[index];
		if (store_.closed[index] || gscore >= node.gscore)
			return;
		node.gscore = gscore;
		store_.camefrom[index] = current;
		const size_t slot = K_BHeapContains(&openset_, HeapData(index), node.heapindex);
		if (slot == kNone)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node is not in either set.\n");
			return;
		}
		K_UpdateBHeapItemValue(&openset_.array[slot], node.hscore + node.gscore);
	}

	bool Reconstruct(pathresult_t *result, size_t last)
	{
		K_FreePath(result);
		size_t count = 0;
		for (size_t i = last; i != kNone; i = store_.camefrom[i])
			count++;
		// Every slot is written whole below: the array needs no clearing.
		pathnode_t *array = static_cast<pathnode_t *>(Z_Malloc(count * sizeof(pathnode_t), ZT_STATIC, nullptr));
		if (!array)
			I_Error("K_ReconstructPath: Out of memory.");
		size_t slot = count;
		for (size_t i = last; i != kNone; i = store_.camefrom[i])
			array[--slot] = store_.nodes[i];
		for (size_t k = 1; k < count; k++)
			array[k].camefrom = &array[k - 1];
		result->array = array;
		result->numnodes = count;
		result->totaldist = store_.nodes[last].gscore;
		return true;
	}

	pathrequest_t *request_;
	SearchStore *outer_;
	alignas(std::max_align_t) std::array<std::byte, 16384> buffer_;
	std::pmr::monotonic_buffer_resource memory_;
	std::unique_ptr<NumberedSlots> ownslots_;
	SearchStore store_;
	minheap_t openset_{};
};

// Grows a capacity as the search's store does, doubling it until it holds used.
void GrowCapacity(size_t *capacity, size_t used)
{
	if (*capacity == 0)
		*capacity = kDefaultCapacity;
	while (*capacity < used)
		*capacity *= 2;
}

// Along a chain, where every node reached has a single connection, the open
// set never holds more than one node and the search is a walk from node to
// node: the same nodes, scores and calls, without the store and the heap (a
// route sampled densely makes paths of hundreds of nodes, searched by every
// kart each tic). The walk gives up at a node it must leave by one of more
// connections, or one outside the graph's numbering, and the full search runs
// instead; nothing of the walk's stays but its calls of the pure callbacks.
// A walk orders nothing, so it asks no heuristic: its nodes' estimates are 0.
class ChainWalk
{
public:
	enum class Outcome
	{
		Found,
		NotFound,
		Branches
	};

	explicit ChainWalk(pathrequest_t *request)
		: request_(request), memory_(buffer_.data(), buffer_.size()), chain_(&memory_)
	{
		for (size_t *capacity : {&request->opensetcapacity, &request->closedsetcapacity, &request->nodesarraycapacity})
			GrowCapacity(capacity, 0);
		slots_ = &g_sharedslots;
		if (slots_->inuse)
		{
			ownslots_ = std::make_unique<NumberedSlots>();
			slots_ = ownslots_.get();
		}
		slots_->inuse = true;
		slots_->Begin(request->nodeindexcount);
	}
	~ChainWalk()
	{
		if (slots_ == &g_sharedslots)
			g_sharedslots.inuse = false;
	}
	ChainWalk(const ChainWalk &) = delete;
	ChainWalk &operator=(const ChainWalk &) = delete;

	static bool Suits(const pathrequest_t *request) { return request->getnodeindex && request->nodeindexcount > 0; }

	Outcome Run(pathresult_t *result)
	{
		void *start = request_->startnodedata;
		Outcome step = Enter(start, request_->getnodeindex(start), 0);
		while (step == Outcome::Found)
		{
			if (request_->getfinished(&chain_.back(), request_))
				return Finish(result);
			step = Step();
		}
		return step;
	}

private:
	// Takes data, numbered number, as the chain's next node: Branches when it has no number.
	Outcome Enter(void *data, size_t number, uint32_t gscore)
	{
		if (number >= request_->nodeindexcount)
			return Outcome::Branches;
		slots_->Remember(number, chain_.size());
		chain_.push_back({kNone, data, nullptr, gscore, 0});
		return Outcome::Found;
	}

	// Moves on from the last node to its one connection: Found when the chain goes on.
	Outcome Step()
	{
		const pathnode_t &current = chain_.back();
		size_t count = 0;
		void **connected = request_->getconnectednodes(current.nodedata, &count);
		const uint32_t *costs = request_->getconnectioncosts(current.nodedata);
		if (connected && costs && count > 1)
			return Outcome::Branches;
		if (!connected)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node returned NULL connecting node data.\n");
			return Outcome::NotFound;
		}
		if (!costs)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node returned NULL connecting node costs.\n");
			return Outcome::NotFound;
		}
		if (count == 0)
			return Outcome::NotFound;
		void *next = connected[0];
		if (!next)
		{
			CONS_Debug(DBG_GAMELOGIC, "K_PathfindAStar: A Node has a NULL connecting node.\n");
			return Outcome::NotFound;
		}
		if (!request_->gettraversable(next, current.nodedata))
			return Outcome::NotFound;
		const size_t number = request_->getnodeindex(next);
		if (number < request_->nodeindexcount && slots_->Find(number) != kNone)
			return Outcome::NotFound; // back to a closed node
		return Enter(next, number, current.gscore + costs[0]);
	}

	Outcome Finish(pathresult_t *result)
	{
		const size_t count = chain_.size();
		GrowCapacity(&request_->nodesarraycapacity, count);
		GrowCapacity(&request_->closedsetcapacity, count - 1);
		K_FreePath(result);
		// Every slot is written whole below: the array needs no clearing.
		pathnode_t *array = static_cast<pathnode_t *>(Z_Malloc(count * sizeof(pathnode_t), ZT_STATIC, nullptr));
		if (!array)
			I_Error("K_ReconstructPath: Out of memory.");
		for (size_t k = 0; k < count; k++)
		{
			array[k] = chain_[k];
			array[k].camefrom = k ? &array[k - 1] : nullptr;
		}
		result->array = array;
		result->numnodes = count;
		result->totaldist = chain_.back().gscore;
		return Outcome::Found;
	}

	pathrequest_t *request_;
	alignas(std::max_align_t) std::array<std::byte, 16384> buffer_;
	std::pmr::monotonic_buffer_resource memory_;
	std::pmr::vector<pathnode_t> chain_;
	NumberedSlots *slots_ = nullptr;
	std::unique_ptr<NumberedSlots> ownslots_;
};

} // namespace

void K_NodeUpdateHeapIndex(pathnode_t *node, size_t newindex)
{
	if (!node)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL node in K_NodeUpdateHeapIndex.\n");
		return;
	}
	node->heapindex = newindex;
}

void K_FreePath(pathresult_t *result)
{
	if (!result)
		return;
	if (result->array)
		Z_Free(result->array);
	*result = {};
}

bool K_ReconstructPath(pathresult_t *result, const pathnode_t *destination)
{
	if (!result)
		return false;
	K_FreePath(result);
	if (!destination)
		return false;
	size_t count = 0;
	for (const pathnode_t *node = destination; node; node = node->camefrom)
		count++;
	pathnode_t *array = static_cast<pathnode_t *>(Z_Calloc(count * sizeof(pathnode_t), ZT_STATIC, nullptr));
	if (!array)
		I_Error("K_ReconstructPath: Out of memory.");
	size_t slot = count;
	for (const pathnode_t *node = destination; node; node = node->camefrom)
		array[--slot] = *node;
	for (size_t k = 0; k < count; k++)
		array[k].camefrom = k ? &array[k - 1] : nullptr;
	result->array = array;
	result->numnodes = count;
	result->totaldist = destination->gscore;
	return true;
}

bool K_PathfindAStar(pathresult_t *result, pathrequest_t *request)
{
	if (!RequestValid(result, request))
		return false;
	const pathnode_t start{kNone, request->startnodedata, nullptr, 0, 0};
	if (request->getfinished(&start, request))
		return K_ReconstructPath(result, &start);
	if (ChainWalk::Suits(request))
	{
		const ChainWalk::Outcome walked = ChainWalk(request).Run(result);
		if (walked != ChainWalk::Outcome::Branches)
			return walked == ChainWalk::Outcome::Found;
	}
	Search search(request);
	return search.Run(result);
}

void K_ResetPathfinding()
{
	g_activesearch = nullptr; // called between searches, never from one
	if (g_spareopenset.array)
		K_BHeapFree(&g_spareopenset);
	g_spareopenset = {};
	g_sharedslots = {};
}
