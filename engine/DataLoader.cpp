// DataLoader: the data-script sections, sprite lines and sub-scripts, the
// counting pass, image packs and the "@" image-name override.
#include "engine/DataLoader.h"

#include "engine/DecodeAhead.h"
#include "engine/GameCanvas2.h"
#include "engine/User.h"
#include "host/Display.h"
#include "host/Files.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/Class.h"
#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/ImageArray.h"
#include "lang/StreamTokenizer.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/AudioClip.h"
#include "platform/Image.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/LoaderLink.h"
#include "sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using lang::Exception;
using lang::Image;
using lang::ObjectRef;
using lang::String;

namespace {

constexpr const char* kErrorTitle = "Error";
constexpr int kShortestSoundName = 3;
constexpr int kPackChunkBytes = 64 * 1024;

// A script number as a 32-bit value: the fraction dropped, then the low 32
// bits kept, so that colours such as 0xFF804020 survive.
int scriptInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<int>(static_cast<uint32_t>(wrapped));
}

bool isMusicModule(const String& name)
{
    return name.endsWith(".s3m") || name.endsWith(".mod") || name.endsWith(".xm");
}

bool isImagePack(const String& key)
{
    return key.endsWith(".bin");
}

lang::Hashtable* namesOfLoader(DataLoader* loader)
{
    return loader->names;
}

// The containers' name lookups go through the sprite layer's link; it is
// installed before the first loader exists.
void installNamesAccessor()
{
    static const bool installed = (LoaderLink::setNamesAccessor(&namesOfLoader), true);
    (void)installed;
}

// Reads exact counts of bytes from a pack stream; every read answers whether
// all the bytes arrived.
class PackReader {
public:
    explicit PackReader(lang::InputStream& in)
        : m_in(in)
    {
    }

    bool readBytes(unsigned char* out, int count)
    {
        int done = 0;
        while (done < count) {
            int got = m_in.read(out, done, count - done);
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

    bool readInt(int32_t& value)
    {
        unsigned char bytes[4];
        if (!readBytes(bytes, 4))
            return false;
        value = static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
            | uint32_t(bytes[3]));
        return true;
    }

    // Up to `count` bytes appended to out, in chunks, so that a length that
    // promises more than the stream holds never allocates it all at once.
    void readUpTo(std::vector<unsigned char>& out, int count)
    {
        while (static_cast<int>(out.size()) < count) {
            size_t had = out.size();
            int want = std::min(kPackChunkBytes, count - static_cast<int>(had));
            out.resize(had + static_cast<size_t>(want));
            int got = m_in.read(out.data(), static_cast<int>(had), want);
            if (got <= 0) {
                out.resize(had);
                return;
            }
            out.resize(had + static_cast<size_t>(got));
        }
    }

private:
    lang::InputStream& m_in;
};

} // namespace

// One script being read: its tokenizer with the data scripts' settings, the
// tokens taken as text, and one token of look-ahead. A pass either loads or
// only counts.
class DataLoader::Script {
public:
    enum class Kind { End, Word, Number };

    struct Token {
        Kind kind { Kind::End };
        String text;
        double number { 0 };

        bool isEnd() const { return kind == Kind::End; }
        bool isNumber() const { return kind == Kind::Number; }
        bool startsSection() const { return kind != Kind::End && text.startsWith("<"); }
    };

    Script(lang::InputStream* in, bool counting)
        : counting(counting)
        , m_tokens(in)
    {
        m_tokens.eolIsSignificant(false);
        m_tokens.commentChar(';');
        m_tokens.quoteChar('"');
        m_tokens.parseNumbers();
        m_tokens.wordChars('<', '<');
        m_tokens.wordChars('>', '>');
    }

    Token next()
    {
        if (m_pushedBack) {
            m_pushedBack = false;
            return m_last;
        }
        Token token;
        switch (m_tokens.nextToken()) {
        case lang::StreamTokenizer::TT_EOF:
            break;
        case lang::StreamTokenizer::TT_NUMBER:
            token.kind = Kind::Number;
            token.number = m_tokens.nval;
            token.text = String(m_tokens.nval);
            break;
        case lang::StreamTokenizer::TT_WORD:
            token.kind = Kind::Word;
            token.text = m_tokens.sval;
            break;
        default:
            token.kind = Kind::Word;
            token.text = String(static_cast<char>(m_tokens.ttype), 0);
            break;
        }
        m_last = token;
        return token;
    }

