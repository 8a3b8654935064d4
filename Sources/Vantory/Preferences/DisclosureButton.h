#pragma once

#include <QToolButton>

namespace vantory {

// A disclosure of the settings panes: a title behind a chevron that points right when closed and
// down when open. Title and chevron are drawn in the palette's button text, the chevron made again
// whenever the palette changes, so both follow a change of scheme; checked or pressed, it never
// looks like a button that stays down.
class DisclosureButton : public QToolButton {
    Q_OBJECT

public:
    DisclosureButton(const QString& title, int chevronSize, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    // Points the chevron down (open) or right; says so to assistive technology.
    void setOpen(bool open);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChevron();

    bool open_ = false;
};

} // namespace vantory
