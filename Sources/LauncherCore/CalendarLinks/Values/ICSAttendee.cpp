#include "LauncherCore/CalendarLinks/Values/ICSAttendee.h"

#include "SharedCore/Graphemes.h"
#include "SharedCore/Url.h"
#include "SharedCore/WhiteSpace.h"

#include <QChar>
#include <QList>

#include <iterator>
#include <memory>
#include <vector>

namespace vantory {

namespace {

// Control and format characters (a decoded line feed, or a bidirectional override that would
// disguise the address) keep the value undecoded.
bool holdsControlCharacter(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// Graphemes::prefixWithinUtf8, sharing a text short enough that no UTF-16 unit count can exceed
// the cap: nearly every text of an attendee is.
QString capped(const QString& text, qsizetype maxBytes)
{
    if (text.size() <= maxBytes / 3)
        return text;
    return Graphemes::prefixWithinUtf8(text, maxBytes);
}


// The text upper-cased; one that already is comes back shared. Only ASCII is checked here; any
// other text goes through QString::toUpper.
QString upperCased(const QString& text)
{
    // Checked whole, without stopping early: nearly every text is upper-case already.
    bool lower = false;
    for (const QChar c : text)
        lower |= c.unicode() >= 0x80 || char16_t(c.unicode() - u'a') <= u'z' - u'a';
    return lower ? text.toUpper() : text;
}

// Whether `text` begins with "mailto:" in any case: compared as ASCII, unless a character there
// is not, which takes Qt's full case folding.
bool startsWithMailto(QStringView text)
{
    static constexpr char16_t prefix[] = u"mailto:";
    constexpr qsizetype length = std::size(prefix) - 1;
    if (text.size() < length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.startsWith(QStringView(prefix, length), Qt::CaseInsensitive);
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

constexpr QStringView cnKey = u"CN";
constexpr QStringView partstatKey = u"PARTSTAT";
constexpr QStringView roleKey = u"ROLE";

} // namespace

namespace {

ICSAttendee read(const ICSProperty& property);

// A feed names the same people on event after event, and its reader hands a repeated line's
// value and parameters out as shared texts (ICSLineCache). Each thread keeps its last readings
// of such shared texts, so a repeat costs a few comparisons of addresses. The kept copies hold
// the texts alive: an address that matches is never a freed one reused for another text. The
// table is bounded, and it goes with its thread (the feed workers end when idle).
class Readings {
public:
    ICSAttendee get(const ICSProperty& property)
    {
        // A text nothing else shares is not from the reader's cache, and will not come again.
        if (property.value.isDetached())
            return read(property);
        // A shared list of parameters is known by where its first key lives.
        const quintptr parameters =
            property.parameters.isEmpty() ? 0 : quintptr(&property.parameters.cbegin().key());
        const quintptr key = quintptr(property.value.constData()) ^ (parameters * 0x9E3779B97F4A7C15ULL);
        // Two places per key, the one read longer ago making way.
        const size_t set = ((key ^ (key >> 29)) % (slots_.size() / 2)) * 2;
        for (size_t way = set; way < set + 2; ++way) {
            const Reading& slot = slots_[way];
            if (slot.value.isSharedWith(property.value) && slot.value.constData() == property.value.constData()
                && slot.value.size() == property.value.size() && slot.parameters.isSharedWith(property.parameters)) {
                older_[set / 2] = way == set;
                return slot.attendee;
            }
        }
        const size_t way = set + (older_[set / 2] ? 1 : 0);
        older_[set / 2] = !older_[set / 2];
        slots_[way] = {property.value, property.parameters, read(property)};
        return slots_[way].attendee;
    }

private:
    struct Reading {
        QString value;
        QMap<QString, QString> parameters;
        ICSAttendee attendee;
    };
    std::vector<Reading> slots_ = std::vector<Reading>(1024);
    // For each pair of places, whether the second was read longer ago.
    std::vector<bool> older_ = std::vector<bool>(512);
};

} // namespace

ICSAttendee ICSAttendee::from(const ICSProperty& property)
{
    // Made on first use: threads that read no feed carry nothing.
    static thread_local std::unique_ptr<Readings> readings;
    if (!readings)
        readings = std::make_unique<Readings>();
    return readings->get(property);
}

namespace {

ICSAttendee read(const ICSProperty& property)
{
    ICSAttendee attendee;
    QStringView written = WhiteSpace::trimmedWhitespaceView(property.value);
    QString address;
    if (startsWithMailto(written)) {
        written = written.sliced(7);
        // Without a "%" there is nothing to decode, and the text stays as written either way.
        std::optional<QString> decoded;
        if (written.contains(u'%'))
            decoded = Url::percentDecode(written);
        address = decoded && !holdsControlCharacter(*decoded) ? *decoded : written.toString();
    } else {
        address = written.size() == property.value.size() ? property.value : written.toString();
    }
    address = capped(address, ICSAttendee::maxEmailBytes);
    if (!address.isEmpty())
        attendee.email = address;

    // One pass over the few parameters finds the three read here.
    for (auto it = property.parameters.cbegin(); it != property.parameters.cend(); ++it) {
        if (it.key() == cnKey) {
            if (QString name = capped(*it, ICSAttendee::maxNameBytes); !name.isEmpty())
                attendee.name = std::move(name);
        } else if (it.key() == partstatKey) {
            attendee.partstat = upperCased(capped(*it, ICSAttendee::maxParameterBytes));
        } else if (it.key() == roleKey) {
            attendee.role = upperCased(capped(*it, ICSAttendee::maxParameterBytes));
        }
    }
    return attendee;
}

} // namespace

} // namespace vantory
