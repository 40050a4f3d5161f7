// SpinnerSprite: script parameters, the place on the ellipse, the turn and
// its wrap, and the centre's glide to a target after a delay.
#include "sprite/SpinnerSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"
#include "support/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using lang::Image;
using lang::ObjectRef;
using testsupport::flushDirty;

namespace {

// Makes spinners from script numbers and compares their public fields and position with values
// worked out by hand. One flush is one frame: it turns the angle by a step, moves the centre
// towards its target once the delay has run out, and places the image on the ellipse. The frame
// order matters, since the expected values count the flushes made so far.
constexpr double kPi = 3.14159265358979323846;

// The caller owns the new array; the fixture hands it to an ObjectRef at once.
lang::IntArray* numbersOf(std::initializer_list<int> values)
{
    auto* numbers = new lang::IntArray(int(values.size()));
    std::copy(values.begin(), values.end(), numbers->data);
    return numbers;
}

// A spinner with a 10 x 6 image made from a script line.
struct SpinnerFixture {
    ObjectRef<Image> picture { testsupport::solidImage(10, 6, 0xFFFFFFFFu) };
    ObjectRef<SpinnerSprite> spinner { new SpinnerSprite() };

    explicit SpinnerFixture(std::initializer_list<int> numbers)
    {
        ObjectRef<lang::ImageArray> images(new lang::ImageArray());
        images->setLength(1);
        images->items[0] = picture.get();
        ObjectRef<lang::IntArray> line(numbersOf(numbers));
        spinner->setParams(images.get(), line.get());
    }
};

} // namespace

TEST(SpinnerSpriteTest, SetParams)
{
    struct Case {
        const char* what;
        std::initializer_list<int> numbers;
        double radius;
        double angle;
        double speed;
        double angularStep;
    };
    // The fourth number is in degrees and the sixth in thousandths of a radian: 180 becomes pi and
    // 20 becomes 0.02. Numbers left out keep the defaults of radius 10, speed 1 and step 0.05.
    // Before the first update the position is still the script's own point, not one on the
    // ellipse.
    const Case cases[] = {
        { "location only", { 100, 50 }, 10.0, 0.0, 1.0, 0.05 },
        { "orbit", { 100, 50, 40, 90, 2 }, 40.0, kPi / 2, 2.0, 0.05 },
        { "orbit and angular step", { 100, 50, 40, 180, 2, 20 }, 40.0, kPi, 2.0, 0.02 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpinnerFixture fixture(c.numbers);
        SpinnerSprite& spinner = *fixture.spinner;
        EXPECT_EQ(spinner.getX(), 100);
        EXPECT_EQ(spinner.getY(), 50);
        EXPECT_DOUBLE_EQ(spinner.radius, c.radius);
        EXPECT_DOUBLE_EQ(spinner.angle, c.angle);
        EXPECT_DOUBLE_EQ(spinner.speed, c.speed);
        EXPECT_DOUBLE_EQ(spinner.angularStep, c.angularStep);
        EXPECT_TRUE(spinner.clockwise);
    }
    SpinnerFixture orbit({ 100, 50, 40, 90, 2 });
    EXPECT_DOUBLE_EQ(orbit.spinner->centreX, 100.0);
    EXPECT_DOUBLE_EQ(orbit.spinner->targetY, 50.0);
}

TEST(SpinnerSpriteTest, CentredOnTheEllipsePoint)
{
    SpinnerFixture fixture({ 100, 50, 40, 90, 2 });
    SpinnerSprite& spinner = *fixture.spinner;
    for (int frame = 1; frame <= 3; ++frame) {
        flushDirty(spinner, frame);
        // The point is cut to an int before half the image (5 and 3) is taken off, and the ellipse
        // is 0.7 times as high as wide. Frame 1: x is 98.0008, so 98 - 5 = 93; y is 77.97, so 77 -
        // 3 = 74.
        const double angle = kPi / 2 + frame * 0.05;
        EXPECT_NEAR(spinner.angle, angle, 1e-12);
        EXPECT_EQ(spinner.getX(), static_cast<int>(100 + 40 * std::cos(angle)) - 5);
        EXPECT_EQ(spinner.getY(), static_cast<int>(50 + 0.7 * 40 * std::sin(angle)) - 3);
    }
}

TEST(SpinnerSpriteTest, AngleWrapsAroundBothWays)
{
    struct Case {
        bool clockwise;
        double start;
        double expected;
    };
    // Both starts lie within one 0.05 step of the seam: 2 pi - 0.01 + 0.05 passes it by 0.04, and
    // 0.01 - 0.05 falls 0.04 below zero.
    const Case cases[] = {
        { true, 2 * kPi - 0.01, 0.04 },
        { false, 0.01, 2 * kPi - 0.04 },
    };
    for (const Case& c : cases) {
        SpinnerFixture fixture({ 100, 50, 40, 0, 2 });
        fixture.spinner->clockwise = c.clockwise;
        fixture.spinner->angle = c.start;
        flushDirty(*fixture.spinner);
        EXPECT_NEAR(fixture.spinner->angle, c.expected, 1e-9);
    }
}

TEST(SpinnerSpriteTest, TargetReachedInThirtyFrames)
{
    SpinnerFixture fixture({ 0, 0, 20, 0, 1 });
    SpinnerSprite& spinner = *fixture.spinner;
    // The speed comes from the distance, 300 / 30 = 10 a frame, and replaces the script's 1.
    spinner.setTarget(300, 0, 0);
    EXPECT_DOUBLE_EQ(spinner.speed, 10.0);
    for (int frame = 1; frame <= 29; ++frame)
        flushDirty(spinner, frame);
    EXPECT_DOUBLE_EQ(spinner.centreX, 290.0);
    flushDirty(spinner, 30);
    EXPECT_DOUBLE_EQ(spinner.centreX, 300.0);
    // A further frame must not carry the centre past the target.
    flushDirty(spinner, 31);
    EXPECT_DOUBLE_EQ(spinner.centreX, 300.0);
    EXPECT_DOUBLE_EQ(spinner.centreY, 0.0);
}

TEST(SpinnerSpriteTest, GlideStartsWhenTheDelayRunsOut)
{
    SpinnerFixture fixture({ 0, 0, 20, 0, 1 });
    SpinnerSprite& spinner = *fixture.spinner;
    // The update that brings the delay from 1 to 0 also makes the first move, 300 / 30 = 10, so
    // the third flush already shows it.
    spinner.setTarget(0, 300, 3);
    flushDirty(spinner);
    flushDirty(spinner);
    EXPECT_DOUBLE_EQ(spinner.centreY, 0.0);
    EXPECT_EQ(spinner.delay, 1);
    flushDirty(spinner);
    EXPECT_DOUBLE_EQ(spinner.centreY, 10.0);
}

TEST(SpinnerSpriteTest, StandsStillHiddenOrWithoutPixels)
{
    for (bool hide : { true, false }) {
        SpinnerFixture fixture({ 100, 50, 40, 90, 2 });
        if (hide)
            fixture.spinner->setVisible(false);
        else
            fixture.picture->flush();
        flushDirty(*fixture.spinner);
        // Had the frame counted, the angle would be 0.05 larger and x would be 93.
        EXPECT_DOUBLE_EQ(fixture.spinner->angle, kPi / 2);
        EXPECT_EQ(fixture.spinner->getX(), 100);
    }
}
