/*
 * emu8080: runs an assembled Intel 8080 program on the z80ex CPU core.
 *
 * Usage: emu8080 [-l LIMIT] PROGRAM
 *
 * PROGRAM is an Intel HEX file (as asm80 writes it) or, when its first byte
 * is not ':', a raw binary image. It is loaded at address 0 into 64 KiB of
 * memory that is otherwise zero, and the CPU starts at address 0.
 *
 * The machine's I/O ports (the run-time library in runtime/ uses exactly
 * these):
 *
 *   OUT 1    console output: the byte in A is written to standard output,
 *            unchanged.
 *   IN  2    console input status: 0 while a further input byte can be read,
 *            1 once standard input has ended. Reading the status waits for
 *            the next byte when none is held yet.
 *   IN  1    console input: the next byte of standard input, unchanged; 0
 *            when the input has ended (test port 2 first to tell the two
 *            apart).
 *   OUT 255  program exit: the run ends, and emu8080 exits with the byte in
 *            A as its status.
 *
 * Other ports read as 255 and ignore what is written to them. Only the low
 * eight bits of a port address count (a Z80 core puts A on the upper half of
 * the address bus during IN and OUT).
 *
 * Exit status: the program's status after OUT 255; 124 when the program has
 * executed LIMIT instructions without exiting (default 100000000); 123 when
 * it executes HLT; 127 when the program cannot be loaded or the command line
 * is wrong. Diagnostics go to standard error.
 *
 * The core is a Z80, which runs every 8080 instruction with the 8080's
 * results in the registers and in the zero, sign and carry flags. The flag
 * that the 8080 calls parity is an overflow flag after arithmetic on a Z80,
 * so 8080 code run here must not test it after arithmetic.
 */

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <z80ex/z80ex.h>

enum {
    PORT_CONSOLE_DATA = 1,
    PORT_CONSOLE_STATUS = 2,
    PORT_EXIT = 255,
};

enum {
    STATUS_HALT = 123,
    STATUS_LIMIT = 124,
    STATUS_LOAD_ERROR = 127,
};

#define DEFAULT_LIMIT 100000000ULL

static unsigned char memory[65536];

/* One byte of standard input read ahead by the status port. */
static int held_input = -1;
static int input_ended = 0;

static int exit_requested = 0;
static int exit_status = 0;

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

/* Makes sure that held_input holds the next input byte, or that input_ended
   is set. Pending output is flushed first, so that a prompt appears before
   the program waits for its answer. */
static void fetch_input(void)
{
    if (held_input >= 0 || input_ended)
        return;
    fflush(stdout);
    int c = getchar();
    if (c == EOF)
        input_ended = 1;
    else
        held_input = c;
}

static Z80EX_BYTE read_port(Z80EX_CONTEXT *cpu, Z80EX_WORD port, void *user_data)
{
    (void)cpu;
    (void)user_data;
    switch (port & 0xFF) {
    case PORT_CONSOLE_STATUS:
        fetch_input();
        return input_ended ? 1 : 0;
    case PORT_CONSOLE_DATA: {
        fetch_input();
        if (input_ended)
            return 0;
        Z80EX_BYTE c = (Z80EX_BYTE)held_input;
        held_input = -1;
        return c;
    }
    default:
        return 0xFF;
    }
}

static void write_port(Z80EX_CONTEXT *cpu, Z80EX_WORD port, Z80EX_BYTE value, void *user_data)
{
    (void)cpu;
    (void)user_data;
    switch (port & 0xFF) {
    case PORT_CONSOLE_DATA:
        putchar(value);
        break;
    case PORT_EXIT:
        exit_requested = 1;
        exit_status = value;
        break;
    default:
        break;
    }
}

static Z80EX_BYTE read_interrupt_vector(Z80EX_CONTEXT *cpu, void *user_data)
{
    (void)cpu;
    (void)user_data;
    return 0xFF;
}

static int hex_digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Reads two hex digits at text[*pos]; -1 when they are not hex digits. */
static int hex_byte(const char *text, size_t length, size_t *pos)
{
    if (*pos + 2 > length)
        return -1;
    int high = hex_digit((unsigned char)text[*pos]);
    int low = hex_digit((unsigned char)text[*pos + 1]);
    if (high < 0 || low < 0)
        return -1;
    *pos += 2;
    return high * 16 + low;
}

/* asm80 writes an address beyond 0FFFFH with five digits (or, after a
   negative storage size, with a sign), which no record may hold: the usual
   cause of a bad record is a program too large for the machine. */
static void bad_record(const char *name, int line)
{
    fprintf(stderr, "emu8080: %s: record %d is not a valid Intel HEX record (does the program fit in 64 KiB?)\n",
            name, line);
}

/* Loads Intel HEX records: data (type 0) and end of file (type 1); other
   record types carry nothing for this machine and are skipped. */
