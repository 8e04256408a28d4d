// The stored traces of the determinism digests.
//
// A trace file: "YRVODGT1", the chain kind (a byte), the stride and the
// frame count (32 bits each), each frame's hash (64 bits), the raw body size
// (64 bits), then the body deflated with zlib. All numbers little-endian. The
// body is each kept frame (every stride-th and the last) in turn: its record count, then per record its kind, its index
// and serial (as steps from the record before), its field layout and its words. Names and layouts are numbered as they
// first appear, defined where they do. A record's serial follows an object from tic to tic, and each word is stored as
// its distance from a straight-line guess from the record's last two tics, which is zero for whatever stands still or
// moves evenly.
#include "support/digest_trace.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

namespace yrvo::test
{

namespace
{

constexpr char kMagic[8] = {'Y', 'R', 'V', 'O', 'D', 'G', 'T', '1'};
// What a trace may take deflated: recording keeps every tic's words when they
// fit, else every second tic's, every fourth…
constexpr std::size_t kBodyBudget = 96 * 1024;
constexpr uint32_t kStrides[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};

uint32_t ZigZag(int32_t v)
{
	return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
int32_t UnZigZag(uint32_t v)
{
	return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1)));
}

void PutVarint(std::string &out, uint64_t v)
{
	while (v >= 0x80)
	{
		out.push_back(static_cast<char>((v & 0x7F) | 0x80));
		v >>= 7;
	}
	out.push_back(static_cast<char>(v));
}

