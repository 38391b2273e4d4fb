/*
 * The files of the CP/M machine: the BDOS's file functions (15-23 and
 * 33-36) on the FCBs of the program, served with the host's disk
 * interface, which knows files by their CP/M names.
 *
 * A name in an FCB must be a plain CP/M name: upper-case letters, digits
 * and the signs ! # $ % & ' ( ) + - @ ^ ` { } ~, left-aligned and padded
 * with blanks (the high bits of the bytes, the attributes, do not count);
 * any other name can be no file of the disk, so it is refused as a file
 * that does not exist.
 *
 * Files hold whole 128-byte records. A file whose length is not a multiple
 * of 128 reads as if its last record were padded with Ctrl-Z (1AH), and
 * when such a file is written, its last record is first filled up with
 * Ctrl-Z on the disk as well. Each directory entry of the disk stands for
 * one extent of 16 KiB (128 records); file positions are taken from the
 * FCB (s2, ex, cr), and nothing about a file is kept between calls but
 * what the disk holds.
 */
#include "parts.h"

#include <stdlib.h>
#include <string.h>

enum {
    RECORD = 128,
    EXTENT_RECORDS = 128,
    MAX_RECORDS = 65536, /* 8 MiB, CP/M 2.2's largest file */
    FCB_DR = 0,
    FCB_NAME = 1,
    FCB_EX = 12,
    FCB_S1 = 13,
    FCB_S2 = 14,
    FCB_RC = 15,
    FCB_D0 = 16,
    FCB_CR = 32,
    FCB_R0 = 33,
};

/* ---- Names ------------------------------------------------------------------ */

static int cpm_name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && strchr("!#$%&'()+-@^`{}~", c));
}

/* Checks one field of 8 or 3 name bytes: characters, then only blanks.
   Returns the number of characters, or -1 when the field is not valid. '?'
   counts as a character where wild is set. */
static int name_field(const unsigned char *field, int size, int wild)
{
    int n = 0;
    while (n < size && field[n] != ' ') {
        if (!(cpm_name_char(field[n]) || (wild && field[n] == '?')))
            return -1;
        ++n;
    }
    for (int i = n; i < size; ++i)
        if (field[i] != ' ')
            return -1;
    return n;
}

/* The 11 name bytes of the FCB at fcb, without attribute bits. Returns 0
   when they are a valid name (a pattern where wild is set), -1 otherwise.
   The drive must be the default one or A (or '?' where wild is set). */
static int fcb_name(const struct cpm_machine *m, unsigned fcb, unsigned char name[11], int wild)
{
    unsigned dr = mem(m, fcb + FCB_DR);
    if (!(dr == 0 || dr == 1 || (wild && dr == '?')))
        return -1;
    for (unsigned i = 0; i < 11; ++i)
        name[i] = (unsigned char)(mem(m, fcb + FCB_NAME + i) & 0x7F);
    int n = name_field(name, 8, wild);
    if (n <= 0 || name_field(name + 8, 3, wild) < 0)
        return -1;
    return 0;
}

static int name_matches(const unsigned char pattern[11], const unsigned char name[11])
{
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i])
            return 0;
    return 1;
}

/* ---- The disk's files --------------------------------------------------------

   A listing of the disk, sorted by name, made afresh for each call that
   needs it. */
struct disk_file {
    unsigned char name[11];
    unsigned long long size;
};

struct listing {
    struct disk_file *files;
    size_t count, capacity;
    int failed;
};

static void add_file(void *arg, const unsigned char name[11], unsigned long long size)
{
    struct listing *l = arg;
    if (l->failed)
        return;
    if (l->count == l->capacity) {
        size_t capacity = l->capacity ? l->capacity * 2 : 64;
        struct disk_file *more = realloc(l->files, capacity * sizeof *more);
        if (!more) {
            l->failed = 1;
            return;
        }
        l->files = more;
        l->capacity = capacity;
    }
    memcpy(l->files[l->count].name, name, 11);
    l->files[l->count].size = size;
    ++l->count;
}

static int compare_files(const void *a, const void *b)
{
    return memcmp(((const struct disk_file *)a)->name, ((const struct disk_file *)b)->name, 11);
}

/* The disk's files; 0, or -1 when there is no room for the listing. */
static int list_disk(const struct cpm_machine *m, struct listing *l)
{
    memset(l, 0, sizeof *l);
    m->disk->list(m->disk->context, add_file, l);
    if (l->failed) {
        free(l->files);
        l->files = NULL;
        return -1;
    }
    if (l->count > 1)
        qsort(l->files, l->count, sizeof *l->files, compare_files);
    return 0;
}

