#include "features/account/splash_view.h"

namespace splash {

SplashView buildView(bool loading, bool hasValue, bool authenticated)
{
    SplashView view;
    view.restoring = loading;
    view.signedIn = hasValue && authenticated;
    view.showEntryButtons = hasValue && !view.signedIn;
    return view;
}

} // namespace splash
