// One shader stage's text: a version line, a block of defines and the source
// texts, handed to the shader compiler as an array of strings.
#pragma once

#include <string>
#include <vector>

namespace yrvo::rhi
{

class ShaderLoadContext
{
public:
	ShaderLoadContext() = default;

	// The version line becomes "#version VERSION".
	void set_version(const std::string &version);
	// Appends "#define NAME" to the define block.
	void define(const std::string &name);
	void add_source(const std::string &source);
	void add_source(std::string &&source);

	// The version line, the define block (empty when nothing was defined),
	// then each source. Valid while the context lives unchanged.
	std::vector<const char *> get_sources_array() const;

private:
	std::string version_;
	std::string defines_;
	std::vector<std::string> sources_;
};

} // namespace yrvo::rhi
