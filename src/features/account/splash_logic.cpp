/*
 * Maps the session's state to what the splash shows and places its parts as fractions of the
 * window.
 */
#include "features/account/splash_logic.h"

#include <algorithm>

namespace splash {

SessionView viewFor(bool loading, bool hasValue, bool authenticated)
{
    SessionView view;
    view.restoring = loading;
    view.signedIn = hasValue && authenticated;
    // Without a value neither flag is set, so a failed load shows no buttons here.
    view.showEntryButtons = hasValue && !view.signedIn;
    return view;
}

double pillWidth(double windowWidth)
{
    return std::clamp(windowWidth * 0.78, 280.0, 340.0);
}

double brandTop(double h, double s)
{
    return 0.44 * h - 50 * s;
}

double statusTop(double h)
{
    return 0.68 * h;
}

double registerTop(double h, double s)
{
    return 0.68 * h + 78 * s;
}

double footerTop(double h)
{
    return 0.88 * h;
}

} // namespace splash
