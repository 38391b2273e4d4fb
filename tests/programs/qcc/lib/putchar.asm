; A second putchar: the run-time library defines putchar already, so this
; one is never taken in (if it were, the assembler would refuse the label).
QZPUTCHAR:
	RET
