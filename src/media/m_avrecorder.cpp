/*
 * Records a movie by passing sound and pictures through two queues to one worker thread that
 * encodes them into a container. push_audio and new_staging_video_frame admit units through
 * Queue::advance, which keeps the timestamps and the size and duration limits; encode_queues swaps
 * whole batches out and encodes them without holding queue_mutex_. Reaching a limit closes a
 * queue, and the worker ends once both are closed and empty, which makes invalid() true. The file
 * is finished in ~Impl, which ~AVRecorder runs on a detached thread counted in Finishing. The
 * functions at the end drive the one global recorder from the console settings.
 */
#include "media/m_avrecorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "media/m_avrecorder_options.h"
#include "media/m_webm.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "audio/i_sound.h"
#include "sdl/i_system.h"

std::shared_ptr<yrvo::media::AVRecorder> g_av_recorder;

namespace yrvo::media
{

namespace
{
// Sound the worker has not taken yet, at most: past it the recording ends.
constexpr float kMaxAudioWait = 2.0f;
// Silence added at the stop so that the sound reaches the last picture, at most.
constexpr float kMaxSoundPadding = 0.5f;
constexpr double kMiB = 1048576.0;
// Staging frames kept for reuse: the queue's three and the one being filled.
constexpr std::size_t kMaxFreeFrames = 4;

// The threads finishing files, so that shutdown can wait for them.
struct Finishing
{
	std::mutex mutex;
	std::condition_variable done;
	int running = 0;
};

Finishing &FinishingThreads()
{
	static Finishing finishing;
	return finishing;
}
} // namespace

class AVRecorder::Impl
{
public:
	template <typename E>
	struct Queue;

	explicit Impl(Config config);
	~Impl();
	Impl(const Impl &) = delete;
	Impl &operator=(const Impl &) = delete;

	void push_audio(std::span<const audio::Sample<2>> frames);
	std::unique_ptr<StagingVideoFrame> new_staging_video_frame(uint32_t width, uint32_t height);
	void push_video(std::unique_ptr<StagingVideoFrame> frame);
	bool invalid() const { return !valid_.load(); }
	const char *format_name() const { return container_->name(); }
	void print_configuration() const;
	void draw_statistics() const;
	const MediaContainer &container() const { return *container_; }
	std::size_t queued_video_frames() const
	{
		const std::lock_guard lock(queue_mutex_);
		// Pictures in the worker's hands, or one still being filled, count in queued_ but not in
		// vec_; together they add one at most. With 2 in vec_ and queued_ at 5 the answer is 3.
		return video_queue_.vec_.size() + (video_queue_.queued_ > video_queue_.vec_.size() ? 1 : 0);
	}

private:
	void container_dtor_handler(const MediaContainer &container) const;
	std::optional<int> advance_video_pts();
	void close_queue(bool &finished);
	// Silence after the sound's last buffer up to the end of the last picture.
	void pad_sound_to_pictures();
	void worker();
	int encode_queues();
	std::unique_ptr<VideoFrame> convert_staging_video_frame(const StagingVideoFrame &staging);
	void update_video_frame_rate_avg();
	bool has_data() const;
	bool finished() const;

	std::optional<uint64_t> max_size_;
	std::optional<float> max_duration_;
	// The duration as asked for: close_queue may shorten max_duration_, while the closing message
	// still quotes this one.
	std::optional<float> max_duration_config_;
	std::string file_name_;
	// Declared after the limits and before the encoders: if the constructor throws, members go in
	// reverse order, so the encoders are released first and the limits outlive the container and
	// its callback.
	std::unique_ptr<MediaContainer> container_;
	std::unique_ptr<AudioEncoder> audio_encoder_;
	std::unique_ptr<VideoEncoder> video_encoder_;

public:
	// One stream's waiting units. A unit is a stereo frame for sound and a whole picture for
	// video. From the worker's start to its join the fields are used under queue_mutex_.
	template <typename E>
	struct Queue
	{
		using Units = std::conditional_t<std::is_same_v<E, AudioEncoder>, std::vector<float>,
			std::vector<std::unique_ptr<StagingVideoFrame>>>;

