/*
 * Saves the whole script state to a byte stream and restores it. The stream carries no field
 * names, so each load must read exactly what its save wrote, in the same order. Strings come
 * first, then modules, then global scopes, which nest hub scopes, map scopes and threads; modules
 * refer to strings by index, and map scopes and threads refer to modules by index through the list
 * kept in Serial. Module bytes are not stored, only their size and hash, so loading needs the same
 * modules at hand. Values read are checked before they become an index, a size or a code position,
 * and a mismatch raises SerialError.
 */
#include "acs/vm/serial.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acs/vm/limits.h"
#include "acs/vm/module.h"
#include "acs/vm/thread.h"

namespace yrvo::acs::vm
{

namespace
{
// Six bytes, the closing zero included; it is written and compared like the letters.
constexpr char kHead[6] = {'A', 'C', 'S', 'V', 'M', '\0'};
constexpr uint8_t kFlagSigns = 1;
constexpr uint32_t kMaxTextLength = 1u << 20; // a string of the table

uint32_t Fnv1a(const std::vector<uint8_t> &bytes)
{
	// FNV-1a in 32 bits, where the multiplication wraps by design. No bytes at all give the
	// starting value 0x811C9DC5, so an empty module also has a hash to compare.
	uint32_t hash = 0x811C9DC5u;
	for (const uint8_t byte : bytes)
		hash = (hash ^ byte) * 0x01000193u;
	return hash;
}

void WriteWords(Serial &serial, const int32_t *words, std::size_t count)
{
	// No count goes into the stream, so the reader must know it from elsewhere, such as a fixed
	// array size or a number written just before.
	for (std::size_t i = 0; i < count; i++)
		serial.writeSigned(words[i]);
}

void ReadWords(Serial &serial, int32_t *words, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++)
		words[i] = serial.readSigned();
}

void WriteVector(Serial &serial, const std::vector<int32_t> &values)
{
	serial.writeNumber(static_cast<uint32_t>(values.size()));
	WriteWords(serial, values.data(), values.size());
}

// A vector whose length the reader already knows it must have.
void ReadVectorOfLength(Serial &serial, std::vector<int32_t> &values, const char *what)
{
	// The vector must already have its proper size, which the stream can confirm but not change.
	// Checking first keeps ReadWords within it.
	if (serial.readNumber() != values.size())
		throw SerialError(std::string(what) + " of the wrong size");
	ReadWords(serial, values.data(), values.size());
}

void WriteSparse(Serial &serial, const SparseArray &array)
{
	// The count must match the pairs that follow, and values() must yield them by ascending index,
	// because ReadSparse refuses another order.
	serial.writeNumber(static_cast<uint32_t>(array.count()));
	for (const auto &[index, value] : array.values())
	{
		serial.writeNumber(index);
		serial.writeSigned(value);
	}
}

void ReadSparse(Serial &serial, SparseArray &array)
{
	array.clear();
	const uint32_t count = serial.readNumber();
	uint32_t last = 0;
	for (uint32_t i = 0; i < count; i++)
	{
		const uint32_t index = serial.readNumber();
		// Strictly ascending order also rules out duplicates: 2, 5, 5 fails at the second 5. The
		// first element has no predecessor, so index 0 is accepted there.
		if (i > 0 && index <= last)
			throw SerialError("array elements out of order");
		array.set(index, serial.readSigned());
		last = index;
	}
}

// A scope's flag, variables and arrays.
template <std::size_t V, std::size_t A>
void WriteScopeValues(Serial &serial, bool active, const int32_t (&variables)[V], const SparseArray (&arrays)[A])
{
	// V and A are deduced from the scope's own arrays and not stored, so changing the size of
	// either changes the stream's layout.
	serial.writeBool(active);
	WriteWords(serial, variables, V);
	for (const SparseArray &array : arrays)
		WriteSparse(serial, array);
}

template <std::size_t V, std::size_t A>
void ReadScopeValues(Serial &serial, bool &active, int32_t (&variables)[V], SparseArray (&arrays)[A])
{
	active = serial.readBool();
	ReadWords(serial, variables, V);
	for (SparseArray &array : arrays)
		ReadSparse(serial, array);
}

// Inner scopes by number, each listed once; read reads one scope after its number.
template <typename Map>
void WriteInner(Serial &serial, const Map &scopes)
{
	serial.writeNumber(static_cast<uint32_t>(scopes.size()));
	for (const auto &[n, scope] : scopes)
	{
		serial.writeNumber(n);
		scope->saveState(serial);
	}
}

template <typename Find, typename Read>
void ReadInner(Serial &serial, const char *what, Find &&find, Read &&read)
{
	const uint32_t count = serial.readNumber();
	for (uint32_t i = 0; i < count; i++)
	{
		const uint32_t number = serial.readNumber();
		// Asked before read runs, because read creates the scope and would make every number look
		// taken. A find callback may also record the number it is given, as Environment::loadState
		// does, so it is called once per entry.
		if (find(number))
			throw SerialError(std::string(what) + " listed twice");
		read(number);
	}
}

void RequireCodePosition(const Module *module, uint32_t position, const char *what)
{
	// Both bounds are byte offsets, and a position equal to codeEnd is accepted.
	if (position < module->codeBegin || position > module->codeEnd)
		throw SerialError(std::string(what) + " outside its module's code");
}
} // namespace

