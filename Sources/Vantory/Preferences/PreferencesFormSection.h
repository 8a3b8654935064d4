#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace vantory {

// One section of a grouped preferences form: a header line (a title, and whatever the pane adds
// after it) over a rounded box holding the section's rows, one under the other. Panes stack these
// in a column.
class PreferencesFormSection : public QWidget {
    Q_OBJECT

public:
    // An empty title: no header line unless the pane adds to it.
    explicit PreferencesFormSection(const QString& title = {}, QWidget* parent = nullptr);

    // Adds a row to the box; the box takes the widget.
    void addRow(QWidget* row);
    // A row with the title on the left and the control on the right; a control that takes the rest
    // of the row's width (a text field) says so with `stretch`.
    void addRow(const QString& title, QWidget* control, bool stretch = false);
    // A text under the box over its full width, in the caption style; empty hides it.
    void setFooter(const QString& text);
    QLabel* footer() const { return footer_; }
    // The small, dimmed style of captions and footers.
    static void styleAsCaption(QLabel* label);
    // The header line, right of the title; the pane may add widgets (buttons, a spinner).
    QHBoxLayout* header() const { return header_; }
    QLabel* titleLabel() const { return title_; }
    QVBoxLayout* rows() const { return rows_; }

private:
    QLabel* title_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QWidget* box_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* footer_ = nullptr;
};

// A column of sections with the margins and spacing of a grouped form, for a pane to fill.
QVBoxLayout* makePreferencesForm(QWidget* pane);

} // namespace vantory
