/*
 * Checks how consvar_t::Builder collects a variable's settings, who owns the value tables it
 * makes, and what registration does with the finished variables. Settings called on a preset go to
 * a copy, while those called on a builder variable change it in place. A variable joins its target
 * list when it is constructed from a builder; CV_RegisterList then gives out network ids, runs
 * handlers and empties the list. The first three tests look at builders and lists alone, and the
 * last two start the console because they register.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <deque>
#include <memory>
#include <string>

#include "console/console_test_util.h"
#include "console/cvars.h"

namespace unity_console_cvar_builder_test
{

using Builder = consvar_t::Builder;

namespace
{
// Does nothing; the test just compares its address.
void Handler() {}

TEST(CvarBuilder, PresetsCarryListAndFlagsOnly)
{
	// Flags are compared whole, so a preset that gains an extra flag fails as surely as one that
	// loses its own.
	const struct
	{
		const Builder *preset;
		CVarList *list;
		uint32_t flags;
	} cases[] = {
		{&Player, cvlist_player, CV_SAVE},
		{&Server, cvlist_server, CV_SAVE},
		{&NetVar, cvlist_server, CV_SAVE | CV_NETVAR},
		{&UnsavedNetVar, cvlist_server, CV_NETVAR},
		{&OnlineCheat, cvlist_server, CV_NETVAR | CV_CHEAT},
		{&ServerCheat, cvlist_server, CV_CHEAT},
		{&PlayerCheat, cvlist_player, CV_CHEAT},
		{&ObjectPlace, cvlist_player, CV_NOTINNET},
		{&Console, cvlist_console, CV_SAVE},
		{&OpenGL, cvlist_opengl, CV_SAVE},
		{&MenuDummy, cvlist_player, CV_HIDDEN},
		{&GraphicsDriver, cvlist_graphics_driver, CV_SAVE},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.preset->target_list, c.list);
		EXPECT_EQ(c.preset->def.flags, c.flags);
		EXPECT_EQ(c.preset->def.PossibleValue, nullptr);
	}

	// Settings on a preset make a copy; the preset stays as it was.
	Builder copy = NetVar.name("x").dont_save().floating_point().no_lua().step_amount(4096).list(cvlist_screen);
	// NetVar starts with CV_SAVE and CV_NETVAR; dont_save() takes the first away and the other
	// calls add theirs.
	EXPECT_EQ(copy.def.flags, CV_NETVAR | CV_FLOAT | CV_NOLUA);
	EXPECT_EQ(copy.def.menustep, 4096);
	EXPECT_EQ(copy.target_list, cvlist_screen);
	EXPECT_EQ(NetVar.def.name, nullptr);
	EXPECT_EQ(NetVar.def.flags, CV_SAVE | CV_NETVAR);
	EXPECT_EQ(NetVar.target_list, cvlist_server);

	Builder handlers = Server.onchange_noinit(Handler).hide().no_show_help().cheat().not_in_net().network();
	EXPECT_EQ(handlers.def.func, Handler);
	// onchange_noinit() sets two flags, CV_CALL and CV_NOINIT; Server itself brings CV_SAVE.
	EXPECT_EQ(handlers.def.flags,
		CV_SAVE | CV_CALL | CV_NOINIT | CV_HIDDEN | CV_NOSHOWHELP | CV_CHEAT | CV_NOTINNET | CV_NETVAR);
}

TEST(CvarBuilder, ValueTables)
{
	Builder range = Server.min_max(0, 100);
	// Points into the table held by the builder, so it is read while that builder is alive.
	const CV_PossibleValue_t *rows = range.def.PossibleValue;
	EXPECT_EQ(rows[0].value, 0);
	EXPECT_STREQ(rows[0].name, "MIN");
	EXPECT_EQ(rows[1].value, 100);
	EXPECT_STREQ(rows[1].name, "MAX");
	EXPECT_EQ(rows[2].name, nullptr);

	// Extra rows follow the MIN and MAX pair, so they start at index 2, and the row with a null
	// name that ends the table moves to index 4.
	Builder extras = Server.min_max(35, 300, {{-1, "Unlimited"}, {0, "Match refresh rate"}});
	rows = extras.def.PossibleValue;
	EXPECT_STREQ(rows[2].name, "Unlimited");
	EXPECT_STREQ(rows[3].name, "Match refresh rate");
	EXPECT_EQ(rows[4].name, nullptr);

	Builder named = Server.values({{3, "three"}});
	EXPECT_EQ(named.def.PossibleValue[0].value, 3);
	EXPECT_EQ(named.def.PossibleValue[1].name, nullptr);
	// A ready-made table is used by address, not copied, and the builder lets go of the rows it
	// had collected.
	named.values(CV_YesNo);
	EXPECT_EQ(named.def.PossibleValue, CV_YesNo);
	EXPECT_EQ(named.values_collect, nullptr);
}

TEST(CvarBuilder, AssignedTablesOutliveTheBuilder)
{
	CVarList list;
	// A weak pointer watches the table without keeping it alive.
	std::weak_ptr<Builder::ValuesCollect> dropped;
	{
		// This builder never becomes a variable: its table goes away with it, and the list stays
		// empty.
		Builder unused = Builder(list).values({{1, "one"}});
		dropped = unused.values_collect;
	}
	EXPECT_TRUE(dropped.expired());
	EXPECT_EQ(list.size(), 0u);

	// Kept for the whole run (never destroyed), as the table it takes is.
	static auto *const kept_vars = new std::deque<consvar_t>;
	// The list keeps the variable's address, and a deque does not move its elements when more are
	// appended.
	consvar_t &kept = kept_vars->emplace_back(
		Builder(list).name("builder_kept").defaultvalue("two").values({{1, "one"}, {2, "two"}}));
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0], &kept);
	// Fresh builders allocate over whatever a freed table left behind.
	for (int i = 0; i < 8; i++)
		Builder(list).values({{9, "garbage"}, {9, "garbage"}, {9, "garbage"}});
	// The builder was a temporary that is gone by now, so its rows must be kept alive by the
	// variable.
	EXPECT_STREQ(kept.PossibleValue[1].name, "two");
	EXPECT_EQ(kept.PossibleValue[2].name, nullptr);
}

class CvarLists : public ConsoleTest
{
};

TEST_F(CvarLists, RegistrationFollowsDeclarationOrder)
{
	// Registered variables live for the whole run under names of their own.
	static int run = 0;
	// The names are copied with strdup and never freed, because the variables keep the pointers.
	// The run number makes them new when the test repeats in one process, where a name already in
	// use would be refused.
	auto named = [](const char *stem) -> const char * { return strdup((stem + std::to_string(run)).c_str()); };
	CVarList list;
	// Allocated and never deleted: after registration the global variable list links to it.
	consvar_t &first = *new consvar_t(UnsavedNetVar.name(named("order_first")).defaultvalue("0").list(&list));
	consvar_t &local = *new consvar_t(Server.name(named("order_local")).defaultvalue("0").list(&list));
	consvar_t &second = *new consvar_t(UnsavedNetVar.name(named("order_second")).defaultvalue("0").list(&list));
	run++;
	// Read before registering, because the ids already taken depend on what was registered
	// earlier.
	uint16_t base = CV_HighestNetId();
	CV_RegisterList(&list);
	EXPECT_EQ(first.netid, base + 1);
	// A variable without CV_NETVAR takes no id, so the next network variable follows directly on
	// the first.
	EXPECT_EQ(local.netid, 0);
	EXPECT_EQ(second.netid, base + 2);
	// The variable list is newest first.
	EXPECT_EQ(consvar_vars, &second);
	EXPECT_EQ(second.next, &local);
	EXPECT_EQ(local.next, &first);
	EXPECT_EQ(list.size(), 0u);
	// The emptied list gives out no further ids.
	CV_RegisterList(&list);
	EXPECT_EQ(CV_HighestNetId(), base + 2);
}

// Counts of the calls each handler below got.
int handed_calls[4];

TEST_F(CvarLists, OwnersHandOverTheHandlerBeforeRegistration)
{
	static int run = 0;
	auto named = [](const char *stem) -> const char * { return strdup((stem + std::to_string(run)).c_str()); };
	// The counters are global, so a repeated run would otherwise start from the old counts.
	std::fill(std::begin(handed_calls), std::end(handed_calls), 0);
	CVarList list;
	// onchange() without an argument sets the flag and leaves the function null; the owner has to
	// supply it before registration, which runs it.
	consvar_t &at_start = *new consvar_t(Server.name(named("handed_init")).defaultvalue("0").onchange().list(&list));
	consvar_t &later = *new consvar_t(
		Server.name(named("handed_noinit")).defaultvalue("0").onchange_noinit().list(&list));
	// Allocating one row of two gives a pointer to an array, so the reference keeps the array type
	// that the call below takes together with a pair of handlers.
	consvar_t(&pair)[2] = *new consvar_t[1][2]{
		{Server.name(named("handed_pair")).defaultvalue("0").onchange().list(&list),
			Server.name(named("handed_pair2")).defaultvalue("0").onchange().list(&list)}};
	run++;
	// Declared with a handler to come, and none yet.
	EXPECT_EQ(at_start.flags & CV_CALL, CV_CALL);
	EXPECT_EQ(later.flags & (CV_CALL | CV_NOINIT), CV_CALL | CV_NOINIT);
	EXPECT_EQ(at_start.func, nullptr);

	CV_SetChangeHandler(at_start, [] { handed_calls[0]++; });
	CV_SetChangeHandler(later, [] { handed_calls[1]++; });
	// Handlers match the array elements by position.
	CV_SetChangeHandler(pair, {[] { handed_calls[2]++; }, [] { handed_calls[3]++; }});
	CV_RegisterList(&list);
	EXPECT_EQ(handed_calls[0], 1); // registration runs it with the default value
	EXPECT_EQ(handed_calls[1], 0);
	EXPECT_EQ(handed_calls[2], 1);
	EXPECT_EQ(handed_calls[3], 1);

	CV_Set(&later, "1");
	// Changes the second element alone: its count goes from 1 to 2, and the first stays at 1.
	CV_Set(&pair[1], "1");
	EXPECT_EQ(handed_calls[1], 1);
	EXPECT_EQ(handed_calls[2], 1);
	EXPECT_EQ(handed_calls[3], 2);
}
} // namespace

} // namespace unity_console_cvar_builder_test
