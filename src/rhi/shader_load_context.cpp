/*
 * Keeps shader text in owned strings: a new version replaces the old one while defines and sources
 * accumulate in call order, and the pointer array is put together on request, so the setters can
 * run in any order beforehand.
 */
#include "rhi/shader_load_context.h"

#include <fmt/format.h>

namespace yrvo::rhi
{

void ShaderLoadContext::set_version(const std::string &version)
{
	version_ = fmt::format("#version {}\n", version);
}

void ShaderLoadContext::define(const std::string &name)
{
	defines_ += fmt::format("#define {}\n", name);
}

void ShaderLoadContext::add_source(const std::string &source)
{
	sources_.push_back(source);
}

void ShaderLoadContext::add_source(std::string &&source)
{
	sources_.push_back(std::move(source));
}

std::vector<const char *> ShaderLoadContext::get_sources_array() const
{
	std::vector<const char *> array{version_.c_str(), defines_.c_str()};
	for (const std::string &source : sources_)
		array.push_back(source.c_str());
	return array;
}

} // namespace yrvo::rhi
