#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/g_jsonrecord.h"
#include "support/hostile_ubjson.h"

namespace recordtest
{

struct Inner
{
	uint8_t small;
	int64_t big;
	bool operator==(const Inner &) const = default;
};
struct Outer
{
	bool flag;
	uint16_t mid;
	uint32_t wide;
	std::string name;
	std::vector<bool> bits;
	std::vector<std::vector<int64_t>> rows;
	std::map<std::string, Inner> named;
	Inner inner;
	std::vector<Inner> list;
	bool operator==(const Outer &) const = default;
};

#define INNER_FIELDS(F) F(big) F(small)
#define OUTER_FIELDS(F) F(bits) F(flag) F(inner) F(list) F(mid) F(name) F(named) F(rows) F(wide)
YRVO_JSON_RECORD(Inner, INNER_FIELDS)
YRVO_JSON_RECORD(Outer, OUTER_FIELDS)

} // namespace recordtest

namespace
{

using nlohmann::json;
using recordtest::Outer;
using Bytes = std::vector<uint8_t>;
using yrvo::jsonrecord::UbjsonReader;
using yrvo::jsonrecord::UbjsonWriter;

Bytes LibraryBytes(const json &doc)
{
	Bytes bytes;
	json::to_ubjson(doc, bytes, false, false);
	return bytes;
}

template <typename T>
Bytes WrittenBytes(const T &value)
{
	Bytes bytes;
	UbjsonWriter out(bytes);
	ubjson_write(out, value);
	return bytes;
}

template <typename T>
T Read(const Bytes &bytes)
{
	UbjsonReader in(std::as_bytes(std::span(bytes)));
	T value;
	ubjson_read(in, value);
	return value;
}

// Every number form the writer picks: each edge of each width, both signs.
TEST(JsonRecordFile, WrittenBytesAreTheLibrarysBytes)
{
	const int64_t edges[] = {0, 1, 127, 128, 255, 256, 32767, 32768, 65535, 65536, 2147483647, 2147483648LL, -1, -128,
		-129, -32768, -32769, -2147483648LL, -2147483649LL, INT64_MIN, INT64_MAX};
	Outer value{true, 65535, 4294967295u, "name", {true, false, true}, {}, {}, {200, -5}, {}};
	for (const int64_t edge : edges)
		value.rows.push_back({edge, -edge / 2});
	value.named["b"] = {1, 300};
	value.named["A"] = {255, -70000};
	value.named[""] = {};
	value.list = {{7, 8}, {9, 2147483648LL}};
	EXPECT_EQ(WrittenBytes(value), LibraryBytes(json(value)));
	EXPECT_EQ(WrittenBytes(Outer{}), LibraryBytes(json(Outer{})));
	EXPECT_EQ(Read<Outer>(WrittenBytes(value)), value);
}

// The reader keeps the document's rules: missing keys default, unknown keys
// (nested ones too) are passed over, a number may be a boolean or a real, and
// a repeated key replaces the whole earlier value.
TEST(JsonRecordFile, ReadingFollowsTheDocumentsRules)
{
	const char *texts[] = {
		R"({})",
		R"({"wide": 5, "unknown": {"deep": [1, {"x": [true]}], "more": "text"}, "name": "n"})",
		R"({"mid": true, "wide": 12.9, "inner": {"small": 200, "big": -9}})",
		R"({"rows": [[], [1, -2], [3]], "bits": [false, true], "named": {"k": {"big": 1}}})",
		R"({"list": [{}, {"small": 1}], "flag": false})",
	};
	for (const char *text : texts)
	{
		const json doc = json::parse(text);
		EXPECT_EQ(Read<Outer>(LibraryBytes(doc)), doc.get<Outer>()) << text;
	}

	// {"inner": {"small": 1}, "inner": {"big": 2}}: the first small is gone.
	Bytes repeated = {'{', 'i', 5, 'i', 'n', 'n', 'e', 'r', '{', 'i', 5, 's', 'm', 'a', 'l', 'l', 'i', 1, '}', 'i', 5,
		'i', 'n', 'n', 'e', 'r', '{', 'i', 3, 'b', 'i', 'g', 'i', 2, '}', '}'};
	EXPECT_EQ(Read<Outer>(repeated).inner, (recordtest::Inner{0, 2}));
}

// A real number out of the field's range reads as its nearest end, not as
// whatever the conversion happens to give.
TEST(JsonRecordFile, RealNumbersOutOfRangeAreBounded)
{
	const Outer huge = Read<Outer>(LibraryBytes(json::parse(R"({"inner": {"big": 1e300}})")));
	EXPECT_EQ(huge.inner.big, INT64_MAX);
	const Outer tiny = Read<Outer>(LibraryBytes(json::parse(R"({"inner": {"big": -1e300}})")));
	EXPECT_EQ(tiny.inner.big, INT64_MIN);
}

// A whole number out of its field's range reads as the nearest end (where the
// document's conversion would wrap it), and the reader counts each one.
TEST(JsonRecordFile, WholeNumbersOutOfRangeAreClampedAndCounted)
{
	struct Case
	{
		const char *text;
		Outer expected;
		std::size_t clamped;
	};
	Outer none{};
	Outer small_high = none, small_low = none, mid_high = none, wide_high = none, big_high = none, rows = none;
	small_high.inner.small = 255;
	mid_high.mid = 65535;
	wide_high.wide = UINT32_MAX;
	big_high.inner.big = INT64_MAX;
	rows.rows = {{INT64_MAX, -1}};
	rows.list = {{255, 0}, {0, 0}};
	const Case cases[] = {
		{R"({"inner": {"small": 300}})", small_high, 1},
		{R"({"inner": {"small": -1}})", small_low, 1},
		{R"({"mid": 65536})", mid_high, 1},
		{R"({"wide": -4294967296})", none, 1},
		{R"({"wide": 4294967296})", wide_high, 1},
		{R"({"inner": {"big": 18446744073709551615}})", big_high, 1},
		{R"({"rows": [[18446744073709551615, -1]], "list": [{"small": 256}, {"small": -7}]})", rows, 3},
		{R"({"inner": {"small": 255, "big": -9223372036854775808}, "wide": 4294967295})",
			[] {
				Outer edges{};
				edges.inner = {255, INT64_MIN};
				edges.wide = UINT32_MAX;
				return edges;
			}(),
			0},
	};
	for (const Case &c : cases)
	{
		const Bytes bytes = LibraryBytes(json::parse(c.text));
		UbjsonReader in(std::as_bytes(std::span(bytes)));
		Outer value;
		ubjson_read(in, value);
		EXPECT_EQ(value, c.expected) << c.text;
		EXPECT_EQ(in.clamped(), c.clamped) << c.text;
	}
}

// Wrong kinds raise the library's own type errors, and damaged bytes its
// parse errors, with the texts the document conversions give.
TEST(JsonRecordFile, WrongKindsAndDamagedBytesRaiseTheLibrarysErrors)
{
	const char *texts[] = {
		R"([])",
		R"({"flag": 1})",
		R"({"wide": "many"})",
		R"({"wide": null})",
		R"({"name": 5})",
		R"({"bits": [1]})",
		R"({"rows": {"a": 1}})",
		R"({"named": []})",
		R"({"named": {"k": 5}})",
		R"({"list": [[]]})",
		R"({"inner": {"small": {}}})",
	};
	for (const char *text : texts)
	{
		const json doc = json::parse(text);
		std::string expected;
		try
		{
			(void)doc.get<Outer>();
		}
		catch (const json::type_error &e)
		{
			expected = e.what();
		}
		ASSERT_FALSE(expected.empty()) << text;
		EXPECT_THROW(
			{
				try
				{
					Read<Outer>(LibraryBytes(doc));
				}
				catch (const json::type_error &e)
				{
					EXPECT_EQ(std::string(e.what()), expected) << text;
					throw;
				}
			},
			json::type_error);
	}

	Bytes cut = LibraryBytes(json::parse(R"({"name": "abc"})"));
	cut.pop_back();
	EXPECT_THROW(Read<Outer>(cut), json::parse_error);
	Bytes trailing = LibraryBytes(json::object());
	trailing.push_back('i');
	EXPECT_THROW(Read<Outer>(trailing), json::parse_error);
	EXPECT_THROW(Read<Outer>(Bytes{}), json::parse_error);
}

// The bounded parse refuses crafted bodies with the library's parse error
// before they grow anything: no stack overflow, no allocation failure under
// a small address-space cap. Documents the game writes stay well inside.
TEST(JsonRecordFile, HostileBodiesRaiseParseErrorsInBoundedMemory)
{
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
	{
		const Bytes &body = hostile.body;
		EXPECT_EXIT(
			{
				yrvo::test::CapAddressSpaceForChild(std::size_t(64) << 20);
				int status = 1; // accepted
				try
				{
					UbjsonReader in(std::as_bytes(std::span(body)));
				}
				catch (const json::parse_error &)
				{
					status = 0;
				}
				catch (const std::bad_alloc &)
				{
					status = 2;
				}
				std::_Exit(status);
			},
			testing::ExitedWithCode(0), "")
			<< hostile.what;
	}
	json deep = json::array();
	for (int level = 1; level < UbjsonReader::max_depth; level++)
		deep = json::array({deep});
	const Bytes written = LibraryBytes(deep);
	EXPECT_NO_THROW(static_cast<void>(UbjsonReader(std::as_bytes(std::span(written))))) << "64 levels read";
	const Bytes toodeep = LibraryBytes(json::array({deep}));
	EXPECT_THROW(static_cast<void>(UbjsonReader(std::as_bytes(std::span(toodeep)))), json::parse_error)
		<< "65 levels refused";
}

} // namespace
