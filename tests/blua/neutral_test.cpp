// Compiles each script of neutral/ with bluac and with Debian's luac5.1 (run
// as a black box) and compares the listings once addresses are removed; runs
// each script of neutral_run/ with blua and with Debian's lua5.1 and compares
// what they print, their exit status and their first line of errors.
#include <gtest/gtest.h>

#include "blua/lauxlib.h"
#include "blua/lgc.h"
#include "blua_run.h"

#include <cctype>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace unity_blua_neutral_test {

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
  if (run("command -v luac5.1").empty())
    GTEST_SKIP() << "luac5.1 is not installed (tools/setup.sh installs it)";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(YRVO_BLUA_NEUTRAL_DIR)) {
    if (entry.path().extension() != ".lua") continue;
    std::string file = entry.path().string();
    auto ours = functions(run(std::string(YRVO_BLUAC_PATH).append(" -l '").append(file).append("'")));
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

// --- running: the same behaviour under both interpreters --------------------

struct RunResult {
  std::string out;
  int status = -1;
  std::string firstErrorLine; // after the program name
};

// Runs `program file`, its standard error into a scratch file of this process
// (tests run side by side in several processes).
RunResult runProgram(const std::string& program, const std::string& file) {
  static int runs = 0;
  std::string errFile = testing::TempDir() + "blua_neutral_stderr_" + std::to_string(getpid()) + "_" +
                        std::to_string(runs++) + ".txt";
  RunResult r;
  FILE* p = popen((program + " '" + file + "' 2>'" + errFile + "'").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::string err = read(errFile);
  std::string first = err.substr(0, err.find('\n'));
  size_t colon = first.find(": ");
  r.firstErrorLine = colon == std::string::npos ? first : first.substr(colon + 2);
  std::remove(errFile.c_str());
  return r;
}

std::vector<std::string> runCorpus() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(YRVO_BLUA_NEUTRAL_RUN_DIR))
    if (entry.path().extension() == ".lua") files.push_back(entry.path().string());
  return files;
}

TEST(NeutralScripts, RunAlikeUnderTheReferenceInterpreter) {
  if (run("command -v lua5.1").empty())
    GTEST_SKIP() << "lua5.1 is not installed (tools/setup.sh installs it)";
  auto files = runCorpus();
  for (const std::string& file : files) {
    RunResult ours = runProgram(YRVO_BLUA_PATH, file);
    RunResult reference = runProgram("lua5.1", file);
    EXPECT_EQ(ours.out, reference.out) << file;
    EXPECT_EQ(ours.status, reference.status) << file;
    EXPECT_EQ(ours.firstErrorLine, reference.firstErrorLine) << file;
  }
  EXPECT_GE(files.size(), 5u);
}

// The corpus again, in this process with the collector stepping at every
// allocation: the printed output must not change.
TEST(NeutralScripts, RunAlikeWithTheStressedCollector) {
  for (const std::string& file : runCorpus()) {
    RunResult expected = runProgram(YRVO_BLUA_PATH, file);
    lua_State* L = luaL_newstate();
    luaC_setstress(true);
    testing::internal::CaptureStdout();
    int status = lua_cpcall(
        L,
        [](lua_State* S) {
          luaL_openlibs(S);
          return 0;
        },
        nullptr);
    if (status == 0) status = luaL_loadfile(L, file.c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    luaC_setstress(false);
    EXPECT_EQ(out, expected.out) << file;
    EXPECT_EQ(status != 0, expected.status != 0) << file;
    if (status != 0) {
      EXPECT_EQ(std::string(lua_tostring(L, -1)), expected.firstErrorLine) << file;
    }
    lua_close(L);
  }
}

} // namespace

} // namespace unity_blua_neutral_test
