// The SDL window under the OpenGL 2 render-hardware interface, and the reader
// of the shader lists in the base shaders archive.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rhi/gl2/gl2_rhi.h"

struct SDL_Window;

namespace yrvo::rhi
{

class SdlGl2Platform final : public Gl2Platform
{
public:
	// The window stays the platform layer's.
	explicit SdlGl2Platform(SDL_Window *window) : window_(window) {}

	void present() override;
	std::pair<std::vector<std::string>, std::vector<std::string>> find_shader_sources(PipelineProgram program) override;
	Rect get_default_framebuffer_dimensions() override;

private:
	SDL_Window *window_;
};

// The entries of a shader list: one lump name a line; empty lines and lines
// starting with '#' skipped, one carriage return at a line's end dropped.
std::vector<std::string> parse_glsllist(std::string_view text);

// The source texts a shader list names, read from the base archive whose file
// name holds "shaders.pk3" (never an add-on). Throws when the archive, the
// list or one of its sources can't be found.
std::vector<std::string> get_sources_from_glsllist_lump(const std::string &list_name);

} // namespace yrvo::rhi
