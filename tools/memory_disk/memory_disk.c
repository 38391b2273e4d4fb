/* A CP/M disk held in memory: see memory_disk.h. */
#include "memory_disk.h"

#include <stdlib.h>
#include <string.h>

/* Keeps a disk in a fixed table of slots, each owning one heap buffer, and reaches it through the
   callbacks that memory_disk_init hands out. Nearly every operation first looks its file up here
   by exact comparison of the 11 name bytes; NULL means no used slot matches. Making a file claims
   a slot, writing grows its buffer, and removing it frees both. The functions at the end turn text
   names into the 11-byte form and back. */
static struct memory_file *file_of(struct memory_disk *d, const unsigned char name[11])
{
    for (int i = 0; i < MEMORY_DISK_FILES; ++i)
        if (d->files[i].used && memcmp(d->files[i].name, name, 11) == 0)
            return &d->files[i];
    return NULL;
}

static void list(void *context, void (*each)(void *arg, const unsigned char name[11], unsigned long long size),
                 void *arg)
{
    struct memory_disk *d = context;
    for (int i = 0; i < MEMORY_DISK_FILES; ++i)
        if (d->files[i].used)
            each(arg, d->files[i].name, d->files[i].size);
}

/* The size is stored only when the file exists, and the pointer must not be NULL then. */
static int find(void *context, const unsigned char name[11], unsigned long long *size)
{
    struct memory_file *f = file_of(context, name);
    if (f)
        *size = f->size;
    return f != NULL;
}

static long read_bytes(void *context, const unsigned char name[11], unsigned long long offset,
                       unsigned char *buffer, unsigned count)
{
    struct memory_file *f = file_of(context, name);
    if (!f)
        return -1;
    if (offset >= f->size)
        return 0;
    /* A read across the end is cut short: with 200 bytes in the file, 128 asked for at offset 128
       give 72. */
    size_t n = f->size - offset < count ? (size_t)(f->size - offset) : count;
    memcpy(buffer, f->data + offset, n);
    return (long)n;
}

static int write_bytes(void *context, const unsigned char name[11], unsigned long long offset,
                       const unsigned char *data, unsigned count)
{
    struct memory_disk *d = context;
    struct memory_file *f = file_of(d, name);
    /* The second limit matters where size_t is narrower than the offset, since the end is cast to
       it below. */
    if (!f || offset + count > d->byte_limit || offset + count > (size_t)-1)
        return -1;
    size_t end = (size_t)offset + count;
    if (end > f->size) {
        unsigned char *grown = realloc(f->data, end);
        /* A failed realloc leaves the old buffer in place, so the file keeps its contents. */
        if (!grown)
            return -1;
        /* Zeroes any gap before the offset: writing 128 bytes at 256 to a 128-byte file makes it
           384 long, and bytes 128 to 255 read as zero. */
        memset(grown + f->size, 0, end - f->size);
        f->data = grown;
        f->size = end;
    }
    memcpy(f->data + offset, data, count);
    return 0;
}

static int make(void *context, const unsigned char name[11])
{
    struct memory_disk *d = context;
    struct memory_file *f = file_of(d, name);
    /* An existing file keeps its slot and is emptied; otherwise the first free slot is taken. */
    for (int i = 0; i < MEMORY_DISK_FILES && !f; ++i)
        if (!d->files[i].used)
            f = &d->files[i];
    if (!f)
        return -1;
    f->used = 1;
    memcpy(f->name, name, 11);
    /* A reused file's buffer stays allocated for the next write's realloc. */
    f->size = 0;
    return 0;
}

static int remove_file(void *context, const unsigned char name[11])
{
    struct memory_file *f = file_of(context, name);
    if (!f)
        return -1;
    free(f->data);
    memset(f, 0, sizeof *f);
    return 0;
}

static int rename_file(void *context, const unsigned char from[11], const unsigned char to[11])
{
    struct memory_file *f = file_of(context, from);
    /* Refuses a name already in use, including the file's own. */
    if (!f || file_of(context, to))
        return -1;
    memcpy(f->name, to, 11);
    return 0;
}

void memory_disk_init(struct memory_disk *d, unsigned long long byte_limit, struct cpm_disk *interface)
{
    /* Frees nothing, so a disk that holds files must be cleared first. The interface keeps d as
       its context, so d must outlive it. */
    memset(d, 0, sizeof *d);
    d->byte_limit = byte_limit;
    struct cpm_disk disk = {d, list, find, read_bytes, write_bytes, make, remove_file, rename_file};
    *interface = disk;
}

void memory_disk_clear(struct memory_disk *d)
{
    for (int i = 0; i < MEMORY_DISK_FILES; ++i)
        remove_file(d, d->files[i].name);
}

int memory_disk_put(struct memory_disk *d, const unsigned char name[11], const unsigned char *data, size_t size)
{
    /* Size is checked before make, so data that is too long leaves an existing file untouched. */
    if (size > d->byte_limit || size > ~0u || make(d, name) != 0)
        return -1;
    return size == 0 ? 0 : write_bytes(d, name, 0, data, (unsigned)size);
}

/* A character CP/M allows in a file name. */
static int name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && strchr("!#$%&'()+-@^`{}~", c) != NULL);
}

/* Copies the characters of text up to a dot or its end into field
   (capitals, at most size): the rest of text, or NULL. */
static const char *name_field(const char *text, unsigned char *field, int size)
{
    int n = 0;
    for (; *text && *text != '.'; ++text, ++n) {
        int c = *text >= 'a' && *text <= 'z' ? *text - 'a' + 'A' : *text;
        if (n == size || !name_char(c))
            return NULL;
        field[n] = (unsigned char)c;
    }
    return text;
}

int memory_disk_cpm_name(const char *text, unsigned char name[11])
{
    memset(name, ' ', 11);
    const char *rest = name_field(text, name, 8);
    /* A name that starts with a dot has no name part. */
    if (!rest || rest == text)
        return -1;
    if (*rest == '.') {
        rest = name_field(rest + 1, name + 8, 3);
        /* Scanning stops at a second dot, which is refused here. */
        if (!rest || *rest != '\0')
            return -1;
    }
    return 0;
}

void memory_disk_host_name(const unsigned char name[11], char host[13])
{
    int n = 0;
    for (int j = 0; j < 8 && name[j] != ' '; ++j)
        host[n++] = (char)name[j];
    if (name[8] != ' ') {
        host[n++] = '.';
        for (int j = 8; j < 11 && name[j] != ' '; ++j)
            host[n++] = (char)name[j];
    }
    host[n] = '\0';
}
