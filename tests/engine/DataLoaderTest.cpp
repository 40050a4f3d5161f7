// DataLoader: the script's sections and their tokens, sprite lines and
// sub-scripts, the counting pass against the progress counter, the "@"
// image-name override, and the failures a script can cause. Scripts and
// images live in fixture archives and temporary folders made here.
#include "engine/DataLoader.h"

#include "engine/GameCanvas2.h"
#include "engine/User.h"
#include "host/Files.h"
#include "lang/Class.h"
#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/AudioClip.h"
#include "platform/Image.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/Sprite.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using lang::String;

namespace {

// A sprite that keeps what its script line handed it.
class RecordingSprite : public Sprite {
public:
    // Sprites nested in containers are counted too, so the total tells whether a sub-script was
    // read at all.
    RecordingSprite() { ++made; }

    // Keeps copies of both arrays and then lets the base class apply them, so a recorded sprite
    // still gets its position as a plain one does: the line "first" with 1 2 3 answers 1 from
    // getX().
    bool setParams(lang::ImageArray* images, lang::IntArray* numbers) override
    {
        // An image slot may be null, as it is for the key "". It is written down as "(null)"
        // instead of being skipped, so the list keeps one entry per key.
        for (int i = 0; i < images->length; ++i)
            imageNames.push_back(images->items[i] ? static_cast<Image*>(images->items[i])->getName().c_str() : "(null)");
        for (int i = 0; i < numbers->length; ++i)
            params.push_back(numbers->data[i]);
        return Sprite::setParams(images, numbers);
    }

    LANG_CLASS(RecordingSprite, Sprite)

    static inline int made = 0;
    // Names and numbers are held by value, so they stay readable after the arrays passed to
    // setParams are gone.
    std::vector<std::string> imageNames;
    std::vector<int> params;
};

// The classes the fixture scripts create by name.
lang::ClassRecord<Sprite> spriteRecord("Sprite");
// No record exists for NoSuchClass. SpriteLines and CountingPassMatchesProgress use that name for
// a line that makes no sprite, so registering it would change their expected results.
lang::ClassRecord<RecordingSprite> recordingRecord("RecordingSprite");
lang::ClassRecord<ButtonSprite> buttonRecord("ButtonSprite");
lang::ClassRecord<FancyContainer> containerRecord("FancyContainer");
lang::ClassRecord<DialogSprite> dialogRecord("DialogSprite");

// Encodes a picture in one flat colour. The tests tell pictures apart by size alone, so each
// picture that must be recognised needs a width of its own.
std::string png(int width, int height)
{
    fixtures::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.samples = fixtures::solidRgb(width, height, 10, 20, 30);
    fixtures::Bytes bytes = fixtures::encodePng(fixture);
    // Built from an iterator range because PNG data contains zero bytes, at which a conversion
    // through a C string would stop.
    return std::string(bytes.begin(), bytes.end());
}

using Items = std::vector<std::pair<std::string, std::string>>;

// One archive holding the scripts ("name" -> text) and images given.
struct Archive {
    // Tests reach an item by putting "+" before its name and keep this object in scope while they
    // load.
    explicit Archive(const std::vector<std::pair<std::string, std::string>>& items)
        : fixture(writerOf(items))
    {
    }

    // Static because it runs in the constructor's initializer list, before the fixture member
    // exists.
    static tools::ArchiveWriter writerOf(const std::vector<std::pair<std::string, std::string>>& items)
    {
        tools::ArchiveWriter writer;
        for (const auto& [name, bytes] : items)
            writer.addItem(name, bytes);
        return writer;
    }

