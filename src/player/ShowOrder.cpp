/*
 * Carries out the list and effect orders, drawing every random choice from a seeded TShowRandom so
 * a seed fixes the show. TItemOrder builds each round from the items not dropped and shuffles it
 * in Random order; TEffectOrder cycles through or draws from a fixed effect list.
 */
#include "player/ShowOrder.h"

#include <utility>

namespace player {

std::uint32_t MixSeed(std::uint64_t seed, std::uint64_t salt)
{
    // The salt is multiplied and xored into the seed so nearby salts such as 7 and 8 give
    // unrelated streams; the first output is discarded.
    TShowRandom random(seed ^ (salt * 0xD6E8FEB86659FD93ull));
    random.Next64();
    return random.Next32();
}

TItemOrder::TItemOrder(int count, TPlayOrder order, std::uint64_t seed)
    : m_order(order)
    , m_random(seed)
    , m_dropped(static_cast<std::size_t>(count > 0 ? count : 0), false)
    , m_live(count > 0 ? count : 0)
{}

void TItemOrder::NewRound()
{
    m_round.clear();
    for (std::size_t i = 0; i < m_dropped.size(); ++i) {
        if (!m_dropped[i])
            m_round.push_back(static_cast<int>(i));
    }
    m_position = 0;
    // Repeat rounds stay in index order, and a round of 0 or 1 items has nothing to shuffle.
    if (m_order != TPlayOrder::Random || m_round.size() < 2)
        return;
    // Fisher-Yates shuffle over the whole round.
    for (std::size_t i = m_round.size() - 1; i > 0; --i)
        std::swap(m_round[i], m_round[m_random.Below(static_cast<std::uint32_t>(i + 1))]);
    // When the shuffled round would start with the item just shown, the first entry is swapped
    // with a random later one; m_last is -1 before any item, so the first round is never changed.
    if (m_round.front() == m_last) {
        const std::size_t other = 1 + m_random.Below(static_cast<std::uint32_t>(m_round.size() - 1));
        std::swap(m_round.front(), m_round[other]);
    }
}

int TItemOrder::Next()
{
    if (m_live == 0)
        return -1;
    // Items dropped in the middle of a round are skipped; m_live > 0 guarantees a fresh round
    // holds at least one item, so the loop ends.
    for (;;) {
        if (m_position >= m_round.size())
            NewRound();
        const int item = m_round[m_position++];
        if (m_dropped[static_cast<std::size_t>(item)])
            continue;
        m_last = item;
        return item;
    }
}

void TItemOrder::Drop(int index)
{
    // Out-of-range and repeated drops are ignored, so m_live counts each item once.
    if (index < 0 || static_cast<std::size_t>(index) >= m_dropped.size() || m_dropped[static_cast<std::size_t>(index)])
        return;
    m_dropped[static_cast<std::size_t>(index)] = true;
    --m_live;
}

TEffectOrder::TEffectOrder(const std::vector<int>& effects, TPlayOrder order, std::uint64_t seed)
    : m_effects(effects)
    , m_order(order)
    , m_random(seed)
{}

int TEffectOrder::Next()
{
    if (m_effects.empty())
        return 0;
    std::size_t index = 0;
    // With n = 4 and last index 2, Below(3) gives 0 to 2 and 2 is shifted to 3, so 0, 1 and 3 come
    // evenly and 2 never repeats.
    if (m_order == TPlayOrder::Random) {
        const auto n = static_cast<std::uint32_t>(m_effects.size());
        if (n == 1 || m_lastIndex < 0) {
            index = m_random.Below(n);
        } else {
            // One of the others, evenly.
            index = m_random.Below(n - 1);
            if (index >= static_cast<std::size_t>(m_lastIndex))
                ++index;
        }
    } else {
        index = m_position;
        m_position = (m_position + 1) % m_effects.size();
    }
    m_lastIndex = static_cast<int>(index);
    return m_effects[index];
}

}  // namespace player
