// Colour-model conversions shared by the mask's hue range, the colour
// adjustments and the scripting API.
#pragma once

#include <cstdint>

namespace vel {

// For channels 0..255, h is in degrees, or -1 for a grey, and s and v lie in 0..1.
void RgbToHsv(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v);
void HsvToRgb(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b);
void RgbToHsl(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l);
void HslToRgb(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b);
// Components are on a scale of 100: white has a y of about 100.
void RgbToXyz(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z);
void XyzToLab(double x, double y, double z, double& l, double& a, double& bb);
void LabToXyz(double l, double a, double bb, double& x, double& y, double& z);
// Colours outside the RGB range are clamped to 0..255.
void XyzToRgb(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b);
void LabToRgb(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b);
// Takes complements (1 - channel, in 0..1); black, 1 1 1, gives k = 1 and zero inks, avoiding a
// division by zero.
void RgbToCmyk(double c1, double m1, double y1, double& c, double& m, double& y, double& k);
void CmykToRgb(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace vel
