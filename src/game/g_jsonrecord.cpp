/*
 * Turns a UBJSON body into a flat token list, lets record readers walk it with one cursor, and
 * encodes integers for writing. Constructing a reader runs the JSON library's event parser, whose
 * events the collector checks against its limits and appends; a damaged or over-nested body throws
 * there, before any value is handed out. After that the tokens and texts no longer change, so
 * references and string views taken from them stay valid as long as the reader does. The read
 * functions must ask for values in document order, since the cursor only moves forward.
 */
#include "game/g_jsonrecord.h"

#include <cmath>
#include <limits>

#include "console/console.h"

namespace yrvo::jsonrecord
{

using nlohmann::json;

// The library calls one of these members per parse event, and a return of true tells it to go on.
// Refusals are thrown, so the constructor need not look at the result of sax_parse.
struct UbjsonReader::Collector
{
	UbjsonReader &reader;
	std::size_t length; // of the document, in bytes
	int depth = 0;

	[[noreturn]] static void refuse(const std::string &why)
	{
		throw json::parse_error::create(113, 0, "syntax error while parsing UBJSON value: " + why, nullptr);
	}
	// Length plus one tokens fit. The six bytes of [$T#i and a count of 5 give a start, five trues
	// and an end, seven in all, and the last push still sees 6. A count of 6 would make it see 7
	// and be refused.
	bool push(Token token)
	{
		// Every value but a payload-free typed one takes at least a byte, and
		// those count here too: no more values than bytes, plus the closing one.
		if (reader.tokens.size() > length)
			refuse(fmt::format("more values than a document of {} bytes holds", length));
		reader.tokens.push_back(token);
		return true;
	}
	bool open(Token::Kind kind, std::size_t count)
	{
		// The depth rises before the test, so 64 nested containers pass and the 65th is refused
		// before the library descends into its contents.
		if (++depth > max_depth)
			refuse(fmt::format("containers nested deeper than {}", max_depth));
		// The library passes -1 for a container that states no count; that one is bounded by push
		// alone.
		if (count != std::size_t(-1) && count > length)
			refuse(fmt::format("a container of {} values in a document of {} bytes", count, length));
		return push(kind);
	}
	bool close(Token::Kind kind)
	{
		depth--;
		return push(kind);
	}
	bool push(Token::Kind kind, bool truth = false) { return push(Token{kind, truth, 0, 0, {0}}); }
	bool push_text(Token::Kind kind, const std::string &text)
	{
		// An offset stays right if the text buffer moves while it grows, which a pointer would
		// not.
		const auto offset = static_cast<uint32_t>(reader.texts.size());
		reader.texts += text;
		return push(Token{kind, false, offset, static_cast<uint32_t>(text.size()), {0}});
	}

