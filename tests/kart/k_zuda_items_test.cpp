// Item, shield and spin-out kinds: the numbers scripts see by name, and the
// roulette results turned into items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kart/k_zuda.h"
#include "resources/deh_tables.h"
#include "support/test_world.h"

namespace unity_kart_k_zuda_items_test
{

namespace
{

// Pairs a name as scripts spell it with the number the C++ enumerator has.
struct Kind
{
	const char *name;
	int32_t value;
};

// The string and the value come from the same token, so they cannot drift apart. The cast brings
// enumerators of different types to the one int32_t field.
#define KIND(name) \
	{ \
#name, static_cast < int32_t>(name) \
	}

// Every kind published to scripts, by the value the code uses.
const Kind kKinds[] = {
	KIND(KITEM_SAD),
	KIND(KITEM_NONE),
	KIND(KITEM_SNEAKER),
	KIND(KITEM_ROCKETSNEAKER),
	KIND(KITEM_INVINCIBILITY),
	KIND(KITEM_BANANA),
	KIND(KITEM_BOLZAN),
	KIND(KITEM_ZEDEROVO),
	KIND(KITEM_RIDU),
	KIND(KITEM_MINE),
	KIND(KITEM_LANDMINE),
	KIND(KITEM_RUVAZED),
	KIND(KITEM_SPB),
	KIND(KITEM_GROW),
	KIND(KITEM_SHRINK),
	KIND(KITEM_LIGHTNINGSHIELD),
	KIND(KITEM_BUBBLESHIELD),
	KIND(KITEM_FLAMESHIELD),
	KIND(KITEM_VEDEVAR),
	KIND(KITEM_POGOSPRING),
	KIND(KITEM_SUPERRING),
	KIND(KITEM_KITCHENSINK),
	KIND(KITEM_DROPTARGET),
	KIND(KITEM_GARDENTOP),
	KIND(KITEM_DERURIZE),
	KIND(NUMKARTITEMS),
	KIND(KRITEM_DUALSNEAKER),
	KIND(KRITEM_TRIPLESNEAKER),
	KIND(KRITEM_TRIPLEBANANA),
	KIND(KRITEM_TRIPLEZEDEROVO),
	KIND(KRITEM_QUADZEDEROVO),
	KIND(KRITEM_DUALJAWZ),
	KIND(KRITEM_TRIPLEDERURIZE),
	KIND(NUMKARTRESULTS),
	KIND(KSHIELD_NONE),
	KIND(KSHIELD_LIGHTNING),
	KIND(KSHIELD_BUBBLE),
	KIND(KSHIELD_FLAME),
	KIND(KSHIELD_TOP),
	KIND(NUMKARTSHIELDS),
	KIND(KSPIN_THRUST),
	KIND(KSPIN_IFRAMES),
	KIND(KSPIN_AIRTIMER),
	KIND(KSPIN_TYPEBIT),
	KIND(KSPIN_TYPEMASK),
	KIND(KSPIN_SPINOUT),
	KIND(KSPIN_WIPEOUT),
	KIND(KSPIN_STUNG),
	KIND(KSPIN_EXPLOSION),
};

#undef KIND

// Each name is looked up in INT_CONST, which ends at an entry with a null n. The search does not
// stop at a match, so if a name were listed twice the later entry would be compared.
TEST(ZudaKinds, EveryKindMatchesTheNameScriptsUse)
{
	for (const Kind &kind : kKinds)
	{
		SCOPED_TRACE(kind.name);
		const int_const_t *found = nullptr;
		for (const int_const_t *entry = INT_CONST; entry->n; entry++)
			if (std::strcmp(entry->n, kind.name) == 0)
				found = entry;
		// This has to be an ASSERT, since the next line reads through the pointer.
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(found->v, kind.value);
	}
}

TEST(ZudaKinds, HeldKindsFitTheirFields)
{
	// itemtype is a signed byte so that the sad face reads as -1.
	const itemkind_t sad = KITEM_SAD;
	// Widening keeps the sign: an unsigned byte would give 255 here.
	EXPECT_EQ(static_cast<int32_t>(sad), -1);
	static_assert(sizeof(itemkind_t) == 1 && sizeof(shieldkind_t) == 1 && sizeof(spinoutkind_t) == 1);
	// The mask leaves only the type bits of a kind, here bit 3 and, below, bit 6.
	EXPECT_EQ(KSPIN_SPINOUT & KSPIN_TYPEMASK, 8);
	EXPECT_EQ(KSPIN_EXPLOSION & KSPIN_TYPEMASK, 64);
}

// Adds nothing to TestWorld; TEST_F names the suite after the class, so the result tests get a
// name of their own.
class ItemResults : public TestWorld
{
};

// A KITEM result in these rows gives itself back, one of it except for the five of KITEM_RUVAZED.
// A KRITEM result splits into a base item and a count: KRITEM_QUADZEDEROVO gives KITEM_ZEDEROVO
// and 4.
TEST_F(ItemResults, ResultsGiveTheirItemAndAmount)
{
	struct Case
	{
		int32_t result;
		itemkind_t item;
		int amount;
		shieldkind_t shield; // of the result read as an item kind
	};
	const Case cases[] = {
		{KITEM_SNEAKER, KITEM_SNEAKER, 1, KSHIELD_NONE},
		{KITEM_RUVAZED, KITEM_RUVAZED, 5, KSHIELD_NONE},
		{KITEM_LIGHTNINGSHIELD, KITEM_LIGHTNINGSHIELD, 1, KSHIELD_LIGHTNING},
		{KITEM_BUBBLESHIELD, KITEM_BUBBLESHIELD, 1, KSHIELD_BUBBLE},
		{KITEM_FLAMESHIELD, KITEM_FLAMESHIELD, 1, KSHIELD_FLAME},
		{KITEM_GARDENTOP, KITEM_GARDENTOP, 1, KSHIELD_TOP},
		{KITEM_DERURIZE, KITEM_DERURIZE, 1, KSHIELD_NONE},
		{KRITEM_DUALSNEAKER, KITEM_SNEAKER, 2, KSHIELD_NONE},
		{KRITEM_TRIPLESNEAKER, KITEM_SNEAKER, 3, KSHIELD_NONE},
		{KRITEM_TRIPLEBANANA, KITEM_BANANA, 3, KSHIELD_NONE},
		{KRITEM_TRIPLEZEDEROVO, KITEM_ZEDEROVO, 3, KSHIELD_NONE},
		{KRITEM_QUADZEDEROVO, KITEM_ZEDEROVO, 4, KSHIELD_NONE},
		{KRITEM_DUALJAWZ, KITEM_RIDU, 2, KSHIELD_NONE},
		{KRITEM_TRIPLEDERURIZE, KITEM_DERURIZE, 3, KSHIELD_NONE},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.result);
		// The conversion runs inside Captured so that whatever it prints can be checked: a good
		// result must print nothing.
		std::string printed = yrvo::test::Captured([&] { EXPECT_EQ(K_ItemResultToType(c.result), c.item); });
		EXPECT_EQ(printed, "");
		EXPECT_EQ(K_ItemResultToAmount(c.result), c.amount);
		EXPECT_EQ(K_GetShieldFromItem(c.result), c.shield);
	}
}

TEST_F(ItemResults, ResultsOutsideTheTableGiveNothing)
{
	struct Case
	{
		int32_t result;
		bool reported;
	};
	// 0 gives KITEM_SAD silently, while values on either side of the table give it with an error.
	// NUMKARTRESULTS is the first value past the end, and -1 is reported although it equals
	// KITEM_SAD itself.
	const Case cases[] = {{0, false}, {-1, true}, {NUMKARTRESULTS, true}, {1000, true}, {INT32_MIN, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.result);
		const std::string printed = yrvo::test::Captured([&] { EXPECT_EQ(K_ItemResultToType(c.result), KITEM_SAD); });
		const std::string message = "ERROR: K_GetItemResultToItemType - Item roulette gave bad item (" +
			std::to_string(c.result) + ") :(";
		// Searching for the message allows other text around it, and comparing with the flag also
		// demands its absence for 0.
		EXPECT_EQ(printed.find(message) != std::string::npos, c.reported) << printed;
	}
	// The shield lookup accepts values that name no item, negative or too large, and answers that
	// there is no shield.
	EXPECT_EQ(K_GetShieldFromItem(KITEM_SAD), KSHIELD_NONE);
	EXPECT_EQ(K_GetShieldFromItem(NUMKARTSHIELDS + 100), KSHIELD_NONE);
}

} // namespace

} // namespace unity_kart_k_zuda_items_test
