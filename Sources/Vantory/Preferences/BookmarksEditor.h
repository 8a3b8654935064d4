#pragma once

#include "SettingsCore/Record/MeetingBookmark.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantory {

class PreferencesFormSection;

// Edits the meeting bookmarks: one row per bookmark (name, link, a warning while the link is not
// valid, remove), kept by id and updated in place, and an add row. Every change goes through
// `edit` at once, keystroke by keystroke; the host shows the list back with `setBookmarks`.
class BookmarksEditor : public QWidget {
    Q_OBJECT

public:
    using Edit = std::function<void(const std::function<void(QList<MeetingBookmark>&)>& change)>;

    explicit BookmarksEditor(Edit edit, QWidget* parent = nullptr);

    // Shows the list without editing it.
    void setBookmarks(const QList<MeetingBookmark>& bookmarks);

    // The parts, for tests.
    int rowCount() const { return int(rows_.size()); }
    QLineEdit* nameField(int row) const { return rows_.at(row).name; }
    QLineEdit* linkField(int row) const { return rows_.at(row).link; }
    QLabel* warning(int row) const { return rows_.at(row).warning; }
    QToolButton* removeButton(int row) const { return rows_.at(row).remove; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    QLineEdit* newNameField() const { return newName_; }
    QLineEdit* newLinkField() const { return newLink_; }
    QPushButton* addButton() const { return addButton_; }

private:
    struct Row {
        QString id;
        QWidget* widget = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* link = nullptr;
        QLabel* warning = nullptr;
        QToolButton* remove = nullptr;
    };

    Row makeRow(const QString& id);
    void showRow(const Row& row, const MeetingBookmark& bookmark);
    // The row's bookmark: its id, and how many rows before it have the same id (-1: no row).
    std::pair<QString, qsizetype> place(const QWidget* rowWidget) const;
    void editBookmark(const QWidget* rowWidget, const std::function<void(MeetingBookmark&)>& change);
    void add();
    void updateAddButton();

    Edit edit_;
    PreferencesFormSection* listSection_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QList<Row> rows_;
    QLineEdit* newName_ = nullptr;
    QLineEdit* newLink_ = nullptr;
    QPushButton* addButton_ = nullptr;
};

} // namespace vantory
