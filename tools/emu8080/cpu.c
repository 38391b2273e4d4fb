/*
 * The processor of the CP/M machine and its clock: the z80ex core, run as
 * an Intel 8080 (the default) or as the Z80 it is.
 */
#include "parts.h"

/* The core reads and writes the machine's memory; the machine has no I/O
   ports: IN reads 0FFH, OUT does nothing. */
static Z80EX_BYTE read_memory(Z80EX_CONTEXT *cpu, Z80EX_WORD addr, int m1_state, void *user_data)
{
    (void)cpu;
    (void)m1_state;
    return ((struct cpm_machine *)user_data)->memory[addr];
}

static void write_memory(Z80EX_CONTEXT *cpu, Z80EX_WORD addr, Z80EX_BYTE value, void *user_data)
{
    (void)cpu;
    ((struct cpm_machine *)user_data)->memory[addr] = value;
}

static Z80EX_BYTE read_port(Z80EX_CONTEXT *cpu, Z80EX_WORD port, void *user_data)
{
    (void)cpu;
    (void)port;
    (void)user_data;
    return 0xFF;
}

static void write_port(Z80EX_CONTEXT *cpu, Z80EX_WORD port, Z80EX_BYTE value, void *user_data)
{
    (void)cpu;
    (void)port;
    (void)value;
    (void)user_data;
}

static Z80EX_BYTE read_interrupt_vector(Z80EX_CONTEXT *cpu, void *user_data)
{
    (void)cpu;
    (void)user_data;
    return 0xFF;
}

/* ---- The 8080's clock ---------------------------------------------------

   States of each instruction by the Intel 8080's timing table, by opcode.
   Conditional calls and returns take more when the condition holds; those
   are added in instruction_states. The opcodes that the 8080 does not
   document count as the instructions they act as on an 8080 (08H and the
   like as NOP, 0CBH as JMP, 0D9H as RET, 0DDH, 0EDH and 0FDH as CALL). */
static unsigned char states_table[256];

static void init_states_table(void)
{
    if (states_table[0] != 0)
        return;
    for (int op = 0; op < 256; ++op) {
        int low3 = op & 7;
        int states;
        if (op >= 0x40 && op < 0x80) {
            /* MOV, and HLT at 76H. */
            states = (low3 == 6 || ((op >> 3) & 7) == 6) ? 7 : 5;
        } else if (op >= 0x80 && op < 0xC0) {
            /* ADD ... CMP on a register or M. */
            states = low3 == 6 ? 7 : 4;
        } else if (op < 0x40) {
            int reg = (op >> 3) & 7;
            switch (low3) {
            case 0: states = 4; break;                                  /* NOP */
            case 1: states = 10; break;                                 /* LXI, DAD */
            case 2:
            {
                static const unsigned char moves[8] = {7, 7, 7, 7, 16, 16, 13, 13};
                states = moves[reg]; /* STAX, LDAX, SHLD, LHLD, STA, LDA */
                break;
            }
            case 3: states = 5; break;                                  /* INX, DCX */
            case 4:
            case 5: states = reg == 6 ? 10 : 5; break;                  /* INR, DCR */
            case 6: states = reg == 6 ? 10 : 7; break;                  /* MVI */
            default: states = 4; break;                                 /* rotates, DAA, CMA, STC, CMC */
            }
        } else {
            switch (low3) {
            case 0: states = 5; break;                                  /* Rcc, not taken */
            case 1:
                if (op == 0xC9 || op == 0xD9)
                    states = 10;                                        /* RET */
                else if (op == 0xE9 || op == 0xF9)
                    states = 5;                                         /* PCHL, SPHL */
                else
                    states = 10;                                        /* POP */
                break;
            case 2: states = 10; break;                                 /* Jcc */
            case 3:
                if (op == 0xE3)
                    states = 18;                                        /* XTHL */
                else if (op == 0xEB || op == 0xF3 || op == 0xFB)
                    states = 4;                                         /* XCHG, DI, EI */
                else
                    states = 10;                                        /* JMP, OUT, IN */
                break;
            case 4: states = 11; break;                                 /* Ccc, not taken */
            case 5: states = (op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD) ? 17 : 11; /* CALL, PUSH */
                break;
            case 6: states = 7; break;                                  /* immediate arithmetic */
            default: states = 11; break;                                /* RST */
            }
        }
        states_table[op] = (unsigned char)states;
    }
}

