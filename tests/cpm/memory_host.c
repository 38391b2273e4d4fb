/*
 * memory_host [-l LIMIT] PROGRAM.COM [ARG...]: runs a CP/M program on the
 * CP/M machine's library (cpm.h) with a host of its own, as a page in a
 * browser would: a console whose keys (standard input, read at the start)
 * come one at a time, with no key typed yet between two of them, and a
 * disk held in memory, empty at the start. The machine runs in slices of
 * seven instructions. At the end the files of the disk are written to the
 * current folder, the output to standard output, and it exits as emu8080
 * does (the return code, 122, 123 or 124), so that the probes of
 * emu8080 check this host as well.
 */
#include "cpm.h"
#include "memory_disk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- The console: keys from a buffer, each after a wait ---------------- */

struct keys {
    unsigned char *text;
    size_t size, next;
    int waited; /* the last call said CPM_KEY_WAIT */
    unsigned long long waits;
};

static int put(void *context, int c)
{
    (void)context;
    return putchar(c) == EOF ? -1 : 0;
}

static int ready(void *context)
{
    struct keys *k = context;
    return k->waited || k->next >= k->size;
}

static int get(void *context)
{
    struct keys *k = context;
    if (k->next >= k->size)
        return CPM_KEY_END;
    if (!k->waited) {
        k->waited = 1;
        ++k->waits;
        return CPM_KEY_WAIT;
    }
    k->waited = 0;
    return k->text[k->next++];
}

/* ---- The disk: files in memory (tools/memory_disk) ------------------------ */

static struct memory_disk files;

/* Writes the disk's files into the current folder: NAME.TYP, or NAME. */
static void save_files(void)
{
    for (int i = 0; i < MEMORY_DISK_FILES; ++i) {
        if (!files.files[i].used)
            continue;
        char host[13];
        memory_disk_host_name(files.files[i].name, host);
        FILE *out = fopen(host, "wb");
        if (out) {
            fwrite(files.files[i].data, 1, files.files[i].size, out);
            fclose(out);
        }
    }
}

/* ---- The run ------------------------------------------------------------------ */

static unsigned char *read_all(FILE *in, size_t *size)
{
    size_t capacity = 4096;
    unsigned char *data = malloc(capacity);
    *size = 0;
    size_t n;
    while (data && (n = fread(data + *size, 1, capacity - *size, in)) > 0) {
        *size += n;
        if (*size == capacity) {
            capacity *= 2;
            unsigned char *grown = realloc(data, capacity);
            if (!grown)
                free(data);
            data = grown;
        }
    }
    return data;
}

static struct cpm_machine machine;

int main(int argc, char **argv)
{
    unsigned long long limit = 100000000ULL;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-l") == 0) {
        limit = strtoull(argv[arg + 1], NULL, 10);
        arg += 2;
    }
    if (arg >= argc) {
        fprintf(stderr, "usage: memory_host [-l LIMIT] PROGRAM.COM [ARG...]\n");
        return 127;
    }
    FILE *program = fopen(argv[arg], "rb");
    if (!program) {
        perror(argv[arg]);
        return 127;
    }
    size_t size;
    unsigned char *image = read_all(program, &size);
    fclose(program);
    struct keys keys = {0};
    keys.text = read_all(stdin, &keys.size);
    if (!image || !keys.text)
        return 127;

    struct cpm_console console = {&keys, put, ready, get, NULL, 0};
    struct cpm_disk disk;
    memory_disk_init(&files, CPM_NO_LIMIT, &disk);
    if (cpm_init(&machine, CPM_8080, &console, &disk) != 0)
        return 127;
    if (cpm_load(&machine, image, size, argc - arg - 1, argv + arg + 1) != 0) {
        fprintf(stderr, "memory_host: %s is larger than the TPA\n", argv[arg]);
        return 127;
    }
    enum cpm_stop stop;
    do {
        unsigned long long left = limit - machine.instructions;
        stop = cpm_run(&machine, left < 7 ? left : 7);
    } while ((stop == CPM_STOP_SLICE && machine.instructions < limit) || stop == CPM_STOP_INPUT);
    fflush(stdout);
    save_files();
    int status;
    switch (stop) {
    case CPM_STOP_BOOT: status = machine.exit_code; break;
    case CPM_STOP_HALT: status = 123; break;
    case CPM_STOP_NOT_SERVED: status = 122; break;
    case CPM_STOP_OUTPUT: status = 121; break;
    default: status = 124; break;
    }
    if (status >= 121)
        fprintf(stderr, "memory_host: stopped (%d) after %llu instructions at address %04XH\n", status,
                machine.instructions, cpm_pc(&machine));
    cpm_destroy(&machine);
    memory_disk_clear(&files);
    free(image);
    free(keys.text);
    return status;
}
