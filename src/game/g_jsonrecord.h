// Converting the records of the game-data and profiles files to and from the
// JSON library's document value: every key is read with a default, a key of
// the wrong type raises the library's type error.
//
// The files themselves are read and written without building that document:
// UbjsonReader takes the library's parse events into one flat token list and
// the records read themselves from it; UbjsonWriter writes the same bytes the
// library's to_ubjson writes for the records' document (keys in byte order, no
// counts, no types), straight into the file's buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

// One parse event of a UBJSON body.
struct Token
{
	enum Kind : uint8_t
	{
		null,
		boolean,
		integer,   // signed in whole
		unsigned_, // unsigned in whole
		floating,  // in real
		string,    // text at [offset, offset + size) of the reader's text
		binary,
		object_start,
		key, // text as for string
		object_end,
		array_start,
		array_end,
	};
	Kind kind;
	bool truth;
	uint32_t offset, size;
	union
	{
		int64_t whole;
		uint64_t uwhole;
		double real;
	};
};

// The parsed body of a file, handed out token by token. Damaged bytes raise
// the library's parse errors while constructing, as from_ubjson does.
//
// The bytes come from outside (a damaged or crafted file, a replay from
// another player), so the parse is bounded before anything grows: containers
// nest at most max_depth deep (the library's reader recurses per level), a
// container may not announce more values than the document has bytes, and
// the whole document yields at most one value per byte, payload-free typed
// values (a counted run of true, false or null) included.
// Numbers out of their field's range are clamped to it, not wrapped, and
// counted, so that the file's reader can warn once for the whole file.
class UbjsonReader
{
public:
	// Well above the files the game writes (their records nest at most five deep).
	static constexpr int max_depth = 64;

	explicit UbjsonReader(std::span<const std::byte> bytes);

	const Token &next();
	std::string_view text(const Token &token) const { return std::string_view(texts).substr(token.offset, token.size); }
	// Within an object after its start: the next key, or false at its end.
	bool next_key(std::string_view &key);
	// Within an array after its start: true, past it, at its end.
	bool array_ends();
	// Passes over one value whole (a nested object or array included).
	void skip_value();
	// Raises the library's type error for a token in place of a value of kind `wanted`.
	[[noreturn]] static void type_error(const char *wanted, const Token &token);
	// The numbers read so far that were out of their field's range.
	std::size_t clamped() const { return clamped_count; }
	void note_clamped() { clamped_count++; }

private:
	struct Collector; // the library's parse events into tokens

	std::vector<Token> tokens;
	std::string texts; // every string and key, one after another
	std::size_t at = 0;
	std::size_t clamped_count = 0;
};

// The library's document of UBJSON bytes, built only after UbjsonReader's
// bounded parse accepted them: the library's errors on a damaged document.
nlohmann::json ubjson_document(std::span<const std::byte> bytes);

// The bytes of a document, appended to one buffer.
class UbjsonWriter
{
public:
	explicit UbjsonWriter(std::vector<uint8_t> &bytes) : out(bytes) {}
	void boolean(bool value) { out.push_back(value ? 'T' : 'F'); }
	void integer(int64_t value);
	void string(std::string_view text)
	{
		out.push_back('S');
		key(text);
	}
	void key(std::string_view text)
	{
		integer(static_cast<int64_t>(text.size()));
		out.insert(out.end(), text.begin(), text.end());
	}
	void begin(char bracket) { out.push_back(static_cast<uint8_t>(bracket)); }

private:
	std::vector<uint8_t> &out;
};

inline void ubjson_write(UbjsonWriter &out, bool value)
{
	out.boolean(value);
}
template <typename T>
requires std::is_integral_v<T>
void ubjson_write(UbjsonWriter &out, T value)
{
	out.integer(static_cast<int64_t>(value));
}
inline void ubjson_write(UbjsonWriter &out, const std::string &value)
{
	out.string(value);
}
inline void ubjson_write(UbjsonWriter &out, const std::vector<bool> &values)
{
	out.begin('[');
	for (const bool value : values)
		out.boolean(value);
	out.begin(']');
}
template <typename T>
void ubjson_write(UbjsonWriter &out, const std::vector<T> &values)
{
	out.begin('[');
	for (const T &value : values)
		ubjson_write(out, value);
	out.begin(']');
}
template <typename T>
void ubjson_write(UbjsonWriter &out, const std::map<std::string, T> &values)
{
	out.begin('{');
	for (const auto &[name, value] : values)
	{
		out.key(name);
		ubjson_write(out, value);
	}
	out.begin('}');
}

