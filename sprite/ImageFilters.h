// Two filters that change an image's pixels in place: a grey tint with
// per-channel offsets and percentages, and a left-right mirror.
#pragma once

namespace lang {
class Image;
class Rectangle;
}

// Each pixel of `area` becomes its grey (the mean of the channels) plus the
// channel's offset, times the channel's percentage, held to 0..255; alpha is
// kept. The area is cut to the image. Answers true.
bool tintImage(lang::Image* img, const lang::Rectangle& area, int addBlue, int addGreen, int addRed, int pctBlue,
    int pctGreen, int pctRed);

// Reverses every row of `area` (null: the whole image; cut to the image)
// left to right. False without an image or pixels.
bool mirrorImage(lang::Image* img, const lang::Rectangle* area);
