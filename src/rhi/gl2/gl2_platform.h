// The game's window under the OpenGL 2 render-hardware interface, the one
// device made on it, and the reader of the shader lists in the base shaders
// archive.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rhi/gl2/gl2_rhi.h"

struct SDL_Window;

namespace yrvo::rhi
{

class WindowGl2Platform final : public Gl2Platform
{
public:
	// The window stays the platform layer's.
	explicit WindowGl2Platform(SDL_Window *window) : window_(window) {}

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

// Makes the one device on the window's current OpenGL context when there is
// none, under the next generation (sys::g_current_rhi); throws when the device
// does not start, leaving none.
void make_window_device(SDL_Window *window, Gl2Rhi::LoadFunc load);
// The device went with its window's video system: none is current.
void reset_window_device();

} // namespace yrvo::rhi
