/* Every two-operand operator, precedence and grouping. */
#include print.h
/* Applies the operators to 100 and 7, then mixes them without parentheses so that a wrong
   precedence or grouping changes the printed number. */
int a, b;

main()
{
    a = 100;
    b = 7;
    say("a+b ", a + b);
    say("a-b ", a - b);
    say("b-a ", b - a);
    say("a*b ", a * b);
    say("a/b ", a / b);
    say("a%b ", a % b);
    say("a|b ", a | b);
    say("a^b ", a ^ b);
    say("a&b ", a & b);
    say("a<<3 ", a << 3);
    say("a>>3 ", a >> 3);
    say("a==b ", a == b);
    say("a==a ", a == a);
    say("a!=b ", a != b);
    say("a!=a ", a != a);
    say("a<b ", a < b);
    say("b<a ", b < a);
    say("a<a ", a < a);
    say("a<=b ", a <= b);
    say("a<=a ", a <= a);
    say("a>b ", a > b);
    say("a>a ", a > a);
    say("a>=b ", a >= b);
    say("b>=a ", b >= a);
    say("a>=a ", a >= a);
    say("a+b*2 ", a + b * 2);
    say("a-b-3 ", a - b - 3);
    say("a/b*b+a%b ", a / b * b + a % b);
    say("a*b/3 ", a * b / 3);
    say("a*b%3 ", a * b % 3);
    /* + binds tighter than <<, so this is 1 << 3, or 8. */
    say("1<<2+1 ", 1 << 2 + 1);
    /* == binds tighter than &, so this is a & 0, or 0; the grouped form below gives 1. */
    say("a&15==4 ", a & 15 == 4);
    say("(a&15)==4 ", (a & 15) == 4);
    /* & goes first, then ^, then |: 3 & 1 is 1, 7 ^ 1 is 6, 100 | 6 is 102. */
    say("a|b^3&1 ", a | b ^ 3 & 1);
    say("a<b==0 ", a < b == 0);
    say("1<2<3 ", 1 < 2 < 3);
    /* Groups from the left: 3 > 2 is 1, and 1 > 1 is 0. */
    say("3>2>1 ", 3 > 2 > 1);
    say("a-(b-3) ", a - (b - 3));
    /* Assigns from the right, so both a and b become 5. */
    say("a=b=5 ", a = b = 5);
    say("a ", a);
    say("b ", b);
    return 0;
}