static unsigned long long records_of(unsigned long long size)
{
    return (size + RECORD - 1) / RECORD;
}

/* The records that extent `extent` holds of a file of `records` records. */
static unsigned extent_records(unsigned long long records, unsigned long extent)
{
    unsigned long long first = (unsigned long long)extent * EXTENT_RECORDS;
    unsigned long long in_extent = records > first ? records - first : 0;
    return in_extent > EXTENT_RECORDS ? EXTENT_RECORDS : (unsigned)in_extent;
}

/* The blocks of the FCB or directory entry at fcb: 1 KiB blocks (8
   records), numbered in the file's order; none where allocated is 0. */
static void set_allocation(struct cpm_machine *m, unsigned fcb, unsigned long extent, unsigned records,
                           int allocated)
{
    for (unsigned i = 0; i < 16; ++i)
        set_mem(m, fcb + FCB_D0 + i, allocated && i * 8 < records ? 1 + (extent * 16 + i) % 255 : 0);
}

static unsigned long long entries_of(unsigned long long size)
{
    unsigned long long extents = (records_of(size) + EXTENT_RECORDS - 1) / EXTENT_RECORDS;
    return extents ? extents : 1;
}

/* The disk's use: bytes of whole records and directory entries. A disk
   that cannot be listed counts as full. */
static void disk_usage(const struct cpm_machine *m, unsigned long long *bytes, unsigned long long *entries)
{
    struct listing l;
    *bytes = *entries = 0;
    if (list_disk(m, &l) != 0) {
        *bytes = *entries = CPM_NO_LIMIT;
        return;
    }
    for (size_t i = 0; i < l.count; ++i) {
        *bytes += records_of(l.files[i].size) * RECORD;
        *entries += entries_of(l.files[i].size);
    }
    free(l.files);
}

/* The file of the FCB's name (an exact, valid name): its name and size;
   0 when there is none. */
static int fcb_file(const struct cpm_machine *m, unsigned fcb, unsigned char name[11], unsigned long long *size)
{
    unsigned long long ignored;
    if (fcb_name(m, fcb, name, 0) != 0)
        return 0;
    return m->disk->find(m->disk->context, name, size ? size : &ignored);
}

/* ---- Positions and records --------------------------------------------------- */

/* The FCB's extent (s2 and ex) and its current record (with cr). */
static unsigned long fcb_extent(const struct cpm_machine *m, unsigned fcb)
{
    return (unsigned long)(mem(m, fcb + FCB_S2) & 0x3F) * 32 + (mem(m, fcb + FCB_EX) & 0x1F);
}

static unsigned long fcb_position(const struct cpm_machine *m, unsigned fcb)
{
    return fcb_extent(m, fcb) * EXTENT_RECORDS + mem(m, fcb + FCB_CR);
}

/* Sets the FCB's current record, and its record count to what the
   current extent holds of a file of `records` records. */
static void set_fcb_position(struct cpm_machine *m, unsigned fcb, unsigned long record, unsigned long long records)
{
    unsigned long extent = record / EXTENT_RECORDS;
    set_mem(m, fcb + FCB_CR, record % EXTENT_RECORDS);
    set_mem(m, fcb + FCB_EX, extent % 32);
    set_mem(m, fcb + FCB_S2, extent / 32);
    set_mem(m, fcb + FCB_RC, extent_records(records, extent));
}

/* Reads record `record` of the file into the DMA buffer: 0, or 1 when the
   file ends before it. */
static int read_record(struct cpm_machine *m, const unsigned char name[11], unsigned long record)
{
    unsigned char buffer[RECORD];
    long n = m->disk->read(m->disk->context, name, (unsigned long long)record * RECORD, buffer, RECORD);
    if (n <= 0)
        return 1;
    memset(buffer + n, 0x1A, (size_t)(RECORD - n));
    for (unsigned i = 0; i < RECORD; ++i)
        set_mem(m, m->dma + i, buffer[i]);
    return 0;
}

enum { WRITE_OK = 0, WRITE_DIRECTORY_FULL = 1, WRITE_DISK_FULL = 2 };

/* Writes the DMA buffer as record `record` of a file of `size` bytes,
   within the disk's limits. */
