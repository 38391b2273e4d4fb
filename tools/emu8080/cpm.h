/*
 * The CP/M 2.2 machine as a library: an Intel 8080 (or a Z80) on the z80ex
 * core with 64 KiB of memory, page zero and a .COM program loaded at 0100H,
 * and the BDOS and BIOS that CP/M programs call, served with a console and
 * a disk that belong to the host. The emu8080 command (main.c with the
 * POSIX host of posix_host.c) and the browser playground use it.
 *
 * The library touches no terminal, file, signal or process: everything it
 * reads or writes outside the machine's memory goes through the two host
 * interfaces below, and it never blocks on its own. A host runs the machine
 * in slices (cpm_run: at most N instructions, then it returns with the
 * reason it stopped), so that a page can stay responsive and stop a program
 * that does not end.
 *
 *   static struct cpm_machine m;         (about 64 KiB: not on a small stack)
 *   cpm_init(&m, CPM_8080, &console, &disk);
 *   cpm_load(&m, image, size, argc, argv);    the ARGs after the program
 *   for (;;) {
 *       enum cpm_stop stop = cpm_run(&m, 100000);
 *       if (stop == CPM_STOP_SLICE) continue;            (or stop here)
 *       if (stop == CPM_STOP_INPUT) { wait for a key; continue; }
 *       break;               a warm boot, HLT, an unserved call, output lost
 *   }
 *   cpm_destroy(&m);
 *
 * The parts: cpu.c (the processor and its clock), load.c (page zero, the
 * command tail and loading), console.c (the console's BDOS functions and
 * BIOS entries), files.c (the file BDOS functions on the disk interface),
 * machine.c (the BDOS and BIOS calls and the run in slices).
 */
#ifndef CPM_H
#define CPM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The console ------------------------------------------------------------

   The keys and the screen of the machine. Each function gets `context`.

   put       writes one byte of output: 0, or -1 when the output is lost
             (the run then stops with CPM_STOP_OUTPUT).
   ready     whether a key is waiting: 1 when get has one to give (or the
             input has ended), 0 when none has been typed yet.
   get       the next key (0-255), taking it; CPM_KEY_END when the input
             has ended for good (it reads as Ctrl-Z, 1AH); CPM_KEY_WAIT when
             no key has been typed yet: the BDOS call then stops the run
             with CPM_STOP_INPUT and is taken up again by the next cpm_run,
             a line of function 10 where it was.
   flush     called at the end of every BDOS and BIOS call, and before a
             key is waited for: the output so far should be shown. 0, or -1
             when the output was lost (as put). May be NULL.
   echo      1 when the keys are typed by a person at a screen: the BDOS
             then echoes them as CP/M's console does; 0 for input from a
             file, which is not echoed. */
enum {
    CPM_KEY_END = -1,
    CPM_KEY_WAIT = -2,
};

struct cpm_console {
    void *context;
    int (*put)(void *context, int c);
    int (*ready)(void *context);
    int (*get)(void *context);
    int (*flush)(void *context);
    int echo;
};

/* ---- The disk --------------------------------------------------------------

   The files of drive A, by CP/M name: 11 bytes, the name and the type in
   upper case padded with blanks (never a '?'). A file is a sequence of
   bytes of any length; the library makes the records of 128 bytes from
   it. Each function gets `context`.

   list      calls each(arg, name, size) once for every file of the disk, in
             any order, a name at most once.
   find      1 and the file's size in *size when the file exists, else 0.
   read      reads up to `count` bytes at `offset` of the file into
             `buffer`: the number read, 0 at the file's end, -1 when there
             is no such file.
   write     writes `count` bytes at `offset` of an existing file, making
             it longer where needed: 0, or -1 when it cannot (the disk is
             full, the file is gone).
   make      makes the file and leaves it empty, emptying a file of that
             name: 0, or -1 when no file can be made under the name (say, it
             belongs to something that is not a file).
   remove    deletes the file: 0, or -1 when there is none.
   rename    gives the file `from` the name `to`: 0, or -1 when `from` does
             not exist or `to` is taken already (by a file, or by anything
             the disk does not show as one). */
struct cpm_disk {
    void *context;
    void (*list)(void *context, void (*each)(void *arg, const unsigned char name[11], unsigned long long size),
                 void *arg);
    int (*find)(void *context, const unsigned char name[11], unsigned long long *size);
    long (*read)(void *context, const unsigned char name[11], unsigned long long offset, unsigned char *buffer,
                 unsigned count);
    int (*write)(void *context, const unsigned char name[11], unsigned long long offset, const unsigned char *data,
                 unsigned count);
    int (*make)(void *context, const unsigned char name[11]);
    int (*remove)(void *context, const unsigned char name[11]);
    int (*rename)(void *context, const unsigned char from[11], const unsigned char to[11]);
};

