// The map scripts' block of the network save: a stream buffer over the save
// buffer, through which the script machine writes and reads its state
// (acs/vm/serial.h) and each thread its activator.
#pragma once

#include <streambuf>

struct savebuffer_t;

namespace yrvo::acs
{

// Bytes go to and come from the save buffer from its cursor on; at its end
// the buffer refuses them (end of file: overflow and underflow) and the save
// or load fails. The room between cursor and end is the stream's write and
// read area, so a byte costs no call; sync (and the destructor) moves the
// save buffer's cursor past what was written or read.
class SaveBuffer : public std::streambuf
{
public:
	explicit SaveBuffer(savebuffer_t *save);
	~SaveBuffer() override { sync(); }
	SaveBuffer(const SaveBuffer &) = delete;
	SaveBuffer &operator=(const SaveBuffer &) = delete;

protected:
	int_type overflow(int_type ch) override;
	int_type underflow() override;
	int sync() override;

private:
	savebuffer_t *save_;
	char *start_; // the cursor when the stream began
};

} // namespace yrvo::acs
