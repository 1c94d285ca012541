#pragma once
// Scaled division a * b / c: the product is formed in 64 bits, so it cannot overflow,
// and the quotient is rounded to the nearest integer with exact halves rounded away
// from zero (MulDiv(127, 1, 254) == 1, MulDiv(127, -1, 254) == -1).
// A divisor of 0, or a quotient outside the int range, gives -1 instead of a trap.

int MulDiv(int a, int b, int c);
