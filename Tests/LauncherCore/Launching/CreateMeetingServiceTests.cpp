/*
 * Checks the choices for starting a new meeting: the address each one opens, its platform and its
 * shown name. Meet, Zoom and Teams have fixed addresses, while the custom choice takes its address
 * from the user's text and may yield none. The last test pins the raw texts and the order of the
 * cases.
 */
#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Links/MeetingPlatforms.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using S = CreateMeetingService;

TEST(CreateMeetingService, FixedAddressesIgnoreTheCustomText)
{
    const struct {
        CreateMeetingService service;
        const char* address;
        MeetingPlatform platform;
        const char* name;
    } cases[] = {
        {S::meet, "https://meet.google.com/new", MeetingPlatform::meet, "Google Meet"},
        {S::zoom, "https://zoom.us/start?confno=new", MeetingPlatform::zoom, "Zoom"},
        {S::teams, "https://teams.microsoft.com/l/meeting/new", MeetingPlatform::teams, "Microsoft Teams"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Run with an empty and a filled custom text, since a leftover custom address must not
        // replace a fixed one.
        for (const QString& custom : {QString(), QString("https://example.com/room")}) {
            const auto address = url(c.service, custom);
            ASSERT_TRUE(address);
            EXPECT_EQ(address->text(), QString::fromUtf8(c.address));
            // Each fixed address is a link of its own platform.
            EXPECT_EQ(MeetingPlatforms::detect(address), c.platform);
        }
        EXPECT_EQ(platform(c.service), c.platform);
        EXPECT_EQ(displayName(c.service), QString::fromUtf8(c.name));
    }
    // The custom choice reports no known platform, whatever its address might point to.
    EXPECT_EQ(platform(S::custom), MeetingPlatform::unknown);
    EXPECT_EQ(displayName(S::custom), u"Custom URL");
}

TEST(CreateMeetingService, CustomAddressNeedsAScheme)
{
    // Outer whitespace is trimmed, then the text must be a valid address with a scheme. Any scheme
    // will do, mailto included, but none is added: "example.com" gives nothing. A space inside is
    // neither removed nor encoded, so "a room" is refused.
    const struct {
        const char* text;
        const char* expected; // nullptr: nothing
    } cases[] = {
        {"  https://example.com/room/42 \n", "https://example.com/room/42"},
        {"zoommtg://zoom.us/start?confno=new", "zoommtg://zoom.us/start?confno=new"},
        {"mailto:host@example.com", "mailto:host@example.com"},
        {" \n\t", nullptr},
        {"", nullptr},
        {"example.com", nullptr},
        {"example.com/room", nullptr},
        {"https://example.com/a room", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = url(S::custom, QString::fromUtf8(c.text));
        // A null expectation means that no address may come back, which is different from an empty
        // one.
        if (c.expected) {
            ASSERT_TRUE(address);
            EXPECT_EQ(address->text(), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(address, std::nullopt);
        }
    }
}

TEST(CreateMeetingService, RawTextsAreExact)
{
    EXPECT_EQ(fromRawValue<CreateMeetingService>(u"teams"), S::teams);
    EXPECT_EQ(fromRawValue<CreateMeetingService>(u"custom"), S::custom);
    // Raw texts are matched with their case, so "Zoom" fails where "zoom" is meant, and unknown or
    // empty text gives nothing instead of a default.
    for (const char* text : {"Zoom", "automatic", ""})
        EXPECT_EQ(fromRawValue<CreateMeetingService>(QString::fromUtf8(text)), std::nullopt) << text;
    // The order is part of the check, so moving or adding a case means changing this list.
    EXPECT_EQ(allCases<CreateMeetingService>(), (std::array{S::meet, S::zoom, S::teams, S::custom}));
}

} // namespace
} // namespace vantory
