// A picture as the screen tests compare it: 8-bit RGB, top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace gl_screen
{
struct Image
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
};
}  // namespace gl_screen
