/*
 * Compresses RGBA pictures into VP8 packets at the configured size. The caller borrows a frame
 * from new_frame, fills its RGBA buffer and gives it back to encode, which scales it if needed,
 * converts it to I420 inside img_, runs libvpx and lets process deliver the finished packets to
 * write_frame. Frame, RGBA buffer and image are reused from picture to picture, so one frame
 * should be out at a time. The stream has to be ended with flush, as the destructor writes
 * nothing.
 */
#include "media/m_vp8.h"

#include <libyuv/convert.h>
#include <libyuv/scale_argb.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace yrvo::media
{

namespace
{
// The quality_mode numbers are cast straight to vpx_rc_mode, so they have to stay equal to that
// enum's values.
Options &VP8Options()
{
	// Never destroyed: the console keeps pointers to its settings to the end.
	static Options &options = *new Options("vp8",
		{
			{"quality_mode", Options::values<int>("q", {}, {{"vbr", 0}, {"cbr", 1}, {"cq", 2}, {"q", 3}})},
			{"target_bitrate", Options::values<int>("800", {1, {}})},
			{"min_q", Options::values<int>("4", {4, 63})},
			{"max_q", Options::values<int>("55", {4, 63})},
			{"kf_min", Options::values<int>("0", {0, {}})},
			{"kf_max", Options::values<int>("auto", {0, {}}, {{"auto", -1}})},
			{"cpu_used", Options::values<int>("0", {-16, 16})},
			{"cq_level", Options::values<int>("10", {0, 63})},
			{"deadline", Options::values<int>("10", {1, {}}, {{"infinite", 0}})},
			{"sharpness", Options::values<int>("7", {0, 7})},
			{"token_parts", Options::values<int>("0", {0, 3})},
			{"threads", Options::values<int>("1", {1, {}})},
		});
	return options;
}

// Made while the program starts, before the console registers anything.
[[maybe_unused]] const Options &g_vp8_options = VP8Options();

vpx_codec_iface_t *const kCodec = vpx_codec_vp8_cx();

VideoFrame::Buffer Plane(const vpx_image_t &img, int plane, int rows)
{
	const std::size_t stride = static_cast<std::size_t>(img.stride[plane]);
	return {{img.planes[plane], stride * static_cast<std::size_t>(rows)}, stride};
}
} // namespace

std::string VpxError::description() const
{
	const char *detail = vpx_codec_error_detail(&ctx_);
	if (detail)
		return fmt::format("{}: {}", vpx_codec_error(&ctx_), detail);
	return vpx_codec_error(&ctx_);
}

bool YUV420pFrame::BufferRGBA::resize(int new_width, int new_height)
{
	if (new_width == width && new_height == height)
		return false;
	width = new_width;
	height = new_height;
	stride = width * 4;
	size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
	// The 31 spare bytes leave room to start the picture on a 32-byte boundary: for a block at
	// address 40, 40 % 32 is 8, so data starts 24 bytes in, at 64; an aligned block gets offset 0.
	// The offset is worked out after the resize because the vector may have moved.
	storage.resize(size + 31);
	const auto address = reinterpret_cast<uintptr_t>(storage.data());
	data = storage.data() + ((32 - address % 32) % 32);
	return true;
}

void YUV420pFrame::BufferRGBA::erase()
{
	std::fill(storage.begin(), storage.end(), 0);
}

void YUV420pFrame::BufferRGBA::release()
{
	if (storage.empty() && !data)
		return;
	storage = {};
	data = nullptr;
	size = 0;
	// The sizes go to 0 with the memory; if they stayed, a later resize to the same size would
	// return false and leave data null.
	stride = width = height = 0;
}

YUV420pFrame::YUV420pFrame(int pts, Buffer y, Buffer u, Buffer v, BufferRGBA &rgba)
	: VideoFrame(pts), y(y), u(u), v(v), rgba(&rgba)
{
}

VideoFrame::Buffer YUV420pFrame::rgba_buffer() const
{
	return {{rgba->data, rgba->size}, static_cast<std::size_t>(rgba->stride)};
}

void YUV420pFrame::convert() const
{
	// libyuv names its formats by the little-endian word, so its ABGR is R, G, B, A in memory, the
	// order VideoFrame asks for. The picture must already have the planes' size, which encode sees
	// to by scaling first.
	libyuv::ABGRToI420(rgba->data, rgba->stride, y.plane.data(), static_cast<int>(y.row_stride), u.plane.data(),
		static_cast<int>(u.row_stride), v.plane.data(), static_cast<int>(v.row_stride), rgba->width, rgba->height);
}

// Fits the picture into the target with its proportions kept, leaving bars on two sides. 320x200
// into 1280x720: 1.78 > 1.6, so w = 720 * 320 / 200 = 1152 and x = 64. 400x200 into 640x480: h =
// 640 / 2 = 320 and y_offset = 80. The bars are not painted here, so the target must have been
// erased beforehand. Afterwards the frame refers to the target, until new_frame points it back.
void YUV420pFrame::scale(BufferRGBA &target)
{
	const float tw = static_cast<float>(target.width), th = static_cast<float>(target.height);
	const float fw = static_cast<float>(rgba->width), fh = static_cast<float>(rgba->height);
	int x = 0, y_offset = 0, w = target.width, h = target.height;
	if (tw / th > fw / fh)
	{
		w = static_cast<int>(th * fw / fh);
		x = (target.width - w) / 2;
	}
	else
	{
		h = static_cast<int>(tw / (fw / fh));
		y_offset = (target.height - h) / 2;
	}
	uint8_t *corner = target.data + static_cast<std::size_t>(y_offset) * static_cast<std::size_t>(target.stride) +
		static_cast<std::size_t>(x) * 4;
	if (w > 0 && h > 0)
		libyuv::ARGBScale(rgba->data, rgba->stride, rgba->width, rgba->height, corner, target.stride, w, h,
			libyuv::kFilterNone);
	rgba = &target;
}

const Options &VP8Encoder::options()
{
	return VP8Options();
}

void VP8Encoder::CtxDeleter::operator()(vpx_codec_ctx_t *ctx) const
{
	vpx_codec_destroy(ctx);
	delete ctx;
}

VP8Encoder::VP8Encoder(Config config)
{
	const Options &opts = options();
	vpx_codec_enc_cfg_t cfg;
	vpx_codec_enc_config_default(kCodec, &cfg, 0);
	cfg.g_threads = static_cast<unsigned>(opts.get<int>("threads"));
	cfg.g_w = static_cast<unsigned>(config.width);
	cfg.g_h = static_cast<unsigned>(config.height);
	cfg.g_bit_depth = VPX_BITS_8;
	cfg.g_input_bit_depth = 8;
	cfg.g_timebase = {1, config.frame_rate};
	cfg.g_pass = VPX_RC_ONE_PASS;
	cfg.rc_end_usage = static_cast<vpx_rc_mode>(opts.get<int>("quality_mode"));
	cfg.rc_target_bitrate = static_cast<unsigned>(opts.get<int>("target_bitrate"));
	cfg.rc_min_quantizer = static_cast<unsigned>(opts.get<int>("min_q"));
	cfg.rc_max_quantizer = static_cast<unsigned>(opts.get<int>("max_q"));
	cfg.kf_mode = VPX_KF_AUTO;
	cfg.kf_min_dist = static_cast<unsigned>(opts.get<int>("kf_min"));
	const int kf_max = opts.get<int>("kf_max");
	// "auto" allows about half a second between key frames: 60 frames a second give a distance of
	// 30.
	cfg.kf_max_dist = static_cast<unsigned>(kf_max == -1 ? config.frame_rate / 2 : kf_max);

	auto *ctx = new vpx_codec_ctx_t{};
	if (vpx_codec_enc_init(ctx, kCodec, &cfg, 0) != VPX_CODEC_OK)
	{
		const std::string error = VpxError(*ctx).description();
		// Freed by hand, as CtxDeleter would also call vpx_codec_destroy on a context whose set-up
		// failed. The error text is taken first because it is read from the context.
		delete ctx;
		throw std::invalid_argument(fmt::format("vpx_codec_enc_init: {}", error));
	}
	ctx_.reset(ctx);
	img_.reset(vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, cfg.g_w, cfg.g_h, 32));
	if (!img_)
		throw std::runtime_error("vpx_img_alloc");
	frame_rate_ = config.frame_rate;
	threads_ = opts.get<int>("threads");
	deadline_ = opts.get<int>("deadline");
	control<int>(VP8E_SET_CPUUSED, "cpu_used");
	control<int>(VP8E_SET_CQ_LEVEL, "cq_level");
	control<int>(VP8E_SET_SHARPNESS, "sharpness");
	control<int>(VP8E_SET_TOKEN_PARTITIONS, "token_parts");
	frame_ = make_frame(0);
}

