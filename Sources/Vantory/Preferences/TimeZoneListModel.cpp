/*
 * Turns a shared time-zone index, a search text and a selected identifier into list rows. A new
 * index or query rebuilds the rows under a model reset, while a new selection or accent only
 * announces changed rows, so the view need not start over. Without an index the list is empty; a
 * query set before then is kept and applied when the index arrives.
 */
#include "Vantory/Preferences/TimeZoneListModel.h"

#include "Vantory/Components/Symbol.h"

namespace vantory {

TimeZoneListModel::TimeZoneListModel(QObject* parent) : QAbstractListModel(parent)
{
}

void TimeZoneListModel::setIndex(std::shared_ptr<const TimeZoneSearchIndex> index)
{
    index_ = std::move(index);
    refilter();
}

void TimeZoneListModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    refilter();
}

void TimeZoneListModel::setSelection(const QString& identifier)
{
    if (identifier == selection_)
        return;
    const QString previous = selection_;
    selection_ = identifier;
    // Only the row losing the mark and the row gaining it are announced. An identifier the search
    // has filtered out has no row (indexOf gives -1), yet it stays selected.
    for (const QString& changed : {previous, identifier}) {
        const qsizetype row = identifiers_.indexOf(changed);
        if (row >= 0)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

void TimeZoneListModel::setAccent(const QColor& accent, const QColor& secondary)
{
    accent_ = accent;
    secondary_ = secondary;
    if (!identifiers_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(identifiers_.size()) - 1));
}

int TimeZoneListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(identifiers_.size());
}

QVariant TimeZoneListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= identifiers_.size() || !index_)
        return {};
    const QString& identifier = identifiers_.at(index.row());
    const bool selected = identifier == selection_;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return index_->label(identifier);
    case identifierRole:
        return identifier;
    case Qt::DecorationRole: {
        QColor dimmed = secondary_;
        dimmed.setAlphaF(0.65);
        return selected ? Symbol::icon(u"checkmark.circle.fill", accent_) : Symbol::icon(u"circle", dimmed);
    }
    case Qt::BackgroundRole: {
        // An empty variant, not a transparent colour, is how the row delegate knows to draw no
        // tint.
        if (!selected)
            return {};
        QColor tint = accent_;
        tint.setAlphaF(0.12);
        return tint;
    }
    default:
        return {};
    }
}

void TimeZoneListModel::refilter()
{
    beginResetModel();
    identifiers_ = index_ ? index_->filteredIdentifiers(query_) : QStringList();
    endResetModel();
}

} // namespace vantory