    testsupport::ArchiveFixture fixture;
};

// Gives null when the table has no such key, so callers check before they read the width unless an
// earlier check covers it. The lookup string lives on the stack and serves this one call.
Image* imageOf(DataLoader& loader, const char* key)
{
    String lookup(key);
    return static_cast<Image*>(loader.images.get(&lookup));
}

// The result is typed as the base class. A test that casts it further down relies on the class
// named in the script line at that position.
Sprite* spriteAt(DataLoader& loader, int i)
{
    return static_cast<Sprite*>(loader.sprites->elementAt(i));
}

std::vector<std::string> stringsOf(DataLoader& loader)
{
    std::vector<std::string> out;
    for (int i = 0; i < loader.strings.length; ++i)
        out.push_back(static_cast<String*>(loader.strings.items[i])->c_str());
    return out;
}

// Copies exactly the first length numbers. A script without data gives an empty vector, which the
// cases write as {}.
std::vector<int> dataOf(DataLoader& loader)
{
    return std::vector<int>(loader.data.data, loader.data.data + loader.data.length);
}

// Joins class and name as "Class/name", so a sprite with an empty name still shows as
// "RecordingSprite/" and one comparison checks class, name and order.
std::vector<std::string> spriteNamesOf(DataLoader& loader)
{
    std::vector<std::string> out;
    for (int i = 0; i < loader.sprites->count; ++i)
        out.push_back(std::string(spriteAt(loader, i)->getClassName()) + "/" + spriteAt(loader, i)->name.c_str());
    return out;
}

TEST(DataLoaderTest, SectionsAndTheirTokens)
{
    // The last two fields are the loader's complete expected contents, not a part of them: a
    // surplus number or string fails the case.
    struct Case {
        const char* what;
        std::string script;
        std::vector<int> data;
        std::vector<std::string> strings;
    };
    // 0xFF804020 is 4286595104, too large for a signed int, and is expected as the same bits,
    // -8372192. Fractions are cut toward zero, so -2.9 gives -2 and not -3. In a strings section
    // the number 5 comes back as "5.", and the quoted empty string counts as an entry.
    const std::vector<Case> cases = {
        { "only the end", "<end>", {}, {} },
        { "tokens after the end are never read", "<data> 1 2 <end> <data> 3", { 1, 2 }, {} },
        { "headers in capitals", "<DATA> 7 <Strings> a b", { 7 }, { "a", "b" } },
        { "a later section replaces", "<data> 1 <data> 2 3", { 2, 3 }, {} },
        { "numbers keep their low 32 bits", "<data> 0xFF804020 -2.9 2.9", { int(0xFF804020u), -2, 2 }, {} },
        { "a word ends the data, then is skipped", "<data> 4 junk <strings> x", { 4 }, { "x" } },
        { "strings: numbers as their text, quotes, comments",
            "<strings> 5 \"two words\" \"\" ; a comment\r\nlast\n<end>", {}, { "5.", "two words", "", "last" } },
        { "unknown top-level tokens are skipped", "hello <what> <data> 9", { 9 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Archive archive(Items { { "script", c.script } });
        // Each case gets a new loader, so nothing a former script left behind can satisfy or spoil
        // the next one.
        ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
        ASSERT_TRUE(loader->load(String("+script")));
        EXPECT_EQ(dataOf(*loader), c.data);
        EXPECT_EQ(stringsOf(*loader), c.strings);
        EXPECT_EQ(loader->sprites->count, 0);
    }
}

TEST(DataLoaderTest, DataSectionStopsAtItsLimitAndEndsTheScript)
{
    // The numbers count up from 0, so each value equals its index and a lost or shifted number
    // would show at the last place kept.
    std::string script = "<data>";
    for (int i = 0; i < DataLoader::kMaxDataNumbers + 3; ++i)
        script += " " + std::to_string(i);
    // This section would add one string if reading went on past the limit. The expected length of
    // 0 shows that the rest of the script is dropped, not only the surplus numbers.
    script += " <strings> never";
    Archive archive(Items { { "script", script } });
    ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("+script")));
    ASSERT_EQ(loader->data.length, DataLoader::kMaxDataNumbers);
    EXPECT_EQ(loader->data.data[DataLoader::kMaxDataNumbers - 1], DataLoader::kMaxDataNumbers - 1);
    EXPECT_EQ(loader->strings.length, 0);
}

TEST(DataLoaderTest, SoundKinds)
{
    // Sound must be running before the loader makes its clips. The inner block then destroys
    // loader and clips before closeSound is called.
    ASSERT_TRUE(lang::AudioClip::initSound(nullptr, -1, false));
    {
        // The token ab directly after the header makes no clip: five tokens follow <sounds>, and
        // four clips are expected.
        Archive archive(Items { { "script", "<sounds> ab *music.ogg song.xm *intro.mod +click.wav" } });
        ObjectRef<DataLoader> loader(new DataLoader(String("/data"), nullptr, nullptr));
        ASSERT_TRUE(loader->load(String("+script")));
        struct Expected {
            const char* name;
            int kind;
        };
        // The star is removed and the data folder is put in front with a backslash, while a "+"
        // name stays as written. The star turns music.ogg into a stream, but intro.mod is a song
        // in spite of it, just as song.xm is one without it.
        const std::vector<Expected> expected = {
            { "/data\\music.ogg", lang::AudioClip::kStream },
            { "/data\\song.xm", lang::AudioClip::kSong },
            { "/data\\intro.mod", lang::AudioClip::kSong },
            { "+click.wav", lang::AudioClip::kSample },
        };
        // Asserted, because the loop below indexes the clips by the expected count.
        ASSERT_EQ(loader->sounds.length, int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            auto* clip = static_cast<lang::AudioClip*>(loader->sounds.items[i]);
            EXPECT_STREQ(clip->getName().c_str(), expected[i].name);
            EXPECT_EQ(clip->getKind(), expected[i].kind);
        }
    }
    lang::AudioClip::closeSound();
}

TEST(DataLoaderTest, SpriteLines)
{
    RecordingSprite::made = 0;
    // A sprite line is a name, a class, image keys and then numbers; the first token that is no
    // number starts the next line. "10" is quoted to be taken as a name, although it follows the
    // numbers 6 7. The key stray is missing from the images section on purpose.
    Archive archive(Items {
        { "script",
            "<images> ball +ballpng\n"
            "<sprites>\n"
            "\"\" RecordingSprite \"\" 0 0\n"
            "first RecordingSprite ball 1 2 3\n"
            "second RecordingSprite ball stray 4 5\n"
            "unknown NoSuchClass ball 6 7\n"
            "\"10\" Sprite 8 9\n"
            "last" },
        { "ballpng", png(3, 2) },
        { "stray", png(5, 5) },
    });
    ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("+script")));

    // The unregistered class makes nothing; the name at the end is ignored.
    EXPECT_EQ(spriteNamesOf(*loader),
        (std::vector<std::string> { "RecordingSprite/", "RecordingSprite/first", "RecordingSprite/second", "Sprite/10" }));
    auto* unnamed = static_cast<RecordingSprite*>(spriteAt(*loader, 0));
    // An empty key still takes up a slot and passes null to the sprite; it does not shorten the
    // list.
    EXPECT_EQ(unnamed->imageNames, std::vector<std::string> { "(null)" });
    EXPECT_EQ(unnamed->params, (std::vector<int> { 0, 0 }));
    auto* first = static_cast<RecordingSprite*>(spriteAt(*loader, 1));
    EXPECT_EQ(first->imageNames, std::vector<std::string> { "+ballpng" });
    EXPECT_EQ(first->params, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(first->getX(), 1);
    auto* second = static_cast<RecordingSprite*>(spriteAt(*loader, 2));
    // Keys keep their order in the line, whether they come from the images section or are found by
    // name.
    EXPECT_EQ(second->imageNames, (std::vector<std::string> { "+ballpng", "+stray" }));

    // A key not in the images table came from the archive item of its name.
    Image* stray = imageOf(*loader, "stray");
    ASSERT_NE(stray, nullptr);
    // The widths identify the sources: 5 belongs to the item stray, 3 to ballpng.
    EXPECT_EQ(stray->getWidth(), 5);
    EXPECT_EQ(imageOf(*loader, "ball")->getWidth(), 3);

    // The name table must lead to the very object in the sprite list, so pointers are compared,
    // not contents.
    String firstName("first");
    EXPECT_EQ(loader->names->get(&firstName), first);
    String quotedName("10");
    EXPECT_EQ(loader->names->get(&quotedName), spriteAt(*loader, 3));
}

