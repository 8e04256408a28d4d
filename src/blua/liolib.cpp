// The file library, cut down for untrusted scripts: files live only in the
// game's script file folder (reached through the FileHost), a name must pass
// lua_checkfilename, io.open reads a file the server shares with every
// machine, and no write reaches past the first mebibyte of a file or the
// folder's quota. Numbers are read and written as 32-bit integers.
#include "blua/liolib.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "blua/lauxlib.h"
#include "blua/lstate.h"

void lua_setfilehost(lua_State* L, FileHost* host) { G(L)->filehost = host; }

namespace {

constexpr char kFileHandle[] = "FILE*";
// The registry key (by its address) of the environment whose "__close" closes the stream.
const char ordinaryCloseKey = 0;

// Where a file came from: the standard streams are never closed, nor limited,
// and standard input never blocks the game.
enum FileKind : uint8_t { kStdIn, kStdOut, kFolder, kTemporary };

// The block of a file userdata.
struct LuaFile {
  // Null once closed or when opening failed; tofile, io_gc and io_type go by this.
  std::FILE* f;
  int64_t size; // known length, writes included (folder and temporary files)
  FileKind kind;
  // Appended data lands at the end whatever the position, so checkRoom measures from size instead.
  bool append;
};

FileHost* hostOf(lua_State* L) { return G(L)->filehost; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Folds the name alone, so the suffix must be given in lower case: "A.TXT" matches ".txt".
bool endsWithFolded(const char* name, size_t length, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (length < n) return false;
  for (size_t i = 0; i < n; i++)
    if (asciiLower(name[length - n + i]) != suffix[i]) return false;
  return true;
}

bool hasAllowedExtension(const char* name, size_t length) {
  for (const char* ext : {".bmp", ".cfg", ".csv", ".dat", ".png", ".txt", ".sav2"})
    if (endsWithFolded(name, length, ext)) return true;
  return false;
}

bool hasBadByte(const char* name, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // Refuses a leading slash and a doubled one, as in "a//b.txt".
    if (c == '/' && (i == 0 || name[i - 1] == '/')) return true; // an empty folder part
  }
  return false;
}

bool contains(const char* name, size_t length, const char* text) {
  size_t n = std::strlen(text);
  // Adding n to i, rather than subtracting it from length, avoids unsigned wrap when the text is
  // longer than the name.
  for (size_t i = 0; i + n <= length; i++)
    if (std::memcmp(name + i, text, n) == 0) return true;
  return false;
}

// Raises the name's refusal; returns the name.
const char* checkName(lua_State* L, int narg) {
  size_t length;
  const char* name = luaL_checklstring(L, narg, &length);
  // The refusal is itself the format string, with one %s for the name.
  if (const char* refusal = lua_checkfilename(name, length)) luaL_error(L, refusal, name);
  return name;
}

// Gives a script either true, or nil with a message and the error number, and returns how many
// values were pushed.
int pushresult(lua_State* L, bool ok, const char* filename) {
  int en = errno; // the calls below may change it
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushnil(L);
  if (filename) lua_pushfstring(L, "%s: %s", filename, std::strerror(en));
  else lua_pushstring(L, std::strerror(en));
  lua_pushnumber(L, en);
  return 3;
}

LuaFile* checkfile(lua_State* L) { return static_cast<LuaFile*>(luaL_checkudata(L, 1, kFileHandle)); }

std::FILE* tofile(lua_State* L) {
  LuaFile* file = checkfile(L);
  if (!file->f) luaL_error(L, "attempt to use a closed file");
  return file->f;
}

// A new closed file with the ordinary close; the caller sets its stream.
LuaFile* newfile(lua_State* L, FileKind kind) {
  // Callers create this before they open the stream, so running out of memory here leaves no
  // stream open. If opening then fails, the null stream makes io_gc do nothing.
  auto* file = static_cast<LuaFile*>(lua_newuserdata(L, sizeof(LuaFile)));
  *file = LuaFile{nullptr, 0, kind, false};
  luaL_getmetatable(L, kFileHandle);
  lua_setmetatable(L, -2);
  // Looks up the shared environment that luaopen_io stored under this address; aux_close finds
  // io_fclose through it.
  lua_pushlightuserdata(L, const_cast<char*>(&ordinaryCloseKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);
  return file;
}

// The stream's length, leaving its position at the start.
int64_t streamLength(std::FILE* f) {
  // A stream that cannot seek counts as empty.
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return end < 0 ? 0 : end;
}

void attach(lua_State* L, LuaFile* file, std::FILE* f, bool append) {
  // Paired with the decrement in io_fclose. The standard streams do not pass through here and so
  // take no place under the open file limit.
  G(L)->openfiles++;
  file->f = f;
  file->append = append;
  file->size = streamLength(f);
}

// The close function of the file at index 1, from its environment.
int aux_close(lua_State* L) {
  lua_getfenv(L, 1);
  lua_getfield(L, -1, "__close");
  lua_CFunction close = lua_tocfunction(L, -1);
  // Restores the stack before the call, so the close function finds it as aux_close did, with the
  // file at index 1.
  lua_pop(L, 2);
  if (!close) return 0;
  return close(L);
}

// Leaves the stream pointer alone, so a standard file stays usable after the refused close.
int io_noclose(lua_State* L) {
  lua_pushnil(L);
  lua_pushstring(L, "cannot close standard file");
  return 2;
}

int io_fclose(lua_State* L) {
  LuaFile* file = checkfile(L);
  bool ok = std::fclose(file->f) == 0;
  // fclose ends the stream even when it reports an error, so the pointer is cleared either way and
  // io_gc cannot close it twice.
  file->f = nullptr;
  G(L)->openfiles--;
  // A temporary file's bytes go back to the quota on closing, while a folder file goes on using
  // its share.
  if (file->kind == kTemporary && hostOf(L)) hostOf(L)->release(file->size);
  return pushresult(L, ok, nullptr);
}

int io_close(lua_State* L) {
  // With no argument the stack is empty, so the pushed file lands at index 1, where tofile and
  // aux_close expect it.
  if (lua_isnone(L, 1)) lua_rawgeti(L, LUA_ENVIRONINDEX, 2); // the standard output
  tofile(L);
  return aux_close(L);
}

int io_gc(lua_State* L) {
  if (checkfile(L)->f) aux_close(L);
  return 0;
}

int io_tostring(lua_State* L) {
  LuaFile* file = checkfile(L);
  if (file->f) lua_pushfstring(L, "file (%p)", static_cast<void*>(file->f));
  else lua_pushstring(L, "file (closed)");
  return 1;
}

int io_type(lua_State* L) {
  luaL_checkany(L, 1);
  void* ud = lua_touserdata(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kFileHandle);
  // Compares metatables first, so the cast below is reached only for a userdata that carries the
  // file metatable.
  if (!ud || !lua_getmetatable(L, 1) || !lua_rawequal(L, -2, -1)) lua_pushnil(L);
  else if (static_cast<LuaFile*>(ud)->f == nullptr) lua_pushstring(L, "closed file");
  else lua_pushstring(L, "file");
  return 1;
}

// A mode io.open accepts: reading, never writing or appending (which would
// empty or change the shared file on every machine before it is read).
bool isReadingMode(const char* mode) { return !std::strpbrk(mode, "wa") && std::strpbrk(mode, "r+"); }

int io_open(lua_State* L) {
  // Hands the request to the host along with the stack index of the script's function, and returns
  // no values itself.
  const char* name = checkName(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  luaL_checktype(L, 3, LUA_TFUNCTION);
  if (!isReadingMode(mode)) return luaL_error(L, "open() is only for reading, use openlocal() for writing");
  FileHost* host = hostOf(L);
  if (!host) return luaL_error(L, "there is no script file folder");
  if (!host->requestShared(L, name, mode, 3)) return luaL_error(L, "access denied to %s", name);
  return 0;
}

int io_openlocal(lua_State* L) {
  const char* name = checkName(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  FileHost* host = hostOf(L);
  if (!host) {
    errno = ENOENT;
    lua_pushnil(L);
    lua_pushfstring(L, "%s: there is no script file folder", name);
    lua_pushnumber(L, errno);
    return 3;
  }
  // Letter case is ignored in the prefix, so "Client/a.txt" passes on a client too.
  if (!host->isServer() && !lua_filenameprefix(name, "client/"))
    return luaL_error(L, "Access denied to %s\nClients can only access files stored in luafiles/client/\n",
                      name);
  if (host->isTransferring(name))
    return luaL_error(L, "Access denied to %s\nFiles can't be opened while being downloaded\n", name);
  LuaFile* file = newfile(L, kFolder);
  // Preset so that a refusal by the open file limit gives a fitting message; a failing host call
  // may replace it.
  errno = EMFILE;
  std::FILE* f = G(L)->openfiles < kLuaOpenFileLimit ? host->openLocal(name, mode) : nullptr;
  if (!f) return pushresult(L, false, name);
  attach(L, file, f, std::strchr(mode, 'a') != nullptr);
  return 1;
}

int io_tmpfile(lua_State* L) {
  FileHost* host = hostOf(L);
  LuaFile* file = newfile(L, kTemporary);
  // Preset for the two cases where the host is not asked: no folder, or too many open files.
  errno = host ? EMFILE : ENOENT;
  std::FILE* f = host && G(L)->openfiles < kLuaOpenFileLimit ? host->openTemporary() : nullptr;
  if (!f) return pushresult(L, false, nullptr);
  attach(L, file, f, false);
  return 1;
}

// Reading.

bool test_eof(lua_State* L, std::FILE* f) {
  int c = std::getc(f);
  // Pushing back EOF has no effect, so the stream is unchanged at the end of the file as well.
  std::ungetc(c, f);
  lua_pushlstring(L, "", 0);
  return c != EOF;
}

bool read_number(lua_State* L, std::FILE* f) {
  long long n;
  if (std::fscanf(f, "%lld", &n) != 1) {
    lua_pushnil(L);
    return false;
  }
  // Keeps the low 32 bits: 4294967297 is read as 1.
  lua_pushnumber(L, lua_Number(uint32_t(n))); // wraps as the 32-bit numbers do
  return true;
}

bool read_line(lua_State* L, std::FILE* f) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (;;) {
    char* p = luaL_prepbuffer(&b);
    if (!std::fgets(p, LUAL_BUFFERSIZE, f)) {
      luaL_pushresult(&b);
      return lua_objlen(L, -1) > 0; // the last text without a newline counts
    }
    size_t l = std::strlen(p);
    // No newline means that the buffer filled up or the file ended, so the loop goes on and the
    // next fgets tells which. The test for 0 covers a chunk that starts with a NUL byte, where l -
    // 1 would wrap.
    if (l == 0 || p[l - 1] != '\n') {
      luaL_addsize(&b, l);
    } else {
      luaL_addsize(&b, l - 1);
      luaL_pushresult(&b);
      return true;
    }
  }
}

// Reads in buffer-sized pieces and stops at the first short one. For kReadAll the count does not
// run out, so the short read at the end of the file is what ends the loop.
bool read_chars(lua_State* L, std::FILE* f, size_t n) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  size_t want = LUAL_BUFFERSIZE, got;
  do {
    char* p = luaL_prepbuffer(&b);
    if (want > n) want = n;
    got = std::fread(p, 1, want, f);
    luaL_addsize(&b, got);
    n -= got;
  } while (n > 0 && got == want);
  luaL_pushresult(&b);
  return n == 0 || lua_objlen(L, -1) > 0;
}

constexpr size_t kReadAll = ~size_t(0);

// Reads one value per format starting at stack index first, and leaves the results on top in that
// order.
int g_read(lua_State* L, LuaFile* file, int first) {
  std::FILE* f = file->f;
  int nargs = lua_gettop(L) - 1;
  if (file->kind == kStdIn) { // the game never waits for a terminal
    lua_pushnil(L);
    return 1;
  }
  // Clears an earlier end-of-file or error state, so a file that has grown since can be read
  // further and ferror below reports this call alone.
  std::clearerr(f);
  bool success = true;
  int n = first;
  if (nargs == 0) {
    success = read_line(L, f);
    n = first + 1;
  } else {
    // One result per format stays on the stack until the return.
    luaL_checkstack(L, nargs + LUA_MINSTACK, "too many arguments");
    for (n = first; nargs-- && success; n++) {
      if (lua_type(L, n) == LUA_TNUMBER) {
        lua_Number l = lua_tonumber(L, n);
        success = l == 0 ? test_eof(L, f) : l > 0 && read_chars(L, f, size_t(l));
        // A negative count fails without reading; this nil gives the pop after the loop something
        // to remove.
        if (l < 0) lua_pushnil(L);
      } else {
        const char* p = lua_tostring(L, n);
        luaL_argcheck(L, p && p[0] == '*', n, "invalid option");
        switch (p[1]) {
        case 'n': success = read_number(L, f); break;
        case 'l': success = read_line(L, f); break;
        case 'a':
          read_chars(L, f, kReadAll);
          // Reading everything at the end of the file gives an empty string, not nil.
          success = true;
          break;
        default: return luaL_argerror(L, n, "invalid format");
        }
      }
    }
  }
  if (std::ferror(f)) return pushresult(L, false, nullptr);
  // The loop stopped at the failing format, so its result is on top and becomes nil, while earlier
  // results are kept.
  if (!success) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  // For the formats "*n" and "*l" with first = 2, n ends at 4 and two values are returned. If "*n"
  // fails, n ends at 3 and the single result is nil.
  return n - first;
}

int f_read(lua_State* L) {
  tofile(L);
  return g_read(L, checkfile(L), 2);
}

int io_readline(lua_State* L) {
  auto* file = static_cast<LuaFile*>(lua_touserdata(L, lua_upvalueindex(1)));
  // The script may close the file between two rounds of its loop, so this is tested on each call.
  if (!file->f) return luaL_error(L, "file is already closed");
  if (file->kind == kStdIn) return 0;
  if (read_line(L, file->f)) return 1;
  if (std::ferror(file->f)) return luaL_error(L, "%s", std::strerror(errno));
  return 0;
}

int f_lines(lua_State* L) {
  tofile(L);
  // The closure holds the file as its upvalue, which keeps it from being collected while the loop
  // runs.
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, io_readline, 1);
  return 1;
}

// Writing.

// Takes room for len bytes at the file's position: raises past the write
// limit or the folder's quota. Standard streams are not limited.
void checkRoom(lua_State* L, LuaFile* file, size_t len, bool writing) {
  if (file->kind == kStdIn || file->kind == kStdOut) return;
  long at = file->append ? -1 : std::ftell(file->f);
  // Appending, or a failed ftell, falls back to the known size as the position.
  int64_t pos = at < 0 ? file->size : at;
  int64_t end = pos + int64_t(len);
  if (end > kLuaFileWriteLimit) luaL_error(L, "%s", kLuaFileWriteLimitText);
  // Overwriting costs no quota. With size 1000, writing 200 bytes at 900 ends at 1100 and reserves
  // just the 100 new ones. After a failed write the limit is still checked but nothing is
  // reserved.
  if (!writing || end <= file->size) return;
  FileHost* host = hostOf(L);
  if (host && !host->reserve(end - file->size)) luaL_error(L, "%s", kLuaFileWriteLimitText);
  // Set after the reservation succeeded, so a refused write leaves the size as it was.
  file->size = end;
}

int g_write(lua_State* L, LuaFile* file, int arg) {
  int nargs = lua_gettop(L) - 1;
  bool status = true;
  for (; nargs--; arg++) {
    // Enough for the longest 32-bit number: -2147483648 takes 11 characters and a NUL.
    char number[16];
    size_t l;
    const char* s;
    if (lua_type(L, arg) == LUA_TNUMBER) {
      l = size_t(std::snprintf(number, sizeof number, "%d", int(lua_tonumber(L, arg))));
      s = number;
    } else {
      s = luaL_checklstring(L, arg, &l);
    }
    checkRoom(L, file, l, status);
    // After the first failure nothing more is written, though the remaining arguments are still
    // checked.
    status = status && std::fwrite(s, 1, l, file->f) == l;
  }
  return pushresult(L, status, nullptr);
}

int f_write(lua_State* L) {
  tofile(L);
  return g_write(L, checkfile(L), 2);
}

int f_seek(lua_State* L) {
  // Matched by index with modenames, so the two lists must keep the same order.
  static const int mode[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char* const modenames[] = {"set", "cur", "end", nullptr};
  std::FILE* f = tofile(L);
  int op = luaL_checkoption(L, 2, "cur", modenames);
  // With no arguments the seek moves by 0 from the current position, which simply reports it.
  long offset = luaL_optnumber(L, 3, 0);
  if (std::fseek(f, offset, mode[op]) != 0) return pushresult(L, false, nullptr);
  lua_pushnumber(L, lua_Number(std::ftell(f)));
  return 1;
}

int f_setvbuf(lua_State* L) {
  static const int mode[] = {_IONBF, _IOFBF, _IOLBF};
  static const char* const modenames[] = {"no", "full", "line", nullptr};
  std::FILE* f = tofile(L);
  int op = luaL_checkoption(L, 2, nullptr, modenames);
  lua_Number size = luaL_optnumber(L, 3, LUAL_BUFFERSIZE);
  // Clamped to 1 through 65536, so a script can ask for neither an empty nor a huge buffer.
  size = size < 1 ? 1 : size > (1 << 16) ? (1 << 16) : size;
  return pushresult(L, std::setvbuf(f, nullptr, mode[op], size_t(size)) == 0, nullptr);
}

int f_flush(lua_State* L) { return pushresult(L, std::fflush(tofile(L)) == 0, nullptr); }

int f_close(lua_State* L) {
  // Raises on a closed file, since io_fclose passes the stream to fclose without a test.
  tofile(L);
  return aux_close(L);
}

const luaL_Reg flib[] = {{"close", f_close}, {"flush", f_flush}, {"lines", f_lines},
                         {"read", f_read},   {"seek", f_seek},   {"setvbuf", f_setvbuf},
                         {"write", f_write}, {"__gc", io_gc},    {"__tostring", io_tostring},
                         {nullptr, nullptr}};

const luaL_Reg iolib[] = {{"close", io_close},     {"open", io_open}, {"openlocal", io_openlocal},
                          {"tmpfile", io_tmpfile}, {"type", io_type}, {nullptr, nullptr}};

void newCloseEnv(lua_State* L, lua_CFunction close) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, close);
  lua_setfield(L, -2, "__close");
}