static int write_record(struct cpm_machine *m, const unsigned char name[11], unsigned long record,
                        unsigned long long size)
{
    if (record >= MAX_RECORDS)
        return WRITE_DISK_FULL;
    unsigned long long new_size = (unsigned long long)(record + 1) * RECORD;
    unsigned long long old_whole = records_of(size) * RECORD;
    if (new_size < old_whole)
        new_size = old_whole;
    if ((m->disk_limit != CPM_NO_LIMIT || m->dir_limit != CPM_NO_LIMIT) && new_size > old_whole) {
        unsigned long long bytes, entries;
        disk_usage(m, &bytes, &entries);
        if (m->dir_limit != CPM_NO_LIMIT && entries_of(new_size) > entries_of(size) &&
            (entries == CPM_NO_LIMIT || entries + entries_of(new_size) - entries_of(size) > m->dir_limit))
            return WRITE_DIRECTORY_FULL;
        if (m->disk_limit != CPM_NO_LIMIT &&
            (bytes == CPM_NO_LIMIT || bytes + new_size - old_whole > m->disk_limit))
            return WRITE_DISK_FULL;
    }
    const struct cpm_disk *d = m->disk;
    if (size % RECORD != 0) {
        unsigned char pad[RECORD];
        memset(pad, 0x1A, sizeof pad);
        if (d->write(d->context, name, size, pad, (unsigned)(RECORD - size % RECORD)) != 0)
            return WRITE_DISK_FULL;
    }
    unsigned char buffer[RECORD];
    for (unsigned i = 0; i < RECORD; ++i)
        buffer[i] = (unsigned char)mem(m, m->dma + i);
    if (d->write(d->context, name, (unsigned long long)record * RECORD, buffer, RECORD) != 0)
        return WRITE_DISK_FULL;
    return WRITE_OK;
}

static unsigned long random_record(const struct cpm_machine *m, unsigned fcb)
{
    return mem(m, fcb + FCB_R0) | (unsigned long)mem(m, fcb + FCB_R0 + 1) << 8 |
           (unsigned long)mem(m, fcb + FCB_R0 + 2) << 16;
}

static void set_random_record(struct cpm_machine *m, unsigned fcb, unsigned long long record)
{
    set_mem(m, fcb + FCB_R0, record & 0xFF);
    set_mem(m, fcb + FCB_R0 + 1, (record >> 8) & 0xFF);
    set_mem(m, fcb + FCB_R0 + 2, (record >> 16) & 0xFF);
}

/* ---- Search ------------------------------------------------------------------

   Functions 17 and 18: the matching directory entries (file, extent) found
   by the last search first, with the listing they come from. */
struct found_entry {
    size_t file;
    unsigned long extent;
};

struct cpm_found {
    struct listing listing;
    struct found_entry *entries;
    size_t count, next;
};

void files_reset(struct cpm_machine *m)
{
    if (m->found) {
        free(m->found->listing.files);
        free(m->found->entries);
        free(m->found);
        m->found = NULL;
    }
}

static int add_found(struct cpm_found *f, size_t *capacity, size_t file, unsigned long extent)
{
    if (f->count == *capacity) {
        size_t more = *capacity ? *capacity * 2 : 16;
        struct found_entry *entries = realloc(f->entries, more * sizeof *entries);
        if (!entries)
            return -1;
        f->entries = entries;
        *capacity = more;
    }
    f->entries[f->count].file = file;
    f->entries[f->count].extent = extent;
    ++f->count;
    return 0;
}

static unsigned search_first(struct cpm_machine *m, unsigned fcb)
{
    unsigned char pattern[11];
    files_reset(m);
    if (fcb_name(m, fcb, pattern, 1) != 0)
        return 0xFF;
    struct cpm_found *f = calloc(1, sizeof *f);
    if (!f)
        return 0xFF;
    m->found = f;
    if (list_disk(m, &f->listing) != 0)
        return 0xFF;
    int any_extent = mem(m, fcb + FCB_DR) == '?' || mem(m, fcb + FCB_EX) == '?';
    unsigned long wanted_extent = fcb_extent(m, fcb);
    size_t capacity = 0;
    for (size_t i = 0; i < f->listing.count; ++i) {
        const struct disk_file *file = &f->listing.files[i];
        if (!name_matches(pattern, file->name))
            continue;
        unsigned long extents = (unsigned long)entries_of(file->size);
        for (unsigned long e = 0; e < extents; ++e)
            if ((any_extent || e == wanted_extent) && add_found(f, &capacity, i, e) != 0)
                return 0xFF;
    }
    return 0;
}

/* Writes the next found entry into the DMA buffer as one of the four
   entries of a directory record (the others empty, E5H) and returns its
   place, 0 to 3; 0FFH when there is none left. */
