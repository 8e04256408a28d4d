// A vector with inline room for a fixed number of elements: no allocation,
// plain to copy. Moving one leaves the source empty.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace yrvo
{

// Keeps all N elements constructed inside the object and lets a count tell how many are in use, so
// adding an element assigns to an existing slot. T must therefore be default-constructible and
// assignable, and pointers to elements stay valid as the vector grows.
template <class T, std::size_t N>
class StaticVec
{
public:
	constexpr StaticVec() = default;
	// More than N items throw std::length_error from push_back.
	constexpr StaticVec(std::initializer_list<T> items)
	{
		for (const T &item : items)
			push_back(item);
	}
	constexpr StaticVec(const StaticVec &) = default;
	constexpr StaticVec &operator=(const StaticVec &) = default;
	constexpr StaticVec(StaticVec &&other) noexcept : items_(std::move(other.items_)), size_(other.size_)
	{
		// Moving the array moves only its elements; without this the source would keep its old
		// count over moved-from values.
		other.clear();
	}
	constexpr StaticVec &operator=(StaticVec &&other) noexcept
	{
		// A self-move would otherwise end in clear() and lose the contents.
		if (this != &other)
		{
			items_ = std::move(other.items_);
			size_ = other.size_;
			other.clear();
		}
		return *this;
	}

	// Throws when full: a description holds at most N of its kind.
	constexpr void push_back(T item)
	{
		if (size_ >= N)
			throw std::length_error("StaticVec is full");
		items_[size_++] = std::move(item);
	}
	constexpr void clear()
	{
		// Overwriting with T{} drops whatever the elements hold now, since their destructors run
		// only with the whole array.
		for (std::size_t i = 0; i < size_; i++)
			items_[i] = T{};
		size_ = 0;
	}

	constexpr std::size_t size() const { return size_; }
	constexpr bool empty() const { return size_ == 0; }
	static constexpr std::size_t capacity() { return N; }
	// Unchecked: i must be below size().
	constexpr T &operator[](std::size_t i) { return items_[i]; }
	constexpr const T &operator[](std::size_t i) const { return items_[i]; }
	constexpr T *begin() { return items_.data(); }
	constexpr T *end() { return items_.data() + size_; }
	constexpr const T *begin() const { return items_.data(); }
	constexpr const T *end() const { return items_.data() + size_; }
	constexpr const T *data() const { return items_.data(); }

	friend constexpr bool operator==(const StaticVec &a, const StaticVec &b)
	{
		if (a.size_ != b.size_)
			return false;
		for (std::size_t i = 0; i < a.size_; i++)
			if (!(a.items_[i] == b.items_[i]))
				return false;
		return true;
	}

private:
	std::array<T, N> items_{};
	std::size_t size_ = 0;
};

} // namespace yrvo
