// Layout files: the folder scan, the reader, the angle fold, card corners and
// the crossing test, and the 78 layouts the game ships.
#include "game/LayoutInfo.h"
#include "game/LayoutManager.h"
#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using lang::Point;
using lang::String;

namespace {

// Half of these, 32 and 44, are the distances from a card's centre to its sides, so an unrotated
// card at (100, 100) reaches from about 68 to 132 across and from 56 to 144 down. The corner and
// crossing cases below are worked out for this size.
constexpr int kCardWidth = 64;
constexpr int kCardHeight = 88;

// A data folder with a layouts/ subfolder in /tmp, removed at the end.
class LayoutFolder {
public:
    LayoutFolder()
    {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable local
        // array and not a string literal. Copying the result into m_root keeps the name after the
        // array is gone.
        char folderTemplate[] = "/tmp/tk-layouts-XXXXXX";
        m_root = mkdtemp(folderTemplate);
        mkdir((m_root + "/layouts").c_str(), 0700);
    }
    // A recursive remove is needed because tests also put subfolders and a FIFO in here, next to
    // the files made by write().
    ~LayoutFolder() { std::system(("rm -rf " + m_root).c_str()); }

    void write(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps every byte as given, which the noise file needs. The stream is a
        // temporary, so it is flushed and closed at the end of the statement and a scan that
        // follows sees the whole file.
        std::ofstream(m_root + "/layouts/" + name, std::ios::binary) << text;
    }
    String root() const { return String(m_root.c_str()); }

private:
    std::string m_root;
};

// Thirteen words follow the tag. The sixth becomes the layout's title, and the number at its end
// the background: "bkg3" gives background 3.
const char* kHeader = "<images> a b c d e bkg3 f g h i j k l\n";

// One card record: a word, four numbers that the stored positions leave out, then the five that
// are kept as x, y, angle and two more. card(100, 200, 135) is stored as 100, 200, -315, 0, 7,
// with the angle folded on the way.
std::string card(int x, int y, int angle)
{
    return "c 0 0 0 0 " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(angle) + " 0 7\n";
}

// Copies the scanned names in list order, so a test compares content and order in one step. The
// list holds plain object pointers, hence the cast to String.
std::vector<std::string> names(const LayoutManager& manager)
{
    std::vector<std::string> result;
    for (int i = 0; i < manager.count; ++i)
        result.push_back(static_cast<String*>(manager.files.items[i])->c_str());
    return result;
}

} // namespace

// Each rejected entry fails for one reason of its own: extension, leading dot, QM_ prefix, missing
// tag, or being a folder. The accepted names carry the "layouts\" prefix with a backslash,
// whatever separator the platform uses.
TEST(LayoutManager, ScanListsLayoutFilesSortedWithoutRegardToCase)
{
    LayoutFolder folder;
    folder.write("b.dat", kHeader);
    // A comment line may come before the tag, and the tag may be in capitals.
    folder.write("A.dat", "; a comment first\n<IMAGES> x\n");
    folder.write("c.txt", kHeader);
    folder.write(".d.dat", kHeader);
    folder.write("QM_e.dat", kHeader);
    folder.write("notlayout.dat", "images here\n");
    // The name would pass the extension check, so the entry has to be turned down for its type.
    mkdir((std::string(folder.root().c_str()) + "/layouts/e.dat").c_str(), 0700);

    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    EXPECT_EQ(names(manager), (std::vector<std::string> { "layouts\\A.dat", "layouts\\b.dat" }));
}

