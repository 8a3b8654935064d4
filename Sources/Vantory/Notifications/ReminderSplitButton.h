#pragma once

#include "Vantory/Notifications/ReminderCardButton.h"

#include <QColor>
#include <QWidget>

namespace vantory {

// A button with a menu chevron beside it, as the reminder cards show them: both parts in one
// rounded box with a thin divider between them.
class ReminderSplitButton : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor fill;
        QColor border;
        QColor label;
        // The divider is the label colour at this opacity; the chevron at `chevronOpacity`.
        qreal dividerOpacity = 0.2;
        qreal chevronOpacity = 0.8;
        friend bool operator==(const Look&, const Look&) = default;
    };

    // `mainPadding`: left and right of the text; `chevronWidth`: the chevron's frame.
    ReminderSplitButton(const QFont& font, int mainPaddingLeft, int mainPaddingRight, int chevronWidth,
                        QWidget* parent = nullptr);

    ReminderCardButton* mainButton() const { return main_; }
    ReminderCardButton* chevronButton() const { return chevron_; }

    void setText(const QString& text);
    void setLook(const Look& look);
    const Look& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int height = 28;
    static constexpr qreal cornerRadius = 7;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    ReminderCardButton* main_;
    ReminderCardButton* chevron_;
    QFont font_;
    int paddingLeft_;
    int paddingRight_;
    Look look_;
};

} // namespace vantory
