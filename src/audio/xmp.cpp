/*
 * Wraps a libxmp context so that a module is checked, loaded and started in one step and then
 * rendered on demand. Both constructors store the bytes and go through load, which either leaves a
 * playing context or frees it and throws. The other methods work on that context; an Xmp without
 * one renders nothing, reports zero times and ignores seeks. XmpPlayer renders 16-bit frames into
 * a scratch buffer of its own and scales them to floats for the caller.
 */
#include "audio/xmp.hpp"

#include <xmp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace yrvo::audio
{

namespace
{

// libxmp reads dozens of formats; music takes only these four loaders' output.
bool IsAcceptedFormat(std::span<const std::byte> data)
{
	xmp_test_info info{};
	if (xmp_test_module_from_memory(data.data(), static_cast<long>(data.size()), &info) != 0)
		return false;
	static constexpr const char *kFormats[] = {
		"Amiga Protracker/Compatible",
		"Scream Tracker 3",
		"Fast Tracker II",
		"Impulse Tracker",
	};
	for (const char *format : kFormats)
		if (std::strcmp(info.type, format) == 0)
			return true;
	return false;
}

xmp_frame_info FrameInfo(char *context)
{
	// The zeroed struct is what a missing context yields, so duration and position read as 0.
	xmp_frame_info info{};
	if (context)
		xmp_get_frame_info(context, &info);
	return info;
}

} // namespace

XmpException::~XmpException() = default;

const char *XmpException::what() const noexcept
{
	// libxmp returns its errors negated, so the cases are negated too.
	switch (code_)
	{
	case -XMP_ERROR_INTERNAL: return "XMP_ERROR_INTERNAL";
	case -XMP_ERROR_FORMAT: return "XMP_ERROR_FORMAT";
	case -XMP_ERROR_LOAD: return "XMP_ERROR_LOAD";
	case -XMP_ERROR_DEPACK: return "XMP_ERROR_DEPACK";
	case -XMP_ERROR_SYSTEM: return "XMP_ERROR_SYSTEM";
	case -XMP_ERROR_INVALID: return "XMP_ERROR_INVALID";
	case -XMP_ERROR_STATE: return "XMP_ERROR_STATE";
	default: return "unknown";
	}
}

template <std::size_t C>
Xmp<C>::Xmp(std::vector<std::byte> data) : data_(std::move(data))
{
	load();
}

template <std::size_t C>
Xmp<C>::Xmp(std::span<const std::byte> data) : data_(data.begin(), data.end())
{
	load();
}

// The members start at their defaults, so the swap leaves other without a context to free.
template <std::size_t C>
Xmp<C>::Xmp(Xmp &&other) noexcept
{
	*this = std::move(other);
}

// Swapping hands this object's old context to other, whose destructor frees it later.
template <std::size_t C>
Xmp<C> &Xmp<C>::operator=(Xmp &&other) noexcept
{
	std::swap(data_, other.data_);
	std::swap(context_, other.context_);
	std::swap(module_loaded_, other.module_loaded_);
	std::swap(looping_, other.looping_);
	return *this;
}

template <std::size_t C>
Xmp<C>::~Xmp()
{
	if (context_)
		xmp_free_context(context_);
}

template <std::size_t C>
void Xmp<C>::load()
{
	if (context_)
		return;
	// libxmp takes sizes as long, so this check has to come before the casts here and in
	// IsAcceptedFormat.
	if (data_.size() >= static_cast<std::size_t>(LONG_MAX))
		throw std::logic_error("Buffer is too large for xmp");
	if (data_.empty())
		throw std::logic_error("Insufficient data from stream");
	if (!IsAcceptedFormat(data_))
		throw XmpException(-XMP_ERROR_FORMAT);
	context_ = xmp_create_context();
	if (!context_)
		throw std::bad_alloc();
	if (const int result = xmp_load_module_from_memory(context_, data_.data(), static_cast<long>(data_.size())))
	{
		// A constructor that throws never gets its destructor run, so the context must be freed
		// before throwing.
		xmp_free_context(std::exchange(context_, nullptr));
		throw XmpException(result);
	}
	module_loaded_ = true;
	// Format 0 is libxmp's signed 16-bit stereo output; the flag only reduces it to one channel.
	if (const int result = xmp_start_player(context_, 44100, C == 1 ? XMP_FORMAT_MONO : 0))
	{
		xmp_release_module(context_);
		module_loaded_ = false;
		xmp_free_context(std::exchange(context_, nullptr));
		throw XmpException(result);
	}
}

template <std::size_t C>
std::size_t Xmp<C>::play_buffer(std::span<XmpFrame<C>> buffer)
{
	if (!context_ || buffer.empty())
		return 0;
	// The size is in bytes, not frames: 512 stereo frames are 2048 bytes.
	const int bytes = static_cast<int>(buffer.size_bytes());
	// A loop argument of 0 turns off libxmp's loop check, so the module repeats; 1 ends it after
	// one pass.
	const int result = xmp_play_buffer(context_, buffer.data(), bytes, looping_ ? 0 : 1);
	if (result == -XMP_END)
		return 0;
	if (result != 0)
		throw XmpException(result);
	return buffer.size();
}

template <std::size_t C>
void Xmp<C>::reset()
{
	if (context_)
		xmp_restart_module(context_);
}

template <std::size_t C>
float Xmp<C>::duration_seconds() const
{
	return static_cast<float>(FrameInfo(context_).total_time) / 1000.f;
}

template <std::size_t C>
float Xmp<C>::position_seconds() const
{
	return static_cast<float>(FrameInfo(context_).time) / 1000.f;
}

template <std::size_t C>
void Xmp<C>::seek(int position_ms)
{
	if (!context_)
		return;
	// Success may return a positive number, so only negative results are errors.
	if (const int result = xmp_seek_time(context_, position_ms); result < 0)
		throw XmpException(result);
}

template <std::size_t C>
std::size_t XmpPlayer<C>::generate(std::span<Sample<C>> buffer)
{
	// The scratch buffer keeps its capacity between calls, so equal or smaller requests do not
	// allocate again.
	render_buffer_.resize(buffer.size());
	const std::size_t count = xmp_.play_buffer(render_buffer_);
	render_buffer_.resize(count);
	constexpr float kScale = 1.f / 32768.f;
	for (std::size_t i = 0; i < count; i++)
		for (std::size_t c = 0; c < C; c++)
			buffer[i][c] = static_cast<float>(render_buffer_[i][c]) * kScale;
	return count;
}

template <std::size_t C>
void XmpPlayer<C>::seek(float seconds)
{
	// Times past what an int holds in milliseconds go to the end.
	const double ms = std::isnan(seconds) ? 0.0 : std::round(static_cast<double>(seconds) * 1000.0);
	// Converting a double outside int's range is undefined, so the clamp precedes the cast. 0.0625
	// seconds is 62.5 ms and becomes 63.
	xmp_.seek(static_cast<int>(std::clamp(ms, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))));
}

// The template bodies are in this source file, so other files can link only against these channel
// counts.
template class Xmp<1>;
template class Xmp<2>;
template class XmpPlayer<1>;
template class XmpPlayer<2>;

} // namespace yrvo::audio