void PutFixed(std::string &out, uint64_t v, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Bytes read front to back; a read past the end marks the reader failed.
struct Reader
{
	const uint8_t *at, *end;
	bool failed = false;
	uint64_t Varint()
	{
		uint64_t v = 0;
		for (int shift = 0; shift < 64; shift += 7)
		{
			if (at == end)
				break;
			const uint8_t byte = *at++;
			v |= static_cast<uint64_t>(byte & 0x7F) << shift;
			if (!(byte & 0x80))
				return v;
		}
		failed = true;
		return 0;
	}
	uint64_t Fixed(int bytes)
	{
		if (end - at < bytes)
		{
			failed = true;
			return 0;
		}
		uint64_t v = 0;
		for (int i = 0; i < bytes; i++)
			v |= static_cast<uint64_t>(*at++) << (8 * i);
		return v;
	}
};

// A record's last two tics of words, for the guess at its next.
struct History
{
	uint32_t layout = 0;
	std::vector<uint32_t> last, before;
	bool twice = false;
};

uint32_t Guess(const History *h, uint32_t layout, std::size_t i)
{
	if (!h || h->layout != layout)
		return 0;
	return h->twice ? 2 * h->last[i] - h->before[i] : h->last[i];
}

void Remember(std::unordered_map<uint32_t, History> &next, std::unordered_map<uint32_t, History> &previous,
	uint32_t serial, uint32_t layout, std::vector<uint32_t> words)
{
	History h;
	h.layout = layout;
	const auto old = previous.find(serial);
	if (old != previous.end() && old->second.layout == layout)
	{
		h.before = std::move(old->second.last);
		h.twice = true;
	}
	h.last = std::move(words);
	next[serial] = std::move(h);
}

// The numbering of names and layouts both ends of the body share.
struct Tables
{
	std::deque<std::string> names;
	std::vector<std::vector<uint32_t>> layouts;
};

class Encoder
{
public:
	void Add(const TraceFrame &frame)
	{
		PutVarint(body_, frame.records.size());
		std::map<const void *, uint32_t> objects;
		std::unordered_map<uint32_t, History> history;
		std::map<std::string_view, int32_t> nextIndex;
		int64_t previousSerial = -1;
		for (std::size_t r = 0; r < frame.records.size(); r++)
		{
			const TraceRecord &record = frame.records[r];
			const std::size_t end = r + 1 < frame.records.size() ? frame.records[r + 1].first : frame.values.size();
			Name(record.kind);
			PutVarint(body_, ZigZag(record.index - nextIndex[record.kind]));
			nextIndex[record.kind] = record.index + 1;
			const uint32_t serial = Serial(record, frame.identities[r], objects);
			PutVarint(body_, ZigZag(static_cast<int32_t>(serial - previousSerial - 1)));
			previousSerial = serial;
			const uint32_t layoutId = Layout(
				std::vector<std::string_view>(frame.fields.begin() + static_cast<std::ptrdiff_t>(record.first),
					frame.fields.begin() + static_cast<std::ptrdiff_t>(end)));
			const auto h = history_.find(serial);
			std::vector<uint32_t> words(frame.values.begin() + static_cast<std::ptrdiff_t>(record.first),
				frame.values.begin() + static_cast<std::ptrdiff_t>(end));
			for (std::size_t w = 0; w < words.size(); w++)
				PutVarint(body_,
					ZigZag(static_cast<int32_t>(
						words[w] - Guess(h == history_.end() ? nullptr : &h->second, layoutId, w))));
			Remember(history, history_, serial, layoutId, std::move(words));
		}
		history_ = std::move(history);
		objects_ = std::move(objects);
	}

	const std::string &body() const { return body_; }

private:
	// A name's number, defined after it where it first appears.
	uint32_t Name(std::string_view name)
	{
		const auto found = names_.find(name);
		if (found != names_.end())
		{
			PutVarint(body_, found->second);
			return found->second;
		}
		const uint32_t id = static_cast<uint32_t>(names_.size());
		PutVarint(body_, id);
		PutVarint(body_, name.size());
		body_.append(name);
		names_.emplace(name, id);
		return id;
	}
	// Each layout id is written before its definition, so a new one reads
	// as the next free number followed by its names.
	uint32_t Layout(std::vector<std::string_view> layout)
	{
		const auto found = layouts_.find(layout);
		if (found != layouts_.end())
		{
			PutVarint(body_, found->second);
			return found->second;
		}
		const uint32_t id = static_cast<uint32_t>(layouts_.size());
		PutVarint(body_, id);
		PutVarint(body_, layout.size());
		for (std::string_view name : layout)
			Name(name);
		layouts_.emplace(std::move(layout), id);
		return id;
	}
	uint32_t Serial(const TraceRecord &record, const void *identity, std::map<const void *, uint32_t> &objects)
	{
		uint32_t serial;
		if (identity)
		{
			const auto seen = objects_.find(identity);
			serial = seen != objects_.end() ? seen->second : next_++;
			objects[identity] = serial;
			return serial;
		}
		const auto key = std::make_pair(std::string(record.kind), record.index);
		const auto seen = named_.find(key);
		if (seen != named_.end())
			return seen->second;
		return named_[key] = next_++;
	}

	std::string body_;
	std::map<std::string_view, uint32_t> names_;
	std::map<std::vector<std::string_view>, uint32_t> layouts_;
	std::map<const void *, uint32_t> objects_;
	std::map<std::pair<std::string, int32_t>, uint32_t> named_;
	std::unordered_map<uint32_t, History> history_;
	uint32_t next_ = 0;
};

class Decoder
{
public:
	explicit Decoder(const std::vector<uint8_t> &raw) : in_{raw.data(), raw.data() + raw.size()} {}

	bool Next(TraceFrame &frame)
	{
		frame = {};
		const uint64_t count = in_.Varint();
		std::unordered_map<uint32_t, History> history;
		std::map<std::string_view, int32_t> nextIndex;
		int64_t previousSerial = -1;
		for (uint64_t r = 0; r < count && !in_.failed; r++)
		{
			TraceRecord record;
			record.kind = tables_.names[NameId()];
			record.index = nextIndex[record.kind] + UnZigZag(static_cast<uint32_t>(in_.Varint()));
			nextIndex[record.kind] = record.index + 1;
			const uint32_t serial = static_cast<uint32_t>(
				previousSerial + 1 + UnZigZag(static_cast<uint32_t>(in_.Varint())));
			previousSerial = serial;
			record.first = frame.values.size();
			const uint32_t layoutId = Layout();
			if (in_.failed)
				return false;
			const std::vector<uint32_t> &layout = tables_.layouts[layoutId];
			const auto h = history_.find(serial);
			std::vector<uint32_t> words(layout.size());
			for (std::size_t w = 0; w < layout.size(); w++)
			{
				words[w] = static_cast<uint32_t>(UnZigZag(static_cast<uint32_t>(in_.Varint()))) +
					Guess(h == history_.end() ? nullptr : &h->second, layoutId, w);
				frame.fields.push_back(tables_.names[layout[w]]);
				frame.values.push_back(words[w]);
			}
			frame.records.push_back(record);
			frame.identities.push_back(nullptr);
			Remember(history, history_, serial, layoutId, std::move(words));
		}
		history_ = std::move(history);
		return !in_.failed;
	}

private:
	// A name's number, reading its definition where it first appears.
	uint32_t NameId()
	{
		if (tables_.names.empty())
			tables_.names.emplace_back(); // what a damaged body names
		const uint64_t id = in_.Varint() + 1;
		if (id < tables_.names.size())
			return static_cast<uint32_t>(id);
		const uint64_t length = in_.Varint();
		if (in_.failed || id != tables_.names.size() || length > static_cast<uint64_t>(in_.end - in_.at))
		{
			in_.failed = true;
			return 0;
		}
		tables_.names.emplace_back(reinterpret_cast<const char *>(in_.at), length);
		in_.at += length;
		return static_cast<uint32_t>(id);
	}
	uint32_t Layout()
	{
		const uint64_t id = in_.Varint();
		if (id < tables_.layouts.size())
			return static_cast<uint32_t>(id);
		const uint64_t size = in_.Varint();
		if (id != tables_.layouts.size() || size > static_cast<uint64_t>(in_.end - in_.at))
		{
			in_.failed = true;
			return 0;
		}
		std::vector<uint32_t> layout;
		for (uint64_t i = 0; i < size && !in_.failed; i++)
			layout.push_back(NameId());
		tables_.layouts.push_back(std::move(layout));
		return static_cast<uint32_t>(id);
	}

	Reader in_;
	Tables tables_;
	std::unordered_map<uint32_t, History> history_;
};

bool Recording()
{
	const char *flag = std::getenv("YRVO_RECORD_DIGESTS");
	return flag && *flag && std::string_view(flag) != "0";
}

std::string Hex(uint64_t v)
{
	char text[24];
	std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
	return text;
}

// "object 12 (type 4 at 100.0, 32.5, 0.0)": the record's kind and index, and
// its type and position where it hashes them.
std::string DescribeRecord(const TraceFrame &frame, std::size_t r)
{
	const TraceRecord &record = frame.records[r];
	const std::size_t end = r + 1 < frame.records.size() ? frame.records[r + 1].first : frame.values.size();
	std::string text = std::string(record.kind) + " " + std::to_string(record.index);
	std::map<std::string_view, int32_t> known;
	for (std::size_t w = record.first; w < end; w++)
		if (!known.count(frame.fields[w]))
			known[frame.fields[w]] = static_cast<int32_t>(frame.values[w]);
	std::string details;
	if (known.count("type"))
		details = "type " + std::to_string(known["type"]);
	if (known.count("x") && known.count("y"))
	{
		char at[96];
		std::snprintf(at, sizeof at, "%sat %.1f, %.1f", details.empty() ? "" : " ", known["x"] / 65536.0,
			known["y"] / 65536.0);
		details += at;
		if (known.count("z"))
		{
			std::snprintf(at, sizeof at, ", %.1f", known["z"] / 65536.0);
			details += at;
		}
	}
	return details.empty() ? text : text + " (" + details + ")";
}

std::size_t RecordOf(const TraceFrame &frame, std::size_t word)
{
	std::size_t r = 0;
	while (r + 1 < frame.records.size() && frame.records[r + 1].first <= word)
		r++;
	return r;
}

// The first word where the run's frame leaves the stored one.
TraceDifference Compare(const TraceFrame &stored, const TraceFrame &now)
{
	TraceDifference d;
	const std::size_t common = std::min(stored.values.size(), now.values.size());
	std::size_t w = 0;
	while (w < common && stored.values[w] == now.values[w])
		w++;
	if (w < stored.values.size())
		d.stored = stored.values[w];
	if (w < now.values.size())
		d.now = now.values[w];
	const TraceFrame &named = w < stored.values.size() ? stored : now;
	if (w < named.values.size())
	{
		d.record = DescribeRecord(named, RecordOf(named, w));
		d.field = std::string(named.fields[w]);
		if (w < common && now.fields[w] != stored.fields[w])
			d.field += " (now " + std::string(now.fields[w]) + ")";
	}
	return d;
}

std::string Value(const std::optional<uint32_t> &v)
{
	if (!v)
		return "nothing";
	char text[48];
	std::snprintf(text, sizeof text, "%" PRId32 " (0x%08" PRIx32 ")", static_cast<int32_t>(*v), *v);
	return text;
}

} // namespace

