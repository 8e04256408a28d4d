// The environment's string table: every text a module or the game passes is
// interned once; its index is its number, given in the order texts are first
// entered, so the same inputs number the same texts on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace yrvo::acs::vm
{

inline constexpr uint32_t kNoString = 0xFFFFFFFFu;

class StringTable
{
public:
	StringTable();
	StringTable(const StringTable &) = delete;
	StringTable &operator=(const StringTable &) = delete;

	// The index of the text, entered when new.
	uint32_t intern(std::string_view text);
	// The index of the text, or kNoString when it was never entered.
	uint32_t find(std::string_view text) const;
	bool contains(uint32_t index) const { return index < entries_.size(); }
	// The text of an index (empty past the end: check contains).
	std::string_view text(uint32_t index) const
	{
		return index < entries_.size() ? std::string_view(entries_[index].data, entries_[index].length)
									   : std::string_view();
	}
	std::size_t size() const { return entries_.size(); }
	void reserve(std::size_t count);
	// Forgets every text.
	void clear();

	static uint32_t hash(std::string_view text);

private:
	struct Entry
	{
		const char *data;
		uint32_t length;
		uint32_t hash;
	};
	const char *store(std::string_view text);
	void grow();

	std::vector<Entry> entries_;
	std::vector<uint32_t> slots_; // open addressing: entry index + 1, 0 for empty
	std::vector<std::unique_ptr<char[]>> blocks_;
	std::size_t block_used_ = 0, block_size_ = 0;
};

} // namespace yrvo::acs::vm
