// Helpers of the compiler tests: tokens of a snippet, its listing, or the
// message of its syntax error.
#pragma once

#include <string>
#include <vector>

#include "blua_support.h"
#include "listing.h"

namespace blua_test {

// Compiles `code` as chunk "=test"; returns "" or the error message.
inline std::string compileError(lua_State* L, const std::string& code, const char* chunkname = "=test") {
  FunctionProto* f = nullptr;
  std::string error;
  if (bluac_compile(L, code, chunkname, &f, &error) == 0) {
    L->top--;
    return "";
  }
  return error;
}

// The instructions of every function of `code`, one per entry, as
// "OPNAME operands[ ; comment]" without index, line or addresses.
inline std::vector<std::string> instructions(lua_State* L, const std::string& code) {
  FunctionProto* f = nullptr;
  std::string error;
  if (bluac_compile(L, code, "=test", &f, &error) != 0) return {"error: " + error};
  std::string listing = bluac_listing(f);
  L->top--;
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t end = listing.find('\n', pos);
    std::string line = listing.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] != '\t') continue;
    // "\t<n>\t[<line>]\t<OPNAME>\t<operands>[\t; comment]"
    size_t name = line.find('\t', line.find('\t', 1) + 1) + 1;
    std::string rest = line.substr(name);
    std::string clean;
    for (size_t i = 0; i < rest.size(); i++) {
      if (rest[i] == '\t') {
        while (!clean.empty() && clean.back() == ' ') clean.pop_back();
        clean += ' ';
      } else {
        clean += rest[i];
      }
    }
    size_t address = clean.find("0x");
    if (address != std::string::npos) clean = clean.substr(0, address) + "ADDR";
    out.push_back(clean);
  }
  return out;
}

// True when `excerpt` appears in `code` as consecutive instructions.
inline bool hasExcerpt(const std::vector<std::string>& code, const std::vector<std::string>& excerpt) {
  if (excerpt.size() > code.size()) return false;
  for (size_t i = 0; i + excerpt.size() <= code.size(); i++) {
    bool all = true;
    for (size_t j = 0; j < excerpt.size() && all; j++) all = code[i + j] == excerpt[j];
    if (all) return true;
  }
  return false;
}

inline std::string joinedLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

} // namespace blua_test
