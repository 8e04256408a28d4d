// Stand-in markers: every "Stand-in" comment under src/ names its owner, the
// work that will replace it, as "Stand-in (owner): …" (or "Stand-ins (owner):
// …"), with an owner from the list in standin_owners.txt beside this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The owners the list names: each `owner` before the colon of its
// "`owner`: …" lines ("#" starts a comment line).
std::set<std::string> ListedOwners(const fs::path &list)
{
	std::ifstream in(list);
	std::set<std::string> owners;
	static const std::regex owner("`([^`]+)`");
	for (std::string line; std::getline(in, line);)
	{
		if (!line.starts_with("`"))
			continue;
		const std::string names = line.substr(0, line.find(": "));
		for (std::sregex_iterator it(names.begin(), names.end(), owner), end; it != end; ++it)
			owners.insert((*it)[1].str());
	}
	return owners;
}

// What is wrong with the markers of one line: "" when every "Stand-in" on it
// is in the owner form with a known owner.
std::string MarkerFault(const std::string &line, const std::set<std::string> &owners)
{
	static const std::regex form(R"(^Stand-ins? \(([^)]+)\): \S)");
	for (size_t at = line.find("Stand-in"); at != std::string::npos; at = line.find("Stand-in", at + 1))
	{
		std::smatch match;
		const std::string rest = line.substr(at);
		if (!std::regex_search(rest, match, form))
			return "not in the form \"Stand-in (owner): ...\"";
		if (!owners.contains(match[1].str()))
			return "owner \"" + match[1].str() + "\" is not in the owners' list";
	}
	return "";
}

bool IsSource(const fs::path &path)
{
	static const std::set<std::string> extensions = {".h", ".hpp", ".c", ".cpp", ".inl"};
	return extensions.contains(path.extension().string());
}

TEST(StandInMarkers, TheListNamesTheOwners)
{
	const std::set<std::string> owners = ListedOwners(YRVO_STANDIN_OWNERS);
	EXPECT_GE(owners.size(), 10u) << "no owners found in " << YRVO_STANDIN_OWNERS;
	for (const char *owner : {"netplay", "audio", "menus", "scripts", "legacy renderer", "game flow"})
		EXPECT_TRUE(owners.contains(owner)) << owner;
}

TEST(StandInMarkers, TheCheckTellsTheFormAndTheOwner)
{
	const std::set<std::string> owners = {"audio", "legacy renderer"};
	struct Case
	{
		const char *line;
		bool good;
	} cases[] = {
		{"// Stand-in (audio): notes the call; the mixer plays it.", true},
		{"\t// Stand-ins (legacy renderer): each notes its call.", true},
		{"x = 0; // Stand-in (audio): stays 0; the mixer sets it.", true},
		{"// No marker here.", true},
		{"// Stand-in: the real one plays the sound.", false},
		{"// Stand-in (sound): notes the call.", false},
		{"// Stand-in (Audio): notes the call.", false},
		{"// Stand-in (audio) notes the call.", false},
		{"// Stand-in (audio):", false},
		{"// Stand-in records: the answers tests set.", false},
		{"// Stand-in (audio): fine. Stand-in: a second marker without owner.", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(MarkerFault(c.line, owners).empty(), c.good) << c.line;
}

TEST(StandInMarkers, EveryMarkerNamesAListedOwner)
{
	const std::set<std::string> owners = ListedOwners(YRVO_STANDIN_OWNERS);
	ASSERT_FALSE(owners.empty());
	std::vector<std::string> faults;
	size_t markers = 0;
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(YRVO_SOURCE_DIR))
	{
		if (!entry.is_regular_file() || !IsSource(entry.path()))
			continue;
		std::ifstream in(entry.path());
		int number = 0;
		for (std::string line; std::getline(in, line);)
		{
			number++;
			if (line.find("Stand-in") == std::string::npos)
				continue;
			markers++;
			if (const std::string fault = MarkerFault(line, owners); !fault.empty())
				faults.push_back(
					fs::relative(entry.path(), YRVO_SOURCE_DIR).string() + ":" + std::to_string(number) + ": " + fault);
		}
	}
	EXPECT_GT(markers, 0u) << "no marker found under " << YRVO_SOURCE_DIR;
	for (const std::string &fault : faults)
		ADD_FAILURE() << fault;
}
} // namespace
