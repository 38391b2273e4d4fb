; gamma(): used by nobody, so never taken in.
QZGAMMA:
	RET
