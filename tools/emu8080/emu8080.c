/*
 * emu8080: runs an Intel 8080 program for CP/M 2.2 on the z80ex CPU core.
 *
 * Usage: emu8080 [-l LIMIT] [--cycles] [--disk-limit BYTES] [--dir-limit N]
 *                PROGRAM.COM [ARG...]
 *
 *   -l LIMIT            stop after LIMIT instructions (default 100000000)
 *   --cycles            write "emu8080: N states" as the last line on
 *                       standard error however the run ends: the clock
 *                       states the program took by the Intel 8080's own
 *                       timing table (a conditional call takes 11 states,
 *                       17 when it calls; a conditional return 5, 11 when it
 *                       returns)
 *   --disk-limit BYTES  the CP/M disk holds at most BYTES bytes of records:
 *                       a write that would need more fails as on a full disk
 *   --dir-limit N       the CP/M disk's directory holds at most N entries
 *                       (one for every 16 KiB extent of a file, and one for
 *                       an empty file)
 *
 * The CP/M machine. PROGRAM, a .COM file (its name ends in .COM, in any
 * case), is loaded at 0100H and entered there, with page zero as CP/M sets
 * it up: 0000H jumps to the BIOS's warm boot, 0003H is the IOBYTE (0),
 * 0004H the drive (0, A:), 0005H jumps to the BDOS, and the word at 0006H,
 * the BDOS's entry (FE06H), is the top of the TPA. The ARGs are the command tail at
 * 0080H: its length, then a blank before each argument, upper-cased as the
 * command processor does, at most 127 characters; the tail's first two words
 * fill the FCBs at 005CH and 006CH (drive letter, name and type, padded with
 * blanks, '*' as '?'). The stack pointer is as the command processor leaves
 * it: the word on top is 0000H, so a RET from the program is a warm boot. A
 * program may be up to FC00H bytes long; the 0100H bytes below the BDOS hold
 * the command processor's stack.
 *
 * BDOS functions served (C = function, DE = argument; the result in HL, A = L
 * and B = H):
 *
 *   0 warm boot            1 console input        2 console output
 *   6 direct console I/O   9 print string        10 read console buffer
 *  11 console status      12 version (0022H)     13 reset disk system
 *  14 select disk (A only; another gives 0FFH)   15 open file
 *  16 close file          17 search first        18 search next
 *  19 delete file         20 read sequential     21 write sequential
 *  22 make file           23 rename file         25 current disk (0)
 *  26 set DMA address     33 read random         34 write random
 *  35 compute file size   36 set random record  108 get/set return code
 *
 * The BIOS's console entries (CONST, CONIN, CONOUT) are served as well. A
 * warm boot (BDOS function 0, a jump to 0000H, a RET to the command
 * processor, or the BIOS's boot entries) ends the run; emu8080 exits with the
 * program return code (BDOS 108) modulo 256, 0 when none was set. Any other
 * BDOS function, or another BIOS entry, ends the run with a message naming
 * it and status 122. The machine has no I/O ports: IN reads 0FFH, OUT does
 * nothing.
 *
 * Console: when standard input is a terminal, it takes keys one at a time
 * without the terminal's echo and editing (Enter gives CR), and the BDOS
 * echoes as CP/M's console does (function 1 echoes the key; function 10
 * echoes the line as it is edited and a CR at its end); the terminal's mode
 * is restored on every way out. Ctrl-C ends emu8080. When standard input
 * is a file or a pipe nothing is echoed, and its end reads as Ctrl-Z (1AH).
 * Output bytes are written unchanged.
 *
 * Files: the files of the CP/M disk (drive A) are the host files of the
 * current folder (see "Files" below for the names and the records).
 *
 * Exit status: the program's return code (modulo 256); 121 when standard
 * output cannot be written (the run ends at the first failure, with the
 * message "cannot write standard output"); 122 an unserved BDOS
 * function or BIOS entry; 123 when the program executes HLT; 124 when the
 * program has executed LIMIT instructions without ending; 127 when the
 * program cannot be loaded (also a PROGRAM whose name does not end in .COM,
 * or one that is not a regular file, such as a FIFO, which is refused
 * without reading it) or the command line is wrong. Diagnostics go to
 * standard error.
 *
 * The processor is an Intel 8080, run on a Z80 core: every instruction,
 * the flags included, gives the 8080's results (parity after arithmetic,
 * the 8080's auxiliary carry, its DAA, bit 1 of the flags always set and
 * bits 3 and 5 clear), and the opcodes that the 8080 does not document run
 * as they do on an 8080 (08H 10H 18H 20H 28H 30H 38H as NOP, 0CBH as JMP,
 * 0D9H as RET, 0DDH 0EDH 0FDH as CALL). Each counts as one instruction.
 */

/* pread, pwrite, lstat and O_NOFOLLOW. */
#define _POSIX_C_SOURCE 200809L

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <z80ex/z80ex.h>

enum {
    STATUS_OUTPUT_FAILED = 121,
    STATUS_HALT = 123,
    STATUS_LIMIT = 124,
    STATUS_LOAD_ERROR = 127,
};

#define DEFAULT_LIMIT 100000000ULL

static unsigned char memory[65536];

static Z80EX_BYTE read_memory(Z80EX_CONTEXT *cpu, Z80EX_WORD addr, int m1_state, void *user_data)
{
    (void)cpu;
    (void)m1_state;
    (void)user_data;
    return memory[addr];
}

static void write_memory(Z80EX_CONTEXT *cpu, Z80EX_WORD addr, Z80EX_BYTE value, void *user_data)
{
    (void)cpu;
    (void)user_data;
    memory[addr] = value;
}

