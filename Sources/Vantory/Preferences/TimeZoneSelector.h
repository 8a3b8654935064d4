#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace vantory {

class TimeZoneListModel;

// The searchable list of time zones: a search field over a list 150 points high, one row per
// matching zone labelled with its GMT offset, the chosen one marked. The labels are made when the
// list is first shown, so each opening of the window shows the offsets of that day; the search
// text stays as long as the selector lives.
class TimeZoneSelector : public QWidget {
    Q_OBJECT

public:
    explicit TimeZoneSelector(QWidget* parent = nullptr);

    // Shows the chosen identifier without choosing it.
    void setSelection(const QString& identifier);
    QString selection() const { return selection_; }

    // The parts, for tests.
    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    TimeZoneListModel* model() const { return model_; }

Q_SIGNALS:
    // A row was chosen.
    void selectionChosen(const QString& identifier);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLabels();
    void updateEmptyState();
    void applyColors();

    QString selection_;
    bool labelsBuilt_ = false;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
    TimeZoneListModel* model_ = nullptr;
};

} // namespace vantory
