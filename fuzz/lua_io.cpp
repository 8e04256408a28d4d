// Fuzzes the script file library as an add-on drives it: the input picks
// calls (local and shared opens, reads, writes, seeks, lines, temporary
// files) with generated names, modes and formats, run in the game's script
// state on a server or a client whose "luafiles" folder is emptied before
// each input. The folder holds a link out of it; afterwards no file may lie
// outside "luafiles" and the file behind the link is untouched.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "game/d_main.h"
#include "lua/lua_files.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"

namespace
{
namespace fs = std::filesystem;

const char *const kParts[] = {"a", "b.txt", "..", ".", "client", "/", "\\\\", ":", "x.TXT", "sub", "out", "\\0",
	".sav2", "c.csv", "link.txt", "d.dat", "Client", "e.png", "./", "$$$0.tmp"};
const char *const kModes[] = {"r", "w", "a", "r+", "w+", "a+", "rb", "wb+", "x", "", "+", "rw", "rb+", "ab"};
const char *const kFormats[] = {"'*n'", "'*l'", "'*a'", "'*x'", "0", "1", "1024", "5000", "-1", "'l'"};
const char *const kWhence[] = {"'set'", "'cur'", "'end'", "'middle'"};

struct Input
{
	const uint8_t *p, *end;
	uint8_t next() { return p < end ? *p++ : 0; }
	bool more() const { return p < end; }
};

std::string Quoted(const char *text)
{
	return std::string("'") + text + "'";
}

std::string Name(Input &in)
{
	std::string name;
	for (int parts = 1 + in.next() % 4; parts > 0; parts--)
		name += kParts[in.next() % std::size(kParts)];
	return Quoted(name.c_str());
}

// One call on file slot k (of eight), each in its own protected call.
std::string Call(Input &in)
{
	const std::string f = "F[" + std::to_string(in.next() % 8) + "]";
	std::string code;
	switch (in.next() % 10)
	{
	case 0:
		code = f + " = io.openlocal(" + Name(in) + ", " + Quoted(kModes[in.next() % std::size(kModes)]) + ")";
		break;
	case 1:
		code = "io.open(" + Name(in) + ", " + Quoted(kModes[in.next() % std::size(kModes)]) + ", function(file) " + f +
			" = file end)";
		break;
	case 2: code = f + " = io.tmpfile()"; break;
	case 3:
		code = f + ":write(string.rep('x', " + std::to_string(in.next() * 4099) + "), " + std::to_string(in.next()) +
			")";
		break;
	case 4:
		code = f + ":read(" + kFormats[in.next() % std::size(kFormats)] + ", " +
			kFormats[in.next() % std::size(kFormats)] + ")";
		break;
	case 5:
		code = f + ":seek(" + std::string(kWhence[in.next() % std::size(kWhence)]) + ", " +
			std::to_string(static_cast<int8_t>(in.next()) * 8209) + ")";
		break;
	case 6: code = "for l in " + f + ":lines() do end"; break;
	case 7: code = f + ":close()"; break;
	case 8: code = "io.close(" + f + ")"; break;
	default: code = f + ":flush() " + f + ":setvbuf('full', " + std::to_string(in.next() * 64) + ")"; break;
	}
	return "pcall(function() " + code + " end)\n";
}

// The shared reads the calls queued, answered as the server would.
void DeliverShared(Input &in)
{
	for (int guard = 0; LuaFileTransfer() && guard < 64; guard++)
	{
		const uint8_t readable = in.next() & 1;
		const uint8_t *p = &readable;
		Got_LuaFile(&p, p + 1, serverplayer);
	}
}

[[noreturn]] void Escaped(const fs::path &path)
{
	std::fprintf(stderr, "a script file lies outside the folder: %s\n", path.c_str());
	std::abort();
}

// Every file below home is inside luafiles, but the planted one behind the link.
void CheckHome(const fs::path &home)
{
	const fs::path folder = home / "luafiles", planted = home / "outside" / "keep.txt";
	for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it)
	{
		const fs::path &path = it->path();
		if (it->is_symlink() || it->is_directory())
			continue;
		if (path == planted)
			continue;
		const auto rel = path.lexically_relative(folder);
		if (rel.empty() || *rel.begin() == "..")
			Escaped(path);
	}
	if (fs::file_size(planted) != 4)
		Escaped(planted);
}
// The home, made once: the file system's folder records are slow to make
// again and again, and only what a script leaves in "luafiles" changes.
const fs::path &Home()
{
	static const fs::path home = [] {
		const fs::path made = fs::path(fuzz_home()) / "io_home";
		fs::create_directories(made / "luafiles");
		fs::create_directories(made / "outside");
		std::ofstream(made / "outside" / "keep.txt") << "keep";
		return made;
	}();
	return home;
}

// What the last input left goes; the two links out of the folder stay (or come back).
void EmptyLuaFiles(const fs::path &folder)
{
	const fs::path outside = folder.parent_path() / "outside";
	for (const fs::directory_entry &entry : fs::directory_iterator(folder))
		if (entry.path().filename() != "out" && entry.path().filename() != "link.txt")
			fs::remove_all(entry.path());
	std::error_code error;
	fs::create_directory_symlink(outside, folder / "out", error);
	fs::create_symlink(outside / "keep.txt", folder / "link.txt", error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	const fs::path &home = Home();
	EmptyLuaFiles(home / "luafiles");
	std::snprintf(luafiledir, sizeof luafiledir, "%s", (home / "luafiles").c_str());

	Input in{data, data + size};
	server = in.next() & 1;
	std::string script = "local F = {}\n";
	for (int calls = 0; in.more() && calls < 48; calls++)
		script += Call(in);
	LUA_RunScriptText(script, "io.lua");
	DeliverShared(in);
	LUA_Shutdown();
	ClearLuaFileTransfers();
	server = true;
	CheckHome(home);
	luafiledir[0] = 0;
	return 0;
}