/* The states of the instruction at PC, judged before it runs: a
   conditional return or call whose condition holds takes 6 more. */
static unsigned instruction_states(const struct cpm_machine *m, unsigned op)
{
    unsigned states = states_table[op];
    if (op >= 0xC0 && ((op & 7) == 0 || (op & 7) == 4)) {
        unsigned flags = reg(m, regAF) & 0xFF;
        int set;
        switch ((op >> 4) & 3) {
        case 0: set = flags & 0x40; break; /* zero */
        case 1: set = flags & 0x01; break; /* carry */
        case 2: set = flags & 0x04; break; /* parity */
        default: set = flags & 0x80; break; /* sign */
        }
        int wanted = (op >> 3) & 1;
        if ((set != 0) == (wanted != 0))
            states += 6;
    }
    return states;
}

/* ---- The 8080 on the Z80 core ---------------------------------------------

   The core is a Z80, which runs the 8080's documented instructions with
   the 8080's results in the registers. Where the two processors differ,
   the instruction is run here, or its flags are made the 8080's after the
   core has run it:

   - the opcodes that the 8080 does not document are other instructions on
     an 8080 than on a Z80: 08H, 10H, 18H, 20H, 28H, 30H and 38H act as NOP,
     0CBH as JMP, 0D9H as RET, 0DDH, 0EDH and 0FDH as CALL; the Z80 reads
     them as EX AF, DJNZ, JR, the CB, DD, ED and FD prefixes and EXX;
   - the flags: on the 8080 bit 1 is always 1 and bits 3 and 5 always 0;
     bit 2 is the parity of the result after every arithmetic and logical
     instruction (the Z80 has an overflow there after ADD, SUB, INR, DCR and
     the like); the auxiliary carry of SUB, SBB, CMP and DCR is the carry
     out of bit 3 of the sum with the complement (the Z80's half borrow is
     its opposite), that of ANA the OR of bit 3 of the two operands; the
     rotates, STC, CMC and DAD change only the carry and CMA no flag;
   - DAA adjusts A for a BCD addition whatever instruction came before (the
     Z80 adjusts for a subtraction after one). */
enum {
    FLAG_S = 0x80,
    FLAG_Z = 0x40,
    FLAG_AC = 0x10,
    FLAG_P = 0x04,
    FLAG_ONE = 0x02, /* always set on the 8080 */
    FLAG_CY = 0x01,
    FLAGS_8080 = FLAG_S | FLAG_Z | FLAG_AC | FLAG_P | FLAG_CY,
};

static void push_word(struct cpm_machine *m, unsigned value)
{
    unsigned sp = (reg(m, regSP) - 2) & 0xFFFF;
    set_mem(m, sp, value & 0xFF);
    set_mem(m, sp + 1, value >> 8);
    set_reg(m, regSP, sp);
}

/* Runs an opcode that the 8080 does not document as the 8080 does. */
static void run_alternative_opcode(struct cpm_machine *m, unsigned op)
{
    unsigned pc = reg(m, regPC);
    switch (op) {
    case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
        set_reg(m, regPC, pc + 1);
        break;
    case 0xCB:
        set_reg(m, regPC, word_at(m, pc + 1));
        break;
    case 0xD9:
    {
        unsigned sp = reg(m, regSP);
        set_reg(m, regPC, word_at(m, sp));
        set_reg(m, regSP, sp + 2);
        break;
    }
    default: /* 0DDH, 0EDH, 0FDH */
        push_word(m, pc + 3);
        set_reg(m, regPC, word_at(m, pc + 1));
        break;
    }
}

static unsigned sign_zero_parity(unsigned result)
{
    result &= 0xFF;
    unsigned bits = result ^ (result >> 4);
    bits ^= bits >> 2;
    bits ^= bits >> 1;
    return (result & FLAG_S) | (result == 0 ? FLAG_Z : 0) | ((bits & 1) == 0 ? FLAG_P : 0);
}