// Every read replaces the whole value, as a repeated key does in the document.
void ubjson_read(UbjsonReader &in, bool &value);
void ubjson_read(UbjsonReader &in, std::string &value);
void ubjson_read(UbjsonReader &in, std::vector<bool> &values);
// A number, or a boolean as 0 or 1; a number out of the 64-bit range (a real
// one, or an unsigned one past the signed end) reads as its nearest end.
int64_t ubjson_read_number(UbjsonReader &in);
// A number out of T's range becomes its nearest end, counted by the reader.
template <typename T>
requires std::is_integral_v<T>
void ubjson_read(UbjsonReader &in, T &value)
{
	const std::size_t clamped_before = in.clamped();
	const int64_t number = ubjson_read_number(in);
	const bool below = std::cmp_less(number, std::numeric_limits<T>::min());
	const bool above = std::cmp_greater(number, std::numeric_limits<T>::max());
	if ((below || above) && in.clamped() == clamped_before)
		in.note_clamped();
	if (below)
		value = std::numeric_limits<T>::min();
	else if (above)
		value = std::numeric_limits<T>::max();
	else
		value = static_cast<T>(number);
}
// One warning for a file whose reader clamped any number.
void WarnOfClamped(const UbjsonReader &in, const char *filename);
void ubjson_begin_array(UbjsonReader &in);
void ubjson_begin_object(UbjsonReader &in);
template <typename T>
void ubjson_read(UbjsonReader &in, std::vector<T> &values)
{
	ubjson_begin_array(in);
	values.clear();
	while (!in.array_ends())
		ubjson_read(in, values.emplace_back());
}
template <typename T>
void ubjson_read(UbjsonReader &in, std::map<std::string, T> &values)
{
	ubjson_begin_object(in);
	values.clear();
	std::string_view name;
	while (in.next_key(name))
		ubjson_read(in, values[std::string(name)]);
}

// Whether the keys are in the order the document keeps them.
constexpr bool keys_in_order(std::initializer_list<std::string_view> keys)
{
	return std::is_sorted(keys.begin(), keys.end());
}

} // namespace yrvo::jsonrecord

// Defines to_json and from_json of record T, whose FIELDS(F) lists F(field) for
// each field; the key is the field's name. Also defines the record's file
// forms ubjson_write and ubjson_read: FIELDS lists the keys in byte order.
#define YRVO_JSON_TO(field) j[#field] = value.field;
#define YRVO_JSON_FROM(field) ::yrvo::jsonrecord::read_key(j, #field, value.field);
#define YRVO_JSON_KEY(field) std::string_view(#field),
#define YRVO_UBJSON_WRITE(field) \
	out.key(#field); \
	ubjson_write(out, value.field);
#define YRVO_UBJSON_READ(field) \
	if (key == #field) \
	{ \
		ubjson_read(in, value.field); \
		continue; \
	}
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
	} \
	static_assert(::yrvo::jsonrecord::keys_in_order({FIELDS(YRVO_JSON_KEY)}), #T "'s keys out of order"); \
	[[maybe_unused]] static void ubjson_write(::yrvo::jsonrecord::UbjsonWriter &out, const T &value) \
	{ \
		using ::yrvo::jsonrecord::ubjson_write; \
		out.begin('{'); \
		FIELDS(YRVO_UBJSON_WRITE) \
		out.begin('}'); \
	} \
	[[maybe_unused]] static void ubjson_read(::yrvo::jsonrecord::UbjsonReader &in, T &value) \
	{ \
		using ::yrvo::jsonrecord::ubjson_read; \
		::yrvo::jsonrecord::ubjson_begin_object(in); \
		value = T{}; \
		std::string_view key; \
		while (in.next_key(key)) \
		{ \
			FIELDS(YRVO_UBJSON_READ) \
			in.skip_value(); \
		} \
	}
