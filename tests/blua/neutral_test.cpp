// Compiles each script of neutral/ with bluac and with Debian's luac5.1 (run
// as a black box) and compares the listings once addresses are removed; runs
// each script of neutral_run/ here and under Debian's lua5.1 and compares
// what they print.
#include <gtest/gtest.h>

#include "blua/lauxlib.h"
#include "blua_run.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string read(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Replaces every "0x<hex digits>" by "ADDR".
std::string withoutAddresses(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); i++) {
    if (line.compare(i, 2, "0x") == 0) {
      out += "ADDR";
      i += 2;
      while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) i++;
      i--;
    } else {
      out += line[i];
    }
  }
  return out;
}

// The listing split per function, addresses removed.
std::vector<std::vector<std::string>> functions(const std::string& listing) {
  std::vector<std::vector<std::string>> out;
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t end = listing.find('\n', pos);
    if (end == std::string::npos) end = listing.size();
    std::string line = withoutAddresses(listing.substr(pos, end - pos));
    pos = end + 1;
    if (line.rfind("main <", 0) == 0 || line.rfind("function <", 0) == 0) out.emplace_back();
    if (!line.empty() && !out.empty()) out.back().push_back(line);
  }
  return out;
}

std::string opname(const std::string& line) {
  // "\t<n>\t[<line>]\t<OPNAME>\t..."
  size_t start = line.find('\t', line.find('\t', 1) + 1) + 1;
  size_t end = line.find('\t', start);
  std::string name = line.substr(start, end - start);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool isNestedVararg(const std::vector<std::string>& f) {
  return f.size() > 1 && f[0].rfind("function <", 0) == 0 && f[1].find("+ param") != std::string::npos;
}

TEST(NeutralScripts, ListingsMatchTheReferenceCompiler) {
  if (run("command -v luac5.1").empty()) GTEST_SKIP() << "luac5.1 is not installed (tools/setup.sh installs it)";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(YRVO_BLUA_NEUTRAL_DIR)) {
    if (entry.path().extension() != ".lua") continue;
    std::string file = entry.path().string();
    auto ours = functions(run(std::string(YRVO_BLUAC_PATH) + " -l '" + file + "'"));
    auto reference = functions(run("luac5.1 -l -p '" + file + "'"));
    ASSERT_FALSE(reference.empty()) << file;
    ASSERT_EQ(ours.size(), reference.size()) << file;
    for (size_t i = 0; i < ours.size(); i++) {
      if (isNestedVararg(reference[i])) {
        // The reference gives every vararg function an implicit local "arg"
        // in register 0, which shifts all registers; this dialect has none.
        // Only the instruction sequence can agree.
        ASSERT_EQ(ours[i].size(), reference[i].size()) << file << " function " << i;
        for (size_t j = 2; j < ours[i].size(); j++)
          EXPECT_EQ(opname(ours[i][j]), opname(reference[i][j])) << file << "\n" << ours[i][j];
        continue;
      }
      EXPECT_EQ(ours[i], reference[i]) << file << " function " << i;
    }
    compared++;
  }
  EXPECT_GE(compared, 5);
}

// --- running: the same output under both interpreters ----------------------

std::string printed;

int print(lua_State* L) {
  int n = lua_gettop(L);
  for (int i = 1; i <= n; i++) {
    if (i > 1) printed += '\t';
    printed += blua_test::describe(L, i);
  }
  printed += '\n';
  return 0;
}

int errorAt(lua_State* L) { // error(message) of level 1
  lua_settop(L, 1);
  if (lua_isstring(L, 1)) {
    luaL_where(L, 1);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int ipairsStep(lua_State* L) {
  int i = lua_tonumber(L, 2) + 1;
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, i);
  return lua_isnil(L, -1) ? 0 : 2;
}

int ipairs(lua_State* L) {
  lua_pushcfunction(L, ipairsStep);
  lua_pushvalue(L, 1);
  lua_pushnumber(L, 0);
  return 3;
}

int select(lua_State* L) {
  int n = lua_gettop(L);
  if (lua_type(L, 1) == LUA_TSTRING) {
    lua_pushnumber(L, n - 1);
    return 1;
  }
  return n - int(lua_tonumber(L, 1));
}

std::string runOurs(const std::string& code) {
  lua_State* L = luaL_newstate();
  blua_test::openHostFunctions(L);
  luaopen_table(L);
  lua_settop(L, 0);
  lua_register(L, "print", print);
  lua_register(L, "error", errorAt);
  lua_register(L, "ipairs", ipairs);
  lua_register(L, "select", select);
  printed.clear();
  if (luaL_loadbuffer(L, code.data(), code.size(), "=stdin") != 0 || lua_pcall(L, 0, 0, 0) != 0)
    printed += std::string("error: ") + lua_tostring(L, -1) + "\n";
  lua_close(L);
  return printed;
}

TEST(NeutralScripts, RunAlikeUnderTheReferenceInterpreter) {
  if (run("command -v lua5.1").empty()) GTEST_SKIP() << "lua5.1 is not installed (tools/setup.sh installs it)";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(YRVO_BLUA_NEUTRAL_RUN_DIR)) {
    if (entry.path().extension() != ".lua") continue;
    std::string file = entry.path().string();
    std::string code = read(file);
    // Standard input gives both interpreters the chunk name "stdin".
    EXPECT_EQ(runOurs(code), run("lua5.1 - < '" + file + "'")) << file;
    compared++;
  }
  EXPECT_GE(compared, 2);
}

} // namespace
