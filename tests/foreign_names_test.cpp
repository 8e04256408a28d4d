// The project names no other game or game engine anywhere in its tree, not even
// as a sample of wrong input. The words are kept here only as the first 16 hex
// digits of their SHA-256, so this file does not name them either.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace unity_foreign_names_test
{

namespace
{

namespace fs = std::filesystem;

const std::set<std::string> kForbiddenDigests = {
	"2b0727227f44ec04",
	"a7cdbdf89457e384",
	"7da6940c6ef99d18",
	"bfd225f5fe24d2a7",
	"24c19c45f894fcad",
	"d30179c7d3f1e346",
	"c8ae7bb37b941715",
	"30fe4cbec4529dec",
	"5bf4c8bec1337161",
	"a3f0ffeb46be7f95",
	"70653ab7c42e96a6",
	"885f94e35ab18d9d",
	"fc34ef7685d41101",
	"c554923629c5de3c",
	"89d47c1440229f0a",
};

std::string DigestPrefix(const std::string &word)
{
	std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
	unsigned int size = 0;
	EVP_Digest(word.data(), word.size(), digest.data(), &size, EVP_sha256(), nullptr);
	static const char hex[] = "0123456789abcdef";
	std::string out;
	for (int i = 0; i < 8; i++)
	{
		out += hex[digest[i] >> 4];
		out += hex[digest[i] & 15];
	}
	return out;
}

// Every lower-case word of letters and digits in a text file; binary files give none.
void CollectWords(const fs::path &path, std::set<std::string> &words)
{
	std::ifstream in(path, std::ios::binary);
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (text.find('\0') != std::string::npos)
		return;
	std::string word;
	for (const char c : text + ' ')
	{
		if (std::isalnum(static_cast<unsigned char>(c)))
			word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		else if (!word.empty())
		{
			words.insert(word);
			word.clear();
		}
	}
}

std::set<std::string> ForbiddenWordsUnder(const fs::path &root)
{
	std::set<std::string> words;
	for (const char *top : {"src", "tests", "bench", "fuzz", "tools", "data", "docs", ".ci"})
	{
		if (!fs::exists(root / top))
			continue;
		for (const auto &entry : fs::recursive_directory_iterator(root / top))
			if (entry.is_regular_file())
				CollectWords(entry.path(), words);
	}
	for (const char *file : {"README.md", "CMakeLists.txt"})
		CollectWords(root / file, words);
	std::set<std::string> found;
	for (const std::string &word : words)
		if (kForbiddenDigests.count(DigestPrefix(word)))
			found.insert(word);
	return found;
}

TEST(ForeignNames, DigestOfAKnownWordMatchesTheListFormat)
{
	// SHA-256("abc") begins ba7816bf8f01cfea.
	EXPECT_EQ(DigestPrefix("abc"), "ba7816bf8f01cfea");
}

TEST(ForeignNames, NoOtherGameIsNamedInTheTree)
{
	const std::set<std::string> found = ForbiddenWordsUnder(YRVO_SOURCE_ROOT);
	std::string list;
	for (const std::string &word : found)
		list += word + " ";
	EXPECT_TRUE(found.empty()) << "words naming another game or engine: " << list;
}

} // namespace

} // namespace unity_foreign_names_test
