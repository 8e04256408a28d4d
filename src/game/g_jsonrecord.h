// Converting the records of the game-data and profiles files to and from the
// JSON library's document value: every key is read with a default, a key of
// the wrong type raises the library's type error.
#pragma once

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace yrvo::jsonrecord
{

// The key's value, or the default when the key is absent.
template <typename T>
void read_key(const nlohmann::json &j, const char *key, T &field)
{
	const auto it = j.find(key);
	if (it == j.end())
		field = T{};
	else
		it->get_to(field);
}

// Records are objects; anything else in their place is a type error.
inline void expect_object(const nlohmann::json &j)
{
	if (!j.is_object())
		throw nlohmann::json::type_error::create(302, fmt::format("type must be object, but is {}", j.type_name()), &j);
}

} // namespace yrvo::jsonrecord

// Defines to_json and from_json of record T, whose FIELDS(F) lists F(field) for
// each field; the key is the field's name.
#define YRVO_JSON_TO(field) j[#field] = value.field;
#define YRVO_JSON_FROM(field) ::yrvo::jsonrecord::read_key(j, #field, value.field);
#define YRVO_JSON_RECORD(T, FIELDS) \
	void to_json(nlohmann::json &j, const T &value) \
	{ \
		j = nlohmann::json::object(); \
		FIELDS(YRVO_JSON_TO) \
	} \
	void from_json(const nlohmann::json &j, T &value) \
	{ \
		::yrvo::jsonrecord::expect_object(j); \
		FIELDS(YRVO_JSON_FROM) \
	}
