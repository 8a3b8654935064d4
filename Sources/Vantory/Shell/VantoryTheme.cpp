/*
 * Builds the one set of colours, radii and spacings that callers share by reference. A file-local
 * builder fills the whole structure by value, and the accessor keeps the result for the life of
 * the process, so a changed value here reaches every user of the accessor.
 */
#include "Vantory/Shell/VantoryTheme.h"

#include "Vantory/Shell/VantoryColors.h"

namespace vantory {

namespace {

VantoryTheme makeStandard()
{
    using C = ThemeColor;
    namespace V = VantoryColors;
    // Designated initialisers must keep the header's member order, or this does not compile; a
    // length left out would silently become 0. Surface tints pair white and black at equal values
    // (0.055 with 0.055), while the overlay colours are single values, not adaptive pairs.
    return {
        .surface =
            {
                .background = SystemColor::windowBackground,
                .elevated = C::adaptive(C::white(0.055), C::black(0.055)),
                .stroke = C::adaptive(C::white(0.085), C::black(0.085)),
                .overlayStrong = C::black(0.86),
                .overlayShadow = C::black(0.3),
                .overlayStroke = C::white(0.08),
            },
        .radius = {.card = 10, .control = 7, .pill = 999},
        .spacing = {.xs = 4, .sm = 8, .md = 12, .lg = 16},
        .accent =
            {
                .now = V::now(),
                .current = V::current(),
                .newMeeting = V::newMeeting(),
                .newMeetingBackground = V::newMeetingBackground(),
                .newMeetingStroke = V::newMeetingStroke(),
                .platformZoom = V::platformZoom(),
                .platformMeet = V::platformMeet(),
                .platformTeams = V::platformTeams(),
                .platformWebex = V::platformWebex(),
                .platformJitsi = V::platformJitsi(),
                .platformRingCentral = V::platformRingCentral(),
                .platformAmazonChime = V::platformAmazonChime(),
                .platformGoToMeeting = V::platformGoToMeeting(),
                .platformWhereby = V::platformWhereby(),
                .platformPhone = V::platformPhone(),
            },
        .text =
            {
                .primary = C::adaptive(C::white(0.92), SystemColor::label),
                .secondary = C::adaptive(C::white(0.6), SystemColor::secondaryLabel),
                .tertiary = C::adaptive(C::white(0.35), SystemColor::tertiaryLabel),
            },
    };
}

} // namespace

const VantoryTheme& VantoryTheme::standard()
{
    // Initialisation runs on the first call, and the language makes concurrent first callers wait
    // for it. Being const, the shared object needs no lock for plain reads afterwards.
    static const VantoryTheme theme = makeStandard();
    return theme;
}

} // namespace vantory
