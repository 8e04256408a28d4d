/*
 * Feeds small texts to the lexer and checks tokens, line counts and error messages. The tokens
 * helper drives the lexer directly, with just enough of a function builder to keep its strings
 * alive, and turns each token into readable text. The tests of messages go through compileError,
 * which runs the whole compiler, so they also cover how a source name and line are put in front.
 * The last three tests call the number, chunk name and size helpers directly and need no Lua
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blua/llex.h"
#include "blua/lparser.h"
#include "blua_compile.h"

namespace unity_blua_llex_test {

namespace {

using namespace blua_test;

using Lexer = StateTest;

// Owns the text while it is scanned. readText hands out a pointer into it, so it must outlive the
// stream.
struct TextSource {
  std::string text;
  bool done = false;
};

// Delivers the text as one block; the null on the second call marks the end. Without the done flag
// the same text would be delivered again and again.
const char* readText(lua_State*, void* data, size_t* size) {
  auto* src = static_cast<TextSource*>(data);
  if (src->done) return nullptr;
  src->done = true;
  *size = src->text.size();
  return src->text.data();
}

// The tokens of a snippet: names bare, strings in double quotes, numbers as
// #n, $ as $n, other tokens by their display text.
std::vector<std::string> tokens(lua_State* L, const std::string& text) {
  std::vector<std::string> out;
  // The lexer keeps its new strings in the table that fs.h points to. The table itself is rooted,
  // so the collector can't free it or the names in it during the scan.
  TableObject* anchors = luaH_new(L, 0, 0);
  rootTable(L, 99, anchors);
  TextSource src{text};
  // Lives outside the protected call, so it is freed below even when a lexer error cuts the scan
  // short.
  TextBuffer buff;
  Outcome o = protect(L, [&] {
    SourceStream z;
    luaZ_init(L, &z, readText, &src);
    LexerState ls;
    // No parser runs here, so a zeroed builder with its string table set is enough.
    FunctionBuilder fs{};
    fs.h = anchors;
    ls.buff = &buff;
    luaX_setinput(L, &ls, &z, luaS_new(L, "=test"));
    ls.fs = &fs;
    for (luaX_next(&ls); ls.t.token != TK_EOS; luaX_next(&ls)) {
      // luaX_token2str may push the text it builds onto the Lua stack; putting top back keeps a
      // long snippet from filling it.
      StkId top = L->top;
      switch (ls.t.token) {
      case TK_NAME: out.push_back(ls.t.seminfo.ts->data()); break;
      case TK_STRING:
        // Built from pointer and length, so a zero byte inside the string would not cut it off.
        out.push_back('"' + std::string(ls.t.seminfo.ts->data(), ls.t.seminfo.ts->len) + '"');
        break;
      case TK_NUMBER: out.push_back("#" + std::to_string(ls.t.seminfo.r)); break;
      case '$': out.push_back("$" + std::to_string(ls.t.seminfo.r)); break;
      default: out.push_back(luaX_token2str(&ls, ls.t.token)); break;
      }
      L->top = top;
    }
  });
  luaZ_freebuffer(L, &buff);
  unroot(L, 99);
  // Added after the tokens already read, so a failing case shows how far the scan got.
  if (o.status != 0) out.push_back("error: " + o.message);
  return out;
}

using Tokens = std::vector<std::string>;

TEST_F(Lexer, Tokens) {
  const struct {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"a != b ~= c", {"a", "~=", "b", "~=", "c"}},
      {"!a ~b", {"~", "a", "~", "b"}},
      {"x = 1 // comment\ny", {"x", "=", "#1", "y"}},
      {"x = 1 /* c */ + 2", {"x", "=", "#1", "+", "#2"}},
      {"/* a /* b */ c */", {"c", "*", "/"}},
      {"/**/x /*/ */y", {"x", "y"}},
      {"a / b", {"a", "/", "b"}},
      {"a ^^ b ^ c << 2 >> 3 & d | e",
       {"a", "^^", "b", "^", "c", "<<", "#2", ">>", "#3", "&", "d", "|", "e"}},
      {"a .. b ... . c", {"a", "..", "b", "...", ".", "c"}},
      {"$ $12 $0 $4294967297", {"$0", "$12", "$0", "$1"}},
      {"0x1F 0XfF 2147483648 4294967295 0xFFFFFFFF 4294967296 99999999999999999999",
       {"#31", "#255", "#-2147483648", "#-1", "#-1", "#0", "#-1"}},
      {"continue break while goto", {"continue", "break", "while", "goto"}},
      {"--[[ long\ncomment ]] a --[==[ x ]==] b -- line\nc --[ not long\nd", {"a", "b", "c", "d"}},
      {"[[\nab]] [==[x]]y]==] [=[a\r\nb]=]", {"\"ab\"", "\"x]]y\"", "\"a\nb\""}},
      {"'\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\\'\\q'", {"\"\a\b\f\n\r\t\v\\\"'q\""}},
      {"'\\65\\066\\0067'",
       {"\"AB\x06"
        "7\""}},
      {"'a\\\nb'", {"\"a\nb\""}},
      {"\"\\x41\" \"\\x4142\" \"\\u0041\" \"\\u00E9\" \"\\u01F600\" \"\\u0800\"",
       {"\"A\"", "\"AB\"", "\"A\"", "\"\xC3\xA9\"", "\"\xF0\x9F\x98\x80\"", "\"\xE0\xA0\x80\""}},
      {"'\\$' \"a$b\"", {"\"$\"", "\"a$b\""}},
      {"\"Hits: \\$n\\ left\"", {"\"Hits: \"", "..", "n", "..", "\" left\""}},
      {"\"\\$a\\\"", {"\"\"", "..", "a", "..", "\"\""}},
      {"\"x\\$ \"y\\$z\\\"\\ w\"", {"\"x\"", "..", "\"y\"", "..", "z", "..", "\"\"", "..", "\" w\""}},
      {"a \\ b", {"a", "\\", "b"}},
      {"a\xE9z", {"a", "\xE9", "z"}},
      {"a\x01", {"a", "char(1)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(L, c.text), c.expected) << c.text;
}

TEST_F(Lexer, NewlineSequencesCountOneLineEach) {
  // "\n\r", "\n\r", "\r\n", "\n": four lines, then the error on line 5.
  EXPECT_EQ(compileError(L, "\n\r\n\r\r\n\n@"), "test:5: unexpected symbol near '@'");
  // Inside long strings, escapes and block comments too.
  EXPECT_EQ(compileError(L, "x = [[\n\r\n]] y = 'a\\\n\rb' /*\n\n*/ @"),
            "test:6: unexpected symbol near '@'");
}

// The part after near is the text read so far, or <eof> when the input ran out. A numeral takes in
// the letters and dots that follow it, so 10a is reported whole. Escapes with a wrong count of
// digits fail instead of taking fewer: \x414 has three, where two or four are needed.
TEST_F(Lexer, ErrorMessages) {
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"x = \"abc\ny\"", "test:1: unfinished string near '\"abc'"},
      {"x = \"abc", "test:1: unfinished string near '<eof>'"},
      {"x = 'abc\\", "test:1: unfinished string near '<eof>'"},
      {"x = [[abc", "test:1: unfinished long string near '<eof>'"},
      {"--[[abc\n", "test:2: unfinished long comment near '<eof>'"},
      {"/* abc", "test:1: unterminated long comment near '<eof>'"},
      {"x = [==abc", "test:1: invalid long string delimiter near '[=='"},
      {"x = [[ [[ ]]", "test:1: nesting of [[...]] is deprecated near '['"},
      {"x = 3.0", "test:1: malformed number near '3.0'"},
      {"x = 1e3", "test:1: malformed number near '1e3'"},
      {"x = 0b1", "test:1: malformed number near '0b1'"},
      {"x = .5", "test:1: malformed number near '.5'"},
      {"x = 0x", "test:1: malformed number near '0x'"},
      {"x = 10a", "test:1: malformed number near '10a'"},
      {"x = 'a\\300'", "test:1: escape sequence too large near ''a'"},
      {"x = \"\\x4\"", "test:1: escape sequence wrong size (2 or 4 digits) near '\"'"},
      {"x = \"ab\\x414\"", "test:1: escape sequence wrong size (2 or 4 digits) near '\"ab'"},
      {"x = \"\\x\"", "test:1: escape sequence wrong size (2 or 4 digits) near '\"'"},
      {"x = \"\\u041\"", "test:1: escape sequence wrong size (4 or 6 digits) near '\"'"},
      {"x = \"\\u00041\"", "test:1: escape sequence wrong size (4 or 6 digits) near '\"'"},
      {"x = \"\\u200000\"", "test:1: escape sequence too large near '\"'"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileError(L, c.code), c.message) << c.code;
}