TEST(DataLoaderTest, LineWithoutNumbersTakesTheNextLineAsImageKeys)
{
    // Only numbers end a sprite line. After "a RecordingSprite" there are none, so img, b and the
    // second RecordingSprite are all read as keys until 1 2 closes the line, leaving one sprite
    // instead of two.
    Archive archive(Items { { "script", "<sprites> a RecordingSprite img b RecordingSprite 1 2" } });
    ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("+script")));
    ASSERT_EQ(loader->sprites->count, 1);
    auto* only = static_cast<RecordingSprite*>(spriteAt(*loader, 0));
    // The archive has none of these three items, yet the sprite receives image objects carrying
    // the "+" names and not null.
    EXPECT_EQ(only->imageNames, (std::vector<std::string> { "+img", "+b", "+RecordingSprite" }));
}

TEST(DataLoaderTest, SubScriptsFillContainersOnly)
{
    // The counter is static and shared by the tests, so it must start at zero here for the check
    // of 2 below to hold.
    RecordingSprite::made = 0;
    // The sub-script's name follows the class after a colon. The dialog and the button name the
    // same one, so only the class of the sprite can explain a difference.
    Archive archive(Items {
        { "script",
            "<sprites>\n"
            "dlg DialogSprite:+children 10 20 100 50\n"
            "btn ButtonSprite:+children 0 0\n"
            "box FancyContainer 0 0 10 10\n" },
        { "children", "<sprites> back RecordingSprite 1 1 front RecordingSprite 2 2" },
    });
    // No canvas is passed, and the dialog's children are loaded all the same; the canvas matters
    // to the counting pass, not to this.
    ObjectRef<DataLoader> loader(new DataLoader(String(""), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("+script")));
    ASSERT_EQ(loader->sprites->count, 3);

    auto* dialog = static_cast<DialogSprite*>(spriteAt(*loader, 0));
    ASSERT_EQ(dialog->children->count, 2);
    EXPECT_STREQ(static_cast<Sprite*>(dialog->children->elementAt(0))->name.c_str(), "back");
    EXPECT_STREQ(static_cast<Sprite*>(dialog->children->elementAt(1))->name.c_str(), "front");
    // The dialog kept the nested loader's name table.
    ASSERT_NE(dialog->getChild("front"), nullptr);
    // An x of 2 comes from the line "front", so the lookup found that child and not "back", whose
    // x is 1.
    EXPECT_EQ(dialog->getChild("front")->getX(), 2);
    // The button is no container: its sub-script was never read.
    EXPECT_EQ(RecordingSprite::made, 2);
    auto* box = static_cast<FancyContainer*>(spriteAt(*loader, 2));
    // A container without a sub-script has an empty child list, not a null one.
    EXPECT_EQ(box->children->count, 0);
}

