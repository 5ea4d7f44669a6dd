/*
 * Maps the session flags to the splash's fields; without a value, neither signedIn nor the buttons
 * show.
 */
#include "features/account/splash_view.h"

namespace splash {

SplashView buildView(const SplashInputs &in)
{
    SplashView view;
    view.restoring = in.loading;
    view.signedIn = in.hasValue && in.authenticated;
    view.showEntryButtons = in.hasValue && !view.signedIn;
    return view;
}

} // namespace splash
