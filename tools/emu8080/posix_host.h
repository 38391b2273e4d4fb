/*
 * The POSIX host of the CP/M machine, for the emu8080 command: the console
 * on standard input and output, and the disk in the current folder.
 */
#ifndef POSIX_HOST_H
#define POSIX_HOST_H

#include "cpm.h"

/* The console. When standard input is a terminal, it is put in a mode that
   hands over every key at once, without echo and without turning Enter
   into a line feed, as a CP/M console delivers keys, and the BDOS echoes;
   the mode comes back at exit and with posix_restore_terminal. */
void posix_console(struct cpm_console *console);

/* Gives the terminal its mode back. */
void posix_restore_terminal(void);

/* The signals that end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
   SIGPIPE) give the terminal its mode back, call last_words (if not NULL;
   it must be safe in a signal handler) and end it as the signal does. */
void posix_catch_signals(void (*last_words)(void));

/* Writes out what is left of the output: 0 when all of it was written,
   else the errno of the first failure. */
int posix_finish_output(void);

/* The disk: the files of the current folder. */
void posix_disk(struct cpm_disk *disk);

#endif
