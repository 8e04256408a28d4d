/*
 * Compiles Lua snippets and checks what the compiler makes of them. One group compares parts of
 * the instruction listing, which pins down constant folding, operator priority, register use and
 * jumps. A second group expects exact error messages, including those for the compiler's limits.
 * The last test passes compiled functions to the bytecode checker, then damages them one
 * instruction or flag at a time and expects a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blua/ldebug.h"
#include "blua/lopcodes.h"
#include "blua_compile.h"

namespace unity_blua_lparser_test {

namespace {

using namespace blua_test;

using Compiler = StateTest;
using Lines = std::vector<std::string>;

// The expected lines fix registers and constant numbers as well as meaning, so a change in code
// generation fails here even if programs still behave the same. In the loop whose local x is
// captured by a closure, continue needs a CLOSE of its own, because its jump to FORLOOP skips the
// CLOSE 4 at the end of the block.
TEST_F(Compiler, ListingExcerpts) {
  // Folding must give exact 32-bit results. 3 ^ 19 is 1162261467, but floats of that size are 128
  // apart, so 1162261504 comes out. % takes the sign of its left operand: -7 % 2 is -1 and 7 % -2
  // is 1. The smallest integer divided by -1 has no 32-bit result and needs a case of its own, as
  // a plain C++ division would be undefined.
  const struct {
    // In an assignment, $ reads the target in the same position as the value, and $N the target
    // numbered N. In a, b = $ + 1, $ * 2 the first value waits in register 2 while the second is
    // computed from b, and a is written last. This way the values see the targets as they were
    // before the assignment.
    const char* code;
    // A negative operand is a constant: -1 is the first, often the global's name, and -2 the
    // second. After the semicolon come the constants' values, with '-' for a register. Jumps count
    // from the next instruction, so JMP 2 as instruction 1 goes to 4.
    Lines excerpt;
  } cases[] = {
      // Folding: / and % truncate, ^ through single precision, ~ folds.
      {"x = 7 / 2", {"LOADK 0 -2 ; 3"}},
      {"x = -7 / 2", {"LOADK 0 -2 ; -3"}},
      {"x = -7 % 2", {"LOADK 0 -2 ; -1"}},
      {"x = 7 % -2", {"LOADK 0 -2 ; 1"}},
      {"x = 0x7FFFFFFF + 1", {"LOADK 0 -2 ; -2147483648"}},
      {"x = 2 ^ 31", {"LOADK 0 -2 ; -2147483648"}},
      {"x = 3 ^ 19", {"LOADK 0 -2 ; 1162261504"}},
      {"x = 7 ^ 10", {"LOADK 0 -2 ; 282475264"}},
      {"x = 2 ^ -1", {"LOADK 0 -2 ; 0"}},
      {"x = 0 ^ -1", {"LOADK 0 -2 ; -2147483648"}}, // infinity
      {"x = -2147483648 / -1", {"LOADK 0 -2 ; -2147483648"}},
      {"x = -2147483648 % -1", {"LOADK 0 -2 ; 0"}},
      {"x = ~0", {"LOADK 0 -2 ; -1"}},
      {"x = ~5 ~= !6", {"EQ 0 -2 -3 ; -6 -7"}},
      // Not folded: division by zero, length, the binary bitwise operators.
      {"x = 7 / 0", {"DIV 0 -3 -2 ; 7 0"}},
      {"x = 7 % 0", {"MOD 0 -3 -2"}},
      {"x = 1 << 4", {"BITSHL 0 -2 -3 ; 1 4"}},
      // & | ^^ share a priority, >> binds tighter: ((6 & 3) | 1) ^^ (2 >> 1).
      {"x = 6 & 3 | 1 ^^ 2 >> 1",
       {"BITAND 0 -2 -3 ; 6 3", "BITOR 0 0 -4 ; - 1", "BITSHR 1 -5 -4 ; 2 1", "BITXOR 0 0 1"}},
      {"x = #'abc'", {"LOADK 0 -2 ; \"abc\"", "LEN 0 0"}},
      // Truth: the numeral 0 is false.
      {"if 0 then A() end", {"JMP 2 ; to 4", "GETGLOBAL 0 -1 ; A"}},
      {"if 1 then A() end", {"GETGLOBAL 0 -1 ; A", "CALL 0 1 1", "RETURN 0 1"}},
      {"x = not 0", {"LOADBOOL 0 1 0"}},
      {"x = not 5", {"LOADBOOL 0 0 0"}},
      {"x = not nil", {"LOADBOOL 0 1 0"}},
      {"x = not 'x'", {"LOADBOOL 0 0 0"}},
      {"while 0 do end", {"JMP 1 ; to 3", "JMP -2 ; to 1", "RETURN 0 1"}},
      {"x = 0 or 5", {"LOADK 0 -2 ; 0", "TEST 0 0 1", "JMP 1 ; to 5", "LOADK 0 -3 ; 5"}},
      {"x = a and b or c",
       {"GETGLOBAL 0 -2 ; a", "TEST 0 0 0", "JMP 3 ; to 7", "GETGLOBAL 0 -3 ; b", "TEST 0 0 1",
        "JMP 1 ; to 8", "GETGLOBAL 0 -4 ; c", "SETGLOBAL 0 -1 ; x"}},
      {"local a; if not a then a = 1 end", {"TEST 0 0 1", "JMP 1 ; to 4", "LOADK 0 -1 ; 1"}},
      // Priorities.
      {"x = 1 + 2 << 3", {"BITSHL 0 -2 -3 ; 2 3", "ADD 0 -4 0 ; 1 -"}},
      {"x = a & b == c", {"BITAND 0 0 1", "GETGLOBAL 1 -4 ; c", "EQ 1 0 1"}},
      {"x = -y ^ 2", {"POW 0 0 -3 ; - 2", "UNM 0 0"}},
      {"x = ~y ^ 2", {"POW 0 0 -3 ; - 2", "BITNOT 0 0"}},
      // One CONCAT per chain.
      {"x = a .. b .. c .. d", {"CONCAT 0 0 3"}},
      {"local n = 3; x = \"Hits: \\$n\\ left\"",
       {"LOADK 1 -3 ; \"Hits: \"", "MOVE 2 0", "LOADK 3 -4 ; \" left\"", "CONCAT 1 1 3"}},
      // Registers and nil merging.
      {"local a, b, c", {"RETURN 0 1"}},
      {"local a = 1; local b, c; local d", {"LOADK 0 -1 ; 1", "LOADNIL 1 3", "RETURN 0 1"}},
      {"local t = {} t[1], t = 1, 2",
       {"MOVE 1 0", "LOADK 2 -1 ; 1", "LOADK 0 -2 ; 2", "SETTABLE 1 -1 2 ; 1 -"}},
      {"t = {nil, nil}", {"LOADNIL 1 2", "SETLIST 0 2 1 ; 1"}},
      // Calls and returns.
      {"return f(x)", {"TAILCALL 0 2 0", "RETURN 0 0"}},
      {"return (f(x))", {"CALL 0 2 2", "RETURN 0 2"}},
      {"o:m(1)", {"SELF 0 0 -2 ; \"m\"", "LOADK 2 -3 ; 1", "CALL 0 3 1"}},
      {"function f(...) return arg end", {"GETGLOBAL 0 -1 ; arg"}},
      {"function f(...) local a, b = ... end", {"VARARG 0 3"}},
      // The pseudo-variable.
      {"local a = 1; a = $ + 1", {"ADD 0 0 -1 ; - 1"}},
      {"x = $", {"GETGLOBAL 0 -1 ; x", "SETGLOBAL 0 -1 ; x"}},
      {"t.count = $ * 2",
       {"GETTABLE 1 0 -2 ; \"count\"", "MUL 1 1 -3 ; - 2", "SETTABLE 0 -2 1 ; \"count\" -"}},
      {"local a, b = 1, 2; a, b = $2, $1", {"MOVE 2 1", "MOVE 1 0", "MOVE 0 2"}},
      {"local a, b = 1, 2; a, b = $ + 1, $ * 2", {"ADD 2 0 -1 ; - 1", "MUL 1 1 -2 ; - 2", "MOVE 0 2"}},
      // In the target list, $ is the target before: t[a].
      {"local a = 1; a, t[$] = 2, 3",
       {"GETGLOBAL 1 -2 ; t", "LOADK 2 -3 ; 2", "SETTABLE 1 0 -4 ; - 3", "MOVE 0 2"}},
      {"x = $4294967297", {"GETGLOBAL 0 -1 ; x", "SETGLOBAL 0 -1 ; x"}}, // wraps to $1
      // «do ... end» as a function.
      {"local f = do return 1 + 1 end", {"CLOSURE 0 0 ; ADDR", "RETURN 0 1", "LOADK 0 -1 ; 2", "RETURN 0 2"}},
      // continue and break N.
      {"for i = 1, 3 do local x = i; f = function() return x end; if i then continue end end",
       {"TEST 3 0 0", "JMP 2 ; to 13", "CLOSE 0", "JMP 1 ; to 14", "CLOSE 4", "FORLOOP 0 -10 ; to 5"}},
      {"for i = 1, 3 do if i then continue end end",
       {"TEST 3 0 0", "JMP 1 ; to 8", "JMP 0 ; to 8", "FORLOOP 0 -4 ; to 5"}},
      {"while a do if b then continue end c() end",
       {"GETGLOBAL 0 -1 ; a", "TEST 0 0 0", "JMP 7 ; to 11", "GETGLOBAL 0 -2 ; b", "TEST 0 0 0",
        "JMP 1 ; to 8", "JMP -7 ; to 1"}},
      {"repeat local x = 1; if x then continue end until x",
       {"LOADK 0 -1 ; 1", "TEST 0 0 0", "JMP 1 ; to 5", "JMP 0 ; to 5", "TEST 0 0 0", "JMP -6 ; to 1"}},
      {"while true do while true do break 2 end end",
       {"JMP 2 ; to 4", "JMP -2 ; to 1", "JMP -3 ; to 1", "RETURN 0 1"}},
      // Optional then and do.
      {"if x print(1) end", {"GETGLOBAL 0 -1 ; x", "TEST 0 0 0", "JMP 3 ; to 7"}},
      {"for i = 1, 3 print(i) end", {"FORPREP 0 3 ; to 8"}},
  };
  for (const auto& c : cases) {
    Lines code = instructions(L, c.code);
    // A failure prints the full listing, which shows whether an instruction changed or just moved.
    EXPECT_TRUE(hasExcerpt(code, c.excerpt)) << c.code << "\n--- got:\n" << joinedLines(code);
  }
}

// Items are stored in batches of 50. 25551 items make 511 full batches and one item in batch 512,
// which no longer fits the nine-bit batch field, whose maximum is 511. The field is then 0 and the
// number follows in a word of its own.
TEST_F(Compiler, LongConstructorUsesAnExtraSetlistWord) {
  std::string code = "t = {";
  for (int i = 0; i < 25551; i++) code += "1,";
  code += "}";
  Lines listing = instructions(L, code);
  EXPECT_TRUE(hasExcerpt(listing, {"SETLIST 0 50 511 ; 511"}));
  // The word after holds 512, which lists as MOVE 8 0.
  EXPECT_TRUE(hasExcerpt(listing, {"SETLIST 0 1 0 ; 512", "MOVE 8 0"}));
}

// The pseudo-variable needs a target in its own position within the same function; a call
// argument, a nested function or a surplus value has none. Its number wraps at 32 bits, so
// $4294967298 asks for target 2 where there is one. break counts loops from 1, which rules out 0.
// The note about what an end should close appears when the opening word is on an earlier line.
TEST_F(Compiler, SyntaxErrors) {
  const struct {
    std::string code;
    std::string message;
  } cases[] = {
      {"continue", "test:1: no loop to continue near '<eof>'"},
      {"if x then continue end", "test:1: no loop to continue near 'end'"},
      {"break", "test:1: no loop to break near '<eof>'"},
      {"while true do while true do break 3 end end", "test:1: no loop to break near 'end'"},
      {"while true do break 0 end", "test:1: no loop to break near 'end'"},
      {"local y = $", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"a, b = 1, $3", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"a = 1, $", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"$ = 1", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"x = $4294967298", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"x = function() return $ end", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"f($)", "test:1: pseudo-variable out of range or not in assignment near '$'"},
      {"function f() return ... end", "test:1: cannot use '...' outside a vararg function near '...'"},
      {"x", "test:1: '=' expected near '<eof>'"},
      {"x y", "test:1: '=' expected near 'y'"},
      {"(a) = 1", "test:1: syntax error near '='"},
      {"f\n(g)", "test:2: ambiguous syntax (function call x new statement) near '('"},
      {"a:b", "test:1: function arguments expected near '<eof>'"},
      {"for i do end", "test:1: '=' or 'in' expected near 'do'"},
      {"function f(1) end", "test:1: <name> or '...' expected near '1'"},
      {"if x then\n\nfoo()", "test:3: 'end' expected (to close 'if' at line 1) near '<eof>'"},
      {"f(", "test:1: unexpected symbol near '<eof>'"},
      {"x = 1 +", "test:1: unexpected symbol near '<eof>'"},
      {"x = }", "test:1: unexpected symbol near '}'"},
      {"return 1 x = 2", "test:1: '<eof>' expected near 'x'"},
      {"local f = do return 1", "test:1: 'end' expected near '<eof>'"},
      {"local f = do\nreturn 1\n", "test:3: 'end' expected (to close 'do' at line 2) near '<eof>'"},
      {"x = 1 \\ 2", "test:1: unexpected symbol near '\\'"},
      {"x = a\x01", "test:1: unexpected symbol near 'char(1)'"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileError(L, c.code), c.message) << c.code;
}

// Drives each limit over its edge and expects a plain compile error in place of a crash.
TEST_F(Compiler, LimitsAndDeepNesting) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
  };
  // a0 to a200 are 201 names, one more than the limit.
  std::string locals = "local a0";
  for (int i = 1; i <= 200; i++) locals += ", a" + std::to_string(i);
  std::string upvalues;
  for (int i = 0; i < 61; i++) upvalues += "local u" + std::to_string(i) + "\n";
  upvalues += "function f() return ";
  // A local becomes an upvalue when the inner function uses it, so the function has to name all
  // 61.
  for (int i = 0; i < 61; i++) upvalues += (i ? ", u" : "u") + std::to_string(i);
  upvalues += " end";
  // a0 to a199 are 200 targets, one more than the 199 allowed.
  std::string targets = "a0";
  for (int i = 1; i < 200; i++) targets += ", a" + std::to_string(i);
  targets += " = 1";
  // The first six cases nest 5000 deep. The parser calls itself for nested constructs, so without
  // a limit on levels such input could use up the C stack.
  const struct {
    const char* what;
    std::string code;
    std::string message;
  } cases[] = {
      {"parentheses", "x = " + repeat("(", 5000) + "1" + repeat(")", 5000),
       "test:1: chunk has too many syntax levels"},
      {"unary chain", "x = " + repeat("- ", 5000) + "1", "test:1: chunk has too many syntax levels"},
      {"constructors", "x = " + repeat("{", 5000) + repeat("}", 5000),
       "test:1: chunk has too many syntax levels"},
      {"concatenation", "x = a" + repeat(" .. a", 5000), "test:1: chunk has too many syntax levels"},
      {"blocks", repeat("do ", 5000) + repeat("end ", 5000), "test:1: chunk has too many syntax levels"},
      {"functions", repeat("function f() ", 5000) + repeat("end ", 5000),
       "test:1: chunk has too many syntax levels"},
      {"locals", locals, "test:1: main function has more than 200 local variables"},
      {"upvalues", upvalues, "test:62: function at line 62 has more than 60 upvalues"},
      {"targets", targets, "test:1: main function has more than 199 variables in assignment"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileError(L, c.code), c.message) << c.what;
  // The depth counter must be back at 0 after these errors; levels left over would make later,
  // harmless chunks fail as too deep.
  EXPECT_EQ(L->nCcalls, 0);
  // Just within the limits.
  EXPECT_EQ(compileError(L, "x = " + repeat("(", 150) + "1" + repeat(")", 150)), "");
  EXPECT_EQ(compileError(L, "x = " + repeat("- ", 150) + "1"), "");
}

// A call needs the function and its arguments in consecutive registers. 260 arguments make 261,
// more than an eight-bit register operand can address.
TEST_F(Compiler, TooManyRegisters) {
  std::string code = "x = f(";
  for (int i = 0; i < 260; i++) code += i ? ",1" : "1";
  code += ")";
  EXPECT_EQ(compileError(L, code), "test:1: function or expression too complex near '1'");
}

} // namespace

namespace {

// The checker looks at one function at a time, so this walks down into the nested ones. A function
// without any ends the recursion.
bool allPass(const FunctionProto* f) {
  if (!luaG_checkcode(f)) return false;
  for (int i = 0; i < f->sizep; i++)
    if (!allPass(f->p[i])) return false;
  return true;
}

// The checker must accept what the compiler emits, and refuse the same code after one small
// change.
TEST_F(Compiler, CodeCheckAcceptsCompiledCodeAndRefusesDamage) {
  // Together these cover loops with continue and break, varargs, closures with upvalues, table
  // constructors and method calls.
  const char* chunks[] = {
      "local a, b = ... for i = 1, 3 do local x = i continue end while a do break end",
      "local t = {f(...)} return t, select('#', ...), function(...) return ... end",
      "local u local function g() u = u .. 1 return #u < 3 and g() end for k, v in pairs(t) do end",
      "t = {1, 2, 3; x = 1, [2] = 3} return t:m(1) or not t and -t ^ 2",
  };
  for (const char* code : chunks) {
    FunctionProto* f = nullptr;
    std::string error;
    // Stops the test on a compile error, since f would still be null and is used right below.
    ASSERT_EQ(bluac_compile(L, code, "=test", &f, &error), 0) << error;
    EXPECT_TRUE(allPass(f)) << code;
    const struct {
      const char* what;
      // The lambdas capture nothing, so they convert to plain function pointers. They change the
      // first instruction, the last one or the vararg flag, which is why saving those three is
      // enough to undo any of them.
      void (*damage)(FunctionProto*);
    } damages[] = {
        {"unknown opcode", [](FunctionProto* p) { SET_OPCODE(p->code[0], OpCode(60)); }},
        {"register beyond the frame",
         [](FunctionProto* p) { p->code[0] = CREATE_ABC(OP_MOVE, p->maxstacksize, 0, 0); }},
        {"no final return",
         [](FunctionProto* p) { p->code[p->sizecode - 1] = CREATE_ABC(OP_MOVE, 0, 0, 0); }},
        {"jump out of the code",
         [](FunctionProto* p) { p->code[0] = CREATE_ABx(OP_JMP, 0, MAXARG_sBx + 5000); }},
        {"vararg in a fixed function",
         [](FunctionProto* p) {
           // The flag is cleared together with the new instruction because some of the chunks use
           // '...' and are vararg functions, where VARARG would be valid.
           p->is_vararg = 0;
           p->code[0] = CREATE_ABC(OP_VARARG, 0, 2, 0);
         }},
    };
    for (const auto& d : damages) {
      // Saved before the damage so that each case starts from sound code and a refusal can be put
      // down to that one change.
      Instruction first = f->code[0];
      Instruction lastword = f->code[f->sizecode - 1];
      lu_byte vararg = f->is_vararg;
      d.damage(f);
      EXPECT_FALSE(luaG_checkcode(f)) << d.what;
      f->code[0] = first;
      f->code[f->sizecode - 1] = lastword;
      f->is_vararg = vararg;
    }
    // Passing again shows that the restoring was complete and that the refusals came from the
    // damage.
    EXPECT_TRUE(luaG_checkcode(f));
    // Takes the compiled function off the stack. Until here that entry keeps it from the
    // collector, which the pointer f does not.
    L->top--;
  }
}

} // namespace

} // namespace unity_blua_lparser_test
