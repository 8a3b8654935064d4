#pragma once

#include "SettingsCore/Record/VantorySettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantory {

// The preferences window's draft of the settings record and its state against the store. Every
// edit that makes the draft differ from the store asks for an immediate save; a record that
// reaches the store from elsewhere is merged in section by section, so neither the user's edit
// nor the other writer's change is lost where they touch different sections. A plain value: it
// never calls the store, the window carries out the effects it returns.
class SettingsDraftSync {
public:
    class Status {
    public:
        enum class Kind { inSync, editing, saveFailed };

        static Status inSync() { return Status(Kind::inSync, {}); }
        static Status editing() { return Status(Kind::editing, {}); }
        static Status saveFailed(QString message) { return Status(Kind::saveFailed, std::move(message)); }

        Kind kind() const { return kind_; }
        // The failure's text; empty for the other cases.
        const QString& message() const { return message_; }

        friend bool operator==(const Status&, const Status&) = default;

    private:
        Status(Kind kind, QString message) : kind_(kind), message_(std::move(message)) { }
        Kind kind_;
        QString message_;
    };

    class Effect {
    public:
        static Effect none() { return Effect(std::nullopt); }
        static Effect save(VantorySettings record) { return Effect(std::move(record)); }

        bool isSave() const { return record_.has_value(); }
        // The record to save now; only for a save.
        const VantorySettings& record() const { return *record_; }

        friend bool operator==(const Effect&, const Effect&) = default;

    private:
        explicit Effect(std::optional<VantorySettings> record) : record_(std::move(record)) { }
        std::optional<VantorySettings> record_;
    };

    // One root member of the record: `apply` gives `result` the draft's member when the draft
    // changed it relative to `base`.
    struct RebaseSection {
        QString name;
        void (*apply)(const VantorySettings& draft, const VantorySettings& base, VantorySettings& result);
    };

    explicit SettingsDraftSync(const VantorySettings& stored);

    const VantorySettings& draft() const { return draft_; }
    const VantorySettings& stored() const { return stored_; }
    // The patterns editor's text exactly as typed, one pattern a line.
    const QString& ignoredPatternsText() const { return ignoredPatternsText_; }
    const Status& status() const { return status_; }
    std::optional<QString> saveError() const;

    // A control changed the draft.
    Effect draftEdited(const VantorySettings& record);
    // The patterns editor's whole text changed.
    Effect ignoredPatternsEdited(const QString& text);
    void saveSucceeded(const VantorySettings& record);
    void saveFailed(const QString& message);
    void discardDraft();
    // The store announced a record; never asks for a save.
    void storeChanged(const VantorySettings& record);

    static QString text(const QStringList& patterns);
    // One pattern per line: any line break splits, spaces and tabs around a pattern are dropped,
    // and so are blank lines; order, case and repeats stay.
    static QStringList parseIgnoredPatterns(const QString& text);
    static VantorySettings rebase(const VantorySettings& draft, const VantorySettings& base,
                                  const VantorySettings& onto);
    static const QList<RebaseSection>& rebaseSections();
    static QStringList rebasedPropertyNames();

    friend bool operator==(const SettingsDraftSync&, const SettingsDraftSync&) = default;

private:
    VantorySettings draft_;
    VantorySettings stored_;
    QString ignoredPatternsText_;
    Status status_ = Status::inSync();
};

} // namespace vantory
