#asm
	ORG 100H
; a comment /* not a comment */
#endasm
main()
{
#asm
	NOP
   #endasm trailing words
	return 0;
}
#asm
	DB 1
