/* Calls a BDOS function that the CP/M machine does not serve: the run ends
   with a message that names it. */
main()
{
#asm
        MVI C,99
        CALL 5
#endasm
}
