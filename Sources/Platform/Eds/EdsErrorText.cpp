/*
 * Renders a GLib error as the name of its domain and its numeric code.
 */
#include "Platform/Eds/EdsErrorText.h"

#include <glib.h>

namespace vantory::EdsErrorText {

QString describe(const GError* error)
{
    return QStringLiteral("%1 error %2").arg(QString::fromUtf8(g_quark_to_string(error->domain))).arg(error->code);
}

} // namespace vantory::EdsErrorText
