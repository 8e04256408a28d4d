/*
 * Keeps one copy of each distinct text in character blocks and finds it again through an
 * open-addressed hash table. intern probes for the text and, when it is new, copies it with store,
 * appends an entry and writes index + 1 into the free slot where the probe stopped. A block stays
 * in place until clear, so the entries' pointers hold while the vectors grow.
 */
#include "acs/vm/strings.h"

#include <cstring>

namespace yrvo::acs::vm
{

namespace
{
constexpr std::size_t kBlockSize = 16384;
} // namespace

StringTable::StringTable() : slots_(64, 0) {}

uint32_t StringTable::hash(std::string_view text)
{
	// FNV-1a, 32 bits.
	uint32_t h = 2166136261u;
	for (const char c : text)
		h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
	return h;
}

uint32_t StringTable::find(std::string_view text) const
{
	const uint32_t h = hash(text);
	const std::size_t mask = slots_.size() - 1;
	// The probe ends because at least half the slots are kept empty; masking works as the modulo
	// since the slot count is a power of two.
	for (std::size_t at = h & mask;; at = (at + 1) & mask)
	{
		const uint32_t slot = slots_[at];
		if (slot == 0)
			return kNoString;
		const Entry &e = entries_[slot - 1];
		if (e.hash == h && e.length == text.size() && std::memcmp(e.data, text.data(), text.size()) == 0)
			return slot - 1;
	}
}

uint32_t StringTable::intern(std::string_view text)
{
	const uint32_t h = hash(text);
	std::size_t mask = slots_.size() - 1;
	std::size_t at = h & mask;
	for (;; at = (at + 1) & mask)
	{
		const uint32_t slot = slots_[at];
		if (slot == 0)
			break;
		const Entry &e = entries_[slot - 1];
		if (e.hash == h && e.length == text.size() && std::memcmp(e.data, text.data(), text.size()) == 0)
			return slot - 1;
	}
	const uint32_t index = static_cast<uint32_t>(entries_.size());
	entries_.push_back({store(text), static_cast<uint32_t>(text.size()), h});
	slots_[at] = index + 1;
	// Growing waits until the new entry is in, since grow places every entry anew: the 33rd text
	// turns 64 slots into 128.
	if (entries_.size() * 2 > slots_.size())
		grow();
	return index;
}

const char *StringTable::store(std::string_view text)
{
	if (text.empty())
		return "";
	if (text.size() > block_size_ - block_used_)
	{
		block_size_ = text.size() > kBlockSize ? text.size() : kBlockSize;
		blocks_.push_back(std::make_unique<char[]>(block_size_));
		block_used_ = 0;
	}
	char *at = blocks_.back().get() + block_used_;
	std::memcpy(at, text.data(), text.size());
	block_used_ += text.size();
	return at;
}

void StringTable::grow()
{
	slots_.assign(slots_.size() * 2, 0);
	const std::size_t mask = slots_.size() - 1;
	for (uint32_t i = 0; i < entries_.size(); i++)
	{
		std::size_t at = entries_[i].hash & mask;
		while (slots_[at] != 0)
			at = (at + 1) & mask;
		slots_[at] = i + 1;
	}
}

void StringTable::reserve(std::size_t count)
{
	entries_.reserve(count);
	std::size_t want = slots_.size();
	while (want < count * 2 + 2)
		want *= 2;
	if (want != slots_.size())
	{
		// Half the wanted size, because grow doubles it: for 100 texts want is 256, so 128 is set
		// here.
		slots_.assign(want / 2, 0);
		grow();
	}
}

void StringTable::clear()
{
	entries_.clear();
	slots_.assign(64, 0);
	blocks_.clear();
	block_used_ = block_size_ = 0;
}

} // namespace yrvo::acs::vm
