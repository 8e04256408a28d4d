#include "core/m_aatree.h"

#include "core/z_zone.h"

aa_tree_t *M_AATreeAlloc(uint32_t flags)
{
	aa_tree_t *tree = static_cast<aa_tree_t *>(Z_Malloc(sizeof(aa_tree_t), ZT_STATIC, nullptr));
	tree->root = nullptr;
	tree->flags = flags;
	return tree;
}

// A stored zone block must not keep a value field as its owner once the
// field holds something else or its node is gone.
static void ReleaseValue(aa_node_t *node, uint32_t flags)
{
	if (flags & AATREE_ZONEOWNER)
		Z_DropUser(node->value, &node->value);
}

static void FreeNodes(aa_node_t *node, uint32_t flags)
{
	if (!node)
		return;
	FreeNodes(node->left, flags);
	FreeNodes(node->right, flags);
	ReleaseValue(node, flags);
	Z_Free(node);
}

void M_AATreeFree(aa_tree_t *tree)
{
	FreeNodes(tree->root, tree->flags);
	Z_Free(tree);
}

static void StoreValue(aa_node_t *node, void *value, uint32_t flags)
{
	if (node->value != value)
		ReleaseValue(node, flags);
	if ((flags & AATREE_ZONEOWNER) && value)
		Z_SetUser(value, &node->value);
	else
		node->value = value;
}

// A left child on the same level turns into the parent.
static aa_node_t *Skew(aa_node_t *node)
{
	aa_node_t *left = node->left;
	if (!left || left->level != node->level)
		return node;
	node->left = left->right;
	left->right = node;
	return left;
}

// Two right links on one level: the middle node rises a level.
static aa_node_t *Split(aa_node_t *node)
{
	aa_node_t *right = node->right;
	if (!right || !right->right || right->right->level != node->level)
		return node;
	node->right = right->left;
	right->left = node;
	right->level++;
	return right;
}

static aa_node_t *Insert(aa_node_t *node, int32_t key, void *value, uint32_t flags)
{
	if (!node)
	{
		node = static_cast<aa_node_t *>(Z_Malloc(sizeof(aa_node_t), ZT_STATIC, nullptr));
		*node = aa_node_t{1, key, nullptr, nullptr, nullptr};
		StoreValue(node, value, flags);
		return node;
	}
	if (key < node->key)
		node->left = Insert(node->left, key, value, flags);
	else if (key > node->key)
		node->right = Insert(node->right, key, value, flags);
	else
	{
		StoreValue(node, value, flags);
		return node;
	}
	return Split(Skew(node));
}

void M_AATreeSet(aa_tree_t *tree, int32_t key, void *value)
{
	tree->root = Insert(tree->root, key, value, tree->flags);
}

void *M_AATreeGet(aa_tree_t *tree, int32_t key)
{
	aa_node_t *node = tree->root;
	while (node)
	{
		if (node->key == key)
			return node->value;
		node = node->key < key ? node->right : node->left;
	}
	return nullptr;
}

static void Iterate(aa_node_t *node, aa_iter_t callback)
{
	// Recursion depth is bounded by the tree's height, about 2 log2(n).
	while (node)
	{
		Iterate(node->left, callback);
		callback(node->key, node->value);
		node = node->right;
	}
}

void M_AATreeIterate(aa_tree_t *tree, aa_iter_t callback)
{
	Iterate(tree->root, callback);
}
