/*
 * The console of the CP/M machine: its BDOS functions (1, 2, 6, 9, 10, 11)
 * and BIOS entries (CONST, CONIN, CONOUT) on the host's console interface.
 * Keys typed by a person (console->echo) are echoed as CP/M's console
 * does; keys from a file are not.
 */
#include "parts.h"

static int take_key(struct cpm_machine *m)
{
    return m->console->get(m->console->context);
}

void console_out(struct cpm_machine *m, int c)
{
    if (m->console->put(m->console->context, c & 0xFF) != 0)
        m->output_lost = 1;
}

int console_flush(struct cpm_machine *m)
{
    if (m->console->flush && m->console->flush(m->console->context) != 0)
        m->output_lost = 1;
    return m->output_lost ? -1 : 0;
}

int console_ready(struct cpm_machine *m)
{
    return m->console->ready(m->console->context) != 0;
}

/* The next key: the end of the input reads as Ctrl-Z (1AH), as often as it
   is read; CPM_KEY_WAIT when none has been typed yet. Any key taken ends
   the passing over of a LF after the CR of a line (read_console_line). */
int console_in(struct cpm_machine *m)
{
    console_flush(m);
    int c = take_key(m);
    if (c == CPM_KEY_WAIT)
        return c;
    m->skip_line_feed = 0;
    return c == CPM_KEY_END ? 0x1A : c;
}

static void echo(struct cpm_machine *m, int c)
{
    if (m->console->echo)
        console_out(m, c);
}

/* Echo of a key typed into a line: control characters show as ^ and the
   letter, as CP/M shows them. Returns the columns it took. */
static int echo_key(struct cpm_machine *m, int c)
{
    if (c < 32 && c != '\t') {
        echo(m, '^');
        echo(m, c + 64);
        return 2;
    }
    echo(m, c);
    return 1;
}

/* Echoes a mark (if not 0) and goes on at the start of a new line. */
static void echo_new_line(struct cpm_machine *m, int mark)
{
    if (mark)
        echo(m, mark);
    echo(m, '\r');
    echo(m, '\n');
}

/* Takes back the echo of a key that took `width` columns. */
static void erase_echo(struct cpm_machine *m, int width)
{
    for (int i = 0; i < width; ++i) {
        echo(m, 8);
        echo(m, ' ');
        echo(m, 8);
    }
}

/* One key of a line being read into the buffer at `buffer`: it edits the
   line, or is put at its end. */
static void edit_line(struct cpm_machine *m, unsigned buffer, int c)
{
    unsigned *count = &m->line_count;
    if (c == 8 || c == 127) {
        if (*count > 0)
            erase_echo(m, m->line_widths[--*count]);
    } else if (c == 24) {
        while (*count > 0)
            erase_echo(m, m->line_widths[--*count]);
    } else if (c == 21) {
        echo_new_line(m, '#');
        *count = 0;
    } else if (c == 18) {
        echo_new_line(m, '#');
        for (unsigned i = 0; i < *count; ++i)
            echo_key(m, (int)mem(m, buffer + 2 + i));
    } else if (c == 5) {
        echo_new_line(m, 0);
    } else if (c == 16) {
        /* Ctrl-P (printer echo): there is no printer. */
    } else {
        set_mem(m, buffer + 2 + *count, (unsigned)c);
        m->line_widths[*count] = (unsigned char)echo_key(m, c);
        ++*count;
    }
}

/* Function 10: reads a line into the buffer at `buffer` (its size there,
   the count put at buffer+1, the characters from buffer+2; the line end is
   not stored). Edits as CP/M's console does: Backspace and Delete remove
   the last character, Ctrl-X and Ctrl-U the whole line, Ctrl-R types the
   line again, Ctrl-E goes on on a new line, Ctrl-C at the start of the line
   is a warm boot. A full buffer ends the line. The line ends at Enter (CR)
   or Ctrl-J (LF); a LF straight after a CR that ended a line (a host text
   line end) is passed over. At the end of the input a line that has begun
   ends, and an empty one reads as a single Ctrl-Z. When no key has been
   typed yet, LINE_WAIT: the line is kept, and taken up again where it was
   by the next call. */
enum line_result read_console_line(struct cpm_machine *m, unsigned buffer)
{
    if (!m->in_line) {
        m->in_line = 1;
        m->line_count = 0;
        m->line_after_cr = m->skip_line_feed;
    }
    unsigned max = mem(m, buffer);
    while (m->line_count < max) {
        console_flush(m);
        int c = take_key(m);
        if (c == CPM_KEY_WAIT)
            return LINE_WAIT;
        if (c == CPM_KEY_END) {
            if (m->line_count == 0) {
                set_mem(m, buffer + 2, 0x1A);
                m->line_count = 1;
            }
            break;
        }
        m->skip_line_feed = 0;
        if (m->line_after_cr) {
            m->line_after_cr = 0;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            m->skip_line_feed = c == '\r';
            break;
        }
        if (c == 3 && m->line_count == 0) {
            echo_key(m, c);
            m->in_line = 0;
            return LINE_BOOT;
        }
        edit_line(m, buffer, c);
    }
    m->in_line = 0;
    set_mem(m, buffer + 1, m->line_count);
    /* CP/M returns the carriage only; the program writes its own line feed. */
    echo(m, '\r');
    return LINE_DONE;
}

/* Function 1: a key, echoed when it is printable or a carriage return, line
   feed, tab or backspace; CPM_KEY_WAIT when none has been typed yet. */
int read_console_key(struct cpm_machine *m)
{
    int c = console_in(m);
    if ((c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t' || c == 8)
        echo(m, c);
    return c;
}
