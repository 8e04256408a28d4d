// File library speed: writing a mebibyte in 4 KiB strings against fwrite of
// the same bytes, and reading a mebibyte of text by lines against an fgets
// loop that pushes each line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_scratch.h"
#include "blua/lauxlib.h"
#include "blua/liolib.h"
#include "sdl/i_folderfile.h"

namespace {

// Answers the file library's questions in the simplest way: this is the server, nothing is being
// transferred, every reservation is granted, and shared files are refused. Scripts here therefore
// use io.openlocal only.
struct BenchFolder final : FileHost {
  std::string folder = BenchScratch().string();
  bool isServer() override { return true; }
  std::FILE* openLocal(const char* name, const char* mode) override {
    return I_OpenInFolder(folder.c_str(), name, mode, true);
  }
  std::FILE* openTemporary() override { return I_TmpFileInFolder(folder.c_str()); }
  bool isTransferring(const char*) override { return false; }
  bool requestShared(lua_State*, const char*, const char*, int) override { return false; }
  bool reserve(int64_t) override { return true; }
  void release(int64_t) override {}
};

// Its constructor calls BenchScratch, so the scratch folder is complete before this object is and
// is removed after it. Being global, it also outlives every state that holds its address.
BenchFolder folder;

lua_State* newState() {
  lua_State* L = luaL_newstate();
  // The libraries are opened inside a protected call, so an error there comes back as a status and
  // does not reach the panic function.
  lua_cpcall(
      L,
      [](lua_State* S) {
        luaL_openlibs(S);
        return 0;
      },
      nullptr);
  lua_setfilehost(L, &folder);
  return L;
}

void run(lua_State* L, const char* code) {
  // Either step leaves its error message on top of the stack. Aborting keeps a broken script from
  // being reported as a fast one.
  if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    std::abort();
  }
}

void BM_LuaWriteMebibyte(benchmark::State& st) {
  lua_State* L = newState();
  // Built once as a global, so the timed script only writes it: 256 * 4096 = 1,048,576 bytes.
  run(L, "piece = string.rep('x', 4096)");
  for (auto _ : st)
    run(L, "local f = io.openlocal('w.dat', 'w') for i = 1, 256 do f:write(piece) end f:close()");
  lua_close(L);
}
BENCHMARK(BM_LuaWriteMebibyte);

void BM_FwriteMebibyteReference(benchmark::State& st) {
  const std::string piece(4096, 'x');
  const std::string path = folder.folder + "/r.dat";
  for (auto _ : st) {
    // Opening and closing are inside the loop, as in the script, so flushing the buffered bytes is
    // timed on both sides.
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; i < 256; i++) std::fwrite(piece.data(), 1, piece.size(), f);
    std::fclose(f);
  }
}
BENCHMARK(BM_FwriteMebibyteReference);

// A mebibyte of lines of 20 to 60 bytes.
void writeText() {
  std::FILE* f = std::fopen((folder.folder + "/text.txt").c_str(), "w");
  for (long written = 0, i = 0; written < (1 << 20); i++) {
    std::string line(20 + i % 41, char('a' + i % 26));
    written += std::fprintf(f, "%s\n", line.c_str());
  }
  std::fclose(f);
}

void BM_LuaLinesMebibyte(benchmark::State& st) {
  writeText();
  lua_State* L = newState();
  for (auto _ : st) run(L, "local f = io.openlocal('text.txt') for l in f:lines() do end f:close()");
  lua_close(L);
}
BENCHMARK(BM_LuaLinesMebibyte);

void BM_FgetsLinesMebibyteReference(benchmark::State& st) {
  writeText();
  lua_State* L = newState();
  // Larger than the longest line, 60 letters with newline and terminator, so each fgets returns
  // one whole line.
  char line[1024];
  for (auto _ : st) {
    std::FILE* f = std::fopen((folder.folder + "/text.txt").c_str(), "r");
    while (std::fgets(line, sizeof line, f)) {
      // Drops the newline, which writeText puts on every line, and makes a Lua string of the rest,
      // as the script's line iterator does.
      lua_pushlstring(L, line, std::strlen(line) - 1);
      lua_pop(L, 1);
    }
    std::fclose(f);
  }
  lua_close(L);
}
BENCHMARK(BM_FgetsLinesMebibyteReference);

} // namespace