		Units vec_;
		// Units admitted and not yet encoded, including the batch the worker holds. For sound,
		// 4410 units here stand for 8820 floats.
		uint64_t queued_ = 0;
		E *encoder_ = nullptr;
		Impl *impl_ = nullptr;
		// True until bind supplies an encoder, so a stream that is not recorded refuses every
		// unit.
		bool finished_ = true;
		// The position just after the last admitted unit, counted in units; -1 before the first.
		int pts_ = -1;

		void bind(Impl *impl, E *encoder)
		{
			impl_ = impl;
			encoder_ = encoder;
			finished_ = encoder == nullptr;
		}
		int rate() const
		{
			if constexpr (std::is_same_v<E, AudioEncoder>)
				return encoder_->sample_rate();
			else
				return encoder_->frame_rate();
		}
		bool finished() const { return finished_; }
		int pts() const { return pts_; }
		// Admits count units from start, or refuses (and maybe closes the queue at a limit).
		bool advance(int start, int count);
	};

private:
	Queue<AudioEncoder> audio_queue_;
	Queue<VideoEncoder> video_queue_;
	// Cleared by the worker as it ends, or by the destructor to end it. Atomic because invalid()
	// reads it without the lock.
	std::atomic<bool> valid_ = true;
	std::atomic<float> video_frame_rate_avg_ = 0;
	uint32_t video_start_time_ = 0;
	int video_frame_count_reference_ = 0;
	float video_duration_reference_ = 0;
	std::string stop_reason_; // why the recorder closed its queues itself
	// The worker's side of the queues, and staging frames it is done with (under the lock).
	std::vector<float> audio_taken_;
	std::vector<std::unique_ptr<StagingVideoFrame>> video_taken_;
	std::vector<std::unique_ptr<StagingVideoFrame>> free_frames_;
	bool worker_failed_ = false;
	bool worker_waiting_ = false; // the worker sleeps on queue_cond_ (under the lock)
	mutable std::recursive_mutex queue_mutex_;
	// The _any kind is needed because std::condition_variable waits on a plain std::mutex only.
	std::condition_variable_any queue_cond_;
	std::thread thread_;
};

template <typename E>
bool AVRecorder::Impl::Queue<E>::advance(int start, int count)
{
	if (!impl_->valid_ || finished_)
		return false;
	const int end = start + count;
	// Drops a second picture for the same slot. At 30 frames a second tics 0 and 1 both scale to
	// position 0: the first sets pts_ to 1, and the second would end at 1 again.
	if (end <= pts_)
		return false;
	const float rate = static_cast<float>(this->rate());
	if (impl_->max_duration_)
	{
		// The limit in units: 10 seconds at 32 pictures a second allow 320, so the unit ending at
		// 321 closes the queue.
		const int units = static_cast<int>(*impl_->max_duration_ / (1.0f / rate));
		if (end > units)
		{
			impl_->close_queue(finished_);
			return false;
		}
	}
	if (impl_->max_size_)
	{
		// Before the first packet the encoder knows no rate (a zero period): only the file counts.
		const BitRate bit_rate = encoder_->estimated_bit_rate();
		// The container's size does not yet hold the waiting units, so they are priced at the
		// encoder's estimated rate: 2 seconds waiting at 1,000,000 bits per 1 second period add
		// 250,000 bytes.
		double pending = 0.0;
		if (bit_rate.period > 0)
			pending = static_cast<double>(queued_ + static_cast<uint64_t>(count)) * (1.0 / rate) / bit_rate.period *
				static_cast<double>(bit_rate.bits) * 0.125;
		const double estimate = pending + static_cast<double>(impl_->container_->size());
		// Closing at 99% of the limit leaves a little room for error in the estimate.
		if (estimate > static_cast<double>(*impl_->max_size_) * 0.99)
		{
			impl_->close_queue(finished_);
			return false;
		}
	}
	pts_ = end;
	queued_ += static_cast<uint64_t>(count);
	return true;
}

AVRecorder::Impl::Impl(Config config)
	: max_size_(config.max_size), max_duration_(config.max_duration), max_duration_config_(config.max_duration),
	  file_name_(config.file_name)
{
	MediaContainer::Config container_config{config.file_name,
		[this](const MediaContainer &container) { container_dtor_handler(container); }};
	if (config.make_container)
		container_ = config.make_container(std::move(container_config));
	else
		container_ = std::make_unique<WebmContainer>(std::move(container_config));
	if (config.audio)
		audio_encoder_ = container_->make_audio_encoder({2, config.audio->sample_rate});
	if (config.video)
		video_encoder_ = container_->make_video_encoder(
			{config.video->width, config.video->height, config.video->frame_rate});
	audio_queue_.bind(this, audio_encoder_.get());
	video_queue_.bind(this, video_encoder_.get());
	video_start_time_ = I_GetTime();
	// The thread starts last, when all that the worker reads is in place. If a step above throws,
	// there is no running thread to join.
	thread_ = std::thread([this] { worker(); });
}

AVRecorder::Impl::~Impl()
{
	{
		const std::lock_guard lock(queue_mutex_);
		// Set under the lock, so that the worker cannot test its wait condition, miss this change
		// and then sleep through the notification.
		valid_ = false;
	}
	queue_cond_.notify_one();
	thread_.join();
	const auto report = [](const std::exception &error) {
		CONS_Alert(ALERT_ERROR, "AVRecorder::Impl::~Impl: %s\n", error.what());
	};
	try
	{
		// What the worker had not taken yet still goes into the file.
		if (!worker_failed_)
		{
			// The padding goes in first so that encode_queues takes it with the rest. One pass is
			// enough, since it empties both queues and the worker has been joined. After a worker
			// failure both steps are skipped, as a batch may have broken off halfway.
			pad_sound_to_pictures();
			encode_queues();
		}
	}
	catch (const std::exception &error)
	{
		report(error);
	}
	// Each encoder ends its own stream, so that one that fails costs the other nothing.
	for (const auto &[queue_finished, encoder] :
		{std::pair<bool, MediaEncoder *>{audio_queue_.finished(), audio_encoder_.get()},
			{video_queue_.finished(), video_encoder_.get()}})
		try
		{
			// A stream without an encoder counts as finished, so the null pointer is never used. A
			// queue closed at a limit is not flushed either.
			if (!queue_finished)
				encoder->flush();
		}
		catch (const std::exception &error)
		{
			report(error);
		}
	audio_queue_.vec_.clear();
	video_queue_.vec_.clear();
	free_frames_.clear();
	// The encoders were made by the container, so they go before it. Resetting the container here,
	// not in the implicit member clean-up, keeps this whole object alive for its callback.
	video_encoder_.reset();
	audio_encoder_.reset();
	container_.reset();
}

void AVRecorder::Impl::pad_sound_to_pictures()
{
	const std::lock_guard lock(queue_mutex_);
	if (audio_queue_.finished() || video_queue_.finished() || audio_queue_.pts() < 0 || video_queue_.pts() <= 0)
		return;
	// The device hands sound over a buffer at a time, so at the stop the sound may end a buffer or
	// two before the last picture, and the container writes no picture past the sound's end.
	const int64_t rate = audio_queue_.rate();
	// The last picture's end in sound frames, rounded up. Pictures ending at 70 with 35 a second
	// need 88200 frames at 44100 Hz; if the sound ends at 87318, 882 are missing, well under the
	// limit of 22050.
	const int64_t wanted = (int64_t{video_queue_.pts()} * rate + video_queue_.rate() - 1) / video_queue_.rate();
	const int64_t missing = wanted - audio_queue_.pts();
	// A device that stopped delivering keeps its short track: only a buffer's gap is filled.
	if (missing <= 0 || missing > static_cast<int64_t>(kMaxSoundPadding * static_cast<float>(rate)))
		return;
	// Written straight into the queue because advance refuses everything once valid_ is false. The
	// vector grows by two floats a frame, while queued_ and pts_ count frames.
	audio_queue_.vec_.resize(audio_queue_.vec_.size() + static_cast<std::size_t>(missing) * 2, 0.0f);
	audio_queue_.queued_ += static_cast<uint64_t>(missing);
	audio_queue_.pts_ += static_cast<int>(missing);
}

// The caller holds queue_mutex_. Cutting max_duration_ to what the container holds now makes the
// other queue close itself at its next unit past that point, so both streams end close together.
// The wake-up lets a sleeping worker see that the queues are finished.
void AVRecorder::Impl::close_queue(bool &finished)
{
	finished = true;
	const float duration = container_->duration();
	max_duration_ = max_duration_ ? std::min(*max_duration_, duration) : duration;
	queue_cond_.notify_one();
}

void AVRecorder::Impl::push_audio(std::span<const audio::Sample<2>> frames)
{
	if (frames.empty())
		return;
	bool wake = false;
	{
		const std::lock_guard lock(queue_mutex_);
		// The batch being encoded still counts in queued_. At 44100 Hz the limit is 88200 stereo
		// frames.
		if (!audio_queue_.finished() &&
			static_cast<float>(audio_queue_.queued_) > kMaxAudioWait * static_cast<float>(audio_queue_.rate()))
		{
			// The worker is far behind: end the recording cleanly rather than grow without bound.
			stop_reason_ = "the sound waited more than 2 seconds for the encoder";
			// With both queues closed the worker encodes what is left and ends. It also prints
			// stop_reason_, so the audio thread does no console output here.
			close_queue(audio_queue_.finished_);
			if (!video_queue_.finished())
				close_queue(video_queue_.finished_);
			return;
		}
		const int count = static_cast<int>(frames.size());
		// Sound is placed by counting frames, not by the clock. pts_ starts at -1, so the start is
		// held at 0: a first buffer of 441 frames covers 0 to 441 and the next begins at 441.
		if (!audio_queue_.advance(std::max(audio_queue_.pts(), 0), count))
			return;
		// Reads the span as one run of interleaved floats, two a frame, which relies on Sample<2>
		// holding nothing but its two amplitudes.
		const float *floats = frames.front().amplitudes.data();
		audio_queue_.vec_.insert(audio_queue_.vec_.end(), floats, floats + frames.size() * 2);
		// A busy worker finds the samples on its next pass, and pictures wake it often; a waiting
		// one is woken once a tenth of a second is ready, after the lock is free, so the audio
		// thread seldom pays for a wake-up and the worker does not wake into a held lock.
		wake = worker_waiting_ && audio_queue_.queued_ >= static_cast<uint64_t>(audio_queue_.rate() / 10);
	}
	if (wake)
		queue_cond_.notify_one();
}

std::optional<int> AVRecorder::Impl::advance_video_pts()
{
	// With three pictures waiting the encoder is behind, so this one is dropped and the game does
	// not wait. The encoder test must come before its frame rate is used below.
	if (video_queue_.vec_.size() > 2 || !video_encoder_)
		return {};
	// Signed 64-bit arithmetic, so that a clock reading below the start gives 0 instead of
	// wrapping to a huge unsigned number.
	const int64_t whole = std::max<int64_t>(0, int64_t{I_GetTime()} - int64_t{video_start_time_});
	const float tics = static_cast<float>(whole) + static_cast<float>(g_time.timefrac) / 65536.0f;
	// Held below the largest int, so that pts + 1 cannot overflow in a recording of years.
	const float scaled = std::min(tics * (static_cast<float>(video_encoder_->frame_rate()) / 35.0f), 2.0e9f);
	// Whole tics plus the fraction, scaled from 35 a second to the movie's rate: 70.5 tics at 30
	// frames a second give 60.43, so position 60.
	const int pts = static_cast<int>(scaled);
	if (!video_queue_.advance(pts, 1))
		return {};
	return pts;
}

// A returned frame has already taken its time slot, so the caller should fill it and hand it to
// push_video. A reused one still holds an old picture, so every byte must be overwritten.
std::unique_ptr<AVRecorder::StagingVideoFrame> AVRecorder::Impl::new_staging_video_frame(uint32_t width,
	uint32_t height)
{
	std::unique_ptr<StagingVideoFrame> frame;
	std::optional<int> pts;
	{
		const std::lock_guard lock(queue_mutex_);
		pts = advance_video_pts();
		if (!pts)
			return nullptr;
		// A frame the worker is done with, when of this size: its pages are mapped already.
		const auto reusable = std::find_if(free_frames_.begin(), free_frames_.end(),
			[&](const auto &spare) { return spare->width == width && spare->height == height; });
		if (reusable != free_frames_.end())
		{
			frame = std::move(*reusable);
			free_frames_.erase(reusable);
		}
	}
	// Allocated after the lock is released: clearing 768000 bytes for a 640x400 picture would
	// otherwise hold up the audio thread.
	if (!frame)
	{
		frame = std::make_unique<StagingVideoFrame>();
		frame->screen.resize(static_cast<std::size_t>(width) * height * 3);
		frame->width = width;
		frame->height = height;
	}
	frame->pts = *pts;
	return frame;
}

// Checks no limit, because the slot was admitted when the frame was handed out. A frame that
// arrives after its queue closed is still queued.
void AVRecorder::Impl::push_video(std::unique_ptr<StagingVideoFrame> frame)
{
	{
		const std::lock_guard lock(queue_mutex_);
		video_queue_.vec_.push_back(std::move(frame));
	}
	queue_cond_.notify_one();
}

bool AVRecorder::Impl::has_data() const
{
	return !audio_queue_.vec_.empty() || !video_queue_.vec_.empty();
}

bool AVRecorder::Impl::finished() const
{
	return audio_queue_.finished() && video_queue_.finished();
}

void AVRecorder::Impl::worker()
{
	try
	{
		for (;;)
		{
			int result;
			while ((result = encode_queues()) == 1)
				;
			if (result == 2 || !valid_)
				break;
			std::unique_lock lock(queue_mutex_);
			// Set and cleared under the lock, which wait gives up only while sleeping, so
			// push_audio sees true only when a wake-up may be needed.
			worker_waiting_ = true;
			// finished() is part of the condition because a limit can close both queues with no
			// data left; the next encode_queues then returns 2 and ends the loop.
			queue_cond_.wait(lock, [this] { return !valid_ || has_data() || finished(); });
			worker_waiting_ = false;
		}
	}
	catch (const std::exception &error)
	{
		// The destructor reads this after joining the thread, so it needs no lock.
		worker_failed_ = true;
		CONS_Alert(ALERT_ERROR, "AVRecorder::Impl::worker: %s\n", error.what());
	}
	{
		const std::lock_guard lock(queue_mutex_);
		if (!stop_reason_.empty())
			CONS_Alert(ALERT_ERROR, "AVRecorder::Impl::worker: %s\n", stop_reason_.c_str());
	}
	valid_ = false;
}

// Returns 1 after encoding something, 2 when both queues are closed and empty, and 0 when there is
// nothing to do yet. It runs on the worker, then on the destructor's thread after the join, so the
// taken vectors are never shared.
int AVRecorder::Impl::encode_queues()
{
	bool worked = false;
	uint64_t audio_taken = 0, video_taken = 0;
	// The vectors trade places with the queues', so each keeps its capacity.
	{
		const std::lock_guard lock(queue_mutex_);
		audio_taken_.swap(audio_queue_.vec_);
		audio_taken = audio_queue_.queued_;
	}
	if (!audio_taken_.empty())
	{
		// Encoding runs without the lock, so the game and audio threads can go on queueing. The
		// encoder exists here, since a queue without one admits nothing.
		audio_encoder_->encode(audio_taken_);
		audio_taken_.clear();
		const std::lock_guard lock(queue_mutex_);
		// Subtracts the count noted at the swap instead of writing zero: if 6000 frames were taken
		// and 500 more came in meanwhile, 500 must remain.
		audio_queue_.queued_ -= audio_taken;
		worked = true;
	}
	{
		const std::lock_guard lock(queue_mutex_);
		video_taken_.swap(video_queue_.vec_);
		video_taken = video_queue_.queued_;
	}
	if (!video_taken_.empty())
	{
		for (const std::unique_ptr<StagingVideoFrame> &frame : video_taken_)
			video_encoder_->encode(convert_staging_video_frame(*frame));
		update_video_frame_rate_avg();
		const std::lock_guard lock(queue_mutex_);
		video_queue_.queued_ -= video_taken;
		for (std::unique_ptr<StagingVideoFrame> &frame : video_taken_)
			if (free_frames_.size() < kMaxFreeFrames)
				free_frames_.push_back(std::move(frame));
		video_taken_.clear();
		worked = true;
	}
	if (worked)
		return 1;
	const std::lock_guard lock(queue_mutex_);
	// Closed queues may still hold units admitted earlier, so both tests are needed before the
	// worker may end.
	return finished() && !has_data() ? 2 : 0;
}

std::unique_ptr<VideoFrame> AVRecorder::Impl::convert_staging_video_frame(const StagingVideoFrame &staging)
{
	std::unique_ptr<VideoFrame> frame = video_encoder_->new_frame(static_cast<int>(staging.width),
		static_cast<int>(staging.height), staging.pts);
	const VideoFrame::Buffer rgba = frame->rgba_buffer();
	const std::size_t width = static_cast<std::size_t>(frame->width());
	for (std::size_t row = 0; row < static_cast<std::size_t>(frame->height()); row++)
	{
		// Input rows are packed at three bytes a pixel, while output rows lie row_stride bytes
		// apart, so each side needs its own offset.
		const uint8_t *in = staging.screen.data() + row * width * 3;
		uint8_t *out = rgba.plane.data() + row * rgba.row_stride;
		for (std::size_t x = 0; x < width; x++, in += 3, out += 4)
		{
			out[0] = in[0];
			out[1] = in[1];
			out[2] = in[2];
			out[3] = 255;
		}
	}
	return frame;
}

void AVRecorder::Impl::update_video_frame_rate_avg()
{
	const FrameCount count = video_encoder_->frame_count();
	const float elapsed = count.duration - video_duration_reference_;
	if (elapsed < 1.0f)
		return;
	// Averages over at least one second of movie time, not wall time: going from 100 frames at 3.0
	// s to 135 at 4.0 s gives 35.
	video_frame_rate_avg_ = static_cast<float>(count.frames - video_frame_count_reference_) / elapsed;
	video_frame_count_reference_ = count.frames;
	video_duration_reference_ = count.duration;
}

// The container's callback, given to it in the constructor. It prints the final size and duration
// next to the limits that were set.
void AVRecorder::Impl::container_dtor_handler(const MediaContainer &container) const
{
	const uint64_t size = container.size();
	if (max_size_ && size > *max_size_)
		CONS_Alert(ALERT_WARNING, "%s\n",
			fmt::format("Video size has exceeded limit {} > {} ({}%). This should not happen, please report this bug.",
				size, *max_size_, static_cast<float>(*max_size_) / static_cast<float>(size) * 100.0f)
				.c_str());
	std::string line = fmt::format("Video saved: {} ({:.2f}",
		std::filesystem::path(container.file_name()).filename().string(), static_cast<double>(size) / kMiB);
	if (max_size_)
		line += fmt::format("/{:.2f}", static_cast<double>(*max_size_) / kMiB);
	line += fmt::format(" MB, {:.1f}", container.duration());
	if (max_duration_config_)
		line += fmt::format("/{:.1f}", *max_duration_config_);
	line += " seconds)";
	CONS_Printf("%s\n", line.c_str());
}

void AVRecorder::Impl::print_configuration() const
{
	if (audio_encoder_)
		CONS_Printf("Audio: %s %dch %d Hz\n", audio_encoder_->name(), audio_encoder_->channels(),
			audio_encoder_->sample_rate());
	if (video_encoder_)
		CONS_Printf("Video: %s %dx%d %d fps %d threads\n", video_encoder_->name(), video_encoder_->width(),
			video_encoder_->height(), video_encoder_->frame_rate(), video_encoder_->thread_count());
}

void AVRecorder::Impl::draw_statistics() const
{
	const auto text = [](int x, uint32_t colour, const std::string &value) {
		const uint32_t flags = V_SNAPTOBOTTOM | V_SNAPTORIGHT | colour;
		V_DrawStringScaled(x * FRACUNIT, 190 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags,
			colour ? V_GetStringColormap(colour) : nullptr, 2, value.c_str());
	};
	const float average = video_frame_rate_avg_;
	// The average is 0 until a full second is encoded, which must not show as slow. At 35 frames a
	// second the figure turns red below 21.
	const bool slow = video_encoder_ && average > 0 &&
		average < 0.6f * static_cast<float>(video_encoder_->frame_rate());
	text(200, slow ? uint32_t{V_REDMAP} : 0u, fmt::format("{:.0f}", average));
	text(230, 0, fmt::format("{:.1f}s", container_->duration()));
	const uint64_t size = container_->size();
	// Turns yellow within the last 1 MiB before the limit.
	const bool near_limit = max_size_ && size + 1048576 >= *max_size_;
	text(260, near_limit ? uint32_t{V_YELLOWMAP} : 0u, fmt::format("{:.1f} MB", static_cast<double>(size) / kMiB));
}

AVRecorder::AVRecorder(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}

AVRecorder::~AVRecorder()
{
	Finishing &finishing = FinishingThreads();
	{
		const std::lock_guard lock(finishing.mutex);
		// Counted before the thread exists, so that a wait begun right after this destructor
		// cannot find zero and return early.
		finishing.running++;
	}
	std::thread([impl = std::move(impl_), &finishing]() mutable {
		// Joins the worker and finishes the file. The count may drop only afterwards, or a waiter
		// would go on with the file incomplete.
		impl.reset();
		const std::lock_guard lock(finishing.mutex);
		finishing.running--;
		// Notified with the lock held, so a waiter cannot return before this call is done with the
		// condition variable.
		finishing.done.notify_all();
	}).detach();
}

void AVRecorder::push_audio_samples(std::span<const audio::Sample<2>> frames)
{
	impl_->push_audio(frames);
}

std::unique_ptr<AVRecorder::StagingVideoFrame> AVRecorder::new_staging_video_frame(uint32_t width, uint32_t height)
{
	return impl_->new_staging_video_frame(width, height);
}

void AVRecorder::push_staging_video_frame(std::unique_ptr<StagingVideoFrame> frame)
{
	impl_->push_video(std::move(frame));
}

bool AVRecorder::invalid() const
{
	return impl_->invalid();
}

const char *AVRecorder::format_name() const
{
	return impl_->format_name();
}

void AVRecorder::print_configuration() const
{
	impl_->print_configuration();
}

void AVRecorder::draw_statistics() const
{
	impl_->draw_statistics();
}

float AVRecorder::duration() const
{
	return impl_->container().duration();
}

uint64_t AVRecorder::size() const
{
	return impl_->container().size();
}

std::size_t AVRecorder::queued_video_frames() const
{
	return impl_->queued_video_frames();
}

} // namespace yrvo::media

