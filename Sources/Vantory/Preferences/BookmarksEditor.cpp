/*
 * Builds a column of bookmark rows above an add row and turns what the user does there into change
 * functions passed to `edit_`. The widgets are only a view: `setBookmarks` matches the incoming
 * list to the existing rows, reuses what it can and rebuilds the order. In the other direction a
 * row finds its bookmark through `place`, by id and by its rank among rows with the same id, so
 * rows and list must agree on that order. Change functions refer to local variables of their
 * caller, so `edit_` has to run them before it returns.
 */
#include "Vantory/Preferences/BookmarksEditor.h"

#include "SettingsCore/Preferences/BookmarkList.h"
#include "Vantory/Components/PaletteSymbolIcon.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Preferences/PreferencesFormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantory {

namespace {

constexpr int nameWidth = 150;

QLineEdit* textField(const QString& placeholder, const QString& accessibleName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setClearButtonEnabled(false);
    return field;
}

// Sets the text only when it differs, so the cursor of a field being typed in stays where it is.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    // Row fields report only `textEdited`, which `setText` does not emit; the blocker keeps
    // `textChanged` quiet as well, so showing a value is never taken for input.
    const QSignalBlocker blocker(field);
    field->setText(text);
}

} // namespace

BookmarksEditor::BookmarksEditor(Edit edit, QWidget* parent) : QWidget(parent), edit_(std::move(edit))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    listSection_ = new PreferencesFormSection(QStringLiteral("Bookmarks"), this);
    listSection_->setFooter(QStringLiteral(
        "Rooms you join outside the calendar. They appear under the bookmark button in the meeting list."));
    auto* rows = new QWidget(listSection_);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    emptyLabel_ = new QLabel(QStringLiteral("No bookmarks yet"), rows);
    emptyLabel_->setTextFormat(Qt::PlainText);
    emptyLabel_->setForegroundRole(QPalette::PlaceholderText);
    rowsLayout_->addWidget(emptyLabel_);
    listSection_->addRow(rows);
    layout->addWidget(listSection_);

    auto* addSection = new PreferencesFormSection(QString(), this);
    auto* addRow = new QWidget(addSection);
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(8);
    newName_ = textField(QStringLiteral("Name"), QStringLiteral("Name"), addRow);
    newName_->setFixedWidth(nameWidth);
    newLink_ = textField(QStringLiteral("Link"), QStringLiteral("Link"), addRow);
    addButton_ = new QPushButton(QStringLiteral("Add"), addRow);
    // In a dialog an auto-default button is pressed by Return in a neighbouring field, which would
    // make the name field submit after all.
    addButton_->setAutoDefault(false);
    addLayout->addWidget(newName_);
    addLayout->addWidget(newLink_, 1);
    addLayout->addWidget(addButton_);
    addSection->addRow(addRow);
    layout->addWidget(addSection);
    layout->addStretch(1);

    // `textChanged` rather than `textEdited`, so that the `clear()` in `add` also brings the
    // button up to date.
    connect(newLink_, &QLineEdit::textChanged, this, &BookmarksEditor::updateAddButton);
    // Only the link field submits; Return in the name field adds nothing.
    connect(newLink_, &QLineEdit::returnPressed, this, &BookmarksEditor::add);
    connect(addButton_, &QPushButton::clicked, this, &BookmarksEditor::add);
    // No text has changed yet, so the button's first state has to be set by hand.
    updateAddButton();
}

void BookmarksEditor::setBookmarks(const QList<MeetingBookmark>& bookmarks)
{
    // Rows are kept by id: a row being typed in keeps its widgets, focus and cursor. Two bookmarks
    // with one id (a hand-edited file) each keep a row of their own: the n-th with an id takes the
    // n-th row with it.
    QList<Row> kept;
    // With rows a, a, b and the new list a, b, the first a takes the first row and b takes the
    // third; the second a row is left in `rows_` and goes away below.
    for (const MeetingBookmark& bookmark : bookmarks) {
        const auto existing =
            std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == bookmark.id; });
        Row row;
        if (existing != rows_.end()) {
            row = *existing;
            // Taking the row out of `rows_` is what makes the next bookmark with the same id find
            // the next row. The copy comes first because erasing invalidates the iterator.
            rows_.erase(existing);
        } else {
            row = makeRow(bookmark.id);
        }
        showRow(row, bookmark);
        kept.append(row);
    }
    for (const Row& gone : std::as_const(rows_)) {
        // This may run inside a signal of the very row that goes, for instance its remove button
        // when the host answers an edit with `setBookmarks`. So the row disappears now and is
        // destroyed only once control is back in the event loop.
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    // Until here `rows_` held only the leftovers; from now on `place` sees the rows in the order
    // of the new list.
    rows_ = kept;
    // Taking a widget out of a layout neither hides nor deletes it, so all rows can be taken out
    // and put back to follow the new order. The empty label is not touched and stays first.
    for (const Row& row : std::as_const(rows_))
        rowsLayout_->removeWidget(row.widget);
    for (const Row& row : std::as_const(rows_))
        rowsLayout_->addWidget(row.widget);
    emptyLabel_->setVisible(rows_.isEmpty());
}

