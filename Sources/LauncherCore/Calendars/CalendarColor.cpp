/*
 * Normalises a calendar's colour text to upper-case #RRGGBB. `hexText` sends text starting with #
 * to the hex parser and the rest to the rgb()/rgba() parser; both return three shares of full
 * intensity, which `channel` scales to 0 to 255. Missing, blank or unreadable text gives the
 * fallback colour.
 */
#include "LauncherCore/Calendars/CalendarColor.h"

#include "SharedCore/AsciiDigits.h"
#include "SharedCore/WhiteSpace.h"

#include <QList>

#include <array>
#include <cmath>

namespace vantory::CalendarColor {

namespace {

// A channel as a share of full intensity: numerator over denominator.
struct Share {
    double numerator = 0;
    double denominator = 1;
};

// Clamps out-of-range shares and rounds down: 50% is 50 * 255 / 100 = 127.5, so 127.
int channel(Share share)
{
    if (!(share.numerator > 0))
        return 0;
    if (share.numerator >= share.denominator)
        return 255;
    // Integer numerators make this exact: a share that is not a whole channel lies at least
    // 1/denominator away from one, far beyond the rounding of the division.
    return int(std::floor(share.numerator * 255 / share.denominator));
}

std::optional<std::array<Share, 3>> hexShares(QStringView digits)
{
    // Allows one to four digits per channel. Forms with alpha, of four or eight digits, do not
    // divide by three and are rejected.
    if (digits.isEmpty() || digits.size() % 3 != 0 || digits.size() > 12)
        return std::nullopt;
    const qsizetype width = digits.size() / 3;
    std::array<Share, 3> shares;
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        for (QChar c : digits.sliced(i * width, width)) {
            const int digit = AsciiDigits::hexValue(c.unicode());
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        // The denominator is the largest value of that width, 15 for one digit and 255 for two, so
        // 8 in #F80 becomes 8 * 255 / 15 = 136, or 88 in hex.
        shares[i] = {value, std::pow(16.0, double(width)) - 1};
    }
    return shares;
}

std::optional<Share> functionalShare(QStringView text)
{
    // `trimmed` owns the text that `number` views, so it must outlive the parsing.
    const QString trimmed = WhiteSpace::trimmedWhitespace(text);
    const bool percent = trimmed.endsWith(u'%');
    const QStringView number = percent ? QStringView(trimmed).chopped(1) : QStringView(trimmed);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return Share{value, percent ? 100.0 : 255.0};
}

std::optional<std::array<Share, 3>> functionalShares(QStringView text)
{
    const bool hasAlpha = text.startsWith(u"rgba(", Qt::CaseInsensitive);
    const qsizetype open = hasAlpha ? 5 : 4;
    if (!(hasAlpha || text.startsWith(u"rgb(", Qt::CaseInsensitive)) || !text.endsWith(u')'))
        return std::nullopt;
    // The prefix ends in an opening bracket and the text in a closing one, so the slice length
    // cannot be negative.
    const QList<QStringView> parts = text.sliced(open, text.size() - open - 1).split(u',');
    if (parts.size() != (hasAlpha ? 4 : 3))
        return std::nullopt;
    std::array<Share, 3> shares;
    // Only the three colour parts are read; an alpha part must be present for rgba() but its
    // content is ignored.
    for (int i = 0; i < 3; ++i) {
        const auto share = functionalShare(parts[i]);
        if (!share)
            return std::nullopt;
        shares[i] = *share;
    }
    return shares;
}

} // namespace

QString hexText(const std::optional<QString>& colour)
{
    const QString fallback = QString::fromUtf16(fallbackHex);
    const std::optional<QString> text = trimmedNonEmpty(colour);
    if (!text)
        return fallback;
    const auto shares = text->startsWith(u'#') ? hexShares(QStringView(*text).sliced(1)) : functionalShares(*text);
    if (!shares)
        return fallback;
    // Each channel is padded to two hex digits, so 5 becomes 05 and the text stays seven
    // characters long.
    return QStringLiteral("#%1%2%3")
        .arg(channel((*shares)[0]), 2, 16, QChar(u'0'))
        .arg(channel((*shares)[1]), 2, 16, QChar(u'0'))
        .arg(channel((*shares)[2]), 2, 16, QChar(u'0'))
        .toUpper();
}

} // namespace vantory::CalendarColor
