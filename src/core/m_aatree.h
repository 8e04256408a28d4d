// AA tree: a balanced binary search tree from 32-bit keys to untyped values.
#pragma once

#include <cstdint>

// Stored values are zone blocks; freeing one clears its value in the tree.
// A value replaced or left by freeing the tree stays allocated without an
// owner, except a purgable one, which is freed.
constexpr uint32_t AATREE_ZONEOWNER = 1;

struct aa_node_t
{
	uint32_t level; // 1 for a leaf
	int32_t key;
	void *value;
	aa_node_t *left, *right;
};

struct aa_tree_t
{
	aa_node_t *root;
	uint32_t flags;
};

using aa_iter_t = void (*)(int32_t key, void *value);

aa_tree_t *M_AATreeAlloc(uint32_t flags);
// Frees the nodes and the tree; see AATREE_ZONEOWNER for the values.
void M_AATreeFree(aa_tree_t *tree);
// Stores value under key, replacing the value of an existing key.
void M_AATreeSet(aa_tree_t *tree, int32_t key, void *value);
// The value under key, or none when the key is absent.
void *M_AATreeGet(aa_tree_t *tree, int32_t key);
// Calls callback for every node in ascending key order.
void M_AATreeIterate(aa_tree_t *tree, aa_iter_t callback);
