// The error a module read raises: the module is refused, with the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace yrvo::acs::vm
{

class ReadError : public std::runtime_error
{
public:
	explicit ReadError(const std::string &what) : std::runtime_error(what) {}
};

} // namespace yrvo::acs::vm
