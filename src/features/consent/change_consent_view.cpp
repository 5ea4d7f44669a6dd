/*
 * Derives the page's state from its inputs without keeping any of its own. The switch position and
 * the right to save both come from effectiveChoice, so what is shown and what is sent agree.
 */
#include "features/consent/change_consent_view.h"

#include "app/look.h"
#include "features/consent/consent_logic.h"

namespace consent {

ChangeConsentView buildView(const ChangeConsentInputs &inputs)
{
    ChangeConsentView view;
    const std::optional<bool> choice = effectiveChoice(inputs.userChoice, inputs.hubConsent);
    // An unknown choice is drawn as off, but canSave below stays false, so that placeholder cannot
    // be saved.
    view.switchOn = choice.value_or(false);
    view.saving = inputs.saving;
    view.canSave = choice.has_value() && !inputs.saving && !inputs.done;
    view.saveLabel = inputs.saving ? QStringLiteral("Saving...") : QStringLiteral("Save");
    // Said at once: without a hub nothing can be saved, whatever the switch.
    view.errorText = inputs.errorText.isEmpty() && !inputs.hubSelected ? QStringLiteral("Select a device first")
                                                                       : inputs.errorText;
    view.done = inputs.done;
    // Until then the colour stays a default, invalid QColor.
    if (inputs.done)
        view.thumbColor = QColor(inputs.sentValue ? AppColors::kCyan : AppColors::kFailure);
    return view;
}

} // namespace consent