using yrvo::media::AVRecorder;

namespace
{
// The order matters: a recorder still shared with the sound side is not destroyed yet, so the wait
// would not count it. I_UpdateAudioRecorder therefore comes between the reset and the wait.
void StopRecorder()
{
	g_av_recorder.reset();
	I_UpdateAudioRecorder();
	M_AVRecorder_WaitForFinishing();
}

// A file stopped just before quitting still gets its cues and duration.
void ShutdownRecorder()
{
	StopRecorder();
}

std::pair<int, int> VideoSize()
{
	const int w = vid.width, h = vid.height;
	// The whole-number scale over 320x200, at least 1. A 1366x768 screen gives 3, so case 1
	// records 455x256 and case 2 910x512; dividing before multiplying keeps the sizes exact
	// multiples of the base.
	const int k = std::max(1, std::min(w / 320, h / 200));
	switch (cv_movie_resolution.value)
	{
	case 0: return {w, h};
	case 1: return {w / k, h / k};
	case 2: return {w / k * 2, h / k * 2};
	case 3: return {w / k * 4, h / k * 4};
	case 4: return {vid.realwidth, vid.realheight};
	default: break;
	}
	const char *text = cv_movie_custom_resolution.string ? cv_movie_custom_resolution.string : "";
	int width = 0, height = 0;
	// Both numbers must be read and lie within 16 to 7680, so "640" or "8x8" throws;
	// M_AVRecorder_Open catches that and reports it.
	if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 16 || width > 7680 || height < 16 || height > 7680)
		throw std::invalid_argument(
			fmt::format("Bad movie_custom_resolution '{}', should be <width>x<height> (e.g. 640x400)", text));
	return {width, height};
}

