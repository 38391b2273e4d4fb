; alpha(): writes "a" and what beta() writes.
QZALPHA:
	LXI H,97
	PUSH H
	CALL QZPUTCHAR
	POP B
	JMP QZBETA
