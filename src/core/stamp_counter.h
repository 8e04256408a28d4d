// A counter for stamps: a pass (or a device) marks what it has met with the
// counter's value, and a mark made earlier never equals the value of a later
// pass. Restarting the counter would make old marks match again, so nothing
// can assign it: it only counts up, and past its largest value it goes on
// from 1, as 0 stands for "never marked".
#pragma once

#include <limits>

template <class T>
class StampCounter
{
public:
	constexpr StampCounter() = default;
	StampCounter(const StampCounter &) = delete;
	StampCounter &operator=(const StampCounter &) = delete;

	constexpr operator T() const { return value_; }

	// The next stamp, which is the counter's value from now on.
	constexpr T next()
	{
		value_ = value_ == std::numeric_limits<T>::max() ? T{1} : T(value_ + 1);
		return value_;
	}
	constexpr StampCounter &operator++()
	{
		next();
		return *this;
	}
	constexpr void operator++(int) { next(); }

private:
	T value_ = 0;
};
