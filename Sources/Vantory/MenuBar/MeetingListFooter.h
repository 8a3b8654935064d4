#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace vantory {

class SymbolButton;

// The bottom bar of the meeting list: refresh and the time of the last update on the left, the
// settings and the More menu (About, Quit) on the right.
class MeetingListFooter : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onRefresh;
        std::function<void()> onSettings;
        std::function<void()> onAbout;
        // Empty: no "Check for Updates…" entry.
        std::function<void()> onCheckForUpdates;
        std::function<void()> onQuit;
    };

    MeetingListFooter(const PanelStyle* style, Actions actions, QWidget* parent = nullptr);

    // "Updated 09:41"; nothing hides it.
    void setUpdatedText(const std::optional<QString>& text);
    std::optional<QString> updatedText() const;
    void applyStyle();

    SymbolButton* refreshButton() const { return refresh_; }
    SymbolButton* settingsButton() const { return settings_; }
    SymbolButton* moreButton() const { return more_; }
    QMenu* moreMenu() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelStyle* style_;
    Actions actions_;
    SymbolButton* refresh_ = nullptr;
    QLabel* updated_ = nullptr;
    SymbolButton* settings_ = nullptr;
    SymbolButton* more_ = nullptr;
};

} // namespace vantory
