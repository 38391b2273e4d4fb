/*
 * The CP/M machine's BDOS and BIOS calls and its run in slices. A call is
 * served when the PC reaches the BDOS's entry or one of the BIOS's
 * entries, before the RET there returns to the caller.
 */
#include "parts.h"

#include <string.h>

enum { DEFAULT_DMA = 0x0080 };

int cpm_init(struct cpm_machine *m, enum cpm_processor processor, const struct cpm_console *console,
             const struct cpm_disk *disk)
{
    memset(m, 0, sizeof *m);
    m->processor = processor;
    m->console = console;
    m->disk = disk;
    m->disk_limit = CPM_NO_LIMIT;
    m->dir_limit = CPM_NO_LIMIT;
    m->dma = DEFAULT_DMA;
    return cpu_create(m);
}

void cpm_destroy(struct cpm_machine *m)
{
    files_reset(m);
    cpu_destroy(m);
}

unsigned cpm_pc(const struct cpm_machine *m)
{
    return reg(m, regPC);
}

const char *cpm_bios_name(unsigned k)
{
    static const char *const names[CPM_BIOS_ENTRIES] = {
        "BOOT", "WBOOT", "CONST", "CONIN", "CONOUT", "LIST", "PUNCH", "READER", "HOME",
        "SELDSK", "SETTRK", "SETSEC", "SETDMA", "READ", "WRITE", "LISTST", "SECTRAN",
    };
    return k < CPM_BIOS_ENTRIES ? names[k] : "?";
}

/* CP/M's rule: the result in HL, and A = L, B = H. */
static void set_result(struct cpm_machine *m, unsigned result)
{
    result &= 0xFFFF;
    set_reg(m, regHL, result);
    set_reg(m, regAF, ((result & 0xFF) << 8) | (reg(m, regAF) & 0xFF));
    set_reg(m, regBC, (result & 0xFF00) | (reg(m, regBC) & 0xFF));
}

/* How a call went: served (the RET returns to the caller), or the run
   stops with this reason. */
enum { SERVED = -1 };

static int warm_boot(struct cpm_machine *m)
{
    m->exit_code = m->return_code & 0xFF;
    return CPM_STOP_BOOT;
}

static int not_served(struct cpm_machine *m, unsigned call, int bios)
{
    m->stop_call = call;
    m->stop_bios = bios;
    m->stop_address = word_at(m, reg(m, regSP));
    return CPM_STOP_NOT_SERVED;
}

/* A key for the result, or the stop while none has been typed. */
static int key_result(struct cpm_machine *m, int key)
{
    if (key == CPM_KEY_WAIT)
        return CPM_STOP_INPUT;
    set_result(m, (unsigned)key);
    return SERVED;
}

static int serve_bdos(struct cpm_machine *m)
{
    unsigned function = reg(m, regBC) & 0xFF;
    unsigned de = reg(m, regDE);
    unsigned e = de & 0xFF;
    unsigned result = 0;
    if (file_function(m, function, de, &result)) {
        set_result(m, result);
        return SERVED;
    }
    switch (function) {
    case 0:
        return warm_boot(m);
    case 1:
        return key_result(m, read_console_key(m));
    case 2:
        console_out(m, (int)e);
        break;
    case 6:
        if (e == 0xFF)
            return key_result(m, console_ready(m) ? console_in(m) : 0);
        console_out(m, (int)e);
        break;
    case 9:
        for (unsigned i = 0; i < 65536 && mem(m, de + i) != '$'; ++i)
            console_out(m, (int)mem(m, de + i));
        break;
    case 10:
        switch (read_console_line(m, de)) {
        case LINE_WAIT: return CPM_STOP_INPUT;
        case LINE_BOOT: return warm_boot(m);
        case LINE_DONE: break;
        }
        break;
    case 11:
        result = console_ready(m) ? 0xFF : 0;
        break;
    case 12:
        result = 0x0022;
        break;
    case 13:
        m->dma = DEFAULT_DMA;
        break;
    case 14:
        result = e == 0 ? 0 : 0xFF;
        break;
    case 25:
        result = 0;
        break;
    case 26:
        m->dma = de;
        break;
    case 108:
        if (de == 0xFFFF)
            result = (unsigned)m->return_code;
        else
            m->return_code = (int)de;
        break;
    default:
        return not_served(m, function, 0);
    }
    set_result(m, result);
    return SERVED;
}

/* A call of BIOS entry k: boot and warm boot end the run; the console
   entries are served; the disk and other devices are not. */
static int serve_bios(struct cpm_machine *m, unsigned k)
{
    switch (k) {
    case 0:
    case 1:
        return warm_boot(m);
    case 2:
        set_result(m, console_ready(m) ? 0xFF : 0);
        return SERVED;
    case 3:
        return key_result(m, console_in(m));
    case 4:
        console_out(m, (int)(reg(m, regBC) & 0xFF));
        return SERVED;
    default:
        return not_served(m, k, 1);
    }
}

/* Serves the call at pc, if it is the BDOS's or a BIOS entry. */
static int serve_call(struct cpm_machine *m, unsigned pc)
{
    int how;
    if (pc == CPM_BDOS)
        how = serve_bdos(m);
    else if (pc >= CPM_BIOS && pc < CPM_BIOS + 3 * CPM_BIOS_ENTRIES && (pc - CPM_BIOS) % 3 == 0)
        how = serve_bios(m, (pc - CPM_BIOS) / 3);
    else
        return SERVED;
    if (how == CPM_STOP_INPUT)
        return how;
    /* A call that ends the run keeps its reason; the host learns of lost
       output from its console as well. */
    if (console_flush(m) != 0 && how == SERVED)
        return CPM_STOP_OUTPUT;
    return how;
}

enum cpm_stop cpm_run(struct cpm_machine *m, unsigned long long count)
{
    for (unsigned long long done = 0; done < count; ++done) {
        unsigned pc = reg(m, regPC);
        int how = serve_call(m, pc);
        if (how != SERVED)
            return (enum cpm_stop)how;
        int halted = cpu_step(m, pc);
        ++m->instructions;
        if (halted) {
            /* While halted, the core's PC stays on the HLT. */
            m->stop_address = reg(m, regPC);
            return CPM_STOP_HALT;
        }
    }
    return CPM_STOP_SLICE;
}
