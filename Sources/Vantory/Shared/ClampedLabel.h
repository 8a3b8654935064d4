#pragma once

#include <QLabel>
#include <QString>

namespace vantory {

// A selectable plain-text label that shows at most `maxLines` lines, the last one ending in "…"
// when the text is longer, or, with `anyLines`, every line the text takes. Markup in the text is
// shown as written. A word longer than the line (a path, a host name) is broken where it must be.
// Its accessible name is the whole text on one line, never the lines shown.
class ClampedLabel : public QLabel {
    Q_OBJECT

public:
    // No limit: a message that must be read whole.
    static constexpr int anyLines = 0;

    ClampedLabel(int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);
    int maxLines() const { return maxLines_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The lines shown at `width`: at most maxLines, the last elided when text is left over.
    QString clamped(int width, int* lineCount = nullptr) const;
    bool isLimited() const { return maxLines_ != anyLines; }
    void reclamp();

    int maxLines_;
    QString fullText_;
    int clampedWidth_ = -1;
};

} // namespace vantory
