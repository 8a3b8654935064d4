#include "SettingsCore/Storage/SettingsJson.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "TestSupport/ReadOnlyFolder.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <stdio.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantory {
namespace {

const QString key = QStringLiteral("vantory.settings.v1");
const QString unconfirmed = QStringLiteral("vantory.settings.v1.unconfirmed");
const QString reminderState = QStringLiteral("vantory.notificationState");
const QByteArray garbage("{\"vantory.settings.v1\": {\"data\": cut off");

VantorySettings withTwoLinks()
{
    VantorySettings settings = VantorySettings::defaults();
    settings.general.daysAhead = 9;
    settings.calendars.calendarLinks = {CalendarLink{Uuid::create(), QStringLiteral("Team"), std::nullopt},
                                        CalendarLink{Uuid::create(), QStringLiteral("Partners"), std::nullopt}};
    return settings;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsStoreUnreadableFileTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path() + QStringLiteral("/Vantory"); }
    QString filePath() const { return folder() + QStringLiteral("/defaults.json"); }
    QStringList keptAside() const { return QDir(folder()).entryList({QStringLiteral("defaults.json.corrupt-*")}); }

    SettingsStore& launch()
    {
        store_.reset();
        defaults_ = std::make_unique<KeyValueStore>(filePath());
        store_ = std::make_unique<SettingsStore>(*defaults_);
        return *store_;
    }

    // A hand edit gone wrong: written in place, as an editor does.
    void damageInPlace()
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }

    QTemporaryDir dir_;
    std::unique_ptr<KeyValueStore> defaults_;
    std::unique_ptr<SettingsStore> store_;
};

