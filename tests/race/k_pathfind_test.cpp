// The A* search over a graph given by callbacks: request validation in its
// order, found paths and their scores, growth of the search's store, and
// routes refused by the traversable test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "race/k_pathfind.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_race_k_pathfind_test
{

namespace
{

// A node of a test graph: its onward links with their costs, and the
// heuristic it reports toward any end.
struct Node
{
	int id = 0;
	std::vector<void *> next;
	std::vector<uint32_t> costs;
	uint32_t h = 0;
	bool closed = false; // the traversable test refuses steps into it
};

void *g_none[1] = {};

void **Next(void *data, size_t *count)
{
	Node *node = static_cast<Node *>(data);
	*count = node->next.size();
	return node->next.empty() ? g_none : node->next.data();
}

void **NoLinks(void *, size_t *count)
{
	*count = 0;
	return nullptr;
}

uint32_t g_nocosts[1] = {};

uint32_t *Costs(void *data)
{
	Node *node = static_cast<Node *>(data);
	return node->costs.empty() ? g_nocosts : node->costs.data();
}

uint32_t Heuristic(void *data, void *)
{
	return static_cast<Node *>(data)->h;
}

bool Traversable(void *data, void *)
{
	return !static_cast<Node *>(data)->closed;
}

bool ReachedEnd(const pathnode_t *node, const pathrequest_t *request)
{
	return node->nodedata == request->endnodedata;
}

// The graph's own numbering of its nodes: the IDs below 6, none for the rest.
size_t NumberBelowSix(const void *data)
{
	const int id = static_cast<const Node *>(data)->id;
	return id < 6 ? static_cast<size_t>(id) : SIZE_MAX;
}

bool Always(const pathnode_t *, const pathrequest_t *)
{
	return true;
}

class Pathfind : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		cht_debug = DBG_GAMELOGIC;
	}
	void TearDown() override
	{
		K_FreePath(&path);
		TestWorld::TearDown();
	}

	// count nodes with IDs 0 to count-1.
	void Make(int count)
	{
		nodes.resize(static_cast<size_t>(count));
		for (int i = 0; i < count; i++)
			nodes[static_cast<size_t>(i)].id = i;
	}
	void Link(int from, int to, uint32_t cost)
	{
		nodes[static_cast<size_t>(from)].next.push_back(&nodes[static_cast<size_t>(to)]);
		nodes[static_cast<size_t>(from)].costs.push_back(cost);
	}
	pathrequest_t Request(int start, int end)
	{
		pathrequest_t request{};
		request.startnodedata = &nodes[static_cast<size_t>(start)];
		request.endnodedata = &nodes[static_cast<size_t>(end)];
		request.getconnectednodes = Next;
		request.getconnectioncosts = Costs;
		request.getheuristic = Heuristic;
		request.gettraversable = Traversable;
		request.getfinished = ReachedEnd;
		return request;
	}
	std::vector<int> Ids() const
	{
		std::vector<int> ids;
		for (size_t i = 0; i < path.numnodes; i++)
			ids.push_back(static_cast<Node *>(path.array[i].nodedata)->id);
		return ids;
	}

	std::vector<Node> nodes;
	pathresult_t path{};
};

