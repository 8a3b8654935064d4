// Reads the written entry back as the session does: GLib's key-file reader, then the Exec
// value's field codes and its shell-like quoting. No Qt signal headers here: GLib's would clash.
#include "SettingsCore/Preferences/AutostartEntry.h"
#include "SettingsCore/Preferences/LaunchAtLoginManager.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <QFile>
#include <QString>
#include <QStringList>

using namespace vantory;

namespace {

// The Exec value of the entry file, through GLib's key-file reader; nothing when it cannot be read.
std::optional<QString> execValue(const QString& entryPath)
{
    GKeyFile* file = g_key_file_new();
    std::optional<QString> value;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
            value = QString::fromUtf8(exec);
            g_free(exec);
        }
    }
    g_key_file_free(file);
    return value;
}

// The command line's arguments: "%%" becomes "%" (the entry has no other field codes; a lone "%"
// is a fault), then the quoting is undone as GLib's shell-argv parser does.
std::optional<QStringList> arguments(const QString& exec)
{
    QString expanded;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'%') {
            if (i + 1 >= exec.size() || exec[i + 1] != u'%')
                return std::nullopt;
            ++i;
        }
        expanded += exec[i];
    }
    gint count = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(expanded.toUtf8().constData(), &count, &argv, nullptr))
        return std::nullopt;
    QStringList result;
    for (gint i = 0; i < count; ++i)
        result.append(QString::fromUtf8(argv[i]));
    g_strfreev(argv);
    return result;
}

} // namespace

TEST(AutostartEntryExecTests, TheProgramPathComesBackAsOneArgument)
{
    test::TemporaryHome home;
    const QStringList paths{
        QStringLiteral("/usr/bin/vantory"),
        QStringLiteral("/opt/Vantory Apps/vantory"),
        QStringLiteral("/home/u/\"quoted\" and 'single'/vantory"),
        QStringLiteral("/home/u/100% sure/%u %f %%/vantory"),
        QStringLiteral("/home/u/$HOME `id` \\n back\\slash/vantory"),
        QStringLiteral("/home/u/a;b&c|d>e<f*g?h#i(j)~k/vantory"),
        QStringLiteral("/home/u/line\nbreak\tand tab/vantory"),
        QStringLiteral("/home/u/Café ☕/vantory"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(LaunchAtLoginManager::perform(LaunchAtLoginAction::registerItem, path).failure, std::nullopt);
        const std::optional<QString> exec = execValue(AutostartEntry::filePath());
        ASSERT_TRUE(exec);
        EXPECT_EQ(*exec, AutostartEntry::execArgument(path));
        EXPECT_EQ(arguments(*exec), QStringList{path});
    }
}
