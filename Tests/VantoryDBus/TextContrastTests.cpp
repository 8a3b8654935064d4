/*
 * Checks the contrast reader against small windows whose colours the tests set themselves. The
 * fixture gives each test a fresh light-palette window; a test puts its widgets in it, has it
 * shown, grabbed and read, then looks a reading up by its exact name. Where scrolling matters, the
 * readings of one or more pages go through `settle` first, and `shortfalls` then judges the
 * settled list for a light or a dark scheme. Widgets must be placed and coloured before the window
 * is read, as a reading holds only what that grab showed.
 */
#include "VantoryDBus/TextContrast.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace TextContrast = test::TextContrast;
using TextContrast::Reading;

// The reader's own checks: a window of known colours, shown, read as the appearance table reads one.
class TextContrastReader : public ::testing::Test {
protected:
    // Pins the colours so that ratios don't follow the desktop's theme: black on white is 21:1,
    // and black on the button colour about 18:1. Children inherit this palette unless a test gives
    // them their own.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        QPalette palette = window->palette();
        // Both groups are set because the window may or may not become the active one when shown,
        // and the colours must be the same either way.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, Qt::white);
            palette.setColor(group, QPalette::WindowText, Qt::black);
            palette.setColor(group, QPalette::Base, Qt::white);
            palette.setColor(group, QPalette::Text, Qt::black);
            palette.setColor(group, QPalette::Button, QColor(240, 240, 240));
            palette.setColor(group, QPalette::ButtonText, Qt::black);
        }
        window->setPalette(palette);
        window->resize(320, 200);
    }

    // Can be called once per page: showing a window that is already visible changes nothing, so
    // the scroll position a test has set is kept.
    QList<Reading> read()
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        return TextContrast::readWindow(*window, window->grab().toImage());
    }

    // Points at the first matching element of `readings` itself, not at a copy; null when no
    // reading has that name.
    static const Reading* named(const QList<Reading>& readings, const QString& what)
    {
        const auto found = std::find_if(readings.cbegin(), readings.cend(),
                                        [&](const Reading& reading) { return reading.what == what; });
        return found == readings.cend() ? nullptr : &*found;
    }

    // The square covers 64 of the icon's 144 pixels. The other 80 let the button show through, so
    // the button's face stays the most frequent colour and the square is read as the ink.
    static QIcon square(const QColor& color)
    {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(2, 2, 8, 8), color);
        return QIcon(pixmap);
    }

    std::unique_ptr<QWidget> window;
};

// Its indicator sits at the box's left edge, and the outline read around it reaches a pixel past it.
TEST_F(TextContrastReader, ReadsTheOutlineOfACheckBoxAtItsEdge)
{
    auto* box = new QCheckBox(u"Declined events"_s, window.get());
    box->move(0, 0);
    const Reading* outline = named(read(), u"QCheckBox “check-box outline”"_s);
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->found);
    EXPECT_FALSE(outline->partial);
    // Asks only that an outline was told from its background, since its shade is up to the style;
    // the 3:1 requirement isn't tested here.
    EXPECT_GT(outline->ratio, 1.5);
}

// Scrolled away on every page: named as read from nowhere, not passed over.
TEST_F(TextContrastReader, ABoxNoPageShowsFailsByName)
{
    auto* area = new QScrollArea(window.get());
    area->setGeometry(0, 0, 320, 200);
    auto* content = new QWidget;
    content->resize(300, 1000);
    auto* label = new QLabel(u"Far below"_s, content);
    label->move(10, 900);
    area->setWidget(content);

    const QList<Reading> settled = TextContrast::settle(read());
    const Reading* far = named(settled, u"QLabel “Far below”"_s);
    ASSERT_TRUE(far);
    EXPECT_FALSE(far->found);
    EXPECT_TRUE(
        TextContrast::shortfalls(settled, false).contains(u"QLabel “Far below”: nothing read, no page showed it"_s));
}

