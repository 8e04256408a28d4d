// Gives a value another one for the length of a scope, then puts it back.
#pragma once

namespace yrvo::test
{

template <typename T>
class Scoped
{
public:
	Scoped(T &value, T to) : value_(value), old_(value) { value = to; }
	~Scoped() { value_ = old_; }
	Scoped(const Scoped &) = delete;
	Scoped &operator=(const Scoped &) = delete;

private:
	T &value_;
	T old_;
};

} // namespace yrvo::test
