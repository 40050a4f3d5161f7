// What holds a list of sprites and leaves the ones at rest out of its walk
// over them: a container for its children, a canvas for its display list.
// A sprite tells its owner when it has work for its next update again.
#pragma once

class Sprite;

class SpriteOwner {
public:
    // The member has work for its next update: the walk visits it again.
    virtual void wakeMember(Sprite* member) = 0;
    // The sprite whose own owner must hear of it in turn (a container that
    // is itself a child), or null.
    virtual Sprite* ownerSprite() = 0;

protected:
    SpriteOwner() = default;
    ~SpriteOwner() = default;
};