// Cut by the scroll edge, its visible part is read; the page that shows it whole is the one that counts.
TEST_F(TextContrastReader, ABoxCutByAScrollEdgeIsReadInPartAndWholeOnTheNextPage)
{
    auto* area = new QScrollArea(window.get());
    area->setGeometry(0, 0, 320, 200);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->resize(280, 600);
    auto* label = new QLabel(u"Across the edge"_s, content);
    area->setWidget(content);
    // Shown before the label is placed, because the viewport's height is only settled once the
    // window is laid out.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Its top third above the viewport's bottom edge.
    label->setGeometry(10, area->viewport()->height() - 8, 200, 24);

    QList<Reading> pages = read();
    // `cut` points into `pages`, so it is checked before the next page is appended, which may move
    // the elements.
    const Reading* cut = named(pages, u"QLabel “Across the edge”"_s);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->found);
    EXPECT_TRUE(cut->partial);

    // With a viewport 198 high, for instance, the label spans 190 to 214 in the content; scrolled
    // by 100 it lies at 90 to 114, wholly in view.
    area->verticalScrollBar()->setValue(100);
    pages.append(read());
    const Reading* settled = named(TextContrast::settle(pages), u"QLabel “Across the edge”"_s);
    ASSERT_TRUE(settled);
    EXPECT_FALSE(settled->partial);
    EXPECT_GE(settled->ratio, 4.5);
}

// A button's icon is a glyph of its own: a faint one fails though its text reads, and a loud one
// does not carry a faint text.
TEST_F(TextContrastReader, AButtonsIconAndTextAreReadApart)
{
    auto* loudText = new QPushButton(u"Join"_s, window.get());
    // Nearly the button's own shade: on a flat face of 240 this grey gives about 1.04:1.
    loudText->setIcon(square(QColor(236, 236, 236)));
    loudText->setIconSize(QSize(12, 12));
    loudText->setGeometry(10, 10, 120, 30);
    auto* faintText = new QPushButton(u"Copy link"_s, window.get());
    faintText->setIcon(square(Qt::black));
    faintText->setIconSize(QSize(12, 12));
    faintText->setGeometry(10, 60, 120, 30);
    QPalette faint = faintText->palette();
    faint.setColor(QPalette::ButtonText, QColor(225, 225, 225));
    faintText->setPalette(faint);

    const QList<Reading> readings = read();
    // An icon's reading is named by its button's text with “icon” added, so the faint icon is
    // found on the button with the loud text, and the other way round.
    const Reading* faintIcon = named(readings, u"QPushButton “Join icon”"_s);
    const Reading* loudLabel = named(readings, u"QPushButton “Join”"_s);
    const Reading* loudIcon = named(readings, u"QPushButton “Copy link icon”"_s);
    const Reading* faintLabel = named(readings, u"QPushButton “Copy link”"_s);
    ASSERT_TRUE(faintIcon && loudLabel && loudIcon && faintLabel);
    EXPECT_LT(faintIcon->ratio, 3.0);
    EXPECT_GE(loudLabel->ratio, 4.5);
    EXPECT_GE(loudIcon->ratio, 3.0);
    EXPECT_LT(faintLabel->ratio, 4.5);
}

// An input box filled in the other scheme's colour is named, whatever its text.
TEST_F(TextContrastReader, AnInputBoxOffTheSchemesLightnessFails)
{
    auto* editor = new QPlainTextEdit(window.get());
    editor->setAccessibleName(u"Patterns"_s);
    editor->setGeometry(10, 10, 200, 60);
    QPalette dark = editor->palette();
    dark.setColor(QPalette::Base, QColor(36, 36, 36));
    dark.setColor(QPalette::Text, Qt::white);
    editor->setPalette(dark);
    editor->setPlainText(u"^Focus time$"_s);

    const QList<Reading> settled = TextContrast::settle(read());
    const Reading* box = named(settled, u"QPlainTextEdit “Patterns box”"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->kind, Reading::Kind::field);
    EXPECT_EQ(box->background, QColor(36, 36, 36));
    // The same readings are judged for both schemes. White on this grey is about 15.5:1, so the
    // text passes in each, and the box's background is the single line left for the light one.
    EXPECT_TRUE(TextContrast::shortfalls(settled, true).isEmpty());
    const QStringList light = TextContrast::shortfalls(settled, false);
    ASSERT_EQ(light.size(), 1);
    EXPECT_TRUE(light.constFirst().startsWith(u"QPlainTextEdit “Patterns box”: background #242424"_s));
}

} // namespace
} // namespace vantory