static int load_hex(const char *name, const char *text, size_t length)
{
    size_t pos = 0;
    int line = 0;
    while (pos < length) {
        while (pos < length && (text[pos] == '\r' || text[pos] == '\n' || text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos >= length)
            break;
        ++line;
        if (text[pos] != ':') {
            fprintf(stderr, "emu8080: %s: record %d does not begin with ':'\n", name, line);
            return -1;
        }
        ++pos;
        int count = hex_byte(text, length, &pos);
        int addr_high = hex_byte(text, length, &pos);
        int addr_low = hex_byte(text, length, &pos);
        int type = hex_byte(text, length, &pos);
        if (count < 0 || addr_high < 0 || addr_low < 0 || type < 0) {
            bad_record(name, line);
            return -1;
        }
        unsigned sum = (unsigned)(count + addr_high + addr_low + type);
        unsigned addr = (unsigned)(addr_high * 256 + addr_low);
        unsigned char data[255];
        for (int i = 0; i < count; ++i) {
            int b = hex_byte(text, length, &pos);
            if (b < 0) {
                bad_record(name, line);
                return -1;
            }
            data[i] = (unsigned char)b;
            sum += (unsigned)b;
        }
        int check = hex_byte(text, length, &pos);
        if (check < 0 || ((sum + (unsigned)check) & 0xFF) != 0) {
            bad_record(name, line);
            return -1;
        }
        if (type == 1)
            return 0;
        if (type == 0)
            for (int i = 0; i < count; ++i)
                memory[(addr + (unsigned)i) & 0xFFFF] = data[i];
    }
    return 0;
}

static int load_program(const char *name)
{
    FILE *f = fopen(name, "rb");
    if (!f) {
        fprintf(stderr, "emu8080: cannot open %s: %s\n", name, strerror(errno));
        return -1;
    }
    /* An image larger than the address space cannot be a program of this
       machine; read one byte more than fits to notice it. */
    static char buffer[4 * 65536 + 1];
    size_t length = fread(buffer, 1, sizeof buffer, f);
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        fprintf(stderr, "emu8080: cannot read %s\n", name);
        return -1;
    }
    if (length > 0 && buffer[0] == ':') {
        if (length == sizeof buffer) {
            fprintf(stderr, "emu8080: %s is too large\n", name);
            return -1;
        }
        return load_hex(name, buffer, length);
    }
    if (length > sizeof memory) {
        fprintf(stderr, "emu8080: %s is larger than 64 KiB\n", name);
        return -1;
    }
    memcpy(memory, buffer, length);
    return 0;
}

static void usage(void)
{
    fprintf(stderr, "usage: emu8080 [-l LIMIT] PROGRAM\n");
}

int main(int argc, char **argv)
{
    unsigned long long limit = DEFAULT_LIMIT;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0') {
        if (strcmp(argv[arg], "-l") == 0 && arg + 1 < argc) {
            char *end = NULL;
            errno = 0;
            limit = strtoull(argv[arg + 1], &end, 10);
            if (errno != 0 || end == argv[arg + 1] || *end != '\0' || argv[arg + 1][0] == '-') {
                fprintf(stderr, "emu8080: bad instruction limit: %s\n", argv[arg + 1]);
                return STATUS_LOAD_ERROR;
            }
            arg += 2;
        } else {
            usage();
            return STATUS_LOAD_ERROR;
        }
    }
    if (arg + 1 != argc) {
        usage();
        return STATUS_LOAD_ERROR;
    }
    if (load_program(argv[arg]) != 0)
        return STATUS_LOAD_ERROR;

    Z80EX_CONTEXT *cpu = z80ex_create(read_memory, NULL, write_memory, NULL, read_port, NULL, write_port,
                                      NULL, read_interrupt_vector, NULL);
    if (!cpu) {
        fprintf(stderr, "emu8080: cannot create the CPU\n");
        return STATUS_LOAD_ERROR;
    }
    z80ex_reset(cpu);

    unsigned long long executed = 0;
    int status;
    for (;;) {
        if (executed >= limit) {
            fflush(stdout);
            fprintf(stderr, "emu8080: stopped after %llu instructions at address %04XH\n", executed,
                    (unsigned)z80ex_get_reg(cpu, regPC));
            status = STATUS_LIMIT;
            break;
        }
        z80ex_step(cpu);
        /* A prefix byte is reported as a step of its own; only complete
           instructions are counted. */
        if (z80ex_last_op_type(cpu) == 0)
            ++executed;
        if (exit_requested) {
            status = exit_status;
            break;
        }
        if (z80ex_doing_halt(cpu)) {
            fflush(stdout);
            /* While halted, the core's PC stays on the HLT. */
            fprintf(stderr, "emu8080: HLT at address %04XH without an exit\n",
                    (unsigned)z80ex_get_reg(cpu, regPC));
            status = STATUS_HALT;
            break;
        }
    }
    z80ex_destroy(cpu);
    if (fflush(stdout) != 0)
        return STATUS_LOAD_ERROR;
    return status;
}