	bool null() { return push(Token::null); }
	bool boolean(bool value) { return push(Token::boolean, value); }
	bool number_integer(json::number_integer_t value)
	{
		Token token{Token::integer, false, 0, 0, {0}};
		token.whole = value;
		return push(token);
	}
	bool number_unsigned(json::number_unsigned_t value)
	{
		Token token{Token::unsigned_, false, 0, 0, {0}};
		token.uwhole = value;
		return push(token);
	}
	bool number_float(json::number_float_t value, const json::string_t &)
	{
		Token token{Token::floating, false, 0, 0, {0}};
		token.real = value;
		return push(token);
	}
	bool string(json::string_t &text) { return push_text(Token::string, text); }
	bool binary(json::binary_t &) { return push(Token::binary); }
	bool start_object(std::size_t count) { return open(Token::object_start, count); }
	bool key(json::string_t &text) { return push_text(Token::key, text); }
	bool end_object() { return close(Token::object_end); }
	bool start_array(std::size_t count) { return open(Token::array_start, count); }
	bool end_array() { return close(Token::array_end); }
	template <typename Exception>
	bool parse_error(std::size_t, const std::string &, const Exception &error)
	{
		// The concrete type is a template parameter because a throw copies the static type;
		// through a base reference the library's error would be sliced.
		throw error;
	}
};

UbjsonReader::UbjsonReader(std::span<const std::byte> bytes)
{
	// The token count is an estimate and may be outgrown. Each text byte comes from a byte of the
	// document, so the texts fit their reservation.
	tokens.reserve(bytes.size() / 2 + 1);
	texts.reserve(bytes.size());
	Collector collector{*this, bytes.size()};
	const auto *first = reinterpret_cast<const uint8_t *>(bytes.data());
	// The last argument asks for strict parsing: bytes left over after the value are an error as
	// well.
	json::sax_parse(first, first + bytes.size(), &collector, json::input_format_t::ubjson, true);
}

json ubjson_document(std::span<const std::byte> bytes)
{
	// This reader is needed only for the exceptions of its constructor. The body is then parsed a
	// second time, by the library's recursive builder, which starts only on a body within the
	// limits.
	const UbjsonReader bounded(bytes);
	const auto *first = reinterpret_cast<const uint8_t *>(bytes.data());
	return json::from_ubjson(first, first + bytes.size(), true, true);
}

const Token &UbjsonReader::next()
{
	// The events are balanced, so a record reader never passes the end; a
	// guard all the same, for a reader that asks for one value too many.
	if (at >= tokens.size())
		throw json::out_of_range::create(408, "document ended early", nullptr);
	return tokens[at++];
}

// The end token is consumed when this returns false, so the caller goes on behind the object. The
// key is a view into the reader's text, not a copy.
bool UbjsonReader::next_key(std::string_view &key)
{
	const Token &token = next();
	if (token.kind == Token::object_end)
		return false;
	key = text(token);
	return true;
}

bool UbjsonReader::array_ends()
{
	// Only the end token is consumed; any other stays for the next read. With no tokens left this
	// returns false, and that next read throws.
	if (at < tokens.size() && tokens[at].kind == Token::array_end)
	{
		at++;
		return true;
	}
	return false;
}

// A scalar takes one pass and leaves the depth at 0. For {"a":[1]} the depth goes 1, 1, 2, 2, 1,
// 0, and the cursor rests behind the closing brace.
void UbjsonReader::skip_value()
{
	int depth = 0;
	do
	{
		const Token &token = next();
		if (token.kind == Token::object_start || token.kind == Token::array_start)
			depth++;
		else if (token.kind == Token::object_end || token.kind == Token::array_end)
			depth--;
	} while (depth > 0);
}

void UbjsonReader::type_error(const char *wanted, const Token &token)
{
	const char *kind = "number";
	switch (token.kind)
	{
	case Token::null: kind = "null"; break;
	case Token::boolean: kind = "boolean"; break;
	case Token::string: kind = "string"; break;
	case Token::binary: kind = "binary"; break;
	case Token::object_start: kind = "object"; break;
	case Token::array_start: kind = "array"; break;
	default: break;
	}
	throw json::type_error::create(302, fmt::format("type must be {}, but is {}", wanted, kind), nullptr);
}

void UbjsonWriter::integer(int64_t value)
{
	// Bytes go out highest first. The value is made unsigned before the shift, so a negative one
	// yields its two's complement bytes: -200 becomes I, FF, 38.
	const auto put = [&](char marker, int bytes) {
		out.push_back(static_cast<uint8_t>(marker));
		for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
			out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> shift));
	};
	// The first marker that fits wins, so U must be tried before I: 200 takes one byte after U,
	// 300 takes two after I (01 2C), and 40000 needs four after l.
	if (value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max())
		put('i', 1);
	else if (value >= 0 && value <= std::numeric_limits<uint8_t>::max())
		put('U', 1);
	else if (value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max())
		put('I', 2);
	else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
		put('l', 4);
	else
		put('L', 8);
}

void ubjson_read(UbjsonReader &in, bool &value)
{
	const Token &token = in.next();
	if (token.kind != Token::boolean)
		UbjsonReader::type_error("boolean", token);
	value = token.truth;
}

void ubjson_read(UbjsonReader &in, std::string &value)
{
	const Token &token = in.next();
	if (token.kind != Token::string)
		UbjsonReader::type_error("string", token);
	value = in.text(token);
}

void ubjson_read(UbjsonReader &in, std::vector<bool> &values)
{
	ubjson_begin_array(in);
	values.clear();
	while (!in.array_ends())
	{
		// Elements of vector<bool> are proxies that cannot bind to bool&, hence the local and this
		// overload beside the template.
		bool value;
		ubjson_read(in, value);
		values.push_back(value);
	}
}

int64_t ubjson_read_number(UbjsonReader &in)
{
	const Token &token = in.next();
	switch (token.kind)
	{
	case Token::integer: return token.whole;
	case Token::unsigned_:
		if (token.uwhole > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
		{
			// The clamp is counted here, and the integer template compares the count before and
			// after, so a number cut here and again to a narrow field counts once.
			in.note_clamped();
			return std::numeric_limits<int64_t>::max();
		}
		return static_cast<int64_t>(token.uwhole);
	case Token::boolean: return token.truth;
	case Token::floating:
		// NaN has no nearest end; it reads as 0 and is not counted.
		if (std::isnan(token.real))
			return 0;
		if (token.real <= -0x1p63)
		{
			in.note_clamped();
			return std::numeric_limits<int64_t>::min();
		}
		// The test is against 2^63 because a double cannot hold the largest int64_t. Casting a
		// real number beyond the range would be undefined; within it the cast drops the fraction,
		// so 2.9 reads as 2.
		if (token.real >= 0x1p63)
		{
			in.note_clamped();
			return std::numeric_limits<int64_t>::max();
		}
		return static_cast<int64_t>(token.real);
	default: UbjsonReader::type_error("number", token);
	}
}

void WarnOfClamped(const UbjsonReader &in, const char *filename)
{
	if (in.clamped())
		CONS_Alert(ALERT_WARNING, "%s: %zu number%s out of range, each set to its nearest allowed value\n", filename,
			in.clamped(), in.clamped() == 1 ? "" : "s");
}

void ubjson_begin_array(UbjsonReader &in)
{
	const Token &token = in.next();
	if (token.kind != Token::array_start)
		UbjsonReader::type_error("array", token);
}

void ubjson_begin_object(UbjsonReader &in)
{
	const Token &token = in.next();
	if (token.kind != Token::object_start)
		UbjsonReader::type_error("object", token);
}

} // namespace yrvo::jsonrecord
