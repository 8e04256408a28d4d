// Compiles each script of neutral/ with bluac and with Debian's luac5.1 (run
// as a black box) and compares the listings once addresses are removed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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

} // namespace
