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

#include <string.h>

#include "cpm.h"
#include "memory_disk.h"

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

/* At most MEMORY_DISK_FILES directory entries and DISK_BYTES of records:
   the machine's limits, so that a write beyond them fails as on a full
   disk. */
enum { DISK_BYTES = 1 << 20 };

static struct memory_disk files;
static struct cpm_disk disk;
static char host_name[13];

/* ---- What the page calls ------------------------------------------------------------ */

static struct cpm_machine machine;
static int machine_made;
static struct cpm_console console = {NULL, put, ready, get, NULL, 1};

/* Empties the disk. */
EMSCRIPTEN_KEEPALIVE void play_disk_clear(void)
{
    if (disk.list == NULL)
        memory_disk_init(&files, DISK_BYTES, &disk);
    memory_disk_clear(&files);
}

/* Puts a file on the disk: 0, or -1 (no CP/M name, no room). */
EMSCRIPTEN_KEEPALIVE int play_disk_put(const char *name, const unsigned char *data, int size)
{
    unsigned char cpm[11];
    if (size < 0 || memory_disk_cpm_name(name, cpm) != 0)
        return -1;
    return memory_disk_put(&files, cpm, data, (size_t)size);
}

/* The disk's files by index 0 to MEMORY_DISK_FILES - 1: the name
   (NAME.TYP, or NAME) or NULL for a free entry, the bytes and their
   number. */
EMSCRIPTEN_KEEPALIVE int play_disk_capacity(void) { return MEMORY_DISK_FILES; }

EMSCRIPTEN_KEEPALIVE const char *play_disk_name(int i)
{
    if (i < 0 || i >= MEMORY_DISK_FILES || !files.files[i].used)
        return NULL;
    memory_disk_host_name(files.files[i].name, host_name);
    return host_name;
}

EMSCRIPTEN_KEEPALIVE const unsigned char *play_disk_data(int i) { return files.files[i].data; }
EMSCRIPTEN_KEEPALIVE int play_disk_size(int i) { return (int)files.files[i].size; }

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
    if (disk.list == NULL)
        memory_disk_init(&files, DISK_BYTES, &disk);
    if (cpm_init(&machine, CPM_8080, &console, &disk) != 0)
        return -1;
    machine_made = 1;
    machine.disk_limit = DISK_BYTES;
    machine.dir_limit = MEMORY_DISK_FILES;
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