AVRecorder::Config RecorderConfig(const char *path)
{
	AVRecorder::Config config;
	config.file_name = path;
	// The value is 16.16 fixed point in MiB, and zero or less means no limit: 8.5 is stored as
	// 557056 and becomes 8912896 bytes.
	if (cv_movie_size.value > 0)
		config.max_size = static_cast<uint64_t>(static_cast<double>(cv_movie_size.value) / 65536.0 * 1048576.0);
	if (cv_movie_duration.value > 0)
		config.max_duration = static_cast<float>(cv_movie_duration.value) / 65536.0f;
	// "-nosound" leaves the device to the music alone: such a game records no sound.
	if (I_SoundStarted() && !sound_disabled && cv_movie_sound.value)
		config.audio = AVRecorder::Config::Audio{44100};
	const auto [width, height] = VideoSize();
	config.video = AVRecorder::Config::Video{width, height, cv_movie_fps.value};
	return config;
}
} // namespace

void M_AVRecorder_WaitForFinishing()
{
	auto &finishing = yrvo::media::FinishingThreads();
	std::unique_lock lock(finishing.mutex);
	finishing.done.wait(lock, [&] { return finishing.running == 0; });
}

void M_ResetAVRecorder()
{
	StopRecorder();
	g_av_recorder.reset();
	I_RemoveExitFunc(ShutdownRecorder);
}

