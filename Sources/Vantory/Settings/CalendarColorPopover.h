#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace vantory {

class CalendarColorSwatch;

// The popup under a calendar's colour swatch: the palette's eight colours with a ring on the one
// in effect, "Custom…" for a colour of one's own, and "Use Calendar color" where an override exists.
// It reports choices; the control acts on them.
class CalendarColorPopover final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarColorPopover(QWidget* parent = nullptr);

    // The colour in effect: the palette swatch with the same text (without case) gets the ring.
    void setColorHex(const QString& hex);
    void setShowsReset(bool shows);
    // The colour the custom button shows: a waiting custom colour, else the one in effect.
    void setCustomColor(const QColor& color);

    const QList<CalendarColorSwatch*>& swatches() const { return swatches_; }
    QPushButton* customButton() const { return custom_; }
    QPushButton* resetButton() const { return reset_; }

Q_SIGNALS:
    void palettePicked(const QString& hex);
    void customRequested();
    void resetRequested();
    // Shown and hidden, for whatever reason (a choice, a click elsewhere, Escape).
    void visibilityChanged(bool visible);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<CalendarColorSwatch*> swatches_;
    QPushButton* custom_ = nullptr;
    QPushButton* reset_ = nullptr;
    QColor customColor_;
};

} // namespace vantory
