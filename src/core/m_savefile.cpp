#include "core/m_savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace
{

bool write_all(int fd, const uint8_t *bytes, std::size_t length)
{
	while (length)
	{
		const ssize_t written = write(fd, bytes, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		bytes += written;
		length -= static_cast<std::size_t>(written);
	}
	return true;
}

// Writes the bytes to a new file created with mode and flushes them to the
// disk; 0 or the error number (the file is removed then).
int write_new_file(const std::string &path, const void *data, std::size_t length, mode_t mode)
{
	unlink(path.c_str());
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
	if (fd < 0)
		return errno;
	bool ok = write_all(fd, static_cast<const uint8_t *>(data), length) && fsync(fd) == 0;
	int err = ok ? 0 : (errno ? errno : EIO);
	if (close(fd) != 0 && !err)
		err = errno;
	if (err)
		unlink(path.c_str());
	return err;
}

// Copies the file at from to a new file at to; 0 or the error number.
int copy_file(const std::string &from, const std::string &to, mode_t mode)
{
	const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return errno;
	std::string bytes;
	char chunk[65536];
	ssize_t got;
	while ((got = read(in, chunk, sizeof chunk)) != 0)
	{
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
		{
			const int err = errno;
			close(in);
			return err;
		}
		bytes.append(chunk, static_cast<std::size_t>(got));
	}
	close(in);
	return write_new_file(to, bytes.data(), bytes.size(), mode);
}

// Keeps the file at path as backup; 0 (also when there is no file) or the error number.
int keep_backup(const std::string &path, const std::string &backup, mode_t mode)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return errno == ENOENT ? 0 : errno;
	if (unlink(backup.c_str()) != 0 && errno != ENOENT)
		return errno;
	if (link(path.c_str(), backup.c_str()) != 0)
		return copy_file(path, backup, mode);
	// The link shares the old file's access; it only ever narrows here.
	const mode_t narrowed = st.st_mode & 07777 & (mode | ~static_cast<mode_t>(0777));
	if (narrowed != (st.st_mode & 07777) && chmod(backup.c_str(), narrowed) != 0)
		return errno;
	return 0;
}

} // namespace

savefile_result_t FIL_SaveWithBackup(const std::string &path, const std::string &backup, const void *data,
	std::size_t length, mode_t mode)
{
	if (const int err = keep_backup(path, backup, mode))
		return {savefile_status_t::backup_failed, std::strerror(err)};
	return FIL_SaveReplacing(path, data, length, mode);
}

savefile_result_t FIL_SaveReplacing(const std::string &path, const void *data, std::size_t length, mode_t mode)
{
	const std::string temporary = path + ".tmp";
	if (const int err = write_new_file(temporary, data, length, mode))
		return {savefile_status_t::write_failed, std::strerror(err)};
	if (rename(temporary.c_str(), path.c_str()) != 0)
	{
		const int err = errno;
		unlink(temporary.c_str());
		return {savefile_status_t::write_failed, std::strerror(err)};
	}
	return {savefile_status_t::ok, {}};
}
