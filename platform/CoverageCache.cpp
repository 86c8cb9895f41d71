/*
 * Keeps renderings in a list, most recently used first, with an index from each text to its node;
 * find moves a hit to the front, and insert adds at the front and drops from the back.
 */
#include "platform/CoverageCache.h"

namespace platform {

const Coverage* CoverageCache::find(const std::string& text) {
    const auto found = m_index.find(text);
    if (found == m_index.end())
        return nullptr;
    // Splicing moves the node itself, so the iterator the index holds stays valid.
    m_recentlyUsed.splice(m_recentlyUsed.begin(), m_recentlyUsed, found->second);
    return &found->second->second;
}

const Coverage& CoverageCache::insert(std::string text, Coverage coverage) {
    m_recentlyUsed.emplace_front(text, std::move(coverage));
    m_index.emplace(std::move(text), m_recentlyUsed.begin());
    m_bytes += CostOf(m_recentlyUsed.front());
    while (m_bytes > m_capacity && m_recentlyUsed.size() > 1) {
        m_bytes -= CostOf(m_recentlyUsed.back());
        m_index.erase(m_recentlyUsed.back().first);
        m_recentlyUsed.pop_back();
    }
    return m_recentlyUsed.front().second;
}

std::size_t CoverageCache::CostOf(const Entry& entry) {
    // The text is held twice, in the entry and as the key of the index.
    return 2 * entry.first.size() + entry.second.values.size();
}

} // namespace platform
