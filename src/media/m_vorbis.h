// The Vorbis audio encoder over libvorbis: variable bit rate by quality, or
// managed bit rate when any of the three rates is set.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <array>
#include <string>

#include "media/m_avrecorder_options.h"
#include "media/m_media_encoder.h"

namespace yrvo::media
{

class VorbisError
{
public:
	explicit VorbisError(int error) : error_(error) {}
	int error() const { return error_; }
	std::string name() const;

private:
	int error_;
};

class VorbisEncoder : public AudioEncoder
{
public:
	using HeaderPackets = std::array<ogg_packet, 3>;

	static const Options &options();

	explicit VorbisEncoder(Config config);
	~VorbisEncoder() override;
	VorbisEncoder(const VorbisEncoder &) = delete;
	VorbisEncoder &operator=(const VorbisEncoder &) = delete;

	void encode(std::span<const float> samples) override { analyse(samples); }
	void flush() override { analyse({}); }
	const char *name() const override { return "Vorbis"; }
	int channels() const override { return channels_; }
	int sample_rate() const override { return sample_rate_; }

	// Identification, comment and setup headers; they point into the
	// encoder's state and stay valid until the next call.
	HeaderPackets generate_headers();

protected:
	void write_packet(const ogg_packet &packet);

private:
	void analyse(std::span<const float> samples);

	vorbis_info vi_;
	vorbis_dsp_state vd_;
	vorbis_block vb_;
	int channels_;
	int sample_rate_;
};

} // namespace yrvo::media
