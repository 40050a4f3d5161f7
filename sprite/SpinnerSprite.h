// A sprite circling on an ellipse around a centre; the centre can glide to
// a new place while it circles.
#pragma once

#include "sprite/Sprite.h"

class SpinnerSprite : public Sprite {
public:
    // The ellipse is flatter than a circle by this factor vertically.
    static constexpr double kVerticalRadiusFactor = 0.7;
    // setTarget paces the centre to arrive in about this many frames.
    static constexpr int kArrivalFrames = 30;

    SpinnerSprite();
    ~SpinnerSprite() override;

    // Sprite's; with five or more numbers the orbit (centre, radius, start
    // angle in degrees, speed), and a sixth the angular step in milliradians.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Only while hidden or without pixels: a shown spinner turns every frame.
    bool isAtRest() override;

    // Centre and target (cx, cy), clockwise, no delay; angle in radians.
    void setOrbit(double cx, double cy, double radius, double angle, double speed);
    // The centre glides to (x, y) after `delay` frames.
    void setTarget(double x, double y, int delay);

    LANG_CLASS(SpinnerSprite, Sprite)

    double centreX { 0 };
    double centreY { 0 };
    double targetX { 0 };
    double targetY { 0 };
    double radius { 10.0 };
    // Radians.
    double angle { 0.0 };
    // Pixels per frame of the centre's glide.
    double speed { 1.0 };
    // Radians per frame.
    double angularStep { 0.05 };
    // Frames before the glide starts.
    int delay { 0 };
    bool clockwise { true };
};