uint64_t HashFrame(const TraceFrame &frame, uint64_t start)
{
	Digest d(start);
	for (uint32_t word : frame.values)
		d.Add(word);
	return d.value;
}

std::string TraceDifference::Describe() const
{
	const auto tic = [&](std::size_t f, bool isEnd) {
		return isEnd ? std::string("the end state after the last tic") : "tic " + std::to_string(f + 1);
	};
	std::string text = "first difference at " + tic(frame, end && compared == frame) + " of " + std::to_string(frames) +
		" stored";
	if (!compared)
		return text + (frame >= frames ? ": the stored trace ends before it" : ": no stored frame follows it");
	if (*compared != frame)
		text += "; the trace keeps the words of every few tics, and at " + tic(*compared, end) + " the first is";
	if (record.empty())
		return text + ": the same words in both";
	text += ": " + record;
	if (!field.empty())
		text += ", field " + field;
	return text + ": stored " + Value(stored) + ", now " + Value(now);
}

bool StoredTrace::Read(const std::filesystem::path &path, StoredTrace &out)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	Reader in{bytes.data(), bytes.data() + bytes.size()};
	if (bytes.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
		return false;
	in.at += sizeof kMagic;
	out.chain = in.Fixed(1) ? DigestTrace::Chain::kEveryTic : DigestTrace::Chain::kEndState;
	out.stride = static_cast<uint32_t>(std::max<uint64_t>(1, in.Fixed(4)));
	const uint64_t frames = in.Fixed(4);
	if (frames > static_cast<uint64_t>(in.end - in.at) / 8)
		return false;
	out.hashes.resize(frames);
	for (uint64_t &hash : out.hashes)
		hash = in.Fixed(8);
	out.rawsize = in.Fixed(8);
	if (in.failed)
		return false;
	out.body.assign(in.at, in.end);
	return true;
}

