/*
 * Lays out a title and two menu buttons whose menus are emptied and filled again each time they
 * are about to show. Changes to the bookmarks or the service ranking therefore need no menu update
 * of their own: setBookmarks() only stores the list and shows or hides its button. The style is
 * held by pointer and must outlive the header; after it changes, applyStyle() has to run.
 */
#include "Vantory/MenuBar/MeetingListHeader.h"

#include "Vantory/Components/SymbolButton.h"
#include "Vantory/MenuBar/NewMeetingButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace vantory {

MeetingListHeader::MeetingListHeader(const PanelStyle* style, Actions actions, QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(std::move(actions))
{
    const VantoryTheme& theme = style_->theme;
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(int(theme.spacing.md), int(theme.spacing.md), int(theme.spacing.md), int(theme.spacing.sm));

    title_ = new QLabel(QStringLiteral("Vantory"), this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(PanelStyle::font(14, QFont::Bold));
    row->addWidget(title_);
    row->addStretch(1);

    bookmarksButton_ = new SymbolButton(style_, QStringLiteral("bookmark"), 12, QStringLiteral("Bookmarks"),
                                        QStringLiteral("Bookmarks"), this);
    bookmarksButton_->setPopupMode(QToolButton::InstantPopup);
    auto* bookmarks = new QMenu(bookmarksButton_);
    connect(bookmarks, &QMenu::aboutToShow, this, &MeetingListHeader::fillBookmarksMenu);
    bookmarksButton_->setMenu(bookmarks);
    // Stays hidden until setBookmarks() brings a list that is not empty.
    bookmarksButton_->hide();
    row->addWidget(bookmarksButton_);

    newMeetingButton_ = new NewMeetingButton(style_, this);
    auto* services = new QMenu(newMeetingButton_);
    connect(services, &QMenu::aboutToShow, this, &MeetingListHeader::fillNewMeetingMenu);
    newMeetingButton_->setMenu(services);
    row->addWidget(newMeetingButton_);
    applyStyle();
}

// A bookmark named "R&D" gives "R&&D", which the menu draws as "R&D"; one without a name gets its
// address with the same doubling.
QString MeetingListHeader::menuTitle(const MeetingBookmark& bookmark)
{
    const QString& text = bookmark.name.isEmpty() ? bookmark.url : bookmark.name;
    // Menu texts take "&" as the mark of a shortcut letter.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

void MeetingListHeader::setBookmarks(QList<MeetingBookmark> bookmarks)
{
    bookmarks_ = std::move(bookmarks);
    bookmarksButton_->setVisible(!bookmarks_.isEmpty());
}

void MeetingListHeader::applyStyle()
{
    // The label holds a copy of the colour in its palette, so it is written anew; the buttons are
    // only asked to repaint.
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, style_->color(style_->theme.text.primary));
    title_->setPalette(palette);
    bookmarksButton_->update();
    newMeetingButton_->update();
}

QMenu* MeetingListHeader::bookmarksMenu() const
{
    // Filled here as aboutToShow would do it, so the caller sees current entries without opening
    // the menu. Actions taken from an earlier call are deleted by this.
    const_cast<MeetingListHeader*>(this)->fillBookmarksMenu();
    return bookmarksButton_->menu();
}

QMenu* MeetingListHeader::newMeetingMenu() const
{
    const_cast<MeetingListHeader*>(this)->fillNewMeetingMenu();
    return newMeetingButton_->menu();
}

void MeetingListHeader::fillBookmarksMenu()
{
    QMenu* menu = bookmarksButton_->menu();
    menu->clear();
    for (const MeetingBookmark& bookmark : std::as_const(bookmarks_)) {
        QAction* action = menu->addAction(menuTitle(bookmark));
        action->setData(bookmark.id);
        // The bookmark is captured by value: setBookmarks() may replace the list while the menu is
        // open, and the entry still opens what it shows.
        connect(action, &QAction::triggered, this, [this, bookmark] {
            if (actions_.onOpenBookmark)
                actions_.onOpenBookmark(bookmark);
        });
    }
}

void MeetingListHeader::fillNewMeetingMenu()
{
    QMenu* menu = newMeetingButton_->menu();
    menu->clear();
    menu->addSection(QStringLiteral("Start a meeting with"));
    // Without a ranking callback the list is empty and the menu holds only its heading.
    const QList<CreateMeetingService> services =
        actions_.rankedServices ? actions_.rankedServices() : QList<CreateMeetingService>{};
    for (const CreateMeetingService service : services) {
        QAction* action = menu->addAction(displayName(service));
        action->setData(rawValue(service));
        connect(action, &QAction::triggered, this, [this, service] {
            if (actions_.onCreateMeeting)
                actions_.onCreateMeeting(service);
        });
    }
}

} // namespace vantory
