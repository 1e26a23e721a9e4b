// The engine's own elementary functions. The C libraries of the targets we
// ship on disagree in the last bit for some inputs, and a last-bit difference
// ahead of a truncation changes a pixel; these are written in plain IEEE
// double arithmetic (no calls into the C library's maths), so the same source
// gives the same bits everywhere. Each works in double-double precision and
// rounds once at the end, so results are the correctly rounded ones in all
// but vanishingly rare cases; special values (zeros, infinities, NaN, the
// exact cases of pow) follow C.
#pragma once

namespace vel::dmath {

double sin(double x);
double cos(double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

}  // namespace vel::dmath
