/*
 * Reads shader sources from the base shaders archive and owns the one device that draws to the
 * game window. A program name becomes two list lump names, each list is split into entries, and
 * each entry is read as one source text, kept in list order for the device to compile. The device,
 * its generation counter and the current handle are shared state: making a device fills all three,
 * while a reset clears the device and handle but leaves the counter where it was.
 */
#include "rhi/gl2/gl2_platform.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

#include "console/console.h"
#include "core/stamp_counter.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"

namespace yrvo::rhi
{

namespace
{

// What a name lookup gives when the archive has no such lump; the lookups below test for it before
// using the number.
constexpr uint16_t kLumpNotFound = MAX_LUMPS_PER_FILE;

std::unique_ptr<Rhi> g_rhi;
StampCounter<uint32_t> g_rhi_generation;

// Add-on archives are not searched: add-ons can't replace these shaders.
uint16_t ShadersArchive()
{
	// The first match wins and empty slots are passed over; mainwads is itself included in the
	// search.
	for (uint32_t wad = 0; wad <= mainwads && wad < numwadfiles; wad++)
		if (wadfiles[wad] && wadfiles[wad]->filename.find("shaders.pk3") != std::string::npos)
			return static_cast<uint16_t>(wad);
	throw std::runtime_error("Unable to identify the shaders.pk3 wadnum");
}

std::string LumpText(uint16_t wad, uint16_t lump)
{
	std::string text(W_LumpLengthPwad(wad, lump), '\0');
	if (!text.empty())
		W_ReadLumpPwad(wad, lump, text.data());
	return text;
}

} // namespace

void WindowGl2Platform::present()
{
	I_SwapWindow(window_);
}

Rect WindowGl2Platform::get_default_framebuffer_dimensions()
{
	int width = 0, height = 0;
	I_GetDrawableSize(window_, &width, &height);
	return {0, 0, width, height};
}

std::pair<std::vector<std::string>, std::vector<std::string>> WindowGl2Platform::find_shader_sources(
	PipelineProgram program)
{
	const char *name = program_name(program);
	std::vector<std::string> vertex = get_sources_from_glsllist_lump(fmt::format("rhi_glsllist_{}_vertex", name));
	std::vector<std::string> fragment = get_sources_from_glsllist_lump(fmt::format("rhi_glsllist_{}_fragment", name));
	return {std::move(vertex), std::move(fragment)};
}

std::vector<std::string> parse_glsllist(std::string_view text)
{
	std::vector<std::string> entries;
	while (!text.empty())
	{
		// A last line without a newline gives npos: substr then takes all that is left, and text
		// must be emptied by hand, since npos + 1 wraps to 0 and the loop would never end.
		// "a\n#b\nc" gives "a" and "c".
		const std::size_t end = text.find('\n');
		std::string_view line = text.substr(0, end);
		text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
		if (line.empty() || line.front() == '#')
			continue;
		if (line.back() == '\r')
			line.remove_suffix(1);
		entries.emplace_back(line);
	}
	return entries;
}

std::vector<std::string> get_sources_from_glsllist_lump(const std::string &list_name)
{
	const uint16_t wad = ShadersArchive();
	const uint16_t list = W_CheckNumForLongNamePwad(list_name.c_str(), wad, 0);
	if (list == kLumpNotFound)
		throw std::runtime_error(fmt::format("Unable to find glsllist lump {}", list_name));
	std::vector<std::string> sources;
	for (const std::string &entry : parse_glsllist(LumpText(wad, list)))
	{
		const uint16_t lump = W_CheckNumForLongNamePwad(entry.c_str(), wad, 0);
		if (lump == kLumpNotFound)
		{
			// The message names the list only: name the missing entry first.
			CONS_Printf("Shader list %s names a missing source lump \"%s\"\n", list_name.c_str(), entry.c_str());
			throw std::runtime_error(fmt::format("Unable to find glsl source lump lump {}", list_name));
		}
		sources.push_back(LumpText(wad, lump));
	}
	return sources;
}

void make_window_device(SDL_Window *window, Gl2Rhi::LoadFunc load)
{
	if (g_rhi)
		return;
	// If the constructor throws, g_rhi stays null and neither the generation nor the current
	// handle has changed.
	g_rhi = std::make_unique<Gl2Rhi>(std::make_unique<WindowGl2Platform>(window), load);
	g_rhi_generation.next();
	sys::g_current_rhi = {0, g_rhi_generation};
}

void reset_window_device()
{
	g_rhi.reset();
	sys::g_current_rhi = {};
}

} // namespace yrvo::rhi

namespace yrvo::sys
{
rhi::Handle<rhi::Rhi> g_current_rhi;

// The handle is ignored: the result is the one device, or null when there is none.
rhi::Rhi *get_rhi(rhi::Handle<rhi::Rhi>)
{
	return rhi::g_rhi.get();
}
} // namespace yrvo::sys
