/*
 * A CP/M disk held in memory, for the machine's library (cpm.h): a table of
 * files by CP/M name, each its bytes. The browser playground's host
 * (play/wasm/machine.c) and the tests' memory host (tests/cpm/memory_host.c)
 * use it.
 */
#ifndef MEMORY_DISK_H
#define MEMORY_DISK_H

#include <stddef.h>

#include "cpm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* At most MEMORY_DISK_FILES files (make fails beyond them, as on a full
   directory), and no file longer than byte_limit (a write beyond it fails,
   as on a full disk). */
enum { MEMORY_DISK_FILES = 64 };

struct memory_file {
    int used;
    unsigned char name[11];
    unsigned char *data;
    size_t size;
};

struct memory_disk {
    struct memory_file files[MEMORY_DISK_FILES];
    unsigned long long byte_limit;
};

/* An empty disk whose files hold at most byte_limit bytes each, and the
   interface that the machine reaches it through. */
void memory_disk_init(struct memory_disk *d, unsigned long long byte_limit, struct cpm_disk *interface);

/* Removes every file. */
void memory_disk_clear(struct memory_disk *d);

/* Puts a file on the disk, replacing one of that name: 0, or -1 when there
   is no room. */
int memory_disk_put(struct memory_disk *d, const unsigned char name[11], const unsigned char *data, size_t size);

/* NAME.TYP (small letters taken as capitals; NAME alone for a blank type)
   as an 11-byte CP/M name: 0, or -1 when it is no CP/M file name. */
int memory_disk_cpm_name(const char *text, unsigned char name[11]);

/* The 11-byte name as NAME.TYP, or NAME when the type is blank. */
void memory_disk_host_name(const unsigned char name[11], char host[13]);

#ifdef __cplusplus
}
#endif

#endif