// Files that only look like layouts are left out, and the scan reads no more
// of a file than the reader would: one endless word or a huge sparse file of
// zeros costs at most the reader's prefix, not the whole file.
TEST(LayoutManager, ScanSkipsFilesThatAreNotLayoutsAndReadsOnlyThePrefix)
{
    LayoutFolder folder;
    std::string root(folder.root().c_str());
    folder.write("good.dat", std::string(kHeader) + card(1, 2, 3) + "stockpile\n");
    std::string noise;
    // A repeatable byte sequence: 7919 is odd, so any 256 steps in a row give each byte value
    // once, zero and control bytes included. It starts 13, 252.
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
    // The header alone is valid here, so a scan that stopped at the tag would list this file.
    folder.write("noise.dat", std::string(kHeader) + noise);
    folder.write("word.dat", std::string(8 << 20, 'w'));
    folder.write("longword.dat", "<images> " + std::string(2 << 20, 'w'));
    std::ofstream((root + "/layouts/zeros.dat").c_str()).close();
    // Growing an empty file makes its 4 GiB read as zeros without writing them. The LL is needed
    // because 4 << 30 is 2 to the 32nd and does not fit an int.
    ASSERT_EQ(truncate((root + "/layouts/zeros.dat").c_str(), 4LL << 30), 0);

    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    EXPECT_EQ(names(manager), (std::vector<std::string> { "layouts\\good.dat" }));
}

TEST(LayoutManager, ReadsHeaderAndCardsAndClampsTheIndex)
{
    LayoutFolder folder;
    // The end word counts in capitals too. The record after it must not be read, which is why two
    // cards are expected and not three.
    folder.write("one.dat", std::string(kHeader) + card(100, 200, 135) + card(-5, 7, 300) + "STOCKPILE c 0 0 0 0 9 9 9 0 0\n");
    folder.write("two.dat", "<images> a b c d e bk f g h i j k l\n" + card(1, 2, 3) + "stockpile\n");
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    ASSERT_EQ(manager.count, 2);

    // An index below zero is taken as 0, the first name in the sorted list.
    lang::ObjectRef<LayoutInfo> layout(manager.loadLayout(-3));
    ASSERT_TRUE(layout);
    EXPECT_STREQ(layout->fileName.c_str(), "layouts\\one.dat");
    EXPECT_STREQ(layout->title.c_str(), "bkg3");
    EXPECT_EQ(layout->backgroundNumber, 3);
    ASSERT_EQ(layout->cardCount, 2);
    ASSERT_EQ(layout->positions.length, 10);
    // Two cards of five numbers each. A negative x stays as it is, while the angles are folded:
    // 135 to -315 and 300 to -60.
    std::vector<int> positions(layout->positions.data, layout->positions.data + 10);
    EXPECT_EQ(positions, (std::vector<int> { 100, 200, -315, 0, 7, -5, 7, -60, 0, 7 }));

    // An index past the end is taken as the last one, here 1, so two.dat is read.
    lang::ObjectRef<LayoutInfo> last(manager.loadLayout(500));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->backgroundNumber, 0); // "bk" is too short to name a background
    EXPECT_EQ(last->cardCount, 1);
}

// Without the end word the reader does not stop at the end of the file. It goes on making cards
// until kMaxCards is reached, so the limit is what ends the loop.
TEST(LayoutManager, MissingStockpileRepeatsTheLastCardUpToTheLimit)
{
    LayoutFolder folder;
    folder.write("open.dat", std::string(kHeader) + card(10, 20, 30));
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    lang::ObjectRef<LayoutInfo> layout(manager.loadLayout(0));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->cardCount, LayoutManager::kMaxCards);
    // Past the end every number read is the last one of the file (the value 7).
    EXPECT_EQ(layout->positions.data[0], 10);
    // This is the x of card 268, counted from zero, and two places on is its angle. An angle of 7
    // is left alone by the fold, so both show the repeated number.
    EXPECT_EQ(layout->positions.data[5 * 268], 7);
    EXPECT_EQ(layout->positions.data[5 * 268 + 2], 7);
}

