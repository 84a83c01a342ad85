#pragma once
// Calling conventions of the host-facing exports. The interfaces' operations
// use the compiler's default member convention (thiscall on 32-bit Windows),
// which the host's compiler shares.
#if defined(_WIN32)
#define RVX_STDCALL __stdcall
#else
#define RVX_STDCALL
#endif

// An argument that an operation accepts in its place and ignores; any
// pointer-sized value passes through unchanged.
typedef const void* PelmArg;