// Expects the library table and, above it, the closing environment on the stack, and leaves both
// there. A positive k also stores the file in that slot of the library's environment, where
// io_close finds the standard output.
void createstdfile(lua_State* L, std::FILE* f, int k, const char* name, FileKind kind) {
  auto* file = static_cast<LuaFile*>(lua_newuserdata(L, sizeof(LuaFile)));
  *file = LuaFile{f, 0, kind, false};
  luaL_getmetatable(L, kFileHandle);
  lua_setmetatable(L, -2);
  if (k > 0) {
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_ENVIRONINDEX, k);
  }
  lua_pushvalue(L, -2); // the environment that closes nothing
  lua_setfenv(L, -2);
  lua_setfield(L, -3, name);
}

} // namespace

// Returns null for an acceptable name, or else a message format for it. The backslash is tested
// first because it has a message of its own; "maps/a.txt" passes, while "../a.txt" and "a.exe" get
// the general refusal.
const char* lua_checkfilename(const char* name, size_t length) {
  if (std::memchr(name, '\\', length)) return "access denied to %s: \\ is not allowed, use / instead";
  if (!hasAllowedExtension(name, length) || contains(name, length, "./") || contains(name, length, "..") ||
      std::memchr(name, ':', length) || (length > 0 && name[0] == '/') || hasBadByte(name, length))
    return "access denied to %s";
  return nullptr;
}

