#!/usr/bin/env python3
"""Random programs in Quindle's language, with the output they must give.

A program is built as a tree and then run by the interpreter below, which
follows two readings of every operation at once:

  host    what the host's C compiler computes: 32-bit int, chars converted
          to signed char when stored, pointers scaled by their element type
  target  what the 8080 program computes: 16-bit words, the run-time
          library's division and shifts, and the compiler's own rules
          (an assignment's value is the value assigned, not the stored char;
          the unsigned comparison when an operand names a pointer; pointer
          arithmetic scaled only after an int pointer's own name).

Where the two readings of a value that goes on to be used differ, or where
the host's C would be undefined (a division by zero, a shift count out of
range, an index outside its array), the interpreter stops at that node and
the generator repairs it: it masks the value (the two readings agree modulo
2^16 for +, -, *, <<, so (a * b) & 4095 agrees), makes a divisor odd, masks
a shift count or an index. The program then runs again from the start,
until it runs clean to its end. What is left is one source text that both
compilers must translate to the same output and exit status, and the
interpreter's run of it says what that output is.

Side effects are placed so that the host's unspecified order of evaluation
cannot matter: an expression changes at most one object, which nothing else
in the statement reads; calls inside expressions go to functions that change
nothing outside their own frame and print nothing.

With --c89 the program is one for quindle -std=c89: prototypes and
ANSI definitions, for and do loops, switch statements, &&, || and ?:,
compound assignments and initialisers, no macros, arrays of arrays, and
structs: global ones whose members are variables of their own (read,
written, their addresses taken), assigned whole, passed to and returned
from functions by value and by address (the same tree otherwise; the C89
level follows C, as the host reading does), with long and unsigned long
variables, arrays and parameters and constants of those types. Each
reading then has its own widths: the host's int is 32 bits and its long 64,
the target's int 16 and its long 32; C's usual arithmetic conversions are
the same on both sides (there is no unsigned int), but a constant like
65536 or -32768 is an int on the host and a long on the target. A value
converted differently by the two (a negative one to unsigned long, a long
cut to an int) is masked as other differences are; two programs in three print their
numbers through the library's printf, and C89 programs print values
cast to int, unsigned, long and unsigned long through printf's
conversions of those types, with flags, widths and precisions. The C89 variables also have the
types unsigned, unsigned char and short (unsigned is 32 bits on the host
and 16 on the target, so its arithmetic is masked where the two part),
and the programs have casts, unsigned constants, enum constants, typedef
names, struct types of their own (objects and pointers to them, members of
any of the types, arrays among them), pointers to pointers and a table of
pointers to functions.

Usage: progen.py SEED [--c89]        writes program SEED to standard output
       progen.py SEED [--c89] --expect   writes the output it must give,
                                 then "status N" on a line of its own
"""

import sys

MASK64 = (1 << 64) - 1


class Rng:
    """splitmix64: the same numbers for a seed on every machine and Python."""

    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def weighted(self, pairs):
        total = sum(w for w, _ in pairs)
        n = self.below(total)
        for w, v in pairs:
            if n < w:
                return v
            n -= w
        return pairs[-1][1]


def wrap16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def wrap8(v):
    v &= 0xFF
    return v - 0x100 if v & 0x80 else v


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v & 0x80000000 else v


def wrap64(v):
    v &= MASK64
    return v - (1 << 64) if v >> 63 else v


LONGS = ('long', 'ulong')
HOST, TARGET = 0, 1

# The C89 level's scalar types beside int and char: 'uint' is unsigned int,
# 'uchar' unsigned char, 'ulong' unsigned long; the C names each has.
SMALL89 = ['int', 'char', 'uint', 'uchar', 'short']
C_SPELLINGS = {'int': ['int', 'int', 'signed', 'signed int'], 'char': ['char'],
               'uint': ['unsigned', 'unsigned int'], 'uchar': ['unsigned char'],
               'short': ['short', 'short int', 'signed short'], 'long': ['long', 'long int', 'signed long'],
               'ulong': ['unsigned long', 'unsigned long int']}
COMPARISONS = ('==', '!=', '<', '<=', '>', '>=')


def convert_to(v, ty, side):
    """v converted to the type ty of one reading's C, at that reading's
    widths (the host's int is 32 bits and its long 64, the target's 16 and
    32)."""
    if ty == 'char':
        return wrap8(v)
    if ty == 'uchar':
        return v & 0xFF
    if ty == 'short':
        return wrap16(v)
    if ty == 'int':
        return wrap32(v) if side == HOST else wrap16(v)
    if ty == 'uint':
        return v & (0xFFFFFFFF if side == HOST else 0xFFFF)
    if ty == 'long':
        return wrap64(v) if side == HOST else wrap32(v)
    return v & (MASK64 if side == HOST else 0xFFFFFFFF)


def promoted(elem):
    """A value's type after the integer promotions (alike on both sides:
    an unsigned int stays one, as int is wider than char and short on
    both)."""
    return elem if elem in ('uint', 'long', 'ulong') else 'int'


def usual(a, b):
    """C's usual arithmetic conversions of the types here: long holds every
    unsigned int on both sides, so the order is the same on both."""
    for ty in ('ulong', 'long', 'uint'):
        if ty in (a, b):
            return ty
    return 'int'


def elem_bytes(elem):
    return {'int': 2, 'char': 1, 'uint': 2, 'uchar': 1, 'short': 2, 'long': 4, 'ulong': 4}[elem]


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


# --------------------------------------------------------------------------
# The tree.

class Sym:
    """A variable: kind 'var', 'array' or 'ptr'; elem 'int' or 'char'. At
    the C89 level also the kinds 'struct' (of a StructType), 'sptr' (a
    pointer to a struct) and 'pptr' (a pointer to a pointer), and the
    elems of SMALL89 and LONGS."""

    def __init__(self, name, kind, elem, size=1, scope='global'):
        self.name = name
        self.kind = kind
        self.elem = elem
        self.size = size          # elements of an array
        self.scope = scope        # 'global', 'local' or 'param'
        self.window = size        # a pointer: elements it may reach
        self.readonly = False     # a pointer that may point into a literal
        self.counter = False      # a loop counter: read only in the body
        self.depth = False        # a recursion depth argument
        self.addressed = False    # a scalar whose address may be taken
        self.initial = None       # a global's initialiser (values), a local's (its statement)
        self.owner = None         # a struct's member: the struct (a StructVar)
        self.cols = None          # an array of arrays: its rows and columns (size = rows * cols)
        self.rows = None
        self.stype = None         # a struct object's or struct pointer's StructType
        self.target = None        # what a struct pointer or pointer to pointer points to

    def elem_size(self):
        return elem_bytes(self.elem)


class StructVar:
    """A global struct of the program's struct type: its members are Syms
    of kind 'var' named 'name.member', in order."""

    def __init__(self, name, members):
        self.name = name
        self.members = members
        self.pointer = None       # the name of a global pointer to it, set where it is defined


class StructType:
    """A struct type of the program's own, beside struct st: its members
    are Syms of kind 'var' or 'array', scope 'member'."""

    def __init__(self, name, fields):
        self.name = name
        self.fields = fields


class Table:
    """A table of pointers to functions int (int, int)."""

    def __init__(self, name, funcs):
        self.name = name
        self.funcs = funcs


class Func:
    def __init__(self, name, params, pure):
        self.name = name
        self.params = params
        self.pure = pure
        self.body = []
        self.recursive = False


class Node:
    pass


class Const(Node):
    def __init__(self, host, target, text, types=('int', 'int')):
        self.host, self.target, self.text = host, target, text
        self.types = types    # its type in each reading


class Name(Node):          # the value of a scalar or a pointer variable
    def __init__(self, sym):
        self.sym = sym


class Index(Node):         # base[idx], base an array or a pointer
    def __init__(self, sym, idx):
        self.sym, self.idx = sym, idx


class Index2(Index):       # a[row][col], a an array of arrays
    def __init__(self, sym, idx, col):
        self.sym, self.idx, self.col = sym, idx, col


class Deref(Node):         # *p
    def __init__(self, ptr, elem):
        self.ptr, self.elem = ptr, elem


class Bin(Node):
    def __init__(self, op, left, right):
        self.op, self.left, self.right = op, left, right


class Neg(Node):
    def __init__(self, e):
        self.e = e


class Step(Node):          # ++ and --, before or after
    def __init__(self, lv, pre, delta):
        self.lv, self.pre, self.delta = lv, pre, delta


class Assign(Node):
    def __init__(self, lv, e):
        self.lv, self.e = lv, e


class Call(Node):
    def __init__(self, func, args):
        self.func, self.args = func, args


class Builtin(Node):       # putchar(c), exit(n)
    def __init__(self, name, arg):
        self.name, self.arg = name, arg


class ArrName(Node):       # an array's name: its address
    def __init__(self, sym):
        self.sym = sym


class AddrOf(Node):        # &x, &a[i]
    def __init__(self, lv):
        self.lv = lv


class Str(Node):
    def __init__(self, text):
        self.text = text


class PAdd(Node):          # pointer + int
    def __init__(self, ptr, e, elem):
        self.ptr, self.e, self.elem = ptr, e, elem


class Logic(Node):         # a && b, a || b
    def __init__(self, op, left, right):
        self.op, self.left, self.right = op, left, right


class Cond(Node):          # c ? a : b
    def __init__(self, cond, a, b):
        self.cond, self.a, self.b = cond, a, b


class StructOp(Call):
    """A whole struct. Values (ints): 'sum' st_sum(s), 'via' st_via(&s),
    'field' st_make(args).m, 'turn_field' st_turn(s).m, 'arrow' p->m (p
    the struct's pointer); statements: 'copy' d = ... = s, 'make' d = ... =
    st_make(args), 'turn' d = ... = st_turn(s), 'arrow_set' p->m = arg. A
    call, for the rules on side effects: it reads (or writes) members that
    no Name of them shows."""

    def __init__(self, op, src, args, dsts, field=0):
        self.func = None
        self.op, self.src, self.args, self.dsts, self.field = op, src, args, dsts, field


class Cast(Node):          # (type) e, to a scalar type
    def __init__(self, elem, e):
        self.elem, self.e = elem, e


class Row(Node):           # a[k] of an array of arrays: its row's address
    def __init__(self, sym, k):
        self.sym, self.k = sym, k


class Member(Node):        # s.m, p->m, s.m[i], p->m[i] of a StructType's object
    def __init__(self, base, field, idx=None):
        self.base, self.field, self.idx = base, field, idx


class PP(Node):            # **pp, (*pp)[i]
    def __init__(self, sym, idx=None):
        self.sym, self.idx = sym, idx


class TCall(Node):         # table[i](a, b), (*table[i])(a, b)
    def __init__(self, table, idx, args, star):
        self.table, self.idx, self.args, self.star = table, idx, args, star


class Printf(Node):        # printf("FORMAT\n", e): a statement of its own
    def __init__(self, flags, width, precision, conv, e):
        self.flags, self.width, self.precision, self.conv, self.e = flags, width, precision, conv, e

    def fmt(self):
        return '%' + self.flags + self.width + self.precision + self.conv

    def text(self, v):
        """What C's printf writes for v (Python's % less the l, and without
        the 0 flag where a precision is given, which C then ignores)."""
        flags = self.flags.replace('0', '') if self.precision else self.flags
        if self.precision == '.0' and v == 0:
            # No digits at all for 0 at precision 0: the sign flag and the
            # width's blanks alone.
            text = '+' if '+' in flags else ' ' if ' ' in flags else ''
            width = int(self.width or 0)
            return text.ljust(width) if '-' in flags else text.rjust(width)
        return ('%' + flags + self.width + self.precision + self.conv.replace('l', '')) % v


# The printf conversions whose output is the same on both sides for an
# agreed value of each type: signed ones for the signed types, unsigned
# (decimal, hex and octal) for the unsigned ones, at the type's own width.
PRINTF_CONVERSIONS = {'int': ['d', 'i'], 'uint': ['u', 'x', 'X', 'o'], 'long': ['ld', 'li'],
                      'ulong': ['lu', 'lx', 'lX', 'lo']}


def place_elem(n):
    """The element type of a place."""
    if isinstance(n, (Name, Index, PP)):
        return n.sym.elem
    if isinstance(n, Member):
        return n.field.elem
    return n.elem   # Deref, Cast


def mask_node(e, m):
    """e & m: its operand may differ between the readings, by a multiple
    of 2^16 (or of 2^8 when m < 256)."""
    b = Bin('&', e, Const(m, m, str(m)))
    b.mask = True
    return b


# Statements.

class ExprStmt:
    def __init__(self, e):
        self.e = e


class If:
    def __init__(self, cond, then, other=None):
        self.cond, self.then, self.other = cond, then, other


class While:
    def __init__(self, cond, body):
        self.cond, self.body = cond, body


class For:
    def __init__(self, init, cond, step, body):
        self.init, self.cond, self.step, self.body = init, cond, step, body


class DoWhile:
    def __init__(self, body, cond):
        self.body, self.cond = body, cond


class Switch:
    def __init__(self, e, arms):
        self.e = e
        self.arms = arms     # (case value, or None for default; statements)


class Block:
    def __init__(self, decls, stmts):
        self.decls, self.stmts = decls, stmts   # decls: lists of Syms per line


class Return:
    def __init__(self, e):
        self.e = e


class Break:
    pass


class Empty:
    pass


class Continue:
    pass


def rec_sym(n):
    """The symbol the compiler's operand record names after node n."""
    if isinstance(n, (Name, ArrName)):
        return n.sym
    if isinstance(n, (Bin,)):
        return rec_sym(n.left)
    if isinstance(n, Neg):
        return rec_sym(n.e)
    if isinstance(n, (Step, Assign)):
        return rec_sym(n.lv)
    if isinstance(n, AddrOf):
        return rec_sym(n.lv)
    if isinstance(n, PAdd):
        return rec_sym(n.ptr)
    return None   # Const, Index, Deref, Call, Builtin, Str


