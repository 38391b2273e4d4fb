/*
 * pty_run: runs a command on a new pseudo-terminal, as if typed at, so that
 * emu8080's terminal console can be tested.
 *
 * Usage: pty_run [-k] KEYS COMMAND [ARG...]
 *
 * Waits until the command has taken the terminal out of canonical mode (as
 * emu8080 does for a CP/M program), then types KEYS, in which \r, \n, \b,
 * \\ and \xHH stand for those bytes. With -k it then sends SIGTERM to the
 * command once the terminal has shown a '>'. Everything the terminal shows
 * goes to standard output, and after it a line that says whether the
 * terminal was back in canonical mode with echo at the end:
 * "[terminal restored]" or "[terminal left raw]". Exits with the command's
 * status, or 128 + the signal that ended it; 77 when the system has no
 * pseudo-terminal to give; 2 when it cannot work otherwise.
 */
#define _DEFAULT_SOURCE
#include <ctype.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

/* The bytes of KEYS with its escapes resolved; returns their number. */
static size_t decode(const char *text, char *out)
{
    size_t n = 0;
    for (const char *p = text; *p; ++p) {
        if (*p != '\\' || p[1] == '\0') {
            out[n++] = *p;
            continue;
        }
        ++p;
        if (*p == 'r')
            out[n++] = '\r';
        else if (*p == 'n')
            out[n++] = '\n';
        else if (*p == 'b')
            out[n++] = '\b';
        else if (*p == 'x' && isxdigit((unsigned char)p[1]) && isxdigit((unsigned char)p[2])) {
            char digits[3] = {p[1], p[2], '\0'};
            out[n++] = (char)strtol(digits, NULL, 16);
            p += 2;
        } else
            out[n++] = *p;
    }
    return n;
}

/* Copies what the terminal shows to standard output, for up to `ms`
   milliseconds or until it closes; returns whether a '>' was among it. */
static int show(int master, int ms)
{
    int seen = 0;
    struct pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        fwrite(buffer, 1, (size_t)n, stdout);
        seen |= memchr(buffer, '>', (size_t)n) != NULL;
    }
    return seen;
}

int main(int argc, char **argv)
{
    int kill_it = 0;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "-k") == 0) {
        kill_it = 1;
        ++arg;
    }
    if (argc - arg < 2) {
        fprintf(stderr, "usage: pty_run [-k] KEYS COMMAND [ARG...]\n");
        return 2;
    }
    char *keys = malloc(strlen(argv[arg]) + 1);
    size_t key_count = decode(argv[arg], keys);

    int master;
    pid_t child = forkpty(&master, NULL, NULL, NULL);
    if (child < 0) {
        perror("pty_run: no pseudo-terminal");
        return 77;
    }
    if (child == 0) {
        execv(argv[arg + 1], argv + arg + 1);
        perror("pty_run: exec");
        _exit(127);
    }

    /* The command's switch to raw keys, within 20 seconds. */
    struct termios mode;
    for (int waited = 0;; waited += 10) {
        if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ICANON))
            break;
        if (waited >= 20000) {
            fprintf(stderr, "pty_run: the terminal stayed in canonical mode\n");
            kill(child, SIGKILL);
            return 2;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    ssize_t written = write(master, keys, key_count);
    free(keys);
    if (written != (ssize_t)key_count) {
        perror("pty_run: write");
        return 2;
    }
    if (kill_it) {
        /* The '>' tells that the program runs; wait for it up to 20 s. */
        int seen = 0;
        for (int i = 0; i < 200 && !seen; ++i)
            seen = show(master, 100);
        kill(child, SIGTERM);
    }
    int status;
    while (waitpid(child, &status, WNOHANG) == 0)
        show(master, 50);
    show(master, 0);
    int restored = tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    printf("[terminal %s]\n", restored ? "restored" : "left raw");
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
