#pragma once
// Linkage of the companion libraries' C functions. Every library links its
// runtime statically, so the boundary passes only interfaces, plain buffers
// with their sizes, and create/release pairs: nothing one side allocates is
// freed or grown by the other.
#if defined(_WIN32)
#if defined(RVX_BUILDING_COMPANION)
#define RVX_COMPANION_API __declspec(dllexport)
#else
#define RVX_COMPANION_API __declspec(dllimport)
#endif
#else
#define RVX_COMPANION_API __attribute__((visibility("default")))
#endif