def type_of(n, side):
    """The C type of a number's node in one reading: 'int', 'uint', 'long'
    or 'ulong' (after the integer promotions)."""
    if isinstance(n, Const):
        return getattr(n, 'types', ('int', 'int'))[side]
    if isinstance(n, (Name, Index, Deref, Member, PP, Cast)):
        return promoted(place_elem(n))
    if isinstance(n, Bin):
        if n.op in COMPARISONS or (n.op == '-' and is_ptr_node(n.left)):
            return 'int'
        if n.op in ('<<', '>>'):
            return type_of(n.left, side)
        return usual(type_of(n.left, side), type_of(n.right, side))
    if isinstance(n, Neg):
        return type_of(n.e, side)
    if isinstance(n, (Step, Assign)):
        return type_of(n.lv, side)
    if isinstance(n, Cond):
        return usual(type_of(n.a, side), type_of(n.b, side))
    return 'int'   # Logic, Call, Builtin; pointers are never asked


def operand_type(n, side):
    """The type a binary operator works in."""
    if n.op in ('<<', '>>'):
        return type_of(n.left, side)
    return usual(type_of(n.left, side), type_of(n.right, side))


def is_ptr_node(n):
    if isinstance(n, (ArrName, AddrOf, Str, PAdd, Row)):
        return True
    if isinstance(n, Name):
        return n.sym.kind in ('ptr', 'pptr', 'sptr')
    if isinstance(n, (Assign,)):
        return is_ptr_node(n.lv)
    if isinstance(n, Step):
        return is_ptr_node(n.lv)
    return False


def replace(node, new):
    """Puts new in node's place in the tree (the parents keep node)."""
    node.__class__ = new.__class__
    node.__dict__ = new.__dict__


def clone(node):
    c = object.__new__(node.__class__)
    c.__dict__ = dict(node.__dict__)
    return c


# --------------------------------------------------------------------------
# The interpreter.

class Obj:
    def __init__(self, name, elem, nbytes, readonly=False, zero=False):
        self.name = name
        self.elem = elem          # 'int', 'char' or 'ptr'
        self.data = bytearray(nbytes)
        self.init = bytearray(b'\1' * nbytes if zero else nbytes)
        self.readonly = readonly
        self.ptr = None           # the value of a pointer variable


class StructObj:
    """An object of a StructType: an object for each member."""

    def __init__(self, name, stype, zero):
        self.name = name
        self.elem = 'struct'
        self.data = b''
        self.fields = {}
        for f in stype.fields:
            n = f.size * f.elem_size() if f.kind == 'array' else f.elem_size()
            self.fields[f] = Obj(f.name, f.elem, n, zero=zero)


class Ptr:
    def __init__(self, obj, host, target):
        self.obj, self.host, self.target = obj, host, target


class Fix(Exception):
    """The node to repair and how."""

    def __init__(self, node, how, arg=None):
        self.node, self.how, self.arg = node, how, arg


class Reject(Exception):
    pass


class BreakSig(Exception):
    pass


class ContinueSig(Exception):
    pass


class ReturnSig(Exception):
    def __init__(self, value):
        self.value = value


class ExitSig(Exception):
    def __init__(self, status):
        self.status = status


