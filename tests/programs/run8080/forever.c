/* Never ends: the run stops at the instruction limit. */
main()
{
    while (1)
        ;
}
