/*
 * emu8080: runs an Intel 8080 program for CP/M 2.2 on the z80ex CPU core.
 *
 * Usage: emu8080 [-l LIMIT] [--cycles] [--z80] [--disk-limit BYTES] [--dir-limit N]
 *                [--tpa-top ADDRESS] PROGRAM.COM [ARG...]
 *        emu8080 --help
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
 *   --tpa-top ADDRESS   the TPA ends at ADDRESS (hexadecimal, 0200 to FE06,
 *                       an H after it allowed) instead of FE06H, as with a
 *                       resident program below the BDOS: the word at 0006H
 *                       is ADDRESS, where a jump to the BDOS lies
 *   --z80               the processor is a Z80 (the z80ex core's own
 *                       instruction set, undocumented opcodes and flags
 *                       included) instead of the 8080; --cycles then counts
 *                       its T-states, and -l counts a prefix byte (0CBH,
 *                       0DDH, 0EDH, 0FDH) as an instruction of its own
 *   -h, --help          the usage and the options on standard output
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
 * current folder (see posix_host.c for the names, files.c for the records).
 *
 * The machine is the library of cpm.h; this file is the command around it
 * with the POSIX host of posix_host.c.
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
 * With --z80 the processor is the Z80 itself.
 */


/* fdopen. */
#define _POSIX_C_SOURCE 200809L

#include "cpm.h"
#include "posix_host.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    STATUS_OUTPUT_FAILED = 121,
    STATUS_NOT_SERVED = 122,
    STATUS_HALT = 123,
    STATUS_LIMIT = 124,
    STATUS_LOAD_ERROR = 127,
};

#define DEFAULT_LIMIT 100000000ULL

static struct cpm_machine machine;
static int report_states = 0;

/* Writes "emu8080: N states" with write(2) only, so that a signal handler
   can use it. */