TEST_F(Pathfind, InvalidRequestsAreRefusedInOrder)
{
	Make(3);
	Link(0, 1, 5);
	Link(1, 0, 5);
	struct Case
	{
		const char *message;
		void (*spoil)(pathrequest_t &request, std::vector<Node> &nodes);
	};
	const Case cases[] = {
		{"Pathfindsetup has NULL startnodedata.\n",
			[](pathrequest_t &r, std::vector<Node> &) {
				r.startnodedata = nullptr;
				r.endnodedata = nullptr;
				r.getfinished = nullptr;
			}},
		{"Pathfindsetup has NULL endnodedata.\n",
			[](pathrequest_t &r, std::vector<Node> &) { r.endnodedata = nullptr; }},
		{"Pathfindsetup has NULL getconnectednodes function.\n",
			[](pathrequest_t &r, std::vector<Node> &) {
				r.getconnectednodes = nullptr;
				r.getheuristic = nullptr;
			}},
		{"Pathfindsetup has NULL getconnectioncosts function.\n",
			[](pathrequest_t &r, std::vector<Node> &) { r.getconnectioncosts = nullptr; }},
		{"Pathfindsetup has NULL getheuristic function.\n",
			[](pathrequest_t &r, std::vector<Node> &) {
				r.getheuristic = nullptr;
				r.gettraversable = nullptr;
			}},
		{"Pathfindsetup has NULL gettraversable function.\n",
			[](pathrequest_t &r, std::vector<Node> &) { r.gettraversable = nullptr; }},
		{"Pathfindsetup has NULL getfinished function.\n",
			[](pathrequest_t &r, std::vector<Node> &) { r.getfinished = nullptr; }},
		{"K_PathfindSetupValid: Source node returned NULL connecting nodes.\n",
			[](pathrequest_t &r, std::vector<Node> &) { r.getconnectednodes = NoLinks; }},
		{"K_PathfindSetupValid: Source node has 0 connecting nodes.\n",
			[](pathrequest_t &r, std::vector<Node> &n) { r.startnodedata = &n[2]; }},
		{"K_PathfindSetupValid: End node has 0 connecting nodes.\n",
			[](pathrequest_t &r, std::vector<Node> &n) { r.endnodedata = &n[2]; }},
	};
	for (const Case &c : cases)
	{
		pathrequest_t request = Request(0, 1);
		c.spoil(request, nodes);
		bool found = true;
		const std::string printed = yrvo::test::Captured([&] { found = K_PathfindAStar(&path, &request); });
		EXPECT_FALSE(found) << c.message;
		EXPECT_EQ(printed, std::string(c.message) + "K_PathfindAStar: Pathfinding setup is not valid.\n");
	}
	pathrequest_t request = Request(0, 1);
	const std::string printed = yrvo::test::Captured([&] {
		EXPECT_FALSE(K_PathfindAStar(nullptr, &request));
		EXPECT_FALSE(K_PathfindAStar(&path, nullptr));
	});
	EXPECT_EQ(printed, "NULL path in K_PathfindAStar.\nNULL pathfindsetup in K_PathfindAStar.\n");
}

TEST_F(Pathfind, AStartThatIsAlreadyFinishedIsAOneNodePath)
{
	Make(2);
	Link(0, 1, 9);
	Link(1, 0, 9);
	pathrequest_t request = Request(0, 1);
	request.getfinished = Always;
	ASSERT_TRUE(K_PathfindAStar(&path, &request));
	EXPECT_EQ(Ids(), (std::vector<int>{0}));
	EXPECT_EQ(path.totaldist, 0u);
	EXPECT_EQ(path.array[0].camefrom, nullptr);
	EXPECT_EQ(request.nodesarraycapacity, 0u) << "nothing allocated";
}

TEST_F(Pathfind, TheCheapestSumWinsWhateverTheNumberOfSteps)
{
	// 0 -> 1 -> 2 -> 9 costs 3 x 100; 0 -> 3 -> ... -> 8 -> 9 costs 7 x 10.
	Make(10);
	Link(0, 1, 100);
	Link(1, 2, 100);
	Link(2, 9, 100);
	Link(0, 3, 10);
	for (int i = 3; i < 8; i++)
		Link(i, i + 1, 10);
	Link(8, 9, 10);
	Link(9, 0, 1);
	pathrequest_t request = Request(0, 9);
	ASSERT_TRUE(K_PathfindAStar(&path, &request));
	EXPECT_EQ(Ids(), (std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9}));
	EXPECT_EQ(path.totaldist, 70u);
	EXPECT_EQ(request.opensetcapacity, 8u);
	EXPECT_EQ(request.closedsetcapacity, 8u);
	EXPECT_EQ(request.nodesarraycapacity, 16u) << "ten nodes outgrew the first eight slots";
	for (size_t i = 1; i < path.numnodes; i++)
		EXPECT_EQ(path.array[i].camefrom, &path.array[i - 1]);
}

TEST_F(Pathfind, ACheaperRouteFoundLaterTakesOverAndClosedNodesStayClosed)
{
	// 1 is first reached straight from 0 at 50; through 2 it costs 2 + 3.
	// 3 lies behind 1. 1 leads back to 2 cheaply: 2 is closed by then.
	Make(4);
	Link(0, 1, 50);
	Link(0, 2, 2);
	Link(2, 1, 3);
	Link(1, 2, 0);
	Link(1, 3, 4);
	Link(3, 0, 1);
	pathrequest_t request = Request(0, 3);
	ASSERT_TRUE(K_PathfindAStar(&path, &request));
	EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 1, 3}));
	EXPECT_EQ(path.totaldist, 9u);
	EXPECT_EQ(path.array[1].gscore, 2u) << "2 kept its score though 1 offered 5 + 0";
}

