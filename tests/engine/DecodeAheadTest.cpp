// DecodeAhead: every name of the list is handed out once for each time it
// was listed, as the picture Image(name) gives, and what nobody takes is
// dropped with it; and a data load whose counting pass decoded its pictures
// ahead builds exactly the pictures of a load that decoded them itself.
#include "engine/DecodeAhead.h"

#include "engine/DataLoader.h"
#include "engine/GameCanvas2.h"
#include "lang/ImageArray.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Image.h"
#include "sprite/FancyContainer.h"
#include "sprite/Sprite.h"
#include "support/ArchiveFixture.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using lang::Image;
using lang::ObjectRef;
using lang::String;

namespace {

std::string png(int width, uint8_t red)
{
    fixtures::PngFixture fixture;
    fixture.width = width;
    fixture.height = 1;
    fixture.samples = fixtures::solidRgb(width, 1, red, 20, 30);
    fixtures::Bytes bytes = fixtures::encodePng(fixture);
    return std::string(bytes.begin(), bytes.end());
}

tools::ArchiveWriter archiveOf(const std::vector<std::pair<std::string, std::string>>& items)
{
    tools::ArchiveWriter writer;
    for (const auto& [name, bytes] : items)
        writer.addItem(name, bytes);
    return writer;
}

// What one picture of a sprite line looked like, and which of the load's
// picture objects it was (in order of first appearance).
struct Seen {
    std::string name;
    int width;
    uint32_t firstPixel;
    int object;
    bool operator==(const Seen&) const = default;
};

void collect(lang::Vector* sprites, std::map<Image*, int>& objects, std::vector<Seen>& seen)
{
    for (int i = 0; i < sprites->count; ++i) {
        auto* sprite = static_cast<Sprite*>(sprites->elementAt(i));
        if (Image* image = sprite->image) {
            auto [entry, added] = objects.emplace(image, static_cast<int>(objects.size()));
            seen.push_back({ image->getName().c_str(), image->getWidth(),
                image->isLoaded() ? image->getPixels()[0] : 0, entry->second });
        }
        if (sprite->instanceOf("FancyContainer"))
            collect(static_cast<FancyContainer*>(sprite)->children, objects, seen);
    }
}

std::vector<Seen> pictures(DataLoader& loader)
{
    std::map<Image*, int> objects;
    std::vector<Seen> seen;
    collect(loader.sprites, objects, seen);
    return seen;
}

} // namespace

TEST(DecodeAhead, EachListedNameIsHandedOutOncePerListing)
{
    testsupport::ArchiveFixture archive(archiveOf({ { "a", png(2, 1) }, { "b", png(3, 2) } }));
    DecodeAhead ahead({ "+a", "+b", "+a", "+missing", "+b" }, DataLoader::kMaxDataSetPixels);
    ObjectRef<Image> first(ahead.take("+a"));
    ObjectRef<Image> second(ahead.take("+a"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getWidth(), 2);
    EXPECT_EQ(second->getPixels()[0], 0xFF01141Eu);
    EXPECT_EQ(ahead.take("+a"), nullptr);
    EXPECT_EQ(ahead.take("+unlisted"), nullptr);
    // A missing item decodes to an empty picture, as Image(name) does.
    ObjectRef<Image> missing(ahead.take("+missing"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isLoaded());
    ObjectRef<Image> b(ahead.take("+b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getWidth(), 3);
    // The second "+b" is never taken: it goes with the list.
}

TEST(DecodeAhead, ALoadCountedFirstBuildsTheSamePictures)
{
    testsupport::ArchiveFixture archive(archiveOf({
        { "script",
            "<images> ka +a kb +a kc +c\n"
            "<sprites>\n"
            "s1 Sprite ka 0 0\n"
            "s2 Sprite kb 0 0\n"
            "s3 Sprite b 0 0\n"
            "s4 Sprite b 0 0\n"
            "s5 Sprite kc 0 0\n"
            "d DialogSprite:+children 0 0 10 10\n"
            "s6 Sprite c 0 0\n" },
        { "children", "<images> kb +b <sprites> k1 Sprite kb 0 0 k2 Sprite a 0 0 k3 Sprite b 0 0" },
        { "a", png(2, 1) },
        { "b", png(3, 2) },
        { "c", png(4, 3) },
    }));
    // With the whole budget, and with one that runs out part way (the
    // pictures past it are empty in both loads alike).
    for (const int64_t budget : { DataLoader::kMaxDataSetPixels, int64_t { 12 } }) {
        SCOPED_TRACE(budget);
        ObjectRef<GameCanvas2> canvas(new GameCanvas2());
        ObjectRef<DataLoader> plain(new DataLoader(String(""), canvas.get(), nullptr));
        plain->setPixelBudget(budget);
        ASSERT_TRUE(plain->load(String("+script")));
        ObjectRef<DataLoader> counted(new DataLoader(String(""), canvas.get(), nullptr));
        counted->setPixelBudget(budget);
        counted->countEntries(String("+script"));
        ASSERT_TRUE(counted->load(String("+script")));

        const std::vector<Seen> expected = pictures(*plain);
        ASSERT_EQ(expected.size(), 9u);
        EXPECT_EQ(pictures(*counted), expected);
        // A second load of the same loader, without a count, decodes as before.
        ASSERT_TRUE(counted->load(String("+script")));
        EXPECT_EQ(pictures(*counted), expected);
    }
}

TEST(DecodeAhead, PastItsPixelBudgetTheTakerDecodes)
{
    testsupport::ArchiveFixture archive(archiveOf({ { "a", png(2, 1) }, { "b", png(3, 2) } }));
    DecodeAhead ahead({ "+a", "+b", "+b", "+a" }, 1);
    for (const char* name : { "+a", "+b", "+b", "+a" }) {
        ObjectRef<Image> image(ahead.take(name));
        ASSERT_TRUE(image && image->isLoaded()) << name;
        EXPECT_EQ(image->getWidth(), name[1] == 'a' ? 2 : 3);
    }
}

TEST(DecodeAhead, WorkersHeldBackByTheirWindowLeaveEveryPictureToBeTaken)
{
    // A window of one pixel: the workers stop after one picture until it is
    // taken. Taken out of the listed order, every picture still comes (the
    // taker decodes the ones no worker reached) and nothing waits for ever.
    testsupport::ArchiveFixture archive(archiveOf({ { "a", png(2, 1) }, { "b", png(3, 2) }, { "c", png(4, 3) } }));
    const std::vector<std::string> listed { "+a", "+b", "+c", "+a", "+b", "+c" };
    const std::vector<const char*> orders[] = {
        { "+c", "+b", "+a", "+c", "+b", "+a" },
        { "+a", "+a", "+c", "+b", "+c", "+b" },
    };
    for (const auto& order : orders) {
        DecodeAhead ahead(listed, DataLoader::kMaxDataSetPixels, 1);
        for (const char* name : order) {
            ObjectRef<Image> image(ahead.take(name));
            ASSERT_TRUE(image && image->isLoaded()) << name;
            EXPECT_EQ(image->getWidth(), 2 + (name[1] - 'a')) << name;
        }
    }
    // Dropped with pictures decoded and workers waiting on the window.
    DecodeAhead untaken(listed, DataLoader::kMaxDataSetPixels, 1);
}
