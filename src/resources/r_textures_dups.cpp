/*
 * Finds textures that share a name on a background thread, and holds headed warnings back until
 * they can be printed. R_CheckTextureDuplicates starts the scan, which fills g_dups without a
 * lock, so printing and clearing join the thread before they touch it. Each started scan needs one
 * of those two calls before the next start, since assigning over a joinable std::thread terminates
 * the program.
 */
#include "resources/r_textures_dups.h"

#include <cstring>
#include <map>
#include <strings.h>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

namespace
{

std::map<std::string, std::vector<std::string>> g_warnings;
// The lists borrow their textures, so print or clear them before the table is freed.
std::unordered_map<std::string, std::vector<const texture_t *>> g_dups;
std::thread g_dups_thread;

std::string UpperName(const texture_t *texture)
{
	std::string key;
	// A name that uses all 8 bytes has no NUL, hence the bound.
	for (int i = 0; i < 8 && texture->name[i]; i++)
	{
		const char c = texture->name[i];
		key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
	}
	return key;
}

void Scan(int32_t start, int32_t end)
{
	for (int32_t i = start; i < end; i++)
	{
		const texture_t *texture = textures[i];
		const std::string key = UpperName(texture);
		// An earlier match already listed this one: with equal names at 0, 2 and 3, number 0
		// collects all three and 2 and 3 stop here.
		if (g_dups.count(key))
			continue;
		std::vector<const texture_t *> found;
		for (int32_t j = i + 1; j < end; j++)
			if (textures[j]->hash == texture->hash && std::strncmp(textures[j]->name, texture->name, 8) == 0)
				found.push_back(textures[j]);
		if (found.empty())
			continue;
		std::vector<const texture_t *> &list = g_dups[key];
		list.push_back(texture);
		list.insert(list.end(), found.begin(), found.end());
	}
}

std::string Origin(const texture_t *texture)
{
	if (texture->kind != TEXTUREKIND_SINGLEPATCH)
		return "TEXTURES";
	const texturepatch_t &patch = texture->patches[0];
	const std::string &path = wadfiles[patch.wad]->filename;
	const std::size_t slash = path.find_last_of("/\\");
	return "'" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "/" +
		wadfiles[patch.wad]->lumps[patch.lump].fullname + "'";
}

} // namespace

void R_InsertTextureWarning(const std::string &heading, const std::string &line)
{
	g_warnings[heading].push_back(line);
}

void R_PrintTextureWarnings()
{
	// While a scan is unjoined the warnings stay queued; R_PrintTextureDuplicates prints them
	// after its join.
	if (g_dups_thread.joinable())
		return;
	for (const auto &[heading, lines] : g_warnings)
	{
		CONS_Alert(ALERT_WARNING, "\n%s", heading.c_str());
		for (const std::string &line : lines)
			CONS_Printf("%s\n", line.c_str());
	}
	g_warnings.clear();
}

void R_CheckTextureDuplicates(int32_t start, int32_t end)
{
	try
	{
		g_dups_thread = std::thread(Scan, start, end);
	}
	catch (const std::system_error &)
	{
		I_Error("thread constructor failed");
	}
}

void R_ClearTextureDuplicates()
{
	if (g_dups_thread.joinable())
		g_dups_thread.join();
	g_dups_thread = std::thread();
	g_dups.clear();
	g_warnings.clear();
}

void R_PrintTextureDuplicates()
{
	if (g_dups_thread.joinable())
		g_dups_thread.join();
	for (const auto &[key, list] : g_dups)
		for (const texture_t *texture : list)
			CONS_Printf("\x82WARNING:\x80 duplicate texture '%.8s' (%s)\n", texture->name, Origin(texture).c_str());
	g_dups.clear();
	R_PrintTextureWarnings();
}