/* ---- The machine ------------------------------------------------------------ */

/* The processor: an Intel 8080 (every instruction with the 8080's results,
   the flags included; the opcodes the 8080 does not document as the 8080
   runs them; the states of the 8080's timing table), or a Z80 (the z80ex
   core's own instruction set and T-states; a prefix byte counts as an
   instruction of its own). */
enum cpm_processor {
    CPM_8080,
    CPM_Z80,
};

/* Why cpm_run returned. */
enum cpm_stop {
    CPM_STOP_SLICE,      /* it ran the instructions it was given */
    CPM_STOP_BOOT,       /* a warm boot ended the program: exit_code */
    CPM_STOP_HALT,       /* HLT at stop_address */
    CPM_STOP_NOT_SERVED, /* a BDOS function (stop_call) or BIOS entry that is not served */
    CPM_STOP_INPUT,      /* a BDOS or BIOS call waits for a key (CPM_KEY_WAIT) */
    CPM_STOP_OUTPUT,     /* the console's output was lost */
};

/* The machine's memory map: page zero below 0100H, the program (the TPA)
   from 0100H up to the command processor's page, then the BDOS's entry
   (the top of the TPA, the word at 0006H) and the BIOS's jump table. */
enum {
    CPM_TPA = 0x0100,
    CPM_CCP = 0xFD00,
    CPM_PROGRAM_ROOM = CPM_CCP - CPM_TPA, /* the largest .COM: 64512 bytes */
    CPM_BDOS = 0xFE06,
    CPM_BIOS = 0xFF00,
    CPM_BIOS_ENTRIES = 17,
};

#define CPM_NO_LIMIT (~0ULL)

struct cpm_found;

struct cpm_machine {
    unsigned char memory[65536];
    enum cpm_processor processor;
    void *cpu; /* the z80ex core's context */
    const struct cpm_console *console;
    const struct cpm_disk *disk;

    /* The disk's size in bytes of whole records and its number of
       directory entries (one for every 16 KiB extent of a file, one for
       an empty file): CPM_NO_LIMIT, or a limit (0 is a full disk). Set
       them after cpm_init. */
    unsigned long long disk_limit;
    unsigned long long dir_limit;

    /* Counted since cpm_init: the instructions run, and the clock's states
       (the 8080's timing table, or the Z80's T-states). */
    unsigned long long instructions;
    unsigned long long states;

    /* What the last stop was: the return code (0-255) of CPM_STOP_BOOT;
       the HLT's address, or the return address of a call not served;
       the BDOS function or BIOS entry not served (stop_bios tells which). */
    int exit_code;
    unsigned stop_address;
    unsigned stop_call;
    int stop_bios;

    /* The BDOS's own state. */
    int output_lost;          /* the console's put or flush failed */
    int return_code;          /* function 108 */
    unsigned dma;             /* function 26 */
    int skip_line_feed;       /* a CR ended a line of function 10 */
    int in_line;              /* function 10 is reading a line ... */
    unsigned line_count;      /* ... and holds this many characters */
    int line_after_cr;
    unsigned char line_widths[256];
    struct cpm_found *found;  /* functions 17 and 18 */
};

/* Sets up the machine with its processor, console and disk (which must
   outlive it): 0, or -1 when the core cannot be made. */
int cpm_init(struct cpm_machine *m, enum cpm_processor processor, const struct cpm_console *console,
             const struct cpm_disk *disk);
void cpm_destroy(struct cpm_machine *m);

/* Loads a .COM image of `size` bytes at 0100H into a machine fresh from
   cpm_init, with page zero as CP/M sets it up and the ARGs as the command
   tail (upper-cased, at most 127 characters) and the FCBs at 005CH and
   006CH: 0, or -1 when the image is larger than CPM_PROGRAM_ROOM. */
int cpm_load(struct cpm_machine *m, const unsigned char *image, size_t size, int argc, char *const *argv);

/* After cpm_load: the TPA ends at `top` instead of CPM_BDOS, as when a
   resident program (a debugger, say) sits below the BDOS: the word at 0006H
   is `top`, where a JMP to the BDOS lies. 0, or -1 when `top` is not in
   0200H..CPM_BDOS (CPM_BDOS changes nothing). */
int cpm_set_tpa_top(struct cpm_machine *m, unsigned top);

/* Runs at most `count` instructions and says why it stopped. After
   CPM_STOP_SLICE and CPM_STOP_INPUT the run goes on with the next call;
   after the others the program has ended. */
enum cpm_stop cpm_run(struct cpm_machine *m, unsigned long long count);

/* The PC, and the name of BIOS entry k (0-16), such as "SELDSK". */
unsigned cpm_pc(const struct cpm_machine *m);
const char *cpm_bios_name(unsigned k);

#ifdef __cplusplus
}
#endif

#endif