    // The next call of next answers the last token again.
    void pushBack() { m_pushedBack = true; }

    // Whether the token ends the current section: the end of the script, or
    // the next section's header, which is pushed back for the top level.
    bool endsSection(const Token& token)
    {
        if (token.startsSection())
            pushBack();
        return token.isEnd() || token.startsSection();
    }

    const bool counting;
    int count { 0 };

private:
    lang::StreamTokenizer m_tokens;
    Token m_last;
    bool m_pushedBack { false };
};

DataLoader::DataLoader(const String& dir, GameCanvas2* canvasToFill, User* settings)
    : canvas(canvasToFill)
    , user(settings)
    , dataDir(dir)
{
    installNamesAccessor();
    if (canvas)
        canvas->addRef();
    if (user)
        user->addRef();
}

DataLoader::~DataLoader()
{
    lang::release(sprites);
    lang::release(names);
    lang::release(canvas);
    lang::release(user);
    releaseItems(sounds);
    releaseItems(strings);
}

void DataLoader::releaseItems(lang::ObjectArray& table)
{
    for (int i = 0; i < table.length; ++i) {
        lang::release(table.items[i]);
        table.items[i] = nullptr;
    }
    table.setLength(0);
}

namespace {

// dataDir joined with a file name: a backslash between them unless dataDir is
// empty or already ends with one.
String joinedPath(const String& dataDir, const String& fileName)
{
    if (dataDir.isEmpty() || dataDir.endsWith("\\") || dataDir.endsWith("/"))
        return dataDir + fileName;
    return dataDir + "\\" + fileName;
}

// Whether a name from the data stays inside the data folder ("..", an
// absolute name and the empty name do not).
bool staysInFolder(const String& dataDir, const String& fileName)
{
    return host::Files::resolveInside(dataDir.c_str(), fileName.c_str()).has_value();
}

// Opens a file of the data folder; a name that would leave the folder is
// refused as a file that cannot be opened.
lang::InputStream* openDataFile(const String& fileName, const String& dataDir)
{
    if (!staysInFolder(dataDir, fileName))
        throw new Exception(String("Error Opening ") + joinedPath(dataDir, fileName));
    return new lang::FileInputStream(fileName, dataDir);
}

} // namespace

String DataLoader::dataPath(const String& fileName) const
{
    return staysInFolder(dataDir, fileName) ? joinedPath(dataDir, fileName) : String();
}

String DataLoader::scriptKey(const String& script) const
{
    if (script.startsWith("+"))
        return script;
    std::optional<std::string> path = host::Files::resolveInside(dataDir.c_str(), script.c_str());
    return path ? String(path->c_str()) : script;
}

DataLoader* DataLoader::outermost()
{
    DataLoader* loader = this;
    while (loader->m_parent)
        loader = loader->m_parent;
    return loader;
}

void DataLoader::showError(Exception* e)
{
    host::Display::messageBox(kErrorTitle, e ? e->getMessage().c_str() : "");
}

// --- the passes ---

namespace {

// Sets the table to exactly these pointers, in order (no references taken).
template<typename T>
void fillTable(lang::ObjectArray& table, const std::vector<T*>& items)
{
    table.setLength(static_cast<int>(items.size()));
    std::copy(items.begin(), items.end(), table.items);
}

void fillNumbers(lang::IntArray& array, const std::vector<int>& numbers)
{
    array.setLength(static_cast<int>(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), array.data);
}

// The script's bytes: an archive item for "+name" (a missing item reads as
// empty), else a file of the data folder (which throws when it cannot open).
lang::InputStream* openScript(const String& script, const String& dataDir)
{
    if (script.startsWith("+"))
        return new lang::ByteArrayInputStream(script);
    return openDataFile(script, dataDir);
}

} // namespace