static unsigned search_next(struct cpm_machine *m)
{
    struct cpm_found *f = m->found;
    if (!f || f->next >= f->count)
        return 0xFF;
    unsigned slot = (unsigned)(f->next % 4);
    const struct found_entry *e = &f->entries[f->next++];
    const struct disk_file *file = &f->listing.files[e->file];
    for (unsigned i = 0; i < RECORD; ++i)
        set_mem(m, m->dma + i, 0xE5);
    unsigned entry = m->dma + slot * 32;
    set_mem(m, entry, 0);
    for (unsigned i = 0; i < 11; ++i)
        set_mem(m, entry + 1 + i, file->name[i]);
    unsigned records = extent_records(records_of(file->size), e->extent);
    set_mem(m, entry + FCB_EX, e->extent % 32);
    set_mem(m, entry + FCB_S1, 0);
    set_mem(m, entry + FCB_S2, e->extent / 32);
    set_mem(m, entry + FCB_RC, records);
    set_allocation(m, entry, e->extent, records, 1);
    return slot;
}

/* ---- The functions ------------------------------------------------------------ */

/* Function 15: the first file that matches the name (which may hold '?'). */
static unsigned open_file(struct cpm_machine *m, unsigned fcb)
{
    unsigned char pattern[11];
    struct listing l;
    if (fcb_name(m, fcb, pattern, 1) != 0 || mem(m, fcb + FCB_DR) == '?' || list_disk(m, &l) != 0)
        return 0xFF;
    const struct disk_file *f = NULL;
    for (size_t i = 0; i < l.count && !f; ++i)
        if (name_matches(pattern, l.files[i].name))
            f = &l.files[i];
    unsigned result = 0xFF;
    unsigned long extent = fcb_extent(m, fcb);
    if (f && !(extent > 0 && extent >= entries_of(f->size))) {
        unsigned long long records = records_of(f->size);
        for (unsigned i = 0; i < 11; ++i)
            set_mem(m, fcb + FCB_NAME + i, (mem(m, fcb + FCB_NAME + i) & 0x80) | f->name[i]);
        set_mem(m, fcb + FCB_RC, extent_records(records, extent));
        set_allocation(m, fcb, extent, extent_records(records, extent), 1);
        result = 0;
    }
    free(l.files);
    return result;
}

static unsigned close_file(struct cpm_machine *m, unsigned fcb)
{
    unsigned char name[11];
    return fcb_file(m, fcb, name, NULL) ? 0 : 0xFF;
}

static unsigned search_first_entry(struct cpm_machine *m, unsigned fcb)
{
    unsigned result = search_first(m, fcb);
    return result == 0 ? search_next(m) : result;
}

static unsigned search_next_entry(struct cpm_machine *m, unsigned fcb)
{
    (void)fcb;
    return search_next(m);
}

static unsigned delete_files(struct cpm_machine *m, unsigned fcb)
{
    unsigned char pattern[11];
    struct listing l;
    if (fcb_name(m, fcb, pattern, 1) != 0 || list_disk(m, &l) != 0)
        return 0xFF;
    unsigned result = 0xFF;
    for (size_t i = 0; i < l.count; ++i)
        if (name_matches(pattern, l.files[i].name) && m->disk->remove(m->disk->context, l.files[i].name) == 0)
            result = 0;
    free(l.files);
    return result;
}

static unsigned read_sequential(struct cpm_machine *m, unsigned fcb)
{
    unsigned char name[11];
    unsigned long long size;
    if (!fcb_file(m, fcb, name, &size))
        return 1;
    unsigned long record = fcb_position(m, fcb);
    if (record >= MAX_RECORDS || read_record(m, name, record) != 0)
        return 1;
    set_fcb_position(m, fcb, record + 1, records_of(size));
    return 0;
}

static unsigned write_sequential(struct cpm_machine *m, unsigned fcb)
{
    unsigned char name[11];
    unsigned long long size;
    if (!fcb_file(m, fcb, name, &size))
        return WRITE_DIRECTORY_FULL;
    unsigned long record = fcb_position(m, fcb);
    int result = write_record(m, name, record, size);
    if (result == WRITE_OK) {
        unsigned long long records = records_of(size);
        if (records < record + 1)
            records = record + 1;
        set_fcb_position(m, fcb, record + 1, records);
    }
    return (unsigned)result;
}

