// A state with the core libraries open, for the library tests.
#pragma once

#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "blua_run.h"

namespace blua_test {

inline int openLibs(lua_State* L) {
  return lua_cpcall(
      L,
      [](lua_State* S) {
        luaL_openlibs(S);
        return 0;
      },
      nullptr);
}

// Results joined with "|".
inline std::string joined(const std::vector<std::string>& results) {
  std::string out;
  for (size_t i = 0; i < results.size(); i++) out += (i ? "|" : "") + results[i];
  return out;
}

class LibTest : public StateTest {
public:
  std::vector<std::string> run(const std::string& code) { return runChunk(L, code); }

protected:
  void SetUp() override {
    StateTest::SetUp();
    ASSERT_EQ(openLibs(L), 0);
  }
};

} // namespace blua_test
