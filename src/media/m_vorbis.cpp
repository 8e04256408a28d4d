/*
 * Turns interleaved float samples into Vorbis packets and passes each to write_frame with its
 * time. The constructor reads the console settings once and builds three libvorbis states, each on
 * top of the one before; the destructor clears them in reverse. Both encode and flush run through
 * analyse, which feeds the samples in and drains whatever packets are ready. The stream headers
 * don't take that path: the owner fetches them with generate_headers.
 */
#include "media/m_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <fmt/format.h>

#include <stdexcept>

namespace yrvo::media
{

namespace
{
void runtime_assert(VorbisError error, const char *what)
{
	if (error.error() != 0)
		throw std::runtime_error(fmt::format("{}: {}", what, error.name()));
}

Options &VorbisOptions()
{
	// Never destroyed: the console keeps pointers to its settings to the end.
	static Options &options = *new Options("vorbis",
		{
			{"quality", Options::values<float>("0", {-0.1f, 1.0f})},
			{"max_bitrate", Options::values<int>("-1", {-1, {}})},
			{"nominal_bitrate", Options::values<int>("-1", {-1, {}})},
			{"min_bitrate", Options::values<int>("-1", {-1, {}})},
		});
	return options;
}

// Made while the program starts, before the console registers anything.
[[maybe_unused]] const Options &g_vorbis_options = VorbisOptions();
} // namespace

std::string VorbisError::name() const
{
	switch (error_)
	{
	case OV_EINVAL: return "Invalid settings (OV_EINVAL)";
	case OV_EIMPL: return "Invalid settings (OV_EIMPL)";
	case OV_EFAULT: return "Internal error (OV_EFAULT)";
	default: return fmt::format("error {}", error_);
	}
}

const Options &VorbisEncoder::options()
{
	return VorbisOptions();
}

VorbisEncoder::VorbisEncoder(Config config) : channels_(config.channels), sample_rate_(config.sample_rate)
{
	const Options &opts = options();
	const int max_bitrate = opts.get<int>("max_bitrate");
	const int nominal_bitrate = opts.get<int>("nominal_bitrate");
	const int min_bitrate = opts.get<int>("min_bitrate");
	vorbis_info_init(&vi_);
	int result;
	// All three rates at -1 select quality mode. A single rate set, say a nominal 128000, selects
	// managed mode, and the other two are passed on as -1.
	if (max_bitrate == -1 && nominal_bitrate == -1 && min_bitrate == -1)
	{
		const float quality = opts.get<float>("quality");
		result = vorbis_encode_init_vbr(&vi_, channels_, sample_rate_, quality);
		if (result != 0)
		{
			vorbis_info_clear(&vi_);
			throw std::invalid_argument(
				fmt::format("vorbis_encode_init: {}, quality={}", VorbisError(result).name(), quality));
		}
	}
	else
	{
		result = vorbis_encode_init(&vi_, channels_, sample_rate_, max_bitrate, nominal_bitrate, min_bitrate);
		if (result != 0)
		{
			vorbis_info_clear(&vi_);
			throw std::invalid_argument(
				fmt::format("vorbis_encode_init: {}, max_bitrate={}, nominal_bitrate={}, min_bitrate={}",
					VorbisError(result).name(), max_bitrate, nominal_bitrate, min_bitrate));
		}
	}
	// A constructor that throws gets no destructor call, so each failing step clears what the
	// earlier ones built: the info here, the dsp state and then the info below.
	try
	{
		runtime_assert(VorbisError(vorbis_analysis_init(&vd_, &vi_)), "vorbis_analysis_init");
	}
	catch (...)
	{
		vorbis_info_clear(&vi_);
		throw;
	}
	try
	{
		runtime_assert(VorbisError(vorbis_block_init(&vd_, &vb_)), "vorbis_block_init");
	}
	catch (...)
	{
		vorbis_dsp_clear(&vd_);
		vorbis_info_clear(&vi_);
		throw;
	}
}

VorbisEncoder::~VorbisEncoder()
{
	vorbis_block_clear(&vb_);
	vorbis_dsp_clear(&vd_);
	vorbis_info_clear(&vi_);
}

VorbisEncoder::HeaderPackets VorbisEncoder::generate_headers()
{
	HeaderPackets packets;
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	const int result = vorbis_analysis_headerout(&vd_, &comment, &packets[0], &packets[1], &packets[2]);
	// The packets point into the state behind vd_, not into comment, so comment can be cleared
	// before they are returned.
	vorbis_comment_clear(&comment);
	if (result != 0)
		throw std::invalid_argument(fmt::format("vorbis_analysis_headerout: {}", VorbisError(result).name()));
	return packets;
}

void VorbisEncoder::analyse(std::span<const float> samples)
{
	// 2048 floats in stereo are 1024 frames. Zero frames is libvorbis's mark for the end of the
	// stream, so an empty batch, or one shorter than a single frame, ends it.
	const int frames = channels_ > 0 ? static_cast<int>(samples.size() / static_cast<std::size_t>(channels_)) : 0;
	if (frames > 0)
	{
		float **buffer = vorbis_analysis_buffer(&vd_, frames);
		// The recorder always makes a stereo encoder; a mono one takes the left channel.
		for (int i = 0; i < frames; i++)
			for (int c = 0; c < channels_ && c < 2; c++)
				buffer[c][i] = samples[static_cast<std::size_t>(i * channels_ + c)];
	}
	runtime_assert(VorbisError(vorbis_analysis_wrote(&vd_, frames)), "vorbis_analysis_wrote");
	// A batch may complete no block or several. Each block goes through analysis and then the
	// bitrate manager, which decides when packets come out; the null argument to vorbis_analysis
	// means that the packet is collected from the manager instead.
	while (vorbis_analysis_blockout(&vd_, &vb_) == 1)
	{
		runtime_assert(VorbisError(vorbis_analysis(&vb_, nullptr)), "vorbis_analysis");
		runtime_assert(VorbisError(vorbis_bitrate_addblock(&vb_)), "vorbis_bitrate_addblock");
		ogg_packet packet;
		int result;
		while ((result = vorbis_bitrate_flushpacket(&vd_, &packet)) == 1)
			write_packet(packet);
		runtime_assert(VorbisError(result), "vorbis_bitrate_flushpacket");
	}
}

void VorbisEncoder::write_packet(const ogg_packet &packet)
{
	// The granule position counts sample frames, so 48000 at 48 kHz becomes 1.0 second.
	const float time = static_cast<float>(vorbis_granule_time(&vd_, packet.granulepos));
	write_frame({reinterpret_cast<const std::byte *>(packet.packet), static_cast<std::size_t>(packet.bytes)}, time,
		true);
}

} // namespace yrvo::media
