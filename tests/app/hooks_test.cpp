// The one installer leaves every hook table total, and the check names the
// first field that is neither installed nor listed as intentionally empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/d_hooks.h"
#include "console/con_hooks.h"
#include "core/platform_hooks.h"
#include "hwr2/screen_capture.h"
#include "kart/k_zuda_items.h"
#include "playsim/p_user_round.h"
#include "support/test_world.h"

namespace unity_app_hooks_test
{

namespace
{
TEST(HookInstallation, EveryTableIsTotalAfterInstallingAndAfterTheEngineReset)
{
	D_InstallHooks();
	D_CheckHookInstallation();
	yrvo::test::ResetEngine();
	D_CheckHookInstallation();
}

TEST(HookInstallation, EveryIntentionallyEmptyFieldNamesTheModuleThatWillFillIt)
{
	for (const emptyhook_t *empty = d_emptyhooks; empty->table; empty++)
	{
		SCOPED_TRACE(std::string(empty->table) + "." + empty->field);
		ASSERT_NE(empty->owner, nullptr);
		EXPECT_GT(std::strlen(empty->owner), 0u);
	}
}

// Each case clears one field in a child process and expects the check to stop there.
TEST(HookInstallationDeathTest, AnUnsetFieldIsFatalAndNamed)
{
	struct Case
	{
		void (*clear)();
		const char *named;
	};
	const Case cases[] = {
		{[] { con_hooks.find_file = nullptr; }, "con_hooks\\.find_file"},
		{[] { platform_hooks.start_frame_timer = nullptr; }, "platform_hooks\\.start_frame_timer"},
		{[] { yrvo::hwr2::capture_hooks.save_frame = nullptr; }, "capture_hooks\\.save_frame"},
		{[] { zuda_item_hooks.types[3] = 0; }, "zuda_item_hooks\\.types"},
		{[] { round_hooks.vars.mapreset = nullptr; }, "round_hooks\\.vars"},
	};
	D_InstallHooks();
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.named);
		EXPECT_DEATH(
			{
				c.clear();
				D_CheckHookInstallation();
			},
			std::string("Hook ") + c.named + " is not installed");
	}
}
} // namespace

namespace
{
// The fields of every hook table as its header declares them: each
// "extern TYPE NAME;" whose type names hooks, with the members of "struct TYPE".
std::string WithoutComments(const std::string &text)
{
	return std::regex_replace(text, std::regex("//[^\n]*"), "");
}

std::string StructBody(const std::string &text, const std::string &type)
{
	const std::size_t start = text.find("struct " + type + "\n{");
	if (start == std::string::npos)
		return {};
	std::size_t at = text.find('{', start) + 1;
	const std::size_t from = at;
	for (int depth = 1; depth > 0 && at < text.size(); at++)
		depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
	return text.substr(from, at - 1 - from);
}

// A member's name: the one in "(*name)", else the last word before any "[...]" or "= ...".
std::string MemberName(std::string declaration)
{
	std::smatch match;
	if (std::regex_search(declaration, match, std::regex(R"(\(\s*\*\s*(\w+)\s*\))")))
		return match[1];
	declaration = std::regex_replace(declaration, std::regex(R"((=|\{)[\s\S]*$)"), "");
	if (std::regex_search(declaration, match, std::regex(R"((\w+)\s*(\[[^\]]*\])?\s*$)")))
		return match[1];
	return {};
}

std::vector<std::pair<std::string, std::string>> DeclaredHookFields()
{
	std::vector<std::pair<std::string, std::string>> fields;
	const std::regex table(R"(^extern\s+(\w*hooks\w*_t)\s+(\w+);)", std::regex::multiline);
	std::vector<std::filesystem::path> headers;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(YRVO_SOURCE_ROOT "/src"))
		if (entry.path().extension() == ".h")
			headers.push_back(entry.path());
	std::sort(headers.begin(), headers.end());
	for (const auto &header : headers)
	{
		std::ifstream in(header);
		const std::string text = WithoutComments({std::istreambuf_iterator<char>(in), {}});
		for (std::sregex_iterator it(text.begin(), text.end(), table), end; it != end; ++it)
		{
			std::stringstream body(StructBody(text, (*it)[1]));
			for (std::string declaration; std::getline(body, declaration, ';');)
				if (const std::string name = MemberName(declaration); !name.empty())
					fields.emplace_back((*it)[2], name);
		}
	}
	return fields;
}

TEST(HookInstallation, TheCheckWalksEveryFieldEveryTableHeaderDeclares)
{
	auto declared = DeclaredHookFields();
	auto walked = D_HookFields();
	ASSERT_GT(declared.size(), 400u) << "the headers' tables were not found";
	// Tables in name order, fields in declaration order within each.
	const auto by_table = [](const auto &a, const auto &b) { return a.first < b.first; };
	std::stable_sort(declared.begin(), declared.end(), by_table);
	std::stable_sort(walked.begin(), walked.end(), by_table);
	EXPECT_EQ(walked, declared);
}
} // namespace

} // namespace unity_app_hooks_test
