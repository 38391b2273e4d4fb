/* Declares 57 int locals beside two parameters, then reads one near the end. */
f(a,b)
int a,b;
{
int l1,l2,l3,l4,l5,l6,l7,l8,l9,l10;
int l11,l12,l13,l14,l15,l16,l17,l18,l19,l20;
int l21,l22,l23,l24,l25,l26,l27,l28,l29,l30;
int l31,l32,l33,l34,l35,l36,l37,l38,l39,l40;
int l41,l42,l43,l44,l45,l46,l47,l48,l49,l50;
int l51,l52,l53,l54,l55,l56,l57;
return l56 + a;
}