// Names are cut to fit 80 bytes with the closing zero. A name after '=' keeps its first 79
// characters. A path after '@' keeps its end, here the last 72: 68 letters and .lua behind three
// dots. Source text shows its first line.
TEST_F(Lexer, SourceNamesInMessages) {
  std::string longName = "=" + std::string(100, 'n');
  EXPECT_EQ(compileError(L, "@", longName.c_str()),
            std::string(79, 'n').append(":1: unexpected symbol near '@'"));
  std::string path = "@" + std::string(70, 'p') + ".lua";
  EXPECT_EQ(compileError(L, "@", path.c_str()),
            std::string("...").append(68, 'p').append(".lua:1: unexpected symbol near '@'"));
  EXPECT_EQ(compileError(L, "x = 1\ny = @", "x = 1\ny = @"),
            "[string \"x = 1...\"]:2: unexpected symbol near '@'");
  EXPECT_EQ(compileError(L, "y = @", "y = @"), "[string \"y = @\"]:1: unexpected symbol near '@'");
}

// The whole text must be a number, apart from white space around it. Values keep their low 32
// bits. Beyond 64 bits they first stop at the largest or smallest signed value, whose low halves
// are -1 and 0.
TEST(TextToNumber, Conversions) {
  const struct {
    const char* text;
    int ok;
    lua_Number value;
  } cases[] = {
      {"10", 1, 10},
      {" 10 ", 1, 10},
      {"-0x10", 1, -16},
      {"0x", 0, 0},
      {"10a", 0, 0},
      {"", 0, 0},
      {"  ", 0, 0},
      {"+7", 1, 7},
      {"2147483648", 1, INT32_MIN},
      {"4294967295", 1, -1},
      {"0xFFFFFFFF", 1, -1},
      {"4294967296", 1, 0},
      {"99999999999999999999", 1, -1},
      {"-99999999999999999999", 1, 0},
      {"0x1p4", 0, 0},
      {"1.5", 0, 0},
      {"0x7fffffff", 1, INT32_MAX},
      {"\t-12\n", 1, -12},
      {"x12", 0, 0},
      {"12 x", 0, 0},
  };
  for (const auto& c : cases) {
    // Starts from a value that no case expects, so a conversion that reports success without
    // storing a result is caught.
    lua_Number n = 12345;
    EXPECT_EQ(luaO_str2d(c.text, &n), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(n, c.value) << c.text;
    }
  }
}

