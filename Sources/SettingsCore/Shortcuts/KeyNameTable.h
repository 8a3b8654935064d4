#pragma once

#include <QChar>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <utility>

namespace vantory {

// A fixed two-way table between the one-character shortcut key names and one platform's key
// numbers. Built once and then only read, so it is safe to share between threads.
template <typename Code> class KeyNameTable {
public:
    KeyNameTable(std::initializer_list<std::pair<char16_t, Code>> entries)
    {
        for (const auto& [key, code] : entries) {
            codes_.insert(QString(QChar(key)), code);
            keys_.insert(code, QString(QChar(key)));
        }
    }

    std::optional<Code> code(QStringView key) const
    {
        const auto found = codes_.constFind(key.toString());
        if (found == codes_.constEnd())
            return std::nullopt;
        return *found;
    }

    std::optional<QString> key(Code code) const
    {
        const auto found = keys_.constFind(code);
        if (found == keys_.constEnd())
            return std::nullopt;
        return *found;
    }

    const QMap<QString, Code>& codes() const { return codes_; }

private:
    QMap<QString, Code> codes_;
    QHash<Code, QString> keys_;
};

} // namespace vantory