class Machine:
    def __init__(self, program, step_limit, fixer):
        self.program = program
        self.fixer = fixer
        self.repairs = []
        self.literals = {}
        self.out = bytearray()
        self.steps = 0
        self.step_limit = step_limit
        self.globals = {}
        self.depth = 0
        self.c89 = program.c89
        for s in program.globals:
            self.globals[s] = self.new_obj(s, zero=True)
            for k, v in enumerate(s.initial or []):
                self.store(self.globals[s], k * s.elem_size(), s.elem, v, None)
        self.frame = None

    def new_obj(self, s, zero=False):
        if s.kind in ('ptr', 'pptr', 'sptr'):
            o = Obj(s.name, 'ptr', 0)
            if zero:
                o.ptr = 'null'
            return o
        if s.kind == 'struct':
            return StructObj(s.name, s.stype, zero)
        n = s.size * s.elem_size() if s.kind == 'array' else s.elem_size()
        return Obj(s.name, s.elem, n, zero=zero)

    def fix(self, node, how, arg=None):
        """Repairs node in the tree at once; the caller goes on with the
        value the repaired node gives for the operands it has already
        evaluated, so that the run need not start again."""
        repair(Fix(node, how, arg), self.fixer)
        self.repairs.append(how)

    def tick(self):
        self.steps += 1
        if self.steps > self.step_limit:
            raise Reject('step limit')

    def obj(self, s):
        if s.scope == 'global':
            return self.globals[s]
        return self.frame[s]

    # Memory.
    def load(self, obj, off, elem, node):
        if obj.elem != elem:
            raise Reject('type pun')
        size = elem_bytes(elem)
        if off < 0 or off + size > len(obj.data) or off % size:
            raise Fix(node, 'bounds')
        if not all(obj.init[off:off + size]):
            raise Reject('uninitialised read of ' + obj.name)
        v = int.from_bytes(obj.data[off:off + size], 'little')
        return convert_to(v, elem, TARGET)

    def store(self, obj, off, elem, value, node):
        if obj.elem != elem:
            raise Reject('type pun')
        if obj.readonly:
            raise Reject('store into a literal')
        size = elem_bytes(elem)
        if off < 0 or off + size > len(obj.data) or off % size:
            raise Fix(node, 'bounds')
        for k in range(size):
            obj.data[off + k] = (value >> (8 * k)) & 0xFF
            obj.init[off + k] = 1

    # Values: an int is a pair (host, target); a pointer a Ptr.
    def int_value(self, node):
        """A value that goes on to be used: both readings must agree."""
        v = self.eval(node)
        if isinstance(v, Ptr):
            raise Reject('pointer used as a number')
        h, t = v
        if h != t:
            self.fix(node, 'diverge', (h, t))
            m = node.right.host
            return h & m
        return h

    def converted(self, node, v, ty):
        """v, the agreed value of node, converted to ty (by assignment, as
        an argument or a result); where the readings convert it
        differently, node is masked."""
        h, t = convert_to(v, ty, HOST), convert_to(v, ty, TARGET)
        if h != t:
            self.fix(node, 'diverge', (h, t))
            v &= node.right.host
            t = convert_to(v, ty, TARGET)
        return t

    def ptr_value(self, node):
        v = self.eval(node)
        if not isinstance(v, Ptr):
            raise Reject('number used as a pointer')
        if v.host != v.target:
            raise Reject('pointer readings differ')
        return v

    def location(self, lv):
        """(object, byte offset, element type) of an lvalue."""
        if isinstance(lv, Name):
            return self.obj(lv.sym), 0, lv.sym.elem
        if isinstance(lv, Index2):
            s = lv.sym
            i = self.dimension(lv.idx, s.rows)
            j = self.dimension(lv.col, s.cols)
            return self.obj(s), (i * s.cols + j) * s.elem_size(), s.elem
        if isinstance(lv, Index):
            s = lv.sym
            if s.kind == 'array':
                obj, base = self.obj(s), 0
            else:
                p = self.pointer_of(s)
                obj, base = p.obj, p.host
            idx = lv.idx
            i = self.int_value(idx)
            size = s.elem_size()
            off = base + i * size
            if off < 0 or off + size > len(obj.data):
                room = (len(obj.data) - base) // size
                self.fix(idx, 'index', room)
                if isinstance(idx, Const):
                    i = idx.host
                else:
                    i &= idx.right.host
                off = base + i * size
            return obj, off, s.elem
        if isinstance(lv, Deref):
            p = self.ptr_value(lv.ptr)
            rs = rec_sym(lv.ptr)
            target_elem = rs.elem if rs is not None else 'int'
            if target_elem != lv.elem:
                raise Reject('dereference types differ')
            size = elem_bytes(lv.elem)
            if p.host < 0 or p.host + size > len(p.obj.data):
                if isinstance(lv.ptr, PAdd):
                    base = self.ptr_value(lv.ptr.ptr).host
                    room = (len(p.obj.data) - base) // size
                    raise Fix(lv.ptr.e, 'index', room)
                raise Reject('pointer out of its object')
            return p.obj, p.host, lv.elem
        if isinstance(lv, Member):
            f = lv.field
            o = self.struct_of(lv.base).fields[f]
            if lv.idx is None:
                return o, 0, f.elem
            return o, self.dimension(lv.idx, f.size) * f.elem_size(), f.elem
        if isinstance(lv, PP):
            p = self.pointer_of(lv.sym).obj.ptr
            if not isinstance(p, Ptr):
                raise Reject('pointer to an unset pointer')
            size = elem_bytes(lv.sym.elem)
            i = 0
            if lv.idx is not None:
                i = self.dimension(lv.idx, (len(p.obj.data) - p.host) // size)
            return p.obj, p.host + i * size, lv.sym.elem
        raise Reject('not an lvalue')

    def struct_of(self, base):
        if base.kind == 'struct':
            return self.obj(base)
        o = self.pointer_of(base).obj
        if not isinstance(o, StructObj):
            raise Reject('struct pointer to no struct')
        return o

    def dimension(self, idx, n):
        """An index of an array of arrays, kept below its bound n."""
        i = self.int_value(idx)
        if 0 <= i < n:
            return i
        self.fix(idx, 'index', n)
        return idx.host if isinstance(idx, Const) else i & idx.right.host

    # Whole structs: the values of their members, in order.
    def members(self, sv):
        return [self.load(self.globals[m], 0, m.elem, None) for m in sv.members]

    def made(self, n):
        """The members st_make(args) gives: each argument converted to its
        member's type, as the parameter takes it."""
        return [self.converted(a, self.int_value(a), m) for m, a in zip(self.program.struct_members, n.args)]

    def struct_op(self, n):
        if n.op in ('sum', 'via'):
            v = 0
            for x in self.members(n.src):
                v ^= x
            return (v, v)
        if n.op == 'arrow_set':
            m = n.src.members[n.field]
            v = self.converted(n.args[0], self.int_value(n.args[0]), m.elem)
            self.store(self.globals[m], 0, m.elem, v, None)
            return (v, v)
        if n.op in ('field', 'make'):
            vals = self.made(n)
        else:
            vals = self.members(n.src)
            if n.op in ('turn_field', 'turn'):
                vals[0] ^= 1
        if n.op in ('field', 'turn_field', 'arrow'):
            return (vals[n.field], vals[n.field])
        for d in reversed(n.dsts):
            for m, v in zip(d.members, vals):
                self.store(self.globals[m], 0, m.elem, v, None)
        return (0, 0)

    def pointer_of(self, s):
        o = self.obj(s)
        if o.ptr is None:
            raise Reject('uninitialised pointer ' + s.name)
        if o.ptr == 'null':
            raise Reject('null pointer ' + s.name)
        return o.ptr

    def eval(self, n):
        self.tick()
        if isinstance(n, Const):
            return (n.host, n.target)
        if isinstance(n, Name):
            s = n.sym
            if s.kind == 'ptr':
                return self.pointer_of(s)
            v = self.load(self.obj(s), 0, s.elem, n)
            return (v, v)
        if isinstance(n, (Index, Deref, Member, PP)):
            obj, off, elem = self.location(n)
            v = self.load(obj, off, elem, n)
            return (v, v)
        if isinstance(n, Bin):
            return self.binary(n)
        if isinstance(n, Logic):
            a = self.int_value(n.left) != 0
            if a == (n.op == '||'):
                r = int(a)
            else:
                r = int(self.int_value(n.right) != 0)
            return (r, r)
        if isinstance(n, Cond):
            # Read before the condition runs: a call in it may repair n.
            th, tt = type_of(n, HOST), type_of(n, TARGET)
            a, b = n.a, n.b
            branch = a if self.int_value(n.cond) else b
            if th == 'int' and tt == 'int':
                return self.eval(branch)
            v = self.int_value(branch)
            return (convert_to(v, th, HOST), convert_to(v, tt, TARGET))
        if isinstance(n, Neg):
            th, tt = type_of(n, HOST), type_of(n, TARGET)
            v = self.int_value(n.e)
            if th == 'int' and tt == 'int':
                return (-v, wrap16(-v))
            h = convert_to(-convert_to(v, th, HOST), th, HOST)
            if th == 'int' and h != -v:
                raise Reject('int overflow on the host')
            return (h, convert_to(-convert_to(v, tt, TARGET), tt, TARGET))
        if isinstance(n, Cast):
            v = self.int_value(n.e)
            return (convert_to(v, n.elem, HOST), convert_to(v, n.elem, TARGET))
        if isinstance(n, Row):
            s = n.sym
            off = n.k * s.cols * s.elem_size()
            return Ptr(self.obj(s), off, off)
        if isinstance(n, TCall):
            funcs = n.table.funcs
            return self.call(Call(funcs[self.dimension(n.idx, len(funcs))], n.args))
        if isinstance(n, Step):
            return self.step(n)
        if isinstance(n, Assign):
            return self.assign(n)
        if isinstance(n, StructOp):
            return self.struct_op(n)
        if isinstance(n, Call):
            return self.call(n)
        if isinstance(n, Printf):
            v = self.int_value(n.e)
            text = n.text(v).encode() + b'\n'
            self.out += text
            return (len(text), len(text))
        if isinstance(n, Builtin):
            v = self.int_value(n.arg)
            if n.name == 'putchar':
                self.out.append(v & 0xFF)
                return (v & 0xFF, v & 0xFF)
            raise ExitSig(v & 0xFF)
        if isinstance(n, ArrName):
            return Ptr(self.obj(n.sym), 0, 0)
        if isinstance(n, AddrOf):
            obj, off, _ = self.location(n.lv)
            return Ptr(obj, off, off)
        if isinstance(n, Str):
            # One object for each literal in the source, however often it
            # is evaluated.
            o = self.literals.get(id(n))
            if o is None:
                o = Obj('literal', 'char', len(n.text) + 1, readonly=True, zero=True)
                o.data[:len(n.text)] = n.text.encode()
                self.literals[id(n)] = (o, n)
            else:
                o = o[0]
            return Ptr(o, 0, 0)
        if isinstance(n, PAdd):
            base, e = n.ptr, n.e
            p = self.ptr_value(base)
            i = self.int_value(e)
            rs = rec_sym(base)
            tscale = 2 if (rs is not None and rs.kind == 'ptr' and rs.elem == 'int') else 1
            hscale = elem_bytes(n.elem)
            if self.c89:
                tscale = hscale   # the C89 level scales as C does
            return Ptr(p.obj, p.host + i * hscale, p.target + wrap16(i * tscale))
        raise Reject('unknown node')

    def binary(self, n):
        # A recursive call inside an operand may repair this very node (the
        # run goes on with the operands it holds here; the next run checks).
        op, left, right, is_mask = n.op, n.left, n.right, getattr(n, 'mask', False)
        if op in ('==', '!=', '<', '<=', '>', '>=') and is_ptr_node(left):
            p = self.ptr_value(left)
            q = self.ptr_value(right)
            if p.obj is not q.obj:
                # The host's C compiler may give equal literals one place.
                if op in ('==', '!=') and not (p.obj.readonly and q.obj.readonly):
                    r = int(op == '!=')
                    return (r, r)
                self.fix(n, 'const')
                return (n.host, n.host)
            if op not in ('==', '!=') and not any(
                    s is not None and s.kind == 'ptr' for s in (rec_sym(left), rec_sym(right))):
                raise Reject('addresses compared as signed numbers')
            r = int(compare(op, p.host, q.host))
            return (r, r)
        if op == '-' and is_ptr_node(left):
            p = self.ptr_value(left)
            q = self.ptr_value(right)
            if p.obj is not q.obj:
                self.fix(n, 'const')
                return (n.host, n.host)
            return (p.host - q.host, wrap16(p.target - q.target))
        if is_mask:
            v = self.eval(left)
            if isinstance(v, Ptr):
                raise Reject('pointer used as a number')
            m = right.host
            if v[0] & m != v[1] & m:
                raise Reject('readings differ beyond a mask')
            return (v[0] & m, v[1] & m)
        if operand_type(n, HOST) != 'int' or operand_type(n, TARGET) != 'int':
            return self.wide_binary(n)
        a = self.int_value(left)
        b = self.int_value(right)
        if op in ('+', '-'):
            # The compiler doubles the right operand when the left one's
            # record names a pointer to int, even for a number.
            ls = rec_sym(left)
            if b and ls is not None and ls.kind == 'ptr' and ls.elem == 'int':
                self.fix(left, 'unname')
            if op == '+':
                return (a + b, wrap16(a + b))
            return (a - b, wrap16(a - b))
        if op == '*':
            return (a * b, wrap16(a * b))
        if op in ('/', '%'):
            if b == 0:
                self.fix(right, 'nonzero')
                b = 1
            q = trunc_div(a, b)
            if op == '/':
                return (q, wrap16(q))
            return (a - q * b, wrap16(a - q * b))
        if op == '<<':
            if not 0 <= b <= 15:
                self.fix(right, 'count')
                b &= 15
            return (a << b, wrap16(a << b))
        if op == '>>':
            if not 0 <= b <= 31:
                self.fix(right, 'count')
                b &= 15
            return (a >> b, wrap16(a >> min(b, 16)))
        if op == '&':
            return (a & b, a & b)
        if op == '|':
            return (a | b, a | b)
        if op == '^':
            return (a ^ b, a ^ b)
        # Comparisons of numbers: the compiler compares without sign when
        # an operand's record names a pointer.
        unsigned = any(s is not None and s.kind == 'ptr' for s in (rec_sym(left), rec_sym(right)))
        while True:
            h = int(compare(op, a, b))
            t = int(compare(op, a & 0xFFFF, b & 0xFFFF)) if unsigned else h
            if h == t:
                return (h, t)
            # Compared without sign on the 8080 only: make the negative
            # operand positive.
            if a < 0:
                self.fix(left, 'diverge', (a, a & 0xFFFF))
                a &= left.right.host
            else:
                self.fix(right, 'diverge', (b, b & 0xFFFF))
                b &= right.right.host

    def wide_binary(self, n):
        """An operator where a reading works in long or unsigned long:
        each reading converts the agreed operands to its own type and
        computes at its own widths."""
        op, left, right = n.op, n.left, n.right
        th, tt = operand_type(n, HOST), operand_type(n, TARGET)
        a = self.int_value(left)
        b = self.int_value(right)
        if op in ('<<', '>>'):
            # Below the left operand's width on the target: 16 bits for an
            # int or an unsigned.
            bits = 31 if tt in LONGS else 15
            if not 0 <= b <= bits:
                self.fix(right, 'count')
                b &= 15
        elif op in ('/', '%') and b == 0:
            self.fix(right, 'nonzero')
            b = 1
        if op in ('/', '%', '>>', '==', '!=', '<', '<=', '>', '>='):
            # A negative operand made unsigned long differs beyond a mask
            # between the readings: it is masked first.
            for node, v in ((left, a), (right, b)):
                if op == '>>' and node is right:
                    continue
                h, t = convert_to(v, th, HOST), convert_to(v, tt, TARGET)
                if h != t:
                    self.fix(node, 'diverge', (h, t))
                    v &= node.right.host
                    if node is left:
                        a = v
                    else:
                        b = v
            if op in ('/', '%') and b == 0:
                # The mask made the divisor 0.
                self.fix(right, 'nonzero')
                b = 1
        result = []
        for side, ty in ((HOST, th), (TARGET, tt)):
            x = convert_to(a, ty, side)
            y = b if op in ('<<', '>>') else convert_to(b, ty, side)
            if op in ('==', '!=', '<', '<=', '>', '>='):
                result.append(int(compare(op, x, y)))
                continue
            if op in ('/', '%'):
                q = trunc_div(x, y)
                r = q if op == '/' else x - q * y
            elif op == '<<':
                r = x << y
            elif op == '>>':
                r = x >> y
            else:
                r = {'+': lambda: x + y, '-': lambda: x - y, '*': lambda: x * y, '&': lambda: x & y,
                     '|': lambda: x | y, '^': lambda: x ^ y}[op]()
            # The host's int overflowing is undefined: such a program is
            # not kept.
            if side == HOST and ty == 'int' and r != wrap32(r):
                raise Reject('int overflow on the host')
            result.append(convert_to(r, ty, side))
        return tuple(result)

    def step(self, n):
        # Read before the operand runs: a call in its index may repair n.
        lv, pre, delta = n.lv, n.pre, n.delta
        if isinstance(lv, Name) and lv.sym.kind == 'ptr':
            o = self.obj(lv.sym)
            p = self.pointer_of(lv.sym)
            d = delta * lv.sym.elem_size()
            new = Ptr(p.obj, p.host + d, p.target + d)
            o.ptr = new
            return new if pre else p
        if isinstance(lv, Name) and lv.sym.kind in ('pptr', 'sptr'):
            raise Reject('step of a pointer to a pointer or a struct')
        obj, off, elem = self.location(lv)
        old = self.load(obj, off, elem, lv)
        if not isinstance(n, Step):
            # Dropped by a run of itself in its operand (a recursive call
            # there): it reads the operand now, and that run is checked
            # anew.
            return (old, old)
        new = old + delta
        if elem not in ('int', 'char'):
            # The new value must be the same in both readings (an unsigned
            # char wraps round alike, an unsigned int at its own width).
            if convert_to(new, elem, HOST) != convert_to(new, elem, TARGET):
                self.fix(n, 'drop')
                return (old, old)
            new = convert_to(new, elem, TARGET)
            self.store(obj, off, elem, new, lv)
            return (new, new) if pre else (old, old)
        if elem == 'int' and new != wrap16(new):
            self.fix(n, 'drop')
            return (old, old)
        self.store(obj, off, elem, new, lv)
        if not pre:
            return (old, old)
        host = wrap8(new) if elem == 'char' else new
        return (host, wrap16(new))

    def assign(self, n):
        lv, e = n.lv, n.e
        if isinstance(lv, Name) and lv.sym.kind in ('ptr', 'pptr', 'sptr'):
            p = self.ptr_value(e)
            self.obj(lv.sym).ptr = p
            return p
        obj, off, elem = self.location(lv)
        v = self.int_value(e)
        if elem not in ('int', 'char') or type_of(e, HOST) != 'int' or type_of(e, TARGET) != 'int':
            v = self.converted(e, v, elem)
            self.store(obj, off, elem, v, lv)
            return (v, v)
        self.store(obj, off, elem, v, lv)
        host = wrap8(v) if elem == 'char' else v
        return (host, v)

    def call(self, n):
        f = n.func
        frame = {}
        for s, a in zip(f.params, n.args):
            o = self.new_obj(s)
            if s.kind in ('ptr', 'pptr', 'sptr'):
                o.ptr = self.ptr_value(a)
            else:
                self.store(o, 0, s.elem, self.converted(a, self.int_value(a), s.elem), a)
            frame[s] = o
        saved = self.frame
        self.frame = frame
        self.depth += 1
        if self.depth > 40:
            raise Reject('calls nested too deeply')
        try:
            self.run_list(f.body)
            raise Reject('function %s ended without return' % f.name)
        except ReturnSig as r:
            value = r.value
        finally:
            self.frame = saved
            self.depth -= 1
        return (value, value)

    def declare(self, s):
        self.frame[s] = self.new_obj(s)

    def run_list(self, stmts):
        for st in stmts:
            self.run(st)

    def loop_body(self, body):
        """Runs a loop's body once: False when a break ends the loop."""
        try:
            self.run(body)
        except BreakSig:
            return False
        except ContinueSig:
            pass
        return True

    def run(self, st):
        self.tick()
        if isinstance(st, ExprStmt):
            self.eval(st.e)
        elif isinstance(st, If):
            if self.int_value(st.cond):
                self.run(st.then)
            elif st.other is not None:
                self.run(st.other)
        elif isinstance(st, While):
            while self.int_value(st.cond) and self.loop_body(st.body):
                pass
        elif isinstance(st, For):
            self.eval(st.init)
            while self.int_value(st.cond) and self.loop_body(st.body):
                self.eval(st.step)
        elif isinstance(st, DoWhile):
            while self.loop_body(st.body) and self.int_value(st.cond):
                pass
        elif isinstance(st, Switch):
            v = self.int_value(st.e)
            start = self.case_of(st, v)
            if start != self.case_of(st, v, HOST):
                # The case labels, converted to the switch's type, differ
                # between the readings (-1 is 2^32 - 1 as the target's
                # unsigned long, not as the host's): masked to a value
                # both match alike.
                self.fix(st.e, 'diverge', (0, 1 << 16))
                v &= st.e.right.host
                start = self.case_of(st, v)
            if not start:
                start = [k for k, (c, _) in enumerate(st.arms) if c is None]
            if start:
                try:
                    for _, stmts in st.arms[start[0]:]:
                        self.run_list(stmts)
                except BreakSig:
                    pass
        elif isinstance(st, Block):
            for line in st.decls:
                for s in line:
                    self.declare(s)
            self.run_list(st.stmts)
        elif isinstance(st, Return):
            raise ReturnSig(self.converted(st.e, self.int_value(st.e), 'int'))
        elif isinstance(st, Break):
            raise BreakSig()
        elif isinstance(st, Empty):
            pass
        elif isinstance(st, Continue):
            raise ContinueSig()
        else:
            raise Reject('unknown statement')

    def case_of(self, st, v, side=TARGET):
        """The arms whose case label equals v in the switch's type."""
        ty = type_of(st.e, side)
        return [k for k, (c, _) in enumerate(st.arms)
                if c is not None and convert_to(c, ty, side) == convert_to(v, ty, side)]

    def run_main(self):
        try:
            v = self.call(Call(self.program.main, []))
            return v[0] & 0xFF
        except ExitSig as e:
            return e.status


def compare(op, a, b):
    return {'==': a == b, '!=': a != b, '<': a < b, '<=': a <= b, '>': a > b, '>=': a >= b}[op]


# --------------------------------------------------------------------------
# The generator.

STRING_CHARS = 'abcdefghijklmnopqrstuvwxyz0123456789 .,:;!?-+=<>()[]{}%&|^~@'
CHAR_CONST_CHARS = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789.,:;!?-+=<>()[]{}%&|^~@'
EDGES = [0, 1, 2, 7, 8, 15, 16, 100, 127, 128, 255, 256, 1000, 4095, 4096, 16383, 16384, 32766, 32767]
LONG_EDGES = [32768, 65535, 65536, 65537, 100000, 1 << 24, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]


class Program:
    def __init__(self):
        self.globals = []
        self.macros = []      # (name, value text, host, target)
        self.structs = []     # StructVars, of the one struct type
        self.struct_members = []  # the struct type's members' types
        self.funcs = []       # the helpers, the generated functions, main
        self.main = None
        self.c89 = False
        self.stypes = []      # StructTypes beside struct st
        self.enums = []       # (tag, [(name, value, written with its value)])
        self.typedefs = {}    # an elem or a StructType: the typedef name for it
        self.table = None     # a Table of pointers to functions
        self.printf = False   # printf statements of its own


class Ctx:
    """Where a statement is being generated."""

    def __init__(self, gen, func):
        self.gen = gen
        self.func = func
        self.scopes = [list(func.params)]
        self.loops = 0
        self.nest = 0
        self.hidden = set()
        self.shadowed = set()    # globals that a local of the same name hides

    def visible(self):
        seen = [s for scope in self.scopes for s in scope]
        return [s for s in self.gen.program.globals + seen if s not in self.hidden and s not in self.shadowed]

    def pure(self):
        return self.func.pure


class Gen:
    def __init__(self, seed, c89=False):
        self.c89 = c89
        self.rng = Rng(seed)
        self.program = Program()
        self.program.c89 = c89
        self.table = None
        self.counter = 0
        # Now and then a program of deeply nested expressions.
        self.max_depth = 7 if self.rng.chance(15) else 4

    def pick_elem(self, number):
        """The element type of a new variable: int or char, at the C89
        level also unsigned, unsigned char and short, and now and then long
        or unsigned long (never for a pointer: the target reading of
        pointer arithmetic knows 8 and 16-bit elements)."""
        if not self.c89:
            return self.rng.pick(['int', 'char'])
        elem = self.rng.weighted([(4, 'int'), (2, 'char'), (3, 'uint'), (2, 'uchar'), (2, 'short')])
        if number and self.rng.chance(25):
            elem = self.rng.pick(['long', 'ulong'])
        return elem

    def fresh(self, prefix):
        self.counter += 1
        return '%s%d' % (prefix, self.counter)

    # --- constants and leaves
    def const(self):
        r = self.rng
        if self.c89 and r.chance(15):
            return self.const89()
        kind = r.below(10)
        if kind < 4:
            v = r.between(0, 10)
        elif kind < 6:
            v = r.between(0, 300)
        elif kind < 7:
            v = r.between(0, 32767)
        elif kind < 9:
            v = r.pick(EDGES)
        else:
            c = r.pick(CHAR_CONST_CHARS)
            if r.chance(25):
                c2 = r.pick(CHAR_CONST_CHARS)
                if self.c89 and c == '?' and c2 == '?':
                    c2 = '!'    # '??' would begin a trigraph
                v = ord(c) * 256 + ord(c2)
                return Const(v, v, "'%s%s'" % (c, c2))
            return Const(ord(c), ord(c), "'%s'" % c)
        if self.program.macros and r.chance(10):
            name, text, h, t = r.pick(self.program.macros)
            return Const(h, t, name)
        if v == 32767 and r.chance(20):
            # C89 types 32768 long, and so its negation.
            return Const(-32768, -32768, '-32768', ('int', 'long') if self.c89 else ('int', 'int'))
        if self.c89 and r.chance(12):
            return self.long_const()
        text = str(v)
        if r.chance(5):
            text = '+' + text
        return Const(v, v, text)

    def const89(self):
        """An unsigned constant (up to 65535) or an enum constant."""
        r = self.rng
        consts = [c for _, cs in self.program.enums for c in cs]
        if consts and r.chance(40):
            name, v, _ = r.pick(consts)
            return Const(v, v, name)
        v = r.pick([0, 1, 2, 7, 255, 256, 4095, 32767, 32768, 40000, 65534, 65535, r.between(0, 65535)])
        return Const(v, v, str(v) + r.pick(['u', 'U']), ('uint', 'uint'))

    def long_const(self):
        """A constant of long or unsigned long type on the target: with a
        suffix (of that type on the host too), or without one, an int on
        the host."""
        r = self.rng
        v = r.pick(LONG_EDGES + [r.between(32768, 1 << 20)])
        form = r.below(4)
        if form == 0 and v <= 0x7FFFFFFF:
            return Const(v, v, str(v), ('int', 'long'))
        if form == 1 and v <= 0x7FFFFFFF:
            return Const(v, v, '%dL' % v, ('long', 'long'))
        if form == 2:
            return Const(v, v, '0x%XUL' % v, ('ulong', 'ulong'))
        return Const(v, v, '%dul' % v, ('ulong', 'ulong'))

    def scalars(self, ctx, writable=False):
        out = []
        for s in ctx.visible():
            if s.kind != 'var':
                continue
            if writable:
                if s.counter or s.depth:
                    continue
                if ctx.pure() and s.scope == 'global':
                    continue
            out.append(s)
        return out

    def arrays(self, ctx, writable=False):
        out = []
        for s in ctx.visible():
            if s.kind == 'array':
                if writable and ctx.pure() and s.scope == 'global':
                    continue
                out.append(s)
            elif s.kind == 'ptr':
                if writable and (ctx.pure() or s.readonly):
                    continue
                out.append(s)
        return out

    def index_expr(self, ctx, sym, depth, n=None):
        if n is None:
            n = sym.size if sym.kind == 'array' else sym.window
        r = self.rng
        if r.chance(40):
            v = r.below(n)
            return Const(v, v, None)
        e = self.int_expr(ctx, depth + 1)
        if n & (n - 1) == 0:
            return mask_node(e, n - 1)
        return e

    def element89(self, ctx, depth, writable):
        """A member of a struct of the program's own types (through a
        pointer too), or what a pointer to a pointer reaches; None when
        there is none."""
        r = self.rng
        places = []
        for s in ctx.visible():
            mine = not (ctx.pure() and s.scope == 'global')
            if s.kind == 'struct' and (mine or not writable):
                places.append(s)
            elif s.kind == 'sptr' and not (writable and (ctx.pure() or s.target.scope == 'global')):
                places.append(s)
            elif s.kind == 'pptr' and not (writable and (ctx.pure() or s.target.readonly)):
                places.append(s)
        if not places:
            return None
        s = r.pick(places)
        if s.kind == 'pptr':
            if r.chance(50) or s.target.window < 2:
                return PP(s)
            return PP(s, self.index_expr(ctx, s, depth, s.target.window))
        f = r.pick(s.stype.fields)
        if f.kind == 'array':
            return Member(s, f, self.index_expr(ctx, s, depth, f.size))
        return Member(s, f)

    def element(self, ctx, depth, writable=False):
        if self.c89 and self.rng.chance(30):
            e = self.element89(ctx, depth, writable)
            if e is not None:
                return e
        arrs = self.arrays(ctx, writable)
        if not arrs:
            return None
        s = self.rng.pick(arrs)
        if s.kind == 'ptr' and self.rng.chance(30):
            if self.rng.chance(50) or s.window < 2:
                return Deref(Name(s), s.elem)
            return Deref(PAdd(Name(s), self.index_expr(ctx, s, depth), s.elem), s.elem)
        if s.cols:
            return Index2(s, self.index_expr(ctx, s, depth, s.rows), self.index_expr(ctx, s, depth, s.cols))
        return Index(s, self.index_expr(ctx, s, depth))

    def leaf(self, ctx, depth):
        r = self.rng
        k = r.below(10)
        if k < 3:
            return self.const()
        if k < 7:
            vs = self.scalars(ctx)
            if vs:
                return Name(r.pick(vs))
            return self.const()
        e = self.element(ctx, depth)
        return e if e is not None else self.const()

    def int_expr(self, ctx, depth=0):
        r = self.rng
        if depth >= self.max_depth or r.chance(25 + 60 * depth // self.max_depth):
            return self.leaf(ctx, depth)
        k = r.below(100)
        if k < 62:
            op = r.weighted([(6, '+'), (6, '-'), (4, '*'), (3, '/'), (3, '%'), (3, '<<'), (3, '>>'),
                             (3, '&'), (3, '|'), (3, '^'), (2, '=='), (2, '!='), (2, '<'), (2, '<='),
                             (2, '>'), (2, '>=')])
            a = self.int_expr(ctx, depth + 1)
            b = self.int_expr(ctx, depth + 1)
            if op in ('/', '%') and r.chance(60):
                b = Bin('|', b, Const(1, 1, '1')) if r.chance(50) else self.nonzero_const()
            if op in ('<<', '>>') and r.chance(70):
                b = Const(*([r.between(0, 15)] * 2), None) if r.chance(60) else mask_node(b, 15)
            return Bin(op, a, b)
        if k < 70:
            return Neg(self.int_expr(ctx, depth + 1))
        if k < 82:
            if self.program.structs and r.chance(30):
                return self.struct_value(ctx, depth)
            c = self.pure_call(ctx, depth)
            if c is not None:
                return c
        if k < 88:
            c = self.ptr_compare(ctx)
            if c is not None:
                return c
        if k < 91:
            c = self.ptr_difference(ctx)
            if c is not None:
                return c
        if self.c89 and k < 97:
            if r.chance(25):
                return Cast(r.pick(SMALL89 + list(LONGS)), self.int_expr(ctx, depth + 1))
            if r.chance(60):
                return Logic(r.pick(['&&', '||']), self.int_expr(ctx, depth + 1), self.int_expr(ctx, depth + 1))
            # A comparison of its own, without the side effect cond() may
            # add: this expression is part of a larger one.
            c = Bin(r.pick(['==', '!=', '<', '<=', '>', '>=']), self.int_expr(ctx, depth + 1),
                    self.int_expr(ctx, depth + 1))
            return Cond(c, self.int_expr(ctx, depth + 1), self.int_expr(ctx, depth + 1))
        return self.leaf(ctx, depth)

    # --- whole structs
    def struct_value(self, ctx, depth):
        """An int from a whole struct: passed by value or by address, or a
        member of one returned."""
        r = self.rng
        sv = r.pick(self.program.structs)
        op = r.pick(['sum', 'via', 'field', 'turn_field'] + (['arrow'] if sv.pointer else []))
        field = r.below(len(self.program.struct_members))
        args = [self.int_expr(ctx, depth + 2) for _ in self.program.struct_members] if op == 'field' else []
        return StructOp(op, sv, args, [], field)

    def struct_stmt(self, ctx):
        """A whole struct assigned: from another (or itself), from a call
        that makes one, or from one passed through a function; now and then
        to two at once."""
        r = self.rng
        structs = self.program.structs
        dsts = [r.pick(structs)]
        if len(structs) > 1 and r.chance(25):
            dsts.append(r.pick([x for x in structs if x is not dsts[0]]))
        src = r.pick(structs)
        if src.pointer and r.chance(30):
            return ExprStmt(StructOp('arrow_set', src, [self.int_expr(ctx, 2)], [],
                                     r.below(len(self.program.struct_members))))
        op = r.pick(['copy', 'make', 'turn'])
        args = [self.int_expr(ctx, 2) for _ in self.program.struct_members] if op == 'make' else []
        return ExprStmt(StructOp(op, src, args, dsts))

    def make_structs(self):
        """The struct type, its globals and their members."""
        r = self.rng
        prog = self.program
        prog.struct_members = [r.pick(['int', 'char']) for _ in range(r.between(2, 4))]
        for _ in range(r.between(1, 3)):
            name = self.fresh('g')
            members = []
            given = r.between(0, len(prog.struct_members)) if r.chance(50) else 0
            for k, elem in enumerate(prog.struct_members):
                m = Sym('%s.m%d' % (name, k + 1), 'var', elem)
                m.addressed = r.chance(20)
                if k < given:
                    v = r.pick(EDGES + [r.between(-500, 500)])
                    m.initial = [wrap8(v) if elem == 'char' else v]
                members.append(m)
            sv = StructVar(name, members)
            if r.chance(50):
                sv.pointer = self.fresh('g')
            for m in members:
                m.owner = sv
            prog.structs.append(sv)
            prog.globals.extend(members)

    def ptr_difference(self, ctx):
        """The distance between two char pointers into one array."""
        ps = [s for s in ctx.visible() if s.kind == 'ptr' and s.elem == 'char']
        if not ps:
            return None
        return Bin('-', Name(self.rng.pick(ps)), Name(self.rng.pick(ps)))

    def nonzero_const(self):
        v = self.rng.pick([1, 2, 3, 5, 7, 10, 16, 100, 255, 256, 1000, 32767])
        if self.rng.chance(30):
            return Neg(Const(v, v, str(v)))
        return Const(v, v, str(v))

    def ptr_compare(self, ctx):
        ps = [s for s in ctx.visible() if s.kind == 'ptr']
        if not ps:
            return None
        p = self.rng.pick(ps)
        op = self.rng.pick(['==', '!=', '<', '<=', '>', '>='])
        q = self.rng.pick([s for s in ps if s.elem == p.elem])
        return Bin(op, Name(p), Name(q))

    def pure_call(self, ctx, depth):
        if depth > 2:
            return None
        if self.table is not None and self.rng.chance(35):
            t = self.table
            return TCall(t, self.index_expr(ctx, None, depth, len(t.funcs)),
                         [self.int_expr(ctx, depth + 2) for _ in range(2)], self.rng.chance(30))
        cands = [f for f in self.callable(ctx) if f.pure]
        if not cands:
            return None
        return self.make_call(ctx, self.rng.pick(cands), depth)

    def callable(self, ctx):
        out = [f for f in self.user_funcs if f is not ctx.func]
        if ctx.func.recursive:
            out.append(ctx.func)
        return out

    def make_call(self, ctx, f, depth):
        args = []
        for s in f.params:
            if s.depth:
                if f is ctx.func:
                    args.append(Bin('-', Name(ctx.func.params[0]), Const(1, 1, '1')))
                else:
                    args.append(Const(*([self.rng.between(0, 3)] * 2), None))
            elif s.kind == 'ptr':
                pe = self.ptr_arg(ctx, s)
                if pe is None:
                    return None
                args.append(pe)
            else:
                args.append(self.int_expr(ctx, depth + 2))
        return Call(f, args)

    def ptr_sources(self, ctx, elem, window, writable):
        """Pointer expressions that reach at least window elements of elem."""
        r = self.rng
        out = []
        for s in ctx.visible():
            if s.elem != elem:
                continue
            if writable and ctx.pure() and s.scope == 'global':
                continue
            if s.kind == 'array' and s.cols:
                if s.cols >= window:
                    out.append(Row(s, r.below(s.rows)))
            elif s.kind == 'array' and s.size >= window:
                out.append(ArrName(s))
                if s.size > window:
                    k = r.below(s.size - window + 1)
                    out.append(AddrOf(Index(s, Const(k, k, None))))
                    if elem == 'char':
                        out.append(PAdd(ArrName(s), Const(k, k, None), 'char'))
            elif s.kind == 'ptr' and s.window >= window and not (writable and s.readonly) \
                    and not s.counter:
                out.append(Name(s))
                if s.window > window:
                    k = r.below(s.window - window + 1)
                    out.append(PAdd(Name(s), Const(k, k, None), elem))
            elif s.kind == 'var' and s.addressed and window == 1 and s.scope != 'param':
                out.append(AddrOf(Name(s)))
        return out

    def ptr_arg(self, ctx, s):
        srcs = self.ptr_sources(ctx, s.elem, s.window, not s.readonly)
        if s.readonly and s.elem == 'char' and self.rng.chance(40):
            srcs.append(Str(self.string(s.window)))
        if not srcs:
            return None
        return self.rng.pick(srcs)

    def string(self, least):
        n = self.rng.between(max(least - 1, 0), max(least - 1, 0) + 8)
        text = ''.join(self.rng.pick(STRING_CHARS) for _ in range(n))
        if self.c89:
            # C89 reads "??" and a third character as a trigraph: keep the
            # text as written by breaking every such pair.
            while '??' in text:
                text = text.replace('??', '?.')
        return text

    # --- side effects
    def inject(self, ctx, e, others):
        """Replaces one read in e by a change of the same object, when that
        object is read nowhere else in the statement (others: its other
        trees)."""
        reads = []
        collect_reads(e, reads)
        r = self.rng
        if not reads:
            return
        node = r.pick(reads)
        target = node_object(node)
        if target is None:
            return
        s = target
        if s.kind == 'var':
            if s not in self.scalars(ctx, writable=True):
                return
        elif s.kind == 'array':
            if ctx.pure() and s.scope == 'global':
                return
        else:
            return
        trees = [e] + others
        if sum(count_uses(t, s) for t in trees) != 1:
            return
        has_call = any(contains_call(t) for t in trees)
        if (s.scope == 'global' or s.kind == 'array' or s.addressed) and has_call:
            return
        if (s.kind == 'array' or s.addressed) and any(contains_pointer_access(t) for t in trees):
            return
        if isinstance(node, Index) and count_uses(node.idx, s):
            return
        if r.chance(70):
            replace(node, Step(clone(node), r.chance(50), r.pick([1, -1])))
        else:
            v = self.int_expr(ctx, 3)
            if count_uses(v, s) or contains_call(v) or \
                    ((s.kind == 'array' or s.addressed) and contains_pointer_access(v)):
                return
            replace(node, Assign(clone(node), v))

    # --- statements
    def stmt(self, ctx, budget):
        r = self.rng
        choices = [(14, 'assign'), (16, 'print'), (5, 'step'), (4, 'chain')]
        if ctx.nest < 4:
            choices += [(8, 'if'), (6, 'while'), (3, 'block')]
            if self.c89:
                choices += [(4, 'switch')]
        if not ctx.pure():
            choices += [(4, 'call'), (2, 'walk')]
            if self.program.structs:
                choices += [(4, 'struct')]
        if ctx.loops:
            choices += [(3, 'break'), (3, 'continue')]
        choices += [(1, 'empty')]
        if not ctx.pure() and ctx.nest:
            choices += [(1, 'exit')]
        if ctx.func.name != 'main':
            choices += [(1, 'return')]
        kind = r.weighted(choices)
        if kind == 'assign':
            return self.assign_stmt(ctx)
        if kind == 'chain':
            return self.chain_stmt(ctx)
        if kind == 'print':
            if not ctx.pure():
                return self.print_stmt(ctx)
            return self.assign_stmt(ctx)
        if kind == 'step':
            lv = self.lvalue(ctx)
            if lv is None:
                return self.assign_stmt(ctx)
            return ExprStmt(Step(lv, r.chance(50), r.pick([1, -1])))
        if kind == 'if':
            return self.if_stmt(ctx, budget)
        if kind == 'while':
            return self.while_stmt(ctx, budget)
        if kind == 'switch':
            return self.switch_stmt(ctx, budget)
        if kind == 'block':
            ctx.nest += 1
            b = self.block(ctx, budget // 2, r.between(1, 4))
            ctx.nest -= 1
            return b
        if kind == 'call':
            return self.call_stmt(ctx)
        if kind == 'walk':
            return self.walk_stmt(ctx)
        if kind == 'struct':
            return self.struct_stmt(ctx)
        if kind == 'break':
            return If(self.cond(ctx), Break())
        if kind == 'empty':
            return Empty()
        if kind == 'exit':
            # Rarely taken: the condition holds for one value in 256.
            c = Bin('==', mask_node(self.int_expr(ctx, 2), 255), Const(*([r.below(256)] * 2), None))
            return If(c, ExprStmt(Builtin('exit', self.int_expr(ctx, 2))))
        if kind == 'continue':
            return If(self.cond(ctx), Continue())
        return If(self.cond(ctx), Return(self.int_expr(ctx, 1)))

    def lvalue(self, ctx):
        r = self.rng
        if r.chance(60):
            vs = self.scalars(ctx, writable=True)
            if vs:
                return Name(r.pick(vs))
        return self.element(ctx, 1, writable=True)

    def assign_stmt(self, ctx):
        lv = self.lvalue(ctx)
        if lv is None:
            return self.print_stmt(ctx) if not ctx.pure() else ExprStmt(self.int_expr(ctx))
        e = self.int_expr(ctx)
        if self.rng.chance(40):
            self.inject(ctx, e, [lv])
        if self.c89 and self.rng.chance(35) and plain_lvalue(lv):
            # Written as a compound assignment while it stays of the form
            # lv = lv op e (see Writer).
            op = self.rng.pick(['+', '-', '*', '&', '|', '^', '<<', '>>', '/', '%'])
            if op in ('/', '%'):
                e = Bin('|', e, Const(1, 1, '1'))
            if op in ('<<', '>>'):
                e = mask_node(e, 15)
            a = Assign(lv, Bin(op, clone_tree(lv), e))
            a.compound = True
            return ExprStmt(a)
        return ExprStmt(Assign(lv, e))

    def chain_stmt(self, ctx):
        lvs = []
        for _ in range(self.rng.between(2, 3)):
            lv = self.lvalue(ctx)
            if lv is None:
                break
            lvs.append(lv)
        # The targets must be different objects, none named in another's
        # index; nor may an index call a function or read through a pointer,
        # which could read a target (the host may store a target before it
        # works out the address of another).
        objs = [node_object(lv) for lv in lvs]
        if len(lvs) < 2 or len(set(objs)) != len(objs) or any(
                isinstance(lv, Deref) or contains_call(lv) or contains_pointer_access(lv) for lv in lvs) or any(
                count_uses(lv, o) for lv in lvs for o in objs if o is not node_object(lv)):
            return self.assign_stmt(ctx)
        if any(s is not None and s.kind == 'ptr' for s in objs):
            return self.assign_stmt(ctx)
        e = self.int_expr(ctx)
        for lv in reversed(lvs):
            e = Assign(lv, e)
        return ExprStmt(e)

    def print_stmt(self, ctx):
        r = self.rng
        if r.chance(8):
            ro = [s for s in ctx.visible() if s.kind == 'ptr' and s.elem == 'char' and s.readonly]
            if ro and r.chance(50):
                return ExprStmt(Call(self.helpers['ps'], [Name(r.pick(ro))]))
            return ExprStmt(Call(self.helpers['ps'], [Str(self.string(1))]))
        if self.c89 and r.chance(20):
            return self.printf_stmt(ctx)
        e = self.int_expr(ctx)
        if r.chance(35):
            self.inject(ctx, e, [])
        return ExprStmt(Call(self.helpers['pn'], [e]))

    def printf_stmt(self, ctx):
        """printf of a value cast to a type, in a conversion of that type,
        with flags, a width and a precision now and then."""
        r = self.rng
        ty = r.pick(['int', 'uint', 'long', 'ulong'])
        conv = r.pick(PRINTF_CONVERSIONS[ty])
        flags = ''
        if r.chance(40):
            flags += r.pick(['-', '0'])
        if conv[-1] in 'di' and r.chance(30):
            flags += r.pick(['+', ' '])
        width = str(r.between(1, 12)) if r.chance(50) else ''
        precision = '.%d' % r.between(0, 6) if r.chance(20) else ''
        self.program.printf = True
        return ExprStmt(Printf(flags, width, precision, conv, Cast(ty, self.int_expr(ctx))))

    def call_stmt(self, ctx):
        r = self.rng
        cands = self.callable(ctx)
        if not cands:
            return self.print_stmt(ctx)
        f = r.pick(cands)
        c = self.make_call(ctx, f, 1)
        if c is None:
            return self.print_stmt(ctx)
        k = r.below(3)
        if k == 0:
            return ExprStmt(Call(self.helpers['pn'], [c]))
        if k == 1:
            vs = [s for s in self.scalars(ctx, writable=True) if s.scope != 'global']
            if vs:
                return ExprStmt(Assign(Name(r.pick(vs)), c))
        return ExprStmt(c)

    def cond(self, ctx):
        r = self.rng
        if r.chance(60):
            op = r.pick(['==', '!=', '<', '<=', '>', '>='])
            e = Bin(op, self.int_expr(ctx, 2), self.int_expr(ctx, 2))
        else:
            e = self.int_expr(ctx, 1)
        if r.chance(15):
            self.inject(ctx, e, [])
        return e

    def switch_stmt(self, ctx, budget):
        """A switch on a small value: dense cases (a table) or sparse ones
        (a chain), falling through where an arm has no break."""
        r = self.rng
        if r.chance(60):
            e = mask_node(self.int_expr(ctx, 2), 7)
            values = r.pick([[0, 1, 2, 3, 4, 5, 6, 7], [1, 3, 5, 7], [0, 2, 4, 6, 7]])
        else:
            e = self.int_expr(ctx, 2)
            values = [-32768, -300, -1, 0, 1, 5, 77, 1000, 32767]
        values = [v for v in values if r.chance(70)] or [0]
        arms = []
        ctx.nest += 1
        for v in values:
            stmts = [self.stmt(ctx, budget // 4) for _ in range(r.between(0, 2))]
            if r.chance(70):
                stmts.append(Break())
            arms.append((v, stmts))
        if r.chance(60):
            arms.insert(r.below(len(arms) + 1), (None, [self.stmt(ctx, budget // 4)]))
        ctx.nest -= 1
        return Switch(e, arms)

    def if_stmt(self, ctx, budget):
        c = self.cond(ctx)
        ctx.nest += 1
        then = self.sub(ctx, budget // 2)
        other = self.sub(ctx, budget // 2) if self.rng.chance(40) else None
        ctx.nest -= 1
        return If(c, then, other)

    def sub(self, ctx, budget):
        if self.rng.chance(35):
            return self.stmt(ctx, budget)
        return self.block(ctx, budget, self.rng.between(1, 4))

    def new_local(self, ctx, kind, elem, size=1):
        s = Sym(self.fresh('v'), kind, elem, size, 'local')
        ctx.scopes[-1].append(s)
        return s

    def while_stmt(self, ctx, budget):
        """A loop with a counter of its own, which moves before anything in
        the body can continue."""
        r = self.rng
        ctx.scopes.append([])
        cnt = self.new_local(ctx, 'var', 'int')
        decls = [[cnt]]
        cnt.counter = True
        k = r.between(1, 6 if ctx.loops == 0 else 3)
        first = [ExprStmt(Assign(Name(cnt), Const(0, 0, '0')))]
        ctx.loops += 1
        ctx.nest += 1
        body_stmts = [self.stmt(ctx, budget // 3) for _ in range(r.between(1, 4))]
        ctx.nest -= 1
        ctx.loops -= 1
        form = r.below(4)
        K = Const(k, k, str(k))
        if self.c89 and form == 0:
            ctx.scopes.pop()
            return Block(decls, [For(Assign(Name(cnt), Const(0, 0, '0')), Bin('<', Name(cnt), K),
                                     Step(Name(cnt), r.chance(50), 1), Block([], body_stmts))])
        if self.c89 and form == 1:
            ctx.scopes.pop()
            return Block(decls, first + [DoWhile(Block([], [ExprStmt(Step(Name(cnt), r.chance(50), 1))]
                                                       + body_stmts), Bin('<', Name(cnt), K))])
        if form == 0:
            cond = Bin('<', Name(cnt), K)
            body = Block([], [ExprStmt(Step(Name(cnt), r.chance(50), 1))] + body_stmts)
        elif form == 1:
            cond = Bin('<', Step(Name(cnt), False, 1), K)
            body = Block([], body_stmts)
        elif form == 2:
            cond = Const(1, 1, '1')
            body = Block([], [If(Bin('>=', Name(cnt), K), Break()),
                              ExprStmt(Assign(Name(cnt), Bin('+', Name(cnt), Const(1, 1, '1'))))]
                         + body_stmts)
        else:
            cond = Bin('&', Bin('!=', Name(cnt), K), Bin('|', self.int_expr(ctx, 3), Const(1, 1, '1')))
            body = Block([], [ExprStmt(Step(Name(cnt), True, 1))] + body_stmts)
        ctx.scopes.pop()
        return Block(decls, first + [While(cond, body)])

    def walk_stmt(self, ctx):
        """A pointer walks an array: *p++ = e or a sum of *p++."""
        r = self.rng
        elem = r.pick(['int', 'char'])
        srcs = self.ptr_sources(ctx, elem, 2, True)
        srcs = [p for p in srcs if not isinstance(p, Name)]
        if not srcs:
            return self.print_stmt(ctx)
        base = r.pick(srcs)
        room = object_room(base)
        if room < 2:
            return self.print_stmt(ctx)
        e = self.int_expr(ctx, 2)
        ctx.scopes.append([])
        p = self.new_local(ctx, 'ptr', elem)
        p.window = 0
        cnt = self.new_local(ctx, 'var', 'int')
        cnt.counter = True
        acc = self.new_local(ctx, 'var', 'int')
        k = r.between(1, room)
        K = Const(k, k, str(k))
        if r.chance(50):
            work = ExprStmt(Assign(Deref(Step(Name(p), False, 1), elem), e))
        else:
            work = ExprStmt(Assign(Name(acc), mask_node(Bin('+', Name(acc), Deref(
                Step(Name(p), False, 1), elem)), 32767)))
        stmts = [ExprStmt(Assign(Name(p), clone(base))), ExprStmt(Assign(Name(cnt), Const(0, 0, '0'))),
                 ExprStmt(Assign(Name(acc), Const(0, 0, '0'))),
                 While(Bin('<', Name(cnt), K), Block([], [ExprStmt(Step(Name(cnt), False, 1)), work])),
                 ExprStmt(Call(self.helpers['pn'], [Name(acc)]))]
        if r.chance(50):
            # The pointer stops one past the last element it wrote; compare
            # it with the start.
            stmts.append(ExprStmt(Call(self.helpers['pn'], [Bin(r.pick(['==', '!=', '<', '>', '<=', '>=']),
                                                                 Name(p), clone(base))])))
        ctx.scopes.pop()
        return Block([[p, cnt, acc]] if elem == 'int' else [[p], [cnt, acc]], stmts)

    def init_stmts(self, ctx, syms):
        """Gives every new local a value before anything reads it."""
        out = []
        r = self.rng
        ctx.hidden = set(syms)
        for s in syms:
            if s.kind == 'var' and self.c89 and s.scope == 'local' and r.chance(40):
                # An initialiser in the declaration: a constant, which no
                # statement between the two could change.
                st = ExprStmt(Assign(Name(s), self.const()))
                s.initial = st
                out.append(st)
            elif s.kind == 'var':
                out.append(ExprStmt(Assign(Name(s), self.int_expr(ctx, 2))))
            elif s.kind == 'array' and s.cols:
                # a[i / cols][i % cols] for i from 0 to rows * cols - 1
                C = Const(s.cols, s.cols, str(s.cols))
                out.append(self.fill_loop(ctx, s.size, lambda i: Index2(
                    s, Bin('/', Name(i), C), Bin('%', Name(i), clone(C)))))
            elif s.kind == 'array':
                out.append(self.fill_loop(ctx, s.size, lambda i: Index(s, Name(i))))
            elif s.kind == 'struct':
                for f in s.stype.fields:
                    if f.kind == 'var':
                        out.append(ExprStmt(Assign(Member(s, f), self.int_expr(ctx, 2))))
                    else:
                        out.append(self.fill_loop(ctx, f.size, lambda i, f=f: Member(s, f, Name(i))))
        for s in syms:
            if s.kind in ('sptr', 'pptr'):
                out.append(ExprStmt(Assign(Name(s), AddrOf(Name(s.target)))))
            if s.kind == 'ptr':
                srcs = self.ptr_sources(ctx, s.elem, s.window, not s.readonly)
                srcs = [x for x in srcs if not (isinstance(x, Name) and x.sym is s)]
                if s.readonly and s.elem == 'char' and (not srcs or r.chance(50)):
                    srcs.append(Str(self.string(s.window)))
                if not srcs:
                    s.window = 1
                    srcs = self.ptr_sources(ctx, s.elem, 1, True)
                    if not srcs:
                        t = self.new_local(ctx, 'array', s.elem, 1)
                        out.insert(0, ExprStmt(Assign(Index(t, Const(0, 0, '0')), self.const())))
                        srcs = [ArrName(t)]
                        self.pending_decl.append(t)
                out.append(ExprStmt(Assign(Name(s), r.pick(srcs))))
        ctx.hidden = set()
        return out

    def fill_loop(self, ctx, n, place):
        """A loop that gives the n elements place(i) values, i from 0."""
        r = self.rng
        ctx.scopes.append([])
        i = self.new_local(ctx, 'var', 'int')
        i.counter = True
        e = self.int_expr(ctx, 2)
        if r.chance(50):
            e = Bin(r.pick(['+', '*', '^', '-']), e, Name(i))
        body = Block([], [ExprStmt(Assign(place(i), e)), ExprStmt(Step(Name(i), r.chance(50), 1))])
        ctx.scopes.pop()
        N = Const(n, n, str(n))
        return Block([[i]], [ExprStmt(Assign(Name(i), Const(0, 0, '0'))), While(Bin('<', Name(i), N), body)])

    def decl89(self, ctx, k, elem, syms, scope):
        """A C89 declaration of kind k (10 to 13): an array of arrays, a
        struct of the program's own types, a pointer to a struct or a
        pointer to a pointer; None when there is nothing for the pointer
        to point to (or no struct type)."""
        r = self.rng
        if k == 10:
            s = Sym(self.fresh('v' if scope == 'local' else 'g'), 'array', elem, 1, scope)
            s.rows, s.cols = r.pick([1, 2, 3, 4]), r.pick([1, 2, 3, 4, 8])
            s.size = s.rows * s.cols
            return s
        if not self.program.stypes:
            return None
        if k == 11:
            s = Sym(self.fresh('v' if scope == 'local' else 'g'), 'struct', None, 1, scope)
            s.stype = r.pick(self.program.stypes)
            return s
        if scope != 'local':
            return None
        if k == 12:
            ts = [t for t in ctx.visible() if t.kind == 'struct' and t not in syms]
            if not ts:
                return None
            s = Sym(self.fresh('v'), 'sptr', None, 1, scope)
            s.target = r.pick(ts)
            s.stype = s.target.stype
            return s
        ts = [t for t in ctx.visible() if t.kind == 'ptr' and not t.counter and t not in syms]
        if not ts:
            return None
        t = r.pick(ts)
        s = Sym(self.fresh('v'), 'pptr', t.elem, 1, scope)
        s.target = t
        return s

    def local_decls(self, ctx, n):
        r = self.rng
        syms = []
        for _ in range(n):
            k = r.below(14 if self.c89 else 10)
            elem = self.pick_elem(k < 8)
            if k >= 10:
                s = self.decl89(ctx, k, elem, syms, 'local')
                if s is not None:
                    ctx.scopes[-1].append(s)
                    syms.append(s)
                continue
            if k < 5:
                s = self.new_local(ctx, 'var', elem)
                s.addressed = r.chance(20)
            elif k < 8:
                s = self.new_local(ctx, 'array', elem, r.pick([1, 2, 4, 8, 16, 3, 5]))
            else:
                s = self.new_local(ctx, 'ptr', elem)
                s.window = r.pick([1, 2, 4, 8])
                s.readonly = elem == 'char' and r.chance(50)
            syms.append(s)
        return syms

    def block(self, ctx, budget, n):
        r = self.rng
        ctx.scopes.append([])
        self.pending_decl = []
        decls = []
        stmts = []
        if r.chance(30):
            syms = self.local_decls(ctx, r.between(1, 3))
            stmts += self.init_stmts(ctx, syms)
            decls = group_decls(syms + self.pending_decl, r)
        for _ in range(n):
            if budget <= 0:
                break
            budget -= 1
            stmts.append(self.stmt(ctx, budget))
        ctx.scopes.pop()
        return Block(decls, stmts)

    def function(self, f):
        ctx = Ctx(self, f)
        r = self.rng
        self.pending_decl = []
        recursive = f.recursive
        f.recursive = False     # nothing before the base case calls deeper
        syms = self.local_decls(ctx, r.between(0, 5))
        named = [x for x in self.program.globals if x.owner is None]
        if syms and named and r.chance(30):
            # A local of the function's outermost block hides a global of
            # the same name everywhere in the function.
            g = r.pick(named)
            # (not when a pointer of the block points to the global: the
            # local's name would hide it)
            if syms[0].target is None and not any(t.target is g for t in syms):
                syms[0].name = g.name
                ctx.shadowed.add(g)
        body = self.init_stmts(ctx, syms)
        decls = group_decls(syms + self.pending_decl, r)
        if recursive:
            d = f.params[0]
            base = self.int_expr(ctx, 2)
            f.recursive = True
            body.append(If(Bin(r.pick(['<=', '<', '==']), Name(d), Const(0, 0, '0')), Return(base)))
        for _ in range(r.between(2, 7)):
            body.append(self.stmt(ctx, 8))
        if f.recursive:
            c = self.make_call(ctx, f, 2)
            if c is not None:
                vs = [s for s in self.scalars(ctx, writable=True) if s.scope != 'global']
                if vs:
                    v = r.pick(vs)
                    if f.pure:
                        body.append(ExprStmt(Assign(Name(v), Bin('^', c, self.int_expr(ctx, 3)))))
                    else:
                        # A call that may change globals stands alone: the
                        # host may read the rest of an expression after it.
                        body.append(ExprStmt(Assign(Name(v), c)))
                        body.append(ExprStmt(Assign(Name(v), Bin('^', Name(v), self.int_expr(ctx, 3)))))
        body.append(Return(self.int_expr(ctx, 1)))
        f.body = [Block(decls, body)]

    def make_params(self):
        r = self.rng
        ps = []
        for _ in range(r.between(0, 8 if r.chance(15) else 5)):
            k = r.below(10)
            elem = self.pick_elem(k < 7)
            if k < 7:
                ps.append(Sym(self.fresh('v'), 'var', elem, 1, 'param'))
            else:
                s = Sym(self.fresh('v'), 'ptr', elem, 1, 'param')
                s.window = r.pick([1, 2, 4, 8])
                s.readonly = elem == 'char' and r.chance(40)
                ps.append(s)
        return ps

    def generate(self):
        r = self.rng
        prog = self.program
        for i in range(0 if self.c89 else r.between(0, 3)):
            v = r.pick(EDGES + [r.between(0, 500)])
            prog.macros.append(('K%d' % i, str(v), v, v))
        if self.c89:
            self.types89()
        for _ in range(r.between(2, 9)):
            k = r.below(12 if self.c89 else 10)
            elem = self.pick_elem(k < 8)
            if k >= 10:
                s = self.decl89(None, k, elem, [], 'global')
                if s is not None:
                    if s.kind == 'array' and r.chance(40):
                        s.initial = [initial_value(elem, r.pick(EDGES + [r.between(-500, 500)]))
                                     for _ in range(s.size)]
                    prog.globals.append(s)
                continue
            if k < 5:
                s = Sym(self.fresh('g'), 'var', elem)
                s.addressed = r.chance(25)
            elif k < 8:
                s = Sym(self.fresh('g'), 'array', elem, r.pick([1, 2, 4, 8, 16, 32, 3, 6]))
                if self.c89 and r.chance(30):
                    s.rows, s.cols = r.between(2, 4), r.between(2, 4)
                    s.size = s.rows * s.cols
            else:
                s = Sym(self.fresh('g'), 'ptr', elem)
                s.window = r.pick([1, 2, 4, 8])
                s.readonly = elem == 'char' and r.chance(50)
            if self.c89 and s.kind != 'ptr' and r.chance(40):
                n = 1 if s.kind == 'var' else r.between(1, s.size)
                s.initial = [initial_value(elem, v) for v in (r.pick(EDGES + [r.between(-500, 500)]) for _ in range(n))]
            prog.globals.append(s)
        if self.c89 and r.chance(60):
            self.make_structs()
        # Every global pointer gets a global array (or literal) it can
        # reach its whole window of, before any function uses it.
        for s in [g for g in prog.globals if g.kind == 'ptr']:
            fits = [g for g in prog.globals if g.kind == 'array' and g.elem == s.elem and g.size >= s.window
                    and not g.cols]
            if not fits and not s.readonly:
                a = Sym(self.fresh('g'), 'array', s.elem, s.window)
                prog.globals.append(a)
        self.helpers = make_helpers()
        self.user_funcs = []
        table_funcs = []
        if self.c89 and r.chance(50):
            # Functions int (int, int) that the table points to: they call
            # nothing, so they are made first.
            for _ in range(r.between(2, 4)):
                f = Func(self.fresh('h'), [Sym(self.fresh('v'), 'var', 'int', 1, 'param') for _ in range(2)],
                         pure=True)
                self.function(f)
                table_funcs.append(f)
            self.table = prog.table = Table(self.fresh('t'), table_funcs)
        for i in range(r.between(1, 5)):
            params = self.make_params()
            f = Func(self.fresh('f'), params, pure=r.chance(50))
            if r.chance(35):
                d = Sym(self.fresh('v'), 'var', 'int', 1, 'param')
                d.depth = True
                f.params.insert(0, d)
                f.recursive = True
            self.function(f)
            self.user_funcs.append(f)
        main = Func('main', [], pure=False)
        # main first points the global pointers somewhere and fills the
        # global arrays now and then; the globals start at zero anyway.
        ctx = Ctx(self, main)
        self.pending_decl = []
        pre = self.init_stmts(ctx, [s for s in prog.globals if s.kind == 'ptr'])
        syms = self.local_decls(ctx, r.between(0, 4))
        pre += self.init_stmts(ctx, syms)
        decls = group_decls(syms + self.pending_decl, r)
        body = pre
        for _ in range(r.between(4, 12)):
            body.append(self.stmt(ctx, 10))
        # Every function runs at least once, and its result is shown.
        for f in self.user_funcs:
            c = self.make_call(ctx, f, 1)
            if c is not None:
                body.append(ExprStmt(Call(self.helpers['pn'], [c])))
        for s in prog.globals:
            if s.kind == 'var':
                body.append(ExprStmt(Call(self.helpers['pn'], [Name(s)])))
            elif s.kind == 'array' and s.cols:
                body.append(ExprStmt(Call(self.helpers['pn'], [Index2(s, Const(s.rows - 1, s.rows - 1, None),
                                                                      Const(s.cols - 1, s.cols - 1, None))])))
            elif s.kind == 'array':
                body.append(ExprStmt(Call(self.helpers['pn'], [Index(s, Const(s.size - 1, s.size - 1, None))])))
            elif s.kind == 'struct':
                f = s.stype.fields[-1]
                last = Const(f.size - 1, f.size - 1, None) if f.kind == 'array' else None
                body.append(ExprStmt(Call(self.helpers['pn'], [Member(s, f, last)])))
        body.append(Return(self.int_expr(ctx, 1)))
        main.body = [Block(decls, body)]
        prog.main = main
        prog.funcs = list(self.helpers.values()) + table_funcs + self.user_funcs + [main]
        return prog

    def types89(self):
        """The program's own struct types, enums and typedef names."""
        r = self.rng
        prog = self.program
        for _ in range(r.between(0, 2)):
            fields = []
            for _ in range(r.between(1, 4)):
                elem = self.pick_elem(True)
                if r.chance(30):
                    fields.append(Sym(self.fresh('m'), 'array', elem, r.pick([2, 3, 4]), 'member'))
                else:
                    fields.append(Sym(self.fresh('m'), 'var', elem, 1, 'member'))
            prog.stypes.append(StructType(self.fresh('s'), fields))
        for _ in range(r.between(0, 2)):
            consts = []
            v = -1
            for _ in range(r.between(1, 4)):
                if r.chance(50) or v >= 32767:
                    v = r.pick(EDGES + [-1, -7, -300, -32767])
                    consts.append((self.fresh('E'), v, True))
                else:
                    v += 1
                    consts.append((self.fresh('E'), v, False))
            prog.enums.append((self.fresh('e'), consts))
        for key in SMALL89 + list(LONGS) + prog.stypes:
            if r.chance(25):
                prog.typedefs[key] = self.fresh('T')


def initial_value(elem, v):
    """v as a global of elem holds it, alike on both sides (an unsigned one
    gets a number that is not negative)."""
    if elem in ('uint', 'ulong'):
        return abs(v)
    return convert_to(v, elem, TARGET)


def decl_key(s):
    """Syms of one key may share a declaration line."""
    return s.elem, s.stype


def group_decls(syms, r):
    """Declaration lines: runs of one type, in order."""
    lines = []
    for s in syms:
        if lines and decl_key(lines[-1][0]) == decl_key(s) and r.chance(60):
            lines[-1].append(s)
        else:
            lines.append([s])
    return lines


def object_room(p):
    if isinstance(p, ArrName):
        return p.sym.size
    if isinstance(p, AddrOf):
        lv = p.lv
        if isinstance(lv, Index):
            return lv.sym.size - lv.idx.host
        return 1
    if isinstance(p, PAdd):
        return object_room(p.ptr) - p.e.host
    return 0


def node_object(n):
    if isinstance(n, (Name, Index, PP)):
        return n.sym
    if isinstance(n, Member):
        return n.base
    return None


def plain_lvalue(lv):
    """An lvalue that reads the same object however often it is written:
    a variable, or an element at a constant index or a variable's."""
    if isinstance(lv, Name):
        return lv.sym.kind == 'var'
    if isinstance(lv, Index2):
        return isinstance(lv.idx, (Const, Name)) and isinstance(lv.col, (Const, Name))
    if isinstance(lv, Index):
        return lv.sym.kind == 'array' and isinstance(lv.idx, (Const, Name))
    return False


def clone_tree(n):
    c = clone(n)
    for k, v in c.__dict__.items():
        if isinstance(v, Node):
            c.__dict__[k] = clone_tree(v)
    return c


def children(n):
    if isinstance(n, (Member, PP)):
        return [n.idx] if n.idx is not None else []
    if isinstance(n, Cast):
        return [n.e]
    if isinstance(n, TCall):
        return [n.idx] + list(n.args)
    if isinstance(n, Printf):
        return [n.e]
    if isinstance(n, Logic):
        return [n.left, n.right]
    if isinstance(n, Cond):
        return [n.cond, n.a, n.b]
    if isinstance(n, Index2):
        return [n.idx, n.col]
    if isinstance(n, (Index,)):
        return [n.idx]
    if isinstance(n, Deref):
        return [n.ptr]
    if isinstance(n, Bin):
        return [n.left, n.right]
    if isinstance(n, Neg):
        return [n.e]
    if isinstance(n, Step):
        return [n.lv]
    if isinstance(n, Assign):
        return [n.lv, n.e]
    if isinstance(n, Call):
        return list(n.args)
    if isinstance(n, Builtin):
        return [n.arg]
    if isinstance(n, AddrOf):
        return [n.lv]
    if isinstance(n, PAdd):
        return [n.ptr, n.e]
    return []


def collect_reads(n, out):
    if isinstance(n, Name) and n.sym.kind == 'var':
        out.append(n)
    elif isinstance(n, Index) and n.sym.kind == 'array':
        out.append(n)
    if isinstance(n, (Step, Assign, AddrOf)):
        return
    for c in children(n):
        collect_reads(c, out)


def count_uses(n, s):
    k = 0
    if isinstance(n, (Name, Index, ArrName, Row, PP)) and n.sym is s:
        k += 1
    if isinstance(n, Member) and n.base is s:
        k += 1
    for c in children(n):
        k += count_uses(c, s)
    return k


def contains_call(n):
    if isinstance(n, (Call, TCall)):
        return True
    return any(contains_call(c) for c in children(n))


def contains_pointer_access(n):
    if isinstance(n, (Deref, PP)) or (isinstance(n, Index) and n.sym.kind == 'ptr'):
        return True
    if isinstance(n, Member) and n.base.kind == 'sptr':
        return True
    return any(contains_pointer_access(c) for c in children(n))


def make_helpers():
    """The program's own printing: a number with a newline, and a string."""
    n = Sym('n', 'var', 'int', 1, 'param')
    pd = Func('pd', [n], pure=False)
    ten = Const(10, 10, '10')
    zero = Const(0, 0, '0')

    def put(e):
        return ExprStmt(Builtin('putchar', e))
    pd.body = [Block([], [
        If(Bin('<', Name(n), zero), Block([], [
            put(Const(45, 45, "'-'")),
            If(Bin('/', Name(n), ten), ExprStmt(Call(pd, [Bin('-', zero, Bin('/', Name(n), ten))]))),
            put(Bin('-', Const(48, 48, "'0'"), Bin('%', Name(n), ten))),
            Return(zero)])),
        If(Bin('/', Name(n), ten), ExprStmt(Call(pd, [Bin('/', Name(n), ten)]))),
        put(Bin('+', Const(48, 48, "'0'"), Bin('%', Name(n), ten))),
        Return(zero)])]
    m = Sym('m', 'var', 'int', 1, 'param')
    pn = Func('pn', [m], pure=False)
    pn.body = [Block([], [ExprStmt(Call(pd, [Name(m)])), put(Const(10, 10, '10')), Return(Name(m))])]
    s = Sym('s', 'ptr', 'char', 1, 'param')
    s.window = 1
    ps = Func('ps', [s], pure=False)
    ps.body = [Block([], [
        While(Deref(Name(s), 'char'), Block([], [put(Deref(Name(s), 'char')), ExprStmt(Step(Name(s), False, 1))])),
        put(Const(10, 10, '10')), Return(zero)])]
    return {'pd': pd, 'pn': pn, 'ps': ps}


# --------------------------------------------------------------------------
# Repairs.

def repair(fix, rng):
    node, how = fix.node, fix.how
    if how == 'diverge':
        h, t = fix.arg
        if (h - t) % 65536 == 0:
            m = rng.pick([32767, 16383, 4095, 255, 63])
        elif (h - t) % 256 == 0:
            m = rng.pick([255, 127, 63])
        else:
            raise Reject('readings differ beyond a mask')
        replace(node, mask_node(clone(node), m))
    elif how == 'nonzero':
        replace(node, Bin('|', clone(node), Const(1, 1, '1')))
    elif how == 'count':
        replace(node, mask_node(clone(node), 15))
    elif how == 'index':
        room = fix.arg
        if room < 1:
            raise Reject('no room behind the pointer')
        m = 1
        while m * 2 <= room:
            m *= 2
        if isinstance(node, Const):
            v = rng.below(room)
            replace(node, Const(v, v, None))
        else:
            replace(node, mask_node(clone(node), m - 1))
    elif how == 'drop':
        replace(node, clone(node.lv))
    elif how == 'unname':
        replace(node, Bin('|', Const(0, 0, '0'), clone(node)))
    elif how == 'const':
        v = rng.between(0, 9)
        replace(node, Const(v, v, None))
    elif how == 'bounds':
        raise Reject('access outside an object')
    else:
        raise Reject('unknown repair')


# --------------------------------------------------------------------------
# The source text.

PREC = {'|': 2, '^': 3, '&': 4, '==': 5, '!=': 5, '<': 6, '<=': 6, '>': 6, '>=': 6,
        '<<': 7, '>>': 7, '+': 8, '-': 8, '*': 9, '/': 9, '%': 9}


class Writer:
    def __init__(self, rng, c89=False):
        self.rng = rng
        self.c89 = c89
        self.lines = []
        self.skipped = set()   # statements written as initialisers
        self.use_printf = False

    def paren(self, node, least):
        text, prec = self.expr(node)
        if prec < least or (prec < 12 and self.rng.chance(4)):
            return '(' + text + ')'
        return text

    def expr(self, n):
        if isinstance(n, Const):
            return (n.text if n.text is not None else str(n.host)), (10 if n.text and n.text[0] in '+-' else 12)
        if isinstance(n, Name):
            return n.sym.name, 12
        if isinstance(n, ArrName):
            return n.sym.name, 12
        if isinstance(n, Str):
            return '"%s"' % n.text, 12
        if isinstance(n, Index2):
            return '%s[%s][%s]' % (n.sym.name, self.expr(n.idx)[0], self.expr(n.col)[0]), 11
        if isinstance(n, Index):
            return '%s[%s]' % (n.sym.name, self.expr(n.idx)[0]), 11
        if isinstance(n, Deref):
            return '*' + self.paren(n.ptr, 10), 10
        if isinstance(n, AddrOf):
            return '&' + self.paren(n.lv, 10), 10
        if isinstance(n, Neg):
            inner = self.paren(n.e, 10)
            if inner[0] in '+-':
                inner = '(' + inner + ')'
            return '-' + inner, 10
        if isinstance(n, Bin):
            p = PREC[n.op]
            return '%s %s %s' % (self.paren(n.left, p), n.op, self.paren(n.right, p + 1)), p
        if isinstance(n, PAdd):
            return '%s + %s' % (self.paren(n.ptr, 8), self.paren(n.e, 9)), 8
        if isinstance(n, Step):
            op = '++' if n.delta > 0 else '--'
            if n.pre:
                inner = self.paren(n.lv, 10)
                return op + inner, 10
            return self.paren(n.lv, 11) + op, 11
        if isinstance(n, Logic):
            p = 1.6 if n.op == '||' else 1.8
            return '%s %s %s' % (self.paren(n.left, p), n.op, self.paren(n.right, p + 0.1)), p
        if isinstance(n, Cond):
            return '%s ? %s : %s' % (self.paren(n.cond, 1.6), self.paren(n.a, 1.4), self.paren(n.b, 1.4)), 1.4
        if isinstance(n, Assign):
            e = n.e
            if getattr(n, 'compound', False) and isinstance(e, Bin) and not getattr(e, 'mask', False) and \
                    self.expr(e.left)[0] == self.expr(n.lv)[0]:
                return '%s %s= %s' % (self.paren(n.lv, 10), e.op, self.paren(e.right, 1)), 1
            return '%s = %s' % (self.paren(n.lv, 10), self.paren(n.e, 1)), 1
        if isinstance(n, StructOp):
            return self.struct_op(n)
        if isinstance(n, Call):
            return '%s(%s)' % (n.func.name, ', '.join(self.paren(a, 1) for a in n.args)), 11
        if isinstance(n, Builtin):
            return '%s(%s)' % (n.name, self.paren(n.arg, 1)), 11
        if isinstance(n, Row):
            return '%s[%d]' % (n.sym.name, n.k), 11
        if isinstance(n, Printf):
            return 'printf("%s\\n", %s)' % (n.fmt(), self.paren(n.e, 1)), 11
        if isinstance(n, Member):
            text = '%s%s%s' % (n.base.name, '.' if n.base.kind == 'struct' else '->', n.field.name)
            if n.idx is not None:
                text += '[%s]' % self.expr(n.idx)[0]
            return text, 11
        if isinstance(n, PP):
            if n.idx is None:
                return '**' + n.sym.name, 10
            return '(*%s)[%s]' % (n.sym.name, self.expr(n.idx)[0]), 11
        if isinstance(n, Cast):
            return '(%s) %s' % (self.scalar_type(n.elem), self.paren(n.e, 10)), 10
        if isinstance(n, TCall):
            args = ', '.join(self.paren(a, 1) for a in n.args)
            if n.star:
                return '(*%s[%s])(%s)' % (n.table.name, self.expr(n.idx)[0], args), 11
            return '%s[%s](%s)' % (n.table.name, self.expr(n.idx)[0], args), 11
        raise ValueError(n)

    def scalar_type(self, elem):
        """A C name of a scalar type: a spelling of it, or its typedef name."""
        t = self.prog.typedefs.get(elem)
        if t and self.rng.chance(50):
            return t
        return self.rng.pick(C_SPELLINGS[elem])

    def type_name(self, s):
        if not self.c89:
            return s.elem
        if s.stype is not None:
            t = self.prog.typedefs.get(s.stype)
            if t and self.rng.chance(50):
                return t
            return 'struct ' + s.stype.name
        return self.scalar_type(s.elem)

    def types89(self, prog):
        """The typedef names, the enums and the struct types of the
        program's own."""
        for key, name in prog.typedefs.items():
            if not isinstance(key, StructType):
                self.lines.append('typedef %s %s;' % (self.rng.pick(C_SPELLINGS[key]), name))
        for tag, consts in prog.enums:
            items = ['%s = %d' % (n, v) if explicit else n for n, v, explicit in consts]
            self.line(0, 'enum %s { %s };' % (tag, ', '.join(items)))
        for st in prog.stypes:
            self.lines.append('struct %s {' % st.name)
            for f in st.fields:
                size = '[%d]' % f.size if f.kind == 'array' else ''
                self.line(1, '%s %s%s;' % (self.scalar_type(f.elem), f.name, size))
            self.lines.append('};')
            if st in prog.typedefs:
                self.lines.append('typedef struct %s %s;' % (st.name, prog.typedefs[st]))
        self.lines.append('')

    def table(self, t):
        names = ', '.join(('&' if self.rng.chance(30) else '') + f.name for f in t.funcs)
        static = 'static ' if self.rng.chance(50) else ''
        if self.rng.chance(50):
            self.lines.append('typedef int (*F%s)(int, int);' % t.name)
            self.line(0, '%sF%s %s[%d] = {%s};' % (static, t.name, t.name, len(t.funcs), names))
        else:
            self.line(0, '%sint (*%s[%d])(int, int) = {%s};' % (static, t.name, len(t.funcs), names))
        self.lines.append('')

    def struct_op(self, n):
        args = ', '.join(self.paren(a, 1) for a in n.args)
        if n.op == 'sum':
            return 'st_sum(%s)' % n.src.name, 11
        if n.op == 'via':
            return 'st_via(&%s)' % n.src.name, 11
        if n.op == 'field':
            return 'st_make(%s).m%d' % (args, n.field + 1), 11
        if n.op == 'turn_field':
            return 'st_turn(%s).m%d' % (n.src.name, n.field + 1), 11
        if n.op == 'arrow':
            return '%s->m%d' % (n.src.pointer, n.field + 1), 11
        if n.op == 'arrow_set':
            return '%s->m%d = %s' % (n.src.pointer, n.field + 1, self.paren(n.args[0], 1)), 1
        source = {'copy': n.src.name, 'make': 'st_make(%s)' % args, 'turn': 'st_turn(%s)' % n.src.name}[n.op]
        return ' = '.join([d.name for d in n.dsts] + [source]), 1

    def structs(self, prog):
        """The struct type, its globals and the functions that take and
        give whole ones."""
        ms = ['m%d' % (k + 1) for k in range(len(prog.struct_members))]
        self.line(0, 'struct st { %s };' % ' '.join('%s %s;' % (e, m) for e, m in zip(prog.struct_members, ms)))
        for sv in prog.structs:
            given = [m.initial[0] for m in sv.members if m.initial]
            init = ' = {%s}' % ', '.join(str(v) for v in given) if given else ''
            self.line(0, 'struct st %s%s;' % (sv.name, init))
            if sv.pointer:
                self.line(0, 'struct st *%s = &%s;' % (sv.pointer, sv.name))
        self.lines.append('')
        params = ', '.join('%s a%d' % (e, k + 1) for k, e in enumerate(prog.struct_members))
        self.line(0, 'static struct st st_make(%s)' % params)
        self.line(0, '{')
        self.line(1, 'struct st r;')
        for k, m in enumerate(ms):
            self.line(1, 'r.%s = a%d;' % (m, k + 1))
        self.line(1, 'return r;')
        self.line(0, '}')
        self.line(0, 'static struct st st_turn(struct st v)')
        self.line(0, '{')
        self.line(1, 'v.m1 ^= 1;')
        self.line(1, 'return v;')
        self.line(0, '}')
        self.line(0, 'static int st_sum(struct st v)')
        self.line(0, '{')
        self.line(1, 'return %s;' % ' ^ '.join('v.' + m for m in ms))
        self.line(0, '}')
        self.line(0, 'static int st_via(const struct st *p)')
        self.line(0, '{')
        self.line(1, 'return %s;' % ' ^ '.join('p->' + m for m in ms))
        self.line(0, '}')
        self.lines.append('')

    def line(self, indent, text):
        """Writes text, broken at blanks outside quotes, within 72 columns."""
        pad = '    ' * indent
        width = 72
        while len(pad) + len(text) > width:
            cut = None
            quote = None
            for i, ch in enumerate(text):
                if quote:
                    if ch == quote:
                        quote = None
                elif ch in '"\'':
                    quote = ch
                elif ch == ' ' and i > 0:
                    if len(pad) + i > width and cut is not None:
                        break
                    cut = i
            if cut is None:
                break
            self.lines.append(pad + text[:cut])
            text = text[cut + 1:]
            pad = '    ' * (indent + 1)
        self.lines.append(pad + text)

    def initialiser(self, s):
        if isinstance(s.initial, list):
            if s.kind == 'var':
                return ' = %d' % s.initial[0]
            if s.cols and self.rng.chance(50):
                # The rows in braces of their own (else the braces are left out).
                rows = [s.initial[k:k + s.cols] for k in range(0, len(s.initial), s.cols)]
                return ' = {%s}' % ', '.join('{%s}' % ', '.join(str(v) for v in row) for row in rows)
            return ' = {%s}' % ', '.join(str(v) for v in s.initial)
        st = s.initial
        if st is not None and isinstance(st.e, Assign) and isinstance(st.e.e, Const):
            self.skipped.add(id(st))
            return ' = ' + self.expr(st.e.e)[0]
        return ''

    def decl_line(self, indent, syms):
        parts = []
        for s in syms:
            if s.kind == 'var':
                parts.append(s.name + self.initialiser(s))
            elif s.kind == 'array' and s.cols:
                parts.append('%s[%d][%d]%s' % (s.name, s.rows, s.cols, self.initialiser(s)))
            elif s.kind == 'array':
                parts.append('%s[%d]%s' % (s.name, s.size, self.initialiser(s)))
            elif s.kind == 'struct':
                parts.append(s.name)
            elif s.kind == 'pptr':
                parts.append('**' + s.name)
            else:
                parts.append('*' + s.name)
        self.line(indent, '%s %s;' % (self.type_name(syms[0]), ', '.join(parts)))

    def stmt(self, st, indent):
        if id(st) in self.skipped:
            return
        if isinstance(st, ExprStmt):
            self.line(indent, self.expr(st.e)[0] + ';')
        elif isinstance(st, For):
            self.line(indent, 'for (%s; %s; %s)' % (self.expr(st.init)[0], self.expr(st.cond)[0],
                                                   self.expr(st.step)[0]))
            self.body(st.body, indent)
        elif isinstance(st, DoWhile):
            self.line(indent, 'do')
            self.body(st.body, indent)
            self.line(indent, 'while (%s);' % self.expr(st.cond)[0])
        elif isinstance(st, Switch):
            self.line(indent, 'switch (%s) {' % self.expr(st.e)[0])
            for value, stmts in st.arms:
                self.line(indent, 'default:' if value is None else 'case %d:' % value)
                for x in stmts:
                    self.stmt(x, indent + 1)
                if not stmts:
                    self.line(indent + 1, ';')
            self.line(indent, '}')
        elif isinstance(st, If):
            self.line(indent, 'if (%s)' % self.expr(st.cond)[0])
            then = st.then
            if st.other is not None and not isinstance(then, Block):
                then = Block([], [then])    # the else is this if's
            self.body(then, indent)
            if st.other is not None:
                self.line(indent, 'else')
                self.body(st.other, indent)
        elif isinstance(st, While):
            self.line(indent, 'while (%s)' % self.expr(st.cond)[0])
            self.body(st.body, indent)
        elif isinstance(st, Block):
            self.line(indent, '{')
            self.block_inside(st, indent + 1)
            self.line(indent, '}')
        elif isinstance(st, Return):
            self.line(indent, 'return %s;' % self.expr(st.e)[0])
        elif isinstance(st, Break):
            self.line(indent, 'break;')
        elif isinstance(st, Empty):
            self.line(indent, ';')
        elif isinstance(st, Continue):
            self.line(indent, 'continue;')

    def body(self, st, indent):
        if isinstance(st, Block):
            self.stmt(st, indent)
        else:
            self.stmt(st, indent + 1)

    def block_inside(self, b, indent):
        for d in b.decls:
            self.decl_line(indent, d)
        for st in b.stmts:
            self.stmt(st, indent)

    def param_text(self, s):
        return '%s %s%s' % (self.type_name(s), '*' if s.kind == 'ptr' else '', s.name)

    def prototype(self, f):
        return 'int %s(%s)' % (f.name, ', '.join(self.param_text(s) for s in f.params) or 'void')

    def function(self, f):
        if self.c89 and self.use_printf and f.name == 'pn':
            # The number and a newline, as the program's own pd writes them.
            m = f.params[0].name
            self.line(0, self.prototype(f))
            self.line(0, '{')
            self.line(1, 'printf("%%d\\n", %s);' % m)
            self.line(1, 'return %s;' % m)
            self.line(0, '}')
            self.lines.append('')
            return
        if self.c89:
            self.line(0, self.prototype(f))
            self.line(0, '{')
            for st in f.body:
                self.block_inside(st, 1)
            self.line(0, '}')
            self.lines.append('')
            return
        self.line(0, '%s(%s)' % (f.name, ', '.join(s.name for s in f.params)))
        i = 0
        while i < len(f.params):
            j = i + 1
            while j < len(f.params) and f.params[j].elem == f.params[i].elem and self.rng.chance(50):
                j += 1
            self.decl_line(0, f.params[i:j])
            i = j
        self.line(0, '{')
        for st in f.body:
            self.block_inside(st, 1)
        self.line(0, '}')
        self.lines.append('')

    def program(self, prog, seed):
        self.prog = prog
        self.lines.append('/* Random program %d. */' % seed)
        # Two C89 programs in three print their numbers through the
        # library's printf.
        self.use_printf = self.c89 and seed % 3 != 0
        if self.use_printf or prog.printf:
            self.lines.append('int printf(const char *, ...);')
        if self.c89:
            self.types89(prog)
        for name, text, _, _ in prog.macros:
            self.lines.append('#define %s %s' % (name, text))
        if prog.structs:
            self.structs(prog)
        i = 0
        gs = [g for g in prog.globals if g.owner is None]
        while i < len(gs):
            j = i + 1
            while j < len(gs) and decl_key(gs[j]) == decl_key(gs[i]) and self.rng.chance(60):
                j += 1
            self.decl_line(0, gs[i:j])
            i = j
        self.lines.append('')
        if self.c89:
            for f in prog.funcs:
                if f is not prog.main:
                    self.line(0, self.prototype(f) + ';')
            self.lines.append('')
            if prog.table is not None:
                self.table(prog.table)
        for f in prog.funcs:
            self.function(f)
        return '\n'.join(self.lines) + '\n'


# --------------------------------------------------------------------------

STEP_LIMIT = 60000


def program_seed(seed):
    return (seed * 0x2545F4914F6CDD1D + 0x1234567) & MASK64


def make(seed, stats=None, c89=False):
    """Program number seed: (source text, expected output, expected status)."""
    prog, out, status, layout = build(seed, stats, c89)
    return Writer(Rng(layout), c89).program(prog, seed), out, status


def build(seed, stats=None, c89=False):
    """Program number seed as a tree: (program, expected output, expected
    status, the seed of its layout)."""
    rng = Rng(program_seed(seed))
    for attempt in range(20):
        gen = Gen(rng.next(), c89)
        try:
            prog = gen.generate()
        except Reject:
            continue
        fixer = Rng(rng.next())
        for _ in range(20):
            # Runs until a run needs no repair.
            m = Machine(prog, STEP_LIMIT, fixer)
            try:
                status = m.run_main()
            except Fix as f:
                try:
                    repair(f, fixer)
                except Reject as why:
                    note(stats, 'rejected: ' + str(why))
                    break
                note(stats, 'repair: ' + f.how)
                continue
            except Reject as why:
                note(stats, 'rejected: ' + str(why))
                break
            except RecursionError:
                note(stats, 'rejected: python recursion')
                break
            for how in m.repairs:
                note(stats, 'repair: ' + how)
            if m.repairs:
                continue
            note(stats, 'programs')
            return prog, bytes(m.out), status, rng.next()
        else:
            note(stats, 'rejected: too many repairs')
    raise RuntimeError('no program for seed %d' % seed)


def check_clean(prog):
    """Runs prog as it stands: (output, status) when it needs no repair,
    else None."""
    m = Machine(prog, STEP_LIMIT, Rng(1))
    try:
        status = m.run_main()
    except (Fix, Reject, RecursionError):
        return None
    if m.repairs:
        return None
    return bytes(m.out), status


def note(stats, key):
    if stats is not None:
        stats[key] = stats.get(key, 0) + 1


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().split('\n\n')[-1], file=sys.stderr)
        return 2
    sys.setrecursionlimit(10000)
    text, out, status = make(int(argv[1]), c89='--c89' in argv)
    if '--expect' in argv:
        sys.stdout.buffer.write(out)
        sys.stdout.write('status %d\n' % status)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
