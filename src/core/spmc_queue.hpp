// Lock-free work-stealing deque with one producer and many consumers.
//
// The producer pushes at the bottom and may pop back from the bottom (newest
// first); any number of consumers steal from the top (oldest first). The ring
// buffer doubles when full; replaced buffers stay alive until the queue goes,
// because a consumer may still be reading from one.
//
// A consumer copies a slot before its compare-and-swap decides whether the
// element is really its own, so the producer may be overwriting that slot at
// the same moment. Elements are therefore trivially copyable and slots are
// read and written word by word through relaxed atomics: a torn copy can only
// happen when the swap then fails, and it is dropped without being used.
#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace yrvo
{

// An element type may say how many of its leading bytes are in use, so that
// only those are copied: `header_bytes` leading bytes are always copied and
// must be enough for `used_bytes()` to answer.
template <typename T>
concept PartlyUsedElement = requires(const T &value)
{
	{
		T::header_bytes
		} -> std::convertible_to<std::size_t>;
	{
		value.used_bytes()
		} -> std::convertible_to<std::size_t>;
};

template <typename T>
class alignas(64) SpMcQueue
{
	static_assert(std::is_trivially_copyable_v<T>, "queue elements are copied bytewise");
	static_assert(std::is_default_constructible_v<T>, "queue elements must be default-constructible");

	static constexpr std::size_t kCacheLine = 64;
	static constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
	static constexpr std::size_t kWords = (sizeof(T) + kWordBytes - 1) / kWordBytes;

	// Left uninitialised: a slot is only used once a push has written it.
	struct Slot
	{
		std::uint64_t words[kWords];
	};

	static std::size_t words_in_use(const T &value)
	{
		if constexpr (PartlyUsedElement<T>)
			return std::min(kWords, (static_cast<std::size_t>(value.used_bytes()) + kWordBytes - 1) / kWordBytes);
		else
			return kWords;
	}

	static constexpr std::size_t bytes_of_word(std::size_t w)
	{
		return std::min(kWordBytes, sizeof(T) - w * kWordBytes);
	}

public:
	struct RingBuff
	{
		std::int64_t capacity;
		std::int64_t mask;
		std::unique_ptr<Slot[]> elements;

		explicit RingBuff(std::int64_t cap)
			: capacity(cap), mask(cap - 1), elements(std::make_unique_for_overwrite<Slot[]>(cap))
		{
		}

		void store(std::int64_t i, const T &value)
		{
			const auto *src = reinterpret_cast<const unsigned char *>(&value);
			Slot &slot = elements[i & mask];
			const std::size_t words = words_in_use(value);
			for (std::size_t w = 0; w < words; w++)
			{
				std::uint64_t word = 0;
				std::memcpy(&word, src + w * kWordBytes, bytes_of_word(w));
				std::atomic_ref<std::uint64_t>(slot.words[w]).store(word, std::memory_order_relaxed);
			}
		}

		void load_into(std::int64_t i, T &value) const
		{
			auto *dst = reinterpret_cast<unsigned char *>(&value);
			Slot &slot = elements[i & mask];
			auto copy = [&](std::size_t from, std::size_t to) {
				for (std::size_t w = from; w < to; w++)
				{
					std::uint64_t word = std::atomic_ref<std::uint64_t>(slot.words[w]).load(std::memory_order_relaxed);
					std::memcpy(dst + w * kWordBytes, &word, bytes_of_word(w));
				}
			};
			if constexpr (PartlyUsedElement<T>)
			{
				// A torn header (a lost race) still gives a bounded size.
				constexpr std::size_t header = (T::header_bytes + kWordBytes - 1) / kWordBytes;
				copy(0, header);
				copy(header, std::max(header, words_in_use(value)));
			}
			else
				copy(0, kWords);
		}

		T load(std::int64_t i) const
		{
			T value;
			load_into(i, value);
			return value;
		}

		// A buffer of twice the capacity holding the elements top..bottom-1.
		std::unique_ptr<RingBuff> resize(std::int64_t bottom, std::int64_t top) const
		{
			auto grown = std::make_unique<RingBuff>(capacity * 2);
			for (std::int64_t i = top; i < bottom; i++)
				grown->store(i, load(i));
			return grown;
		}
	};

	// capacity must be a power of two.
	explicit SpMcQueue(std::size_t capacity)
	{
		if (capacity == 0 || (capacity & (capacity - 1)) != 0)
			capacity = std::size_t{1} << (64 - __builtin_clzll(capacity | 1));
		auto first = std::make_unique<RingBuff>(static_cast<std::int64_t>(capacity));
		buffer_.store(first.get(), std::memory_order_relaxed);
		current_ = std::move(first);
		retired_.reserve(32);
	}

	SpMcQueue(const SpMcQueue &) = delete;
	SpMcQueue &operator=(const SpMcQueue &) = delete;

	// Producer only.
	void push(const T &value)
	{
		std::int64_t b = bottom_.load(std::memory_order_relaxed);
		RingBuff *buf = buffer_.load(std::memory_order_relaxed);
		// top only grows, so an old reading that says "not full" is right; the
		// shared line is read again only when the buffer looks full.
		if (buf->capacity <= b - cached_top_)
			cached_top_ = top_.load(std::memory_order_acquire);
		if (buf->capacity <= b - cached_top_)
		{
			std::unique_ptr<RingBuff> grown = buf->resize(b, cached_top_);
			buf = grown.get();
			retired_.push_back(std::move(current_));
			current_ = std::move(grown);
			buffer_.store(buf, std::memory_order_release);
		}
		buf->store(b, value);
		bottom_.store(b + 1, std::memory_order_release);
	}

	// Any consumer: the oldest element, or nothing when empty or when another
	// thread took it first (no retry).
	std::optional<T> steal()
	{
		std::int64_t t = top_.load(std::memory_order_acquire);
		std::atomic_thread_fence(std::memory_order_seq_cst);
		std::int64_t b = bottom_.load(std::memory_order_acquire);
		if (t >= b)
			return std::nullopt;
		std::optional<T> value(std::in_place);
		buffer_.load(std::memory_order_acquire)->load_into(t, *value);
		if (!top_.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
			return std::nullopt;
		return value;
	}

	// Producer only: the newest element, or nothing.
	std::optional<T> pop()
	{
		std::int64_t b = bottom_.load(std::memory_order_relaxed) - 1;
		RingBuff *buf = buffer_.load(std::memory_order_relaxed);
		bottom_.store(b, std::memory_order_relaxed);
		std::atomic_thread_fence(std::memory_order_seq_cst);
		std::int64_t t = top_.load(std::memory_order_relaxed);
		if (t > b)
		{
			bottom_.store(b + 1, std::memory_order_relaxed);
			return std::nullopt;
		}
		if (t == b)
		{
			// The last element: a consumer may be taking it right now.
			bool won = top_.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst, std::memory_order_relaxed);
			bottom_.store(b + 1, std::memory_order_relaxed);
			if (!won)
				return std::nullopt;
		}
		std::optional<T> value(std::in_place);
		buf->load_into(b, *value);
		return value;
	}

	// A snapshot; exact only on the producer while no consumer runs.
	bool empty() const { return bottom_.load(std::memory_order_relaxed) <= top_.load(std::memory_order_relaxed); }

	std::int64_t size() const
	{
		std::int64_t n = bottom_.load(std::memory_order_relaxed) - top_.load(std::memory_order_relaxed);
		return n > 0 ? n : 0;
	}

	std::int64_t capacity() const { return buffer_.load(std::memory_order_relaxed)->capacity; }

private:
	alignas(kCacheLine) std::atomic<std::int64_t> bottom_{0};
	alignas(kCacheLine) std::atomic<std::int64_t> top_{0};
	alignas(kCacheLine) std::atomic<RingBuff *> buffer_{nullptr};
	std::int64_t cached_top_ = 0; // the producer's last reading of top
	std::unique_ptr<RingBuff> current_;
	std::vector<std::unique_ptr<RingBuff>> retired_;
};

} // namespace yrvo
