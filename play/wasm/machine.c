/*
 * The CP/M machine for the page (WebAssembly): the machine's library
 * (tools/emu8080/cpm.h) with a host of the page's own. The console's keys
 * are those the page hands in (typed, or a whole input at once that then
 * ends), its output is gathered for the page to take after each slice; the
 * disk is held in memory, filled by the page before the run and read back
 * after it. JavaScript calls the play_ functions with pointers into the
 * module's memory.
 */
#include <emscripten/emscripten.h>

#include <stdlib.h>
#include <string.h>

#include "cpm.h"

/* ---- The console ---------------------------------------------------------------- */

enum { KEY_CAPACITY = 4096, OUTPUT_CAPACITY = 1 << 20 };

static unsigned char keys[KEY_CAPACITY];
static size_t key_fill, key_next;
static int keys_ended;

static unsigned char output[OUTPUT_CAPACITY];
static size_t output_fill;

/* Output beyond what the page has taken is lost: the run stops
   (CPM_STOP_OUTPUT). A slice writes far less than the buffer holds. */
static int put(void *context, int c)
{
    (void)context;
    if (output_fill == OUTPUT_CAPACITY)
        return -1;
    output[output_fill++] = (unsigned char)c;
    return 0;
}

static int ready(void *context)
{
    (void)context;
    return key_next < key_fill || keys_ended;
}

static int get(void *context)
{
    (void)context;
    if (key_next < key_fill)
        return keys[key_next++];
    return keys_ended ? CPM_KEY_END : CPM_KEY_WAIT;
}

/* ---- The disk: files in memory ------------------------------------------------------- */

/* As many files as the directory has entries for empty files; the bytes of
   all of them together at most DISK_BYTES (the machine's disk limit). */
enum { FILE_CAPACITY = 64, DISK_BYTES = 1 << 20 };

struct file {
    int used;
    unsigned char name[11];
    unsigned char *data;
    size_t size;
};

static struct file files[FILE_CAPACITY];
static char host_name[13];

static struct file *file_of(const unsigned char name[11])
{
    for (int i = 0; i < FILE_CAPACITY; ++i)
        if (files[i].used && memcmp(files[i].name, name, 11) == 0)
            return &files[i];
    return NULL;
}

static void list(void *context, void (*each)(void *arg, const unsigned char name[11], unsigned long long size),
                 void *arg)
{
    (void)context;
    for (int i = 0; i < FILE_CAPACITY; ++i)
        if (files[i].used)
            each(arg, files[i].name, files[i].size);
}

static int find(void *context, const unsigned char name[11], unsigned long long *size)
{
    (void)context;
    struct file *f = file_of(name);
    if (f)
        *size = f->size;
    return f != NULL;
}

static long read_bytes(void *context, const unsigned char name[11], unsigned long long offset,
                       unsigned char *buffer, unsigned count)
{
    (void)context;
    struct file *f = file_of(name);
    if (!f)
        return -1;
    if (offset >= f->size)
        return 0;
    size_t n = f->size - offset < count ? (size_t)(f->size - offset) : count;
    memcpy(buffer, f->data + offset, n);
    return (long)n;
}

static int write_bytes(void *context, const unsigned char name[11], unsigned long long offset,
                       const unsigned char *data, unsigned count)
{
    (void)context;
    struct file *f = file_of(name);
    if (!f || offset + count > DISK_BYTES)
        return -1;
    size_t end = (size_t)offset + count;
    if (end > f->size) {
        unsigned char *grown = realloc(f->data, end);
        if (!grown)
            return -1;
        memset(grown + f->size, 0, end - f->size);
        f->data = grown;
        f->size = end;
    }
    memcpy(f->data + offset, data, count);
    return 0;
}

static struct file *free_file(void)
{
    for (int i = 0; i < FILE_CAPACITY; ++i)
        if (!files[i].used)
            return &files[i];
    return NULL;
}

static int make(void *context, const unsigned char name[11])
{
    (void)context;
    struct file *f = file_of(name);
    if (!f)
        f = free_file();
    if (!f)
        return -1;
    f->used = 1;
    memcpy(f->name, name, 11);
    f->size = 0;
    return 0;
}

static int remove_file(void *context, const unsigned char name[11])
{
    (void)context;
    struct file *f = file_of(name);
    if (!f)
        return -1;
    free(f->data);
    memset(f, 0, sizeof *f);
    return 0;
}

static int rename_file(void *context, const unsigned char from[11], const unsigned char to[11])
{
    (void)context;
    struct file *f = file_of(from);
    if (!f || file_of(to))
        return -1;
    memcpy(f->name, to, 11);
    return 0;
}

/* A character CP/M allows in a file name. */
static int name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && strchr("!#$%&'()+-@^`{}~", c));
}

/* NAME.TYP (or NAME; small letters taken as capitals) as the disk's
   11-byte name: 0, or -1 when it is no CP/M name. */
static int cpm_name(const char *text, unsigned char name[11])
{
    memset(name, ' ', 11);
    int n = 0;
    for (; *text && *text != '.'; ++text, ++n) {
        int c = *text >= 'a' && *text <= 'z' ? *text - 32 : *text;
        if (n == 8 || !name_char(c))
            return -1;
        name[n] = (unsigned char)c;
    }
    if (n == 0)
        return -1;
    if (*text == '.') {
        n = 0;
        for (++text; *text; ++text, ++n) {
            int c = *text >= 'a' && *text <= 'z' ? *text - 32 : *text;
            if (n == 3 || !name_char(c))
                return -1;
            name[8 + n] = (unsigned char)c;
        }
    }
    return 0;
}