TEST(LayoutManager, HugeAndNonFiniteNumbersAreSaturated)
{
    LayoutFolder folder;
    // The largest double is about 1.8 times ten to the 308th, so 400 nines overflow to infinity
    // when parsed and must be limited before any conversion to int.
    std::string infinite(400, '9'); // too large even for a double
    folder.write("huge.dat", std::string(kHeader) + "c 0 0 0 0 " + infinite + " -" + infinite + " 99999999999 0 0\n" + card(1, 1, 2000000000) + "stockpile\n");
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    lang::ObjectRef<LayoutInfo> layout(manager.loadLayout(0));
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->cardCount, 2);
    EXPECT_EQ(layout->positions.data[0], LayoutManager::kCoordinateLimit);
    EXPECT_EQ(layout->positions.data[1], -LayoutManager::kCoordinateLimit);
    EXPECT_EQ(layout->positions.data[2], LayoutManager::normalizeAngle(LayoutManager::kCoordinateLimit));
    // 2000000000 fits an int but is still cut to the limit, and the cut comes before the fold: the
    // stored angle is the fold of the limit.
    EXPECT_EQ(layout->positions.data[7], LayoutManager::normalizeAngle(LayoutManager::kCoordinateLimit));
    // Nothing is checked afterwards. The call has to get through the corner arithmetic with
    // coordinates at their limits.
    manager.flagUncovered(layout.get());
}

TEST(LayoutManager, UnreadableFilesAndEmptyFoldersGiveNull)
{
    LayoutFolder folder;
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    EXPECT_EQ(manager.count, 0);
    // With an empty list there is no index to clamp to, so the result is null.
    EXPECT_EQ(manager.loadLayout(0), nullptr);

    folder.write("bad.dat", std::string(kHeader) + card(1, 2, 3));
    manager.scanLayouts(folder.root());
    ASSERT_EQ(manager.count, 1);
    // The list still names the file after it is deleted. It is opened when the layout is loaded,
    // so that is where the failure shows, as null.
    std::remove((std::string(folder.root().c_str()) + "/layouts/bad.dat").c_str());
    EXPECT_EQ(manager.loadLayout(0), nullptr);
}

TEST(LayoutManager, FifoNamedDatIsNotScanned)
{
    LayoutFolder folder;
    // Opening a FIFO for reading waits for a writer, and there is none here. The scan must reject
    // it by type before opening it, or the test would hang.
    mkfifo((std::string(folder.root().c_str()) + "/layouts/pipe.dat").c_str(), 0600);
    folder.write("real.dat", kHeader);
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    EXPECT_EQ(names(manager), (std::vector<std::string> { "layouts\\real.dat" }));
}

