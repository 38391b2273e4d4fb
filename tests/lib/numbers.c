/* Runs the number conversions on fixed arguments and hands each result with its expected value to
   ok or oks, whose failure count done() turns into the exit status. The global buf is both
   hand-built input for atoi and the output area of itoa and utoa, so each result is compared
   before the next call overwrites it. */
char buf[10];

/* atoi, itoa, utoa, abs */

main()
{
    ok(atoi("0"), 0);
    ok(atoi("7"), 7);
    ok(atoi("123"), 123);
    ok(atoi("-123"), -123);
    ok(atoi("+45"), 45);
    ok(atoi("32767"), 32767);
    ok(atoi("-32768"), -32768);
    ok(atoi("-32767"), -32767);
    /* A value outside -32768..32767 gives 0, not its low 16 bits, which here would be -32768. */
    ok(atoi("32768"), 0);
    ok(atoi("-32769"), 0);
    ok(atoi("99999"), 0);
    ok(atoi("100000"), 0);
    ok(atoi("0000000000012"), 12);
    ok(atoi("-0"), 0);
    ok(atoi(""), 0);
    ok(atoi("-"), 0);
    ok(atoi("+"), 0);
    ok(atoi("abc"), 0);
    ok(atoi("12abc"), 12);
    ok(atoi("  42"), 42);
    buf[0] = 9;
    buf[1] = 13;
    buf[2] = ' ';
    buf[3] = '-';
    buf[4] = '9';
    buf[5] = ' ';
    buf[6] = 'x';
    buf[7] = 0;
    ok(atoi(buf), -9);
    ok(atoi(" - 9"), 0);
    ok(atoi("--9"), 0);
    ok(atoi("3 4"), 3);
    ok(atoi("65535"), 0);
    /* around the magnitudes where a further digit cannot fit */
    ok(atoi("3327"), 3327);
    ok(atoi("-3328"), -3328);
    /* 3327 * 10 + 9 = 33279 passes 32767 but not 65535, so a check for 16-bit wraparound alone
       would miss it. */
    ok(atoi("33279"), 0);
    ok(atoi("-33280"), 0);
    ok(atoi("65536"), 0);
    ok(atoi("655360"), 0);
    ok(atoi("32767x"), 32767);
    /* control bytes below the blank that are not white space */
    buf[0] = 8;
    buf[1] = '5';
    buf[2] = 0;
    ok(atoi(buf), 0);
    buf[0] = 14;
    ok(atoi(buf), 0);

    oks(itoa(0, buf), "0");
    oks(itoa(7, buf), "7");
    oks(itoa(-7, buf), "-7");
    oks(itoa(10, buf), "10");
    oks(itoa(-10, buf), "-10");
    oks(itoa(12345, buf), "12345");
    oks(itoa(32767, buf), "32767");
    oks(itoa(-32767, buf), "-32767");
    oks(itoa(-32768, buf), "-32768");
    ok(itoa(5, buf) == buf, 1);

    oks(utoa(0, buf), "0");
    oks(utoa(9, buf), "9");
    oks(utoa(32767, buf), "32767");
    /* The 16 bits are read as unsigned: -32768 + 65536 = 32768. */
    oks(utoa(-32768, buf), "32768");
    oks(utoa(-1, buf), "65535");
    oks(utoa(-2, buf), "65534");
    oks(utoa(-5536, buf), "60000");
    oks(utoa(-25536, buf), "40000");
    oks(utoa(-15536, buf), "50000");
    ok(utoa(5, buf) == buf, 1);

    ok(abs(0), 0);
    ok(abs(5), 5);
    ok(abs(-5), 5);
    ok(abs(32767), 32767);
    ok(abs(-32767), 32767);
    /* 32768 does not fit a 16-bit int, so the argument comes back unchanged. */
    ok(abs(-32768), -32768);
    return done();
}
