// DecodeAhead: the worker pool and the hand-over of decoded pictures. One
// lock guards the entry table; decoding runs outside it (the archive's own
// monitor serialises the reads of item bytes).
#include "engine/DecodeAhead.h"

#include "lang/String.h"
#include "platform/Image.h"

#include <algorithm>

namespace {

// Workers beyond this bring no more: the load itself is one thread and the
// pictures of one screen are few.
constexpr unsigned kMostWorkers = 6;

unsigned workerCount(size_t names)
{
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // One core stays with the load, which decodes what no worker reached.
    unsigned wanted = std::min(cores > 1 ? cores - 1 : 1u, kMostWorkers);
    return static_cast<unsigned>(std::min<size_t>(wanted, names));
}

} // namespace

DecodeAhead::DecodeAhead(std::vector<std::string> names, int64_t pixelBudget, int64_t mostPixelsAhead)
    : m_pixelBudget(pixelBudget)
    , m_mostPixelsAhead(mostPixelsAhead)
{
    m_entries.reserve(names.size());
    for (std::string& name : names) {
        m_byName[name].push_back(m_entries.size());
        m_entries.push_back({ std::move(name) });
    }
    unsigned workers = workerCount(m_entries.size());
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

DecodeAhead::~DecodeAhead()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_taken.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    for (Entry& entry : m_entries)
        lang::release(entry.image);
}

lang::Image* DecodeAhead::decode(const std::string& name)
{
    return new lang::Image(lang::String(name.c_str()));
}

int64_t DecodeAhead::pixelsOf(lang::Image* image)
{
    return image && image->isLoaded() ? static_cast<int64_t>(image->getWidth()) * image->getHeight() : 0;
}

void DecodeAhead::work()
{
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_taken.wait(guard, [this] { return m_stopping || m_pixelsAhead < m_mostPixelsAhead; });
            while (m_nextWaiting < m_entries.size() && m_entries[m_nextWaiting].stage != Stage::Waiting)
                ++m_nextWaiting;
            if (m_stopping || m_nextWaiting == m_entries.size() || m_decodedPixels >= m_pixelBudget)
                return;
            index = m_nextWaiting++;
            m_entries[index].stage = Stage::Decoding;
        }
        lang::Image* image = decode(m_entries[index].name);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_decodedPixels += pixelsOf(image);
            m_pixelsAhead += pixelsOf(image);
            m_entries[index].image = image;
            m_entries[index].stage = Stage::Done;
        }
        m_decoded.notify_all();
    }
}

lang::Image* DecodeAhead::take(const std::string& name)
{
    std::unique_lock<std::mutex> guard(m_lock);
    auto found = m_byName.find(name);
    if (found == m_byName.end())
        return nullptr;
    size_t& next = m_nextOfName[name];
    if (next >= found->second.size())
        return nullptr;
    Entry& entry = m_entries[found->second[next++]];
    if (entry.stage == Stage::Waiting) {
        // No worker has reached it: the load decodes it now itself.
        entry.stage = Stage::Taken;
        guard.unlock();
        return decode(entry.name);
    }
    m_decoded.wait(guard, [&entry] { return entry.stage == Stage::Done; });
    entry.stage = Stage::Taken;
    lang::Image* image = entry.image;
    entry.image = nullptr;
    m_pixelsAhead -= pixelsOf(image);
    guard.unlock();
    m_taken.notify_all();
    return image;
}
