// A sprite that changes by itself from frame to frame: it steps through the
// cells of a grid image (looping, ping-pong or once), glides to a target
// position, fades its alpha scale, and tells a listener with an action event
// when a glide, fade or finite frame animation has ended.
#pragma once

#include "sprite/Sprite.h"

namespace lang {
class Component;
}

class AnimateSprite : public Sprite {
public:
    AnimateSprite();
    ~AnimateSprite() override;

    // Sprite's numbers, then cols, rows, first cell, and with eight or more
    // numbers frame delay, ping-pong and a looping step.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    // Draws the current cell into the cell box.
    void paint(lang::Graphics* g) override;
    // Advances frame animation, glide and fade, flushes the dirty rectangle,
    // then reports an ended animation to the listener.
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Not paused (a paused sprite counts its frames), no frame animation,
    // glide or fade to run and no end to report.
    bool isAtRest() override;
    // A plain move makes the new position the glide's target.
    void setLocation(int x, int y) override;
    void setLocationQuiet(int x, int y) override;
    void translate(int dx, int dy) override;
    Sprite* clone() override;
    // Tests the pixel of the current cell.
    bool isOpaqueAt(int x, int y) override;
    // The alpha also becomes the fade's target.
    void setColorScale(int alpha, int red, int green, int blue) override;

    // The image cut into cols x rows cells; the cell size becomes the size.
    virtual void setFrameGrid(lang::Image* image, int cols, int rows);
    virtual bool isAnimating();
    virtual void setPaused(bool paused);
    // Glides to (x, y) over `steps` frames; 0 or less only records the target.
    virtual void moveTo(int x, int y, int steps);
    // Fades the alpha scale to `alpha` over `steps` frames (-1 keeps the count).
    virtual void fadeTo(int alpha, int steps);
    virtual int getTargetAlpha();
    virtual int getTargetX();
    virtual int getTargetY();
    // Where the next glide step puts the sprite.
    virtual int getNextX();
    virtual int getNextY();
    virtual int getMoveSteps();

    // The listener is not counted (it outlives the sprite); message is.
    void setListener(lang::Component* listener, lang::Object* message);
    void setFrameRange(int first, int last);
    void setFrameDelay(int delay, int extraDelay);
    int getFrame();
    void setFrame(int frame);
    void setPingPong(bool pingPong);
    void setAnimation(int step, bool loop);
    void copyTo(AnimateSprite* target);

    // A holder that knows the sprite cannot be seen (a hidden dialog's
    // child) holds its cycle: a sprite whose only motion is a looping or
    // ping-pong cycle inside its range then rests out of the walk. The frames
    // it skips are replayed when it is next updated or released, so it stands
    // on the cell, with the direction, it would have reached had it been
    // updated every frame. The holder releases it before it changes the
    // sprite's cycle fields.
    void holdCycle();
    // Replays the frames skipped before frameNo and has the sprite walked to
    // again; frameNo is the frame whose update is still to come.
    void releaseCycle(int frameNo);

    LANG_CLASS(AnimateSprite, Sprite)

    // Frames left in the current glide and fade; 0 = none.
    int moveSteps { 0 };
    int fadeSteps { 0 };
    // cols x rows; cell i is at column i mod cols, row i / cols.
    int frameCount { 0 };
    int cols { 0 };
    int rows { 0 };
    // Where the glide ends; follows every plain move.
    int targetX { 0 };
    int targetY { 0 };
    int targetAlpha { 128 };
    int frame { 0 };
    // Cells per advance (negative runs backwards); 0 = stopped.
    int step { 0 };
    // Frames between advances; 0 = every frame.
    int frameDelay { 0 };
    int extraDelay { 0 };
    int firstFrame { 0 };
    int lastFrame { 0 };
    lang::Component* listener { nullptr };
    // Counted: the command sent with the end notification (a String).
    lang::Object* message { nullptr };
    bool looping { true };
    bool pingPong { false };
    // A glide, fade or finite frame animation runs and has not been reported.
    bool animating { false };
    bool paused { false };
    // Frames spent paused, subtracted from the frame number.
    int pauseOffset { 0 };

private:
    // The cycle is held; the frames from skippedFrom on have not been
    // updated when cycleSkipping is set.
    bool cycleHeld { false };
    bool cycleSkipping { false };
    int skippedFrom { 0 };
    // The cycle keeps the cell inside firstFrame..lastFrame for ever.
    bool cycleStaysInRange() const;
    // Advances the cell and step by the frame animation of the frames from
    // skippedFrom up to (not including) frameNo, unpaused as they were.
    void replaySkipped(int frameNo);
    // The cell and step one advance takes (cell, step) to.
    void cellAfter(int& cell, int& stride) const;
    // The column and row of the current cell in the grid.
    void currentCell(int* column, int* row) const;
    // One advance of the frame animation over firstFrame..lastFrame.
    void advanceFrame();
    // One glide and fade step; true while either still has steps to go.
    bool stepMotion(int startAlpha);
    // One step of steps (at least 2) from `from` toward `to`: the remaining
    // distance over the remaining steps, truncated toward zero.
    static int nextStep(int from, int to, int steps);
    void notifyEnd();
};
