/*
 * Checks the AA tree and the queue through their C interfaces. The tree tests fill a tree, verify
 * its shape recursively from the root, and compare lookups and iteration with expected values or a
 * std::map. Iteration reports through a callback into one shared vector, which has to be cleared
 * before each new walk. The zone tests follow who owns a block as it is stored, replaced or left
 * behind. The queue tests rely on an iterator kept inside the queue, which moves on until it is
 * reset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "core/m_aatree.h"
#include "core/m_queue.h"
#include "core/z_zone.h"

namespace unity_core_containers_test
{

namespace
{

// Checks the AA invariants below node and returns the subtree's height.
int check_aa(const aa_node_t *node)
{
	if (!node)
		return 0;
	if (!node->left && !node->right)
	{
		EXPECT_EQ(node->level, 1u) << "leaf " << node->key;
	}
	if (node->left)
	{
		EXPECT_LT(node->left->key, node->key);
		// A left child lies exactly one level down. A right child may also share its parent's
		// level, but two such links in a row are not allowed, which the grandchild check below
		// covers.
		EXPECT_EQ(node->left->level + 1, node->level) << "left of " << node->key;
	}
	if (node->right)
	{
		EXPECT_GT(node->right->key, node->key);
		EXPECT_TRUE(node->right->level == node->level || node->right->level + 1 == node->level);
		if (node->right->right)
		{
			EXPECT_LT(node->right->right->level, node->level) << "right grandchild of " << node->key;
		}
	}
	// Above level 1 a missing left child breaks the balance, even if the right side looks correct.
	if (!node->left && node->level > 1)
		ADD_FAILURE() << "level " << node->level << " without a left child at " << node->key;
	return 1 + std::max(check_aa(node->left), check_aa(node->right));
}

// The iteration callback gets just a key and a value, with no context pointer, so the results have
// to gather outside the function.
std::vector<std::pair<int32_t, void *>> visited;
void record_visit(int32_t key, void *value)
{
	visited.emplace_back(key, value);
}

// Makes a number look like a pointer. Such values suit trees allocated with flags 0, which hand
// them back unread; a zone owner tree needs real zone blocks.
void *as_value(intptr_t n)
{
	return reinterpret_cast<void *>(n);
}

} // namespace

TEST(AATree, AscendingKeysStayBalancedAndIterateInOrder)
{
	aa_tree_t *tree = M_AATreeAlloc(0);
	visited.clear();
	M_AATreeIterate(tree, record_visit);
	EXPECT_TRUE(visited.empty());

	for (int32_t k = 1; k <= 7; k++)
		M_AATreeSet(tree, k, as_value(k * 10));
	// Seven keys fill three levels exactly (1 + 2 + 4). Without rebalancing, ascending keys would
	// form a chain of height 7.
	EXPECT_EQ(check_aa(tree->root), 3);
	M_AATreeIterate(tree, record_visit);
	ASSERT_EQ(visited.size(), 7u);
	for (int32_t k = 1; k <= 7; k++)
		EXPECT_EQ(visited[k - 1], std::make_pair(k, as_value(k * 10)));

	// Setting an existing key replaces its value without adding a node, so the walk below still
	// visits seven.
	M_AATreeSet(tree, 4, as_value(99));
	EXPECT_EQ(M_AATreeGet(tree, 4), as_value(99));
	EXPECT_EQ(M_AATreeGet(tree, 8), nullptr);
	visited.clear();
	M_AATreeIterate(tree, record_visit);
	EXPECT_EQ(visited.size(), 7u);
	M_AATreeFree(tree);
}

TEST(AATree, MatchesStdMapOnRandomOperations)
{
	std::mt19937 rng(12345);
	for (int32_t range : {16, 1000, INT32_MAX})
	{
		SCOPED_TRACE(range);
		aa_tree_t *tree = M_AATreeAlloc(0);
		std::map<int32_t, void *> reference;
		for (int i = 0; i < 4000; i++)
		{
			// Centres the keys on zero: range 16 gives -8 to 7, which forces many replacements,
			// while INT32_MAX gives almost none. The modulo is done unsigned, and its result still
			// fits int32_t.
			int32_t key = static_cast<int32_t>(rng() % static_cast<uint32_t>(range)) - range / 2;
			if (rng() % 3)
			{
				// The + 1 keeps a zero draw from becoming null, which a lookup also returns for a
				// missing key.
				void *value = as_value(static_cast<intptr_t>(rng()) + 1);
				M_AATreeSet(tree, key, value);
				reference[key] = value;
			}
			else
			{
				auto it = reference.find(key);
				ASSERT_EQ(M_AATreeGet(tree, key), it == reference.end() ? nullptr : it->second);
			}
		}
		int height = check_aa(tree->root);
		EXPECT_LE(height, 2 * 13); // about 2 log2(n) at most
		visited.clear();
		M_AATreeIterate(tree, record_visit);
		// A std::map iterates in ascending key order, so one comparison checks the order, the set
		// of keys and the latest value of each.
		const std::vector<std::pair<int32_t, void *>> expected(reference.begin(), reference.end());
		EXPECT_EQ(visited, expected);
		M_AATreeFree(tree);
	}
}

TEST(AATree, ZoneOwnerTreeStoresZoneBlocks)
{
	aa_tree_t *tree = M_AATreeAlloc(AATREE_ZONEOWNER);
	void *block = Z_Malloc(16, ZT_STATIC, nullptr);
	M_AATreeSet(tree, 5, block);
	M_AATreeSet(tree, 6, nullptr);
	EXPECT_EQ(M_AATreeGet(tree, 5), block);
	EXPECT_EQ(M_AATreeGet(tree, 6), nullptr);
	// The block goes first: its owner variable lives in a node of the tree.
	Z_Free(block);
	EXPECT_EQ(M_AATreeGet(tree, 5), nullptr);
	M_AATreeFree(tree);
}

// A value the tree lets go of (replaced, or left when the tree goes) no longer
// has the tree as its owner: freeing it later touches neither the new value
// nor the freed node, and a purgable one, which may not live without owner,
// goes with it.
TEST(AATree, ZoneOwnerTreeLetsGoOfReplacedAndLeftValues)
{
	constexpr int32_t kPurgableTag = ZT_PURGELEVEL + 7;
	aa_tree_t *tree = M_AATreeAlloc(AATREE_ZONEOWNER);
	void *first = Z_Malloc(16, ZT_STATIC, nullptr);
	void *second = Z_Malloc(16, ZT_STATIC, nullptr);
	M_AATreeSet(tree, 5, first);
	M_AATreeSet(tree, 5, second);
	Z_Free(first);
	EXPECT_EQ(M_AATreeGet(tree, 5), second);

	void *purgable = nullptr;
	// A purgable block needs an owner from the start, so the local variable serves until the tree
	// takes the block over. Setting the key to null then leaves the block without an owner, and it
	// is freed.
	Z_Malloc(32, kPurgableTag, &purgable);
	M_AATreeSet(tree, 6, purgable);
	M_AATreeSet(tree, 6, nullptr);
	EXPECT_EQ(Z_TagsUsage(kPurgableTag, kPurgableTag), 0u);
	EXPECT_EQ(M_AATreeGet(tree, 6), nullptr);

	void *left = Z_Malloc(16, ZT_STATIC, nullptr);
	Z_Malloc(32, kPurgableTag, &purgable);
	M_AATreeSet(tree, 7, left);
	M_AATreeSet(tree, 8, purgable);
	M_AATreeFree(tree);
	// Freeing the tree takes the purgable block along but leaves the static ones, which the test
	// still has to free itself.
	EXPECT_EQ(Z_TagsUsage(kPurgableTag, kPurgableTag), 0u);
	Z_CheckHeap(1);
	Z_Free(left);
	Z_Free(second);
}

namespace
{

// The link must stay the first member: items are cast to queue_item_t when inserted and cast back
// when walked.
struct polyitem_t
{
	polyitem_t *next;
	int value;
};

polyitem_t *new_item(int value)
{
	auto *item = static_cast<polyitem_t *>(std::calloc(1, sizeof(polyitem_t)));
	item->value = value;
	return item;
}

// Moves the queue's own iterator to the end and leaves it there, so a second walk without a reset
// finds nothing.
std::vector<int> walk(queue_t *queue)
{
	std::vector<int> values;
	while (auto *item = reinterpret_cast<polyitem_t *>(M_QueueIterator(queue)))
		values.push_back(item->value);
	return values;
}

} // namespace

TEST(Queue, WalksInInsertionOrderAndStartsOverAfterReset)
{
	queue_t queue;
	M_QueueInit(&queue);
	EXPECT_TRUE(walk(&queue).empty());
	M_QueueResetIterator(&queue);

	for (int v : {1, 2, 3})
		M_QueueInsert(reinterpret_cast<queue_item_t *>(new_item(v)), &queue);
	// The iterator was last reset while the queue was empty, yet it has to start at the first item
	// inserted since.
	EXPECT_EQ(walk(&queue), (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(M_QueueIterator(&queue), nullptr); // stays at the end
	M_QueueResetIterator(&queue);
	EXPECT_EQ(walk(&queue), (std::vector<int>{1, 2, 3}));

	M_QueueFree(&queue);
	EXPECT_EQ(queue.first, nullptr);
	EXPECT_TRUE(walk(&queue).empty());
	M_QueueFree(&queue); // freeing an empty queue leaves it usable
	M_QueueInsert(reinterpret_cast<queue_item_t *>(new_item(7)), &queue);
	EXPECT_EQ(walk(&queue), std::vector<int>{7});
	M_QueueFree(&queue);
}

} // namespace unity_core_containers_test
