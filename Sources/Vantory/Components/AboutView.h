#pragma once

#include "Vantory/Components/AboutInfo.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vantory {

// The About window's content: the application's icon, name, version and build, what it does, and
// buttons for the release notes and the project page (and the update check when there is one).
class AboutView : public QWidget {
    Q_OBJECT

public:
    // Opens a web page in the desktop's browser.
    using OpenURL = std::function<void(const Url& url)>;

    // `onCheckForUpdates` empty: no update button. `openURL` empty: the desktop's default handler.
    // No `style`: the desktop's, followed as its light or dark appearance changes.
    explicit AboutView(std::function<void()> onCheckForUpdates, AboutInfo info = AboutInfo::fromBuild(),
                       OpenURL openURL = {}, std::optional<PanelStyle> style = std::nullopt, QWidget* parent = nullptr);

    static PanelStyle desktopStyle();

    const AboutInfo& info() const { return info_; }
    // Opens the project page's sub-page ("releases"); nothing when its address is no link.
    void openRepositoryPath(const QString& segment);

    // The parts, for tests.
    QLabel* versionLabel() const { return version_; }
    QList<QPushButton*> buttons() const { return buttons_; }

private:
    // Colours the texts, glyphs and background in `style`.
    void applyStyle(const PanelStyle& style);

    AboutInfo info_;
    OpenURL openURL_;
    QList<QLabel*> primaryLabels_;
    QList<QLabel*> secondaryLabels_;
    QList<QWidget*> glyphs_;
    QLabel* version_ = nullptr;
    QList<QPushButton*> buttons_;
};

} // namespace vantory
