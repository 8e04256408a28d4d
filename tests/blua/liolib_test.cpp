/*
 * Runs short Lua snippets against the script file library and compares their results, joined by
 * '|', with expected text. The fixture attaches a host object that opens files in a temporary
 * folder, keeps count of the bytes charged and released, and logs requests for shared files. A
 * test can therefore check both what the script sees and what reached the host or the disk. Tests
 * change the host's fields before running a snippet, to act as a client, shrink the quota or mark
 * a file as still arriving. The name check is tested on its own, without a Lua state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blua/liolib.h"
#include "blua_libs.h"
#include "sdl/i_folderfile.h"
#include "temp_dir.hpp"

namespace unity_blua_liolib_test {
using blua_test::joined;
using blua_test::LibTest;

// A folder of the test's own, with a quota and a machine kind the test sets.
class TestFolder : public FileHost {
public:
  TempDir dir;
  // Set to false to get the client rules, which confine scripts to the client subfolder.
  bool server = true;
  // Names of files still being transferred, which isTransferring compares without regard to letter
  // case.
  std::vector<std::string> pending;
  std::vector<std::string> requests; // name and mode of each shared read
  // Byte totals: used grows in reserve and is not lowered by release, so a test can compare what
  // was charged with what was given back. The default quota, 64 << 20, is 67108864 bytes, far
  // above what the one-mebibyte tests write.
  int64_t used = 0, quota = 64 << 20, released = 0;

  // A subfolder of the temporary directory, so the script folder has a parent that still belongs
  // to the test.
  std::string folder() const { return dir.file("luafiles"); }
  bool isServer() override { return server; }
  std::FILE* openLocal(const char* name, const char* mode) override {
    return I_OpenInFolder(folder().c_str(), name, mode, true);
  }
  std::FILE* openTemporary() override { return I_TmpFileInFolder(folder().c_str()); }
  // The prefix match ignores letter case, and the equal length turns it into a match of the whole
  // name: with client/shared.txt pending, CLIENT/Shared.TXT counts as in transfer, while a longer
  // name that merely begins the same way does not.
  bool isTransferring(const char* name) override {
    for (const std::string& p : pending)
      if (lua_filenameprefix(name, p.c_str()) && p.size() == std::strlen(name)) return true;
    return false;
  }
  // Logs the request as name:mode and reports success without handing over a file, so the callback
  // given to io.open does not run from here. Tests can see that a request was made and in which
  // mode.
  bool requestShared(lua_State*, const char* name, const char* mode, int) override {
    requests.push_back(std::string(name) + ":" + mode);
    return true;
  }
  // A charge is taken whole or not at all: a refusal leaves used as it was, so a smaller write can
  // still succeed afterwards. Reaching the quota exactly is allowed; with 60 of 100 used, 40 more
  // pass and 41 do not.
  bool reserve(int64_t bytes) override {
    if (used + bytes > quota) return false;
    used += bytes;
    return true;
  }
  void release(int64_t bytes) override { released += bytes; }
};

// Gives a test a Lua state with the libraries and a fresh folder, plus helpers to place files
// there and read them back behind the library's back.
class ScriptFileLibrary : public LibTest {
protected:
  TestFolder host;

  // The base set-up runs first, because the host is attached to the state L that the base class
  // provides.
  void SetUp() override {
    LibTest::SetUp();
    lua_setfilehost(L, &host);
  }
  // Joins the results with '|'. An empty string leaves nothing between two bars, so 12|| apples
  // means three results with an empty one in the middle.
  std::string Run(const std::string& code) { return joined(run(code)); }
  // Creates parent folders first, since an ofstream does not make them. Binary mode keeps each
  // newline a single byte, on which the seek offsets in the tests depend.
  void Put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(host.folder() / std::filesystem::path(name)).parent_path());
    std::ofstream(host.folder() + "/" + name, std::ios::binary) << text;
  }
  // Returns the bytes as stored. A file that can't be opened yields an empty string, so a
  // comparison with non-empty text also proves that the file exists.
  std::string Get(const std::string& name) {
    std::ifstream in(host.folder() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST(ScriptFileNames, OnlyPlainNamesWithTheAllowedExtensionsPass) {
  // The check returns a format with %s still in it, and the caller fills in the name; nullptr
  // means the name may be used.
  constexpr const char* kDenied = "access denied to %s";
  constexpr const char* kBackslash = "access denied to %s: \\ is not allowed, use / instead";
  // The name is a std::string because two cases hold a zero byte, which a C string would end at.
  struct name_case {
    std::string name;
    const char* refusal;
  };
  // The extension is compared without regard to ASCII case and needs a dot before it, so plain dat
  // is refused. Empty, '.' and '..' path parts, drive letters and control characters are refused
  // too. The explicit lengths count the zero byte: a.txt, the zero and .lua make 10. Cut at the
  // zero, that name would look like a harmless a.txt.
  const name_case cases[] = {
      {"a.txt", nullptr},
      {"sub/dir/b.CSV", nullptr},
      {"client/c.sav2", nullptr},
      {"x.bmp", nullptr},
      {"x.Cfg", nullptr},
      {"x.dat", nullptr},
      {"x.PNG", nullptr},
      {"a.lua", kDenied},
      {"../a.txt", kDenied},
      {"a/../b.txt", kDenied},
      {"a/./b.txt", kDenied},
      {"c:a.txt", kDenied},
      {"/a.txt", kDenied},
      {"a\\b.txt", kBackslash},
      {"..\\a.lua", kBackslash}, // the backslash rule comes first
      {"dat", kDenied},
      {"txt", kDenied},
      {"", kDenied},
      {std::string("a.txt\0.lua", 10), kDenied},
      {std::string("a\0/../b.txt", 11), kDenied},
      {"a//b.txt", kDenied},
      {"a\nb.txt", kDenied},
      {"a.t\xC3\x9Dt", kDenied}, // no folding beyond ASCII
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pointer and length go in together so that bytes after an embedded zero are judged as well.
    const char* refusal = lua_checkfilename(c.name.data(), c.name.size());
    if (c.refusal) EXPECT_STREQ(refusal, c.refusal);
    else EXPECT_EQ(refusal, nullptr);
  }
}

// A forbidden name raises an error, which pcall turns into false and a message. An ordinary
// failure to open, such as a missing file, returns nil, a message and a number instead.
TEST_F(ScriptFileLibrary, ARefusedNameIsAScriptErrorNamingIt) {
  // The four backslashes become two in the Lua source and one in the file name.
  EXPECT_EQ(Run("return pcall(io.openlocal, 'a\\\\b.txt')"),
            "false|access denied to a\\b.txt: \\ is not allowed, use / instead");
  EXPECT_EQ(Run("return pcall(io.openlocal, '../x.txt', 'w')"), "false|access denied to ../x.txt");
  EXPECT_EQ(Run("return pcall(io.open, 'a.lua', 'r', print)"), "false|access denied to a.lua");
  // The name given to io.open is refused before the host is asked, so nothing was logged.
  EXPECT_TRUE(host.requests.empty());
  EXPECT_FALSE(std::filesystem::exists(host.dir.path().parent_path() / "x.txt"));
}

// io.open reads a file shared by the machines in the game, so a mode that could write must fail
// before the request is made.
TEST_F(ScriptFileLibrary, SharedReadsAcceptReadingModesOnly) {
  constexpr const char* kRefused = "false|open() is only for reading, use openlocal() for writing";
  struct mode_case {
    const char* mode;
    const char* result;
  };
  const mode_case cases[] = {
      {"r", "true"},   {"rb", "true"},    {"r+", "true"},  {"+", "true"},
      {"w", kRefused}, {"w+", kRefused}, // would empty the file on every machine before it is read
      {"a", kRefused}, {"r+a", kRefused}, {"b", kRefused},
  };
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Cleared for each case so that the count below is 1 for an accepted mode and 0 for a refused
    // one.
    host.requests.clear();
    EXPECT_EQ(Run(std::string("return pcall(io.open, 'shared.txt', '") + c.mode + "', print)"), c.result);
    EXPECT_EQ(host.requests.size(), std::string(c.result) == "true" ? 1u : 0u);
  }
  host.requests.clear();
  EXPECT_EQ(Run("return pcall(io.open, 'shared.txt')"),
            "false|bad argument #3 to '?' (function expected, got no value)");
  EXPECT_EQ(Run("return pcall(io.open, 'shared.txt', 'r', 5)"),
            "false|bad argument #3 to '?' (function expected, got number)");
  // io.open returns no values, not even nil, as the file goes to the callback later; select('#')
  // tells the two apart. A nil mode stands for 'r'.
  EXPECT_EQ(Run("return select('#', io.open('s.txt', nil, print))"), "0");
  // The two calls with a bad callback added no entry; the log holds just the last call's request.
  EXPECT_EQ(host.requests, std::vector<std::string>{"s.txt:r"});
}

TEST_F(ScriptFileLibrary, ReadFormats) {
  Put("apples.txt", "12 apples\nsecond line\nlast");
  struct read_case {
    const char* code;
    const char* result;
  };
  // The text is 26 bytes: 9 and a newline, 11 and a newline, then 4. Seeking to 3 and reading a
  // line gives apples and leaves the position at 10. At the end of the file '*a' still gives an
  // empty string, while a count, even 0, or '*l' gives nil.
  const read_case cases[] = {
      {"return f:read('*n', '*l')", "12| apples"},
      {"return f:read()", "12 apples"},
      {"return f:read(2, 0, '*l')", "12|| apples"},
      {"f:read('*a') return f:read(0)", "nil"},
      {"f:read('*a') return f:read('*a')", ""},
      {"f:read('*a') return f:read(1)", "nil"},
      {"f:read('*a') return f:read('*l')", "nil"},
      {"f:read('*l') f:read('*l') return f:read('*l')", "last"},
      {"return f:read('*n', '*n', '*l')", "12|nil"}, // reading stops at the first nil
      {"return f:read(4000)", "12 apples\nsecond line\nlast"},
      {"return pcall(f.read, f, '*x')", "false|bad argument #2 to '?' (invalid format)"},
      {"return pcall(f.read, f, 'l')", "false|bad argument #2 to '?' (invalid option)"},
      {"local t = {} for l in f:lines() do t[#t + 1] = l end return table.concat(t, ','), io.type(f)",
       "12 apples,second line,last|file"},
      {"return f:seek('set', 3), f:read('*l'), f:seek(), f:seek('end')", "3|apples|10|26"},
      {"return pcall(f.seek, f, 'middle')", "false|bad argument #2 to '?' (invalid option 'middle')"},
      {"return f:setvbuf('full', 10), f:setvbuf('no'), pcall(f.setvbuf, f)",
       "true|true|false|bad argument #2 to '?' (string expected, got no value)"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.code);
    // Opens the file anew for each case, so reading starts at offset 0 whatever the case before it
    // did.
    EXPECT_EQ(Run(std::string("local f = io.openlocal('apples.txt') ") + c.code), c.result);
  }
  // A line much longer than the others must come back in one piece, with the line after it still
  // in place.
  Put("long.txt", std::string(3000, 'x') + "\nend");
  EXPECT_EQ(Run("local f = io.openlocal('long.txt') return #f:read('*l'), f:read('*l')"), "3000|end");
  EXPECT_EQ(Run("return io.openlocal('missing.txt')"), "nil|missing.txt: No such file or directory|2");
  // An unknown mode is reported like a system error, nil with message and number, and does not
  // raise.
  EXPECT_EQ(Run("return io.openlocal('odd.txt', 'x')"), "nil|odd.txt: Invalid argument|22");
}

// The limit is the file's position plus what is written; numbers count too.
TEST_F(ScriptFileLibrary, TheWriteLimitStopsAtOneMebibyte) {
  constexpr const char* kLimit = "false|write limit bypassed in file. Changes have been discarded.";
  // 256 writes of 4096 bytes make 1048576, exactly the limit, which is still allowed.
  EXPECT_EQ(Run("local f = io.openlocal('big.dat', 'w') "
                "for i = 1, 256 do f:write(string.rep('x', 4096)) end f:close() return true"),
            "true");
  EXPECT_EQ(std::filesystem::file_size(host.folder() + "/big.dat"), 1048576u);
  struct limit_case {
    const char* code;
    const char* result;
  };
  // Appending starts at 1048576, so one more byte is refused, also when it comes from the number
  // 5. From offset 1048575 one byte ends exactly on the limit and passes, while two would end at
  // 1048577. Overwriting at offset 100 stays far below it, and 'abc' with 7 puts four bytes there.
  const limit_case cases[] = {
      {"local f = io.openlocal('big.dat', 'a') return pcall(f.write, f, 'y')", kLimit},
      {"local f = io.openlocal('big.dat', 'a') return pcall(f.write, f, 5)", kLimit},
      {"local f = io.openlocal('big.dat', 'r+') f:seek('set', 1048575) return pcall(f.write, f, 'z')",
       "true|true"},
      {"local f = io.openlocal('big.dat', 'r+') f:seek('set', 1048575) return pcall(f.write, f, 'zz')",
       kLimit},
      {"local f = io.openlocal('big.dat', 'r+') f:seek('set', 100) return f:write('abc', 7)", "true"},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Run(c.code), c.result);
  }
  // The handles may still hold unwritten bytes in their buffers, so they must be closed before the
  // file is examined on disk.
  lua_gc(L, LUA_GCCOLLECT, 0); // closes the files the cases left open
  EXPECT_EQ(std::filesystem::file_size(host.folder() + "/big.dat"), 1048576u);
  EXPECT_EQ(Get("big.dat").substr(100, 4), "abc7");
  EXPECT_EQ(Get("big.dat").back(), 'z');

  // Values before the one refused stay written.
  EXPECT_EQ(Run("local f = io.openlocal('two.txt', 'w') local ok, e = pcall(f.write, f, 'kept', "
                "string.rep('x', 1048576)) f:close() return ok, e"),
            kLimit);
  EXPECT_EQ(Get("two.txt"), "kept");
}

// Traced with a quota of 100: 60 bytes pass, 41 more would make 101 and are refused, 40 more make
// exactly 100. After the seek, 100 bytes replace existing ones, so the file does not grow and
// nothing is charged.
TEST_F(ScriptFileLibrary, TheFolderQuotaStopsGrowth) {
  host.quota = 100;
  EXPECT_EQ(Run("local f = io.openlocal('q.txt', 'w') f:write(string.rep('a', 60)) "
                "local ok, e = pcall(f.write, f, string.rep('b', 41)) f:write(string.rep('c', 40)) "
                "f:seek('set', 0) f:write(string.rep('d', 100)) f:close() return ok, e"),
            "false|write limit bypassed in file. Changes have been discarded.");
  EXPECT_EQ(host.used, 100) << "overwriting takes no room";
  EXPECT_EQ(Get("q.txt"), std::string(100, 'd'));
  // Temporary files draw on the same quota, which is already used up here, so a single byte fails.
  EXPECT_EQ(Run("local f = io.tmpfile() return pcall(f.write, f, 'x')"),
            "false|write limit bypassed in file. Changes have been discarded.");
}

TEST_F(ScriptFileLibrary, ClosedFilesRefuseUse) {
  Put("a.txt", "text");
  constexpr const char* kClosed = "false|attempt to use a closed file";
  struct closed_case {
    const char* code;
    const char* result;
  };
  // Using a closed handle raises an error, and an iterator from lines() does so with a message of
  // its own. io.type can be asked about anything: it tells open from closed files and gives nil
  // for other values instead of raising.
  const closed_case cases[] = {
      {"f:close() return pcall(f.read, f)", kClosed},
      {"io.close(f) return pcall(f.write, f, 'x')", kClosed},
      {"f:close() return pcall(f.close, f)", kClosed},
      {"f:close() return io.type(f), tostring(f)", "closed file|file (closed)"},
      {"local it = f:lines() f:close() return pcall(it)", "false|file is already closed"},
      {"return io.type(f), tostring(f):match('^file %(.+%)$') ~= nil", "file|true"},
      {"return io.type({}), io.type(io.stdout), io.type(nil)", "nil|file|nil"},
      {"return pcall(f.read, {})", "false|bad argument #1 to '?' (FILE* expected, got table)"},
  };
  for (const closed_case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Run(std::string("local f = io.openlocal('a.txt') ") + c.code), c.result);
  }
}

// Closing a standard stream returns nil and a message, and the stream stays usable. Standard input
// acts as if it were at its end, so a script can't make the program wait for typing.
TEST_F(ScriptFileLibrary, TheStandardStreamsStayOpenAndInputNeverWaits) {
  EXPECT_EQ(Run("return io.close()"), "nil|cannot close standard file");
  EXPECT_EQ(Run("return io.stdout:close()"), "nil|cannot close standard file");
  // Here even '*a' gives nil, whereas an ordinary file at its end gives an empty string.
  EXPECT_EQ(Run("return io.stdin:read(), io.stdin:read('*a'), io.type(io.stdin)"), "nil|nil|file");
  EXPECT_EQ(Run("for l in io.stdin:lines() do return l end return 'none'"), "none");
  EXPECT_EQ(Run("return io.stderr:write('')"), "true");
  // The or chain yields the first of the seven functions that exists, so nil proves that none of
  // them is there.
  EXPECT_EQ(Run("return io.input or io.output or io.lines or io.read or io.write or io.popen or io.flush"),
            "nil");
}

// The unnamed file lives in the folder and leaves nothing there.
TEST_F(ScriptFileLibrary, TemporaryFilesStayInTheFolderAndVanish) {
  EXPECT_EQ(Run("local f = io.tmpfile() f:write('abc', 42) f:seek('set') local s = f:read('*a') "
                "return s, io.type(f), f:close()"),
            "abc42|file|true");
  // 'abc' and the two digits of 42 make 5 bytes, all given back when the file is closed.
  EXPECT_EQ(host.used, 5);
  EXPECT_EQ(host.released, 5);
  EXPECT_TRUE(std::filesystem::is_empty(host.folder()));
  // A file no script holds is closed by the collector.
  Run("io.tmpfile():write('xyz')");
  // The three bytes of xyz come on top of the 5 released before, which makes 8.
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(host.released, 8);
}

// A script cannot take every descriptor of the program: opening stops at the limit until one closes.
TEST_F(ScriptFileLibrary, OpenFilesAreLimited) {
  Put("a.txt", "x");
  // held is a global, so the 64 handles survive until the later calls. The 65th open returns nil
  // with message and number, and a temporary file counts towards the same limit.
  EXPECT_EQ(Run("held = {} for i = 1, 64 do held[i] = assert(io.openlocal('a.txt')) end "
                "local f, e, n = io.openlocal('a.txt') local t, e2 = io.tmpfile() return f, e, n, t, e2"),
            "nil|a.txt: Too many open files|24|nil|Too many open files");
  EXPECT_EQ(Run("held[1]:close() return io.type(io.openlocal('a.txt'))"), "file");
  // Dropping the table is not enough: the handles keep their places until the collector has closed
  // them.
  EXPECT_EQ(Run("held = nil collectgarbage() return io.type(io.tmpfile())"), "file");
}

TEST_F(ScriptFileLibrary, ClientsKeepToTheirFolderAndWaitForTransfers) {
  host.server = false;
  // The refusal comes before the file is opened, so mode 'w' leaves no empty file behind, as the
  // check on disk confirms.
  EXPECT_EQ(Run("return pcall(io.openlocal, 'save.dat', 'w')"),
            "false|Access denied to save.dat\nClients can only access files stored in luafiles/client/\n");
  EXPECT_FALSE(std::filesystem::exists(host.folder() + "/save.dat"));
  EXPECT_EQ(
      Run("local f = io.openlocal('Client/save.dat', 'w') return io.type(f), f:write('mine'), f:close()"),
      "file|true|true");
  EXPECT_EQ(Get("Client/save.dat"), "mine");
  // The folder prefix and the list of transfers both ignore letter case; otherwise a different
  // spelling would get round them.
  host.pending = {"client/shared.txt"};
  EXPECT_EQ(Run("return pcall(io.openlocal, 'CLIENT/Shared.TXT')"),
            "false|Access denied to CLIENT/Shared.TXT\nFiles can't be opened while being downloaded\n");
}

// With no host, openlocal and tmpfile return nil, a message and a number, while io.open raises an
// error.
TEST_F(ScriptFileLibrary, WithoutAHostNoFileOpens) {
  lua_setfilehost(L, nullptr);
  EXPECT_EQ(Run("return io.openlocal('a.txt')"), "nil|a.txt: there is no script file folder|2");
  EXPECT_EQ(Run("return io.tmpfile()"), "nil|No such file or directory|2");
  EXPECT_EQ(Run("return pcall(io.open, 'a.txt', 'r', print)"), "false|there is no script file folder");
}

// The script keeps a second reference to the handle, yet both refer to one object, so closing it
// from C++ also ends the use of kept.
TEST_F(ScriptFileLibrary, AHandedFileIsClosedForTheScriptAfterwards) {
  Put("shared.txt", "first line\n");
  // The handle is left on top of the stack, and lua_setglobal takes it off again under the name
  // handed.
  lua_pushfile(L, I_OpenInFolder(host.folder().c_str(), "shared.txt", "r", false));
  lua_setglobal(L, "handed");
  EXPECT_EQ(Run("kept = handed return handed:read()"), "first line");
  lua_getglobal(L, "kept");
  lua_closefile(L, -1);
  lua_closefile(L, -1); // a second close does nothing
  lua_pop(L, 1);
  EXPECT_EQ(Run("return pcall(kept.read, kept)"), "false|attempt to use a closed file");
}

} // namespace unity_blua_liolib_test
