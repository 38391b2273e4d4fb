/* The 23-character name must match between its declaration and its use. */
int a_very_long_name_indeed;
main() { return a_very_long_name_indeed; }
int xxxxxxxxxx, yyyyyyyyyyy, zzzzzzzzzzzz, wwwwwwwwwww, vvvvvvvvvvv, uuuuuuuuuuuuu, ttttttt;
