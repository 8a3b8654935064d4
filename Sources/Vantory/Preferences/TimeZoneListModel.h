#pragma once

#include "SettingsCore/Preferences/TimeZoneSearchIndex.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStringList>

#include <memory>

namespace vantory {

// The rows of the time-zone list: the identifiers that match the search, each shown by its label
// with a mark on the selected one. Rows are made by the view as they scroll into sight.
class TimeZoneListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int identifierRole = Qt::UserRole;

    explicit TimeZoneListModel(QObject* parent = nullptr);

    void setIndex(std::shared_ptr<const TimeZoneSearchIndex> index);
    void setQuery(const QString& query);
    void setSelection(const QString& identifier);
    // The accent colour of the mark and of the selected row's background.
    void setAccent(const QColor& accent, const QColor& secondary);

    const QStringList& identifiers() const { return identifiers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    std::shared_ptr<const TimeZoneSearchIndex> index_;
    QString query_;
    QString selection_;
    QStringList identifiers_;
    QColor accent_;
    QColor secondary_;
};

} // namespace vantory
