import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvora

// Where a run begins: the brand while the session is restored, then the way
// in (or on to the console by itself when a session came back).
FocusScope {
    id: screen
    objectName: "splashScreen"
    property string routePath

    SplashModel {
        id: model
        windowWidth: screen.width
        windowHeight: screen.height
    }

    Backdrop {
        anchors.fill: parent
    }

    Column {
        id: brandBlock
        x: model.sideInset
        y: model.brandTop
        width: parent.width - 2 * model.sideInset
        spacing: 10 * model.scale
        PlainText {
            objectName: "splashBrand"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.brand
            color: AppColors.cyan
            font.pixelSize: 46 * model.scale
            font.weight: Font.Black
            font.letterSpacing: 9 * model.scale
        }
        PlainText {
            objectName: "splashTagline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.tagline
            color: Qt.rgba(1, 1, 1, 0.78)
            font.pixelSize: 13 * model.scale
            font.weight: Font.DemiBold
            font.letterSpacing: 2.4 * model.scale
            lineHeight: 1.3
        }
    }

    Column {
        objectName: "restoringBlock"
        visible: model.restoring
        x: model.sideInset
        y: model.statusTop
        width: parent.width - 2 * model.sideInset
        spacing: 12 * model.scale
        BusyIndicator {
            objectName: "restoringSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: model.restoring
            Material.accent: AppColors.cyan
            width: 34 * model.scale
            height: width
        }
        PlainText {
            objectName: "restoringText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.restoringText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14 * model.scale
        }
    }

    PillButton {
        objectName: "splashSignIn"
        visible: model.showEntryButtons
        focus: visible
        x: (parent.width - width) / 2
        y: model.statusTop
        width: model.pillWidth
        height: model.pillHeight
        scale_: model.scale
        chevron: true
        text: model.signInLabel
        fontSize: 17 * model.scale
        onClicked: model.openSignIn()
    }

    AbstractButton {
        id: registerLink
        objectName: "splashRegister"
        visible: model.showEntryButtons
        x: (parent.width - width) / 2
        y: model.registerTop
        padding: 8 * model.scale
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        text: model.registerLabel
        onClicked: model.openRegister()
        Keys.onReturnPressed: model.openRegister()
        Keys.onEnterPressed: model.openRegister()
        contentItem: PlainText {
            text: registerLink.text
            color: AppColors.cyan
            font.pixelSize: 15 * model.scale
            font.weight: Font.DemiBold
            font.underline: registerLink.hovered || registerLink.activeFocus
        }
        background: null
    }

    PlainText {
        objectName: "splashFooter"
        x: model.sideInset
        y: model.footerTop
        width: parent.width - 2 * model.sideInset
        horizontalAlignment: Text.AlignHCenter
        text: model.footer
        color: AppColors.cyanOpacity(0.55)
        font.pixelSize: 11 * model.scale
        font.weight: Font.DemiBold
        font.letterSpacing: 2 * model.scale
    }
}
