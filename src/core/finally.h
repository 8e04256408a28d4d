// A scope guard: runs its function when the scope is left, on every way out.
#pragma once

#include <utility>

namespace yrvo
{

template <typename F>
class Finally
{
public:
	explicit Finally(F f) : f_(std::move(f)) {}
	~Finally() { f_(); }
	Finally(const Finally &) = delete;
	Finally &operator=(const Finally &) = delete;

private:
	F f_;
};

} // namespace yrvo