// ----------------------------------------------------------------- the stream

void Serial::full()
{
	throw SerialError("out of room for the script state");
}

void Serial::ended()
{
	throw SerialError("unexpected end of the script state");
}

void Serial::outOfRange()
{
	throw SerialError("number longer than 32 bits");
}

void Serial::writeText(std::string_view text)
{
	// The length goes first and no terminator is written, so a text may contain zero bytes.
	writeNumber(static_cast<uint32_t>(text.size()));
	for (const char c : text)
		writeByte(static_cast<uint8_t>(c));
}

void Serial::writeSign(const char (&sign)[5])
{
	// The fifth element of sign is the literal's closing zero and is left out. With signs off
	// nothing is written, and readSign must then consume nothing.
	if (signs)
		for (int i = 0; i < 4; i++)
			writeByte(static_cast<uint8_t>(sign[i]));
}

bool Serial::readBool()
{
	const uint8_t value = readByte();
	// A byte other than 0 or 1 means that the stream is damaged or read out of step.
	if (value > 1)
		throw SerialError("flag out of range");
	return value != 0;
}

uint32_t Serial::readBounded(uint32_t limit, const char *what)
{
	const uint32_t value = readNumber();
	// The limit itself is allowed, so callers pass the largest valid value, not one past it.
	if (value > limit)
		throw SerialError(std::string(what) + " out of range (" + std::to_string(value) + ")");
	return value;
}

std::string Serial::readText(uint32_t maxLength, const char *what)
{
	const uint32_t length = readBounded(maxLength, what);
	std::string text;
	// In steps, so a length the data does not hold allocates no more than it has.
	while (text.size() < length)
	{
		char chunk[4096];
		// A length of 5000 is read as 4096 and then 904 bytes.
		const std::size_t want = std::min<std::size_t>(sizeof chunk, length - text.size());
		const std::streamsize got = buffer_.sgetn(chunk, static_cast<std::streamsize>(want));
		if (got != static_cast<std::streamsize>(want))
			throw SerialError("unexpected end of the script state");
		text.append(chunk, want);
	}
	return text;
}

void Serial::readSign(const char (&sign)[5])
{
	// signs comes from the stream's own flags by way of loadHead, which therefore has to run
	// before the first signature is read.
	if (!signs)
		return;
	for (int i = 0; i < 4; i++)
		if (readByte() != static_cast<uint8_t>(sign[i]))
			throw SerialError(std::string("invalid section signature (") + sign + ")");
}

void Serial::saveHead()
{
	for (const char c : kHead)
		writeByte(static_cast<uint8_t>(c));
	writeNumber(version);
	// The flag goes into the head because the reader must know about the signatures before it
	// meets one.
	writeByte(signs ? kFlagSigns : 0);
}

void Serial::loadHead()
{
	for (const char c : kHead)
		if (readByte() != static_cast<uint8_t>(c))
			throw SerialError("invalid file signature");
	version = readNumber();
	if (version != 0)
		throw SerialError("unknown version " + std::to_string(version));
	const uint8_t flags = readByte();
	// A bit not known here could change the layout of what follows, so it is refused: flags of 3
	// leave 2 after masking.
	if (flags & ~kFlagSigns)
		throw SerialError("unknown flags");
	signs = (flags & kFlagSigns) != 0;
}

void Serial::saveTail()
{
	writeSign("END!");
}

void Serial::loadTail()
{
	readSign("END!");
}

void Serial::addModule(Module *module)
{
	// The index is taken before the push, so the first module gets 0. Saving and loading must add
	// modules in the same order for the indices to agree.
	moduleIndices_.emplace(module, static_cast<uint32_t>(modules_.size()));
	modules_.push_back(module);
}