/* Register r of an 8080 instruction (B C D E H L M A); M is the byte at HL. */
static unsigned register_8080(const struct cpm_machine *m, unsigned r)
{
    switch (r) {
    case 0: return reg(m, regBC) >> 8;
    case 1: return reg(m, regBC) & 0xFF;
    case 2: return reg(m, regDE) >> 8;
    case 3: return reg(m, regDE) & 0xFF;
    case 4: return reg(m, regHL) >> 8;
    case 5: return reg(m, regHL) & 0xFF;
    case 6: return mem(m, reg(m, regHL));
    default: return reg(m, regAF) >> 8;
    }
}

/* The flags of the 8080's arithmetic or logical operation `kind` (ADD, ADC,
   SUB, SBB, ANA, XRA, ORA, CMP: bits 3-5 of the opcode) on A = a and the
   operand v, with the carry cy before it. */
static unsigned alu_flags(unsigned kind, unsigned a, unsigned v, unsigned cy)
{
    unsigned carry_in = (kind == 1 || kind == 3) ? cy : 0;
    unsigned result, ac = 0, carry = 0;
    switch (kind) {
    case 0:
    case 1:
        result = a + v + carry_in;
        ac = (a & 0xF) + (v & 0xF) + carry_in > 0xF;
        carry = result > 0xFF;
        break;
    case 4:
        result = a & v;
        ac = ((a | v) & 0x08) != 0;
        break;
    case 5: result = a ^ v; break;
    case 6: result = a | v; break;
    default: /* SUB, SBB, CMP: the sum with the complement of v */
        result = a - v - carry_in;
        ac = (a & 0xF) + (~v & 0xF) + !carry_in > 0xF;
        carry = a < v + carry_in;
        break;
    }
    return sign_zero_parity(result) | (ac ? FLAG_AC : 0) | (carry ? FLAG_CY : 0);
}

static void set_flags(struct cpm_machine *m, unsigned flags)
{
    set_reg(m, regAF, (reg(m, regAF) & 0xFF00) | (flags & FLAGS_8080) | FLAG_ONE);
}

/* DAA: 6 added when the low digit is above 9 or the auxiliary carry is set,
   60H when the high digit is above 9 (or 9 with a low digit above 9) or
   the carry is set, which then stays set. */
static void run_daa(struct cpm_machine *m)
{
    unsigned af = reg(m, regAF);
    unsigned a = af >> 8, f = af & 0xFF;
    unsigned low = a & 0xF, high = a >> 4;
    unsigned add = 0, carry = f & FLAG_CY;
    if ((f & FLAG_AC) || low > 9)
        add = 0x06;
    if (carry || high > 9 || (high >= 9 && low > 9)) {
        add |= 0x60;
        carry = FLAG_CY;
    }
    unsigned result = (a + add) & 0xFF;
    unsigned flags = sign_zero_parity(result) | ((low + (add & 0xF)) > 0xF ? FLAG_AC : 0) | carry;
    set_reg(m, regAF, result << 8 | flags | FLAG_ONE);
    set_reg(m, regPC, reg(m, regPC) + 1);
}

/* What an opcode needs beyond the core's step on the 8080. */
enum op_kind {
    OP_PLAIN,       /* the core's step gives the 8080's result */
    OP_ALU,         /* ADD ... CMP on a register or M: the 8080's flags */
    OP_ALU_BYTE,    /* ADI ... CPI */
    OP_INR,
    OP_DCR,
    OP_CARRY,       /* RLC RRC RAL RAR STC CMC DAD: only the carry changes */
    OP_CMA,         /* no flag changes */
    OP_POP_PSW,     /* the fixed bits of the flags */
    OP_DAA,
    OP_ALTERNATIVE, /* an opcode that the 8080 does not document */
};

static unsigned char op_kinds[256];

