/* nosuch is called but defined nowhere: the assembler refuses the
   program. */
main()
{
    return nosuch(1);
}
