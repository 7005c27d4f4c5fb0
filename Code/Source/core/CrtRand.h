// The C runtime's rand/srand sequence of the Windows runtime, the same on
// every platform: state = state * 214013 + 2531011, result bits 16..30. Code
// that draws from the C runtime's generator uses these. As in that runtime,
// each thread has its own state, which starts at 1.
#pragma once

inline constexpr int CRT_RAND_MAX = 32767;

// The next value, 0 .. CRT_RAND_MAX.
int CrtRand();
// Sets the state of the calling thread's sequence.
void CrtSrand(unsigned seed);
