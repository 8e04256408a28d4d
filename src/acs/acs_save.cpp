#include "acs/acs_save.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/acs_thread.h"
#include "acs/vm/serial.h"
#include "console/console.h"
#include "core/savebuffer.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"

namespace yrvo::acs
{

SaveBuffer::SaveBuffer(savebuffer_t *save) : save_(save), start_(reinterpret_cast<char *>(save->p))
{
	if (!save->p || save->p > save->end)
		return;
	char *end = reinterpret_cast<char *>(save->end);
	setp(start_, end);
	setg(start_, start_, end);
}

// Called only once the write area is full: the cursor stands at the end.
SaveBuffer::int_type SaveBuffer::overflow(int_type ch)
{
	if (traits_type::eq_int_type(ch, traits_type::eof()))
		return traits_type::not_eof(ch);
	return traits_type::eof();
}

// Called only once the read area is spent: the cursor stands at the end.
SaveBuffer::int_type SaveBuffer::underflow()
{
	return traits_type::eof();
}

int SaveBuffer::sync()
{
	if (!start_)
		return 0;
	// A stream either writes or reads: the area that moved holds the cursor.
	const char *cursor = pptr() != start_ ? pptr() : gptr();
	save_->p = reinterpret_cast<uint8_t *>(const_cast<char *>(cursor));
	return 0;
}

namespace
{
// The level's objects by save number while a load reads the threads.
std::unordered_map<uint32_t, mobj_t *> *loadingObjects = nullptr;

struct ObjectsByNumber
{
	std::unordered_map<uint32_t, mobj_t *> objects;
	ObjectsByNumber()
	{
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function != P_RemoveThinkerDelayed)
			{
				mobj_t *mo = reinterpret_cast<mobj_t *>(th);
				if (mo->mobjnum)
					objects.emplace(mo->mobjnum, mo);
			}
		loadingObjects = &objects;
	}
	~ObjectsByNumber() { loadingObjects = nullptr; }
	ObjectsByNumber(const ObjectsByNumber &) = delete;
	ObjectsByNumber &operator=(const ObjectsByNumber &) = delete;
};

mobj_t *FindObject(uint32_t number)
{
	if (!loadingObjects)
		return nullptr;
	const auto found = loadingObjects->find(number);
	return found == loadingObjects->end() ? nullptr : found->second;
}

template <typename T>
uint32_t IndexPlusOne(const T *item, const T *table)
{
	return item ? static_cast<uint32_t>(item - table) + 1 : 0;
}

// The item of a number written by IndexPlusOne, the count of the table bounding it.
template <typename T>
T *ItemOf(vm::Serial &serial, T *table, std::size_t count, const char *what)
{
	const uint32_t number = serial.readNumber();
	if (number == 0)
		return nullptr;
	if (number > count)
		throw vm::SerialError(std::string(what) + " out of range (" + std::to_string(number) + ")");
	return &table[number - 1];
}

// A thread reading its state is the scope's own (made by allocThread).
void ReadActivator(vm::Serial &serial, ThreadInfo &info)
{
	info.release();
	if (const uint32_t number = serial.readNumber())
	{
		if (mobj_t *mo = FindObject(number))
			info.setObject(mo);
		else
			CONS_Debug(DBG_GAMELOGIC, "info.mo not found for ACS thread\n");
	}
	info.line = ItemOf(serial, lines, numlines, "activator line");
	const uint32_t side = serial.readNumber();
	if (side > 1)
		throw vm::SerialError("activator side out of range");
	info.side = static_cast<uint8_t>(side);
	info.sector = ItemOf(serial, sectors, numsectors, "activator sector");
	info.po = ItemOf(serial, PolyObjects, numPolyObjects > 0 ? static_cast<std::size_t>(numPolyObjects) : 0,
		"activator polyobject");
}
} // namespace

void Thread::saveState(vm::Serial &serial) const
{
	vm::Thread::saveState(serial);
	const mobj_t *mo = info.presentObject();
	serial.writeNumber(mo ? mo->mobjnum : 0);
	serial.writeNumber(IndexPlusOne<line_t>(info.line, lines));
	serial.writeNumber(info.side);
	serial.writeNumber(IndexPlusOne<sector_t>(info.sector, sectors));
	serial.writeNumber(IndexPlusOne<polyobj_t>(info.po, PolyObjects));
}

void Thread::loadState(vm::Serial &serial)
{
	vm::Thread::loadState(serial);
	ReadActivator(serial, info);
}

} // namespace yrvo::acs

void ACS_Archive(savebuffer_t *save)
{
	uint8_t *const start = save->p;
	std::optional<std::string> error;
	{
		yrvo::acs::SaveBuffer buffer(save);
		try
		{
			yrvo::acs::vm::Serial serial(buffer);
			serial.saveHead();
			ACSEnv.saveState(serial);
			serial.saveTail();
		}
		catch (const yrvo::acs::vm::SerialError &failure)
		{
			error = failure.what();
		}
	}
	if (!error)
		return;
	// Nothing cut is left behind: the save fails as one past its room does.
	CONS_Alert(ALERT_ERROR, "ACS_Archive: %s\n", error->c_str());
	save->p = start;
	save->failed = true;
}

void ACS_UnArchive(savebuffer_t *save)
{
	std::optional<std::string> error;
	{
		yrvo::acs::SaveBuffer buffer(save);
		try
		{
			const yrvo::acs::ObjectsByNumber objects;
			yrvo::acs::vm::Serial serial(buffer);
			serial.loadHead();
			ACSEnv.loadState(serial);
			serial.loadTail();
		}
		catch (const yrvo::acs::vm::SerialError &failure)
		{
			error = failure.what();
		}
	}
	if (!error)
		return;
	CONS_Alert(ALERT_ERROR, "ACS_UnArchive: %s\n", error->c_str());
	// No thread of a state half read runs on.
	ACSEnv.reset();
	save->failed = true;
}
