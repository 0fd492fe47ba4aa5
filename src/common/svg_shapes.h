// The SVG reader's geometry: path data and basic shapes as cubic Bézier
// sub-paths, shape assembly, gradient definitions and their resolution.
#pragma once

#include "common/svg_parser.h"

namespace nano___ {

void nsvg__resetPath(NSVGparser* p);
void nsvg__moveTo(NSVGparser* p, float x, float y);
void nsvg__lineTo(NSVGparser* p, float x, float y);
void nsvg__cubicBezTo(NSVGparser* p, float cpx1, float cpy1, float cpx2, float cpy2, float x, float y);
void nsvg__addPath(NSVGparser* p, char closed);
void nsvg__addShape(NSVGparser* p);

void nsvg__parsePath(NSVGparser* p, const char** attr);
void nsvg__parseRect(NSVGparser* p, const char** attr);
void nsvg__parseCircle(NSVGparser* p, const char** attr);
void nsvg__parseEllipse(NSVGparser* p, const char** attr);
void nsvg__parseLine(NSVGparser* p, const char** attr);
void nsvg__parsePoly(NSVGparser* p, const char** attr, int closed);

void nsvg__parseGradient(NSVGparser* p, const char** attr, signed char type);
void nsvg__parseGradientStop(NSVGparser* p, const char** attr);
NSVGpaintGradient* nsvg__createGradient(NSVGparser* p, const char* id, const float* localBounds, const float* xform,
                                        signed char* paintType);
// Resolves the gradient references of every shape, fill first.
void nsvg__createGradients(NSVGparser* p);
void nsvg__deleteGradientDefs(NSVGgradientDef* grad);

void nsvg__curveBounds(float* bounds, const float* curve);
void nsvg__getLocalBounds(float* bounds, const NSVGshape* shape, const float* xform);
// A near-singular matrix gives the identity; t is never changed.
void nsvg__xformInverse(float* inv, const float* t);

} // namespace nano___