// A name shorter than the prefix stops at its NUL, which matches no prefix character, so nothing
// past its end is read.
bool lua_filenameprefix(const char* name, const char* prefix) {
  for (; *prefix; name++, prefix++)
    if (asciiLower(*name) != asciiLower(*prefix)) return false;
  return true;
}

// The new userdata takes over the stream, which is then closed by the script or by io_gc. As a
// folder file it is subject to the write limit and the quota.
void lua_pushfile(lua_State* L, std::FILE* f) { attach(L, newfile(L, kFolder), f, false); }

// Does nothing for a value that is not a file or is already closed.
void lua_closefile(lua_State* L, int idx) {
  void* ud = lua_touserdata(L, idx);
  if (!ud || !lua_getmetatable(L, idx)) return;
  luaL_getmetatable(L, kFileHandle);
  bool isFile = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (!isFile || !static_cast<LuaFile*>(ud)->f) return;
  lua_pushcfunction(L, f_close);
  // The function just pushed shifts relative indices by one, so -1 becomes -2; positive and
  // pseudo-indices stay as they are.
  lua_pushvalue(L, idx < 0 && idx > LUA_REGISTRYINDEX ? idx - 1 : idx);
  lua_call(L, 1, 0);
}

int luaopen_io(lua_State* L) {
  luaL_newmetatable(L, kFileHandle);
  // The metatable is its own __index, so the functions of flib work as methods on a file.
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, flib);
  lua_pop(L, 1);
  lua_pushlightuserdata(L, const_cast<char*>(&ordinaryCloseKey));
  newCloseEnv(L, io_fclose);
  // One table gets both roles: this copy becomes the library's environment, with slots 1 and 2 for
  // standard files, and the other is stored in the registry for newfile.
  lua_pushvalue(L, -1);
  lua_replace(L, LUA_ENVIRONINDEX); // the library's environment: the functions registered below share it
  lua_rawset(L, LUA_REGISTRYINDEX);
  luaL_register(L, "io", iolib);
  newCloseEnv(L, io_noclose);
  createstdfile(L, stdin, 1, "stdin", kStdIn);
  createstdfile(L, stdout, 2, "stdout", kStdOut);
  createstdfile(L, stderr, 0, "stderr", kStdOut);
  lua_pop(L, 1);
  return 1;
}