/* ---- What the page calls ------------------------------------------------------------ */

static struct cpm_machine machine;
static int machine_made;
static struct cpm_console console = {NULL, put, ready, get, NULL, 1};
static const struct cpm_disk disk = {NULL, list, find, read_bytes, write_bytes, make, remove_file, rename_file};

/* Empties the disk. */
EMSCRIPTEN_KEEPALIVE void play_disk_clear(void)
{
    for (int i = 0; i < FILE_CAPACITY; ++i) {
        free(files[i].data);
        memset(&files[i], 0, sizeof files[i]);
    }
}

/* Puts a file on the disk: 0, or -1 (no CP/M name, no room). */
EMSCRIPTEN_KEEPALIVE int play_disk_put(const char *name, const unsigned char *data, int size)
{
    unsigned char cpm[11];
    if (size < 0 || size > DISK_BYTES || cpm_name(name, cpm) != 0 || make(NULL, cpm) != 0)
        return -1;
    return size == 0 ? 0 : write_bytes(NULL, cpm, 0, data, (unsigned)size);
}

/* The disk's files by index 0 to FILE_CAPACITY - 1: the name (NAME.TYP,
   or NAME) or NULL for a free entry, the bytes and their number. */
EMSCRIPTEN_KEEPALIVE int play_disk_capacity(void) { return FILE_CAPACITY; }

EMSCRIPTEN_KEEPALIVE const char *play_disk_name(int i)
{
    if (i < 0 || i >= FILE_CAPACITY || !files[i].used)
        return NULL;
    int n = 0;
    for (int j = 0; j < 8 && files[i].name[j] != ' '; ++j)
        host_name[n++] = (char)files[i].name[j];
    if (files[i].name[8] != ' ') {
        host_name[n++] = '.';
        for (int j = 8; j < 11 && files[i].name[j] != ' '; ++j)
            host_name[n++] = (char)files[i].name[j];
    }
    host_name[n] = '\0';
    return host_name;
}

EMSCRIPTEN_KEEPALIVE const unsigned char *play_disk_data(int i) { return files[i].data; }
EMSCRIPTEN_KEEPALIVE int play_disk_size(int i) { return (int)files[i].size; }

/* Loads the program with its command line (the words, each ended by a
   line feed) on a new machine; keys typed by a person are echoed (echo 1),
   an input handed in whole is not (0). 0, or -1 when the program does not
   fit. */
EMSCRIPTEN_KEEPALIVE int play_machine_start(const unsigned char *image, int size, char *words, int echo)
{
    if (machine_made)
        cpm_destroy(&machine);
    machine_made = 0;
    key_fill = key_next = 0;
    keys_ended = 0;
    output_fill = 0;
    console.echo = echo != 0;
    if (cpm_init(&machine, CPM_8080, &console, &disk) != 0)
        return -1;
    machine_made = 1;
    machine.disk_limit = DISK_BYTES;
    machine.dir_limit = FILE_CAPACITY;
    enum { WORD_CAPACITY = 64 };
    char *argv[WORD_CAPACITY];
    int argc = 0;
    for (char *p = words; *p && argc < WORD_CAPACITY; ) {
        argv[argc++] = p;
        char *end = strchr(p, '\n');
        if (!end)
            break;
        *end = '\0';
        p = end + 1;
    }
    return cpm_load(&machine, image, (size_t)(size < 0 ? 0 : size), argc, argv);
}

/* Runs at most count instructions: why it stopped (enum cpm_stop). */
EMSCRIPTEN_KEEPALIVE int play_machine_run(double count) { return (int)cpm_run(&machine, (unsigned long long)count); }

/* Hands in keys: the number taken (the rest waits for room). end: the
   input ends after them (a run from a whole input). */
EMSCRIPTEN_KEEPALIVE int play_keys(const unsigned char *data, int n, int end)
{
    if (key_next == key_fill)
        key_next = key_fill = 0;
    if (key_next > 0 && key_fill + (size_t)n > KEY_CAPACITY) {
        memmove(keys, keys + key_next, key_fill - key_next);
        key_fill -= key_next;
        key_next = 0;
    }
    size_t room = KEY_CAPACITY - key_fill;
    size_t taken = (size_t)n < room ? (size_t)n : room;
    memcpy(keys + key_fill, data, taken);
    key_fill += taken;
    if (end && taken == (size_t)n)
        keys_ended = 1;
    return (int)taken;
}

/* The output since the last take; taking it empties the buffer. */
EMSCRIPTEN_KEEPALIVE const unsigned char *play_output(void) { return output; }
EMSCRIPTEN_KEEPALIVE int play_output_size(void) { return (int)output_fill; }
EMSCRIPTEN_KEEPALIVE void play_output_taken(void) { output_fill = 0; }

/* The figures of the run so far and of its stop. */
EMSCRIPTEN_KEEPALIVE double play_states(void) { return (double)machine.states; }
EMSCRIPTEN_KEEPALIVE double play_instructions(void) { return (double)machine.instructions; }
EMSCRIPTEN_KEEPALIVE int play_exit_code(void) { return machine.exit_code; }
EMSCRIPTEN_KEEPALIVE int play_stop_address(void) { return (int)machine.stop_address; }
EMSCRIPTEN_KEEPALIVE int play_stop_call(void) { return (int)machine.stop_call; }
EMSCRIPTEN_KEEPALIVE int play_stop_bios(void) { return machine.stop_bios; }
EMSCRIPTEN_KEEPALIVE int play_pc(void) { return (int)cpm_pc(&machine); }
EMSCRIPTEN_KEEPALIVE const char *play_bios_name(int k) { return cpm_bios_name((unsigned)k); }