TEST(DataLoaderTest, SubScriptsThatNameThemselvesAreNotReadAgain)
{
    // The guard must cover the whole chain of open scripts, not just the innermost. While loop is
    // read, d names it directly; e opens loop2, whose f names loop again, one level further out.
    // Both d and f are made but stay empty.
    Archive archive(Items {
        { "loop", "<sprites> d DialogSprite:+loop 0 0 10 10 e FancyContainer:+loop2 0 0 1 1" },
        { "loop2", "<sprites> f FancyContainer:+loop 0 0 1 1 g Sprite 0 0" },
    });
    // The count enters sub-scripts only when the loader has a canvas; without it, f and g would be
    // left out.
    ObjectRef<GameCanvas2> canvas(new GameCanvas2());
    ObjectRef<DataLoader> loader(new DataLoader(String(""), canvas.get(), nullptr));
    // d, e, and e's f and g; f's sub-script is the one being read.
    EXPECT_EQ(loader->countEntries(String("+loop")), 4);
    ASSERT_TRUE(loader->load(String("+loop")));
    // The same loader has already run the counting pass. Two sprites, d and e, show that counting
    // leaves none behind in the list.
    ASSERT_EQ(loader->sprites->count, 2);
    EXPECT_EQ(static_cast<FancyContainer*>(spriteAt(*loader, 0))->children->count, 0);
    auto* outer = static_cast<FancyContainer*>(spriteAt(*loader, 1));
    ASSERT_EQ(outer->children->count, 2);
    EXPECT_EQ(static_cast<FancyContainer*>(outer->children->elementAt(0))->children->count, 0);
}