static void init_op_kinds(void)
{
    static const unsigned char alternatives[] = {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0xCB, 0xD9, 0xDD, 0xED, 0xFD};
    static const unsigned char carry_only[] = {0x07, 0x0F, 0x17, 0x1F, 0x37, 0x3F, 0x09, 0x19, 0x29, 0x39};
    for (unsigned op = 0; op < 256; ++op) {
        enum op_kind kind = OP_PLAIN;
        if (op >= 0x80 && op < 0xC0)
            kind = OP_ALU;
        else if (op >= 0xC0 && (op & 7) == 6)
            kind = OP_ALU_BYTE;
        else if (op < 0x40 && (op & 7) == 4)
            kind = OP_INR;
        else if (op < 0x40 && (op & 7) == 5)
            kind = OP_DCR;
        op_kinds[op] = (unsigned char)kind;
    }
    for (size_t i = 0; i < sizeof carry_only; ++i)
        op_kinds[carry_only[i]] = OP_CARRY;
    for (size_t i = 0; i < sizeof alternatives; ++i)
        op_kinds[alternatives[i]] = OP_ALTERNATIVE;
    op_kinds[0x2F] = OP_CMA;
    op_kinds[0xF1] = OP_POP_PSW;
    op_kinds[0x27] = OP_DAA;
}

/* Runs the instruction at pc as an 8080: 1 when it is a HLT. */
static int step_8080(struct cpm_machine *m, unsigned pc)
{
    unsigned op = mem(m, pc);
    enum op_kind kind = (enum op_kind)op_kinds[op];
    m->states += instruction_states(m, op);
    if (kind == OP_PLAIN) {
        z80ex_step(core(m));
        return op == 0x76;
    }
    if (kind == OP_ALTERNATIVE) {
        run_alternative_opcode(m, op);
        return 0;
    }
    if (kind == OP_DAA) {
        run_daa(m);
        return 0;
    }
    /* INR and DCR keep the carry, on either processor: A and the flags
       before them are not needed. */
    unsigned before = kind == OP_INR || kind == OP_DCR ? 0 : reg(m, regAF);
    unsigned a = before >> 8, f = before & 0xFF;
    unsigned v = 0;
    if (kind == OP_ALU)
        v = register_8080(m, op & 7);
    else if (kind == OP_ALU_BYTE)
        v = mem(m, pc + 1);
    else if (kind == OP_INR || kind == OP_DCR)
        v = register_8080(m, (op >> 3) & 7);
    z80ex_step(core(m));
    unsigned after = reg(m, regAF);
    unsigned flags;
    switch (kind) {
    case OP_ALU:
    case OP_ALU_BYTE:
        flags = alu_flags((op >> 3) & 7, a, v, f & FLAG_CY);
        break;
    case OP_INR:
        v = (v + 1) & 0xFF;
        flags = sign_zero_parity(v) | ((v & 0xF) == 0 ? FLAG_AC : 0) | (after & FLAG_CY);
        break;
    case OP_DCR:
        v = (v - 1) & 0xFF;
        flags = sign_zero_parity(v) | ((v & 0xF) != 0xF ? FLAG_AC : 0) | (after & FLAG_CY);
        break;
    case OP_CARRY:
        flags = (f & ~(unsigned)FLAG_CY) | (after & FLAG_CY);
        break;
    case OP_CMA:
        flags = f;
        break;
    default: /* POP PSW */
        flags = after;
        break;
    }
    set_reg(m, regAF, (after & 0xFF00) | (flags & FLAGS_8080) | FLAG_ONE);
    return 0;
}

/* ---- The machine's processor -------------------------------------------- */

int cpu_create(struct cpm_machine *m)
{
    init_states_table();
    init_op_kinds();
    Z80EX_CONTEXT *cpu = z80ex_create(read_memory, m, write_memory, m, read_port, m, write_port, m,
                                      read_interrupt_vector, m);
    if (!cpu)
        return -1;
    m->cpu = cpu;
    z80ex_reset(cpu);
    if (m->processor == CPM_8080)
        set_flags(m, 0);
    return 0;
}

void cpu_destroy(struct cpm_machine *m)
{
    if (m->cpu)
        z80ex_destroy(core(m));
    m->cpu = NULL;
}

/* One instruction. As a Z80, the core's step: an instruction, or one of
   its prefix bytes, which the core runs as a step of its own, so that a
   run of prefixes is counted as well; its T-states are the core's. */
int cpu_step(struct cpm_machine *m, unsigned pc)
{
    if (m->processor == CPM_Z80) {
        m->states += (unsigned)z80ex_step(core(m));
        return z80ex_doing_halt(core(m));
    }
    return step_8080(m, pc);
}
