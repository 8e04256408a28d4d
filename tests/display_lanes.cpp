// The display tests' X display, when CTest hands each test one of several:
// tools/test.sh starts them and lists them in a resource file as "x<number>",
// and CTest tells the test which one it holds in its environment
// ("id:x99,slots:1"). Set before any test opens a window or starts the program,
// which inherits it.
#include <cstdlib>
#include <string>

namespace unity_display_lanes
{
namespace
{
// The display named by CTest's resource variable, or "" when it names none.
std::string DisplayOfResource(const char *resource)
{
	const std::string text = resource ? resource : "";
	const std::string prefix = "id:x";
	if (text.rfind(prefix, 0) != 0)
		return "";
	const std::string number = text.substr(prefix.size(), text.find(',') - prefix.size());
	if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
		return "";
	return ":" + number;
}

[[maybe_unused]] const bool display_taken = [] {
	const std::string display = DisplayOfResource(std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS"));
	return !display.empty() && setenv("DISPLAY", display.c_str(), 1) == 0;
}();
} // namespace
} // namespace unity_display_lanes