static void write_states(void)
{
    char text[64];
    char digits[24];
    int n = 0;
    unsigned long long v = machine.states;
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

/* Reads the .COM file into image: its size, or -1 with a message. It is
   opened without waiting, so that a FIFO or a device is refused instead of
   blocking: only a regular file is a program. */
static long read_program(const char *name, unsigned char *image, size_t room)
{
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
    size_t size = fread(image, 1, room, f);
    int more = fgetc(f) != EOF;
    int failed = ferror(f);
    fclose(f);
    if (failed) {
        fprintf(stderr, "emu8080: cannot read %s\n", name);
        return -1;
    }
    if (more) {
        fprintf(stderr, "emu8080: %s is larger than the %u bytes of the TPA\n", name, (unsigned)room);
        return -1;
    }
    return (long)size;
}

static int is_com_name(const char *name)
{
    size_t n = strlen(name);
    return n >= 4 && name[n - 4] == '.' && toupper((unsigned char)name[n - 3]) == 'C' &&
           toupper((unsigned char)name[n - 2]) == 'O' && toupper((unsigned char)name[n - 1]) == 'M';
}

static const char usage_line[] =
    "usage: emu8080 [-l LIMIT] [--cycles] [--z80] [--disk-limit BYTES] [--dir-limit N]\n"
    "               [--tpa-top ADDRESS] PROGRAM.COM [ARG...]\n";

static void usage(void)
{
    fputs(usage_line, stderr);
}

/* --help: the usage and the options, on standard output. */
static int help(void)
{
    fputs(usage_line, stdout);
    fputs("Runs a CP/M 2.2 program (PROGRAM.COM, with ARG... as its command tail) with the\n"
          "current folder as its disk.\n"
          "\n"
          "  -l LIMIT            stop after LIMIT instructions (default 100000000)\n"
          "  --cycles            write \"emu8080: N states\" last on standard error\n"
          "  --disk-limit BYTES  the disk holds at most BYTES bytes of records\n"
          "  --dir-limit N       the disk's directory holds at most N entries\n"
          "  --tpa-top ADDRESS   the TPA ends at ADDRESS (hexadecimal) instead of FE06H\n"
          "  --z80               run the program on a Z80 instead of an 8080\n"
          "  -h, --help          this text\n"
          "\n"
          "Exit status: the program's return code; 121 standard output cannot be written,\n"
          "122 a BDOS or BIOS call that is not served, 123 HLT, 124 the limit, 127 the\n"
          "program cannot be loaded or the command line is wrong.\n",
          stdout);
    return fflush(stdout) == 0 ? 0 : STATUS_OUTPUT_FAILED;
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

/* An address option: hexadecimal digits, an H after them allowed, from
   0200H to the BDOS entry. */
static int address_option(const char *text, const char *what, unsigned *value)
{
    char *end = NULL;
    errno = 0;
    unsigned long n = strtoul(text, &end, 16);
    if (end != text && (*end == 'H' || *end == 'h'))
        ++end;
    if (errno != 0 || end == text || *end != '\0' || !isxdigit((unsigned char)text[0]) || n < 0x0200 ||
        n > CPM_BDOS) {
        fprintf(stderr, "emu8080: bad %s: %s (0200H to %04XH)\n", what, text, (unsigned)CPM_BDOS);
        return -1;
    }
    *value = (unsigned)n;
    return 0;
}

/* Every way out after the options: the output flushed, the terminal
   restored, and with --cycles the states as the last line on standard
   error. */
static int finish(int status)
{
    int error = posix_finish_output();
    posix_restore_terminal();
    if (error != 0) {
        fprintf(stderr, "emu8080: cannot write standard output: %s\n", strerror(error));
        status = STATUS_OUTPUT_FAILED;
    }
    if (report_states)
        write_states();
    return status;
}

/* The output so far shown before a message about the end of the run. */
static void before_message(void)
{
    posix_finish_output();
    posix_restore_terminal();
}

/* Runs the loaded program to its end: the exit status. */
static int run(unsigned long long limit)
{
    switch (cpm_run(&machine, limit)) {
    case CPM_STOP_BOOT:
        return machine.exit_code;
    case CPM_STOP_HALT:
        before_message();
        fprintf(stderr, "emu8080: HLT at address %04XH without an exit\n", machine.stop_address);
        return STATUS_HALT;
    case CPM_STOP_NOT_SERVED:
        before_message();
        if (machine.stop_bios)
            fprintf(stderr, "emu8080: BIOS function %u (%s) is not served (called with the return address %04XH)\n",
                    machine.stop_call, cpm_bios_name(machine.stop_call), machine.stop_address);
        else
            fprintf(stderr, "emu8080: BDOS function %u is not served (called with the return address %04XH)\n",
                    machine.stop_call, machine.stop_address);
        return STATUS_NOT_SERVED;
    case CPM_STOP_OUTPUT:
        return STATUS_OUTPUT_FAILED;
    case CPM_STOP_INPUT: /* the POSIX console waits for its keys itself */
    case CPM_STOP_SLICE:
        break;
    }
    before_message();
    fprintf(stderr, "emu8080: stopped after %llu instructions at address %04XH\n", machine.instructions,
            cpm_pc(&machine));
    return STATUS_LIMIT;
}

int main(int argc, char **argv)
{
    unsigned long long limit = DEFAULT_LIMIT;
    unsigned long long disk_limit = CPM_NO_LIMIT, dir_limit = CPM_NO_LIMIT;
    enum cpm_processor processor = CPM_8080;
    unsigned tpa_top = CPM_BDOS;
    /* The options stop at the program's name ("+"): what follows it is the
       program's command tail, options or not. */
    static const struct option long_options[] = {
        {"cycles", no_argument, NULL, 'c'},
        {"disk-limit", required_argument, NULL, 'd'},
        {"dir-limit", required_argument, NULL, 'n'},
        {"z80", no_argument, NULL, 'z'},
        {"tpa-top", required_argument, NULL, 't'},
        {"help", no_argument, NULL, 'h'},
        {NULL, 0, NULL, 0},
    };
    int option;
    opterr = 0;
    while ((option = getopt_long(argc, argv, "+hl:", long_options, NULL)) != -1) {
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
        } else if (option == 'z') {
            processor = CPM_Z80;
        } else if (option == 't') {
            if (address_option(optarg, "top of the TPA", &tpa_top) != 0)
                return STATUS_LOAD_ERROR;
        } else if (option == 'h') {
            return help();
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
    static unsigned char image[CPM_PROGRAM_ROOM];
    long size = read_program(program, image, sizeof image);
    if (size < 0)
        return finish(STATUS_LOAD_ERROR);

    static struct cpm_console console;
    static struct cpm_disk disk;
    posix_disk(&disk);
    if (cpm_init(&machine, processor, &console, &disk) != 0) {
        fprintf(stderr, "emu8080: cannot create the CPU\n");
        return finish(STATUS_LOAD_ERROR);
    }
    machine.disk_limit = disk_limit;
    machine.dir_limit = dir_limit;
    if (report_states)
        posix_catch_signals(write_states);
    cpm_load(&machine, image, (size_t)size, argc - arg - 1, argv + arg + 1);
    cpm_set_tpa_top(&machine, tpa_top);
    posix_console(&console);
    int status = run(limit);
    cpm_destroy(&machine);
    return finish(status);
}