// The user's settings file becomes unreadable while the application runs (a hand edit gone wrong).
// Whichever write finds it first, the reminders' state saved every minute or the settings' own,
// sets it aside and keeps the settings unconfirmed in the file that takes its place, so that the
// next launch, finding no record, still removes no calendar link; and the running store takes it up
// at once: the default settings shown, and what became of the file, under its real name, to tell.
TEST_F(SettingsStoreUnreadableFileTest, AFileMadeUnreadableWhileItRunsStaysUnconfirmedWhicheverWriteSetsItAside)
{
    const struct {
        const char* name;
        std::function<std::optional<QString>(KeyValueStore&, SettingsStore&)> firstWrite;
    } cases[] = {
        {"the reminders' state",
         [](KeyValueStore& defaults, SettingsStore&) { return defaults.set(reminderState, 1.0); }},
        {"another object on the same file",
         [this](KeyValueStore&, SettingsStore&) { return KeyValueStore(filePath()).set(reminderState, 2.0); }},
        {"an update of the settings",
         [](KeyValueStore&, SettingsStore& store) {
             return store.update([](VantorySettings& s) { s.general.daysBack = 5; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        defaults_.reset();
        ASSERT_TRUE(QDir(dir_.path()).removeRecursively() && QDir().mkpath(dir_.path()));
        SettingsStore& store = launch();
        ASSERT_EQ(store.save(withTwoLinks()), std::nullopt);
        int readAgain = 0;
        QObject::connect(&store, &SettingsStore::storedSettingsReadAgain, [&] { ++readAgain; });

        damageInPlace();
        test::ScopedLogCapture log;
        (void)c.firstWrite(*defaults_, store);

        // Marked by the very write that set it aside: the application may quit before it turns.
        const QStringList aside = keptAside();
        ASSERT_EQ(aside.size(), 1) << "the unreadable file was not set aside";
        EXPECT_EQ(readFile(folder() + u'/' + aside.first()), garbage);
        const QJsonObject file = QJsonDocument::fromJson(readFile(filePath())).object();
        EXPECT_EQ(file.value(unconfirmed), QJsonValue(true)) << readFile(filePath()).toStdString();

        QCoreApplication::processEvents();
        EXPECT_EQ(readAgain, 1);
        EXPECT_TRUE(store.loadFailedToDecode());
        const QString told = QStringLiteral("The settings file Vantory found at %1 cannot be read: Vantory keeps it "
                                            "aside as \"%2\", uses its default settings and removes no calendar link.")
                                 .arg(filePath(), aside.first());
        ASSERT_TRUE(store.unreadableRecord());
        EXPECT_EQ(store.unreadableRecord()->takenUp(), told);
        EXPECT_TRUE(log.messages().contains(told)) << log.messages().join(u'\n').toStdString();

        SettingsStore& relaunched = launch();
        EXPECT_TRUE(relaunched.loadFailedToDecode()) << "the next launch takes the absent record for a first one";
        EXPECT_FALSE(relaunched.settings().calendars.calendarLinks.isEmpty() && !relaunched.loadFailedToDecode());
    }
}

// A launch that finds the settings file unreadable says so once in the log, in the user's words,
// with the name it keeps the file under, or that it left it in place where the folder cannot be
// written; a later look says the same in the settings window's words.
TEST_F(SettingsStoreUnreadableFileTest, AnUnreadableFileIsNamedWhereItIsKept)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
        store_.reset();
        defaults_.reset();
        ASSERT_TRUE(QDir(dir_.path()).removeRecursively() && QDir().mkpath(folder()));
        {
            QFile file(filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
        }
        std::optional<test::ReadOnlyFolder> locked;
        if (readOnly) {
            locked.emplace(folder());
            if (!locked->failure().isEmpty())
                GTEST_SKIP() << "the settings folder cannot be made read-only: " << locked->failure().toStdString();
        }
        test::ScopedLogCapture log;
        SettingsStore& store = launch();
        locked.reset();

        const QStringList aside = keptAside();
        ASSERT_EQ(aside.size(), readOnly ? 0 : 1);
        const QString where = readOnly ? QStringLiteral("leaves it where it is")
                                       : QStringLiteral("keeps it aside as \"%1\"").arg(aside.first());
        const QString told =
            QStringLiteral("The settings file Vantory found at %1 cannot be read: Vantory %2, uses its "
                           "default settings and removes no calendar link.")
                .arg(filePath(), where);
        EXPECT_EQ(log.messages().filter(QStringLiteral("cannot be read")), QStringList{told});
        ASSERT_TRUE(store.unreadableRecord());
        EXPECT_EQ(store.unreadableRecord()->takenUp(), told);
        EXPECT_EQ(readFile(readOnly ? filePath() : folder() + u'/' + aside.first()), garbage);

        // The application's own change leaves it news; once the user has saved a change, it is not.
        ASSERT_EQ(store.update([](VantorySettings& s) { s.dismissedMeetingIDs.insert(QStringLiteral("m")); }),
                  std::nullopt);
        EXPECT_EQ(store.unreadableRecord()->takenUp(), told);
        VantorySettings mine = store.settings();
        mine.general.daysBack = 2;
        ASSERT_EQ(store.save(mine), std::nullopt);
        EXPECT_FALSE(store.unreadableRecord());
        EXPECT_TRUE(store.loadFailedToDecode());
    }
}

// The same settings file put in place again (a dotfiles manager writing every file it manages) is
// not taken for a change, even when it is written in another form, so a change made meanwhile is
// saved.
TEST_F(SettingsStoreUnreadableFileTest, TheSameRecordWrittenAgainInAnotherFormIsNoChange)
{
    SettingsStore& store = launch();
    const VantorySettings record = withTwoLinks();
    ASSERT_EQ(store.save(record), std::nullopt);
    int readAgain = 0;
    QObject::connect(&store, &SettingsStore::storedSettingsReadAgain, [&] { ++readAgain; });

    // The record's JSON written indented: another member, holding the same record.
    const QByteArray indented = QJsonDocument::fromJson(SettingsJson::encode(record)).toJson(QJsonDocument::Indented);
    ASSERT_NE(indented, SettingsJson::encode(record)) << "the record is written in the same form";
    ASSERT_EQ(SettingsJson::decode(indented).settings, record);
    const QJsonObject members{{key, KeyValueStore::storedForm(indented)}};
    QFile put(filePath() + QStringLiteral(".new"));
    ASSERT_TRUE(put.open(QIODevice::WriteOnly) && put.write(QJsonDocument(members).toJson()) > 0);
    put.close();
    ASSERT_EQ(::rename(QFile::encodeName(put.fileName()).constData(), QFile::encodeName(filePath()).constData()), 0);

    VantorySettings changed = record;
    changed.general.daysBack = 6;
    EXPECT_EQ(store.save(changed), std::nullopt);
    EXPECT_EQ(readAgain, 0);
    EXPECT_EQ(launch().settings(), changed);
}

} // namespace
} // namespace vantory
