/*
 * Copies the form state into a fresh view and adds the offered countries with the position of the
 * chosen one.
 */
#include "features/transak_setup/transak_setup_view.h"

namespace transak_setup {

const QStringList &countries()
{
    static const QStringList list = {QStringLiteral("United States"), QStringLiteral("United Kingdom"),
                                     QStringLiteral("Canada"), QStringLiteral("Australia")};
    return list;
}

TransakSetupView buildView(const SetupState &state)
{
    TransakSetupView view;
    view.form = state;
    // "Canada" gives 2; a country not offered gives -1.
    view.countryIndex = int(countries().indexOf(state.country));
    view.countries = countries();
    return view;
}

} // namespace transak_setup
