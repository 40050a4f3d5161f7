// Pictures decoded ahead of a data load on worker threads. The counting pass
// names the archive pictures the load will ask for, in the order it will ask;
// workers decode them while the load builds its sprites, and the load takes
// each one where it would have decoded it, waiting only for one that is not
// ready yet (or decoding it itself when no worker has started it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lang {
class Image;
}

class DecodeAhead {
public:
    // Pixels decoded ahead that the load has not taken yet: past this the
    // workers wait until the load takes some (each may finish the picture it
    // is on). The load gives up the pictures of hidden dialogs as it goes;
    // workers far ahead of it would hold them all at once. About four
    // full-screen pictures' worth costs the load little against no limit.
    static constexpr int64_t kMostPixelsAhead = 2 * 1024 * 1024;

    // Starts the workers on the names ("+item"; a name may come several
    // times, once for each time the load will ask for it). Once the pictures
    // decoded ahead hold `pixelBudget` pixels the workers take no more names
    // (each may finish the one it is on), so decoding ahead never holds much
    // more than the load itself may keep; the load decodes the rest itself.
    DecodeAhead(std::vector<std::string> names, int64_t pixelBudget, int64_t mostPixelsAhead = kMostPixelsAhead);
    // Stops the workers and drops every picture nobody took.
    ~DecodeAhead();

    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The next picture of that name (one reference for the caller), decoded
    // as Image(name) would; null when the list holds no more of that name.
    lang::Image* take(const std::string& name);

private:
    enum class Stage { Waiting, Decoding, Done, Taken };
    struct Entry {
        std::string name;
        Stage stage { Stage::Waiting };
        lang::Image* image { nullptr };
    };

    void work();
    static lang::Image* decode(const std::string& name);
    static int64_t pixelsOf(lang::Image* image);

    std::mutex m_lock;
    std::condition_variable m_decoded;
    // Signalled when the load takes a picture decoded ahead, or on stopping.
    std::condition_variable m_taken;
    std::vector<Entry> m_entries;
    // For each name, the indexes of its entries not yet asked for, in order.
    std::unordered_map<std::string, std::vector<size_t>> m_byName;
    std::unordered_map<std::string, size_t> m_nextOfName;
    size_t m_nextWaiting { 0 };
    int64_t m_pixelBudget;
    int64_t m_decodedPixels { 0 };
    int64_t m_mostPixelsAhead;
    // Pixels of the pictures decoded ahead and not taken yet.
    int64_t m_pixelsAhead { 0 };
    bool m_stopping { false };
    std::vector<std::thread> m_workers;
};
