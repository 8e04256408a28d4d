/*
 * Gathers the declarations of console variables and passes them to registration list by list.
 * Assigning a builder to a variable copies the definition, adds the variable to the builder's
 * target list and hands over any value table the builder owns. Each addition is also noted in one
 * program-wide record of names and network variables, which the queries read. The variables reach
 * CV_RegisterVar only when a list is finished, so a declared variable may still be unregistered.
 */
#include "console/cvars.h"

#include <mutex>
#include <string_view>
#include <unordered_set>

#include "console/command_internal.h"

// The lists and presets are constant-initialised, so declarations in any
// translation unit may use them during static initialisation.
static constinit CVarList list_player, list_server, list_command, list_console, list_graphics_driver, list_opengl,
	list_screen, list_timer, list_execversion;

CVarList *const cvlist_player = &list_player;
CVarList *const cvlist_server = &list_server;
CVarList *const cvlist_command = &list_command;
CVarList *const cvlist_console = &list_console;
CVarList *const cvlist_graphics_driver = &list_graphics_driver;
CVarList *const cvlist_opengl = &list_opengl;
CVarList *const cvlist_screen = &list_screen;
CVarList *const cvlist_timer = &list_timer;
CVarList *const cvlist_execversion = &list_execversion;

using Builder = consvar_t::Builder;

// Flags given here replace the default CV_SAVE instead of adding to it. NetVar therefore names
// CV_SAVE itself, while UnsavedNetVar, the cheat presets, ObjectPlace and MenuDummy are not saved.
constinit const Builder Player{list_player};
constinit const Builder Server{list_server};
constinit const Builder NetVar{list_server, CV_SAVE | CV_NETVAR};
constinit const Builder UnsavedNetVar{list_server, CV_NETVAR};
constinit const Builder OnlineCheat{list_server, CV_NETVAR | CV_CHEAT};
constinit const Builder ServerCheat{list_server, CV_CHEAT};
constinit const Builder PlayerCheat{list_player, CV_CHEAT};
constinit const Builder ObjectPlace{list_player, CV_NOTINNET};
constinit const Builder Console{list_console};
constinit const Builder OpenGL{list_opengl};
constinit const Builder MenuDummy{list_player, CV_HIDDEN};
constinit const Builder GraphicsDriver{list_graphics_driver};

Builder &Builder::values(const CV_PossibleValue_t *table) &
{
	// The caller keeps ownership of its table, so any table built by an earlier call is let go
	// first.
	values_collect.reset();
	def.PossibleValue = table;
	return *this;
}

Builder &Builder::values(Rows rows) &
{
	return combine_values(rows, {});
}

Builder &Builder::min_max(int32_t low, int32_t high, Rows rows) &
{
	// The bounds must be the first two rows: CV_SaveVariables looks for MIN in row 0 and takes MAX
	// from row 1.
	return combine_values({{low, "MIN"}, {high, "MAX"}}, rows);
}

Builder &Builder::combine_values(Rows first, Rows second) &
{
	return own_rows({first.begin(), first.size()}, {second.begin(), second.size()});
}

Builder &Builder::own_rows(std::span<const CV_PossibleValue_t> first, std::span<const CV_PossibleValue_t> second) &
{
	auto collect = std::make_shared<ValuesCollect>();
	// The extra row is the end mark with a null name. For min_max(35, 300) with two named rows
	// this allocates 2 + 2 + 1 = 5 rows.
	collect->array = new CV_PossibleValue_t[first.size() + second.size() + 1];
	CV_PossibleValue_t *row = collect->array;
	for (const CV_PossibleValue_t &r : first)
		*row++ = r;
	for (const CV_PossibleValue_t &r : second)
		*row++ = r;
	*row = {0, nullptr};
	values_collect = std::move(collect);
	def.PossibleValue = values_collect->array;
	return *this;
}

consvar_t::consvar_t(const Builder &builder)
{
	*this = builder;
}

consvar_t &consvar_t::operator=(const Builder &builder)
{
	*this = builder.def;
	// The definition has to be copied first, because add reads the variable's name and flags.
	builder.target_list->add(*this);
	// The table now belongs to the variable for the whole run.
	if (builder.values_collect)
		builder.values_collect->array = nullptr;
	return *this;
}

namespace
{
// Every variable declared into a list, and how many of them are network variables.
struct declared_t
{
	std::unordered_set<const consvar_t *> vars;
	std::unordered_set<std::string_view, NameHash, NameEqual> names;
	uint16_t netvars = 0;
};

// Declarations run during static initialisation, in any order of the translation units.
declared_t &declared()
{
	// Built on first use, so a declaration from any translation unit finds it ready.
	static declared_t all;
	return all;
}
} // namespace

void CVarList::add(consvar_t &var)
{
	vars_.push_back(&var);
	declared_t &all = declared();
	if (var.name)
		all.names.insert(var.name);
	// A variable declared twice is counted once, and the count stops at UINT16_MAX instead of
	// wrapping to 0.
	if (all.vars.insert(&var).second && (var.flags & CV_NETVAR) && all.netvars < UINT16_MAX)
		all.netvars++;
}

bool CV_IsDeclaredName(const char *name)
{
	return declared().names.contains(name);
}

uint16_t CV_DeclaredNetVarCount()
{
	return declared().netvars;
}

void CVarList::finish()
{
	static std::once_flag palette_once;
	std::call_once(palette_once, &CVarList::load);
	// Registration may not add to this list, but copy in case it does.
	std::vector<consvar_t *> vars;
	// The swap comes after the palette load, so a first finish of the player list includes those
	// variables. It also empties the list, so finishing it again registers nothing twice.
	vars.swap(vars_);
	for (consvar_t *var : vars)
		CV_RegisterVar(var);
}

void CV_RegisterList(CVarList *list)
{
	list->finish();
}
