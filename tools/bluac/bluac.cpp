// bluac: checks the syntax of scripts and lists their code.
//
//   bluac -l file.lua   lists every function of the chunk
//   bluac -p file.lua   only checks the syntax
//
// A syntax error goes to standard error and the exit status is 1. "-" reads
// standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "listing.h"
#include "blua/lstate.h"

namespace {

void* plainAlloc(void*, void* block, size_t, size_t nsize) {
  if (nsize == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, nsize);
}

bool readFile(const char* name, std::string* text) {
  if (std::strcmp(name, "-") == 0) {
    text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: bluac [-l] [-p] file...\n"
               "  -l  list the code of each function\n"
               "  -p  only check the syntax\n");
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  bool listing = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-l") == 0) listing = true;
    else if (std::strcmp(argv[i], "-p") == 0) continue; // nothing is written anyway
    else if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
    else files.push_back(argv[i]);
  }
  if (files.empty()) return usage();
  lua_State* L = lua_newstate(plainAlloc, nullptr);
  if (!L) {
    std::fprintf(stderr, "bluac: not enough memory\n");
    return 1;
  }
  int status = 0;
  for (const char* name : files) {
    std::string text;
    if (!readFile(name, &text)) {
      std::fprintf(stderr, "bluac: cannot open %s\n", name);
      status = 1;
      break;
    }
    std::string chunkname = std::strcmp(name, "-") == 0 ? "=stdin" : std::string("@") + name;
    FunctionProto* f = nullptr;
    std::string error;
    if (bluac_compile(L, text, chunkname.c_str(), &f, &error) != 0) {
      std::fprintf(stderr, "bluac: %s\n", error.c_str());
      status = 1;
      break;
    }
    if (listing) std::fputs(bluac_listing(f).c_str(), stdout);
    L->top--;
  }
  lua_close(L);
  return status;
}
