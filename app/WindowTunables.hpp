#pragma once
// What the launcher asks of the C library for the window program, unless the user set tunables of
// their own. A frame's pictures and the renderer's surfaces are megabytes each (12 MiB for a tablet
// window at scale 2), and every fresh one faults its pages in one by one, which on a virtual machine
// cost more than drawing into them: on huge pages the kernel brings in 2 MiB at a time. The window
// program takes the request out of its environment as it starts, so that the processes it starts
// (pages, players, the desktop's helpers) start as the user's environment has them.

inline constexpr const char* TunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* WindowMallocTunables = "glibc.malloc.hugetlb=1";
