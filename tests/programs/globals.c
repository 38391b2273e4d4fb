/* Globals of every declarator form, each with its own storage: nothing
   written to one shows in another, and all start at 0. */
#include print.h
/* Fills the globals with distinct values, reads them back, then measures the distance between
   neighbours. The order of the declarations matters: each size printed by main is the gap from one
   global to the next, so a global added or moved here needs the gap calls changed too. */
char c1;
int i1;
char *cp1;
int *ip1;
char ca[5];
int ia[5];
char *cpa[3];
int *ipa[3];
char ce[];
int ie[];
char cz[0];
int m1, m2, *m3, m4[2];
char last;
int zero;

/* The distance in bytes from a to b. */
gap(a, b)
char *a, *b;
{
    return b - a;
}

main()
{
    /* Read before the first store, to show the initial 0. */
    say("zero ", zero);
    say("ia[4] ", ia[4]);
    c1 = 300;
    i1 = -2;
    cp1 = ca;
    ip1 = ia;
    ca[0] = 1;
    ca[4] = 5;
    ia[0] = 1000;
    ia[4] = 5000;
    /* The elements are pointers used as plain words, so they hold the character code itself, 120
       for 'x'. */
    cpa[0] = 'x';
    cpa[2] = 'z';
    ipa[0] = 7;
    ipa[2] = 9;
    /* An array declared with empty brackets is a pointer variable here, so it can be assigned; ce
       then shares the bytes of ca, and the store to ce[1] further down shows in ca[1]. */
    ce = ca;
    ie = ia;
    cz = "cz";
    m1 = 11;
    m2 = 22;
    m3 = m4;
    m4[0] = 40;
    m4[1] = 41;
    last = 'L';
    say("c1 ", c1);
    say("i1 ", i1);
    say("*cp1 ", *cp1);
    say("ip1[4] ", ip1[4]);
    say("ca[0] ", ca[0]);
    say("ca[4] ", ca[4]);
    say("ia[0] ", ia[0]);
    say("ia[4] ", ia[4]);
    say("cpa[0] ", cpa[0]);
    say("cpa[2] ", cpa[2]);
    say("ipa[0] ", ipa[0]);
    say("ipa[2] ", ipa[2]);
    ce[1] = 'q';
    say("ca[1] ", ca[1]);
    ie[1] = 2000;
    say("ia[1] ", ia[1]);
    say("cz[1] ", cz[1]);
    say("m1 ", m1);
    say("m2 ", m2);
    say("m3[1] ", m3[1]);
    say("m4[0] ", m4[0]);
    say("last ", last);
    say("zero ", zero);
    say("size c1 ", gap(&c1, &i1));
    say("size i1 ", gap(&i1, &cp1));
    say("size cp1 ", gap(&cp1, &ip1));
    say("size ip1 ", gap(&ip1, ca));
    say("size ca ", gap(ca, ia));
    say("size ia ", gap(ia, cpa));
    say("size cpa ", gap(cpa, ipa));
    /* ce needs the & because its own storage is measured; plain ce would give the address of ca
       that it holds. */
    say("size ipa ", gap(ipa, &ce));
    say("size ce ", gap(&ce, &ie));
    say("size ie ", gap(&ie, &cz));
    say("size cz ", gap(&cz, &m1));
    say("size m1 ", gap(&m1, &m2));
    say("size m2 ", gap(&m2, &m3));
    say("size m3 ", gap(&m3, m4));
    say("size m4 ", gap(m4, &last));
    say("size last ", gap(&last, &zero));
    return 0;
}
