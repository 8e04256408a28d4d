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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace yrvo
{

template <typename T>
class alignas(64) SpMcQueue
{
	static_assert(std::is_trivially_copyable_v<T>, "queue elements are copied bytewise");
	static_assert(std::is_default_constructible_v<T>, "queue elements must be default-constructible");

	static constexpr std::size_t kCacheLine = 64;
	static constexpr std::size_t kWords = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

	// Left uninitialised: a slot is only used once a push has written it.
	struct Slot
	{
		std::uint64_t words[kWords];
	};

public:
	struct RingBuff
	{
		std::int64_t capacity;
		std::int64_t mask;
		std::unique_ptr<Slot[]> elements;

		explicit RingBuff(std::int64_t cap) : capacity(cap), mask(cap - 1), elements(std::make_unique_for_overwrite<Slot[]>(cap)) {}

		void store(std::int64_t i, const T &value)
		{
			std::uint64_t words[kWords] = {};
			std::memcpy(words, &value, sizeof(T));
			Slot &slot = elements[i & mask];
			for (std::size_t w = 0; w < kWords; w++)
				std::atomic_ref<std::uint64_t>(slot.words[w]).store(words[w], std::memory_order_relaxed);
		}

		T load(std::int64_t i) const
		{
			std::uint64_t words[kWords];
			Slot &slot = elements[i & mask];
			for (std::size_t w = 0; w < kWords; w++)
				words[w] = std::atomic_ref<std::uint64_t>(slot.words[w]).load(std::memory_order_relaxed);
			T value;
			std::memcpy(&value, words, sizeof(T));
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
		std::int64_t t = top_.load(std::memory_order_acquire);
		RingBuff *buf = buffer_.load(std::memory_order_relaxed);
		if (buf->capacity <= b - t)
		{
			std::unique_ptr<RingBuff> grown = buf->resize(b, t);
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
		T value = buffer_.load(std::memory_order_acquire)->load(t);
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
		return buf->load(b);
	}

	// A snapshot; exact only on the producer while no consumer runs.
	bool empty() const
	{
		return bottom_.load(std::memory_order_relaxed) <= top_.load(std::memory_order_relaxed);
	}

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
	std::unique_ptr<RingBuff> current_;
	std::vector<std::unique_ptr<RingBuff>> retired_;
};

} // namespace yrvo
