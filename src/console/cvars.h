// Declarations of built-in console variables: the builder, its presets and the
// lists that owning modules register at start-up.
//
//   consvar_t cv_fpscap = Player.name("fpscap").defaultvalue("Match refresh rate")
//   	.min_max(35, 300, {{-1, "Unlimited"}, {0, "Match refresh rate"}});
//
// A setting called on a preset (a const builder) returns a modified copy, so
// presets never change; called on a builder it changes that builder.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "console/command.h"

// An ordered set of declared variables, registered as a whole by its owner.
class CVarList
{
public:
	// Also notes the variable as one of the game's: no script may take its name, registered yet or not.
	void add(consvar_t &var);
	// Registers every variable in declaration order and empties the list.
	void finish();
	// Declares the palette variables into the player list (run by the first finish).
	static void load();
	size_t size() const { return vars_.size(); }
	consvar_t *operator[](size_t i) const { return vars_[i]; }

private:
	std::vector<consvar_t *> vars_;
};

extern CVarList *const cvlist_player;
extern CVarList *const cvlist_server;
extern CVarList *const cvlist_command;
extern CVarList *const cvlist_console;
extern CVarList *const cvlist_graphics_driver;
extern CVarList *const cvlist_opengl;
extern CVarList *const cvlist_screen;
extern CVarList *const cvlist_timer;
extern CVarList *const cvlist_execversion;

struct consvar_t::Builder
{
	// Owns a value table built by values() or min_max(); assigning the builder
	// to a variable detaches the table, which then lives for the whole run.
	struct ValuesCollect
	{
		CV_PossibleValue_t *array = nullptr;
		~ValuesCollect() { delete[] array; }
	};
	using Rows = std::initializer_list<CV_PossibleValue_t>;

	CVarList *target_list;
	consvar_t def;
	std::shared_ptr<ValuesCollect> values_collect;

	explicit constexpr Builder(CVarList &target, uint32_t flags = CV_SAVE) : target_list(&target) { def.flags = flags; }

	// clang-format off
	Builder &name(const char *text) & { def.name = text; return *this; }
	Builder &defaultvalue(const char *text) & { def.defaultvalue = text; return *this; }
	Builder &description(const char *text) & { def.description = text; return *this; }
	// A table that lives for the whole run: the variable refers to it.
	Builder &values(const CV_PossibleValue_t *table) &;
	Builder &values(Rows rows) &;
	Builder &min_max(int32_t low, int32_t high, Rows rows = {}) &;
	Builder &onchange(void (*handler)()) & { def.func = handler; def.flags |= CV_CALL; return *this; }
	Builder &onchange_noinit(void (*handler)()) & { def.func = handler; def.flags |= CV_CALL | CV_NOINIT; return *this; }
	// A handler that the module owning the variable hands over (CV_SetChangeHandler).
	Builder &onchange() & { def.flags |= CV_CALL; return *this; }
	Builder &onchange_noinit() & { def.flags |= CV_CALL | CV_NOINIT; return *this; }
	Builder &dont_save() & { def.flags &= ~CV_SAVE; return *this; }
	Builder &floating_point() & { def.flags |= CV_FLOAT; return *this; }
	Builder &network() & { def.flags |= CV_NETVAR; return *this; }
	Builder &cheat() & { def.flags |= CV_CHEAT; return *this; }
	Builder &not_in_net() & { def.flags |= CV_NOTINNET; return *this; }
	Builder &hide() & { def.flags |= CV_HIDDEN; return *this; }
	Builder &no_show_help() & { def.flags |= CV_NOSHOWHELP; return *this; }
	Builder &no_lua() & { def.flags |= CV_NOLUA; return *this; }
	Builder &step_amount(int32_t step) & { def.menustep = step; return *this; }
	Builder &list(CVarList *target) & { target_list = target; return *this; }
	Builder &combine_values(Rows first, Rows second) &;
	// Gives the variable a table of its own: the rows of both parts and the end row.
	Builder &own_rows(std::span<const CV_PossibleValue_t> first, std::span<const CV_PossibleValue_t> second) &;

	// Chaining on a temporary keeps it a temporary; on a preset it makes a copy.
#define YRVO_CVAR_CHAIN(op)                                                          \
	template <class... A> Builder &&op(A &&...a) && { return std::move(op(std::forward<A>(a)...)); } \
	template <class... A> Builder op(A &&...a) const & { Builder copy(*this); copy.op(std::forward<A>(a)...); return copy; }
	YRVO_CVAR_CHAIN(name)
	YRVO_CVAR_CHAIN(defaultvalue)
	YRVO_CVAR_CHAIN(description)
	YRVO_CVAR_CHAIN(onchange)
	YRVO_CVAR_CHAIN(onchange_noinit)
	YRVO_CVAR_CHAIN(dont_save)
	YRVO_CVAR_CHAIN(floating_point)
	YRVO_CVAR_CHAIN(network)
	YRVO_CVAR_CHAIN(cheat)
	YRVO_CVAR_CHAIN(not_in_net)
	YRVO_CVAR_CHAIN(hide)
	YRVO_CVAR_CHAIN(no_show_help)
	YRVO_CVAR_CHAIN(no_lua)
	YRVO_CVAR_CHAIN(step_amount)
	YRVO_CVAR_CHAIN(list)
#undef YRVO_CVAR_CHAIN
	// Overloads taking brace lists cannot go through the forwarding chain.
	Builder &&values(const CV_PossibleValue_t *table) && { return std::move(values(table)); }
	Builder &&values(Rows rows) && { return std::move(values(rows)); }
	Builder &&min_max(int32_t low, int32_t high, Rows rows = {}) && { return std::move(min_max(low, high, rows)); }
	Builder &&combine_values(Rows first, Rows second) && { return std::move(combine_values(first, second)); }
	Builder values(const CV_PossibleValue_t *table) const & { Builder c(*this); c.values(table); return c; }
	Builder values(Rows rows) const & { Builder c(*this); c.values(rows); return c; }
	Builder min_max(int32_t low, int32_t high, Rows rows = {}) const & { Builder c(*this); c.min_max(low, high, rows); return c; }
	Builder combine_values(Rows first, Rows second) const & { Builder c(*this); c.combine_values(first, second); return c; }
	// clang-format on
};

// The twelve presets: a list and base flags, never a value table.
extern const consvar_t::Builder Player;
extern const consvar_t::Builder Server;
extern const consvar_t::Builder NetVar;
extern const consvar_t::Builder UnsavedNetVar;
extern const consvar_t::Builder OnlineCheat;
extern const consvar_t::Builder ServerCheat;
extern const consvar_t::Builder PlayerCheat;
extern const consvar_t::Builder ObjectPlace;
extern const consvar_t::Builder Console;
extern const consvar_t::Builder OpenGL;
extern const consvar_t::Builder MenuDummy;
extern const consvar_t::Builder GraphicsDriver;
