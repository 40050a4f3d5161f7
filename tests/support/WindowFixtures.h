// Windows for the window tests: a frame and a child component that record the
// events and notifications they receive, over the headless display, with a
// manual clock stamping the messages.
#pragma once

#include "host/Clock.h"
#include "platform/Component.h"
#include "platform/Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testwindows {

// One event as a handler saw it.
struct Seen {
    std::string handler; // "mouseDown", "keyDown", ...
    lang::Component* component;
    int id;
    int x;
    int y;
    int modifiers;
    int key;
    int clickCount;
    int when;
};

class RecordingComponent : public lang::Component {
public:
    explicit RecordingComponent(std::vector<Seen>* log)
        : log(log)
    {
    }

    bool mouseDown(lang::Event* event, int, int) override { return record("mouseDown", event); }
    bool mouseUp(lang::Event* event, int, int) override { return record("mouseUp", event); }
    bool mouseMove(lang::Event* event, int, int) override { return record("mouseMove", event); }
    bool mouseDrag(lang::Event* event, int, int) override { return record("mouseDrag", event); }
    bool keyDown(lang::Event* event, int) override { return record("keyDown", event) && takesKeys; }
    bool keyUp(lang::Event* event, int) override { return record("keyUp", event); }
    void validate() override { ++validations; }
    void update(lang::Graphics* g) override
    {
        ++paints;
        if (paintsItself)
            Component::update(g);
    }

    std::vector<Seen>* log;
    bool takesKeys { false };
    bool paintsItself { true };
    int validations { 0 };
    int paints { 0 };

private:
    bool record(const char* handler, lang::Event* event);
};

class RecordingFrame : public lang::Frame {
public:
    explicit RecordingFrame(std::vector<Seen>* log)
        : log(log)
    {
        clientWidth = 800;
        clientHeight = 600;
    }

    void quit() override { ++quits; }
    void windowDestroyed() override { ++destroyed; }
    void windowClosing() override { ++closing; }
    void windowActivated(bool active) override { activations.push_back(active); }
    bool keyDown(lang::Event* event, int) override { return record("keyDown", event); }
    bool mouseDown(lang::Event* event, int, int) override { return record("mouseDown", event); }
    bool mouseMove(lang::Event* event, int, int) override { return record("mouseMove", event); }

    std::vector<Seen>* log;
    int quits { 0 };
    int destroyed { 0 };
    int closing { 0 };
    std::vector<bool> activations;

private:
    bool record(const char* handler, lang::Event* event);
};

// A shown 800 x 600 frame with a shown child at (100, 50), 400 x 300.
class WindowTest : public ::testing::Test {
protected:
    static constexpr int kChildX = 100;
    static constexpr int kChildY = 50;

    void SetUp() override;
    void TearDown() override;

    // Handles everything queued, as the window thread's loop would.
    static void pump();
    // The events of one handler kind (all when null).
    std::vector<Seen> seen(const char* handler = nullptr) const;
    // The presented pixel at (x, y) of the frame's picture.
    uint32_t presentedPixel(int x, int y);

    host::ManualClock clock { 100000 };
    std::vector<Seen> log;
    RecordingFrame* frame { nullptr };
    RecordingComponent* child { nullptr };
};

} // namespace testwindows
