// Layout files: the folder scan, the positional reader, the angle fold, the
// corners of a rotated card and the test whether two card outlines cross.
#include "game/LayoutManager.h"

#include "game/LayoutInfo.h"
#include "host/Files.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/StreamTokenizer.h"
#include "lang/Synchronized.h"
#include "sprite/RotateCardSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace lang;

namespace {

// Finds the board layouts in the data folder, reads one into a LayoutInfo and works out which
// cards lie uncovered. setup must come first: it stores the card size as a half diagonal and its
// angle, which layoutCorners needs, and fills the sorted name list that loadLayout indexes.
// loadLayout reads purely by token position, so header and card lines must keep their token
// counts. flagUncovered is a separate step on a loaded layout; it compares outlines through
// layoutCorners and cornersCross.
constexpr double kPi = 3.14159265358979;
constexpr int kHeaderTitleToken = 7;
constexpr int kHeaderTokens = 14;

// Line ends are not tokens and text after a semicolon is dropped, so neither shifts the positions
// the reader counts by.
void setUpTokenizer(StreamTokenizer& tokens)
{
    tokens.eolIsSignificant(false);
    tokens.commentChar(';');
    tokens.quoteChar('"');
    tokens.parseNumbers();
}

// A number from the file, fraction dropped and saturated, so that a huge or
// non-finite value can neither overflow the conversion nor stall the angle fold.
int fileNumber(double value)
{
    // NaN fails both comparisons below and would reach the cast, where the result is undefined.
    if (std::isnan(value))
        return 0;
    if (value > LayoutManager::kCoordinateLimit)
        return LayoutManager::kCoordinateLimit;
    if (value < -LayoutManager::kCoordinateLimit)
        return -LayoutManager::kCoordinateLimit;
    return static_cast<int>(value);
}

// The next token's number; at the end of the input the last number read.
int readNumber(StreamTokenizer& tokens)
{
    tokens.nextToken();
    return fileNumber(tokens.nval);
}

void skipTokens(StreamTokenizer& tokens, int n)
{
    for (int i = 0; i < n; ++i)
        tokens.nextToken();
}

bool endsWithSeparator(const String& path)
{
    return path.endsWith("\\") || path.endsWith("/");
}

// Reads at most `limit` bytes of a file into memory, so that a file that never
// ends (a device, a huge sparse file) cannot keep the reader going. The buffer
// grows with what is read, so a small file costs a small buffer. Throws as
// FileInputStream does.
std::vector<unsigned char> readFilePrefix(const String& path, int limit = LayoutManager::kMaxFileBytes)
{
    constexpr int kChunkBytes = 1 << 16;
    ObjectRef<FileInputStream> file(new FileInputStream(path));
    std::vector<unsigned char> bytes;
    int total = 0;
    // With a limit of 150000 and full reads, the rooms are 65536, 65536 and 18928 bytes. A short
    // read just moves total on by what came.
    while (total < limit) {
        int room = std::min(kChunkBytes, limit - total);
        bytes.resize(static_cast<size_t>(total + room));
        int count = file->read(bytes.data(), total, room);
        if (count <= 0)
            break;
        total += count;
    }
    file->close();
    // Cuts off the part of the last chunk that was not filled.
    bytes.resize(static_cast<size_t>(total));
    return bytes;
}

// Layout files are text: a control byte other than the line and page breaks
// (or a DOS end-of-file mark) means the file is something else that happens to
// start with the right word, and it is left out of the scan.
bool isText(const std::vector<unsigned char>& bytes)
{
    for (unsigned char b : bytes) {
        bool allowedControl = b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' || b == 0x1A;
        // Bytes from 128 up pass, so accented letters in any single-byte or UTF-8 text are
        // accepted.
        if ((b < 32 && !allowedControl) || b == 127)
            return false;
    }
    return true;
}

// Side of point (e, f) to the line through (a, b) and (c, d): 1 or -1, never 0.
int side(const Point* p, const Point* q, const Point* r)
{
    // The casts come before the subtractions, so large coordinates cannot overflow an int. For p
    // (0,0), q (10,0) and r (5,5), lhs is 0 and rhs is 50, giving 1; r (5,-5) gives -1, and so
    // does a point on the line.
    double lhs = (static_cast<double>(q->y) - p->y) * (static_cast<double>(r->x) - p->x);
    double rhs = (static_cast<double>(r->y) - p->y) * (static_cast<double>(q->x) - p->x);
    return lhs < rhs ? 1 : -1;
}

bool segmentsCross(const Point* a, const Point* b, const Point* c, const Point* d)
{
    // Each side is 1 or -1, so a product of -1 means the two ends lie on different sides. Both
    // segments must split the other one; a single test would accept segments that merely point at
    // each other.
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

} // namespace

LayoutManager::~LayoutManager()
{
    releaseFiles();
}

// The names were created with new in scanLayouts and are owned by this list. With count at 0,
// loadLayout returns null until a new scan.
void LayoutManager::releaseFiles()
{
    for (int i = 0; i < files.length; ++i)
        lang::release(files.items[i]);
    files.setLength(0);
    count = 0;
}

void LayoutManager::setup(const String& dataDirectory, int width, int height)
{
    cardWidth = width;
    cardHeight = height;
    // A card of 60 by 80 gives a half diagonal of 50 and a diagonal angle of about 53.13 degrees.
    halfDiagonal = std::sqrt((width / 2.0) * (width / 2.0) + (height / 2.0) * (height / 2.0));
    diagonalAngle = halfDiagonal > 0 ? std::asin((height / 2.0) / halfDiagonal) * 180 / kPi : 0;
    directory = dataDirectory;
    scanLayouts(dataDirectory);
}

void LayoutManager::scanLayouts(const String& dataDirectory)
{
    String folder(dataDirectory);
    if (!endsWithSeparator(folder))
        folder.append("\\");
    folder.append("layouts\\");

    std::vector<String*> found;
    for (const host::FileEntry& entry : host::Files::listFiles(host::Files::normalizePath(folder.c_str()), "*.dat")) {
        if (entry.hidden)
            continue;
        // A file that cannot be read is left out and the scan goes on with the next one.
        try {
            // The check needs the full path, but the stored name is relative to the data
            // directory, which loadLayout puts in front again.
            if (isLayoutFile(folder + entry.name.c_str()))
                found.push_back(new String(String("layouts\\") + entry.name.c_str()));
        } catch (Exception* e) {
            e->release();
        }
    }

    releaseFiles();
    files.setLength(static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        files.items[i] = found[i];
    count = files.length;
    // Sorting fixes what an index means to loadLayout: a place in name order, not in folder order.
    files.sortIgnoreCase();
}

bool LayoutManager::isLayoutFile(const String& path)
{
    String normalized(host::Files::normalizePath(path.c_str()).c_str());
    // Without a slash lastIndexOf gives -1, so the substring starts at 0 and keeps the whole name.
    String name = normalized.substring(normalized.lastIndexOf('/') + 1);
    if (name.startsWith(".DS") || name.startsWith("QM_"))
        return false;
    // One byte past the reader's limit tells a file the reader could not read
    // whole, which is not a layout either.
    std::vector<unsigned char> bytes = readFilePrefix(path, kMaxFileBytes + 1);
    if (bytes.size() > static_cast<size_t>(kMaxFileBytes) || !isText(bytes))
        return false;
    ObjectRef<ByteArrayInputStream> input(new ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size())));
    StreamTokenizer tokens(input.get());
    setUpTokenizer(tokens);
    return tokens.nextToken() == StreamTokenizer::TT_WORD && tokens.sval.equalsIgnoreCase("<images>");
}

