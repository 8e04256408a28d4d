// The encoders' settings: one set per encoder family, each option a console
// variable named "<prefix>_<option>", read back by option name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/command.h"

namespace yrvo::media
{

class Options
{
public:
	template <typename T>
	struct Range
	{
		std::optional<T> min, max;
	};

	Options(const char *prefix, std::unordered_map<std::string, consvar_t> cvars);
	Options(const Options &) = delete;
	Options &operator=(const Options &) = delete;

	// Unknown options throw std::out_of_range.
	consvar_t &cvar(const char *option) const;
	template <typename T>
	T get(const char *option) const;

	// A saved variable with its value table: "MIN", "MAX" when the range has
	// either bound, then the named values in name order. Floats are 16.16.
	template <typename T>
	static consvar_t values(const char *default_value, Range<T> range, std::map<std::string, T> named = {});

	// Registers every variable made so far, in order, and forgets them.
	static void register_all();
	// True when a variable made and not yet registered has the name (in any case).
	static bool is_pending(const char *name);

private:
	const char *prefix_;
	mutable std::unordered_map<std::string, consvar_t> cvars_;
	static std::vector<consvar_t *> &pending();
};

} // namespace yrvo::media
