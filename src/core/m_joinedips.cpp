/*
 * Keeps a three-entry, newest-first list of joined servers in joinedIPlist and stores it as text
 * lines in the home folder. Adding an entry changes memory only; M_SaveJoinedIPs writes the list
 * out, and M_LoadJoinedIPs reads lines back into entries from the top. An empty address marks a
 * free entry throughout.
 */
#include "core/m_joinedips.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/console_hooks.h"
#include "core/host_hooks.h"

joinedip_t joinedIPlist[NUMLOGIP];

static const char *const JOINEDIPS_FILE = "quelsavedips.txt";

namespace
{
std::string list_path()
{
	return std::string(host_hooks.home()) + "/" + JOINEDIPS_FILE;
}

// Cuts text to 254 bytes so that the terminator always fits.
void copy_field(char (&field)[MAXSTRINGLENGTH], const char *text, size_t length)
{
	length = std::min(length, MAXSTRINGLENGTH - 1);
	std::memcpy(field, text, length);
	field[length] = '\0';
}

void set_entry(joinedip_t &entry, const char *address, const char *name)
{
	copy_field(entry.address, address, std::strlen(address));
	copy_field(entry.name, name, std::strlen(name));
}

// One line "address;name"; text after a second semicolon is dropped.
void parse_line(joinedip_t &entry, const char *line)
{
	while (*line == ';')
		line++;
	size_t address_length = std::strcspn(line, ";");
	if (line[address_length] != ';')
	{
		// No name: the address ends at the line end, which is not part of it.
		copy_field(entry.address, line, std::strcspn(line, "\r\n"));
		entry.name[0] = '\0';
		return;
	}
	copy_field(entry.address, line, address_length);
	const char *name = line + address_length + 1;
	copy_field(entry.name, name, std::strcspn(name, ";\r\n"));
}
} // namespace

void M_ClearJoinedIPs()
{
	std::memset(joinedIPlist, 0, sizeof joinedIPlist);
}

void M_AddToJoinedIPs(const char *address, const char *name)
{
	// With A, B, C stored, adding D gives D, A, B, while adding B gives B, A, C; adding A again
	// shifts nothing and only refreshes its name.
	if (std::strcmp(address, joinedIPlist[0].address))
	{
		if (std::strcmp(address, joinedIPlist[1].address))
			joinedIPlist[2] = joinedIPlist[1];
		joinedIPlist[1] = joinedIPlist[0];
	}
	core_console_hooks.print("Adding %s (%s) to list of manually joined IPs\n", name, address);
	set_entry(joinedIPlist[0], address, name);
}

void M_SaveJoinedIPs()
{
	// An empty list leaves an earlier file as it is.
	if (!joinedIPlist[0].address[0])
		return;
	std::string path = list_path();
	std::string temporary = path + ".tmp";
	std::FILE *f = std::fopen(temporary.c_str(), "w");
	bool ok = f != nullptr;
	for (size_t i = 0; ok && i < NUMLOGIP; i++)
		if (joinedIPlist[i].address[0])
			ok = std::fprintf(f, "%s%s%s\n", joinedIPlist[i].address, ";", joinedIPlist[i].name) > 0;
	// The close comes first in the condition so that it runs even after a failed write.
	if (f)
		ok = std::fclose(f) == 0 && ok;
	if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
	{
		std::remove(temporary.c_str());
		core_console_hooks.alert(ALERT_WARNING, "Could not save recent IP list into %s\n", JOINEDIPS_FILE);
	}
}

void M_LoadJoinedIPs()
{
	std::FILE *f = std::fopen(list_path().c_str(), "r");
	if (!f)
		return;
	// The longest saved line takes 254 + 1 + 254 + 1 = 510 bytes, plus a terminator.
	char line[512];
	for (size_t i = 0; i < NUMLOGIP && std::fgets(line, sizeof line, f); i++)
	{
		if (!line[0] || line[0] == '\n')
			break;
		parse_line(joinedIPlist[i], line);
	}
	std::fclose(f);
}
