// Tracker modules (MOD, S3M, XM, IT) rendered by libxmp at 44100 Hz in signed
// 16-bit samples, and the mono or stereo source that plays one as floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "audio/graph.hpp"

namespace yrvo::audio
{

// A libxmp result code with its name ("XMP_ERROR_FORMAT" for -3).
class XmpException : public std::exception
{
public:
	explicit XmpException(int code) noexcept : code_(code) {}
	~XmpException() override;
	const char *what() const noexcept override;
	int code() const noexcept { return code_; }

private:
	int code_;
};

// One rendered frame: C signed 16-bit samples.
template <std::size_t C>
using XmpFrame = std::array<int16_t, C>;

template <std::size_t C>
class Xmp
{
public:
	Xmp() = default;
	// Both load the module and start it at once. An empty buffer throws
	// std::logic_error; bytes libxmp refuses, or of a format other than MOD,
	// S3M, XM or IT, throw XmpException (XMP_ERROR_FORMAT for an unknown one).
	explicit Xmp(std::vector<std::byte> data);
	explicit Xmp(std::span<const std::byte> data);
	Xmp(const Xmp &) = delete;
	Xmp &operator=(const Xmp &) = delete;
	Xmp(Xmp &&other) noexcept;
	Xmp &operator=(Xmp &&other) noexcept;
	~Xmp();

	// Fills the whole buffer; 0 once a module played once has ended.
	std::size_t play_buffer(std::span<XmpFrame<C>> buffer);
	bool looping() const { return looping_; }
	// Takes effect at the next play_buffer.
	void looping(bool on) { looping_ = on; }
	void reset();
	float duration_seconds() const;
	float position_seconds() const;
	void seek(int position_ms);

private:
	void load();

	std::vector<std::byte> data_;
	// libxmp's xmp_context.
	char *context_ = nullptr;
	bool module_loaded_ = false;
	bool looping_ = false;
};

template <std::size_t C>
class XmpPlayer : public Source<C>
{
public:
	explicit XmpPlayer(Xmp<C> &&xmp) : xmp_(std::move(xmp)) {}
	XmpPlayer(const XmpPlayer &) = delete;
	XmpPlayer &operator=(const XmpPlayer &) = delete;
	XmpPlayer(XmpPlayer &&) noexcept = default;
	XmpPlayer &operator=(XmpPlayer &&) noexcept = default;
	~XmpPlayer() override = default;

	std::size_t generate(std::span<Sample<C>> buffer) override;

	bool looping() const { return xmp_.looping(); }
	void looping(bool on) { xmp_.looping(on); }
	void reset() { xmp_.reset(); }
	float duration_seconds() const { return xmp_.duration_seconds(); }
	float position_seconds() const { return xmp_.position_seconds(); }
	// Rounded to whole milliseconds, halves away from zero.
	void seek(float seconds);

private:
	Xmp<C> xmp_;
	std::vector<XmpFrame<C>> render_buffer_;
};

} // namespace yrvo::audio
