// Reads a data script into tables: images by key, sound clips, numbers, texts,
// and the sprites in script order with their name table. Sprites are made by
// class name through the class registry; a container may name a sub-script
// whose sprites become its children. Images may also come from image packs,
// and an image name beginning with "@" lets a settings value pick the file.
#pragma once

#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/Object.h"
#include "lang/ObjectArray.h"
#include "lang/String.h"
#include "lang/StringArray.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lang {
class AudioClip;
class Exception;
class Image;
class ImageArray;
class InputStream;
class Vector;
}

class DecodeAhead;
class FancyContainer;
class GameCanvas2;
class Sprite;
class User;

class DataLoader : public lang::Object {
public:
    // A "<data>" section keeps at most this many numbers.
    static constexpr int kMaxDataNumbers = 500;
    // The image-pack header's bounds.
    static constexpr int32_t kMaxPackTotal = 10000000;
    static constexpr int kPackHeaderSize = 8;
    // Every payload byte of a pack is XORed with this; the pack writer in
    // tools/archive uses the same value.
    static constexpr uint8_t kPackScramble = 0xA7;
    // Sub-scripts nest at most this deep, and a sub-script that one of the
    // loads around it is reading already is not read again, so a script that
    // names itself cannot recurse without end; the container stays empty.
    static constexpr int kMaxNesting = 8;
    // All the sub-script loads of one whole load (and of its counting pass)
    // together: a script that names many sub-scripts, each naming many more,
    // stops here instead of fanning out without end.
    static constexpr int kMaxNestedLoads = 256;
    // Decoded pixels of all the pictures of one whole load together, sub-
    // scripts and image packs included (the game's own data needs about a
    // tenth of this). A picture past the budget is kept without pixels, as
    // one that does not decode, so a few small files that decode to huge
    // pictures cannot take the memory.
    static constexpr int64_t kMaxDataSetPixels = 64LL * 1024 * 1024;

    // Holds references to canvas and user (either may be null).
    DataLoader(const lang::String& dataDir, GameCanvas2* canvas, User* user);
    ~DataLoader() override;

    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    LANG_CLASS(DataLoader, Object)

    // The number of items load will count as progress; an unreadable script
    // shows its error and answers the count reached.
    int countEntries(const lang::String& script);
    // Parses the script into the tables; false after an error box.
    bool load(const lang::String& script);
    // Pixels the pictures of the current whole load have taken so far.
    int64_t decodedPixels();
    // For tests: a smaller budget for the loads this loader starts.
    void setPixelBudget(int64_t pixels) { m_pixelBudget = pixels; }

    // The default factory for one sprite line; a new sprite or null. The
    // last argument is not used (it matches the canvas's hook).
    Sprite* createSprite(const lang::String& spec, lang::IntArray* numbers, lang::ImageArray* images,
        DataLoader* loader);

    // A new image, possibly without pixels.
    lang::Image* loadImage(const lang::String& name);
    void putImage(const lang::String& key, const lang::String& fileName);
    // Reads the pack file of dataDir into images; throws "Error Opening " +
    // the path when the file cannot be opened.
    void loadImagePack(const lang::String& fileName);
    // Reads one pack from a stream (the file's bytes) into images.
    void readImagePack(lang::InputStream& in);
    // A new clip; failures to load are not reported.
    lang::AudioClip* loadSound(const lang::String& name, bool asSample);

    // For callers outside the loader: "@key" becomes the settings string
    // value named key ("+key" by default), or "+key" when no file of that
    // name exists in the game folder (a name that leaves the folder counts as
    // missing). Other names come back unchanged.
    static lang::String resolveResourceName(User* settings, const lang::String& name);
    // A new image of the resolved name.
    static lang::Image* loadImageByName(User* settings, const lang::String& name);

    // Counted, may be null.
    GameCanvas2* canvas;
    User* user;
    lang::String dataDir;
    // The loader holds one reference to each clip and string until it is
    // destroyed; whoever takes them over adds its own.
    lang::ObjectArray sounds;
    lang::StringArray strings;
    lang::IntArray data;
    // Made anew by each load; counted.
    lang::Vector* sprites { nullptr };
    lang::Hashtable* names { nullptr };
    lang::Hashtable images;

private:
    class Script;

    int m_depth { 0 };
    // The loader whose sub-script this one reads (it outlives this one).
    DataLoader* m_parent { nullptr };
    // The script this loader is reading, as scriptKey spells it.
    lang::String m_script;
    // Sub-script loads made so far under the outermost loader.
    int m_nestedLoads { 0 };
    // Pixels decoded so far under the outermost loader.
    int64_t m_decodedPixels { 0 };
    int64_t m_pixelBudget { kMaxDataSetPixels };
    // The image, or an empty one in its place once the load's pixel budget
    // is spent; the image's reference passes to the result.
    lang::Image* withinPixelBudget(lang::Image* image);
    // The outermost loader's: the archive pictures its counting pass found,
    // in the order the load will ask for them, and their decoding ahead on
    // worker threads while the load that follows runs.
    std::vector<std::string> m_aheadNames;
    std::unique_ptr<DecodeAhead> m_decodeAhead;
    // The image keys the counting pass has met in this script, so that it
    // names a sprite line's picture only where the load would decode it.
    std::set<std::string> m_countedKeys;

    void parse(Script& script);
    // Each section reader answers whether the top level has a token left.
    bool readImages(Script& script);
    bool readSounds(Script& script);
    bool readData(Script& script);
    bool readStrings(Script& script);
    bool readSprites(Script& script);
    lang::Image* imageForKey(const lang::String& key);
    // The counting pass's notes of what the load will decode.
    void noteImageLine(const lang::String& key, const lang::String& fileName);
    void noteSpriteKey(const lang::String& key);
    // Makes and files the sprite of one line.
    void addSpriteOfLine(const lang::String& name, const lang::String& spec, lang::ImageArray* lineImages,
        lang::IntArray* numbers);
    void loadChildren(FancyContainer* container, const lang::String& subScript);
    int countChildren(const lang::String& spec);
    void advanceProgress();
    // A loader for a container's sub-script, one level deeper; null when
    // that would nest too deep or read a script that is being read.
    DataLoader* nestedLoader(const lang::String& subScript);

    // The file of dataDir a name from the data names, resolved inside that
    // folder; empty when the name would leave it (such a file opens nothing).
    lang::String dataPath(const lang::String& fileName) const;
    // One spelling of a script name, so that "./s.txt", "s.txt" and
    // "a/../s.txt" count as the same script.
    lang::String scriptKey(const lang::String& script) const;
    DataLoader* outermost();
    static void showError(lang::Exception* e);
    static void releaseItems(lang::ObjectArray& table);
};