// Makes the widgets and connections of one row without text; `showRow` fills it in, and
// `setBookmarks` puts it into the layout and into `rows_`. Until it is in `rows_`, `place` does
// not find it.
BookmarksEditor::Row BookmarksEditor::makeRow(const QString& id)
{
    Row row;
    row.id = id;
    // The label's parent is the container that `rowsLayout_` manages, so new rows become siblings
    // of the label.
    row.widget = new QWidget(emptyLabel_->parentWidget());
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row.name = textField(QStringLiteral("Name"), QStringLiteral("Name"), row.widget);
    row.name->setFixedWidth(nameWidth);
    row.link = textField(QStringLiteral("https://"), QStringLiteral("Link"), row.widget);
    row.warning = new QLabel(row.widget);
    row.warning->setPixmap(Symbol::icon(u"exclamationmark.triangle.fill", QColor(0xFF, 0x95, 0x00)).pixmap(16, 16));
    row.warning->setToolTip(QStringLiteral("Not a valid link"));
    row.warning->setAccessibleName(QStringLiteral("Not a valid link"));
    row.remove = new QToolButton(row.widget);
    row.remove->setAutoRaise(true);
    PaletteSymbolIcon::set(row.remove, QStringLiteral("trash"), QPalette::WindowText, 16);
    row.remove->setToolTip(QStringLiteral("Remove bookmark"));
    row.remove->setAccessibleName(QStringLiteral("Remove bookmark"));
    layout->addWidget(row.name);
    layout->addWidget(row.link, 1);
    layout->addWidget(row.warning);
    layout->addWidget(row.remove);

    // Each row acts on its own bookmark, also where ids repeat.
    QWidget* const widget = row.widget;
    // The handlers hold the row's widget and not an index or id: positions shift as bookmarks come
    // and go, while the widget stays the same for the row's whole life. `textEdited` fires for the
    // user's typing only.
    connect(row.name, &QLineEdit::textEdited, this,
            [this, widget](const QString& text) { editBookmark(widget, [&](MeetingBookmark& b) { b.name = text; }); });
    connect(row.link, &QLineEdit::textEdited, this,
            [this, widget](const QString& text) { editBookmark(widget, [&](MeetingBookmark& b) { b.url = text; }); });
    connect(row.remove, &QToolButton::clicked, this, [this, widget] {
        // Looked up at the moment of the click, since rows before this one may have changed since
        // it was made.
        const std::pair<QString, qsizetype> own = place(widget);
        edit_([&](QList<MeetingBookmark>& list) { BookmarkList::remove(list, own.first, own.second); });
    });
    return row;
}

void BookmarksEditor::showRow(const Row& row, const MeetingBookmark& bookmark)
{
    showText(row.name, bookmark.name);
    showText(row.link, bookmark.url);
    row.warning->setVisible(!BookmarkList::isValidLink(bookmark.url));
}

// Counts the rows before this one that share its id. With the ids a, b, a the third row gives {a,
// 1} and the first {a, 0}, the same ranking by which `setBookmarks` hands out rows.
std::pair<QString, qsizetype> BookmarksEditor::place(const QWidget* rowWidget) const
{
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.widget == rowWidget; });
    if (row == rows_.end())
        return {QString(), -1}; // a row on its way out: no bookmark is its own any more
    return {row->id, std::count_if(rows_.begin(), row, [&](const Row& r) { return r.id == row->id; })};
}

void BookmarksEditor::editBookmark(const QWidget* rowWidget, const std::function<void(MeetingBookmark&)>& change)
{
    const std::pair<QString, qsizetype> own = place(rowWidget);
    edit_([&](QList<MeetingBookmark>& list) {
        // Looked up in the list that `edit_` supplies; when it holds no such bookmark, the
        // keystroke changes nothing.
        if (const std::optional<qsizetype> index = BookmarkList::indexOf(list, own.first, own.second))
            change(list[*index]);
    });
}

void BookmarksEditor::add()
{
    // Return in the link field gets here even while the button is disabled, so the input is
    // checked again. When no bookmark comes of it, both fields keep their text for correction.
    const std::optional<MeetingBookmark> bookmark = BookmarkList::newBookmark(newName_->text(), newLink_->text());
    if (!bookmark)
        return;
    edit_([&](QList<MeetingBookmark>& list) { list.append(*bookmark); });
    newName_->clear();
    newLink_->clear();
}

void BookmarksEditor::updateAddButton()
{
    addButton_->setEnabled(BookmarkList::isValidLink(newLink_->text()));
}

} // namespace vantory