// Returns a new layout that the caller must release, or null when there are no files or reading
// throws. The uncovered flags are not set here.
LayoutInfo* LayoutManager::loadLayout(int index)
{
    if (count <= 0)
        return nullptr;
    // An index out of range is clamped, not refused: with 12 files, 20 reads the last one and -3
    // the first.
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;

    ObjectRef<LayoutInfo> layout(new LayoutInfo);
    const String* name = static_cast<const String*>(files.items[index]);
    layout->fileName = *name;
    try {
        // Declared before the stream, so the buffer is destroyed after it.
        std::vector<unsigned char> bytes;
        ObjectRef<InputStream> input;
        // A name starting with a plus sign is itself the input and no file is opened.
        if (name->startsWith("+")) {
            input.reset(new ByteArrayInputStream(*name));
        } else {
            String path(directory);
            if (!endsWithSeparator(path))
                path.append("\\");
            path.append(*name);
            bytes = readFilePrefix(path);
            input.reset(new ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size())));
        }
        StreamTokenizer tokens(input.get());
        setUpTokenizer(tokens);
        // The title is the seventh token. Two more are skipped below, then the remaining 14 - 7 -
        // 2 = 5, which leaves the reader at the first card.
        skipTokens(tokens, kHeaderTitleToken);
        layout->title = tokens.sval;
        skipTokens(tokens, 2);
        setBackgroundNumber(layout.get());
        skipTokens(tokens, kHeaderTokens - kHeaderTitleToken - 2);
        readCards(tokens, layout.get());
        input->close();
    } catch (Exception* e) {
        e->release();
        return nullptr;
    }
    return layout.take();
}

