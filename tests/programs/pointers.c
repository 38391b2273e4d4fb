/* Pointer scaling: ++, -- and + - move a pointer to int by whole ints and
   a pointer to char by bytes; subscripts scale by the element size. */
#include print.h
/* Walks pointers over an int array holding 1, 11, 21, 31, 41, 51 and a char array holding 'a' to
   'f', printing the element reached after each step. The steps build on one another, so a changed
   move alters the lines after it. */
int arr[6];
char str[6];
int *ip;
char *cp;

main()
{
    int i;
    int *lp;
    char *lc;
    int loc[3];
    i = 0;
    while (i < 6) {
        arr[i] = i * 10 + 1;
        str[i] = 'a' + i;
        i++;
    }
    ip = arr;
    say("*ip ", *ip);
    ip++;
    say("ip++ ", *ip);
    ++ip;
    say("++ip ", *ip);
    ip--;
    say("ip-- ", *ip);
    --ip;
    say("--ip ", *ip);
    ip = ip + 3;
    say("ip+3 ", *ip);
    /* From arr[3] back to arr[1], so the next three lines read arr[3], arr[0] and arr[4]. */
    ip = ip - 2;
    say("ip-2 ", *ip);
    say("*(ip+2) ", *(ip + 2));
    say("*(ip-1) ", *(ip - 1));
    say("ip[3] ", ip[3]);
    /* The value is taken before the step: this prints 11 and leaves ip at arr[2]. */
    say("*ip++ ", *ip++);
    say("*ip ", *ip);
    say("*ip-- ", *ip--);
    say("*ip ", *ip);
    cp = str;
    cp++;
    say("cp++ ", *cp);
    cp = cp + 3;
    say("cp+3 ", *cp);
    /* cp is at str[4], so a subscript of -2 reads str[2], 'c'. */
    say("cp[-2] ", cp[-2]);
    say("*cp-- ", *cp--);
    say("*cp ", *cp);
    say("cp-str ", cp - str);
    lp = arr;
    lp++;
    lp = lp + 1;
    say("lp ", *lp);
    lp--;
    say("lp-- ", *lp);
    say("lp[4] ", lp[4]);
    lc = str + 5;
    lc--;
    say("lc ", *lc);
    /* Changes the element, not an address: 21 becomes 22, then 23 below. */
    arr[2]++;
    say("arr[2]++ ", arr[2]);
    ++arr[2];
    say("++arr[2] ", arr[2]);
    loc[0] = 7;
    loc[1] = 8;
    loc[2] = 9;
    lp = loc;
    say("loc[1] ", lp[1]);
    lp = &loc[2];
    say("&loc[2] ", *lp);
    *lp++ = 70;
    /* The store went to loc[2] and then moved lp one past the end, three ints from loc. */
    say("lp-loc ", lp - 3 == loc);
    say("loc[2] ", loc[2]);
    i = 1;
    say("loc[i+1] ", loc[i + 1]);
    ip = arr;
    *(ip + 5) = 500;
    say("arr[5] ", arr[5]);
    return 0;
}
