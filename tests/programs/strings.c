/* String literals and character constants. */
#include print.h
#define WORD 99
char *s, *t;

length(p)
char *p;
{
    int n;
    n = 0;
    while (p[n])
        n++;
    return n;
}

main()
{
    puts("Hello, world!");
    nl();
    puts("two  blanks, a tab	and it's /* no comment */ WORD");
    nl();
    s = "abc";
    say("s[0] ", s[0]);
    say("s[1] ", *(s + 1));
    say("s[3] ", s[3]);
    say("length ", length("hello"));
    say("empty ", length(""));
    s = "same";
    t = "same";
    say("apart ", s != t);
    say("t[3] ", t[3]);
    say("'a' ", 'a');
    say("' ' ", ' ');
    say("'0' ", '0');
    say("'\' ", '\');
    say("dquote ", '"');
    say("'ab' ", 'ab');
    say("'abc' ", 'abc');
    say("'' ", '');
    say("WORD ", WORD);
    puts("\n");
    nl();
    return 0;
}
