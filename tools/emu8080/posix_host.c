/*
 * The POSIX host of the CP/M machine: its console on standard input and
 * output, its disk in the current folder (see posix_host.h).
 */

/* pread, pwrite, lstat and O_NOFOLLOW. */
#define _POSIX_C_SOURCE 200809L

#include "posix_host.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

/* ---- Signals and the terminal's mode ------------------------------------- */

static int console_is_terminal = 0;
static int output_is_terminal = 0;
static volatile sig_atomic_t terminal_changed = 0;
static struct termios saved_terminal;
static void (*signal_words)(void) = NULL;

void posix_restore_terminal(void)
{
    if (terminal_changed) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
        terminal_changed = 0;
    }
}

static void on_fatal_signal(int sig)
{
    posix_restore_terminal();
    if (signal_words)
        signal_words();
    signal(sig, SIG_DFL);
    raise(sig);
}

void posix_catch_signals(void (*last_words)(void))
{
    static const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    if (last_words)
        signal_words = last_words;
    for (size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i)
        signal(signals[i], on_fatal_signal);
}

/* ---- Output -----------------------------------------------------------------

   Set when standard output could not be written (a full disk, a closed
   pipe that does not raise SIGPIPE, /dev/full): the program's output is
   lost. The first failure's reason. Output to a terminal is shown at the
   end of each BDOS or BIOS call, and all output before a key is read. */
static int output_failed = 0;
static int output_errno = 0;

static void note_output_failure(void)
{
    if (!output_failed) {
        output_failed = 1;
        output_errno = errno;
    }
}

static void flush_output(void)
{
    if (fflush(stdout) != 0 || ferror(stdout))
        note_output_failure();
}

int posix_finish_output(void)
{
    flush_output();
    return output_failed ? (output_errno ? output_errno : EIO) : 0;
}

static int put_byte(void *context, int c)
{
    (void)context;
    if (putchar(c) == EOF)
        note_output_failure();
    return output_failed ? -1 : 0;
}

static int show_output(void *context)
{
    (void)context;
    if (output_is_terminal)
        flush_output();
    return output_failed ? -1 : 0;
}

/* ---- Input -----------------------------------------------------------------

   Ctrl-C still interrupts emu8080 at a terminal (the terminal is restored
   first); Ctrl-Z, Ctrl-S and Ctrl-Q reach the program. From a file or a
   pipe, the end of the input stays the end. The next byte read ahead, and
   whether the input has ended. */
static int console_held = -1;
static int console_ended = 0;

static void console_fetch(void)
{
    if (console_held >= 0 || console_ended)
        return;
    flush_output();
    if (console_is_terminal) {
        unsigned char c;
        for (;;) {
            ssize_t n = read(STDIN_FILENO, &c, 1);
            if (n == 1) {
                console_held = c;
                return;
            }
            if (n < 0 && errno == EINTR)
                continue;
            console_ended = 1;
            return;
        }
    }
    int c = getchar();
    if (c == EOF)
        console_ended = 1;
    else
        console_held = c;
}

/* Whether a key is waiting. A file or a pipe always has one: its next byte,
   or its end. */
static int key_ready(void *context)
{
    (void)context;
    if (console_held >= 0 || console_ended)
        return 1;
    if (!console_is_terminal) {
        console_fetch();
        return 1;
    }
    flush_output();
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

static int get_key(void *context)
{
    (void)context;
    console_fetch();
    if (console_held < 0)
        return CPM_KEY_END;
    int c = console_held;
    console_held = -1;
    return c;
}

static void set_up_terminal(void)
{
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
        console_is_terminal = 0;
        return;
    }
    posix_catch_signals(NULL);
    struct termios raw = saved_terminal;
    raw.c_lflag &= (tcflag_t) ~(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= (tcflag_t) ~(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
#ifdef VSUSP
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
        terminal_changed = 1;
        atexit(posix_restore_terminal);
    }
}

void posix_console(struct cpm_console *console)
{
    output_is_terminal = isatty(STDOUT_FILENO);
    console_is_terminal = isatty(STDIN_FILENO);
    if (console_is_terminal)
        set_up_terminal();
    console->context = NULL;
    console->put = put_byte;
    console->ready = key_ready;
    console->get = get_key;
    console->flush = show_output;
    console->echo = console_is_terminal;
}

/* ---- The disk ------------------------------------------------------------------

   A CP/M file is the host file of the current folder under the same name:
   NAME.TYP, or NAME when the type is blank. Host names are matched without
   regard to case (a file made by the program gets the upper-case name;
   where host names differ only in case, the upper-case one is the file,
   else the first in the C locale's order); a host name that is not a CP/M
   file name (longer than 8.3, two dots, characters CP/M does not allow) is
   not part of the disk, nor are folders, symbolic links and other special
   files. So a program cannot reach a file outside its folder. */

static int cpm_name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != 0 && strchr("!#$%&'()+-@^`{}~", c));
}