TEST(DataLoaderTest, CountingPassMatchesProgress)
{
    ASSERT_TRUE(lang::AudioClip::initSound(nullptr, -1, false));
    {
        testsupport::TempFolder folder;
        // The pack has to exist, since a missing one refuses the load.
        folder.write("pack.bin", std::string(8, '\0'));
        // The items x, y and z and both sound files do not exist. They count as entries in both
        // passes nevertheless, because a missing picture or sound does not stop the script.
        Archive archive(Items {
            { "script",
                "<images> pack.bin a +x b +y\n"
                "<sounds> ab one.wav *two.ogg\n"
                "<sprites>\n"
                "s1 Sprite a 0 0\n"
                "s2 NoSuchClass 0 0\n"
                "d DialogSprite:+children 0 0 10 10\n"
                "<end>" },
            { "children", "<images> c +z <sprites> k1 Sprite 0 0 k2 Sprite 0 0" },
        });
        ObjectRef<GameCanvas2> canvas(new GameCanvas2());
        // The load reports its progress to this canvas, where the test reads it afterwards.
        ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), canvas.get(), nullptr));
        // pack 1, pairs 2, sounds 2, lines 3, the sub-script's pair and lines 3.
        EXPECT_EQ(loader->countEntries(String("+script")), 11);
        ASSERT_TRUE(loader->load(String("+script")));
        // Made: the unregistered line counts in the first pass only.
        EXPECT_EQ(canvas->loadProgress, 10);
        // Without a canvas the sub-script is not looked into.
        ObjectRef<DataLoader> bare(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
        // This is the 11 from above less the three entries of children: 1 pack, 2 pairs, 2 sounds
        // and 3 lines.
        EXPECT_EQ(bare->countEntries(String("+script")), 8);
    }
    lang::AudioClip::closeSound();
}

TEST(DataLoaderTest, FailuresOfTheScript)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        const char* script;
        bool loads;
    };
    // An archive item that is missing counts as an empty script, so the load succeeds with nothing
    // in it. A missing file or pack makes load return false.
    const std::vector<Case> cases = {
        { "a missing archive item reads as empty", "+nothing", true },
        { "a missing file refuses the load", "absent.txt", false },
        { "a missing image pack refuses the load", "+withpack", false },
    };
    Archive archive(Items { { "withpack", "<data> 1 <images> missing.bin <data> 2" } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
        EXPECT_EQ(loader->load(String(c.script)), c.loads);
    }
    ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
    // Counting has no failure result of its own: a script that cannot be opened simply has 0
    // entries.
    EXPECT_EQ(loader->countEntries(String("absent.txt")), 0);
}

TEST(DataLoaderTest, ScriptFileInTheDataFolder)
{
    testsupport::TempFolder folder;
    // Names without "+" are files of the data folder, for the script itself as well as for its
    // pictures.
    folder.write("main.txt", "<images> pic pic.png <sprites> s Sprite pic 4 5");
    folder.write("pic.png", png(7, 1));
    ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
    ASSERT_TRUE(loader->load(String("main.txt")));
    ASSERT_NE(imageOf(*loader, "pic"), nullptr);
    EXPECT_EQ(imageOf(*loader, "pic")->getWidth(), 7);
    // The line gives only the numbers 4 and 5, so the width of 7 can come from nowhere but the
    // picture.
    EXPECT_EQ(spriteAt(*loader, 0)->getWidth(), 7);
}

