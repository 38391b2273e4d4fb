/*
 * Loading a .COM program into the CP/M machine: page zero as CP/M sets it
 * up, the command tail and the default FCBs from the arguments, and the
 * command processor's stack.
 *
 *   0000H  JMP BIOS+3 (warm boot)     0005H  JMP CPM_BDOS
 *   0003H  IOBYTE, 0004H drive/user   005CH, 006CH  default FCBs
 *   0080H  command tail / default DMA buffer
 *   0100H  the program (TPA), up to CPM_CCP
 *   CPM_CCP   the command processor's page: its stack
 *   CPM_BDOS  the BDOS entry, the top of the TPA (the word at 0006H)
 *   CPM_BIOS  the BIOS jump table, 17 entries
 *
 * The BDOS entry and the BIOS's entries hold a RET: the machine serves a
 * call when the PC reaches them, and the RET returns to the caller.
 */
#include "parts.h"

#include <ctype.h>
#include <string.h>

static int is_delimiter(int c)
{
    return c == '\0' || strchr(" =_.:;<>", c) != NULL;
}

/* Fills the drive and the 11 name bytes of an FCB from one word of the
   command tail, as the command processor does: an optional drive letter
   and colon, a name of up to 8 characters and a type of up to 3 after a
   dot, each padded with blanks; '*' fills the rest of its field with '?';
   characters beyond a field's size are dropped. */
static void fill_fcb(struct cpm_machine *m, unsigned fcb, const char *word)
{
    set_mem(m, fcb, 0);
    for (unsigned i = 1; i < 12; ++i)
        set_mem(m, fcb + i, ' ');
    const char *p = word;
    if (p[0] >= 'A' && p[0] <= 'P' && p[1] == ':') {
        set_mem(m, fcb, (unsigned)(p[0] - 'A' + 1));
        p += 2;
    }
    unsigned n = 0;
    for (; !is_delimiter((unsigned char)*p); ++p) {
        if (*p == '*') {
            while (n < 8)
                set_mem(m, fcb + 1 + n++, '?');
        } else if (n < 8) {
            set_mem(m, fcb + 1 + n++, (unsigned char)*p);
        }
    }
    if (*p == '.') {
        n = 0;
        for (++p; !is_delimiter((unsigned char)*p); ++p) {
            if (*p == '*') {
                while (n < 3)
                    set_mem(m, fcb + 9 + n++, '?');
            } else if (n < 3) {
                set_mem(m, fcb + 9 + n++, (unsigned char)*p);
            }
        }
    }
}

/* Page zero, the command tail from the arguments, the default FCBs from its
   first two words, and the command processor's stack. */
static void set_up_cpm(struct cpm_machine *m, int argc, char *const *argv)
{
    set_mem(m, 0x0000, 0xC3); /* JMP BIOS+3: the warm boot */
    set_mem(m, 0x0001, (CPM_BIOS + 3) & 0xFF);
    set_mem(m, 0x0002, (CPM_BIOS + 3) >> 8);
    set_mem(m, 0x0003, 0); /* IOBYTE */
    set_mem(m, 0x0004, 0); /* drive A, user 0 */
    set_mem(m, 0x0005, 0xC3); /* JMP CPM_BDOS */
    set_mem(m, 0x0006, CPM_BDOS & 0xFF);
    set_mem(m, 0x0007, CPM_BDOS >> 8);
    set_mem(m, CPM_BDOS, 0xC9 /* RET */);
    for (unsigned k = 0; k < CPM_BIOS_ENTRIES; ++k)
        set_mem(m, CPM_BIOS + 3 * k, 0xC9 /* RET */);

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
    set_mem(m, 0x0080, (unsigned)length);
    for (size_t i = 0; i <= length && 0x81 + i < 0x100; ++i)
        set_mem(m, 0x81 + (unsigned)i, (unsigned char)tail[i]);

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
        set_mem(m, i, 0);
    fill_fcb(m, 0x5C, words[0]);
    fill_fcb(m, 0x6C, words[1]);

    /* The command processor calls the program: its return address is the
       warm boot at 0000H. */
    unsigned sp = CPM_CCP + 0xFE;
    set_mem(m, sp, 0x00);
    set_mem(m, sp + 1, 0x00);
    set_reg(m, regSP, sp);
    set_reg(m, regPC, CPM_TPA);
}

int cpm_load(struct cpm_machine *m, const unsigned char *image, size_t size, int argc, char *const *argv)
{
    if (size > CPM_PROGRAM_ROOM)
        return -1;
    memcpy(m->memory + CPM_TPA, image, size);
    set_up_cpm(m, argc, argv);
    return 0;
}

int cpm_set_tpa_top(struct cpm_machine *m, unsigned top)
{
    if (top < 0x0200 || top > CPM_BDOS)
        return -1;
    if (top == CPM_BDOS)
        return 0;
    set_mem(m, top, 0xC3); /* JMP CPM_BDOS */
    set_mem(m, top + 1, CPM_BDOS & 0xFF);
    set_mem(m, top + 2, CPM_BDOS >> 8);
    set_mem(m, 0x0006, top & 0xFF);
    set_mem(m, 0x0007, top >> 8);
    return 0;
}