const char *M_AVRecorder_GetFileExtension()
{
	return AVRecorder::file_extension();
}

const char *M_AVRecorder_GetCurrentFormat()
{
	return g_av_recorder ? g_av_recorder->format_name() : "WebM";
}

bool M_AVRecorder_Open(const char *path)
{
	// Once in the list, however many recordings open.
	I_RemoveExitFunc(ShutdownRecorder);
	I_AddExitFunc(ShutdownRecorder);
	try
	{
		// Built completely before the global changes, so a failure leaves the current recorder in
		// place. On success the assignment lets go of any earlier one.
		auto recorder = std::make_shared<AVRecorder>(RecorderConfig(path));
		g_av_recorder = std::move(recorder);
		I_UpdateAudioRecorder();
		return true;
	}
	catch (const std::exception &error)
	{
		CONS_Alert(ALERT_ERROR, "Exception starting video recorder: %s\n", error.what());
		return false;
	}
}

// Returns without waiting for the file, unlike StopRecorder; the detached thread finishes it.
void M_AVRecorder_Close()
{
	g_av_recorder.reset();
	I_UpdateAudioRecorder();
}

void M_AVRecorder_PrintCurrentConfiguration()
{
	if (g_av_recorder)
		g_av_recorder->print_configuration();
}

// True does not mean that the file is complete: the container is closed when the recorder is
// destroyed, so M_AVRecorder_Close is still needed.
bool M_AVRecorder_IsExpired()
{
	return g_av_recorder && g_av_recorder->invalid();
}

void M_AVRecorder_PushFrame(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	if (!g_av_recorder || !rgb)
		return;
	std::unique_ptr<AVRecorder::StagingVideoFrame> frame = g_av_recorder->new_staging_video_frame(width, height);
	if (!frame)
		return;
	// Copies width x height x 3 bytes, so rgb must hold at least that many. The caller may reuse
	// its buffer as soon as this returns.
	std::copy(rgb, rgb + frame->screen.size(), frame->screen.begin());
	g_av_recorder->push_staging_video_frame(std::move(frame));
}

void M_AVRecorder_DrawFrameRate()
{
	if (cv_movie_showfps.value && g_av_recorder)
		g_av_recorder->draw_statistics();
}

void M_AVRecorder_AddCommands()
{
	// Both calls come before register_all, which registers just the variables pending at that
	// moment.
	yrvo::media::VorbisEncoder::options();
	yrvo::media::VP8Encoder::options();
	yrvo::media::Options::register_all();
}
