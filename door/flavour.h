#pragma once
// The two flavours of the programs, built from one source: dos (the original door
// layer, FOSSIL link, 42-byte score records, one thread) and os2 (the later door
// revision, COM handle link, 54-byte score records, a status thread).

#ifndef BROGH_OS2
#define BROGH_OS2 0
#endif

inline constexpr bool kOs2Build = BROGH_OS2 != 0;