/* Function 22: a file made empty; a new one needs a directory entry. */
static unsigned make_file(struct cpm_machine *m, unsigned fcb)
{
    unsigned char name[11];
    unsigned long long size;
    if (fcb_name(m, fcb, name, 0) != 0)
        return 0xFF;
    if (m->dir_limit != CPM_NO_LIMIT && !m->disk->find(m->disk->context, name, &size)) {
        unsigned long long bytes, entries;
        disk_usage(m, &bytes, &entries);
        if (entries == CPM_NO_LIMIT || entries + 1 > m->dir_limit)
            return 0xFF;
    }
    if (m->disk->make(m->disk->context, name) != 0)
        return 0xFF;
    set_mem(m, fcb + FCB_S1, 0);
    set_mem(m, fcb + FCB_RC, 0);
    set_allocation(m, fcb, 0, 0, 0);
    return 0;
}

/* Function 23: the old name at fcb, the new one at fcb+16, whose drive
   byte is not looked at. */
static unsigned rename_file(struct cpm_machine *m, unsigned fcb)
{
    unsigned char old_name[11], new_name[11];
    if (!fcb_file(m, fcb, old_name, NULL))
        return 0xFF;
    unsigned saved = mem(m, fcb + 16 + FCB_DR);
    set_mem(m, fcb + 16 + FCB_DR, 0);
    int valid = fcb_name(m, fcb + 16, new_name, 0);
    set_mem(m, fcb + 16 + FCB_DR, saved);
    if (valid != 0)
        return 0xFF;
    return m->disk->rename(m->disk->context, old_name, new_name) == 0 ? 0 : 0xFF;
}

/* The record of functions 33 and 34 (r0-r2) and the FCB's file: 0, 6 for
   a record beyond the disk's range, `missing` when there is no such file. */
static unsigned random_file(struct cpm_machine *m, unsigned fcb, unsigned long *record, unsigned char name[11],
                            unsigned long long *size, unsigned missing)
{
    *record = random_record(m, fcb);
    if (*record >= MAX_RECORDS)
        return 6;
    return fcb_file(m, fcb, name, size) ? 0 : missing;
}

/* Function 33: 0, 1 reading unwritten data (in the file's last extent), 4
   an extent that does not exist, 6 a record beyond the disk's range. The
   current record becomes the one read, and is not advanced. */
static unsigned read_random(struct cpm_machine *m, unsigned fcb)
{
    unsigned long record;
    unsigned char name[11];
    unsigned long long size;
    unsigned refused = random_file(m, fcb, &record, name, &size, 4);
    if (refused)
        return refused;
    set_fcb_position(m, fcb, record, records_of(size));
    if (read_record(m, name, record) == 0)
        return 0;
    return record / EXTENT_RECORDS < entries_of(size) ? 1 : 4;
}

/* Function 34: 0, 2 disk full, 5 directory full, 6 a record beyond the
   disk's range. */
static unsigned write_random(struct cpm_machine *m, unsigned fcb)
{
    unsigned long record;
    unsigned char name[11];
    unsigned long long size;
    unsigned refused = random_file(m, fcb, &record, name, &size, 5);
    if (refused)
        return refused;
    int result = write_record(m, name, record, size);
    unsigned long long records = records_of(size);
    if (result == WRITE_OK && records < record + 1)
        records = record + 1;
    set_fcb_position(m, fcb, record, records);
    if (result == WRITE_DIRECTORY_FULL)
        return 5;
    return (unsigned)result;
}

static unsigned file_size(struct cpm_machine *m, unsigned fcb)
{
    unsigned char name[11];
    unsigned long long size;
    if (!fcb_file(m, fcb, name, &size)) {
        set_random_record(m, fcb, 0);
        return 0xFF;
    }
    set_random_record(m, fcb, records_of(size));
    return 0;
}

static unsigned set_random(struct cpm_machine *m, unsigned fcb)
{
    set_random_record(m, fcb, fcb_position(m, fcb));
    return 0;
}

/* The file functions, which take an FCB's address in DE. */
static unsigned (*const fcb_functions[])(struct cpm_machine *m, unsigned fcb) = {
    [15] = open_file,
    [16] = close_file,
    [17] = search_first_entry,
    [18] = search_next_entry,
    [19] = delete_files,
    [20] = read_sequential,
    [21] = write_sequential,
    [22] = make_file,
    [23] = rename_file,
    [33] = read_random,
    [34] = write_random,
    [35] = file_size,
    [36] = set_random,
};

int file_function(struct cpm_machine *m, unsigned function, unsigned fcb, unsigned *result)
{
    if (function >= sizeof fcb_functions / sizeof fcb_functions[0] || !fcb_functions[function])
        return 0;
    *result = fcb_functions[function](m, fcb);
    return 1;
}
