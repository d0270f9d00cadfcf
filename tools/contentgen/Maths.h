// Sine, cosine, arc tangent, arc sine, power and hypotenuse for the content
// generator, in plain double arithmetic (sums, products, quotients, square
// roots and exact scalings only). The C libraries' versions may differ in the
// last bits between systems, and those bits reach the pack's files (model
// vertices, pixels on a rounding edge); these give the same bits everywhere.
#pragma once

double Sine(double x);
double Cosine(double x);
double ArcTan2(double y, double x);
double ArcSine(double x);
// x to the power y for x >= 0 (0 for x = 0 and y > 0; 1 for y = 0).
double Power(double x, double y);
double Hypot(double x, double y);
