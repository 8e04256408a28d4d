/*
 * Builds the console variables behind the encoder settings and holds them back until the console
 * can take them. Options::values makes a variable with its table of allowed values, the Options
 * constructor names it and puts it on the pending list, and register_all hands the list to the
 * console. Float settings are kept in 16.16 fixed point.
 */
#include "media/m_avrecorder_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <cstring>
#include <strings.h>

namespace yrvo::media
{

namespace
{
// Never freed here: the variables and their tables keep the bare pointer.
char *HeapCopy(const std::string &text)
{
	char *copy = new char[text.size() + 1];
	std::memcpy(copy, text.c_str(), text.size() + 1);
	return copy;
}

int32_t Fixed(int value)
{
	return value;
}

int32_t Fixed(float value)
{
	// 0.5 becomes 32768; get<float> divides by 65536 to undo this.
	return static_cast<int32_t>(value * 65536.0f);
}

template <typename T>
consvar_t MakeValues(const char *default_value, Options::Range<T> range, const std::map<std::string, T> &named,
	uint32_t flags)
{
	// The tables live as long as the program's variables, to its very end.
	static auto &tables = *new std::deque<std::vector<CV_PossibleValue_t>>;
	std::vector<CV_PossibleValue_t> *table = &tables.emplace_back();
	if (range.min || range.max)
	{
		// A missing bound is left open with the integer extreme, so MIN and MAX always come as a
		// pair.
		table->push_back({range.min ? Fixed(*range.min) : INT32_MIN, "MIN"});
		table->push_back({range.max ? Fixed(*range.max) : INT32_MAX, "MAX"});
	}
	for (const auto &[name, value] : named)
		table->push_back({Fixed(value), HeapCopy(name)});
	table->push_back({0, nullptr});
	consvar_t var;
	var.defaultvalue = default_value;
	var.flags = flags;
	// Taken after the last push_back, since growing the vector would move its data.
	var.PossibleValue = table->data();
	return var;
}
} // namespace

std::vector<consvar_t *> &Options::pending()
{
	// A function-local static exists as soon as the first Options object needs it, even during
	// static initialisation.
	static std::vector<consvar_t *> list;
	return list;
}

Options::Options(const char *prefix, std::unordered_map<std::string, consvar_t> cvars)
	: prefix_(prefix), cvars_(std::move(cvars))
{
	for (auto &[option, var] : cvars_)
	{
		var.name = HeapCopy(fmt::format("{}_{}", prefix_, option));
		// An unordered_map does not move its elements when it rehashes, so this address stays good
		// while the map keeps the entry.
		pending().push_back(&var);
	}
}

consvar_t &Options::cvar(const char *option) const
{
	// Throws std::out_of_range for an unknown option.
	return cvars_.at(option);
}

template <>
int Options::get<int>(const char *option) const
{
	return cvar(option).value;
}

template <>
float Options::get<float>(const char *option) const
{
	return static_cast<float>(cvar(option).value) / 65536.0f;
}

template <>
consvar_t Options::values<int>(const char *default_value, Range<int> range, std::map<std::string, int> named)
{
	return MakeValues(default_value, range, named, CV_SAVE);
}

template <>
consvar_t Options::values<float>(const char *default_value, Range<float> range, std::map<std::string, float> named)
{
	return MakeValues(default_value, range, named, CV_SAVE | CV_FLOAT);
}

bool Options::is_pending(const char *name)
{
	return std::any_of(pending().begin(), pending().end(),
		[name](const consvar_t *var) { return strcasecmp(var->name, name) == 0; });
}

void Options::register_all()
{
	for (consvar_t *var : pending())
		CV_RegisterVar(var);
	// Emptied so that a later call does not register the same variables twice.
	pending().clear();
}

} // namespace yrvo::media