VP8Encoder::~VP8Encoder() = default;

template <typename T>
void VP8Encoder::control(int id, const char *option)
{
	const T value = options().get<T>(option);
	if (vpx_codec_control_(ctx_.get(), id, value) != VPX_CODEC_OK)
		throw std::invalid_argument(
			fmt::format("vpx_codec_control: {}, {}={}", VpxError(*ctx_).description(), option, value));
}

std::unique_ptr<YUV420pFrame> VP8Encoder::make_frame(int pts)
{
	const vpx_image_t &img = *img_;
	// Rounds up for odd heights: with a shift of 1, 201 rows give 101 chroma rows and 200 give
	// 100.
	const int chroma_rows = static_cast<int>((img.h + img.y_chroma_shift) >> img.y_chroma_shift);
	return std::make_unique<YUV420pFrame>(pts, Plane(img, VPX_PLANE_Y, static_cast<int>(img.h)),
		Plane(img, VPX_PLANE_U, chroma_rows), Plane(img, VPX_PLANE_V, chroma_rows), rgba_buffer_);
}

std::unique_ptr<VideoFrame> VP8Encoder::new_frame(int frame_width, int frame_height, int pts)
{
	// A new source size can move the bars, so remains of the old picture are wiped from the scaled
	// buffer.
	if (rgba_buffer_.resize(frame_width, frame_height))
		scaled_buffer_.erase();
	// frame_ is empty while lent out; a frame that never came back to encode is replaced here.
	if (!frame_)
		frame_ = make_frame(pts);
	frame_->pts = pts;
	frame_->rgba = &rgba_buffer_;
	return std::move(frame_);
}

