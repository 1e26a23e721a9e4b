// The two halves of the engine's elementary functions, apart for the tests
// that hold one against the other: the double-double reference, which every
// answer must match to the bit, and the quick evaluations, which answer only
// when their error bound proves that they round the same way.
#pragma once

namespace vel::dmath::detail {

double sin_reference(double x);
double cos_reference(double x);
double exp_reference(double x);
double log_reference(double x);
double pow_reference(double x, double y);

// True, with the result in `out`, when the quick evaluation settles the
// correctly rounded value; false when the argument is outside its range or
// the value lies too near a rounding boundary, and the reference must decide.
bool fast_sin(double x, double& out);
bool fast_cos(double x, double& out);
bool fast_exp(double x, double& out);
bool fast_log(double x, double& out);
bool fast_pow(double x, double y, double& out);

}  // namespace vel::dmath::detail
