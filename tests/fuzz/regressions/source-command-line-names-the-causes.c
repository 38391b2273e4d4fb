int 1x;
int a[-3], b[x];
char c
main(a b) int a; { x = = 3; break; continue; 3 = 4; &1; a[1](2);
f(