uint32_t Serial::moduleIndex(const Module *module) const
{
	// Knows just the modules that saveModules has added, so scopes and threads can be written only
	// after it has run.
	const auto it = moduleIndices_.find(module);
	if (it == moduleIndices_.end())
		throw SerialError("a module outside the environment");
	return it->second;
}

Module *Serial::readModule()
{
	// The list is filled by loadModules, so this works only once the module section has been read.
	const uint32_t index = readNumber();
	if (index >= modules_.size())
		throw SerialError("module out of range (" + std::to_string(index) + ")");
	return modules_[index];
}

// ----------------------------------------------------------------- the environment

void Environment::saveStrings(Serial &serial) const
{
	serial.writeSign("STRS");
	serial.writeNumber(static_cast<uint32_t>(strings.size()));
	// Written in index order without the index, since position in the stream is the index.
	for (uint32_t i = 0; i < strings.size(); i++)
		serial.writeText(strings.text(i));
}

void Environment::loadStrings(Serial &serial)
{
	serial.readSign("STRS");
	const uint32_t count = serial.readNumber();
	// Other sections store string indices, so each string must get back the index it had. That
	// needs an empty table at the start and no repeats; otherwise intern returns a number other
	// than i.
	for (uint32_t i = 0; i < count; i++)
		if (strings.intern(serial.readText(kMaxTextLength, "string length")) != i)
			throw SerialError("string " + std::to_string(i) + " repeats an earlier one");
}

void Environment::saveModules(Serial &serial) const
{
	serial.writeSign("MODS");
	serial.writeNumber(static_cast<uint32_t>(modules_.size()));
	// The order of this loop fixes the module indices used in the rest of the stream.
	for (const auto &[name, module] : modules_)
	{
		serial.writeNumber(name.name);
		serial.writeNumber(name.lump);
		serial.writeNumber(static_cast<uint32_t>(module->bytes.size()));
		serial.writeNumber(Fnv1a(module->bytes));
		serial.addModule(module.get());
	}
}

void Environment::loadModules(Serial &serial)
{
	serial.readSign("MODS");
	std::set<ModuleName> listed; // an import may have loaded one already
	const uint32_t count = serial.readNumber();
	for (uint32_t i = 0; i < count; i++)
	{
		ModuleName name;
		name.name = serial.readNumber();
		// Checked before the name is used, as both the module lookup and the error message below
		// rely on a valid string index.
		if (!strings.contains(name.name))
			throw SerialError("module name out of range");
		name.lump = serial.readNumber();
		const uint32_t size = serial.readNumber(), hash = serial.readNumber();
		if (!listed.insert(name).second)
			throw SerialError("module listed twice");
		Module *module = nullptr;
		try
		{
			module = getModule(name);
		}
		catch (const ReadError &)
		{
			module = findModule(name); // refused here as it was where the state was saved, or not: the bytes tell
		}
		// The null test comes first because findModule may find nothing. A module without bytes
		// passes if it was saved with size 0 and the hash of no bytes.
		if (!module || module->bytes.size() != size || Fnv1a(module->bytes) != hash)
			throw SerialError("module \"" + std::string(strings.text(name.name)) + "\" differs from the saved one");
		serial.addModule(module);
	}
	// The listed modules are distinct and present by now, so a differing total means that loading
	// them brought in others, which would have no index here.
	if (modules_.size() != count)
		throw SerialError("the modules import others that were not saved");
}

void Environment::saveState(Serial &serial) const
{
	// Strings before modules before scopes: each section uses indices that the previous ones
	// define.
	saveStrings(serial);
	saveModules(serial);
	serial.writeSign("GSCP");
	WriteInner(serial, globals_);
}

void Environment::loadState(Serial &serial)
{
	// Has to come first, since loadStrings expects to hand out indices from 0.
	reset();
	loadStrings(serial);
	loadModules(serial);
	serial.readSign("GSCP");
	std::set<uint32_t> seen; // the reset may have made global scope 0
	// insert reports false in second for a number already seen, and the negation turns that into
	// "listed twice".
	ReadInner(
		serial, "global scope", [&](uint32_t n) { return !seen.insert(n).second; },
		[&](uint32_t n) { getGlobalScope(n).loadState(serial); });
}

// ----------------------------------------------------------------- scopes

void GlobalScope::saveState(Serial &serial) const
{
	WriteScopeValues(serial, active, variables, arrays);
	serial.writeSign("HSCP");
	WriteInner(serial, hubs_);
}

