import QtQuick
import Kelvora

// Dark top-to-bottom wash over the backdrop so text stays readable.
// Takes no pointer input.
Rectangle {
    id: wash
    property real topAlpha: 0.55
    property real middleAlpha: 0.25
    property real bottomAlpha: 0.75
    enabled: false
    gradient: Gradient {
        GradientStop { position: 0.0; color: AppColors.alpha(AppColors.black, wash.topAlpha) }
        GradientStop { position: 0.5; color: AppColors.alpha(AppColors.black, wash.middleAlpha) }
        GradientStop { position: 1.0; color: AppColors.alpha(AppColors.black, wash.bottomAlpha) }
    }
}