bool DataLoader::load(const String& scriptName)
{
    m_script = scriptKey(scriptName);
    if (!m_parent) {
        m_nestedLoads = 0;
        m_decodedPixels = 0;
    }
    images.clear();
    lang::release(sprites);
    lang::release(names);
    sprites = new lang::Vector();
    names = new lang::Hashtable();
    // The pictures decoded ahead serve this load only: the workers end with
    // it and whatever nobody asked for is dropped.
    struct AheadEnd {
        DataLoader* loader;
        ~AheadEnd()
        {
            if (!loader->m_parent)
                loader->m_decodeAhead.reset();
        }
    } aheadEnd { this };
    try {
        ObjectRef<lang::InputStream> in(openScript(scriptName, dataDir));
        Script script(in.get(), false);
        parse(script);
        in->close();
    } catch (Exception* e) {
        showError(e);
        e->release();
        return false;
    }
    return true;
}

int DataLoader::countEntries(const String& scriptName)
{
    m_script = scriptKey(scriptName);
    if (!m_parent) {
        m_nestedLoads = 0;
        m_aheadNames.clear();
        m_decodeAhead.reset();
    }
    m_countedKeys.clear();
    // The count is followed by the load: the pictures it found start
    // decoding now, however the count ends.
    struct AheadStart {
        DataLoader* loader;
        ~AheadStart()
        {
            if (!loader->m_parent && !loader->m_aheadNames.empty())
                loader->m_decodeAhead
                    = std::make_unique<DecodeAhead>(std::move(loader->m_aheadNames), loader->m_pixelBudget);
            loader->m_aheadNames.clear();
        }
    } aheadStart { this };
    ObjectRef<lang::InputStream> in;
    try {
        in.reset(openScript(scriptName, dataDir));
    } catch (Exception* e) {
        showError(e);
        e->release();
        return 0;
    }
    Script script(in.get(), true);
    try {
        parse(script);
        in->close();
    } catch (Exception* e) {
        showError(e);
        e->release();
    }
    return script.count;
}

// The top level: section headers start their section, "<end>" ends the
// script, anything else is skipped. A section leaves the token that ended it
// for this loop, or answers false when the script is over.
void DataLoader::parse(Script& script)
{
    for (Script::Token token = script.next(); !token.isEnd(); token = script.next()) {
        const String& word = token.text;
        bool goesOn = true;
        if (word.equalsIgnoreCase("<images>"))
            goesOn = readImages(script);
        else if (word.equalsIgnoreCase("<sounds>"))
            goesOn = readSounds(script);
        else if (word.equalsIgnoreCase("<data>"))
            goesOn = readData(script);
        else if (word.equalsIgnoreCase("<strings>"))
            goesOn = readStrings(script);
        else if (word.equalsIgnoreCase("<sprites>"))
            goesOn = readSprites(script);
        else if (word.equalsIgnoreCase("<end>"))
            return;
        if (!goesOn)
            return;
    }
}

bool DataLoader::readImages(Script& script)
{
    for (;;) {
        Script::Token key = script.next();
        if (script.endsSection(key))
            return !key.isEnd();
        if (isImagePack(key.text)) {
            if (script.counting) {
                ++script.count;
                continue;
            }
            loadImagePack(key.text);
            advanceProgress();
            continue;
        }
        Script::Token fileName = script.next();
        if (fileName.isEnd())
            return false;
        if (script.counting) {
            ++script.count;
            noteImageLine(key.text, fileName.text);
            continue;
        }
        putImage(key.text, fileName.text);
        advanceProgress();
    }
}

bool DataLoader::readSounds(Script& script)
{
    std::vector<lang::AudioClip*> clips;
    Script::Token token = script.next();
    for (; !script.endsSection(token); token = script.next()) {
        if (token.text.length() < kShortestSoundName)
            continue;
        if (script.counting) {
            ++script.count;
            continue;
        }
        bool stream = token.text.startsWith("*");
        clips.push_back(loadSound(stream ? token.text.substring(1) : token.text, !stream));
        advanceProgress();
    }
    bool goesOn = !token.isEnd();
    if (script.counting)
        return goesOn;
    releaseItems(sounds);
    fillTable(sounds, clips);
    return goesOn;
}