TEST(LayoutManager, NormalizeAngleFoldsAsTheTableSays)
{
    // In these rows whole turns are dropped first, so 495 counts as 135. Up to 90 the angle stays,
    // from 91 to 179 it becomes -(180 + a), from 180 to 270 a - 180, and above that a - 360. 135
    // gives -315, 200 gives 20 and 300 gives -60. Negative angles are left as they are, even -400.
    struct Case {
        int degrees;
        int folded;
    } cases[] = {
        { 360, 0 }, { 720, 0 }, { 361, 1 }, { 495, -315 }, { 180, 0 }, { 1, 1 }, { 90, 90 }, { 91, -271 }, { 135, -315 },
        { 179, -359 }, { 181, 1 }, { 200, 20 }, { 270, 90 }, { 271, -89 }, { 300, -60 }, { 359, -1 }, { 0, 0 },
        { -30, -30 }, { -400, -400 }, { 2000000000, 20 }, { 100000, -80 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutManager::normalizeAngle(c.degrees), c.folded) << c.degrees;
}

TEST(LayoutManager, CornersOfAnUnrotatedCard)
{
    LayoutManager manager;
    // The folder need not exist: setup still takes the card size, which is all the corner
    // arithmetic uses.
    manager.setup(String("/nonexistent"), kCardWidth, kCardHeight);
    Point tr, br, bl, tl;
    manager.layoutCorners(0, 100, 100, &tr, &br, &bl, &tl);
    // The corners run clockwise on screen from the top right, with y growing downwards. Exact
    // values would be 132 and 68 across; truncation leaves the bottom right at 131 and the top
    // left at 69.
    struct Case {
        const Point& point;
        int x, y;
    } cases[] = { { tr, 132, 56 }, { br, 131, 144 }, { bl, 68, 144 }, { tl, 69, 56 } }; // truncation of r sin and r cos
    for (const Case& c : cases) {
        EXPECT_EQ(c.point.x, c.x);
        EXPECT_EQ(c.point.y, c.y);
    }
}

TEST(LayoutManager, CrossingTest)
{
    LayoutManager manager;
    manager.setup(String("/nonexistent"), kCardWidth, kCardHeight);
    // The corners go to cornersCross in the order layoutCorners fills them. Note that
    // layoutCorners takes the angle before the position.
    auto cross = [&](int x1, int y1, int a1, int x2, int y2, int a2) {
        Point a[4], b[4];
        manager.layoutCorners(a1, x1, y1, &a[0], &a[1], &a[2], &a[3]);
        manager.layoutCorners(a2, x2, y2, &b[0], &b[1], &b[2], &b[3]);
        return LayoutManager::cornersCross(&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3]);
    };
    struct Case {
        const char* what;
        int x1, y1, a1, x2, y2, a2;
        bool crosses;
    } cases[] = {
        { "same centre and angle", 100, 100, 0, 100, 100, 0, true },
        { "offset by half a width", 100, 100, 0, 132, 100, 0, true },
        { "rotated over another", 100, 100, 0, 120, 110, 30, true },
        { "far apart", 100, 100, 0, 400, 100, 0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cross(c.x1, c.y1, c.a1, c.x2, c.y2, c.a2), c.crosses) << c.what;

    // Fills the corners in the same order as layoutCorners: top right, bottom right, bottom left,
    // top left.
    auto square = [](Point* p, int left, int top, int size) {
        p[0].x = left + size, p[0].y = top;
        p[1].x = left + size, p[1].y = top + size;
        p[2].x = left, p[2].y = top + size;
        p[3].x = left, p[3].y = top;
    };
    Point a[4], b[4];
    // The first square covers 0 to 10. The others share its right edge, share the corner (10, 10),
    // or lie inside it from 3 to 7. None of these counts as crossing, although two cards with the
    // very same outline do.
    struct Outline {
        const char* what;
        int left, top, size;
    } outlines[] = { { "touching along an edge", 10, 0, 10 }, { "touching at a corner", 10, 10, 10 }, { "wholly inside", 3, 3, 4 } };
    for (const Outline& o : outlines) {
        square(a, 0, 0, 10);
        square(b, o.left, o.top, o.size);
        EXPECT_FALSE(LayoutManager::cornersCross(&a[0], &a[1], &a[2], &a[3], &b[0], &b[1], &b[2], &b[3])) << o.what;
    }
}

TEST(LayoutManager, FlagUncoveredMarksCardsNothingLaterCrosses)
{
    LayoutFolder folder;
    // The first and third cards are 32 apart and cross; the second is far from both. The order in
    // the file matters, because a card is compared with those after it.
    folder.write("stack.dat", std::string(kHeader) + card(100, 100, 0) + card(500, 100, 0) + card(132, 100, 0) + "stockpile\n");
    LayoutManager manager;
    manager.setup(folder.root(), kCardWidth, kCardHeight);
    lang::ObjectRef<LayoutInfo> layout(manager.loadLayout(0));
    ASSERT_TRUE(layout);
    manager.flagUncovered(layout.get());
    const int* p = layout->positions.data;
    EXPECT_EQ(p[LayoutInfo::kUncovered], 0);
    EXPECT_EQ(p[5 + LayoutInfo::kUncovered], 1);
    // The third card crosses the first, yet it counts as uncovered because no card comes after it.
    EXPECT_EQ(p[10 + LayoutInfo::kUncovered], 1);
}
