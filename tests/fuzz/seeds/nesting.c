/* Nests parentheses, minus signs, ifs, blocks and loops many levels deep. */
int x;
main()
{
x = ((((((((((((((((((((((((((((((((((((((((
1))))))))))))))))))))))))))))))))))))))));
x = - - - - - - - - - - - - - - - - - - - - x;
if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) 
if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) if (x) x = 1;
{{{{{{{{{{{{{{{{{{{{}}}}}}}}}}}}}}}}}}}}
while (x) while (x) while (x) while (x) while (x) while (x) while (x) break;
/* Assignment groups from the right, so 1 passes through each x. */
x = x = x = x = 1;
}
