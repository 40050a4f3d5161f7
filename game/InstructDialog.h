// The instructions: a stack of pages named "pg1", "pg2", ... turned with a
// next and a back button, cross-fading from page to page.
#pragma once

#include "sprite/DialogSprite.h"

class InstructDialog : public DialogSprite {
public:
    // Frames a page takes to fade in or out.
    static constexpr int kPageFadeFrames = 10;

    InstructDialog();
    ~InstructDialog() override;

    void onChildrenLoaded(DataLoader* loader) override;
    // The base result, after turning the page for "bInstructionsNext" and
    // "bInstructionsBack".
    int mouseDown(lang::Event* e) override;

    // Back to page 1 (opaque), every other page transparent; counts the pages
    // and sets the two buttons.
    void setupPages();

    LANG_CLASS(InstructDialog, DialogSprite)

    // 1-based.
    int currentPage { 1 };
    int pageCount { 0 };

private:
    Sprite* page(int number);
    // Fades `from` out and page `to` in; false when page `to` does not exist.
    bool turnTo(int to);
};
