// Xlib stays in this file: its macros (Status, None, Bool) clash with the
// engine's names.
#include "XShot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace x_shot
{
namespace
{
// Bit position of the lowest set bit of a channel mask, and the channel's
// value in 0..255 from a pixel.
int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
        mask >>= 1, ++shift;
    return shift;
}
uint8_t Channel(unsigned long pixel, unsigned long mask, int shift)
{
    const unsigned long max = mask >> shift;
    return max ? uint8_t(((pixel & mask) >> shift) * 255 / max) : 0;
}
}  // namespace

// The w x h part of the root window of $DISPLAY from (x, y), or with w and h
// 0 the whole screen; false without a display or when the part lies outside
// the screen.
bool ShootRoot(int x, int y, int w, int h, gl_screen::Image* out)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    const bool bKnown = XGetWindowAttributes(display, root, &attributes);
    if (w == 0 && h == 0)
        w = attributes.width, h = attributes.height;
    if (bKnown && x >= 0 && y >= 0 && w > 0 && h > 0 &&
        x + w <= attributes.width && y + h <= attributes.height)
        image = XGetImage(display, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (image)
    {
        const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask), bs = MaskShift(image->blue_mask);
        out->width = w, out->height = h;
        out->rgb.resize(size_t(w) * size_t(h) * 3);
        uint8_t* p = out->rgb.data();
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col, p += 3)
            {
                const unsigned long pixel = XGetPixel(image, col, row);
                p[0] = Channel(pixel, image->red_mask, rs);
                p[1] = Channel(pixel, image->green_mask, gs);
                p[2] = Channel(pixel, image->blue_mask, bs);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

// The image scaled to w x h, each output pixel the mean of the source area it
// covers (partly covered source pixels weighted by the part covered).
gl_screen::Image ScaleArea(const gl_screen::Image& in, int w, int h)
{
    gl_screen::Image out;
    out.width = w, out.height = h;
    out.rgb.resize(size_t(w) * size_t(h) * 3);
    // The weights of the source columns (rows) in each output column (row).
    struct Span
    {
        int first;
        std::vector<double> weights;
    };
    auto spans = [](int from, int to) {
        std::vector<Span> result(static_cast<size_t>(to));
        const double step = double(from) / double(to);
        for (int o = 0; o < to; ++o)
        {
            const double a = o * step, b = (o + 1) * step;
            Span& s = result[size_t(o)];
            s.first = int(a);
            for (int i = s.first; i < from && i < b; ++i)
                s.weights.push_back((std::min(b, double(i + 1)) - std::max(a, double(i))) / step);
        }
        return result;
    };
    const std::vector<Span> columns = spans(in.width, w), rows = spans(in.height, h);
    for (int oy = 0; oy < h; ++oy)
        for (int ox = 0; ox < w; ++ox)
        {
            double sum[3] = {0, 0, 0};
            const Span& r = rows[size_t(oy)];
            const Span& c = columns[size_t(ox)];
            for (size_t j = 0; j < r.weights.size(); ++j)
                for (size_t i = 0; i < c.weights.size(); ++i)
                {
                    const double weight = r.weights[j] * c.weights[i];
                    const uint8_t* p =
                        &in.rgb[(size_t(r.first + int(j)) * size_t(in.width) + size_t(c.first + int(i))) * 3];
                    for (int k = 0; k < 3; ++k)
                        sum[k] += weight * p[k];
                }
            uint8_t* q = &out.rgb[(size_t(oy) * size_t(w) + size_t(ox)) * 3];
            for (int k = 0; k < 3; ++k)
                q[k] = uint8_t(std::min(255.0, sum[k] + 0.5));
        }
    return out;
}
}  // namespace x_shot
