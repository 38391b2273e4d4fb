/*
 * What the parts of the CP/M machine (cpu.c, load.c, console.c, files.c,
 * machine.c) share among themselves; a host uses cpm.h alone.
 */
#ifndef CPM_PARTS_H
#define CPM_PARTS_H

#include "cpm.h"

#include <z80ex/z80ex.h>

static inline Z80EX_CONTEXT *core(const struct cpm_machine *m)
{
    return (Z80EX_CONTEXT *)m->cpu;
}

static inline unsigned mem(const struct cpm_machine *m, unsigned addr)
{
    return m->memory[addr & 0xFFFF];
}

static inline void set_mem(struct cpm_machine *m, unsigned addr, unsigned value)
{
    m->memory[addr & 0xFFFF] = (unsigned char)value;
}

static inline unsigned word_at(const struct cpm_machine *m, unsigned addr)
{
    return mem(m, addr) | mem(m, addr + 1) << 8;
}

static inline unsigned reg(const struct cpm_machine *m, Z80_REG_T r)
{
    return z80ex_get_reg(core(m), r);
}

static inline void set_reg(struct cpm_machine *m, Z80_REG_T r, unsigned value)
{
    z80ex_set_reg(core(m), r, (Z80EX_WORD)(value & 0xFFFF));
}

/* cpu.c: the core made and freed; one instruction run (pc is the PC), its
   states added to m->states: 1 when the processor has halted. */
int cpu_create(struct cpm_machine *m);
void cpu_destroy(struct cpm_machine *m);
int cpu_step(struct cpm_machine *m, unsigned pc);

/* console.c: the console's BDOS functions. A key, or CPM_KEY_WAIT. */
void console_out(struct cpm_machine *m, int c);
int console_in(struct cpm_machine *m);
int console_ready(struct cpm_machine *m);
int read_console_key(struct cpm_machine *m);
enum line_result { LINE_DONE, LINE_WAIT, LINE_BOOT };
enum line_result read_console_line(struct cpm_machine *m, unsigned buffer);
int console_flush(struct cpm_machine *m);

/* files.c: the file functions (15-23, 33-36): 1 and the result when
   `function` is one of them, else 0. The search state freed. */
int file_function(struct cpm_machine *m, unsigned function, unsigned fcb, unsigned *result);
void files_reset(struct cpm_machine *m);

#endif
