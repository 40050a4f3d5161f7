// InstructDialog: counting the pages, and the cross-fade from one to the next.
#include "game/InstructDialog.h"

#include "game/DialogChildren.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"

namespace {

// Shows a stack of pages one at a time by changing their alpha. Loading the children runs
// setupPages, which counts the pages and resets the buttons; after that mouseDown turns pages
// through turnTo. currentPage and pageCount link the two: they decide which page comes next and
// which button is enabled.
constexpr int kOpaque = 128;
constexpr int kTransparent = 0;
constexpr const char* kNextButton = "bInstructionsNext";
constexpr const char* kBackButton = "bInstructionsBack";

} // namespace

InstructDialog::InstructDialog() = default;

InstructDialog::~InstructDialog() = default;

void InstructDialog::onChildrenLoaded(DataLoader* loader)
{
    DialogSprite::onChildrenLoaded(loader);
    setupPages();
}

Sprite* InstructDialog::page(int number)
{
    return getChild(lang::String("pg") + number);
}

void InstructDialog::setupPages()
{
    currentPage = 1;
    pageCount = 0;
    // Counting stops at the first missing number: with pg1, pg2 and pg4 the count is 2, and pg4 is
    // left as it was.
    for (int i = 1;; ++i) {
        Sprite* pg = page(i);
        if (!pg)
            break;
        // Every page stays a visible sprite; only its alpha hides it.
        pg->setColorScale(i == 1 ? kOpaque : kTransparent, kOpaque, kOpaque, kOpaque);
        pageCount = i;
    }
    dialogchildren::setButtonState(getChild(kBackButton), ButtonSprite::kDisabled);
    // With one page or none this disables the next button as well.
    dialogchildren::enableButton(getChild(kNextButton), currentPage < pageCount);
}

bool InstructDialog::turnTo(int to)
{
    // Looked up before anything changes, so a turn past either end leaves the current page
    // showing.
    Sprite* incoming = page(to);
    if (!incoming)
        return false;
    Sprite* outgoing = page(currentPage);
    currentPage = to;
    // Alpha goes to 0 before the sprite is made visible, so the page cannot flash up. Only an
    // AnimateSprite is then faded in.
    incoming->setColorScale(kTransparent, kOpaque, kOpaque, kOpaque);
    if (AnimateSprite* fading = dialogchildren::asAnimated(incoming))
        fading->fadeTo(kOpaque, kPageFadeFrames);
    incoming->setVisible(true);
    if (AnimateSprite* fading = dialogchildren::asAnimated(outgoing))
        fading->fadeTo(kTransparent, kPageFadeFrames);
    return true;
}

int InstructDialog::mouseDown(lang::Event* e)
{
    const int result = DialogSprite::mouseDown(e);
    if (result != kButtonClicked)
        return result;
    if (clickedName.equals(kNextButton)) {
        if (turnTo(currentPage + 1))
            dialogchildren::enableButton(getChild(kBackButton), true);
        // turnTo has already moved currentPage: going from 2 to 3 of 3 pages tests 3 < 3 and
        // disables the button.
        dialogchildren::enableButton(getChild(kNextButton), currentPage < pageCount);
    } else if (clickedName.equals(kBackButton)) {
        if (turnTo(currentPage - 1))
            dialogchildren::enableButton(getChild(kNextButton), true);
        dialogchildren::enableButton(getChild(kBackButton), currentPage > 1);
    }
    // The canvas still receives the button's name as a command.
    return result;
}
