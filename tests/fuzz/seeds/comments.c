/* a comment
   over two lines */ int a; /* another */ int /**/b; x/**/y = 1;
main() { a = 1 /* inside */ + 2; }
/* a comment that never ends
