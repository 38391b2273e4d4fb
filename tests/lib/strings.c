/* Checks the string and memory calls on three global buffers whose contents carry over from one
   check to the next, so the order of the calls matters. In particular big holds 299 x's until a
   later memset clears it, and the long strings in twice are built from it before that. */
char buf[40];
char big[300];
char twice[600];

/* strlen, strcpy, strcmp, strcat, strchr, memset, memcpy */

main()
{
    char *s;
    int i;
    ok(strlen(""), 0);
    ok(strlen("a"), 1);
    ok(strlen("hello, world"), 12);
    memset(big, 'x', 299);
    big[299] = 0;
    ok(strlen(big), 299);

    oks(strcpy(buf, ""), "");
    oks(strcpy(buf, "abc"), "abc");
    ok(strcpy(buf, "x") == buf, 1);
    /* Copying "x" writes two bytes only, so the 'c' of the earlier "abc" is still there. */
    ok(buf[2], 'c');
    ok(buf[1], 0);

    oks(strcat(strcpy(buf, ""), ""), "");
    oks(strcat(strcpy(buf, "ab"), ""), "ab");
    oks(strcat(strcpy(buf, ""), "cd"), "cd");
    oks(strcat(strcpy(buf, "ab"), "cd"), "abcd");
    ok(strcat(buf, "e") == buf, 1);
    oks(buf, "abcde");

    ok(strcmp("", ""), 0);
    ok(strcmp("abc", "abc"), 0);
    ok(sign(strcmp("abc", "abd")), -1);
    ok(sign(strcmp("abd", "abc")), 1);
    ok(sign(strcmp("ab", "abc")), -1);
    ok(sign(strcmp("abc", "ab")), 1);
    ok(sign(strcmp("", "a")), -1);
    ok(sign(strcmp("a", "")), 1);
    ok(strcmp("B", "A"), 1);
    /* The exact result is the difference of the first unequal bytes: 65 - 97 = -32. */
    ok(strcmp("A", "a"), -32);
    /* bytes above 127 come after every ASCII character */
    buf[0] = 200;
    buf[1] = 0;
    ok(sign(strcmp(buf, "z")), 1);
    ok(sign(strcmp("z", buf)), -1);

    /* strings longer than 255 bytes, and long equal prefixes */
    ok(strcpy(twice, big) == twice, 1);
    ok(strlen(twice), 299);
    ok(strcmp(twice, big), 0);
    ok(strcat(twice, big) == twice, 1);
    ok(strlen(twice), 598);
    ok(twice[597], 'x');
    ok(twice[598], 0);
    strcpy(twice, big);
    twice[298] = 'y';
    ok(strcmp(twice, big), 1);
    ok(strcmp(big, twice), -1);
    /* The string now ends at index 256, where big has an x: 0 - 120 = -120. A length kept in 8
       bits would come out as 0. */
    twice[256] = 0;
    ok(strlen(twice), 256);
    ok(strcmp(twice, big), -120);
    ok(strcmp(big, twice), 120);
    oks(strcat(twice, "yz") + 255, "xyz");

    s = "hello";
    ok(strchr(s, 'h') - s, 0);
    ok(strchr(s, 'l') - s, 2);
    ok(strchr(s, 'o') - s, 4);
    ok(strchr(s, 'z'), 0);
    /* The closing zero byte counts as part of the string, so searching for 0 finds it at index 5. */
    ok(strchr(s, 0) - s, 5);
    ok(strchr("", 'a'), 0);
    ok(strchr("", 0) == 0, 0);
    buf[0] = 'a';
    buf[1] = 200;
    buf[2] = 0;
    ok(strchr(buf, 200) - buf, 1);

    strcpy(buf, "abcdef");
    ok(memset(buf, '-', 0) == buf, 1);
    oks(buf, "abcdef");
    memset(buf + 1, '*', 3);
    oks(buf, "a***ef");
    memset(big, 0, 300);
    i = 0;
    while (i < 300)
        if (big[i++])
            break;
    ok(i, 300);

    strcpy(buf, "abcdef");
    ok(memcpy(buf, "xyz", 0) == buf, 1);
    oks(buf, "abcdef");
    memcpy(buf + 2, "XY", 2);
    oks(buf, "abXYef");
    /* Seven bytes take the closing zero along with the six digits. */
    memcpy(buf, "123456", 7);
    oks(buf, "123456");
    return done();
}
