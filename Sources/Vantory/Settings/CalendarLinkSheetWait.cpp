/*
 * Looks up the open sheets afresh on each pass, so no sheet pointer is kept between turns of the
 * event loop. `start` arms the timer and queues the first `look`; an idle `look` and the timeout
 * both lead to `finish`, and `finished_` lets only the first of them through.
 */
#include "Vantory/Settings/CalendarLinkSheetWait.h"

#include "Vantory/Settings/CalendarLinkSheet.h"

#include <QApplication>

namespace vantory {

namespace {

// Finds top-level windows only: a sheet embedded in another widget would not be waited for or
// dismissed.
QList<CalendarLinkSheet*> sheets()
{
    QList<CalendarLinkSheet*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<CalendarLinkSheet*>(window))
            found.append(sheet);
    return found;
}

} // namespace

CalendarLinkSheetWait::CalendarLinkSheetWait(std::chrono::milliseconds patience, QObject* parent) : QObject(parent)
{
    patience_.setSingleShot(true);
    patience_.setInterval(patience);
    connect(&patience_, &QTimer::timeout, this, &CalendarLinkSheetWait::finish);
}

void CalendarLinkSheetWait::start()
{
    if (std::exchange(started_, true))
        return;
    patience_.start();
    QMetaObject::invokeMethod(this, &CalendarLinkSheetWait::look, Qt::QueuedConnection);
}

void CalendarLinkSheetWait::look()
{
    // Looks queued before the end can still be delivered after it.
    if (finished_)
        return;
    bool busy = false;
    // Goes on past the first busy sheet, so that each busy one is followed.
    for (CalendarLinkSheet* sheet : sheets()) {
        if (!sheet->isBusy())
            continue;
        busy = true;
        CalendarLinkSheetModel* model = &sheet->model();
        // Without this test each further look would connect the same model again, and one change
        // would queue several looks.
        if (!followed_.contains(model)) {
            followed_.insert(model);
            // Looked at again outside the work that moved on.
            connect(model, &CalendarLinkSheetModel::changed, this, &CalendarLinkSheetWait::look, Qt::QueuedConnection);
            // A model destroyed while busy may emit no last `changed`; this look then no longer
            // counts its sheet.
            connect(model, &QObject::destroyed, this, &CalendarLinkSheetWait::look, Qt::QueuedConnection);
        }
    }
    if (!busy)
        finish();
}

void CalendarLinkSheetWait::finish()
{
    if (std::exchange(finished_, true))
        return;
    patience_.stop();
    for (CalendarLinkSheet* sheet : sheets()) {
        if (!sheet->isVisible())
            continue;
        // The patience ran out on this sheet's work: the Add or Save under way is lost.
        if (sheet->isBusy())
            if (const std::optional<QString> notice = sheet->model().unfinishedSaveAtQuit())
                log_.notice(*notice);
        sheet->dismiss();
    }
    Q_EMIT finished();
}

} // namespace vantory