bool DataLoader::readData(Script& script)
{
    std::vector<int> numbers;
    bool goesOn = false;
    while (static_cast<int>(numbers.size()) < kMaxDataNumbers) {
        Script::Token token = script.next();
        if (token.isEnd())
            break;
        if (!token.isNumber()) {
            script.pushBack();
            goesOn = true;
            break;
        }
        numbers.push_back(scriptInt(token.number));
    }
    if (script.counting)
        return goesOn;
    fillNumbers(data, numbers);
    return goesOn;
}

bool DataLoader::readStrings(Script& script)
{
    std::vector<String*> texts;
    Script::Token token = script.next();
    for (; !script.endsSection(token); token = script.next())
        if (!script.counting)
            texts.push_back(new String(token.text));
    bool goesOn = !token.isEnd();
    if (script.counting)
        return goesOn;
    releaseItems(strings);
    fillTable(strings, texts);
    return goesOn;
}

// A sprite line: a name, a spec, image keys up to the first number, then
// every number that follows. The first token after the numbers is the next
// line's name.
bool DataLoader::readSprites(Script& script)
{
    for (;;) {
        Script::Token name = script.next();
        if (script.endsSection(name))
            return !name.isEnd();
        Script::Token spec = script.next();
        if (spec.isEnd())
            return false;

        ObjectRef<lang::ImageArray> lineImages(new lang::ImageArray());
        std::vector<Image*> keyed;
        Script::Token token = script.next();
        for (; !token.isEnd() && !token.isNumber(); token = script.next()) {
            if (script.counting)
                noteSpriteKey(token.text);
            else
                keyed.push_back(imageForKey(token.text));
        }
        std::vector<int> values;
        for (; token.isNumber(); token = script.next())
            values.push_back(scriptInt(token.number));
        bool goesOn = !token.isEnd();
        if (goesOn)
            script.pushBack();

        if (script.counting) {
            ++script.count;
            script.count += countChildren(spec.text);
            if (!goesOn)
                return false;
            continue;
        }
        fillTable(*lineImages, keyed);
        ObjectRef<lang::IntArray> numbers(new lang::IntArray(0));
        fillNumbers(*numbers, values);
        addSpriteOfLine(name.text, spec.text, lineImages.get(), numbers.get());
        if (!goesOn)
            return false;
    }
}

// The image a sprite line names: null for an empty key; a key not yet known
// is loaded from the archive item of that name and kept under the key.
Image* DataLoader::imageForKey(const String& key)
{
    if (key.isEmpty())
        return nullptr;
    String lookup(key);
    if (auto* known = static_cast<Image*>(images.get(&lookup)))
        return known;
    putImage(key, String("+") + key);
    return static_cast<Image*>(images.get(&lookup));
}

// The load decodes the file of every image line; an archive picture is
// noted for decoding ahead.
void DataLoader::noteImageLine(const String& key, const String& fileName)
{
    m_countedKeys.insert(key.c_str());
    if (fileName.startsWith("+"))
        outermost()->m_aheadNames.push_back(fileName.c_str());
}

// A sprite line's key that no image line (or earlier sprite line) of this
// script has given is loaded from the archive item of that name.
void DataLoader::noteSpriteKey(const String& key)
{
    if (key.isEmpty() || !m_countedKeys.insert(key.c_str()).second)
        return;
    outermost()->m_aheadNames.push_back(std::string("+") + key.c_str());
}

void DataLoader::addSpriteOfLine(const String& name, const String& spec, lang::ImageArray* lineImages,
    lang::IntArray* numbers)
{
    Sprite* sprite = canvas ? canvas->createSprite(spec, lineImages, numbers, this) : nullptr;
    if (!sprite)
        sprite = createSprite(spec, numbers, lineImages, this);
    if (!sprite)
        return;
    ObjectRef<Sprite> made(sprite);
    advanceProgress();
    sprites->addElement(sprite);
    if (!name.isEmpty()) {
        sprite->name = name;
        names->put(name, sprite);
    }
}