void VP8Encoder::encode(std::unique_ptr<VideoFrame> frame)
{
	// Only this encoder's own frames come back.
	frame_.reset(static_cast<YUV420pFrame *>(frame.release()));
	if (frame_->width() == width() && frame_->height() == height())
		scaled_buffer_.release();
	else
	{
		if (scaled_buffer_.resize(width(), height()))
			scaled_buffer_.erase();
		frame_->scale(scaled_buffer_);
	}
	frame_->convert();
	if (vpx_codec_encode(ctx_.get(), img_.get(), frame_->pts, 1, 0, static_cast<unsigned long>(deadline_)) !=
		VPX_CODEC_OK)
		throw std::invalid_argument(
			fmt::format("VP8Encoder::encode: vpx_codec_encode: {}", VpxError(*ctx_).description()));
	process();
}

bool VP8Encoder::process()
{
	bool found = false;
	vpx_codec_iter_t iter = nullptr;
	while (const vpx_codec_cx_pkt_t *packet = vpx_codec_get_cx_data(ctx_.get(), &iter))
	{
		found = true;
		if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
			continue;
		const int pts = static_cast<int>(packet->data.frame.pts);
		{
			// Guards the two counters that frame_count reads together. The scope ends before
			// write_frame, so a frame_count call made from there finds the lock free.
			const std::lock_guard lock(frame_count_mutex_);
			last_end_pts_ = pts + static_cast<int>(packet->data.frame.duration);
			frame_count_++;
		}
		write_frame({static_cast<const std::byte *>(packet->data.frame.buf), packet->data.frame.sz},
			static_cast<float>(pts) / static_cast<float>(frame_rate_),
			(packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0);
	}
	return found;
}

void VP8Encoder::flush()
{
	// A null picture asks libvpx for what it still holds. One call may not empty it, so this goes
	// on until a round yields no packet.
	do
	{
		if (vpx_codec_encode(ctx_.get(), nullptr, 0, 0, 0, 0) != VPX_CODEC_OK)
			throw std::invalid_argument(
				fmt::format("VP8Encoder::flush: vpx_codec_encode: {}", VpxError(*ctx_).description()));
	} while (process());
}

FrameCount VP8Encoder::frame_count() const
{
	const std::lock_guard lock(frame_count_mutex_);
	// After 90 frames at 30 a second the last one ends at 89 + 1 = 90, so the duration is 3.0
	// seconds.
	return {frame_count_, static_cast<float>(last_end_pts_) / static_cast<float>(frame_rate_)};
}

} // namespace yrvo::media
