// Shots of the test's own X display taken in the test process: a part of the
// root window read with XGetImage, and an area-averaging scale of an image
// (what ImageMagick's -scale does), so that a screen test polling for a
// picture pays a few milliseconds a shot instead of two image programs.
#pragma once

#include "TestImage.h"

namespace x_shot
{
// The w x h part of the root window of $DISPLAY from (x, y), or with w and h
// 0 the whole screen; false without a display or when the part lies outside
// the screen.
bool ShootRoot(int x, int y, int w, int h, gl_screen::Image* out);

// The image scaled to w x h, each output pixel the mean of the source area it
// covers (partly covered source pixels weighted by the part covered).
gl_screen::Image ScaleArea(const gl_screen::Image& in, int w, int h);
}  // namespace x_shot