// A request that numbers its nodes (here only some of them, the others found by their data) finds the same path
// with the same scores, a later cheaper route taking over as without the numbering.
TEST_F(Pathfind, ANumberingOfTheNodesFindsTheSamePath)
{
	Make(10);
	Link(0, 1, 50);
	Link(0, 2, 2);
	Link(2, 1, 3);
	Link(1, 7, 4);
	Link(2, 6, 30);
	Link(6, 7, 1);
	Link(7, 8, 1);
	Link(8, 9, 1);
	Link(7, 3, 1);
	Link(3, 9, 9);
	Link(9, 0, 1);
	pathrequest_t plain = Request(0, 9);
	ASSERT_TRUE(K_PathfindAStar(&path, &plain));
	const std::vector<int> ids = Ids();
	const uint32_t total = path.totaldist;
	EXPECT_EQ(ids, (std::vector<int>{0, 2, 1, 7, 8, 9}));
	for (const size_t count : {size_t{6}, size_t{4}, size_t{1}})
	{
		pathrequest_t numbered = Request(0, 9);
		numbered.getnodeindex = NumberBelowSix;
		numbered.nodeindexcount = count; // numbers past the count are found by data too
		ASSERT_TRUE(K_PathfindAStar(&path, &numbered)) << count;
		EXPECT_EQ(Ids(), ids) << count;
		EXPECT_EQ(path.totaldist, total) << count;
	}
}

// Along a chain of single links a numbered search walks from node to node; it
// must end as the full search (the same request without numbers) does: found or
// not, and each node of the path with its score, where the chain meets a node
// already passed, a refused step, a branch to leave by, a branch it ends on, or
// a node past the numbering.
TEST_F(Pathfind, AWalkAlongAChainEndsAsTheFullSearch)
{
	struct Case
	{
		const char *name;
		std::vector<std::pair<int, int>> links; // cost 1 + the target's ID
		int end;
		int refused = -1;
	};
	const Case cases[] = {
		{"a plain chain", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 3},
		{"a chain back to a passed node", {{0, 1}, {1, 2}, {2, 1}, {4, 0}}, 4},
		{"a refused step", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 3, 2},
		{"a branch to leave by", {{0, 1}, {1, 3}, {1, 2}, {2, 4}, {3, 4}, {4, 0}}, 4},
		{"a branch it ends on", {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}}, 2},
		{"a node past the numbering", {{0, 5}, {5, 6}, {6, 7}, {7, 0}}, 7},
	};
	for (const Case &c : cases)
	{
		Make(8);
		for (Node &node : nodes)
		{
			node.next.clear();
			node.costs.clear();
			node.closed = node.id == c.refused;
		}
		for (const auto &[from, to] : c.links)
			Link(from, to, static_cast<uint32_t>(1 + to));
		const auto search = [&](bool numbered) {
			pathrequest_t request = Request(0, c.end);
			if (numbered)
			{
				request.getnodeindex = NumberBelowSix;
				request.nodeindexcount = 6;
			}
			const bool found = K_PathfindAStar(&path, &request);
			std::vector<std::vector<uint64_t>> walked;
			for (size_t i = 0; found && i < path.numnodes; i++)
			{
				const pathnode_t &node = path.array[i];
				walked.push_back({static_cast<uint64_t>(static_cast<Node *>(node.nodedata)->id), node.gscore,
					node.heapindex, node.camefrom == (i ? &path.array[i - 1] : nullptr)});
			}
			walked.push_back({found, path.totaldist});
			K_FreePath(&path);
			return walked;
		};
		EXPECT_EQ(search(true), search(false)) << c.name;
	}
}

// Numbered searches keep their slots between searches and share them: a
// search sees none of an earlier one's nodes, and one started inside
// another's callback numbers its nodes apart, so neither opens a node twice.
struct Nesting
{
	pathrequest_t inner{};
	pathresult_t innerpath{};
	bool ran = false;
	std::vector<int> opened; // per node, in the search that counts
};
Nesting *g_nesting = nullptr;

uint32_t CountingHeuristic(void *data, void *)
{
	g_nesting->opened[static_cast<size_t>(static_cast<Node *>(data)->id)]++;
	return static_cast<Node *>(data)->h;
}

bool TraversableRunningAnInnerSearch(void *data, void *prev)
{
	if (!g_nesting->ran)
	{
		g_nesting->ran = true;
		EXPECT_TRUE(K_PathfindAStar(&g_nesting->innerpath, &g_nesting->inner));
	}
	return Traversable(data, prev);
}