namespace {

struct SpecParts {
    String className;
    String subScript;
};

SpecParts splitSpec(const String& spec)
{
    int colon = spec.indexOf(':');
    if (colon < 0)
        return { spec, String() };
    return { spec.substring(0, colon), spec.substring(colon + 1) };
}

// A new object of the registered class, or null.
lang::Object* makeByName(const String& className)
{
    lang::Class* record = lang::Class::forName(className);
    return record ? record->newInstance() : nullptr;
}

} // namespace

Sprite* DataLoader::createSprite(const String& spec, lang::IntArray* numbers, lang::ImageArray* lineImages,
    DataLoader*)
{
    SpecParts parts = splitSpec(spec);
    ObjectRef<lang::Object> made(makeByName(parts.className));
    // Only sprites are registered; anything else could not take its line.
    if (!made || !made->instanceOf("Sprite"))
        return nullptr;
    auto* sprite = static_cast<Sprite*>(made.get());
    sprite->setParams(lineImages, numbers);
    if (sprite->instanceOf("FancyContainer") && !parts.subScript.isEmpty())
        loadChildren(static_cast<FancyContainer*>(sprite), parts.subScript);
    made.take();
    return sprite;
}

void DataLoader::loadChildren(FancyContainer* container, const String& subScript)
{
    ObjectRef<DataLoader> nested(nestedLoader(subScript));
    if (!nested || !nested->load(subScript))
        return;
    lang::Vector* children = nested->sprites;
    for (int i = 0; i < children->count; ++i) {
        lang::Object* child = children->elementAt(i);
        if (child && child->instanceOf("Sprite"))
            container->add(static_cast<Sprite*>(child));
    }
    container->onChildrenLoaded(nested.get());
    // A dialog that starts hidden gives up its pictures now rather than at
    // its first turn, so that the pictures of all the hidden dialogs are
    // never held at once; it reads them again when it is first shown.
    if (container->instanceOf("DialogSprite"))
        static_cast<DialogSprite*>(container)->unloadChildImagesWhileHidden();
}

// The counting pass looks into a container's sub-script, through a nested
// loader, only when a canvas is set.
int DataLoader::countChildren(const String& spec)
{
    SpecParts parts = splitSpec(spec);
    if (!canvas || parts.subScript.isEmpty())
        return 0;
    ObjectRef<lang::Object> probe(makeByName(parts.className));
    if (!probe || !probe->instanceOf("FancyContainer"))
        return 0;
    probe.reset();
    ObjectRef<DataLoader> nested(nestedLoader(parts.subScript));
    return nested ? nested->countEntries(parts.subScript) : 0;
}

DataLoader* DataLoader::nestedLoader(const String& subScript)
{
    if (m_depth >= kMaxNesting)
        return nullptr;
    String key = scriptKey(subScript);
    for (DataLoader* reading = this; reading; reading = reading->m_parent)
        if (reading->m_script.equals(key))
            return nullptr;
    DataLoader* root = outermost();
    if (root->m_nestedLoads >= kMaxNestedLoads)
        return nullptr;
    ++root->m_nestedLoads;
    auto* nested = new DataLoader(dataDir, canvas, user);
    nested->m_depth = m_depth + 1;
    nested->m_parent = this;
    return nested;
}

void DataLoader::advanceProgress()
{
    if (canvas)
        ++canvas->loadProgress;
}

// --- one item ---

Image* DataLoader::loadImage(const String& name)
{
    if (name.startsWith("@")) {
        String key = name.substring(1);
        String fallback = String("+") + key;
        String path = user ? user->getString(key, fallback) : fallback;
        ObjectRef<Image> chosen(new Image(path.startsWith("+") ? path : dataPath(path)));
        if (chosen->isLoaded())
            return chosen.take();
        return new Image(fallback);
    }
    if (name.startsWith("+")) {
        if (DecodeAhead* ahead = outermost()->m_decodeAhead.get())
            if (Image* decoded = ahead->take(name.c_str()))
                return decoded;
        return new Image(name);
    }
    return new Image(dataPath(name));
}