TEST(DataLoaderTest, AtOverrides)
{
    // Declared before the settings, and so destroyed after them: the store they write to outlasts
    // them.
    testsupport::TempRegistry registry;
    testsupport::TempFolder folder;
    folder.write("mine.png", png(9, 9));
    Archive archive(Items { { "cards", png(2, 2) }, { "other", png(4, 4) } });
    ObjectRef<User> settings(new User());
    settings->open(String("DataLoaderTest"));

    struct Case {
        const char* what;
        std::optional<std::string> value; // the settings value "cards"
        bool withSettings;
        int width; // of the image "@cards" loads
    };
    // Width tells which source was used: 2 is the item cards, 4 the item other, 9 the file
    // mine.png. The last case stores a usable file name but gives the loader no settings, so the
    // key's own item must win.
    const std::vector<Case> cases = {
        { "no value: the archive item of the key", std::nullopt, true, 2 },
        { "a file of the data folder", "mine.png", true, 9 },
        { "a missing file falls back to the key's item", "gone.png", true, 2 },
        { "another archive item", "+other", true, 4 },
        { "no settings store", "mine.png", false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings object is shared by all cases, so a case without a value has to remove what
        // an earlier one stored.
        if (c.value)
            settings->setString(String("cards"), String(c.value->c_str()));
        else
            settings->remove(String("cards"));
        ObjectRef<DataLoader> loader(
            new DataLoader(String(folder.path().c_str()), nullptr, c.withSettings ? settings.get() : nullptr));
        ObjectRef<Image> image(loader->loadImage(String("@cards")));
        EXPECT_EQ(image->getWidth(), c.width);
    }
}

TEST(DataLoaderTest, ResolveResourceName)
{
    testsupport::TempRegistry registry;
    testsupport::TempFolder folder;
    // The same file name exists outside and inside the game folder. The outer path becomes the
    // "absolute" value and the inner one is the expected result for "@present".
    std::string file = folder.write("face.png", png(1, 1));
    // This file really exists one level above the game folder, so "@climbs" is turned down for its
    // location and not because nothing is there.
    folder.write("outside.png", png(1, 1));
    std::string game = folder.path() + "/game";
    mkdir(game.c_str(), 0700);
    std::string inside = folder.write("game/face.png", png(1, 1));
    // resolveResourceName is static and is given no data folder; it looks in the executable's
    // folder. The override outlives this scope, so the end of the test takes it back for the tests
    // that follow.
    host::Files::overrideExecutableDir(game);
    ObjectRef<User> settings(new User());
    settings->open(String("DataLoaderTest"));
    settings->setString(String("present"), String("face.png"));
    settings->setString(String("absent"), String("gone.png"));
    settings->setString(String("climbs"), String("..\\outside.png"));
    settings->setString(String("absolute"), String(file.c_str()));

    struct Case {
        const char* name;
        bool withSettings;
        std::string expected;
    };
    // A name without "@" comes back unchanged. With "@", a usable file gives its full path, and
    // everything else gives "+" and the key, the archive item used as fallback.
    const std::vector<Case> cases = {
        { "+plain", true, "+plain" },
        { "file.png", true, "file.png" },
        { "@present", true, inside },
        { "@absent", true, "+absent" },
        { "@unset", true, "+unset" },
        { "@present", false, "+present" },
        // Files outside the game folder are never chosen.
        { "@climbs", true, "+climbs" },
        { "@absolute", true, "+absolute" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String resolved = DataLoader::resolveResourceName(c.withSettings ? settings.get() : nullptr, String(c.name));
        EXPECT_EQ(std::string(resolved.c_str()), c.expected);
    }
    ObjectRef<Image> image(DataLoader::loadImageByName(settings.get(), String("@present")));
    // A picture that could not be opened would have width 0, so 1 shows that the resolved full
    // path was read.
    EXPECT_EQ(image->getWidth(), 1);
    host::Files::overrideExecutableDir(std::nullopt);
}

// Every file name of a script or a setting opens only inside the data folder:
// one that climbs out with ".." or is absolute opens nothing, as a missing
// file would (an image without pixels, a refused pack or sub-script).
TEST(DataLoaderTest, NamesThatLeaveTheDataFolderOpenNothing)
{
    testsupport::TempRegistry registry;
    testsupport::TempFolder folder;
    // The picture, pack and sub-script outside are real files, so only their location can explain
    // why nothing opens.
    std::string outside = folder.write("outside.png", png(5, 5));
    folder.write("pack.bin", std::string(8, '\0'));
    folder.write("sub.txt", "<sprites> x Sprite 0 0");
    std::string game = folder.path() + "/game";
    mkdir(game.c_str(), 0700);
    // The folder must exist for a path such as sub/../in.png to be resolved by the file system.
    mkdir((game + "/sub").c_str(), 0700);
    folder.write("game/in.png", png(3, 3));
    folder.write("game/sub.txt", "<sprites> y Sprite 0 0");
    ObjectRef<User> settings(new User());
    settings->open(String("DataLoaderTest"));

    // A width of 0 or more means that the load succeeds. The sub-script cases have no "pic", so
    // their 0 says no more than that.
    struct Case {
        const char* what;
        std::string script;
        int width; // of the image "pic", -1: the load is refused
        int children; // of the container "box", if any
    };
    // Climbing is judged by where the path ends: sub/../in.png goes down and up again and stays
    // inside, while sub/../../outside.png ends one level above. Only a pack refuses the whole
    // load; a picture stays without pixels, and a container stays empty.
    const std::vector<Case> cases = {
        { "a plain name", "<images> pic in.png", 3, 0 },
        { "a name through a subfolder", "<images> pic sub/../in.png", 3, 0 },
        { "a name climbing out", "<images> pic \"..\\outside.png\"", 0, 0 },
        { "a name climbing out of a subfolder", "<images> pic sub/../../outside.png", 0, 0 },
        { "an absolute name", "<images> pic \"" + outside + "\"", 0, 0 },
        { "an image pack outside", "<images> \"../pack.bin\"", -1, 0 },
        { "an override outside", "<images> pic @cards", 0, 0 },
        { "a sub-script inside", "<sprites> box FancyContainer:sub.txt 0 0 1 1", 0, 1 },
        { "a sub-script outside", "<sprites> box FancyContainer:../sub.txt 0 0 1 1", 0, 0 },
    };
    settings->setString(String("cards"), String("../outside.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same main script, which the new loader then reads.
        folder.write("game/main.txt", c.script);
        ObjectRef<DataLoader> loader(new DataLoader(String(game.c_str()), nullptr, settings.get()));
        bool loaded = loader->load(String("main.txt"));
        EXPECT_EQ(loaded, c.width >= 0);
        if (!loaded)
            continue;
        if (Image* pic = imageOf(*loader, "pic"))
            EXPECT_EQ(pic->getWidth(), c.width);
        if (loader->sprites->count > 0)
            EXPECT_EQ(static_cast<FancyContainer*>(spriteAt(*loader, 0))->children->count, c.children);
    }
}

// The pictures of one whole load, its sub-scripts and packs included, share
// one budget of decoded pixels; a picture that would exceed it is kept
// without pixels, as one that does not decode, and cannot reload itself.
TEST(DataLoaderTest, PicturesShareOneBudgetOfDecodedPixels)
{
    testsupport::TempFolder folder;
    folder.write("a.png", png(5, 5)); // 25
    folder.write("b.png", png(8, 8)); // 89
    folder.write("c.png", png(4, 4)); // 105: over
    folder.write("d.png", png(3, 3)); // 98
    folder.write("sub.txt", "<images> e c.png f d.png <sprites> x Sprite 0 0");
    folder.write("main.txt", "<images> a a.png b b.png c c.png d d.png <sprites> box FancyContainer:sub.txt 0 0 1 1");
    ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
    // Must come before load, which spends the budget as it decodes.
    loader->setPixelBudget(100);
    ASSERT_TRUE(loader->load(String("main.txt")));
    // A refused picture costs nothing: c would bring 89 to 105 and is left out, after which d
    // still fits with 89 + 9 = 98.
    struct Case {
        const char* key;
        int width;
    } cases[] = { { "a", 5 }, { "b", 8 }, { "c", 0 }, { "d", 3 } };
    for (const Case& c : cases) {
        Image* image = imageOf(*loader, c.key);
        ASSERT_NE(image, nullptr) << c.key;
        EXPECT_EQ(image->getWidth(), c.width) << c.key;
    }
    // In the sub-script, c.png would make 98 + 16 = 114 and d.png 98 + 9 = 107, so neither is
    // decoded.
    EXPECT_EQ(loader->decodedPixels(), 98); // the sub-script's two found it spent
    // Asking the picture directly must not get round the budget.
    imageOf(*loader, "c")->load();
    EXPECT_FALSE(imageOf(*loader, "c")->isLoaded());

    ObjectRef<DataLoader> again(new DataLoader(String(folder.path().c_str()), nullptr, nullptr));
    ASSERT_TRUE(again->load(String("main.txt")));
    EXPECT_EQ(imageOf(*again, "c")->getWidth(), 4);
    // With the default budget all six are decoded. The files c.png and d.png are each named twice
    // and counted twice, for a total of 139.
    EXPECT_EQ(again->decodedPixels(), 25 + 64 + 16 + 9 + 16 + 9);
}

// A sub-script named under other spellings is still the one being read, and
// all the nested loads of one load share one budget: seven lines naming the
// next script seven levels deep would otherwise make 7^7 loads.
TEST(DataLoaderTest, SubScriptsUnderOtherSpellingsAndFanOutAreBounded)
{
    testsupport::TempFolder folder;
    std::string self = "<sprites>\n";
    // Seven names for one file, the first and the last spelled alike. The forms with sub/.. need
    // the folder made on the next line.
    const char* spellings[] = { "s.txt", "./s.txt", "././s.txt", ".//s.txt", "sub/../s.txt", "./sub/.././s.txt", "s.txt" };
    mkdir((folder.path() + "/sub").c_str(), 0700);
    for (const char* spelling : spellings)
        self += std::string("c FancyContainer:") + spelling + " 0 0 1 1\n";
    folder.write("s.txt", self);
    ObjectRef<GameCanvas2> canvas(new GameCanvas2());
    {
        ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), canvas.get(), nullptr));
        // The count starts from "s.txt" and the load from "./s.txt", so the outermost name must be
        // recognised under another spelling too. Seven entries mean that no line was followed.
        EXPECT_EQ(loader->countEntries(String("s.txt")), 7);
        ASSERT_TRUE(loader->load(String("./s.txt")));
        ASSERT_EQ(loader->sprites->count, 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(static_cast<FancyContainer*>(spriteAt(*loader, i))->children->count, 0) << i;
    }

    constexpr int kLevels = 8;
    // Each script names only the next one, so no file repeats within a chain and the check for
    // scripts already being read never applies. The limit on nested loads alone has to stop the
    // growth.
    for (int level = 0; level < kLevels; ++level) {
        std::string text = "<sprites>\n";
        for (int line = 0; line < 7; ++line)
            text += "c FancyContainer:f" + std::to_string(level + 1) + ".txt 0 0 1 1\n";
        folder.write("f" + std::to_string(level) + ".txt", text);
    }
    folder.write("f" + std::to_string(kLevels) + ".txt", "<sprites> leaf Sprite 0 0");
    // Counts everything below a container but not the container itself. It is a std::function so
    // that the lambda can call itself, and it tests the class before the cast because a leaf is a
    // plain Sprite.
    std::function<int(FancyContainer*)> countTree = [&](FancyContainer* container) {
        int total = container->children->count;
        for (int i = 0; i < container->children->count; ++i) {
            auto* child = static_cast<Sprite*>(container->children->elementAt(i));
            if (child->instanceOf("FancyContainer"))
                total += countTree(static_cast<FancyContainer*>(child));
        }
        return total;
    };
    ObjectRef<DataLoader> loader(new DataLoader(String(folder.path().c_str()), canvas.get(), nullptr));
    // At most kMaxNestedLoads sub-scripts are read besides the outermost script, and no script has
    // more than seven lines, which gives the factor and the + 1.
    EXPECT_LE(loader->countEntries(String("f0.txt")), 7 * (DataLoader::kMaxNestedLoads + 1));
    ASSERT_TRUE(loader->load(String("f0.txt")));
    // Starts with the outermost sprites, which countTree leaves out.
    int made = loader->sprites->count;
    for (int i = 0; i < loader->sprites->count; ++i)
        made += countTree(static_cast<FancyContainer*>(spriteAt(*loader, i)));
    EXPECT_LE(made, 7 * (DataLoader::kMaxNestedLoads + 1));
    // The lower bound keeps the test from passing when nested scripts are not loaded at all.
    EXPECT_GT(made, DataLoader::kMaxNestedLoads);
}

} // namespace
