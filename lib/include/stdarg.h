/* stdarg.h: the further arguments of a function declared with "...".

   The caller of such a function pushes its arguments in their order, each
   a word (a long two words), and tells the function how many words in the
   A register; the function's entry copies its fixed parameters into its
   frame and keeps in __va_args the address at which the last of them was
   pushed. The further arguments lie below it in their order, each one
   just below the one before (its low word at the lower address): a
   va_list is the address of the argument taken last, and va_arg steps
   down over the next one and gives it. va_start's second operand is not
   needed to find them; it is only checked to be an expression. */
#ifndef _STDARG_H
#define _STDARG_H

typedef char *va_list;

#define va_start(ap, last) ((void) sizeof(last), (ap) = __va_args)
#define va_arg(ap, type) (*(type *) (void *) ((ap) -= (sizeof(type) + 1) & ~1u))
#define va_end(ap) ((void) (ap))

#endif
