/*
 * Keeps a growing array of named values for a map object. A push copies the key and any string
 * into level-tagged zone memory and stores a hash of the name; a find scans in push order, and a
 * clear frees it all. A push may move the array, so a pointer from a find must not be kept across
 * one.
 */
#include "world/k_mapuser.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/z_zone.h"

namespace
{

uint32_t UserPropertyHash(const char *name)
{
	// Letters are lowered before hashing, because the find compares hashes first and names
	// differing only in case must agree there.
	uint32_t hash = 5381;
	for (const char *c = name; *c; c++)
		hash = (hash * 33) ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(*c)));
	return hash;
}

char *LevelString(const char *text)
{
	char *copy = Z_StrDup(text);
	Z_ChangeTag(copy, ZT_LEVEL);
	return copy;
}

void Grow(mapUserProperties_t *user)
{
	// Capacity runs 8, 16, 32 and so on, so few pushes need a resize.
	const std::size_t capacity = user->capacity ? user->capacity * 2 : 8;
	user->properties = static_cast<mapUserProperty_t *>(
		Z_Realloc(user->properties, capacity * sizeof(mapUserProperty_t), ZT_LEVEL, nullptr));
	// The zone resize keeps the old records and zero-fills the new slots.
	user->capacity = capacity;
}

} // namespace

void K_UserPropertyPush(mapUserProperties_t *user, const char *key, int32_t type, const void *value)
{
	// Growing comes before the reference below is taken, since a resize would leave it dangling.
	if (user->count >= user->capacity)
		Grow(user);
	mapUserProperty_t &prop = user->properties[user->count];
	prop.key = LevelString(key);
	prop.hash = UserPropertyHash(prop.key);
	prop.type = type;
	switch (type)
	{
	case USER_PROP_BOOL: prop.boolvalue = *static_cast<const int32_t *>(value); break;
	case USER_PROP_INT: prop.intvalue = *static_cast<const int32_t *>(value); break;
	case USER_PROP_FIXED: prop.fixedvalue = *static_cast<const fixed16_t *>(value); break;
	case USER_PROP_STR: prop.stringvalue = LevelString(static_cast<const char *>(value)); break;
	default: break;
	}
	user->count++;
}

mapUserProperty_t *K_UserPropertyFind(mapUserProperties_t *user, const char *name)
{
	if (user->count == 0)
		return nullptr;
	const uint32_t hash = UserPropertyHash(name);
	for (std::size_t i = 0; i < user->count; i++)
	{
		mapUserProperty_t *prop = &user->properties[i];
		if (prop->hash == hash && strcasecmp(prop->key, name) == 0)
			return prop;
	}
	return nullptr;
}

void K_UserPropertiesClear(mapUserProperties_t *user)
{
	if (!user->properties)
		return;
	for (std::size_t i = 0; i < user->count; i++)
	{
		mapUserProperty_t &prop = user->properties[i];
		if (prop.key)
			Z_Free(prop.key);
		// Non-string records reach this with null, because their slot was zero-filled and the push
		// left this field alone.
		if (prop.stringvalue)
			Z_Free(prop.stringvalue);
		prop.key = prop.stringvalue = nullptr;
	}
	Z_Free(user->properties);
	user->properties = nullptr;
	user->count = user->capacity = 0;
}
