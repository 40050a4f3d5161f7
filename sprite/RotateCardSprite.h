// The card on the table: placed by its centre, drawn at any angle from an
// image rendered once per change, flipped over with a horizontal squeeze,
// and sent flying off the right edge of the screen spinning and wobbling.
#pragma once

#include "sprite/CardSprite.h"

class RotateCardSprite : public CardSprite {
public:
    // A flight ends once the card's x passes its width plus this.
    static constexpr int kFlightEndMargin = 900;
    // Degrees the card turns each frame of a flight.
    static constexpr int kFlightSpin = 4;
    // Flip steps: the squeeze runs over 1 to 7, the face shows from step 6
    // on, and step 8 ends the flip.
    static constexpr int kFlipTurnStep = 6;
    static constexpr int kFlipEndStep = 8;

    // Draws the flight's random values.
    RotateCardSprite();
    ~RotateCardSprite() override;

    // Sheet, back strip, blank face, overlay; centre, angle, tag flag.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Not while it flies, flips, fades or waits to be rendered again. Its
    // tick then stands still, which nothing reads: a flight starts it at 0.
    bool isAtRest() override;
    // The bounds and then the rendered card's pixel (under renderLock).
    bool contains(int x, int y) override;
    // Centred on (x, y), the size of the rendered card.
    lang::Rectangle* getBounds() override;
    // Only the alpha counts: the card is drawn with it until the next
    // update moves it back toward the fade target.
    void setColorScale(int alpha, int red, int green, int blue) override;
    void unloadImage() override;
    void reloadImage() override;
    CardSprite* cloneCard(lang::Object* unused) override;
    void setHighlighted(bool highlighted) override;
    void setCard(int row, int column) override;
    void setShadowGeometry(int dx, int dy, int clipTop, int clipBottom) override;

    void startFlyAway();
    void setAngle(int degrees);
    // Renders the card at its angle into the cache, under renderLock.
    void prerender();

    LANG_CLASS(RotateCardSprite, CardSprite)

    // Serialises pre-rendering and the pixel hit test of every rotated card.
    static lang::Object renderLock;

    // The flight: x advance per frame and the vertical wobble.
    double flyDx;
    double wobbleAmplitude;
    double wobbleFrequency;
    double wobblePhase;
    // The face last given to setCard with a non-zero column.
    int faceRow { 0 };
    int faceColumn { 0 };
    int angle { 0 };
    // The game keeps these on the card and sets them directly.
    int backDesign { 0 };
    int kind { 3 };
    bool tagFlag { false };
    int alpha { 128 };
    // Counted: the card rendered at `angle`.
    lang::Image* cache { nullptr };
    bool cacheValid { false };
    bool flipping { false };
    bool flying { false };
    bool imageLoaded { true };
    int tick { -1 };
    int flipStep { 1 };

private:
    // A new transparent image of the card and its shadow, or null when the
    // card has nothing to draw.
    lang::Image* renderFlat();
    // A new image of `picture` turned by `angle` (kept as it is at angle 0);
    // takes over the caller's reference to `picture`.
    lang::Image* rotated(lang::Image* picture);
    void paintFlip(lang::Graphics* g);
};
