/* if, else, while, break, continue and return in their combinations. */
#include print.h

grade(n)
int n;
{
    if (n >= 90)
        return 'A';
    else if (n >= 80)
        return 'B';
    else if (n >= 70)
        return 'C';
    else
        return 'F';
}

/* Both branches return: the function still ends properly. */
sign(n)
int n;
{
    if (n < 0) {
        return -1;
    } else {
        if (n == 0)
            return 0;
        return 1;
    }
}

dangling(a, b)
int a, b;
{
    int r;
    r = 0;
    if (a)
        if (b)
            r = 1;
        else
            r = 2;
    return r;
}

/* A loop whose condition is false at once, and an empty body. */
skips()
{
    int n;
    n = 5;
    while (0)
        n = 99;
    while (n > 0)
        n--;
    ;
    {
    }
    return n;
}

main()
{
    int i, j, count;
    say("grade(95) ", grade(95));
    say("grade(85) ", grade(85));
    say("grade(70) ", grade(70));
    say("grade(3) ", grade(3));
    say("sign(-5) ", sign(-5));
    say("sign(0) ", sign(0));
    say("sign(7) ", sign(7));
    say("dangling(1,1) ", dangling(1, 1));
    say("dangling(1,0) ", dangling(1, 0));
    say("dangling(0,1) ", dangling(0, 1));
    say("skips ", skips());
    count = 0;
    i = 0;
    while (i < 5) {
        j = 0;
        while (j < 5) {
            if (j == i)
                break;
            if ((i + j) % 2)
                {
                    j++;
                    continue;
                }
            count = count + 1;
            j++;
        }
        i++;
    }
    say("count ", count);
    i = 10;
    while (i) {
        i = i - 3;
        if (i < 0)
            break;
    }
    say("i ", i);
    return 0;
}
