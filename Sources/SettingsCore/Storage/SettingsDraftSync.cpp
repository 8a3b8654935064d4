/*
 * Edits enter through draftEdited, which compares the new record with the draft and the stored
 * record to choose the status and the effect; ignoredPatternsEdited parses its text and takes the
 * same path. The caller performs a returned save and reports back through saveSucceeded or
 * saveFailed. Records announced by the store go through storeChanged, a three-way merge whose base
 * is the previously stored record. The patterns text is held beside the draft because different
 * texts can stand for the same patterns.
 */
#include "SettingsCore/Storage/SettingsDraftSync.h"

#include "SharedCore/WhiteSpace.h"

namespace vantory {

namespace {

template <auto Member>
void rebaseMember(const VantorySettings& draft, const VantorySettings& base, VantorySettings& result)
{
    if (!(draft.*Member == base.*Member))
        result.*Member = draft.*Member;
}

} // namespace

SettingsDraftSync::SettingsDraftSync(const VantorySettings& stored)
    : draft_(stored),
      stored_(stored),
      ignoredPatternsText_(text(stored.calendars.ignoredTitlePatterns))
{
}

std::optional<QString> SettingsDraftSync::saveError() const
{
    if (status_.kind() != Status::Kind::saveFailed)
        return std::nullopt;
    return status_.message();
}

SettingsDraftSync::Effect SettingsDraftSync::draftEdited(const VantorySettings& record)
{
    // Returning before the status is touched keeps a reported save failure visible when a control
    // repeats the same record.
    if (record == draft_)
        return Effect::none();
    draft_ = record;
    if (draft_ == stored_) {
        status_ = Status::inSync();
        return Effect::none();
    }
    status_ = Status::editing();
    return Effect::save(draft_);
}

SettingsDraftSync::Effect SettingsDraftSync::ignoredPatternsEdited(const QString& text)
{
    // The text is kept even if the patterns come out equal, so a newly typed blank line stays in
    // the editor without causing a save.
    ignoredPatternsText_ = text;
    VantorySettings candidate = draft_;
    candidate.calendars.ignoredTitlePatterns = parseIgnoredPatterns(text);
    return draftEdited(candidate);
}

void SettingsDraftSync::saveSucceeded(const VantorySettings& record)
{
    stored_ = record;
    // An older save may finish after newer edits: the draft then still waits for its own save.
    status_ = draft_ == stored_ ? Status::inSync() : Status::editing();
}

void SettingsDraftSync::saveFailed(const QString& message)
{
    // The draft is left as it is, so the user's edits survive the failure.
    status_ = Status::saveFailed(message);
}

void SettingsDraftSync::discardDraft()
{
    draft_ = stored_;
    ignoredPatternsText_ = text(stored_.calendars.ignoredTitlePatterns);
    status_ = Status::inSync();
}

void SettingsDraftSync::storeChanged(const VantorySettings& record)
{
    if (record == stored_)
        return;
    // Copied before stored_ is overwritten: compared with the new record instead, sections the
    // user never touched would look edited and undo the other writer's change.
    const VantorySettings base = stored_;
    stored_ = record;
    draft_ = rebase(draft_, base, record);
    // Keep the text as typed (blank lines, spacing) unless the patterns it stands for changed.
    if (parseIgnoredPatterns(ignoredPatternsText_) != draft_.calendars.ignoredTitlePatterns)
        ignoredPatternsText_ = text(draft_.calendars.ignoredTitlePatterns);
    if (draft_ == stored_)
        status_ = Status::inSync();
    else if (status_.kind() != Status::Kind::saveFailed)
        status_ = Status::editing();
}

QString SettingsDraftSync::text(const QStringList& patterns)
{
    return patterns.join(u'\n');
}

QStringList SettingsDraftSync::parseIgnoredPatterns(const QString& text)
{
    // Every line break is a single UTF-16 unit, so splitting needs no surrogate care; the empty
    // piece between "\r" and "\n" is dropped like any blank line.
    QStringList patterns;
    qsizetype start = 0;
    // Running one step past the end closes the last line, which has no break after it: "a\nb"
    // yields "b" at i = 3.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !WhiteSpace::isLineBreak(text[i].unicode()))
            continue;
        const QString pattern = WhiteSpace::trimmedWhitespace(QStringView(text).sliced(start, i - start));
        if (!pattern.isEmpty())
            patterns.append(pattern);
        start = i + 1;
    }
    return patterns;
}

VantorySettings SettingsDraftSync::rebase(const VantorySettings& draft, const VantorySettings& base,
                                          const VantorySettings& onto)
{
    // Sections start from the incoming record and the draft's edits go on top, so if both sides
    // changed the same section, the draft wins.
    VantorySettings result = onto;
    for (const RebaseSection& section : rebaseSections())
        section.apply(draft, base, result);
    return result;
}

const QList<SettingsDraftSync::RebaseSection>& SettingsDraftSync::rebaseSections()
{
    // A member of the record left out of this list would lose its unsaved edit whenever the store
    // announces a different record.
    static const QList<RebaseSection> sections{
        {QStringLiteral("general"), &rebaseMember<&VantorySettings::general>},
        {QStringLiteral("calendars"), &rebaseMember<&VantorySettings::calendars>},
        {QStringLiteral("meetingApps"), &rebaseMember<&VantorySettings::meetingApps>},
        {QStringLiteral("shortcuts"), &rebaseMember<&VantorySettings::shortcuts>},
        {QStringLiteral("notifications"), &rebaseMember<&VantorySettings::notifications>},
        {QStringLiteral("menuBar"), &rebaseMember<&VantorySettings::menuBar>},
        {QStringLiteral("bookmarks"), &rebaseMember<&VantorySettings::bookmarks>},
        {QStringLiteral("dismissedMeetingIDs"), &rebaseMember<&VantorySettings::dismissedMeetingIDs>},
    };
    return sections;
}

QStringList SettingsDraftSync::rebasedPropertyNames()
{
    QStringList names;
    for (const RebaseSection& section : rebaseSections())
        names.append(section.name);
    return names;
}

} // namespace vantory
