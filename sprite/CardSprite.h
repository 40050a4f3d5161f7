// One playing card out of a card sheet (ranks in columns, suits in 4 rows):
// card backs from an optional back strip, a blank face under the picture, an
// overlay over it, lightened copies of every picture for the highlight, and
// a drop shadow beside it.
#pragma once

#include "sprite/AnimateSprite.h"

class CardSprite : public AnimateSprite {
public:
    // A sheet without a back strip holds the back in column 0 and the ranks
    // in columns 1 to 13; with a strip it holds the ranks only.
    static constexpr int kSheetColumnsWithBack = 14;
    static constexpr int kSheetColumnsWithoutBack = 13;
    static constexpr int kSheetRows = 4;

    CardSprite();
    ~CardSprite() override;

    // Exactly AnimateSprite's; the first image is the card sheet.
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override;
    void paint(lang::Graphics* g) override;
    // The card size becomes a 14th of the sheet's width and a quarter of its
    // height; the lightened sheet and the shadow are dropped.
    void setImage(lang::Image* sheet) override;

    // A new card (one reference for the caller) sharing the pictures.
    virtual CardSprite* cloneCard(lang::Object* unused);
    virtual void setHighlighted(bool highlighted);
    // Column 0 is face down, showing back design `row`.
    virtual void setCard(int row, int column);
    virtual void getShadowOffset(int* dx, int* dy);
    // The shadow offset (the sprite grows by it) and the rows cut off the
    // drawn shadow's top and bottom.
    virtual void setShadowGeometry(int dx, int dy, int clipTop, int clipBottom);

    // Call after setImage: with a strip, a sheet of 13 columns unless
    // fourteenColumns says it has 14.
    void setBackStrip(lang::Image* strip, bool fourteenColumns);
    void setFaceImage(lang::Image* face);
    void setSashImage(lang::Image* sash);
    // The shadow of the face (or of the sheet's top-left card): black at a
    // quarter of the picture's alpha, or an opaque checkerboard when stippled.
    void buildShadow(bool stipple);
    // Draws the card with its top-left corner at g's origin; false when
    // there was nothing to draw.
    bool paintCard(lang::Graphics* g);

    // A new transparent image with every colour channel lightened to
    // (c + 112) / 2; null for a missing image or one without pixels.
    static lang::Image* makeHighlightImage(lang::Image* source);

    LANG_CLASS(CardSprite, AnimateSprite)

    int cardWidth { 0 };
    int cardHeight { 0 };
    // The suit of a face-up card; the back design of a face-down one.
    int row { 0 };
    // 0 face down; otherwise the rank column.
    int column { 0 };
    bool highlighted { false };
    // Every image below is a counted reference; the sheet is the sprite's image.
    lang::Image* sheetLight { nullptr };
    lang::Image* shadow { nullptr };
    int shadowDx { 0 };
    int shadowDy { 0 };
    lang::Image* backStrip { nullptr };
    lang::Image* backStripLight { nullptr };
    lang::Image* face { nullptr };
    lang::Image* faceLight { nullptr };
    lang::Image* sash { nullptr };
    lang::Image* sashLight { nullptr };
    int shadowClipTop { 0 };
    int shadowClipBottom { 0 };

protected:
    // Builds the lightened sheet and a lightened copy of each overlay, face
    // and back strip present, replacing earlier ones.
    void buildHighlightImages();
    // The part of cloneCard both card kinds share: the card size and the
    // sheet's lightened copy, shadow, back strips and faces.
    void copyPicturesTo(CardSprite* copy);
    // Stores `value` in a counted image field: one reference taken, the
    // previous one released.
    static void replaceImage(lang::Image*& field, lang::Image* value);
};
