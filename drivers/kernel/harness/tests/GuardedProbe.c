/* The probes as a driver's guarded unit calls them: built by clang, whose
   __try catches the exception a failed probe raises. */

typedef unsigned long long SizeT;

void ProbeForRead(const volatile void* address, SizeT length, unsigned long alignment);
void ProbeForWrite(volatile void* address, SizeT length, unsigned long alignment);

/* 0 when the probe passes, else the exception's code. The code is taken
   in the filter: the handler's own view of it is not kept by every
   unwinder. */
long GuardedProbe(void* address, SizeT length, unsigned long alignment, int write) {
    volatile long code = 0;
    __try {
        if (write)
            ProbeForWrite(address, length, alignment);
        else
            ProbeForRead(address, length, alignment);
    } __except (code = _exception_code(), 1) {
        return code;
    }
    return 0;
}