// One card takes ten tokens: the first is checked for the end word, four are skipped, then come x,
// y and angle, one more skipped, and the value.
void LayoutManager::readCards(StreamTokenizer& tokens, LayoutInfo* layout)
{
    IntArray& positions = layout->positions;
    // Sized for the largest layout first and cut to the cards read at the end. This also bounds
    // the loop when the end word never comes.
    positions.setLength(kMaxCards * LayoutInfo::kIntsPerCard);
    int i = 0;
    for (; i < positions.length; i += LayoutInfo::kIntsPerCard) {
        tokens.nextToken();
        if (tokens.sval.equalsIgnoreCase("stockpile"))
            break;
        skipTokens(tokens, 4);
        int x = readNumber(tokens);
        int y = readNumber(tokens);
        int angle = normalizeAngle(readNumber(tokens));
        skipTokens(tokens, 1);
        int value = readNumber(tokens);
        positions.data[i + LayoutInfo::kX] = x;
        positions.data[i + LayoutInfo::kY] = y;
        positions.data[i + LayoutInfo::kAngle] = angle;
        positions.data[i + LayoutInfo::kValue] = value;
    }
    // i moves in steps of five, so stopping after 28 cards leaves it at 140 and the count at 28.
    layout->cardCount = i / LayoutInfo::kIntsPerCard;
    positions.setLength(i);
}

void LayoutManager::setBackgroundNumber(LayoutInfo* layout)
{
    const String& title = layout->title;
    // The number starts after the first three characters, so "abc12" gives 12; a title of three
    // characters or fewer gives 0.
    layout->backgroundNumber = title.length() > 3 ? parseInt(title.c_str() + 3) : 0;
}

// 450 becomes 449 % 360 + 1 = 90, and 720 becomes 360 and then 0. Negative angles are returned as
// they are, so folding an already folded angle changes nothing.
int LayoutManager::normalizeAngle(int a)
{
    // Angles above 360 fold down by whole turns to 1..360 in one step.
    if (a > 360)
        a = (a - 1) % 360 + 1;
    if (a == 360 || a == 180)
        return 0;
    // 120 becomes -300, the same direction as 60 for sine and cosine.
    if (a >= 91 && a <= 179)
        return -180 - a;
    if (a >= 181 && a <= 270)
        return a - 180;
    if (a >= 271 && a <= 359)
        return a - 360;
    return a;
}

