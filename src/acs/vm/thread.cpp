/*
 * Runs a script thread from where it last stood until it waits, delays, ends or is killed. exec
 * starts a fresh jump count and tries runHot on the common instructions; what that leaves goes to
 * run, which decodes one instruction, acts on it and tries runHot again. Both loops share the
 * thread's stack, sp and locals, while run keeps the code position in a local and copies it to
 * codePtr before the thread pauses or outside code is called. Calls and returns slide localBase
 * and localCount along one locals array, with frames holding the way back. start must come before
 * exec.
 */
#include "acs/vm/thread.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdio>

#include "acs/vm/environment.h"
#include "acs/vm/module.h"

namespace yrvo::acs::vm
{

namespace
{

// A string value that names no string: the one's complement of an entry past
// any table.
constexpr int32_t kNoStringValue = INT32_MIN;

// The operations shared by the variable and array instructions, in the
// published order of each family (the map arrays swap the first two).
enum class Op : uint8_t
{
	// The numeric values matter: run casts an opcode's distance within its family straight to Op,
	// so reordering these would change what the instructions do.
	kAssign,
	kPush,
	kAdd,
	kSub,
	kMul,
	kDiv,
	kMod,
	kInc,
	kDec
};

// The array kinds must stay last: the variable helper tells an array by comparing with kMapArray,
// and then pops an element index as well.
enum class Where : uint8_t
{
	kScript,
	kMap,
	kHub,
	kGlobal,
	kMapArray,
	kHubArray,
	kGlobalArray
};

uint32_t Le32(const uint8_t *at)
{
	return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
		static_cast<uint32_t>(at[3]) << 24;
}

// Keeps the low 32 bits of a 64-bit result, so a fixed-point product or quotient that is too large
// wraps as the plain arithmetic does.
int32_t Wrap(int64_t value)
{
	return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Goes through unsigned because signed overflow is undefined in C++; scripts get plain wrapping
// instead, INT32_MAX + 1 giving INT32_MIN.
int32_t Add(int32_t a, int32_t b)
{
	return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b)
{
	return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Mul(int32_t a, int32_t b)
{
	return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Callers check b != 0; INT_MIN / -1 wraps to INT_MIN, its remainder is 0.
int32_t Div(int32_t a, int32_t b)
{
	return b == -1 ? Sub(0, a) : a / b;
}
int32_t Mod(int32_t a, int32_t b)
{
	return b == -1 ? 0 : a % b;
}

// The operation on a variable's value; false for a division by zero.
bool Apply(Op op, int32_t &value, int32_t operand)
{
	switch (op)
	{
	case Op::kAssign: value = operand; break;
	case Op::kAdd: value = Add(value, operand); break;
	case Op::kSub: value = Sub(value, operand); break;
	case Op::kMul: value = Mul(value, operand); break;
	case Op::kDiv:
		if (operand == 0)
			return false;
		value = Div(value, operand);
		break;
	case Op::kMod:
		if (operand == 0)
			return false;
		value = Mod(value, operand);
		break;
	case Op::kInc: value = Add(value, 1); break;
	case Op::kDec: value = Sub(value, 1); break;
	case Op::kPush: break;
	}
	return true;
}

std::string FixedText(int32_t value)
{
	// %g keeps six significant digits and drops trailing zeros: 98304 prints as 1.5 and 65536 as
	// 1.
	char text[32];
	std::snprintf(text, sizeof text, "%g", static_cast<double>(value) / 65536.0);
	return text;
}

// The instructions most scripts spend their time in, run without the
// interpreter's general machinery: the code position, the stack height and
// the jump count are the loop's own locals (kept in registers, where the
// general loop's are shared with its helpers). Only what cannot fail is done
// here: an instruction that would read past the code, leave the stack, jump
// outside the code or spend the last jump, and every other instruction, is
// left where it stands for the general loop, which then runs or kills it as
// it would have anyway.
struct HotCode
{
	const uint8_t *code;
	// Offsets from code, end exclusive. Jump targets must lie between them, and operands may not
	// be read past end.
	uint32_t begin, end;
	int32_t *stack;
	int32_t *locals; // the running frame's
	uint32_t localCount;
	uint32_t branchLimit;
};

uint32_t Word32(const uint8_t *at)
{
	if constexpr (std::endian::native == std::endian::little)
	{
		// memcpy because an operand can stand at any byte offset, where reading through a uint32_t
		// pointer would be undefined.
		uint32_t value;
		std::memcpy(&value, at, 4);
		return value;
	}
	return Le32(at);
}

// True when it ended on a direct delay of more than 0 tics (delayRef set,
// pcRef past it): the thread is done for this tic.
template <bool kCompressed>
bool RunHot(const HotCode &hot, uint32_t &pcRef, uint32_t &spRef, uint32_t &jumpsRef, int32_t &delayRef)
{
	// Every stack store may alias memory the compiler cannot tell apart: the
	// code's bounds and the frame are copied to locals first.
	const HotCode c = hot;
	const uint8_t *const code = c.code;
	int32_t *const stack = c.stack, *const locals = c.locals;
	const uint32_t begin = c.begin, end = c.end, localCount = c.localCount, branchLimit = c.branchLimit;
	uint32_t pc = pcRef, sp = spRef, jumps = jumpsRef;
	constexpr uint32_t opSize = kCompressed ? 1 : 4, indexSize = kCompressed ? 1 : 4;
	// An instruction from here on has its opcode and a whole word inside the code.
	if (end < opSize + 4)
		return false;
	// The one bounds check for a whole instruction: with compressed code ending at 100, last is
	// 95, and the opcode at 95 with a word at 96 to 99 still fits.
	const uint32_t last = end - (opSize + 4);
	bool delayed = false;
	for (;;)
	{
		if (pc > last)
			break; // near the end: the general loop reads what is left
		const uint8_t *at = code + pc;
		// In compressed code a first byte of 240 or more opens a two-byte opcode; it is mapped to
		// a number that no case has, so the general loop decodes it.
		const uint32_t opcode = kCompressed ? (at[0] < 240 ? at[0] : 0xFFFFFFFFu) : Word32(at);
		const uint8_t *operand = at + opSize;
		const auto index = [&] { return kCompressed ? uint32_t(operand[0]) : Word32(operand); };
		// One unsigned comparison covers both bounds: with begin 100 and end 500, target 90 gives
		// a difference near 2^32, which is not below 400. The limit test accepts exactly the jumps
		// that run's own counter would accept.
		const auto takes = [&](uint32_t target) { return jumps < branchLimit && target - begin < end - begin; };
		// A conditional jump: false when it is to be taken but may not be.
		const auto branch = [&](bool taken) {
			if (!taken)
			{
				pc += opSize + 4;
				return true;
			}
			const uint32_t target = Word32(operand);
			if (!takes(target))
				return false;
			jumps++;
			pc = target;
			return true;
		};
		// In this switch continue means the instruction is done, while break falls to the break
		// below it and leaves the loop. Apart from the delay, a case must break before changing
		// pc, sp, jumps or a local, or the general loop would run the instruction on altered
		// state.
		switch (opcode)
		{
		case 0: pc += opSize; continue; // NOP
		case 3:                         // PUSHNUMBER
			if (sp >= kMaxDataStack)
				break;
			stack[sp++] = static_cast<int32_t>(Word32(operand));
			pc += opSize + 4;
			continue;
		case 14: // ADD
		case 15: // SUB
			if (sp < 2)
				break;
			sp--;
			stack[sp - 1] = opcode == 14 ? Add(stack[sp - 1], stack[sp]) : Sub(stack[sp - 1], stack[sp]);
			pc += opSize;
			continue;
		case 25: // ASSIGNSCRIPTVAR
			if (sp == 0)
				break;
			if (const uint32_t n = index(); n < localCount)
				locals[n] = stack[sp - 1];
			sp--;
			pc += opSize + indexSize;
			continue;
		case 28: // PUSHSCRIPTVAR
			if (sp >= kMaxDataStack)
				break;
			{
				const uint32_t n = index();
				stack[sp++] = n < localCount ? locals[n] : 0;
			}
			pc += opSize + indexSize;
			continue;
		case 46: // INCSCRIPTVAR
			if (const uint32_t n = index(); n < localCount)
				locals[n] = Add(locals[n], 1);
			pc += opSize + indexSize;
			continue;
		case 49: // DECSCRIPTVAR
			if (const uint32_t n = index(); n < localCount)
				locals[n] = Sub(locals[n], 1);
			pc += opSize + indexSize;
			continue;
		case 52: // GOTO
			if (const uint32_t target = Word32(operand); takes(target))
			{
				jumps++;
				pc = target;
				continue;
			}
			break;
		case 53: // IFGOTO
			if (sp == 0)
				break;
			if (!branch(stack[sp - 1] != 0))
				break;
			// The condition is dropped only once the branch is settled; when the jump is refused,
			// the general loop must still find it on the stack.
			sp--;
			continue;
		case 79: // IFNOTGOTO
			if (sp == 0)
				break;
			if (!branch(stack[sp - 1] == 0))
				break;
			sp--;
			continue;
		case 54: // DROP
			if (sp == 0)
				break;
			sp--;
			pc += opSize;
			continue;
		case 56:  // DELAYDIRECT
		case 173: // DELAYDIRECTB
		{
			const int32_t tics = opcode == 56 ? static_cast<int32_t>(Word32(operand)) : operand[0];
			// pc moves past the delay before the loop is left, so the thread resumes at the next
			// instruction rather than delaying again. A delay of 0 or less goes on within the same
			// tic.
			pc += opSize + (opcode == 56 ? 4 : 1);
			delayRef = std::max(tics, 0);
			if (tics <= 0)
				continue;
			delayed = true;
			break;
		}
		default: break;
		}
		break;
	}
	pcRef = pc;
	spRef = sp;
	jumpsRef = jumps;
	return delayed;
}

} // namespace

// ----------------------------------------------------------------- starting and stopping

void Thread::start(const ScriptInfo *startScript, const Module *startModule, MapScope *startScope, const ThreadInfo *,
	const int32_t *args, std::size_t argc)
{
	script = startScript;
	scriptModule = module = startModule;
	scope = startScope;
	codePtr = script->offset;
	state = ThreadState::kRunning;
	delay = 0;
	result = 0;
	frames.clear();
	sp = 0;
	printBuffer.clear();
	localBase = 0;
	// Room for the declared locals or the arguments, whichever is more, up to kMaxLocals.
	// Arguments fill the first locals; surplus ones are dropped and missing ones read as 0.
	localCount = std::min(std::max(script->locals, script->args), kMaxLocals);
	locals.assign(localCount, 0);
	std::copy_n(args, std::min<std::size_t>(argc, localCount), locals.begin());
	// The cache is keyed by module alone, so it has to be forgotten here: the same module may now
	// run under another map scope.
	cachedScopeModule_ = nullptr;
}

void Thread::stop()
{
	// Only marks the thread; its frames, locals and stack stay as they are until start sets them
	// anew.
	state = ThreadState::kStopped;
}

void Thread::push(int32_t value)
{
	if (sp < kMaxDataStack)
		stack[sp++] = value;
	else
	{
		// There is no running instruction to name from here, so the position reported is the one
		// last saved in codePtr.
		killAt_ = codePtr;
		kill(KillKind::kStack, 0);
	}
}

void Thread::waitTag(uint32_t kind, int32_t tag)
{
	// Changing the state is what halts the interpreter: run looks at it after each call-function
	// and line special. codePtr was saved before that call, so the thread later goes on behind it.
	state = ThreadState::kWaitTag;
	waitKind = kind;
	waitValue = tag;
}

uint32_t Thread::stringEntry(int32_t value) const
{
	// The value is resolved against the module whose code is running, which inside a library
	// function is the library and not the script's own module.
	return scope ? scope->getString(value, module) : kNoString;
}

std::string_view Thread::stringText(int32_t value) const
{
	const uint32_t entry = stringEntry(value);
	return entry == kNoString ? std::string_view() : env.strings.text(entry);
}

void Thread::kill(KillKind kind, uint32_t data)
{
	// A second kill does nothing, so error paths may overlap and still give one message. The
	// message goes out before stop, while the thread still has its old state.
	if (state == ThreadState::kStopped)
		return;
	env.printKill(this, static_cast<uint32_t>(kind), data);
	stop();
}

ModuleScope *Thread::moduleScope()
{
	// Looked up again only when the running module changes, as a call into a library or a return
	// from it does. Without a scope the result is null, and callers then read 0 or drop the write.
	if (cachedScopeModule_ != module)
	{
		cachedScope_ = scope ? scope->findModuleScope(module) : nullptr;
		cachedScopeModule_ = module;
	}
	return const_cast<ModuleScope *>(cachedScope_);
}

void Thread::exec()
{
	// The delay is only tested here, not counted down; a waiting, paused or stopped thread is left
	// untouched as well.
	if (state != ThreadState::kRunning || delay > 0)
		return;
	// A script that only counts, jumps and delays is done without the general loop.
	uint32_t jumps = 0;
	// codePtr is passed by reference, so it is already up to date if this ends on a delay;
	// otherwise run starts from it with the jumps spent so far.
	if (runHot(codePtr, jumps))
		return;
	run(jumps);
}

bool Thread::runHot(uint32_t &pc, uint32_t &jumps)
{
	// Built anew for each call because calls and returns resize locals, which can move its
	// storage, and change the frame and the module.
	const HotCode hot{module->bytes.data(), module->codeBegin, module->codeEnd, stack, locals.data() + localBase,
		localCount, env.branchLimit};
	if (Compressed(module->layout))
		return RunHot<true>(hot, pc, sp, jumps, delay);
	return RunHot<false>(hot, pc, sp, jumps, delay);
}

// ----------------------------------------------------------------- the interpreter

// Runs instructions until the thread stops running this tic: it waits,
// delays, suspends, ends or is killed, or a call-function asked it to stop
// for this tic (always false). codePtr holds where it goes on.
bool Thread::run(uint32_t jumps)
{
	const uint8_t *code = nullptr;
	uint32_t end = 0, begin = 0;
	bool compressed = false;
	// Must be used for each change of module: the code pointer, bounds and layout are copies, and
	// a stale one would decode the wrong bytes.
	auto enter = [&](const Module *m) {
		module = m;
		code = m->bytes.data();
		begin = m->codeBegin;
		end = m->codeEnd;
		compressed = Compressed(m->layout);
	};
	enter(module);
	uint32_t pc = codePtr;
	uint32_t at = pc; // the running instruction
	bool fault = false;
	const uint32_t branchLimit = env.branchLimit;

	auto readBytes = [&](uint32_t n) -> uint32_t {
		// A failed read sets fault and makes all later reads give 0, so a handler can read its
		// operands in a row and test fault once. pc > end is tested first because end - pc would
		// wrap around.
		if (fault || pc > end || end - pc < n)
		{
			fault = true;
			return 0;
		}
		uint32_t value = 0;
		if (std::endian::native == std::endian::little && n == 4)
			std::memcpy(&value, code + pc, 4);
		else
			for (uint32_t i = 0; i < n; i++)
				value |= static_cast<uint32_t>(code[pc + i]) << (8 * i);
		pc += n;
		return value;
	};
	auto word = [&] { return readBytes(4); };
	// Operands that compressed code stores in one byte take a whole word otherwise; half does the
	// same for two bytes.
	auto byteB = [&] { return readBytes(compressed ? 1 : 4); };
	auto half = [&] { return readBytes(compressed ? 2 : 4); };
	auto byte = [&] { return readBytes(1); };
	auto outside = [&] {
		killAt_ = at;
		kill(KillKind::kOutOfBounds, 0);
		return false;
	};
	auto die = [&](KillKind kind, uint32_t data) {
		killAt_ = at;
		kill(kind, data);
		return false;
	};
	auto jump = [&](uint32_t target) {
		// The count is shared with runHot and covers one exec, so a script that loops without
		// delaying is killed here instead of holding up the machine.
		if (++jumps > branchLimit)
			return die(KillKind::kBranchLimit, 0);
		if (target < begin || target >= end)
			return outside();
		pc = target;
		return true;
	};
	auto pop = [&](int32_t &value) {
		if (sp == 0)
			return die(KillKind::kStack, 0);
		value = stack[--sp];
		return true;
	};
	auto pushv = [&](int32_t value) {
		if (sp >= kMaxDataStack)
			return die(KillKind::kStack, 0);
		stack[sp++] = value;
		return true;
	};
	auto save = [&] { codePtr = pc; };

	// The variables' and array elements' values: past an end reads give 0 and writes are dropped.
	auto load = [&](Where where, uint32_t index, uint32_t element) -> int32_t {
		switch (where)
		{
		case Where::kScript: return index < localCount ? locals[localBase + index] : 0;
		case Where::kMap:
			// moduleScope follows the running module, so a library's function sees the library's
			// map variables. A number not yet given storage reads as 0, matching what store
			// creates.
			if (ModuleScope *ms = moduleScope(); ms && index < ms->variables.size())
				return ms->variables[index];
			return 0;
		case Where::kHub: return scope && index < kHubVariables ? scope->hub.variables[index] : 0;
		case Where::kGlobal: return scope && index < kGlobalVariables ? scope->hub.global.variables[index] : 0;
		case Where::kMapArray:
			if (ModuleScope *ms = moduleScope(); ms && index < ms->arrays.size() && element < ms->arrays[index].size())
				return ms->arrays[index][element];
			return 0;
		case Where::kHubArray: return scope && index < kHubArrays ? scope->hub.arrays[index].get(element) : 0;
		case Where::kGlobalArray:
			return scope && index < kGlobalArrays ? scope->hub.global.arrays[index].get(element) : 0;
		}
		return 0;
	};
	auto store = [&](Where where, uint32_t index, uint32_t element, int32_t value) {
		switch (where)
		{
		case Where::kScript:
			if (index < localCount)
				locals[localBase + index] = value;
			break;
		case Where::kMap:
			// A module declares only the variables it gives values: the rest
			// of the numbers below the limit start at 0 when first written.
			if (ModuleScope *ms = moduleScope(); ms && index < kMaxMapVariables)
			{
				if (index >= ms->variables.size())
					ms->variables.resize(index + 1);
				ms->variables[index] = value;
			}
			break;
		case Where::kHub:
			if (scope && index < kHubVariables)
				scope->hub.variables[index] = value;
			break;
		case Where::kGlobal:
			if (scope && index < kGlobalVariables)
				scope->hub.global.variables[index] = value;
			break;
		case Where::kMapArray:
			if (ModuleScope *ms = moduleScope(); ms && index < ms->arrays.size() && element < ms->arrays[index].size())
				ms->arrays[index][element] = value;
			break;
		case Where::kHubArray:
			if (scope && index < kHubArrays)
				scope->hub.arrays[index].set(element, value);
			break;
		case Where::kGlobalArray:
			if (scope && index < kGlobalArrays)
				scope->hub.global.arrays[index].set(element, value);
			break;
		}
	};
	// One variable or array instruction: its number operand, then (arrays)
	// the element index and the operand from the stack.
	auto variable = [&](Where where, Op op) {
		const uint32_t index = byteB();
		if (fault)
			return outside();
		const bool array = where >= Where::kMapArray;
		int32_t operand = 0, element = 0;
		// The operand was pushed last and comes off first: with 2 and then 7 on the stack, an
		// array add puts 7 more into element 2. Push, inc and dec have no operand to pop.
		if (op != Op::kPush && op != Op::kInc && op != Op::kDec && !pop(operand))
			return false;
		if (array && !pop(element))
			return false;
		int32_t value = load(where, index, static_cast<uint32_t>(element));
		if (op == Op::kPush)
			return pushv(value);
		if (!Apply(op, value, operand))
			return die(KillKind::kDivideByZero, 0);
		store(where, index, static_cast<uint32_t>(element), value);
		return true;
	};
	auto binary = [&](auto &&f) {
		// b is popped first as it was pushed last, so 5, 3 and SUB give 5 - 3 = 2. After a failed
		// pop the thread is already dead, and the false just travels up.
		int32_t b = 0, a = 0;
		if (!pop(b) || !pop(a))
			return false;
		return pushv(f(a, b));
	};
	auto divide = [&](auto &&f) {
		int32_t b = 0, a = 0;
		if (!pop(b) || !pop(a))
			return false;
		if (b == 0)
			return die(KillKind::kDivideByZero, 0);
		return pushv(f(a, b));
	};
	auto unary = [&](auto &&f) {
		int32_t a = 0;
		if (!pop(a))
			return false;
		return pushv(f(a));
	};
	// A line special with its arguments; the thread stops when the special ended it.
	auto special = [&](int32_t number, const int32_t *args, uint32_t argc) {
		// Saved first, so that if the special pauses this thread it resumes behind the
		// instruction.
		save();
		env.callSpecImpl(this, number, args, argc);
		return state == ThreadState::kRunning;
	};
	auto specialFromStack = [&](uint32_t argc) {
		const int32_t number = static_cast<int32_t>(byteB());
		if (fault)
			return outside();
		if (sp < argc)
			return die(KillKind::kStack, 0);
		int32_t args[5];
		sp -= argc;
		// Copied from the new top upward, which keeps the order of pushing: the first value pushed
		// becomes args[0].
		std::copy_n(stack + sp, argc, args);
		return special(number, args, argc);
	};
	auto specialDirect = [&](uint32_t argc, bool bytes) {
		// The byte form takes one byte for the number and for each argument in either layout; the
		// other form takes its arguments as words.
		const int32_t number = static_cast<int32_t>(bytes ? byte() : byteB());
		int32_t args[5];
		for (uint32_t i = 0; i < argc; i++)
			args[i] = static_cast<int32_t>(bytes ? byte() : word());
		if (fault)
			return outside();
		return special(number, args, argc);
	};
	// A call-function with its arguments; false when the thread stops running this tic.
	auto callFunction = [&](CallFunc func, const int32_t *args, uint32_t argc) {
		save();
		// Only the return value and the state decide whether to go on. pc is not read back, so a
		// codePtr changed by the function is overwritten at the next save.
		const bool wait = func(this, args, argc);
		return !wait && state == ThreadState::kRunning;
	};
	auto registered = [&](const CodeData &data) {
		int32_t args[kMaxCallArgs];
		uint32_t argc = 0;
		for (const char kind : data.operands)
		{
			// S reads nothing from the code: it turns the operand just read from a module string
			// number into a table value, the complement of the entry, so entry 5 becomes -6.
			if (kind == 'S')
			{
				if (argc > 0)
				{
					const uint32_t entry = module->string(static_cast<uint32_t>(args[argc - 1]));
					args[argc - 1] = entry == kNoString ? kNoStringValue : static_cast<int32_t>(~entry);
				}
				continue;
			}
			const uint32_t value = kind == 'W' ? word() : byteB();
			// An operand beyond the limit is still read, to keep pc in step, but not stored.
			if (argc < kMaxCallArgs)
				args[argc++] = static_cast<int32_t>(value);
		}
		if (fault)
			return outside();
		if (data.stackArgs > sp || argc + data.stackArgs > kMaxCallArgs)
			return die(KillKind::kStack, 0);
		sp -= data.stackArgs;
		// Arguments from the stack follow those from the code, in the order they were pushed.
		std::copy_n(stack + sp, data.stackArgs, args + argc);
		argc += data.stackArgs;
		CallFunc func = env.callFunc(data.func);
		if (!func)
			return die(KillKind::kUnknownFunc, data.func);
		return callFunction(func, args, argc);
	};
	auto callByNumber = [&] {
		const uint32_t argc = byteB();
		const uint32_t number = half();
		if (fault)
			return outside();
		if (argc > sp || argc > kMaxCallArgs)
			return die(KillKind::kStack, 0);
		CallFunc func = env.findFuncData(number);
		if (!func)
			return die(KillKind::kUnknownFunc, number);
		int32_t args[kMaxCallArgs];
		sp -= argc;
		std::copy_n(stack + sp, argc, args);
		return callFunction(func, args, argc);
	};
	auto call = [&](bool discard) {
		const uint32_t index = byteB();
		if (fault)
			return outside();
		if (index >= module->functions.size())
			return die(KillKind::kUnknownFunc, index);
		const Module *target = module;
		const FunctionInfo *function = &module->functions[index];
		if (function->imported())
		{
			if (!function->library || function->libraryIndex >= function->library->functions.size())
				return die(KillKind::kUnknownFunc, index);
			// An imported function runs in its library's module, which from then on supplies the
			// code, strings and map variables.
			target = function->library;
			function = &target->functions[function->libraryIndex];
		}
		if (frames.size() >= kMaxCallDepth)
			return die(KillKind::kCallDepth, 0);
		const uint32_t count = function->args + function->locals;
		// The new frame starts right behind the caller's: base 0 with 4 locals puts a callee of 1
		// argument and 2 locals at 4 to 6. The argument becomes local 0 of that frame.
		const uint32_t base = localBase + localCount;
		if (base + count > kMaxThreadLocals)
			return die(KillKind::kCallDepth, 0);
		if (function->args > sp)
			return die(KillKind::kStack, 0);
		// A call spends a jump too, so functions calling in a loop also reach the branch limit.
		if (++jumps > branchLimit)
			return die(KillKind::kBranchLimit, 0);
		// pc already stands behind the call's operand, which makes it the return position. It must
		// be stored before enter and the new frame replace these values.
		frames.push_back({module, pc, localBase, localCount, discard});
		locals.resize(base + count);
		std::fill(locals.begin() + base, locals.end(), 0);
		sp -= function->args;
		std::copy_n(stack + sp, function->args, locals.begin() + base);
		localBase = base;
		localCount = count;
		enter(target);
		// Checked after enter, because begin and end must be those of the module that holds the
		// function.
		if (function->offset < begin || function->offset >= end)
			return outside();
		pc = function->offset;
		return true;
	};
	// A return: the caller's frame back, the value pushed unless discarded.
	auto leave = [&](int32_t value) {
		// A return with no caller ends the script.
		if (frames.empty())
		{
			stop();
			return false;
		}
		const Frame frame = frames.back();
		frames.pop_back();
		// The callee's locals go before localBase is put back, since it still marks where they
		// began. The value is pushed last, onto the data stack that all frames share.
		locals.resize(localBase);
		localBase = frame.localBase;
		localCount = frame.localCount;
		enter(frame.module);
		pc = frame.returnPtr;
		return frame.discard || pushv(value);
	};
	auto delayFor = [&](int32_t tics) {
		save();
		// Negative delays count as 0, and the thread then runs on in the same tic; false stops it
		// with pc already saved behind the instruction.
		delay = std::max(tics, 0);
		return delay == 0;
	};
	auto print = [&](std::string_view text) {
		// Text past kMaxPrintLength is cut without killing the thread. The inner min keeps the
		// subtraction from wrapping if the buffer is already longer.
		const std::size_t room = kMaxPrintLength - std::min<std::size_t>(printBuffer.size(), kMaxPrintLength);
		printBuffer.append(text.substr(0, room));
		return true;
	};

	for (;;)
	{
		// Each round lets the hot loop run as far as it can, then handles the single instruction
		// it stopped at. delay has been set by then, so only the position is left to save.
		if (runHot(pc, jumps))
		{
			save();
			return false;
		}
		// Kept apart from pc, which moves on as operands are read, so that a kill reports where
		// the instruction begins.
		at = pc;
		uint32_t opcode = 0;
		if (compressed)
		{
			// Bytes below 240 are whole opcodes; the others take a second byte: 240, 16 gives 240
			// + 0 + 16 = 256, and 241, 5 gives 240 + 256 + 5 = 501.
			opcode = byte();
			if (opcode >= 240)
				opcode = 240 + ((opcode - 240) << 8) + byte();
		}
		else
			opcode = word();
		if (fault)
			return outside();
		bool go = true;
		switch (opcode)
		{
		case 0: break; // NOP
		case 1:        // TERMINATE
			stop();
			return false;
		case 2: // SUSPEND
			save();
			state = ThreadState::kPaused;
			return false;
		// When the word is cut off a 0 is pushed first, but fault then stops the thread before
		// anything can use it.
		case 3: go = pushv(static_cast<int32_t>(word())) && !fault; break;
		case 4:
		case 5:
		case 6:
		case 7:
		case 8: go = specialFromStack(opcode - 3); break;
		case 9:
		case 10:
		case 11:
		case 12:
		case 13: go = specialDirect(opcode - 8, false); break;
		case 14: go = binary(Add); break;
		case 15: go = binary(Sub); break;
		case 16: go = binary(Mul); break;
		case 17: go = divide(Div); break;
		case 18: go = divide(Mod); break;
		case 19: go = binary([](int32_t a, int32_t b) { return int32_t(a == b); }); break;
		case 20: go = binary([](int32_t a, int32_t b) { return int32_t(a != b); }); break;
		case 21: go = binary([](int32_t a, int32_t b) { return int32_t(a < b); }); break;
		case 22: go = binary([](int32_t a, int32_t b) { return int32_t(a > b); }); break;
		case 23: go = binary([](int32_t a, int32_t b) { return int32_t(a <= b); }); break;
		case 24: go = binary([](int32_t a, int32_t b) { return int32_t(a >= b); }); break;
		// The script variables, the hottest of the variable family.
		case 25: // ASSIGNSCRIPTVAR
		{
			const uint32_t index = byteB();
			if (fault || sp == 0)
				return fault ? outside() : die(KillKind::kStack, 0);
			const int32_t value = stack[--sp];
			if (index < localCount)
				locals[localBase + index] = value;
			break;
		}
		case 28: // PUSHSCRIPTVAR
		{
			const uint32_t index = byteB();
			if (fault || sp >= kMaxDataStack)
				return fault ? outside() : die(KillKind::kStack, 0);
			stack[sp++] = index < localCount ? locals[localBase + index] : 0;
			break;
		}
		case 46: // INCSCRIPTVAR
		case 49: // DECSCRIPTVAR
		{
			const uint32_t index = byteB();
			if (fault)
				return outside();
			if (index < localCount)
				locals[localBase + index] = opcode == 46 ? Add(locals[localBase + index], 1)
														 : Sub(locals[localBase + index], 1);
			break;
		}
		case 52: // GOTO
		{
			const uint32_t target = word();
			go = fault ? outside() : jump(target);
			break;
		}
		case 53: // IFGOTO
		case 79: // IFNOTGOTO
		{
			const uint32_t target = word();
			if (fault || sp == 0)
				return fault ? outside() : die(KillKind::kStack, 0);
			// One test serves both opcodes: 53 jumps on a nonzero value, 79 on zero. The value is
			// popped either way.
			if ((stack[--sp] != 0) == (opcode == 53))
				go = jump(target);
			break;
		}
		case 54: // DROP
		{
			int32_t value = 0;
			go = pop(value);
			break;
		}
		case 55: // DELAY
		{
			int32_t tics = 0;
			if (!pop(tics))
				return false;
			if (!delayFor(tics))
				return false;
			break;
		}
		case 56:  // DELAYDIRECT
		case 173: // DELAYDIRECTB
		{
			const int32_t tics = static_cast<int32_t>(opcode == 56 ? word() : byte());
			if (fault)
				return outside();
			if (!delayFor(tics))
				return false;
			break;
		}
		case 69: // RESTART
			// Counted like a jump, so a script that restarts without delaying is stopped by the
			// limit.
			if (++jumps > branchLimit)
				return die(KillKind::kBranchLimit, 0);
			// Drops all callers and returns to the script's own module, as a restart may come from
			// within a library function. The remaining locals and the data stack keep their
			// values, unlike in start.
			frames.clear();
			localBase = 0;
			localCount = static_cast<uint32_t>(
				std::min<std::size_t>(locals.size(), std::max(script->locals, script->args)));
			locals.resize(localCount);
			enter(scriptModule);
			pc = script->offset;
			break;
		// Both operands are already evaluated and popped, so nothing is short-circuited; the
		// result is 0 or 1.
		case 70: go = binary([](int32_t a, int32_t b) { return int32_t(a && b); }); break;
		case 71: go = binary([](int32_t a, int32_t b) { return int32_t(a || b); }); break;
		case 72: go = binary([](int32_t a, int32_t b) { return a & b; }); break;
		case 73: go = binary([](int32_t a, int32_t b) { return a | b; }); break;
		case 74: go = binary([](int32_t a, int32_t b) { return a ^ b; }); break;
		case 75: go = unary([](int32_t a) { return int32_t(!a); }); break;
		case 76:
			// The count is taken modulo 32, as C++ leaves larger shifts undefined: shifting by 33
			// shifts by 1. The right shift below keeps the sign.
			go = binary([](int32_t a, int32_t b) {
				return static_cast<int32_t>(static_cast<uint32_t>(a) << (static_cast<uint32_t>(b) & 31));
			});
			break;
		case 77: go = binary([](int32_t a, int32_t b) { return a >> (static_cast<uint32_t>(b) & 31); }); break;
		case 78: go = unary([](int32_t a) { return Sub(0, a); }); break;
		case 81: // SCRIPTWAIT
		case 82: // SCRIPTWAITDIRECT
		{
			int32_t number = 0;
			if (opcode == 82)
			{
				number = static_cast<int32_t>(word());
				if (fault)
					return outside();
			}
			else if (!pop(number))
				return false;
			// If the script is not running, the thread goes straight on. Otherwise pc is saved
			// past the instruction, so the test is not made again when the wait ends.
			if (scope && scope->scriptRunning(scope->findScriptRef(number).script))
			{
				save();
				state = ThreadState::kWaitScript;
				waitValue = number;
				return false;
			}
			break;
		}
		case 84: // CASEGOTO
		{
			const int32_t value = static_cast<int32_t>(word());
			const uint32_t target = word();
			if (fault)
				return outside();
			if (sp == 0)
				return die(KillKind::kStack, 0);
			// The value is popped only on a match; otherwise it stays for the next case to
			// compare.
			if (stack[sp - 1] == value)
			{
				sp--;
				go = jump(target);
			}
			break;
		}
		case 256: // CASEGOTOSORTED: from the next multiple of 4, a count, then (value, target) pairs by value
		{
			// Rounded up from the start of the module's bytes, so 13 becomes 16 while 16 stays.
			pc = (pc + 3) & ~3u;
			const uint32_t count = word();
			// Dividing the room left avoids count * 8, which could overflow and let a huge count
			// through. fault is tested first, because pc may lie past end after the rounding.
			if (fault || count > (end - pc) / 8)
				return outside();
			if (sp == 0)
				return die(KillKind::kStack, 0);
			const uint8_t *pairs = code + pc;
			pc += count * 8;
			// Finds the first pair not below the value, by signed comparison. With cases 1, 5, 9
			// and value 5, hi drops to 1, then lo rises to 1, where the pair matches. pc already
			// stands behind the table, so without a match the next instruction runs.
			uint32_t lo = 0, hi = count;
			while (lo < hi)
			{
				const uint32_t mid = lo + (hi - lo) / 2;
				if (static_cast<int32_t>(Le32(pairs + mid * 8)) < stack[sp - 1])
					lo = mid + 1;
				else
					hi = mid;
			}
			if (lo < count && static_cast<int32_t>(Le32(pairs + lo * 8)) == stack[sp - 1])
			{
				sp--;
				go = jump(Le32(pairs + lo * 8 + 4));
			}
			break;
		}
		case 85: printBuffer.clear(); break; // BEGINPRINT
		case 87:                             // PRINTSTRING
		{
			int32_t value = 0;
			go = pop(value) && print(stringText(value));
			break;
		}
		case 88: // PRINTNUMBER
		{
			int32_t value = 0;
			go = pop(value) && print(std::to_string(value));
			break;
		}
		case 89: // PRINTCHARACTER
		{
			int32_t value = 0;
			// Only the low byte of the value is printed.
			go = pop(value) && print(std::string(1, static_cast<char>(value)));
			break;
		}
		// 16.16 fixed point, widened so the product fits: 1.5 * 2.0 is 98304 * 131072, and shifted
		// right by 16 gives 196608, which is 3.0.
		case 136: go = binary([](int32_t a, int32_t b) { return Wrap((int64_t{a} * b) >> 16); }); break;
		// Scaled up before dividing to keep the fraction: 1.5 / 2.0 is 98304 * 65536 / 131072 =
		// 49152, or 0.75.
		case 137: go = divide([](int32_t a, int32_t b) { return Wrap((int64_t{a} * 65536) / b); }); break;
		case 157: // PRINTFIXED
		{
			int32_t value = 0;
			go = pop(value) && print(FixedText(value));
			break;
		}
		case 167: go = pushv(static_cast<int32_t>(byte())) && !fault; break;
		case 168:
		case 169:
		case 170:
		case 171:
		case 172: go = specialDirect(opcode - 167, true); break;
		case 175: // PUSHBYTES
		{
			const uint32_t count = byte();
			// Stops at the first failed push or read; fault has to be tested in the loop, or a
			// cut-off count would go on pushing zeros.
			for (uint32_t i = 0; i < count && go && !fault; i++)
				go = pushv(static_cast<int32_t>(byte()));
			if (fault)
				return outside();
			break;
		}
		case 176:
		case 177:
		case 178:
		case 179:
			// Opcodes 176 to 179 push two to five bytes, as 176 - 174 = 2.
			for (uint32_t i = 0; i < opcode - 174 && go && !fault; i++)
				go = pushv(static_cast<int32_t>(byte()));
			if (fault)
				return outside();
			break;
		case 203: go = call(false); break;
		case 204: go = call(true); break;
		case 205: go = leave(0); break; // RETURNVOID
		case 206:                       // RETURNVAL
		{
			int32_t value = 0;
			go = pop(value) && leave(value);
			break;
		}
		case 216: // DUP
			go = sp == 0 ? die(KillKind::kStack, 0) : pushv(stack[sp - 1]);
			break;
		case 217: // SWAP
			if (sp < 2)
				return die(KillKind::kStack, 0);
			std::swap(stack[sp - 1], stack[sp - 2]);
			break;
		case 225: // TAGSTRING
		{
			if (sp == 0)
				return die(KillKind::kStack, 0);
			int32_t &value = stack[sp - 1];
			// Negative values are tagged already and stay as they are, and so does a number the
			// module has no string for. Module string 3 held in table entry 5 becomes -6.
			if (value >= 0)
				if (const uint32_t entry = module->string(static_cast<uint32_t>(value)); entry != kNoString)
					value = static_cast<int32_t>(~entry);
			break;
		}
		case 257: // SETRESULTVALUE
			go = pop(result);
			break;
		case 351: go = callByNumber(); break;
		default:
			if (opcode >= 25 && opcode <= 51)
			{
				static constexpr Where kFamily[] = {Where::kScript, Where::kMap, Where::kHub};
				// The families are interleaved by place: opcode 41 is 16 past the first, so 16 % 3
				// = 1 picks the map and 16 / 3 = 5 picks kDiv.
				go = variable(kFamily[(opcode - 25) % 3], static_cast<Op>((opcode - 25) / 3));
			}
			else if (opcode >= 181 && opcode <= 189)
				go = variable(Where::kGlobal, static_cast<Op>(opcode - 181));
			else if (opcode >= 207 && opcode <= 243 && (opcode <= 215 || opcode >= 226))
			{
				// Each array family lists push before assign.
				const uint32_t first = opcode <= 215 ? 207 : opcode <= 234 ? 226 : 235;
				const Where where = opcode <= 215 ? Where::kMapArray
					: opcode <= 234               ? Where::kHubArray
												  : Where::kGlobalArray;
				uint32_t n = opcode - first;
				// Swaps the first two to fit Op: 226 has distance 0 and becomes kPush, 227 has
				// distance 1 and becomes kAssign, and the rest already agree.
				n = n == 0 ? 1 : n == 1 ? 0 : n;
				go = variable(where, static_cast<Op>(n));
			}
			else if (const CodeData *data = env.findCodeData(opcode))
				go = registered(*data);
			else
				return die(KillKind::kUnknownCode, opcode);
		}
		if (!go || fault)
		{
			// A handler that returned false has already stopped, paused or delayed the thread, but
			// a cut-off operand may only have set fault. Calling outside again is harmless, since
			// kill ignores a stopped thread.
			if (fault)
				return outside();
			return false;
		}
	}
}

} // namespace yrvo::acs::vm