/* The CP/M name (11 bytes, upper case) of a host name; -1 when it is none. */
static int host_to_cpm(const char *host, unsigned char name[11])
{
    memset(name, ' ', 11);
    size_t i = 0;
    int n = 0;
    while (host[i] != '\0' && host[i] != '.') {
        int c = toupper((unsigned char)host[i]);
        if (n >= 8 || !cpm_name_char(c))
            return -1;
        name[n++] = (unsigned char)c;
        ++i;
    }
    if (n == 0)
        return -1;
    if (host[i] == '.') {
        ++i;
        int t = 0;
        while (host[i] != '\0') {
            int c = toupper((unsigned char)host[i]);
            if (t >= 3 || !cpm_name_char(c))
                return -1;
            name[8 + t++] = (unsigned char)c;
            ++i;
        }
        if (t == 0)
            return -1;
    }
    return 0;
}

/* The host name a file of this CP/M name gets: NAME.TYP or NAME. */
static void cpm_to_host(const unsigned char name[11], char host[13])
{
    int n = 0;
    for (int i = 0; i < 8 && name[i] != ' '; ++i)
        host[n++] = (char)name[i];
    if (name[8] != ' ') {
        host[n++] = '.';
        for (int i = 8; i < 11 && name[i] != ' '; ++i)
            host[n++] = (char)name[i];
    }
    host[n] = '\0';
}

static int regular_file(const char *host, unsigned long long *size)
{
    struct stat st;
    if (lstat(host, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (size)
        *size = (unsigned long long)st.st_size;
    return 1;
}

/* The host file of a CP/M name: its host name into host (room for 256)
   and its size; 0 when there is none. */
static int find_host(const unsigned char name[11], char host[256], unsigned long long *size)
{
    cpm_to_host(name, host);
    if (regular_file(host, size))
        return 1;
    int found = 0;
    DIR *dir = opendir(".");
    if (!dir)
        return 0;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        unsigned char entry_name[11];
        unsigned long long entry_size;
        if (strlen(entry->d_name) < 256 && host_to_cpm(entry->d_name, entry_name) == 0 &&
            memcmp(entry_name, name, 11) == 0 && (!found || strcmp(entry->d_name, host) < 0) &&
            regular_file(entry->d_name, &entry_size)) {
            strcpy(host, entry->d_name);
            if (size)
                *size = entry_size;
            found = 1;
        }
    }
    closedir(dir);
    return found;
}

/* Whether the folder holds an entry of any kind, other than `except`, whose
   host name is this CP/M name in any case; links are not followed. */
static int folder_has_entry(const unsigned char name[11], const char *except)
{
    DIR *dir = opendir(".");
    if (!dir)
        return 1;
    int found = 0;
    struct dirent *entry;
    while (!found && (entry = readdir(dir)) != NULL) {
        unsigned char entry_name[11];
        found = host_to_cpm(entry->d_name, entry_name) == 0 && memcmp(entry_name, name, 11) == 0 &&
                strcmp(entry->d_name, except) != 0;
    }
    closedir(dir);
    return found;
}

struct host_file {
    unsigned char name[11];
    unsigned long long size;
    char host[256];
};

static int compare_host_files(const void *a, const void *b)
{
    const struct host_file *x = a, *y = b;
    int c = memcmp(x->name, y->name, 11);
    return c != 0 ? c : strcmp(x->host, y->host);
}

static void list_files(void *context, void (*each)(void *arg, const unsigned char name[11], unsigned long long size),
                       void *arg)
{
    (void)context;
    DIR *dir = opendir(".");
    if (!dir)
        return;
    struct host_file *files = NULL;
    size_t count = 0, capacity = 0;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        unsigned char name[11];
        unsigned long long size;
        if (strlen(entry->d_name) >= sizeof files[0].host || host_to_cpm(entry->d_name, name) != 0 ||
            !regular_file(entry->d_name, &size))
            continue;
        if (count == capacity) {
            size_t more = capacity ? capacity * 2 : 64;
            struct host_file *grown = realloc(files, more * sizeof *grown);
            if (!grown)
                break;
            files = grown;
            capacity = more;
        }
        memcpy(files[count].name, name, 11);
        files[count].size = size;
        strcpy(files[count].host, entry->d_name);
        ++count;
    }
    closedir(dir);
    if (count > 1)
        qsort(files, count, sizeof *files, compare_host_files);
    /* One file per name: the upper-case host name sorts first among those
       that differ only in case. */
    for (size_t i = 0; i < count; ++i)
        if (i == 0 || memcmp(files[i - 1].name, files[i].name, 11) != 0)
            each(arg, files[i].name, files[i].size);
    free(files);
}

