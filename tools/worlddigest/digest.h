// The determinism digest: FNV-1a over the bytes of 32-bit words. Each word
// carries the name of its field and the record (object, player, sector,
// level) it belongs to, so that a run can be kept as a trace, the words of
// every tic. The tests' digest traces and the race simulator hash the world
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace yrvo::digest
{

inline constexpr uint64_t kDigestBasis = 0xcbf29ce484222325ull;

// One record of a frame: its kind, its place among the frame's records of
// that kind, and its first word.
struct TraceRecord
{
	std::string_view kind;
	int32_t index = 0;
	std::size_t first = 0;
};

// The words a digest hashed in one tic, each with its field name.
struct TraceFrame
{
	std::vector<TraceRecord> records;
	std::vector<std::string_view> fields;
	std::vector<uint32_t> values;
	// What keys a record from tic to tic (an object's address); none for the
	// records a kind and index name for good.
	std::vector<const void *> identities;
};

// A field's name and its word, from any integer or enumeration.
struct DigestField
{
	template <typename T>
	DigestField(const char *field, T word) : name(field), value(static_cast<uint32_t>(word))
	{
	}
	const char *name;
	uint32_t value;
};

class Digest
{
public:
	explicit Digest(uint64_t start = kDigestBasis, TraceFrame *keep = nullptr) : value(start), keep_(keep) {}

	uint64_t value;

	void Add(uint32_t word) { Add("word", word); }
	void Add(const char *field, uint32_t word)
	{
		for (int i = 0; i < 4; i++)
		{
			value ^= (word >> (8 * i)) & 0xFF;
			value *= 0x100000001b3ull;
		}
		if (keep_)
			Keep(field, word);
	}
	void Add(std::initializer_list<DigestField> fields)
	{
		for (const DigestField &field : fields)
			Add(field.name, field.value);
	}
	// A 64-bit word: its low half, then its high half, under one name.
	void Add64(const char *field, int64_t word)
	{
		Add(field, static_cast<uint32_t>(word));
		Add(field, static_cast<uint32_t>(static_cast<uint64_t>(word) >> 32));
	}
	// The words from here on belong to a new record. An object passes its
	// address as identity, which follows it from tic to tic.
	void Record(const char *kind, int32_t index = 0, const void *identity = nullptr)
	{
		if (keep_)
			KeepRecord(kind, index, identity);
	}

private:
	void Keep(const char *field, uint32_t word)
	{
		if (keep_->records.empty())
			KeepRecord("level", 0, nullptr);
		keep_->fields.push_back(field);
		keep_->values.push_back(word);
	}
	void KeepRecord(const char *kind, int32_t index, const void *identity)
	{
		keep_->records.push_back({kind, index, keep_->values.size()});
		keep_->identities.push_back(identity);
	}
	TraceFrame *keep_;
};

} // namespace yrvo::digest
