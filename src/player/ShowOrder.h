#pragma once
// The orders of a show: which item, which effect and which piece of music comes next.
// Every random choice comes from TShowRandom, whose numbers are the same on every
// platform for a seed, so two players given the same seed make the same show.

#include <cstdint>
#include <vector>

namespace player {

// A small, fast generator (splitmix64) with a portable, documented sequence.
class TShowRandom {
public:
    explicit TShowRandom(std::uint64_t seed = 1)
        : m_state(seed)
    {}
    std::uint64_t Next64()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t Next32() { return static_cast<std::uint32_t>(Next64() >> 32); }
    // A number in [0, n) for n >= 1.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((std::uint64_t(Next32()) * n) >> 32); }

private:
    std::uint64_t m_state;
};

// A value mixed from a seed and a salt, for seeds of their own (per slot, per screen).
std::uint32_t MixSeed(std::uint64_t seed, std::uint64_t salt);

enum class TPlayOrder : std::uint8_t { Repeat = 0, Random = 1 };

// The order of a list: Repeat walks it round and round; Random plays each round in a
// fresh shuffle that never begins with the item the previous round ended with, so every
// item comes once per round and none twice in a row (unless it is the only one left).
class TItemOrder {
public:
    TItemOrder(int count, TPlayOrder order, std::uint64_t seed);
    // The next item, or -1 when no item is left.
    int Next();
    // Leaves an item out of every later choice (it cannot be shown).
    void Drop(int index);
    bool Empty() const { return m_live == 0; }
    int Live() const { return m_live; }

private:
    void NewRound();

    TPlayOrder m_order;
    TShowRandom m_random;
    std::vector<bool> m_dropped;
    std::vector<int> m_round;
    std::size_t m_position = 0;
    int m_last = -1;
    int m_live = 0;
};

// The effect of each transition: the given effects (the playable entries of the
// project's list), walked round and round (Repeat) or drawn at random without the same
// one twice in a row (Random). No effect means plain cuts: Next gives 0.
class TEffectOrder {
public:
    TEffectOrder(const std::vector<int>& effects, TPlayOrder order, std::uint64_t seed);
    int Next();
    bool Empty() const { return m_effects.empty(); }

private:
    std::vector<int> m_effects;
    TPlayOrder m_order;
    TShowRandom m_random;
    std::size_t m_position = 0;
    int m_lastIndex = -1;
};

}  // namespace player
