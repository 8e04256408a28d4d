// The determinism digests and their per-tic traces.
//
// A digest is FNV-1a over the bytes of 32-bit words. Each word carries the
// name of its field and the record (object, player, sector, level) it belongs
// to, so a run can be kept as a trace: the words of every tic. A digest test
// hashes its world after every tic into a DigestTrace, which checks the run
// tic by tic against the trace stored beside the test
// (tests/<folder>/digests/<name>.trace). When the digest moves, the failure
// names the first tic, record and field that differ, with the stored and the
// new value. YRVO_RECORD_DIGESTS=1 writes the traces anew and prints the
// digests to put in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "worlddigest/digest.h"

namespace yrvo::test
{

using yrvo::digest::Digest;
using yrvo::digest::DigestField;
using yrvo::digest::kDigestBasis;
using yrvo::digest::TraceFrame;
using yrvo::digest::TraceRecord;

// Where the run first differs from the stored trace: the first frame whose
// hash differs, and the first word that differs in the first stored frame
// from there on (the same frame unless the trace keeps only every few).
struct TraceDifference
{
	std::size_t frame = 0;               // 0 is the frame after the first tic
	std::size_t frames = 0;              // in the stored trace
	std::optional<std::size_t> compared; // the stored frame the words were compared in
	bool end = false;                    // that frame is the end state, after the last tic
	std::string record;                  // "object 12 (type 4 at 100.0, 32.5, 0.0)"
	std::string field;                   // empty when one frame ends before the other
	std::optional<uint32_t> stored, now;
	std::string Describe() const;
};

class DigestTrace
{
public:
	using Writer = std::function<void(Digest &)>;
	enum class Chain
	{
		kEndState, // the digest hashes the end state once more; each tic hashes afresh
		kEveryTic, // the digest runs through every tic's words
	};

	// The trace of the current test (Suite.Test), or of the given name, in
	// tests/<the test's folder>/digests/. YRVO_RECORD_DIGESTS=1 records.
	explicit DigestTrace(Chain chain = Chain::kEndState, std::string name = {});
	// A trace at the given path, recorded or checked as asked.
	DigestTrace(std::filesystem::path path, bool record, Chain chain = Chain::kEndState);
	~DigestTrace();
	DigestTrace(const DigestTrace &) = delete;
	DigestTrace &operator=(const DigestTrace &) = delete;

	// The world after one more tic.
	void Tic(const Writer &write);
	// The run's digest: the end state written once more (kEndState), or the
	// words of every tic (kEveryTic). Fails the test, naming the first
	// difference, when it is not the recorded one or the stored trace no
	// longer matches the run; writes the trace when recording.
	uint64_t Finish(const Writer &write, uint64_t recorded);
	uint64_t Finish(uint64_t recorded) { return Check(recorded); }
	// Finish in two steps: the end state written once more, then the check.
	void End(const Writer &write);
	uint64_t Check(uint64_t recorded);
	uint64_t digest() const { return hashes_.empty() ? kDigestBasis : hashes_.back(); }
	// How many deflated bytes of words recording may keep (by default 96 KiB).
	void KeepWithin(std::size_t bytes) { budget_ = bytes; }

	// The first difference from the stored trace, once Finish has run.
	const std::optional<TraceDifference> &difference() const { return difference_; }
	const std::filesystem::path &path() const { return path_; }

private:
	class Impl;
	void Frame(const Writer &write, bool end);
	std::filesystem::path path_;
	bool record_;
	Chain chain_;
	std::size_t budget_;
	std::vector<uint64_t> hashes_;
	std::optional<TraceDifference> difference_;
	Impl *impl_;
};

// A stored trace read back: the hash of every frame, and the words of every
// stride-th frame (0, stride, 2 stride…) and of the last. Recording picks the
// smallest stride that keeps the file small.
struct StoredTrace
{
	DigestTrace::Chain chain = DigestTrace::Chain::kEndState;
	uint32_t stride = 1;
	std::vector<uint64_t> hashes;
	std::vector<uint8_t> body; // zlib
	uint64_t rawsize = 0;

	// False when the file is missing or damaged.
	static bool Read(const std::filesystem::path &path, StoredTrace &out);
	bool Keeps(std::size_t frame) const { return frame % stride == 0 || frame + 1 == hashes.size(); }
	// The kept frames in order, with their numbers; false when the body is damaged.
	// A frame and its names last only through its visit.
	bool ForEachFrame(const std::function<void(std::size_t, const TraceFrame &)> &visit) const;
};

// The hash of a frame's words from the given start.
uint64_t HashFrame(const TraceFrame &frame, uint64_t start = kDigestBasis);

} // namespace yrvo::test
