/*
 * Configures the collator at construction, so that later comparisons share one locale and one set
 * of options.
 */
#include "LauncherCore/Panel/TimelineTitleOrder.h"

namespace vantory {

TimelineTitleOrder::TimelineTitleOrder(const QLocale& locale) : collator_(locale)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // Without this, digits compare one by one and "Call 10" comes before "Call 9".
    collator_.setNumericMode(true);
}

} // namespace vantory
