// User properties: the named values a map attaches to its sectors, lines,
// sides and things with "user_" keys. Names are found without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

enum mapUserPropertyType_e : int32_t
{
	USER_PROP_BOOL = 0,
	USER_PROP_INT = 1,
	USER_PROP_FIXED = 2,
	USER_PROP_STR = 3,
};

// Only the value field of the record's own type is set.
struct mapUserProperty_t
{
	uint32_t hash;
	char *key;
	int32_t type;
	int32_t boolvalue;
	int32_t intvalue;
	fixed16_t fixedvalue;
	char *stringvalue;
};

struct mapUserProperties_t
{
	mapUserProperty_t *properties;
	std::size_t count;
	std::size_t capacity;
};

// Appends a property; value points to an int32 (types 0 to 2) or a C string
// (type 3), which is copied. Same-named pushes add records that Find never returns.
void K_UserPropertyPush(mapUserProperties_t *user, const char *key, int32_t type, const void *value);
// The first record whose name equals name ignoring case, or null.
mapUserProperty_t *K_UserPropertyFind(mapUserProperties_t *user, const char *name);
// Frees every key, string and the array; the list becomes empty.
void K_UserPropertiesClear(mapUserProperties_t *user);