bool StoredTrace::ForEachFrame(const std::function<void(std::size_t, const TraceFrame &)> &visit) const
{
	// A damaged size must not ask for more than deflate can give (1032:1).
	if (rawsize > body.size() * 1100 + 64)
		return false;
	std::vector<uint8_t> raw(rawsize);
	uLongf length = static_cast<uLongf>(rawsize);
	if (uncompress(raw.data(), &length, body.data(), static_cast<uLong>(body.size())) != Z_OK || length != rawsize)
		return false;
	Decoder decoder(raw);
	TraceFrame frame;
	for (std::size_t f = 0; f < hashes.size(); f++)
	{
		if (!Keeps(f))
			continue;
		if (!decoder.Next(frame))
			return false;
		visit(f, frame);
	}
	return true;
}

class DigestTrace::Impl
{
public:
	// Recording: an encoder for each stride, and the last frame, which every
	// stride keeps, held back until the run ends.
	Encoder encoders[std::size(kStrides)];
	std::optional<TraceFrame> held;
	void Encode(const TraceFrame &frame, std::size_t f, bool last)
	{
		for (std::size_t s = 0; s < std::size(kStrides); s++)
			if (last || f % kStrides[s] == 0)
				encoders[s].Add(frame);
	}

	// Checking.
	bool stored = false;
	StoredTrace trace;
	std::optional<std::size_t> first;    // the first frame that differs
	std::optional<std::size_t> compared; // the first stored frame from there
	TraceFrame now;                      // the run's words in that frame
	bool endFrame = false;
};

namespace
{

std::filesystem::path DefaultPath(std::string name)
{
	const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
	if (name.empty())
		name = std::string(test->test_suite_name()) + "." + test->name();
	for (char &c : name)
		if (c == '/')
			c = '.';
	// The test file's folder below tests/ (nested folders such as objects/versus kept whole). A compiler run
	// through ccache with a base folder names the file relative to the build folder ("../tests/objects/versus"):
	// then the folder is what follows its last "tests".
	const std::filesystem::path tests = std::filesystem::path(YRVO_SOURCE_ROOT) / "tests";
	const std::filesystem::path parent = std::filesystem::path(test->file()).parent_path();
	std::filesystem::path folder = parent.lexically_relative(tests);
	if (folder.empty() || *folder.begin() == "..")
	{
		std::filesystem::path below;
		bool seen = false;
		for (const std::filesystem::path &part : parent)
		{
			if (part == "tests")
			{
				below.clear();
				seen = true;
			}
			else if (seen)
				below /= part;
		}
		folder = seen ? below : parent.filename();
	}
	return tests / folder / "digests" / (name + ".trace");
}

} // namespace

DigestTrace::DigestTrace(Chain chain, std::string name) : DigestTrace(DefaultPath(std::move(name)), Recording(), chain)
{
}

DigestTrace::DigestTrace(std::filesystem::path path, bool record, Chain chain)
	: path_(std::move(path)), record_(record), chain_(chain), budget_(kBodyBudget), impl_(new Impl)
{
	if (!record_)
		impl_->stored = StoredTrace::Read(path_, impl_->trace);
}

DigestTrace::~DigestTrace()
{
	delete impl_;
}

void DigestTrace::Tic(const Writer &write)
{
	Frame(write, false);
}

