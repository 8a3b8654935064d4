/*
 * Runs the link extractor over a folder of sample invitations and compares each result with the
 * one written in the file. A small reader splits a file into the extractor's three inputs, direct
 * URL, location and notes, plus the expected link. Adding a case takes only a new text file.
 */
#include "LauncherCore/Links/MeetingURLExtractor.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace vantory {
namespace {

// One file of Tests/Fixtures/invitations (the format is described in its README).
struct Invitation {
    std::optional<Url> directURL;
    std::optional<QString> location;
    std::optional<QString> notes;
    // Empty when the file says "none", meaning that no link may be found.
    std::optional<QString> expected;
};

// Reads "Key: value" lines up to "Notes:"; the rest of the file becomes the notes verbatim, line
// breaks included. "Expected" therefore has to come before "Notes:". An unknown key, a line
// without ": ", even a blank one, or a URL that does not parse makes the whole file unreadable, so
// a typo cannot pass as a missing field.
std::optional<Invitation> readInvitation(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString content = QString::fromUtf8(file.readAll());
    Invitation invitation;
    // Tells a file without "Expected" from one that expects "none"; both leave the expected link
    // empty.
    bool sawExpected = false;
    qsizetype lineStart = 0;
    while (lineStart < content.size()) {
        const qsizetype lineEnd = content.indexOf(u'\n', lineStart);
        const QString line = content.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
        lineStart = lineEnd < 0 ? content.size() : lineEnd + 1;
        if (line == u"Notes:") {
            invitation.notes = content.mid(lineStart);
            break;
        }
        const qsizetype colon = line.indexOf(u": ");
        if (colon < 0)
            return std::nullopt;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 2);
        if (key == u"URL") {
            invitation.directURL = Url::parse(value);
            if (!invitation.directURL)
                return std::nullopt;
        } else if (key == u"Location") {
            invitation.location = value;
        } else if (key == u"Expected") {
            sawExpected = true;
            if (value != u"none")
                invitation.expected = value;
        } else {
            return std::nullopt;
        }
    }
    if (!sawExpected)
        return std::nullopt;
    return invitation;
}

TEST(InvitationFixtures, EachYieldsItsJoinLink)
{
    const QDir folder(test::projectFixturePath(QStringLiteral("invitations")));
    const QStringList names = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // Without a lower bound, a missing or empty folder would let the test pass without checking
    // anything.
    ASSERT_GE(names.size(), 15) << folder.path().toStdString();
    for (const QString& name : names) {
        const std::optional<Invitation> invitation = readInvitation(folder.filePath(name));
        ASSERT_TRUE(invitation.has_value()) << "unreadable fixture " << name.toStdString();
        const std::optional<Url> link =
            MeetingURLExtractor::extract(invitation->directURL, invitation->location, invitation->notes);
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, invitation->expected)
            << name.toStdString();
    }
}

} // namespace
} // namespace vantory
