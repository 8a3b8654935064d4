#pragma once

#include "SettingsCore/Preferences/PreferencesSection.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/Preferences/PreferencesController.h"

#include <QList>
#include <QWidget>

class QListWidget;
class QScrollArea;
class QStackedWidget;

namespace vantory {

class PreferencesErrorCaption;

// The preferences window's content: a sidebar of the five sections on the left, the selected
// section's pane on the right, and the red caption of a failed save above it. It owns the window's
// `PreferencesController`. Each pane sits in a vertical scroll area of the view's own. The window
// appears when the view is first shown and disappears when its window closes or the view goes away
// (the unsaved draft is dropped then).
class PreferencesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 180;

    PreferencesView(PreferencesController::Services services, PreferencesSection section, bool addCalendarLink,
                    AboutView::OpenURL openURL = {}, QWidget* parent = nullptr);
    ~PreferencesView() override;

    PreferencesController& controller() const { return *controller_; }

    // The parts, for tests.
    QListWidget* sidebar() const { return sidebar_; }
    QStackedWidget* stack() const { return stack_; }
    PreferencesErrorCaption* errorCaption() const { return caption_; }
    // The pane of a section (inside its scroll area).
    QWidget* pane(PreferencesSection section) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePane(PreferencesSection section);
    void showSelectedSection();
    void showSyncStatus();

    PreferencesController* controller_ = nullptr;
    AboutView::OpenURL openURL_;
    QListWidget* sidebar_ = nullptr;
    PreferencesErrorCaption* caption_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    // By sidebar row.
    QList<QWidget*> panes_;
    QWidget* watchedWindow_ = nullptr;
    bool appeared_ = false;
};

} // namespace vantory
