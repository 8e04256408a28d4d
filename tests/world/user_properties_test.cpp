// The user-property list of one map element.
#include <gtest/gtest.h>

#include <string>

#include "map_test_util.h"
#include "world/k_mapuser.h"

namespace unity_world_user_properties_test
{

namespace
{

class UserProperties : public MapTest
{
};

TEST_F(UserProperties, PushFindAndClear)
{
	// Zeroed by the braces; both find and clear have to cope with a list that has no array yet.
	mapUserProperties_t list{};
	EXPECT_EQ(K_UserPropertyFind(&list, "speed"), nullptr);
	K_UserPropertiesClear(&list); // no array: untouched
	EXPECT_EQ(list.capacity, 0u);

	// Values go in by address, and the type argument says how the pointer is read.
	const int32_t speed = 20, fast = 1;
	const fixed16_t ratio = FRACUNIT / 2;
	std::string source = "Tarvo";
	K_UserPropertyPush(&list, "Speed", USER_PROP_INT, &speed);
	EXPECT_EQ(list.capacity, 8u);
	K_UserPropertyPush(&list, "fast", USER_PROP_BOOL, &fast);
	K_UserPropertyPush(&list, "ratio", USER_PROP_FIXED, &ratio);
	K_UserPropertyPush(&list, "name", USER_PROP_STR, source.c_str());
	// Changing the source after the push shows that the list holds its own copy: the name is still
	// Tarvo below.
	source[0] = 'X';

	// Lookup ignores case, while the stored key keeps the spelling it was pushed with.
	const mapUserProperty_t *p = K_UserPropertyFind(&list, "SPEED");
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p->key, "Speed");
	EXPECT_EQ(p->intvalue, 20);
	EXPECT_EQ(p->stringvalue, nullptr);
	// The whole name has to match; a longer name that starts with a stored key finds nothing.
	EXPECT_EQ(K_UserPropertyFind(&list, "speeds"), nullptr);
	EXPECT_EQ(K_UserPropertyFind(&list, "fast")->boolvalue, 1);
	EXPECT_EQ(K_UserPropertyFind(&list, "Ratio")->fixedvalue, FRACUNIT / 2);
	EXPECT_STREQ(K_UserPropertyFind(&list, "name")->stringvalue, "Tarvo");

	K_UserPropertiesClear(&list);
	EXPECT_EQ(list.properties, nullptr);
	EXPECT_EQ(list.count, 0u);
	EXPECT_EQ(list.capacity, 0u);
}

TEST_F(UserProperties, CapacityDoublesAndRecordsSurvive)
{
	mapUserProperties_t list{};
	// Nine records overflow the first eight slots, so capacity goes from 8 to 16. Each key is a
	// temporary string that dies with its statement, so the later finds need copied keys.
	for (int32_t i = 0; i < 9; i++)
		K_UserPropertyPush(&list, ("p" + std::to_string(i)).c_str(), USER_PROP_INT, &i);
	EXPECT_EQ(list.count, 9u);
	EXPECT_EQ(list.capacity, 16u);
	for (int32_t i = 0; i < 9; i++)
		EXPECT_EQ(K_UserPropertyFind(&list, ("P" + std::to_string(i)).c_str())->intvalue, i);
	EXPECT_EQ(list.properties[9].key, nullptr) << "new slots start empty";
	K_UserPropertiesClear(&list);
}

TEST_F(UserProperties, TheFirstOfSameNamedPropertiesWins)
{
	mapUserProperties_t list{};
	const int32_t one = 1, two = 2, unknownValue = 5;
	K_UserPropertyPush(&list, "a", USER_PROP_INT, &one);
	K_UserPropertyPush(&list, "A", USER_PROP_INT, &two);
	// A type outside the known ones still takes up a record and counts.
	K_UserPropertyPush(&list, "odd", 7, &unknownValue);
	EXPECT_EQ(list.count, 3u);
	// A second push under the same name adds a record instead of replacing one, and both spellings
	// reach the earlier value.
	EXPECT_EQ(K_UserPropertyFind(&list, "a")->intvalue, 1);
	EXPECT_EQ(K_UserPropertyFind(&list, "A")->intvalue, 1);
	const mapUserProperty_t *odd = K_UserPropertyFind(&list, "odd");
	ASSERT_NE(odd, nullptr);
	EXPECT_EQ(odd->type, 7);
	EXPECT_EQ(odd->intvalue, 0) << "an unknown type stores no value";
	K_UserPropertiesClear(&list);
}

} // namespace

} // namespace unity_world_user_properties_test
