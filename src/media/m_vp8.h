// The VP8 video encoder over libvpx and the frames it lends out: RGBA at the
// captured size, letterboxed into the video size when the two differ,
// converted to I420 straight into the encoder's image.
#pragma once

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/m_avrecorder_options.h"
#include "media/m_media_encoder.h"

namespace yrvo::media
{

class VpxError
{
public:
	explicit VpxError(vpx_codec_ctx_t &ctx) : ctx_(ctx) {}
	std::string description() const;

private:
	vpx_codec_ctx_t &ctx_;
};

class YUV420pFrame : public VideoFrame
{
public:
	struct BufferRGBA
	{
		uint8_t *data = nullptr; // 32-byte aligned, into storage
		std::size_t size = 0;    // stride x height
		int stride = 0;          // width x 4
		int width = 0, height = 0;
		std::vector<uint8_t> storage;

		// False when the size is already width x height; new bytes are zero.
		bool resize(int width, int height);
		void erase();
		void release();
	};

	YUV420pFrame(int pts, Buffer y, Buffer u, Buffer v, BufferRGBA &rgba);

	int width() const override { return rgba->width; }
	int height() const override { return rgba->height; }
	Buffer rgba_buffer() const override;

	// RGBA into the Y, U and V planes.
	void convert() const;
	// Letterboxes the picture into target, centred, nearest pixel; the frame
	// then refers to target.
	void scale(BufferRGBA &target);

	Buffer y, u, v;
	BufferRGBA *rgba;
};

class VP8Encoder : public VideoEncoder
{
public:
	static const Options &options();

	explicit VP8Encoder(Config config);
	~VP8Encoder() override;
	VP8Encoder(const VP8Encoder &) = delete;
	VP8Encoder &operator=(const VP8Encoder &) = delete;

	std::unique_ptr<VideoFrame> new_frame(int width, int height, int pts) override;
	void encode(std::unique_ptr<VideoFrame> frame) override;
	void flush() override;
	const char *name() const override { return "VP8"; }
	int width() const override { return static_cast<int>(img_->d_w); }
	int height() const override { return static_cast<int>(img_->d_h); }
	int frame_rate() const override { return frame_rate_; }
	int thread_count() const override { return threads_; }
	FrameCount frame_count() const override;

	// The size of the letterbox buffer, 0 x 0 while none is used (tests).
	std::pair<int, int> scaled_buffer_size() const { return {scaled_buffer_.width, scaled_buffer_.height}; }

private:
	struct CtxDeleter
	{
		void operator()(vpx_codec_ctx_t *ctx) const;
	};
	struct ImgDeleter
	{
		void operator()(vpx_image_t *img) const { vpx_img_free(img); }
	};

	template <typename T>
	void control(int id, const char *option);
	bool process();
	std::unique_ptr<YUV420pFrame> make_frame(int pts);

	std::unique_ptr<vpx_codec_ctx_t, CtxDeleter> ctx_;
	std::unique_ptr<vpx_image_t, ImgDeleter> img_;
	int frame_rate_;
	int threads_;
	int deadline_;
	mutable std::recursive_mutex frame_count_mutex_;
	int last_end_pts_ = 0;
	int frame_count_ = 0;
	YUV420pFrame::BufferRGBA rgba_buffer_;
	YUV420pFrame::BufferRGBA scaled_buffer_;
	std::unique_ptr<YUV420pFrame> frame_;
};

} // namespace yrvo::media
