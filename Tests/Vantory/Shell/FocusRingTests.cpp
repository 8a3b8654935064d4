#include "Vantory/Shell/FocusRing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusFrame>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <string>

namespace vantory {
namespace {

// The control the ring is drawn around now: the one of the focus frame shown, none while none shows.
// The application's style (VantoryStyle, as the executable's) keeps the ring.
QWidget* ringedControl()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* frame = qobject_cast<QFocusFrame*>(widget);
        if (frame && frame->isVisible())
            return frame->widget();
    }
    return nullptr;
}

std::string nameOf(const QWidget* widget)
{
    return widget ? widget->objectName().toStdString() : std::string("nothing");
}

// Three buttons in a row of the Tab order, the first two in a group; the middle one disables or hides
// itself when pressed, as a sheet's Add does while its check runs, and Qt hands its focus on to the
// next. Disabled with its group, it leaves the focus nowhere: Qt clears it rather than hand it on.
struct Window {
    QWidget window;
    QWidget* group = new QWidget(&window);
    QPushButton* start = new QPushButton(QStringLiteral("Start"), group);
    QPushButton* acting = new QPushButton(QStringLiteral("Acting"), group);
    QPushButton* next = new QPushButton(QStringLiteral("Next"), &window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        auto* inGroup = new QVBoxLayout(group);
        inGroup->addWidget(start);
        inGroup->addWidget(acting);
        layout->addWidget(group);
        layout->addWidget(next);
        start->setObjectName(QStringLiteral("start"));
        acting->setObjectName(QStringLiteral("acting"));
        next->setObjectName(QStringLiteral("next"));
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        start->setFocus(Qt::OtherFocusReason);
        return QApplication::focusWidget() == start;
    }
};

enum class Press { click, keyboard };
enum class Effect { disables, hides, disablesItsGroup };

// The ring goes with a focus Qt hands on only if it was shown, and a click took it away until the
// next Tab. A focus cleared rather than handed on leaves the next Tab its ring as any Tab.
TEST(FocusRing, AControlThatGivesUpTheFocusHandsTheRingOnOnlyIfItWasShown)
{
    const struct {
        const char* name;
        Press press;
        Effect effect;
    } cases[] = {
        {"clicked, disables itself", Press::click, Effect::disables},
        {"clicked, hides itself", Press::click, Effect::hides},
        {"pressed from the keyboard, disables itself", Press::keyboard, Effect::disables},
        {"pressed from the keyboard, hides itself", Press::keyboard, Effect::hides},
        {"clicked, disables its group", Press::click, Effect::disablesItsGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        QObject::connect(w.acting, &QPushButton::clicked, w.acting, [&w, effect = c.effect] {
            switch (effect) {
            case Effect::disables:
                w.acting->setEnabled(false);
                break;
            case Effect::hides:
                w.acting->hide();
                break;
            case Effect::disablesItsGroup:
                w.group->setEnabled(false);
                break;
            }
        });
        ASSERT_TRUE(w.show()) << "the window never took the focus";
        ASSERT_EQ(ringedControl(), nullptr) << "a ring before any key";

        if (c.press == Press::keyboard) {
            QTest::keyClick(w.start, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), w.acting) << "the Tab went elsewhere";
            ASSERT_EQ(ringedControl(), w.acting) << "no ring after the Tab, but around " << nameOf(ringedControl());
            QTest::keyClick(w.acting, Qt::Key_Space);
        } else {
            QTest::mouseClick(w.acting, Qt::LeftButton);
        }
        if (c.effect == Effect::disablesItsGroup) {
            ASSERT_EQ(QApplication::focusWidget(), nullptr)
                << "the focus went on to " << nameOf(QApplication::focusWidget());
        } else {
            ASSERT_EQ(QApplication::focusWidget(), w.next)
                << "the focus went to " << nameOf(QApplication::focusWidget()) << ", not on to the next control";
        }

        if (c.press == Press::keyboard) {
            EXPECT_EQ(ringedControl(), w.next) << "the ring went to " << nameOf(ringedControl());
            continue;
        }
        EXPECT_EQ(ringedControl(), nullptr) << "a ring around " << nameOf(ringedControl()) << " after a click";
        // Until the next Tab.
        QWidget* from = QApplication::focusWidget();
        QWidget* to = c.effect == Effect::disablesItsGroup ? w.next : w.start;
        QTest::keyClick(from ? from : &w.window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), to) << "the Tab went to " << nameOf(QApplication::focusWidget());
        EXPECT_EQ(ringedControl(), to) << "the ring went to " << nameOf(ringedControl());
    }
}

} // namespace
} // namespace vantory