void GlobalScope::loadState(Serial &serial)
{
	ReadScopeValues(serial, active, variables, arrays);
	serial.readSign("HSCP");
	// The lookup itself detects duplicates here, so this global scope must hold no hub scopes
	// before loading; an existing one would be reported as listed twice.
	ReadInner(
		serial, "hub scope", [&](uint32_t n) { return findHubScope(n); },
		[&](uint32_t n) { getHubScope(n).loadState(serial); });
}

void HubScope::saveState(Serial &serial) const
{
	WriteScopeValues(serial, active, variables, arrays);
	// No signature of its own stands before the map scopes; each of them opens with "MSCP".
	WriteInner(serial, maps_);
}

void HubScope::loadState(Serial &serial)
{
	ReadScopeValues(serial, active, variables, arrays);
	ReadInner(
		serial, "map scope", [&](uint32_t n) { return findMapScope(n); },
		[&](uint32_t n) { getMapScope(n).loadState(serial); });
}

void MapScope::saveState(Serial &serial) const
{
	serial.writeSign("MSCP");
	serial.writeBool(active);
	serial.writeNumber(static_cast<uint32_t>(modules_.size()));
	for (const ModuleScope &scope : modules_)
	{
		serial.writeNumber(serial.moduleIndex(scope.module));
		WriteVector(serial, scope.variables);
		serial.writeNumber(static_cast<uint32_t>(scope.arrays.size()));
		for (const std::vector<int32_t> &array : scope.arrays)
			WriteVector(serial, array);
	}
	// Stopped threads are left out, so they are counted apart instead of using threads_.size().
	// The test here and in the loop that writes them must stay the same, or the count would not
	// match what follows.
	uint32_t live = 0;
	for (const std::unique_ptr<Thread> &thread : threads_)
		live += thread->state != ThreadState::kStopped;
	serial.writeNumber(live);
	for (const std::unique_ptr<Thread> &thread : threads_)
		if (thread->state != ThreadState::kStopped)
			thread->saveState(serial);
}

void MapScope::loadModuleScope(Serial &serial)
{
	Module *module = serial.readModule();
	// Must come before addModule, after which the module would be found in any case.
	if (findModuleScope(module))
		throw SerialError("module scope listed twice");
	// Made as a start makes it, so every size is the module's own.
	const std::size_t at = modules_.size();
	addModule(module);
	modules_.resize(at + 1); // its libraries come as their own entries
	// Taken only after the resize, because adding and removing entries can invalidate references
	// into modules_.
	ModuleScope &scope = modules_[at];
	// Variables past the module's own grow when a script first writes them.
	const uint32_t variables = serial.readBounded(kMaxMapVariables, "map variables");
	// For a module that declares 10 variables, a saved count of 12 adds two and a count of 9 is
	// refused.
	if (variables < scope.variables.size())
		throw SerialError("map variables fewer than the module's");
	scope.variables.resize(variables);
	ReadWords(serial, scope.variables.data(), variables);
	// The module decides how many arrays there are and how long each is, so both are compared and
	// neither is resized.
	if (serial.readNumber() != scope.arrays.size())
		throw SerialError("map arrays of the wrong count");
	for (std::vector<int32_t> &array : scope.arrays)
		ReadVectorOfLength(serial, array, "map array");
}

void MapScope::loadThread(Serial &serial)
{
	std::unique_ptr<Thread> thread = hub.global.env.allocThread();
	// The thread joins threads_ only after it has loaded completely; if loadState throws, the
	// unique_ptr releases it and the list is unchanged.
	thread->scope = this;
	thread->loadState(serial);
	threads_.push_back(std::move(thread));
}

void MapScope::loadState(Serial &serial)
{
	serial.readSign("MSCP");
	active = serial.readBool();
	// A module can have one scope per map, so the number of modules in the stream is the upper
	// limit.
	const uint32_t modules = serial.readBounded(static_cast<uint32_t>(serial.modules().size()), "module scope count");
	for (uint32_t i = 0; i < modules; i++)
		loadModuleScope(serial);
	const uint32_t threads = serial.readBounded(kMaxThreads, "thread count");
	for (uint32_t i = 0; i < threads; i++)
		loadThread(serial);
}

// ----------------------------------------------------------------- threads

