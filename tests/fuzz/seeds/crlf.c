int a;
main()
{
	a = 1;
}
int ignored;
