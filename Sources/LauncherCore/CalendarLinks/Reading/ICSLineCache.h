#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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

    template <typename T> class Table {
    public:
        // The cached result for `key`, made by `make(key)` on the first sighting.
        template <typename Make> T get(QByteArrayView key, Make&& make)
        {
            const std::string_view view(key.data(), size_t(key.size()));
            if (const auto found = entries_.find(view); found != entries_.end())
                return found->second;
            T made = make(key);
            if (entries_.size() < maxEntries)
                entries_.emplace(std::string(view), made);
            return made;
        }

    private:
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        };
        std::unordered_map<std::string, T, Hash, std::equal_to<>> entries_;
    };

    Table<QString> names; // upper-cased names and parameter keys
    Table<QString> values; // short property values
    Table<QMap<QString, QString>> parameters; // whole parameter lists, by their raw text
};

} // namespace vantory
