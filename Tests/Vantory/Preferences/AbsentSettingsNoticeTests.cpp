#include "PreferencesTestSupport.h"

#include "Vantory/Preferences/AbsentSettingsNotice.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// What the notice says, and when: only while defaults stand in for settings that are not stored,
// and only of links these settings don't name that the keyring or the feed cache still holds.
TEST(AbsentSettingsNoticeTest, SaysWhatStaysOnlyWhileDefaultsStandInForAbsentSettings)
{
    const QString intro = u"Vantory found none of your settings at %1 and uses its default settings. "_s;
    const QString ending = u" until you change a setting here; put your settings file back first to keep "_s;
    const struct {
        const char* name;
        bool stored;
        int addresses; // links with an address in the keyring (and a feed)
        int feedsOnly; // links with a downloaded feed alone
        QString says; // empty: nothing
    } cases[] = {
        {"the settings stored", true, 2, 0, {}},
        {"absent, nothing left", false, 0, 0, {}},
        {"absent, one link", false, 1, 0,
         u"The address of 1 calendar link these settings don't name stays in the keyring"_s + ending + u"it."_s},
        {"absent, three links, one of them without its address", false, 2, 1,
         u"The addresses of 2 calendar links these settings don't name stay in the keyring"_s + ending + u"them."_s},
        {"absent, the feeds of two links", false, 0, 2,
         u"The downloaded events of 2 calendar links these settings don't name stay on this computer"_s + ending
             + u"them."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PreferencesWorld world;
        QList<Uuid> withAddress, withFeedOnly;
        for (int i = 0; i < c.addresses; ++i)
            withAddress.append(Uuid::create());
        for (int i = 0; i < c.feedsOnly; ++i)
            withFeedOnly.append(Uuid::create());
        ASSERT_TRUE(world.addLinkTraces(withAddress));
        ASSERT_TRUE(world.addFeeds(withFeedOnly));
        // Stored: settings of the user's, which name none of the links left.
        world.openStore(c.stored ? std::optional(VantorySettings::defaults()) : std::nullopt);
        ASSERT_EQ(world.settingsStore->standsInForAbsentRecord(), !c.stored);
        AbsentSettingsNotice notice(*world.settingsStore, world.secrets, world.feedStore.get());
        QSignalSpy looked(&notice, &AbsentSettingsNotice::changed);
        notice.look();
        // Only a look while the defaults stand in lists anything; the store's state is read each time.
        if (!c.stored) {
            ASSERT_TRUE(test::waitFor([&] { return !looked.isEmpty(); })) << "the look never ended";
        }
        EXPECT_EQ(notice.text().value_or(QString()),
                  c.says.isEmpty() ? QString() : intro.arg(world.settingsPath) + c.says);
    }
}

} // namespace
} // namespace vantory
