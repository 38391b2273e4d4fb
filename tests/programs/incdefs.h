/* Included by include.c. */
#define LIMIT 12
#define TWICE LIMIT+LIMIT
int counter;

tally(n)
int n;
{
    counter = counter + n;
}