TEST_F(Pathfind, NumberedSearchesNeverSeeAnotherSearchsNodes)
{
	Make(5);
	Link(0, 1, 5);
	Link(0, 2, 1);
	Link(2, 1, 1);
	Link(1, 3, 1);
	Link(3, 4, 1);
	Link(4, 0, 1);
	Nesting nesting;
	nesting.opened.assign(nodes.size(), 0);
	const yrvo::test::Scoped<Nesting *> using_nesting(g_nesting, &nesting);
	nesting.inner = Request(2, 4);
	nesting.inner.getnodeindex = NumberBelowSix;
	nesting.inner.nodeindexcount = 5;
	pathrequest_t outer = Request(0, 3);
	outer.getnodeindex = NumberBelowSix;
	outer.nodeindexcount = 5;
	outer.getheuristic = CountingHeuristic;
	outer.gettraversable = TraversableRunningAnInnerSearch;
	ASSERT_TRUE(K_PathfindAStar(&path, &outer));
	EXPECT_TRUE(nesting.ran);
	EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 1, 3}));
	EXPECT_EQ(path.totaldist, 3u);
	EXPECT_EQ(nesting.opened, (std::vector<int>{1, 1, 1, 1, 0})) << "each node opened once despite the inner search";
	std::vector<int> inner;
	for (size_t i = 0; i < nesting.innerpath.numnodes; i++)
		inner.push_back(static_cast<Node *>(nesting.innerpath.array[i].nodedata)->id);
	EXPECT_EQ(inner, (std::vector<int>{2, 1, 3, 4}));
	K_FreePath(&nesting.innerpath);

	// Searched again, with fewer numbers and then the full count: nothing of the last search is seen.
	for (const size_t count : {size_t{2}, size_t{5}})
	{
		nesting.opened.assign(nodes.size(), 0);
		pathrequest_t again = Request(0, 3);
		again.getnodeindex = NumberBelowSix;
		again.nodeindexcount = count;
		again.getheuristic = CountingHeuristic;
		ASSERT_TRUE(K_PathfindAStar(&path, &again)) << count;
		EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 1, 3})) << count;
		EXPECT_EQ(nesting.opened, (std::vector<int>{1, 1, 1, 1, 0})) << count;
	}
}

TEST_F(Pathfind, AnUnreachableEndLeavesTheResultAlone)
{
	Make(4);
	Link(0, 1, 1);
	Link(1, 3, 1);
	Link(0, 2, 1);
	Link(2, 3, 1);
	Link(3, 0, 1);
	nodes[1].closed = nodes[2].closed = true;
	pathrequest_t request = Request(0, 3);
	const std::string printed = yrvo::test::Captured([&] { EXPECT_FALSE(K_PathfindAStar(&path, &request)); });
	EXPECT_EQ(printed, "") << "not an error";
	EXPECT_EQ(path.array, nullptr);
	EXPECT_EQ(path.numnodes, 0u);
}

// The store starts with one slot and doubles through a long chain with side
// branches; every node the path names keeps its data and scores.
TEST_F(Pathfind, GrowingTheStoreMidSearchKeepsThePath)
{
	const int length = 60;
	Make(2 * length);
	for (int i = 0; i + 1 < length; i++)
	{
		Link(i, i + 1, 2);
		Link(i, length + i, 1); // a dead-end branch, cheaper than the chain
	}
	Link(length - 1, 0, 2);
	pathrequest_t request = Request(0, length - 1);
	request.nodesarraycapacity = 1;
	request.closedsetcapacity = 1;
	request.opensetcapacity = 1;
	ASSERT_TRUE(K_PathfindAStar(&path, &request));
	ASSERT_EQ(path.numnodes, static_cast<size_t>(length));
	for (size_t i = 0; i < path.numnodes; i++)
	{
		EXPECT_EQ(static_cast<Node *>(path.array[i].nodedata)->id, static_cast<int>(i));
		EXPECT_EQ(path.array[i].gscore, 2 * i);
		EXPECT_EQ(path.array[i].camefrom, i ? &path.array[i - 1] : nullptr);
	}
	EXPECT_EQ(path.totaldist, 2u * (length - 1));
	EXPECT_EQ(request.nodesarraycapacity, 128u);
	EXPECT_GE(request.closedsetcapacity, 64u);
}

TEST_F(Pathfind, ReconstructingFreesTheOldArrayFirst)
{
	pathnode_t chain[3] = {};
	int data[3] = {};
	for (int i = 0; i < 3; i++)
	{
		chain[i].nodedata = &data[i];
		chain[i].gscore = static_cast<uint32_t>(10 * i);
		chain[i].camefrom = i ? &chain[i - 1] : nullptr;
	}
	ASSERT_TRUE(K_ReconstructPath(&path, &chain[2]));
	EXPECT_EQ(path.numnodes, 3u);
	EXPECT_EQ(path.totaldist, 20u);
	ASSERT_TRUE(K_ReconstructPath(&path, &chain[1]));
	EXPECT_EQ(path.numnodes, 2u);
	EXPECT_EQ(path.array[1].nodedata, &data[1]);
	EXPECT_FALSE(K_ReconstructPath(&path, nullptr));
	EXPECT_EQ(path.array, nullptr);
	EXPECT_EQ(path.numnodes, 0u);
}

} // namespace

} // namespace unity_race_k_pathfind_test
