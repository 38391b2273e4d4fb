; beta(): writes "b" and a line end.
QZBETA:
	LXI H,98
	PUSH H
	CALL QZPUTCHAR
	POP B
	LXI H,10
	PUSH H
	CALL QZPUTCHAR
	POP B
	RET