// The points come in order around the outline, which cornersCross relies on to form edges. Screen
// y grows downwards, so an upward offset is subtracted. For a 60 by 80 card at (100,100) and angle
// 0 they are about (130,60), (130,140), (70,140) and (70,60); the casts can pull an offset up to a
// pixel towards the centre.
void LayoutManager::layoutCorners(double angle, int x, int y, Point* topRight, Point* bottomRight, Point* bottomLeft,
    Point* topLeft) const
{
    double c = angle;
    if (angle > -90) {
        // Limited before the cast, because converting a double outside the int range is undefined.
        double limited = angle > kCoordinateLimit ? kCoordinateLimit : angle;
        c = normalizeAngle(static_cast<int>(limited));
    }
    double r = halfDiagonal;
    double t1 = (c + diagonalAngle) * 2 * kPi / 360;
    double t2 = (90 - diagonalAngle + c) * 2 * kPi / 360;
    int c1 = static_cast<int>(r * std::cos(t1));
    int s1 = static_cast<int>(r * std::sin(t1));
    int s2 = static_cast<int>(r * std::sin(t2));
    int c2 = static_cast<int>(r * std::cos(t2));

    topRight->x = x + c1;
    topRight->y = y - s1;
    bottomRight->x = x + s2;
    // The cosine and sine lose their sign here, so the comparison with 49 picks the side of the
    // centre. It is a fixed number tied to the card's proportions: a different width to height
    // ratio changes the tilt at which a lower corner reaches the centre line.
    bottomRight->y = c <= 49 ? y + std::abs(c2) : y - std::abs(c2);
    bottomLeft->x = x - c1;
    bottomLeft->y = c >= -49 ? y + std::abs(s1) : y - std::abs(s1);
    topLeft->x = x - s2;
    topLeft->y = y - c2;
}

bool LayoutManager::cornersCross(const Point* a1, const Point* a2, const Point* a3, const Point* a4, const Point* b1,
    const Point* b2, const Point* b3, const Point* b4)
{
    // The first corner is repeated at the end so that the loop also forms the closing edge.
    const Point* first[5] = { a1, a2, a3, a4, a1 };
    const Point* second[5] = { b1, b2, b3, b4, b1 };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (segmentsCross(first[i], first[i + 1], second[j], second[j + 1]))
                return true;
        }
    }
    // Only edges are compared, so an outline lying wholly inside the other gives false. Outlines
    // from layoutCorners share one card size.
    return false;
}

void LayoutManager::cornersOfSprite(RotateCardSprite* sprite, Point* topRight, Point* bottomRight, Point* bottomLeft,
    Point* topLeft) const
{
    layoutCorners(sprite->angle, sprite->x, sprite->y, topRight, bottomRight, bottomLeft, topLeft);
}

// The sprites play no part in the result; the corners must already be filled in, as
// cornersOfSprite does.
bool LayoutManager::spritesCross(RotateCardSprite*, const Point* a1, const Point* a2, const Point* a3, const Point* a4,
    RotateCardSprite*, const Point* b1, const Point* b2, const Point* b3, const Point* b4)
{
    return cornersCross(a1, a2, a3, a4, b1, b2, b3, b4);
}

// Later cards in the list count as lying on top, so a card is checked only against those after it.
// If card 2 of three crosses card 0 alone, the flags are 0, 1, 1; the last card stays uncovered.
void LayoutManager::flagUncovered(LayoutInfo* layout)
{
    int* positions = layout->positions.data;
    auto cornersOf = [&](int card, Point* corners) {
        const int* p = positions + card * LayoutInfo::kIntsPerCard;
        layoutCorners(p[LayoutInfo::kAngle], p[LayoutInfo::kX], p[LayoutInfo::kY], &corners[0], &corners[1], &corners[2], &corners[3]);
    };
    for (int i = 0; i < layout->cardCount; ++i) {
        Point mine[4];
        cornersOf(i, mine);
        // A reference into the positions array, so the result is stored in the layout directly.
        int& flag = positions[i * LayoutInfo::kIntsPerCard + LayoutInfo::kUncovered];
        flag = 1;
        for (int j = i + 1; j < layout->cardCount; ++j) {
            Point theirs[4];
            cornersOf(j, theirs);
            if (cornersCross(&mine[0], &mine[1], &mine[2], &mine[3], &theirs[0], &theirs[1], &theirs[2], &theirs[3])) {
                flag = 0;
                // One covering card settles it, so the rest need no test.
                break;
            }
        }
    }
}