/* The machine has no I/O ports: IN reads 0FFH, OUT does nothing. */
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
static unsigned instruction_states(Z80EX_CONTEXT *cpu)
{
    Z80EX_BYTE op = memory[z80ex_get_reg(cpu, regPC)];
    unsigned states = states_table[op];
    if (op >= 0xC0 && ((op & 7) == 0 || (op & 7) == 4)) {
        Z80EX_BYTE flags = (Z80EX_BYTE)z80ex_get_reg(cpu, regAF);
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

static unsigned word_at(unsigned addr)
{
    return memory[addr & 0xFFFF] | (unsigned)memory[(addr + 1) & 0xFFFF] << 8;
}

static void push_word(Z80EX_CONTEXT *cpu, unsigned value)
{
    unsigned sp = (z80ex_get_reg(cpu, regSP) - 2) & 0xFFFF;
    memory[sp] = (unsigned char)value;
    memory[(sp + 1) & 0xFFFF] = (unsigned char)(value >> 8);
    z80ex_set_reg(cpu, regSP, (Z80EX_WORD)sp);
}

/* Runs an opcode that the 8080 does not document as the 8080 does: 1 when
   op is one, 0 for any other. */
static int run_alternative_opcode(Z80EX_CONTEXT *cpu, unsigned op)
{
    unsigned pc = z80ex_get_reg(cpu, regPC);
    switch (op) {
    case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
        z80ex_set_reg(cpu, regPC, (Z80EX_WORD)((pc + 1) & 0xFFFF));
        return 1;
    case 0xCB:
        z80ex_set_reg(cpu, regPC, (Z80EX_WORD)word_at(pc + 1));
        return 1;
    case 0xD9:
    {
        unsigned sp = z80ex_get_reg(cpu, regSP);
        z80ex_set_reg(cpu, regPC, (Z80EX_WORD)word_at(sp));
        z80ex_set_reg(cpu, regSP, (Z80EX_WORD)((sp + 2) & 0xFFFF));
        return 1;
    }
    case 0xDD: case 0xED: case 0xFD:
        push_word(cpu, pc + 3);
        z80ex_set_reg(cpu, regPC, (Z80EX_WORD)word_at(pc + 1));
        return 1;
    default:
        return 0;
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
static unsigned register_8080(Z80EX_CONTEXT *cpu, unsigned r)
{
    switch (r) {
    case 0: return z80ex_get_reg(cpu, regBC) >> 8;
    case 1: return z80ex_get_reg(cpu, regBC) & 0xFF;
    case 2: return z80ex_get_reg(cpu, regDE) >> 8;
    case 3: return z80ex_get_reg(cpu, regDE) & 0xFF;
    case 4: return z80ex_get_reg(cpu, regHL) >> 8;
    case 5: return z80ex_get_reg(cpu, regHL) & 0xFF;
    case 6: return memory[z80ex_get_reg(cpu, regHL)];
    default: return z80ex_get_reg(cpu, regAF) >> 8;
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

static void set_flags(Z80EX_CONTEXT *cpu, unsigned flags)
{
    unsigned af = z80ex_get_reg(cpu, regAF);
    z80ex_set_reg(cpu, regAF, (Z80EX_WORD)((af & 0xFF00) | (flags & FLAGS_8080) | FLAG_ONE));
}

/* DAA: 6 added when the low digit is above 9 or the auxiliary carry is set,
   60H when the high digit is above 9 (or 9 with a low digit above 9) or
   the carry is set, which then stays set. */
static void run_daa(Z80EX_CONTEXT *cpu)
{
    unsigned af = z80ex_get_reg(cpu, regAF);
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
    z80ex_set_reg(cpu, regAF, (Z80EX_WORD)(result << 8 | flags | FLAG_ONE));
    z80ex_set_reg(cpu, regPC, (Z80EX_WORD)((z80ex_get_reg(cpu, regPC) + 1) & 0xFFFF));
}

/* Runs the instruction at PC as an 8080. */
static void step_8080(Z80EX_CONTEXT *cpu)
{
    unsigned pc = z80ex_get_reg(cpu, regPC);
    unsigned op = memory[pc];
    if (run_alternative_opcode(cpu, op))
        return;
    if (op == 0x27) {
        run_daa(cpu);
        return;
    }
    unsigned before = z80ex_get_reg(cpu, regAF);
    unsigned a = before >> 8, f = before & 0xFF;
    int alu = (op >= 0x80 && op < 0xC0) || (op >= 0xC0 && (op & 7) == 6);
    int inr_dcr = op < 0x40 && (op & 6) == 4; /* INR r, DCR r */
    unsigned v = 0;
    if (op >= 0x80 && op < 0xC0)
        v = register_8080(cpu, op & 7);
    else if (alu)
        v = memory[(pc + 1) & 0xFFFF];
    else if (inr_dcr)
        v = register_8080(cpu, (op >> 3) & 7);
    z80ex_step(cpu);
    unsigned after = z80ex_get_reg(cpu, regAF) & 0xFF;
    unsigned flags;
    if (alu) {
        flags = alu_flags((op >> 3) & 7, a, v, f & FLAG_CY);
    } else if (inr_dcr && (op & 1) == 0) {
        unsigned r = (v + 1) & 0xFF;
        flags = sign_zero_parity(r) | ((r & 0xF) == 0 ? FLAG_AC : 0) | (f & FLAG_CY);
    } else if (inr_dcr) {
        unsigned r = (v - 1) & 0xFF;
        flags = sign_zero_parity(r) | ((r & 0xF) != 0xF ? FLAG_AC : 0) | (f & FLAG_CY);
    } else if (op == 0x07 || op == 0x0F || op == 0x17 || op == 0x1F || op == 0x37 || op == 0x3F ||
               (op & 0xCF) == 0x09) {
        flags = (f & ~FLAG_CY) | (after & FLAG_CY); /* RLC RRC RAL RAR STC CMC DAD */
    } else if (op == 0x2F) {
        flags = f; /* CMA */
    } else {
        flags = after; /* no flag changed, or POP PSW */
    }
    set_flags(cpu, flags);
}

/* ---- The CP/M machine: memory map ----------------------------------------

   0000H  JMP BIOS+3 (warm boot)     0005H  JMP BDOS_ENTRY
   0003H  IOBYTE, 0004H drive/user   005CH, 006CH  default FCBs
   0080H  command tail / default DMA buffer
   0100H  the program (TPA), up to CCP_BASE
   CCP_BASE  the command processor's page: its stack
   BDOS_ENTRY  the BDOS entry, the top of the TPA (the word at 0006H)
   BIOS   the BIOS jump table, 17 entries */
enum {
    TPA = 0x0100,
    CCP_BASE = 0xFD00,
    BDOS_ENTRY = 0xFE06,
    BIOS = 0xFF00,
    BIOS_ENTRIES = 17,
    DEFAULT_DMA = 0x0080,
    RET_OPCODE = 0xC9,
};

enum {
    STATUS_NOT_SERVED = 122,
};

static int return_code = 0;
static unsigned dma = DEFAULT_DMA;

/* Set when the run has ended by a warm boot (or an unserved call). */
static int cpm_ended = 0;
static int cpm_status = 0;

static void end_run(int status)
{
    cpm_ended = 1;
    cpm_status = status;
}

/* ---- The console -----------------------------------------------------------

   When standard input is a terminal, it is put in a mode that hands over
   every key at once, without echo and without turning Enter into a line
   feed, as a CP/M console delivers keys; the BDOS echoes as CP/M does.
   Ctrl-C still interrupts emu8080 (the terminal is restored first); Ctrl-Z,
   Ctrl-S and Ctrl-Q reach the program. The mode is restored on every way
   out: the end of the run, errors, and the signals that end the process.

   When standard input is a file or a pipe, nothing is echoed, and its end
   reads as Ctrl-Z (1AH) as often as it is read. Output to a terminal is
   shown at the end of each BDOS or BIOS call. */
static int console_is_terminal = 0;
static int output_is_terminal = 0;
static int terminal_changed = 0;
static struct termios saved_terminal;

static int report_states = 0;
static unsigned long long states = 0;

/* Set when standard output could not be written (a full disk, a closed
   pipe that does not raise SIGPIPE, /dev/full): the program's output is
   lost, so the run ends and emu8080 says so. The first failure's reason. */
static int output_failed = 0;
static int output_errno = 0;

static void note_output_failure(void)
{
    if (!output_failed) {
        output_failed = 1;
        output_errno = errno;
    }
}

static void flush_output(void)
{
    if (fflush(stdout) != 0 || ferror(stdout))
        note_output_failure();
}

static void restore_terminal(void)
{
    if (terminal_changed) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
        terminal_changed = 0;
    }
}

/* Writes "emu8080: N states" with write(2) only, so that a signal handler
   can use it. */
static void write_states(void)
{
    char text[64];
    char digits[24];
    int n = 0;
    unsigned long long v = states;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    static const char head[] = "emu8080: ";
    static const char tail[] = " states\n";
    size_t len = 0;
    memcpy(text, head, sizeof head - 1);
    len = sizeof head - 1;
    while (n > 0)
        text[len++] = digits[--n];
    memcpy(text + len, tail, sizeof tail - 1);
    len += sizeof tail - 1;
    ssize_t written = write(STDERR_FILENO, text, len);
    (void)written;
}

static void on_fatal_signal(int sig)
{
    restore_terminal();
    if (report_states)
        write_states();
    signal(sig, SIG_DFL);
    raise(sig);
}

static void catch_fatal_signals(void)
{
    static const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    for (size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i)
        signal(signals[i], on_fatal_signal);
}

static void set_up_console(void)
{
    output_is_terminal = isatty(STDOUT_FILENO);
    console_is_terminal = isatty(STDIN_FILENO);
    if (!console_is_terminal)
        return;
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
        console_is_terminal = 0;
        return;
    }
    catch_fatal_signals();
    struct termios raw = saved_terminal;
    raw.c_lflag &= (tcflag_t) ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= (tcflag_t) ~(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
#ifdef VSUSP
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
        terminal_changed = 1;
        atexit(restore_terminal);
    }
}

/* The next console byte read ahead, and whether the input has ended. */
static int console_held = -1;
static int console_ended = 0;

static void console_fetch(void)
{
    if (console_held >= 0 || console_ended)
        return;
    flush_output();
    if (console_is_terminal) {
        unsigned char c;
        for (;;) {
            ssize_t n = read(STDIN_FILENO, &c, 1);
            if (n == 1) {
                console_held = c;
                return;
            }
            if (n < 0 && errno == EINTR)
                continue;
            console_ended = 1;
            return;
        }
    }
    int c = getchar();
    if (c == EOF)
        console_ended = 1;
    else
        console_held = c;
}

/* Whether a key is waiting. A file or a pipe always has one: its next byte,
   or the Ctrl-Z of its end. */
static int console_ready(void)
{
    if (console_held >= 0 || console_ended)
        return 1;
    if (!console_is_terminal) {
        console_fetch();
        return 1;
    }
    flush_output();
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

/* Set after a CR ended a line of function 10: a LF straight after it is
   the rest of a host line end. Any other read of a key clears it. */
static int skip_line_feed = 0;

static int console_in(void)
{
    skip_line_feed = 0;
    console_fetch();
    if (console_held < 0)
        return 0x1A;
    int c = console_held;
    console_held = -1;
    return c;
}

static void console_out(int c)
{
    if (putchar(c) == EOF)
        note_output_failure();
}

static void echo(int c)
{
    if (console_is_terminal)
        console_out(c);
}

/* Echo of a key typed into a line: control characters show as ^ and the
   letter, as CP/M shows them. Returns the columns it took. */
static int echo_key(int c)
{
    if (c < 32 && c != '\t') {
        echo('^');
        echo(c + 64);
        return 2;
    }
    echo(c);
    return 1;
}


/* Echoes a mark (if not 0) and goes on at the start of a new line. */
static void echo_new_line(int mark)
{
    if (mark)
        echo(mark);
    echo('\r');
    echo('\n');
}

/* Takes back the echo of a key that took `width` columns. */
static void erase_echo(int width)
{
    for (int i = 0; i < width; ++i) {
        echo(8);
        echo(' ');
        echo(8);
    }
}

/* Function 10: reads a line into the buffer at DE (its size at DE, the
   count returned at DE+1, the characters from DE+2; the line end is not
   stored). Edits as CP/M's console does: Backspace and Delete remove the
   last character, Ctrl-X and Ctrl-U the whole line, Ctrl-R types the line
   again, Ctrl-E goes on on a new line, Ctrl-C at the start of the line is a
   warm boot. A full buffer ends the line. The line ends at Enter (CR) or
   Ctrl-J (LF); a LF straight after a CR that ended a line (a host text line
   end) is passed over. At the end of piped input a line that has begun
   ends, and an empty one reads as a single Ctrl-Z. */
static void read_console_line(unsigned de)
{
    unsigned max = memory[de & 0xFFFF];
    unsigned count = 0;
    unsigned char widths[256];
    int after_cr = skip_line_feed;
    for (;;) {
        if (count >= max)
            break;
        console_fetch();
        if (console_held < 0) {
            if (count == 0) {
                memory[(de + 2) & 0xFFFF] = 0x1A;
                count = 1;
            }
            break;
        }
        int c = console_in();
        if (after_cr) {
            after_cr = 0;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            skip_line_feed = c == '\r';
            break;
        }
        if (c == 8 || c == 127) {
            if (count > 0)
                erase_echo(widths[--count]);
        } else if (c == 24) {
            while (count > 0)
                erase_echo(widths[--count]);
        } else if (c == 21) {
            echo_new_line('#');
            count = 0;
        } else if (c == 18) {
            echo_new_line('#');
            for (unsigned i = 0; i < count; ++i)
                echo_key(memory[(de + 2 + i) & 0xFFFF]);
        } else if (c == 5) {
            echo_new_line(0);
        } else if (c == 3 && count == 0) {
            echo_key(c);
            end_run(return_code & 0xFF);
            return;
        } else if (c == 16) {
            /* Ctrl-P (printer echo): there is no printer. */
        } else {
            memory[(de + 2 + count) & 0xFFFF] = (unsigned char)c;
            widths[count] = (unsigned char)echo_key(c);
            ++count;
        }
    }
    memory[(de + 1) & 0xFFFF] = (unsigned char)count;
    /* CP/M returns the carriage only; the program writes its own line feed. */
    echo('\r');
}

/* Function 1: a key, echoed when it is printable or a carriage return, line
   feed, tab or backspace. */
static int read_console_key(void)
{
    int c = console_in();
    if ((c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t' || c == 8)
        echo(c);
    return c;
}

/* ---- Files ---------------------------------------------------------------

   A CP/M file is the host file of the current folder under the same name:
   NAME.TYP, or NAME when the type is blank. Host names are matched without
   regard to case (a file made by the program gets the upper-case name); a
   host name that is not a CP/M file name (longer than 8.3, two dots,
   characters CP/M does not allow) is not part of the disk, nor are
   folders, symbolic links and other special files. A name in an FCB must
   be a plain CP/M name: upper-case letters, digits and the signs
   ! # $ % & ' ( ) + - @ ^ ` { } ~, left-aligned and padded with blanks (the
   high bits of the bytes, the attributes, do not count); any other name
   can be no file of the disk, so it is refused as a file that does not
   exist. So a program cannot reach a file outside its folder.

   Files hold whole 128-byte records. A host file whose length is not a
   multiple of 128 reads as if its last record were padded with Ctrl-Z
   (1AH), and when such a file is written, its last record is first filled
   up with Ctrl-Z on the host as well. Each directory entry of the disk
   stands for one extent of 16 KiB (128 records); file positions are taken
   from the FCB (s2, ex, cr), and nothing about a file is kept between
   calls but its host file. */
enum {
    RECORD = 128,
    EXTENT_RECORDS = 128,
    MAX_RECORDS = 65536, /* 8 MiB, CP/M 2.2's largest file */
    FCB_DR = 0,
    FCB_NAME = 1,
    FCB_EX = 12,
    FCB_S1 = 13,
    FCB_S2 = 14,
    FCB_RC = 15,
    FCB_D0 = 16,
    FCB_CR = 32,
    FCB_R0 = 33,
};

/* --disk-limit and --dir-limit: the disk's size in bytes (of whole
   records) and its number of directory entries. A limit of 0 is a disk
   that is full from the start; without the option there is no limit. */
#define NO_LIMIT ULLONG_MAX
static unsigned long long disk_limit = NO_LIMIT;
static unsigned long long dir_limit = NO_LIMIT;

static unsigned char mem(unsigned addr)
{
    return memory[addr & 0xFFFF];
}

static void set_mem(unsigned addr, unsigned value)
{
    memory[addr & 0xFFFF] = (unsigned char)value;
}

static int cpm_name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && strchr("!#$%&'()+-@^`{}~", c));
}

/* Checks one field of 8 or 3 name bytes: characters, then only blanks.
   Returns the number of characters, or -1 when the field is not valid. '?'
   counts as a character where wild is set. */
static int name_field(const unsigned char *field, int size, int wild)
{
    int n = 0;
    while (n < size && field[n] != ' ') {
        if (!(cpm_name_char(field[n]) || (wild && field[n] == '?')))
            return -1;
        ++n;
    }
    for (int i = n; i < size; ++i)
        if (field[i] != ' ')
            return -1;
    return n;
}

/* The 11 name bytes of the FCB at fcb, without attribute bits. Returns 0
   when they are a valid name (a pattern where wild is set), -1 otherwise;
   *has_wild tells whether it holds '?'. The drive must be the default one
   or A (or '?' where wild is set). */
static int fcb_name(unsigned fcb, unsigned char name[11], int wild, int *has_wild)
{
    int dr = mem(fcb + FCB_DR);
    if (!(dr == 0 || dr == 1 || (wild && dr == '?')))
        return -1;
    int any = 0;
    for (int i = 0; i < 11; ++i) {
        name[i] = mem(fcb + FCB_NAME + (unsigned)i) & 0x7F;
        any |= name[i] == '?';
    }
    int n = name_field(name, 8, wild);
    if (n <= 0 || name_field(name + 8, 3, wild) < 0)
        return -1;
    if (has_wild)
        *has_wild = any;
    return 0;
}

/* The CP/M name (11 bytes, upper case) of a host name; -1 when it is none. */
static int host_to_cpm(const char *host, unsigned char name[11])
{
    memset(name, ' ', 11);
    size_t i = 0;
    int n = 0;
    while (host[i] != '\0' && host[i] != '.') {
        int c = toupper((unsigned char)host[i]);
        if (n >= 8 || !cpm_name_char(c))
            return -1;
        name[n++] = (unsigned char)c;
        ++i;
    }
    if (n == 0)
        return -1;
    if (host[i] == '.') {
        ++i;
        int t = 0;
        while (host[i] != '\0') {
            int c = toupper((unsigned char)host[i]);
            if (t >= 3 || !cpm_name_char(c))
                return -1;
            name[8 + t++] = (unsigned char)c;
            ++i;
        }
        if (t == 0)
            return -1;
    }
    return 0;
}

/* The host name a file of this CP/M name gets: NAME.TYP or NAME. */
static void cpm_to_host(const unsigned char name[11], char host[13])
{
    int n = 0;
    for (int i = 0; i < 8 && name[i] != ' '; ++i)
        host[n++] = (char)name[i];
    if (name[8] != ' ') {
        host[n++] = '.';
        for (int i = 8; i < 11 && name[i] != ' '; ++i)
            host[n++] = (char)name[i];
    }
    host[n] = '\0';
}

static int name_matches(const unsigned char pattern[11], const unsigned char name[11])
{
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i])
            return 0;
    return 1;
}

struct disk_file {
    unsigned char name[11];
    char host[256];
    unsigned long long size;
};

/* The files of the disk, sorted by name. Where host names differ only in
   case, the upper-case one is the file (else the first by host order). */
static struct disk_file *disk_files = NULL;
static size_t disk_count = 0, disk_capacity = 0;

static int compare_disk_files(const void *a, const void *b)
{
    const struct disk_file *x = a, *y = b;
    int c = memcmp(x->name, y->name, 11);
    return c != 0 ? c : strcmp(x->host, y->host);
}

static int regular_file(const char *host, unsigned long long *size)
{
    struct stat st;
    if (lstat(host, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (size)
        *size = (unsigned long long)st.st_size;
    return 1;
}

static void read_disk(void)
{
    disk_count = 0;
    DIR *dir = opendir(".");
    if (!dir)
        return;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        unsigned char name[11];
        unsigned long long size;
        if (strlen(entry->d_name) >= sizeof disk_files[0].host || host_to_cpm(entry->d_name, name) != 0 ||
            !regular_file(entry->d_name, &size))
            continue;
        if (disk_count == disk_capacity) {
            size_t capacity = disk_capacity ? disk_capacity * 2 : 64;
            struct disk_file *more = realloc(disk_files, capacity * sizeof *more);
            if (!more)
                break;
            disk_files = more;
            disk_capacity = capacity;
        }
        struct disk_file *f = &disk_files[disk_count++];
        memcpy(f->name, name, 11);
        strcpy(f->host, entry->d_name);
        f->size = size;
    }
    closedir(dir);
    if (disk_count == 0)
        return;
    qsort(disk_files, disk_count, sizeof *disk_files, compare_disk_files);
    /* One file per name: the upper-case host name sorts first among those
       that differ only in case. */
    size_t kept = 0;
    for (size_t i = 0; i < disk_count; ++i) {
        if (kept > 0 && memcmp(disk_files[kept - 1].name, disk_files[i].name, 11) == 0)
            continue;
        disk_files[kept++] = disk_files[i];
    }
    disk_count = kept;
}

static unsigned long long records_of(unsigned long long size)
{
    return (size + RECORD - 1) / RECORD;
}

/* The records that extent `extent` holds of a file of `records` records. */
static unsigned extent_records(unsigned long long records, unsigned long extent)
{
    unsigned long long first = (unsigned long long)extent * EXTENT_RECORDS;
    unsigned long long in_extent = records > first ? records - first : 0;
    return in_extent > EXTENT_RECORDS ? EXTENT_RECORDS : (unsigned)in_extent;
}

/* The blocks of the FCB or directory entry at fcb: 1 KiB blocks (8
   records), numbered in the file's order; none where allocated is 0. */
static void set_allocation(unsigned fcb, unsigned long extent, unsigned records, int allocated)
{
    for (unsigned i = 0; i < 16; ++i)
        set_mem(fcb + FCB_D0 + i, allocated && i * 8 < records ? 1 + (extent * 16 + i) % 255 : 0);
}

static unsigned long long entries_of(unsigned long long size)
{
    unsigned long long extents = (records_of(size) + EXTENT_RECORDS - 1) / EXTENT_RECORDS;
    return extents ? extents : 1;
}

/* The disk's use: bytes of whole records and directory entries. */
static void disk_usage(unsigned long long *bytes, unsigned long long *entries)
{
    read_disk();
    *bytes = *entries = 0;
    for (size_t i = 0; i < disk_count; ++i) {
        *bytes += records_of(disk_files[i].size) * RECORD;
        *entries += entries_of(disk_files[i].size);
    }
}

/* Finds the file of an exact name: its host name into host. */
static int find_file(const unsigned char name[11], char *host, size_t host_size, unsigned long long *size)
{
    char upper[13];
    cpm_to_host(name, upper);
    if (regular_file(upper, size)) {
        snprintf(host, host_size, "%s", upper);
        return 1;
    }
    read_disk();
    for (size_t i = 0; i < disk_count; ++i)
        if (memcmp(disk_files[i].name, name, 11) == 0) {
            snprintf(host, host_size, "%s", disk_files[i].host);
            if (size)
                *size = disk_files[i].size;
            return 1;
        }
    return 0;
}

/* The host file of the FCB's name (an exact, valid name); 0 when none. */
static int fcb_file(unsigned fcb, char *host, size_t host_size, unsigned long long *size)
{
    unsigned char name[11];
    if (fcb_name(fcb, name, 0, NULL) != 0)
        return 0;
    return find_file(name, host, host_size, size);
}

/* The FCB's extent (s2 and ex) and its current record (with cr). */
static unsigned long fcb_extent(unsigned fcb)
{
    return (unsigned long)(mem(fcb + FCB_S2) & 0x3F) * 32 + (mem(fcb + FCB_EX) & 0x1F);
}

static unsigned long fcb_position(unsigned fcb)
{
    return fcb_extent(fcb) * EXTENT_RECORDS + mem(fcb + FCB_CR);
}

/* Sets the FCB's current record, and its record count to what the
   current extent holds of a file of `records` records. */
static void set_fcb_position(unsigned fcb, unsigned long record, unsigned long long records)
{
    unsigned long extent = record / EXTENT_RECORDS;
    set_mem(fcb + FCB_CR, record % EXTENT_RECORDS);
    set_mem(fcb + FCB_EX, extent % 32);
    set_mem(fcb + FCB_S2, extent / 32);
    set_mem(fcb + FCB_RC, extent_records(records, extent));
}

/* Reads record `record` of the host file into the DMA buffer: 0, or 1
   when the file ends before it. */
static int read_record(const char *host, unsigned long record)
{
    int fd = open(host, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return 1;
    unsigned char buffer[RECORD];
    ssize_t n = pread(fd, buffer, RECORD, (off_t)record * RECORD);
    close(fd);
    if (n <= 0)
        return 1;
    memset(buffer + n, 0x1A, (size_t)(RECORD - n));
    for (int i = 0; i < RECORD; ++i)
        set_mem(dma + (unsigned)i, buffer[i]);
    return 0;
}

enum { WRITE_OK = 0, WRITE_DIRECTORY_FULL = 1, WRITE_DISK_FULL = 2 };

/* Writes the DMA buffer as record `record` of the host file, within the
   disk's limits. */
static int write_record(const char *host, unsigned long record, unsigned long long size)
{
    if (record >= MAX_RECORDS)
        return WRITE_DISK_FULL;
    unsigned long long new_size = (unsigned long long)(record + 1) * RECORD;
    unsigned long long old_whole = records_of(size) * RECORD;
    if (new_size < old_whole)
        new_size = old_whole;
    if ((disk_limit != NO_LIMIT || dir_limit != NO_LIMIT) && new_size > old_whole) {
        unsigned long long bytes, entries;
        disk_usage(&bytes, &entries);
        if (dir_limit != NO_LIMIT && entries_of(new_size) > entries_of(size) &&
            entries + entries_of(new_size) - entries_of(size) > dir_limit)
            return WRITE_DIRECTORY_FULL;
        if (disk_limit != NO_LIMIT && bytes + new_size - old_whole > disk_limit)
            return WRITE_DISK_FULL;
    }
    int fd = open(host, O_WRONLY | O_NOFOLLOW);
    if (fd < 0)
        return WRITE_DISK_FULL;
    int failed = 0;
    if (size % RECORD != 0) {
        unsigned char pad[RECORD];
        memset(pad, 0x1A, sizeof pad);
        size_t missing = (size_t)(RECORD - size % RECORD);
        failed |= pwrite(fd, pad, missing, (off_t)size) != (ssize_t)missing;
    }
    unsigned char buffer[RECORD];
    for (int i = 0; i < RECORD; ++i)
        buffer[i] = mem(dma + (unsigned)i);
    failed |= pwrite(fd, buffer, RECORD, (off_t)record * RECORD) != RECORD;
    failed |= close(fd) != 0;
    return failed ? WRITE_DISK_FULL : WRITE_OK;
}

/* Search state of functions 17 and 18: the matching directory entries
   (file, extent) found by the last search first. */
struct found_entry {
    size_t file;
    unsigned long extent;
};
static struct disk_file *found_files = NULL;
static struct found_entry *found = NULL;
static size_t found_count = 0, found_next = 0;

static unsigned search_first(unsigned fcb)
{
    unsigned char pattern[11];
    int wild;
    found_count = found_next = 0;
    if (fcb_name(fcb, pattern, 1, &wild) != 0)
        return 0xFF;
    int any_extent = mem(fcb + FCB_DR) == '?' || mem(fcb + FCB_EX) == '?';
    unsigned long wanted_extent = fcb_extent(fcb);
    read_disk();
    free(found_files);
    free(found);
    found_files = malloc((disk_count ? disk_count : 1) * sizeof *found_files);
    size_t capacity = 16;
    found = malloc(capacity * sizeof *found);
    if (!found_files || !found)
        return 0xFF;
    if (disk_count > 0)
        memcpy(found_files, disk_files, disk_count * sizeof *found_files);
    for (size_t i = 0; i < disk_count; ++i) {
        if (!name_matches(pattern, found_files[i].name))
            continue;
        unsigned long extents = (unsigned long)entries_of(found_files[i].size);
        for (unsigned long e = 0; e < extents; ++e) {
            if (!any_extent && e != wanted_extent)
                continue;
            if (found_count == capacity) {
                capacity *= 2;
                struct found_entry *more = realloc(found, capacity * sizeof *found);
                if (!more)
                    return 0xFF;
                found = more;
            }
            found[found_count].file = i;
            found[found_count].extent = e;
            ++found_count;
        }
    }
    return 0;
}

/* Writes the next found entry into the DMA buffer as one of the four
   entries of a directory record (the others empty, E5H) and returns its
   place, 0 to 3; 0FFH when there is none left. */
static unsigned search_next(void)
{
    if (found_next >= found_count)
        return 0xFF;
    unsigned slot = (unsigned)(found_next % 4);
    const struct found_entry *e = &found[found_next++];
    const struct disk_file *f = &found_files[e->file];
    for (unsigned i = 0; i < RECORD; ++i)
        set_mem(dma + i, 0xE5);
    unsigned entry = dma + slot * 32;
    set_mem(entry, 0);
    for (unsigned i = 0; i < 11; ++i)
        set_mem(entry + 1 + i, f->name[i]);
    unsigned records = extent_records(records_of(f->size), e->extent);
    set_mem(entry + FCB_EX, e->extent % 32);
    set_mem(entry + FCB_S1, 0);
    set_mem(entry + FCB_S2, e->extent / 32);
    set_mem(entry + FCB_RC, records);
    set_allocation(entry, e->extent, records, 1);
    return slot;
}

static unsigned open_file(unsigned fcb)
{
    unsigned char pattern[11];
    if (fcb_name(fcb, pattern, 1, NULL) != 0 || mem(fcb + FCB_DR) == '?')
        return 0xFF;
    read_disk();
    const struct disk_file *f = NULL;
    for (size_t i = 0; i < disk_count && !f; ++i)
        if (name_matches(pattern, disk_files[i].name))
            f = &disk_files[i];
    if (!f)
        return 0xFF;
    unsigned long extent = fcb_extent(fcb);
    unsigned long long records = records_of(f->size);
    if (extent > 0 && extent >= entries_of(f->size))
        return 0xFF;
    for (unsigned i = 0; i < 11; ++i)
        set_mem(fcb + FCB_NAME + i, (mem(fcb + FCB_NAME + i) & 0x80) | f->name[i]);
    set_mem(fcb + FCB_RC, extent_records(records, extent));
    set_allocation(fcb, extent, extent_records(records, extent), 1);
    return 0;
}

static unsigned make_file(unsigned fcb)
{
    unsigned char name[11];
    if (fcb_name(fcb, name, 0, NULL) != 0)
        return 0xFF;
    char host[256];
    int fd;
    if (find_file(name, host, sizeof host, NULL)) {
        fd = open(host, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    } else {
        if (dir_limit != NO_LIMIT) {
            unsigned long long bytes, entries;
            disk_usage(&bytes, &entries);
            if (entries + 1 > dir_limit)
                return 0xFF;
        }
        cpm_to_host(name, host);
        fd = open(host, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    }
    if (fd < 0)
        return 0xFF;
    close(fd);
    set_mem(fcb + FCB_S1, 0);
    set_mem(fcb + FCB_RC, 0);
    set_allocation(fcb, 0, 0, 0);
    return 0;
}

static unsigned delete_files(unsigned fcb)
{
    unsigned char pattern[11];
    if (fcb_name(fcb, pattern, 1, NULL) != 0)
        return 0xFF;
    /* Host names that differ only in case stand for one file, which goes
       with all its names: each round removes the ones the disk shows. */
    unsigned result = 0xFF;
    for (int removed = 1; removed;) {
        removed = 0;
        read_disk();
        for (size_t i = 0; i < disk_count; ++i)
            if (name_matches(pattern, disk_files[i].name) && unlink(disk_files[i].host) == 0)
                removed = 1;
        if (removed)
            result = 0;
    }
    return result;
}

/* Whether the folder holds an entry of any kind, other than `except`, whose
   host name is this CP/M name in any case; links are not followed. */
static int folder_has_entry(const unsigned char name[11], const char *except)
{
    DIR *dir = opendir(".");
    if (!dir)
        return 1;
    int found = 0;
    struct dirent *entry;
    while (!found && (entry = readdir(dir)) != NULL) {
        unsigned char entry_name[11];
        found = host_to_cpm(entry->d_name, entry_name) == 0 && memcmp(entry_name, name, 11) == 0 &&
                strcmp(entry->d_name, except) != 0;
    }
    closedir(dir);
    return found;
}

static unsigned rename_file(unsigned fcb)
{
    unsigned char new_name[11];
    char old_host[256], new_host[256];
    int wild;
    if (!fcb_file(fcb, old_host, sizeof old_host, NULL))
        return 0xFF;
    /* The new name's drive byte is not looked at. */
    unsigned char saved = mem(fcb + 16 + FCB_DR);
    set_mem(fcb + 16 + FCB_DR, 0);
    int valid = fcb_name(fcb + 16, new_name, 0, &wild);
    set_mem(fcb + 16 + FCB_DR, saved);
    if (valid != 0)
        return 0xFF;
    /* An entry that has the new name already stays, whatever it is (a
       file, or a link, a FIFO, a device or a folder, which are not on the
       disk): nothing is lost, unless the rename only changes the case of
       the host name. */
    if (folder_has_entry(new_name, old_host))
        return 0xFF;
    cpm_to_host(new_name, new_host);
    return rename(old_host, new_host) == 0 ? 0 : 0xFF;
}

static unsigned read_sequential(unsigned fcb)
{
    char host[256];
    unsigned long long size;
    if (!fcb_file(fcb, host, sizeof host, &size))
        return 1;
    unsigned long record = fcb_position(fcb);
    if (record >= MAX_RECORDS || read_record(host, record) != 0)
        return 1;
    set_fcb_position(fcb, record + 1, records_of(size));
    return 0;
}

static unsigned write_sequential(unsigned fcb)
{
    char host[256];
    unsigned long long size;
    if (!fcb_file(fcb, host, sizeof host, &size))
        return WRITE_DIRECTORY_FULL;
    unsigned long record = fcb_position(fcb);
    int result = write_record(host, record, size);
    if (result == WRITE_OK) {
        unsigned long long records = records_of(size);
        if (records < record + 1)
            records = record + 1;
        set_fcb_position(fcb, record + 1, records);
    }
    return (unsigned)result;
}

static unsigned long random_record(unsigned fcb)
{
    return mem(fcb + FCB_R0) | (unsigned long)mem(fcb + FCB_R0 + 1) << 8 | (unsigned long)mem(fcb + FCB_R0 + 2) << 16;
}

static void set_random_record(unsigned fcb, unsigned long long record)
{
    set_mem(fcb + FCB_R0, record & 0xFF);
    set_mem(fcb + FCB_R0 + 1, (record >> 8) & 0xFF);
    set_mem(fcb + FCB_R0 + 2, (record >> 16) & 0xFF);
}

/* Function 33: 0, 1 reading unwritten data (in the file's last extent), 4
   an extent that does not exist, 6 a record beyond the disk's range. The
   current record becomes the one read, and is not advanced. */
static unsigned read_random(unsigned fcb)
{
    unsigned long record = random_record(fcb);
    if (record >= MAX_RECORDS)
        return 6;
    char host[256];
    unsigned long long size;
    if (!fcb_file(fcb, host, sizeof host, &size))
        return 4;
    set_fcb_position(fcb, record, records_of(size));
    if (read_record(host, record) == 0)
        return 0;
    return record / EXTENT_RECORDS < entries_of(size) ? 1 : 4;
}

/* Function 34: 0, 2 disk full, 5 directory full, 6 a record beyond the
   disk's range. */
static unsigned write_random(unsigned fcb)
{
    unsigned long record = random_record(fcb);
    if (record >= MAX_RECORDS)
        return 6;
    char host[256];
    unsigned long long size;
    if (!fcb_file(fcb, host, sizeof host, &size))
        return 5;
    int result = write_record(host, record, size);
    unsigned long long records = records_of(size);
    if (result == WRITE_OK && records < record + 1)
        records = record + 1;
    set_fcb_position(fcb, record, records);
    if (result == WRITE_DIRECTORY_FULL)
        return 5;
    return (unsigned)result;
}

static unsigned file_size(unsigned fcb)
{
    char host[256];
    unsigned long long size;
    if (!fcb_file(fcb, host, sizeof host, &size)) {
        set_random_record(fcb, 0);
        return 0xFF;
    }
    set_random_record(fcb, records_of(size));
    return 0;
}

/* ---- BDOS and BIOS ------------------------------------------------------- */

static unsigned close_file(unsigned fcb)
{
    char host[256];
    return fcb_file(fcb, host, sizeof host, NULL) ? 0 : 0xFF;
}

static unsigned search_first_entry(unsigned fcb)
{
    unsigned result = search_first(fcb);
    return result == 0 ? search_next() : result;
}

static unsigned search_next_entry(unsigned fcb)
{
    (void)fcb;
    return search_next();
}

static unsigned set_random(unsigned fcb)
{
    set_random_record(fcb, fcb_position(fcb));
    return 0;
}

/* The file functions, which take an FCB's address in DE. */
static unsigned (*const fcb_functions[])(unsigned fcb) = {
    [15] = open_file,
    [16] = close_file,
    [17] = search_first_entry,
    [18] = search_next_entry,
    [19] = delete_files,
    [20] = read_sequential,
    [21] = write_sequential,
    [22] = make_file,
    [23] = rename_file,
    [33] = read_random,
    [34] = write_random,
    [35] = file_size,
    [36] = set_random,
};

static void set_result(Z80EX_CONTEXT *cpu, unsigned result)
{
    /* CP/M's rule: the result in HL, and A = L, B = H. */
    result &= 0xFFFF;
    z80ex_set_reg(cpu, regHL, (Z80EX_WORD)result);
    z80ex_set_reg(cpu, regAF, (Z80EX_WORD)(((result & 0xFF) << 8) | (z80ex_get_reg(cpu, regAF) & 0xFF)));
    z80ex_set_reg(cpu, regBC, (Z80EX_WORD)((result & 0xFF00) | (z80ex_get_reg(cpu, regBC) & 0xFF)));
}

static unsigned return_address(Z80EX_CONTEXT *cpu)
{
    unsigned sp = z80ex_get_reg(cpu, regSP);
    return mem(sp) | (unsigned)mem(sp + 1) << 8;
}

/* Serves the BDOS call the CPU has reached at BDOS_ENTRY; the RET there
   then returns to the caller. */
static void serve_bdos(Z80EX_CONTEXT *cpu)
{
    unsigned function = z80ex_get_reg(cpu, regBC) & 0xFF;
    unsigned de = z80ex_get_reg(cpu, regDE);
    unsigned e = de & 0xFF;
    unsigned result = 0;
    if (function < sizeof fcb_functions / sizeof fcb_functions[0] && fcb_functions[function]) {
        set_result(cpu, fcb_functions[function](de));
        return;
    }
    switch (function) {
    case 0:
        end_run(return_code & 0xFF);
        return;
    case 1:
        result = (unsigned)read_console_key();
        break;
    case 2:
        console_out((int)e);
        break;
    case 6:
        if (e == 0xFF)
            result = console_ready() ? (unsigned)console_in() : 0;
        else
            console_out((int)e);
        break;
    case 9:
        for (unsigned i = 0; i < 65536 && mem(de + i) != '$'; ++i)
            console_out(mem(de + i));
        break;
    case 10:
        read_console_line(de);
        break;
    case 11:
        result = console_ready() ? 0xFF : 0;
        break;
    case 12:
        result = 0x0022;
        break;
    case 13:
        dma = DEFAULT_DMA;
        break;
    case 14:
        result = e == 0 ? 0 : 0xFF;
        break;
    case 25:
        result = 0;
        break;
    case 26:
        dma = de;
        break;
    case 108:
        if (de == 0xFFFF)
            result = (unsigned)return_code;
        else
            return_code = (int)de;
        break;
    default:
        flush_output();
        restore_terminal();
        fprintf(stderr, "emu8080: BDOS function %u is not served (called with the return address %04XH)\n",
                function, return_address(cpu));
        end_run(STATUS_NOT_SERVED);
        return;
    }
    set_result(cpu, result);
}

/* Serves a call of BIOS entry k: boot and warm boot end the run; the
   console entries are served; the disk and other devices are not. */
static void serve_bios(Z80EX_CONTEXT *cpu, unsigned k)
{
    static const char *const names[BIOS_ENTRIES] = {
        "BOOT", "WBOOT", "CONST", "CONIN", "CONOUT", "LIST", "PUNCH", "READER", "HOME",
        "SELDSK", "SETTRK", "SETSEC", "SETDMA", "READ", "WRITE", "LISTST", "SECTRAN",
    };
    switch (k) {
    case 0:
    case 1:
        end_run(return_code & 0xFF);
        return;
    case 2:
        set_result(cpu, console_ready() ? 0xFF : 0);
        return;
    case 3:
        set_result(cpu, (unsigned)console_in());
        return;
    case 4:
        console_out(z80ex_get_reg(cpu, regBC) & 0xFF);
        return;
    default:
        flush_output();
        restore_terminal();
        fprintf(stderr, "emu8080: BIOS function %u (%s) is not served (called with the return address %04XH)\n", k,
                names[k], return_address(cpu));
        end_run(STATUS_NOT_SERVED);
        return;
    }
}

/* ---- Loading a .COM program ---------------------------------------------- */

static int is_delimiter(int c)
{
    return c == '\0' || strchr(" =_.:;<>", c) != NULL;
}

/* Fills the drive and the 11 name bytes of an FCB from one word of the
   command tail, as the command processor does: an optional drive letter
   and colon, a name of up to 8 characters and a type of up to 3 after a
   dot, each padded with blanks; '*' fills the rest of its field with '?';
   characters beyond a field's size are dropped. */
static void fill_fcb(unsigned fcb, const char *word)
{
    set_mem(fcb, 0);
    for (unsigned i = 1; i < 12; ++i)
        set_mem(fcb + i, ' ');
    const char *p = word;
    if (p[0] >= 'A' && p[0] <= 'P' && p[1] == ':') {
        set_mem(fcb, (unsigned)(p[0] - 'A' + 1));
        p += 2;
    }
    unsigned n = 0;
    for (; !is_delimiter((unsigned char)*p); ++p) {
        if (*p == '*') {
            while (n < 8)
                set_mem(fcb + 1 + n++, '?');
        } else if (n < 8) {
            set_mem(fcb + 1 + n++, (unsigned char)*p);
        }
    }
    if (*p == '.') {
        n = 0;
        for (++p; !is_delimiter((unsigned char)*p); ++p) {
            if (*p == '*') {
                while (n < 3)
                    set_mem(fcb + 9 + n++, '?');
            } else if (n < 3) {
                set_mem(fcb + 9 + n++, (unsigned char)*p);
            }
        }
    }
}

/* Page zero, the command tail from the arguments, the default FCBs from its
   first two words, and the command processor's stack. */
static void set_up_cpm(Z80EX_CONTEXT *cpu, int argc, char **argv)
{
    set_mem(0x0000, 0xC3); /* JMP BIOS+3: the warm boot */
    set_mem(0x0001, (BIOS + 3) & 0xFF);
    set_mem(0x0002, (BIOS + 3) >> 8);
    set_mem(0x0003, 0); /* IOBYTE */
    set_mem(0x0004, 0); /* drive A, user 0 */
    set_mem(0x0005, 0xC3); /* JMP BDOS_ENTRY */
    set_mem(0x0006, BDOS_ENTRY & 0xFF);
    set_mem(0x0007, BDOS_ENTRY >> 8);
    set_mem(BDOS_ENTRY, RET_OPCODE);
    for (unsigned k = 0; k < BIOS_ENTRIES; ++k)
        set_mem(BIOS + 3 * k, RET_OPCODE);

    /* The tail: a blank before each argument, upper case, at most 127. */
    char tail[128];
    size_t length = 0;
    for (int i = 0; i < argc; ++i) {
        if (length < 127)
            tail[length++] = ' ';
        for (const char *p = argv[i]; *p && length < 127; ++p)
            tail[length++] = (char)toupper((unsigned char)*p);
    }
    tail[length] = '\0';
    set_mem(0x0080, (unsigned)length);
    for (size_t i = 0; i <= length && 0x81 + i < 0x100; ++i)
        set_mem(0x81 + (unsigned)i, (unsigned char)tail[i]);

    /* The first two words of the tail fill the FCBs at 005CH and 006CH. */
    char words[2][128];
    words[0][0] = words[1][0] = '\0';
    const char *p = tail;
    for (int w = 0; w < 2; ++w) {
        while (*p == ' ')
            ++p;
        size_t n = 0;
        while (*p && *p != ' ')
            words[w][n++] = *p++;
        words[w][n] = '\0';
    }
    for (unsigned i = 0x5C; i < 0x80; ++i)
        set_mem(i, 0);
    fill_fcb(0x5C, words[0]);
    fill_fcb(0x6C, words[1]);

    /* The command processor calls the program: its return address is the
       warm boot at 0000H. */
    unsigned sp = CCP_BASE + 0xFE;
    set_mem(sp, 0x00);
    set_mem(sp + 1, 0x00);
    z80ex_set_reg(cpu, regSP, (Z80EX_WORD)sp);
    z80ex_set_reg(cpu, regPC, TPA);
}

static int load_com(const char *name)
{
    /* Opened without waiting, so that a FIFO or a device is refused
       instead of blocking: only a regular file is a program. */
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        fprintf(stderr, "emu8080: cannot open %s: %s\n", name, strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fprintf(stderr, "emu8080: %s is not a regular file\n", name);
        return -1;
    }
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        fprintf(stderr, "emu8080: cannot open %s: %s\n", name, strerror(errno));
        return -1;
    }
    size_t room = CCP_BASE - TPA;
    (void)fread(memory + TPA, 1, room, f);
    int more = fgetc(f) != EOF;
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        fprintf(stderr, "emu8080: cannot read %s\n", name);
        return -1;
    }
    if (more) {
        fprintf(stderr, "emu8080: %s is larger than the %zu bytes of the TPA\n", name, room);
        return -1;
    }
    return 0;
}

static int is_com_name(const char *name)
{
    size_t n = strlen(name);
    return n >= 4 && name[n - 4] == '.' && toupper((unsigned char)name[n - 3]) == 'C' &&
           toupper((unsigned char)name[n - 2]) == 'O' && toupper((unsigned char)name[n - 1]) == 'M';
}

static void usage(void)
{
    fprintf(stderr, "usage: emu8080 [-l LIMIT] [--cycles] [--disk-limit BYTES] [--dir-limit N] PROGRAM.COM [ARG...]\n");
}

/* Reads a decimal number option; -1 when it is not one. */
static int number_option(const char *text, const char *what, unsigned long long *value)
{
    char *end = NULL;
    errno = 0;
    *value = strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || text[0] == '+') {
        fprintf(stderr, "emu8080: bad %s: %s\n", what, text);
        return -1;
    }
    return 0;
}

/* Every way out after the options: the output flushed, the terminal
   restored, and with --cycles the states as the last line on standard
   error. */
static int finish(int status)
{
    flush_output();
    restore_terminal();
    if (output_failed) {
        fprintf(stderr, "emu8080: cannot write standard output: %s\n", strerror(output_errno));
        status = STATUS_OUTPUT_FAILED;
    }
    if (report_states)
        write_states();
    return status;
}

int main(int argc, char **argv)
{
    unsigned long long limit = DEFAULT_LIMIT;
    /* The options stop at the program's name ("+"): what follows it is the
       program's command tail, options or not. */
    static const struct option long_options[] = {
        {"cycles", no_argument, NULL, 'c'},
        {"disk-limit", required_argument, NULL, 'd'},
        {"dir-limit", required_argument, NULL, 'n'},
        {NULL, 0, NULL, 0},
    };
    int option;
    opterr = 0;
    while ((option = getopt_long(argc, argv, "+l:", long_options, NULL)) != -1) {
        if (option == 'l') {
            if (number_option(optarg, "instruction limit", &limit) != 0)
                return STATUS_LOAD_ERROR;
        } else if (option == 'd') {
            if (number_option(optarg, "disk limit", &disk_limit) != 0)
                return STATUS_LOAD_ERROR;
        } else if (option == 'n') {
            if (number_option(optarg, "directory limit", &dir_limit) != 0)
                return STATUS_LOAD_ERROR;
        } else if (option == 'c') {
            report_states = 1;
        } else {
            usage();
            return STATUS_LOAD_ERROR;
        }
    }
    int arg = optind;
    if (arg >= argc) {
        usage();
        return finish(STATUS_LOAD_ERROR);
    }
    const char *program = argv[arg];
    if (!is_com_name(program)) {
        fprintf(stderr, "emu8080: %s is not a CP/M program: its name must end in .COM\n", program);
        return finish(STATUS_LOAD_ERROR);
    }
    if (load_com(program) != 0)
        return finish(STATUS_LOAD_ERROR);

    Z80EX_CONTEXT *cpu = z80ex_create(read_memory, NULL, write_memory, NULL, read_port, NULL, write_port,
                                      NULL, read_interrupt_vector, NULL);
    if (!cpu) {
        fprintf(stderr, "emu8080: cannot create the CPU\n");
        return finish(STATUS_LOAD_ERROR);
    }
    z80ex_reset(cpu);
    set_flags(cpu, 0);
    init_states_table();
    if (report_states)
        catch_fatal_signals();
    set_up_cpm(cpu, argc - arg - 1, argv + arg + 1);
    set_up_console();

    unsigned long long executed = 0;
    int status;
    for (;;) {
        if (executed >= limit) {
            flush_output();
            restore_terminal();
            fprintf(stderr, "emu8080: stopped after %llu instructions at address %04XH\n", executed,
                    (unsigned)z80ex_get_reg(cpu, regPC));
            status = STATUS_LIMIT;
            break;
        }
        unsigned pc = z80ex_get_reg(cpu, regPC);
        int bios_entry = pc >= BIOS && pc < BIOS + 3 * BIOS_ENTRIES && (pc - BIOS) % 3 == 0;
        if (pc == BDOS_ENTRY)
            serve_bdos(cpu);
        else if (bios_entry)
            serve_bios(cpu, (pc - BIOS) / 3);
        if ((pc == BDOS_ENTRY || bios_entry) && output_is_terminal)
            flush_output();
        if (cpm_ended) {
            status = cpm_status;
            break;
        }
        if (output_failed) {
            status = STATUS_OUTPUT_FAILED;
            break;
        }
        if (report_states)
            states += instruction_states(cpu);
        step_8080(cpu);
        ++executed;
        if (z80ex_doing_halt(cpu)) {
            flush_output();
            restore_terminal();
            /* While halted, the core's PC stays on the HLT. */
            fprintf(stderr, "emu8080: HLT at address %04XH without an exit\n",
                    (unsigned)z80ex_get_reg(cpu, regPC));
            status = STATUS_HALT;
            break;
        }
    }
    z80ex_destroy(cpu);
    return finish(status);
}
