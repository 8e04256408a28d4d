/*
 * Implements the stdio-backed file stream, its exceptions and the seek arithmetic that the
 * in-memory streams share. A FileStream owns one FILE handle, and a null handle means empty: read,
 * write and seek refuse it with a domain error, while close and the destructor do nothing. System
 * failures become FileStreamException carrying the text of errno, so errno has to be captured
 * before another library call can change it.
 */
#include "io/streams.hpp"

#include <cerrno>
#include <system_error>

namespace yrvo::io
{

FileStreamException::~FileStreamException() = default;
UnexpectedEof::~UnexpectedEof() = default;

FileStreamException make_exception_from_errno(int err)
{
	return FileStreamException(std::generic_category().message(err));
}

static const char *open_text(FileStreamMode mode)
{
	switch (mode)
	{
	case FileStreamMode::kRead: return "rb";
	case FileStreamMode::kWrite: return "wb";
	case FileStreamMode::kAppend: return "ab";
	}
	// Reached only by a value outside the enumerators, such as one made by a cast.
	throw std::invalid_argument("file stream mode unsupported");
}

FileStream::FileStream(const std::string &path, FileStreamMode mode) : mode_(mode)
{
	const char *how = open_text(mode);
	file_ = std::fopen(path.c_str(), how);
	if (!file_)
		throw make_exception_from_errno(errno);
	// Every read and write goes to the system at once; buffering is the adapters' job.
	if (std::setvbuf(file_, nullptr, _IONBF, 0) != 0)
	{
		// Closing may overwrite errno, so it is saved first. The destructor does not run when a
		// constructor throws, so the handle must be closed here.
		int err = errno;
		std::fclose(file_);
		file_ = nullptr;
		throw make_exception_from_errno(err);
	}
}

FileStream::FileStream(FileStream &&other) noexcept : file_(std::exchange(other.file_, nullptr)), mode_(other.mode_) {}

FileStream &FileStream::operator=(FileStream &&other) noexcept
{
	if (this != &other)
	{
		if (file_)
			std::fclose(file_);
		// Emptying the source keeps its destructor from closing the handle that now belongs to
		// this stream.
		file_ = std::exchange(other.file_, nullptr);
		mode_ = other.mode_;
	}
	return *this;
}

FileStream::~FileStream()
{
	if (file_)
		std::fclose(file_);
}

// Takes the error number of a failed call and leaves the file usable.
static FileStreamException file_error(std::FILE *file)
{
	int err = errno;
	std::clearerr(file);
	// The callers zero errno before the transfer, so 0 here means the library gave no reason, and
	// a general I/O error is reported instead.
	return make_exception_from_errno(err ? err : EIO);
}

std::size_t FileStream::read(std::span<std::byte> buffer)
{
	if (!file_)
		throw std::domain_error("FileStream is empty");
	if (mode_ != FileStreamMode::kRead)
		throw std::domain_error("FileStream is not in read mode");
	errno = 0;
	std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
	if (std::ferror(file_))
		throw file_error(file_);
	// A short count without an error means the end of the file; at the end itself this is 0.
	return n;
}

std::size_t FileStream::write(std::span<const std::byte> buffer)
{
	if (!file_)
		throw std::domain_error("FileStream is empty");
	if (mode_ == FileStreamMode::kRead)
		throw std::domain_error("FileStream is not in writable mode");
	errno = 0;
	std::size_t n = std::fwrite(buffer.data(), 1, buffer.size(), file_);
	if (std::ferror(file_))
		throw file_error(file_);
	return n;
}

int64_t FileStream::seek(SeekFrom origin, int64_t offset)
{
	if (!file_)
		throw std::domain_error("FileStream is empty");
	int whence;
	switch (origin)
	{
	case SeekFrom::kStart: whence = SEEK_SET; break;
	case SeekFrom::kCurrent: whence = SEEK_CUR; break;
	case SeekFrom::kEnd: whence = SEEK_END; break;
	default: throw std::invalid_argument("invalid SeekFrom");
	}
	if (fseeko(file_, static_cast<off_t>(offset), whence) != 0)
		throw make_exception_from_errno(errno);
	off_t position = ftello(file_);
	if (position < 0)
		throw make_exception_from_errno(errno);
	return position;
}

void FileStream::close()
{
	if (!file_)
		return;
	// The handle is given up before closing, so even when fclose fails the stream is empty and the
	// destructor will not close it a second time.
	std::FILE *file = std::exchange(file_, nullptr);
	if (std::fclose(file) != 0)
		throw make_exception_from_errno(errno);
}

namespace detail
{

int64_t memory_seek_target(SeekFrom origin, int64_t offset, uint64_t position, uint64_t size)
{
	// With size 100, kEnd and offset -20 give 80, while -101 gives -1 and throws. Offset 5 gives
	// 105, which is accepted, since only the start is a bound.
	int64_t base = origin == SeekFrom::kStart ? 0
		: origin == SeekFrom::kCurrent        ? static_cast<int64_t>(position)
											  : static_cast<int64_t>(size);
	int64_t target;
	bool overflow = __builtin_add_overflow(base, offset, &target);
	if (origin == SeekFrom::kEnd)
	{
		if (overflow || target < 0)
			throw std::logic_error("end offset is out of bounds");
	}
	else if (overflow || target < 0)
		throw std::logic_error("start offset is out of bounds");
	return target;
}

} // namespace detail

} // namespace yrvo::io
