#pragma once

#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/Instant.h"

#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <optional>

namespace vantory {

// A mock of the menu-bar title: the calendar glyph and, when the menu bar shows one, the title
// beside it, on a faint capsule. Screen readers hear "Menu bar shows …". GUI thread only.
class MenuBarPreview : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarPreview(QWidget* parent = nullptr);

    // Nothing: the icon only.
    void setText(const std::optional<QString>& text);
    const std::optional<QString>& text() const { return text_; }

    // The title the menu bar would show with these settings for a sample meeting five and a half
    // minutes ahead, through the formatter of the real title; nothing when it shows the icon only.
    static std::optional<QString> previewText(const VantorySettings& settings, Instant now, const QTimeZone& zone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    std::optional<QString> text_;
};

} // namespace vantory