static int find_file(void *context, const unsigned char name[11], unsigned long long *size)
{
    char host[256];
    (void)context;
    return find_host(name, host, size);
}

/* Opens the host file of a CP/M name, not following a link: the file
   descriptor, or -1. */
static int open_file(const unsigned char name[11], int flags)
{
    char host[256];
    if (!find_host(name, host, NULL))
        return -1;
    return open(host, flags | O_NOFOLLOW);
}

static long read_file(void *context, const unsigned char name[11], unsigned long long offset, unsigned char *buffer,
                      unsigned count)
{
    (void)context;
    int fd = open_file(name, O_RDONLY);
    if (fd < 0)
        return -1;
    ssize_t n = pread(fd, buffer, count, (off_t)offset);
    close(fd);
    return n < 0 ? -1 : (long)n;
}

static int write_file(void *context, const unsigned char name[11], unsigned long long offset,
                      const unsigned char *data, unsigned count)
{
    (void)context;
    int fd = open_file(name, O_WRONLY);
    if (fd < 0)
        return -1;
    int failed = pwrite(fd, data, count, (off_t)offset) != (ssize_t)count;
    failed |= close(fd) != 0;
    return failed ? -1 : 0;
}

static int make_file(void *context, const unsigned char name[11])
{
    char host[256];
    (void)context;
    int fd;
    if (find_host(name, host, NULL)) {
        fd = open(host, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    } else {
        cpm_to_host(name, host);
        fd = open(host, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    }
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

/* Host names that differ only in case stand for one file, which goes with
   all its names. */
static int remove_file(void *context, const unsigned char name[11])
{
    (void)context;
    int removed = 0;
    for (int again = 1; again;) {
        char host[256];
        again = find_host(name, host, NULL) && unlink(host) == 0;
        removed |= again;
    }
    return removed ? 0 : -1;
}

/* An entry that has the new name already stays, whatever it is (a file, or
   a link, a FIFO, a device or a folder, which are not on the disk): nothing
   is lost, unless the rename only changes the case of the host name. */
static int rename_file(void *context, const unsigned char from[11], const unsigned char to[11])
{
    char old_host[256], new_host[13];
    (void)context;
    if (!find_host(from, old_host, NULL) || folder_has_entry(to, old_host))
        return -1;
    cpm_to_host(to, new_host);
    return rename(old_host, new_host) == 0 ? 0 : -1;
}

void posix_disk(struct cpm_disk *disk)
{
    disk->context = NULL;
    disk->list = list_files;
    disk->find = find_file;
    disk->read = read_file;
    disk->write = write_file;
    disk->make = make_file;
    disk->remove = remove_file;
    disk->rename = rename_file;
}