// The size includes the closing zero: 60 leaves 59 characters after '='. A long path keeps its
// last 52 behind three dots, and long source text its first 43 inside the [string "..."] frame.
TEST(ChunkNames, ThreeForms) {
  const struct {
    std::string source;
    size_t size;
    std::string shortName;
  } cases[] = {
      {"=stdin", 60, "stdin"},
      {"=" + std::string(70, 'a'), 60, std::string(59, 'a')},
      {"@" + std::string(70, 'b'), 60, "..." + std::string(52, 'b')},
      {"@short.lua", 60, "short.lua"},
      {"x = 1\ny = 2", 60, "[string \"x = 1...\"]"},
      {"return 1", 60, "[string \"return 1\"]"},
      {std::string(100, 'c'), 60, "[string \"" + std::string(43, 'c') + "...\"]"},
  };
  for (const auto& c : cases) {
    char out[80];
    luaO_chunkid(out, c.source.c_str(), c.size);
    EXPECT_EQ(std::string(out), c.shortName) << c.source;
  }
}

// From 8 up, the low three bits x and the bits e above them stand for (8 + x) * 2^(e - 1), rounded
// up so that a size hint is not too small. For 100 the byte is 37, so e is 4 and x is 5, which
// gives 13 * 8 = 104.
TEST(SizeHints, FloatingPointBytesRoundUp) {
  const struct {
    unsigned n;
    int fb;
    int back;
  } cases[] = {{0, 0, 0},    {7, 7, 7},    {8, 8, 8},      {15, 15, 15},
               {16, 16, 16}, {17, 17, 18}, {100, 37, 104}, {25551, 101, 26624}};
  for (const auto& c : cases) {
    EXPECT_EQ(luaO_int2fb(c.n), c.fb) << c.n;
    EXPECT_EQ(luaO_fb2int(c.fb), c.back) << c.n;
  }
  // The built-in count of leading zeros is undefined for 0, so that input is checked separately
  // below.
  for (unsigned x : {1u, 2u, 255u, 256u, 65535u, 0x80000000u}) EXPECT_EQ(luaO_log2(x), 31 - __builtin_clz(x));
  EXPECT_EQ(luaO_log2(0), -1);
}

} // namespace

} // namespace unity_blua_llex_test