void DataLoader::putImage(const String& key, const String& fileName)
{
    ObjectRef<Image> image(withinPixelBudget(loadImage(fileName)));
    images.put(key, image.get());
}

int64_t DataLoader::decodedPixels()
{
    return outermost()->m_decodedPixels;
}

Image* DataLoader::withinPixelBudget(Image* image)
{
    if (!image || !image->isLoaded())
        return image;
    DataLoader* root = outermost();
    int64_t& decoded = root->m_decodedPixels;
    int64_t pixels = static_cast<int64_t>(image->getWidth()) * image->getHeight();
    if (decoded + pixels <= root->m_pixelBudget) {
        decoded += pixels;
        return image;
    }
    // Past the budget: a picture without pixels (and without a name, so that
    // it cannot reload itself later either).
    image->release();
    return new Image(nullptr, 0);
}

lang::AudioClip* DataLoader::loadSound(const String& name, bool asSample)
{
    int kind = lang::AudioClip::kStream;
    if (isMusicModule(name))
        kind = lang::AudioClip::kSong;
    else if (asSample)
        kind = lang::AudioClip::kSample;
    auto* clip = new lang::AudioClip();
    clip->load(name.startsWith("+") ? name : dataPath(name), kind);
    return clip;
}

// --- image packs ---

void DataLoader::loadImagePack(const String& fileName)
{
    ObjectRef<lang::InputStream> in(openDataFile(fileName, dataDir));
    struct Closer {
        lang::InputStream* in;
        ~Closer() { in->close(); }
    } closer { in.get() };
    readImagePack(*in);
}

// The header (count, total) is tested first; then every entry's lengths are
// tested against what the header allows before anything is read for them. A
// short read anywhere ends the pack; entries read before stay.
void DataLoader::readImagePack(lang::InputStream& in)
{
    PackReader reader(in);
    int32_t count = 0;
    int32_t total = 0;
    if (!reader.readInt(count) || !reader.readInt(total))
        return;
    if (count < 1 || total > kMaxPackTotal || static_cast<int64_t>(total) < 4 * static_cast<int64_t>(count))
        return;
    int64_t position = kPackHeaderSize;
    for (int32_t entry = 0; entry < count; ++entry) {
        int32_t length = 0;
        if (!reader.readInt(length))
            return;
        position += 4;
        unsigned char nameLength = 0;
        if (!reader.readBytes(&nameLength, 1))
            return;
        // A name field without even its terminating zero: the pack is damaged.
        if (nameLength == 0)
            return;
        unsigned char nameBytes[256];
        if (!reader.readBytes(nameBytes, nameLength))
            return;
        int textLength = 0;
        while (textLength < nameLength - 1 && nameBytes[textLength] != 0)
            ++textLength;
        // The running position counts the name as its text and one zero byte
        // (the length byte is not counted), as the pack writers do.
        position += textLength + 1;
        if (length < 0 || length > total - position)
            return;
        if (length == 0)
            continue;
        std::vector<unsigned char> payload;
        reader.readUpTo(payload, length);
        position += static_cast<int64_t>(payload.size());
        if (static_cast<int32_t>(payload.size()) < length)
            continue;
        for (unsigned char& byte : payload)
            byte ^= kPackScramble;
        ObjectRef<Image> image(withinPixelBudget(new Image(payload.data(), length)));
        images.put(String(nameBytes, 0, textLength), image.get());
    }
}

// --- the override for callers outside the loader ---

String DataLoader::resolveResourceName(User* settings, const String& name)
{
    if (!name.startsWith("@"))
        return name;
    String key = name.substring(1);
    String fallback = String("+") + key;
    String path = settings ? settings->getString(key, fallback) : fallback;
    std::optional<std::string> file = host::Files::resolveInside(host::Files::executableDir(), path.c_str());
    if (file && host::Files::isRegularFile(*file))
        return String(file->c_str());
    return fallback;
}

Image* DataLoader::loadImageByName(User* settings, const String& name)
{
    return new Image(resolveResourceName(settings, name));
}