void Thread::saveState(Serial &serial) const
{
	serial.writeSign("THRD");
	serial.writeNumber(serial.moduleIndex(scriptModule));
	// The script pointer is stored as its index in the module's list, which requires that it
	// points into scriptModule->scripts. The module of the running code is written apart, as it
	// can differ from the script's own.
	serial.writeNumber(static_cast<uint32_t>(script - scriptModule->scripts.data()));
	serial.writeNumber(serial.moduleIndex(module));
	serial.writeByte(static_cast<uint8_t>(state));
	serial.writeSigned(delay);
	serial.writeSigned(result);
	serial.writeNumber(waitKind);
	serial.writeSigned(waitValue);
	serial.writeNumber(codePtr);
	serial.writeNumber(static_cast<uint32_t>(frames.size()));
	for (const Frame &frame : frames)
	{
		serial.writeNumber(serial.moduleIndex(frame.module));
		serial.writeNumber(frame.returnPtr);
		serial.writeNumber(frame.localBase);
		serial.writeNumber(frame.localCount);
		serial.writeBool(frame.discard);
	}
	WriteVector(serial, locals);
	serial.writeNumber(localBase);
	serial.writeNumber(localCount);
	serial.writeNumber(sp);
	// Only the sp words in use are saved, and sp goes first so that the reader knows how many to
	// expect.
	WriteWords(serial, stack, sp);
	serial.writeText(printBuffer);
}

void Thread::loadState(Serial &serial)
{
	serial.readSign("THRD");
	scriptModule = serial.readModule();
	const uint32_t scriptIndex = serial.readNumber();
	// Checked before the address is taken. The pointer kept in script is good only as long as the
	// module's script list is not rebuilt.
	if (scriptIndex >= scriptModule->scripts.size())
		throw SerialError("script out of range (" + std::to_string(scriptIndex) + ")");
	script = &scriptModule->scripts[scriptIndex];
	module = serial.readModule();
	const uint8_t stateNumber = serial.readByte();
	// Stopped threads are not saved, so kStopped is refused along with every number above it. This
	// relies on the states that can be saved being numbered below kStopped.
	if (stateNumber >= static_cast<uint8_t>(ThreadState::kStopped))
		throw SerialError("thread state out of range");
	state = static_cast<ThreadState>(stateNumber);
	delay = serial.readSigned();
	result = serial.readSigned();
	waitKind = serial.readNumber();
	waitValue = serial.readSigned();
	codePtr = serial.readNumber();
	// Checked against module, whose code is running, and not scriptModule; hence module is read
	// before the position.
	RequireCodePosition(module, codePtr, "code position");
	const uint32_t frameCount = serial.readBounded(kMaxCallDepth, "call depth");
	frames.clear();
	uint32_t base = 0; // each frame's locals follow its caller's
	for (uint32_t i = 0; i < frameCount; i++)
	{
		Frame frame{};
		frame.module = serial.readModule();
		frame.returnPtr = serial.readNumber();
		RequireCodePosition(frame.module, frame.returnPtr, "return position");
		frame.localBase = serial.readNumber();
		frame.localCount = serial.readBounded(kMaxThreadLocals, "frame locals");
		frame.discard = serial.readBool();
		// Frames must tile the locals without gaps or overlaps. With frames of 4 and 6 locals, the
		// bases are 0 and 4, and the running function's base is 10.
		if (frame.localBase != base)
			throw SerialError("call frames out of order");
		base = frame.localBase + frame.localCount;
		frames.push_back(frame);
	}
	// The limit is applied before the allocation, so a bad count cannot ask for more than
	// kMaxThreadLocals words.
	locals.assign(serial.readBounded(kMaxThreadLocals, "local count"), 0);
	ReadWords(serial, locals.data(), locals.size());
	localBase = serial.readNumber();
	localCount = serial.readBounded(kMaxThreadLocals, "locals");
	// The running function's locals close the row: with a base of 10 and 3 locals, the vector must
	// hold exactly 13.
	if (localBase != base || localBase + localCount != locals.size())
		throw SerialError("locals out of order");
	// A full stack, sp equal to kMaxDataStack, is valid. Words from sp upwards are not in the
	// stream and stay as they were.
	sp = serial.readBounded(kMaxDataStack, "data stack");
	ReadWords(serial, stack, sp);
	printBuffer = serial.readText(kMaxPrintLength, "print buffer");
	// These three fields are not in the stream, so they are reset here and nothing from an earlier
	// use of the thread object lingers.
	cachedScope_ = nullptr;
	cachedScopeModule_ = nullptr;
	killAt_ = 0;
}

} // namespace yrvo::acs::vm
