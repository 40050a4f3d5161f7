// Test helpers for the game's dialogs: the result of a dialog's sub-script
// (its children, their name table and its data section) built by hand and
// handed to onChildrenLoaded, small buttons and sprites of solid pixels, and
// mouse events.
#pragma once

#include "lang/Synchronized.h"
#include "platform/Event.h"

#include <initializer_list>
#include <vector>

class AnimateSprite;
class ButtonSprite;
class DataLoader;
class FancyContainer;
class NewFontSprite;
class NumberSprite;
class Sprite;

namespace testdialogs {

// What a nested sprite list would have made for a dialog.
class ChildScript {
public:
    ChildScript();
    ~ChildScript();
    ChildScript(const ChildScript&) = delete;
    ChildScript& operator=(const ChildScript&) = delete;

    // Names the sprite and files it as the next child; takes over the
    // caller's reference and answers the sprite.
    template<typename T>
    T* add(const char* name, T* sprite)
    {
        addSprite(name, sprite);
        return sprite;
    }
    void setData(const std::vector<int>& numbers);
    // Adds every child in order, then calls onChildrenLoaded.
    void loadInto(FancyContainer* container);

    DataLoader* loader;

private:
    void addSprite(const char* name, Sprite* sprite);
    std::vector<Sprite*> m_children;
};

// A visible, normal button of width x height at (x, y): a grid of five cells
// (disabled, normal, hover, selected, selected with hover), all opaque.
ButtonSprite* makeButton(int x, int y, int width, int height);
// A visible animated sprite of cols x rows opaque cells of width x height.
AnimateSprite* makeAnimated(int x, int y, int width, int height, int cols = 1, int rows = 1);
NumberSprite* makeNumber();
NewFontSprite* makeFontSprite();
// A plain visible sprite of one opaque cell.
Sprite* makeSprite(int x, int y, int width, int height);

// A visible dialog covering (x, y, width, height), made by its default
// constructor and script numbers as the data script would.
template<typename T>
T* makeDialog(int x, int y, int width, int height, bool modal = false);
void placeDialog(Sprite* dialog, int x, int y, int width, int height, bool modal);

template<typename T>
T* makeDialog(int x, int y, int width, int height, bool modal)
{
    T* dialog = new T();
    placeDialog(dialog, x, y, width, height, modal);
    return dialog;
}

// A mouse event at canvas point (x, y), with the click count.
lang::ObjectRef<lang::Event> mouseEvent(int id, int x, int y, int clicks = 1);

} // namespace testdialogs