void DigestTrace::Frame(const Writer &write, bool end)
{
	const uint64_t start = chain_ == Chain::kEveryTic && !hashes_.empty() ? hashes_.back() : kDigestBasis;
	if (record_)
	{
		TraceFrame frame;
		Digest d(start, &frame);
		write(d);
		if (impl_->held)
			impl_->Encode(*impl_->held, hashes_.size() - 1, false);
		impl_->held = std::move(frame);
		hashes_.push_back(d.value);
		return;
	}
	Digest d(start);
	write(d);
	hashes_.push_back(d.value);
	const std::size_t f = hashes_.size() - 1;
	const StoredTrace &stored = impl_->trace;
	if (!impl_->stored || impl_->compared)
		return;
	if (!impl_->first && !(f < stored.hashes.size() && stored.hashes[f] == d.value))
		impl_->first = f;
	if (!impl_->first || !(f < stored.hashes.size() && (stored.Keeps(f) || end)))
		return;
	impl_->compared = f;
	impl_->endFrame = end;
	Digest again(start, &impl_->now);
	write(again);
}

uint64_t DigestTrace::Finish(const Writer &write, uint64_t recorded)
{
	End(write);
	return Check(recorded);
}

void DigestTrace::End(const Writer &write)
{
	Frame(write, true);
}

uint64_t DigestTrace::Check(uint64_t recorded)
{
	const uint64_t digest = this->digest();
	if (record_)
	{
		if (impl_->held)
			impl_->Encode(*impl_->held, hashes_.size() - 1, true);
		std::size_t s = 0;
		std::vector<Bytef> packed;
		for (;; s++)
		{
			const std::string &body = impl_->encoders[s].body();
			packed.resize(compressBound(static_cast<uLong>(body.size())));
			uLongf length = static_cast<uLongf>(packed.size());
			EXPECT_EQ(compress2(packed.data(), &length, reinterpret_cast<const Bytef *>(body.data()),
						  static_cast<uLong>(body.size()), Z_BEST_COMPRESSION),
				Z_OK);
			packed.resize(length);
			if (length <= budget_ || s + 1 == std::size(kStrides))
				break;
		}
		std::string file(kMagic, sizeof kMagic);
		PutFixed(file, chain_ == Chain::kEveryTic, 1);
		PutFixed(file, kStrides[s], 4);
		PutFixed(file, hashes_.size(), 4);
		for (uint64_t hash : hashes_)
			PutFixed(file, hash, 8);
		PutFixed(file, impl_->encoders[s].body().size(), 8);
		file.append(reinterpret_cast<const char *>(packed.data()), packed.size());
		std::filesystem::create_directories(path_.parent_path());
		std::ofstream(path_, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
		std::printf("recorded %s: digest %s, %zu tics, the words of every %u, %zu bytes\n", path_.string().c_str(),
			Hex(digest).c_str(), hashes_.size(), kStrides[s], file.size());
		EXPECT_EQ(digest, recorded) << "the digest is now " << Hex(digest) << ": put it in the test";
		return digest;
	}
	const std::string rerecord = "; YRVO_RECORD_DIGESTS=1 records the trace anew";
	if (!impl_->stored)
	{
		ADD_FAILURE() << "digest " << Hex(digest)
					  << (digest == recorded ? " as recorded" : ", recorded " + Hex(recorded))
					  << ", but no trace is stored at " << path_ << rerecord;
		return digest;
	}
	const std::vector<uint64_t> &stored = impl_->trace.hashes;
	if (!impl_->first && stored.size() > hashes_.size())
		impl_->first = hashes_.size(); // the run ended early
	if (impl_->first)
	{
		difference_ = TraceDifference{};
		if (impl_->compared)
		{
			// Compared inside the walk: a decoded frame's names live in the
			// decoder's tables, which end with it.
			impl_->trace.ForEachFrame([&](std::size_t f, const TraceFrame &frame) {
				if (f == *impl_->compared)
					difference_ = Compare(frame, impl_->now);
			});
		}
		difference_->frame = *impl_->first;
		difference_->frames = stored.size();
		difference_->compared = impl_->compared;
		difference_->end = impl_->endFrame;
	}
	if (digest != recorded)
		ADD_FAILURE() << "the digest moved: " << Hex(digest) << ", recorded " << Hex(recorded) << "\n"
					  << (difference_ ? difference_->Describe()
									  : "the run matches its stored trace tic by tic, which belongs to another digest")
					  << "\n(trace " << path_.string() << rerecord << ")";
	else if (difference_ || stored.empty() || stored.back() != recorded)
		ADD_FAILURE() << "the digest is the recorded " << Hex(recorded) << " but the stored trace " << path_
					  << " is not that of this run\n"
					  << (difference_ ? difference_->Describe() : "") << rerecord;
	return digest;
}

} // namespace yrvo::test
