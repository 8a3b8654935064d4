#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantory {

// Shares what repeats across the lines of one feed: property names, parameter lists and short
// values ("TZID=Europe/Berlin" on every DTSTART, the same attendees on every event). A repeat
// costs a hash look-up instead of new strings, which is most of the reader's time on big feeds.
// Each table stops growing at `maxEntries`, so a feed of distinct texts cannot grow it without
// bound. One cache serves one parse.
class ICSLineCache {
public:
    static constexpr std::size_t maxEntries = 4096;
    // Longer values are rarely repeated and are decoded directly.
    static constexpr qsizetype maxValueBytes = 32;
    static constexpr qsizetype maxParametersBytes = 512;

    // The hash of a key; the seed is the process's, so a feed cannot aim its texts at one slot.
    static std::uint64_t seed();
    static std::uint32_t hash(QByteArrayView key, std::uint64_t seed);

    // An open-addressed table: a look-up reads one small slot array and, on a matching hash, the
    // key's bytes, where a node-based map would chase a pointer per entry.
    template <typename T> class Table {
    public:
        // The cached result for `key`, made by `make(key)` on the first sighting.
        template <typename Make> T get(QByteArrayView key, Make&& make)
        {
            const std::uint32_t hash = ICSLineCache::hash(key, seed_);
            size_t i = hash & mask_;
            if (!slots_.empty()) {
                for (;; i = (i + 1) & mask_) {
                    const Slot slot = slots_[i];
                    if (slot.entry == 0)
                        break;
                    if (slot.hash != hash)
                        continue;
                    const Entry& entry = entries_[slot.entry - 1];
                    if (entry.length == std::uint32_t(key.size())
                        && (key.isEmpty() || std::memcmp(keys_.data() + entry.offset, key.data(), size_t(key.size())) == 0))
                        return entry.value;
                }
            }
            T made = make(key);
            if (entries_.size() < maxEntries) {
                if ((entries_.size() + 1) * 2 > slots_.size()) {
                    grow();
                    i = findEmpty(hash);
                }
                entries_.push_back({std::uint32_t(keys_.size()), std::uint32_t(key.size()), made});
                keys_.insert(keys_.end(), key.data(), key.data() + key.size());
                slots_[i] = {hash, std::uint32_t(entries_.size())};
            }
            return made;
        }

    private:
        struct Slot {
            std::uint32_t hash;
            std::uint32_t entry; // position in `entries_` + 1; 0 is empty
        };
        struct Entry {
            std::uint32_t offset; // of the key in `keys_`
            std::uint32_t length;
            T value;
        };

        size_t findEmpty(std::uint32_t hash) const
        {
            size_t i = hash & mask_;
            while (slots_[i].entry != 0)
                i = (i + 1) & mask_;
            return i;
        }

        // At most half full, so probes stay short: 2 × maxEntries slots at most.
        void grow()
        {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
            mask_ = slots_.size() - 1;
            for (const Slot& slot : old) {
                if (slot.entry != 0)
                    slots_[findEmpty(slot.hash)] = slot;
            }
        }

        std::uint64_t seed_ = seed();
        std::vector<Slot> slots_;
        size_t mask_ = 0;
        std::vector<Entry> entries_;
        std::vector<char> keys_;
    };

    Table<QString> names; // upper-cased names and parameter keys
    Table<QString> values; // short property values
    Table<QMap<QString, QString>> parameters; // whole parameter lists, by their raw text
};

} // namespace vantory
