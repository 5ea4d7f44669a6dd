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
    // Layout: sizes follow the screen scale of its width, the rows sit at
    // fixed fractions of its height.
    readonly property real s: Look.screenScale(width)
    readonly property real sideInset: 24 * s
    readonly property real statusTop: 0.68 * height

    SplashModel { id: model }

    Backdrop {
        anchors.fill: parent
    }

    Column {
        id: brandBlock
        x: screen.sideInset
        y: 0.44 * screen.height - 50 * screen.s
        width: parent.width - 2 * screen.sideInset
        spacing: 10 * screen.s
        PlainText {
            objectName: "splashBrand"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.view.brand
            color: AppColors.cyan
            font.pixelSize: 46 * screen.s
            font.weight: Font.Black
            font.letterSpacing: 9 * screen.s
        }
        PlainText {
            objectName: "splashTagline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.view.tagline
            color: Qt.rgba(1, 1, 1, 0.78)
            font.pixelSize: 13 * screen.s
            font.weight: Font.DemiBold
            font.letterSpacing: 2.4 * screen.s
            lineHeight: 1.3
        }
    }

    Column {
        objectName: "restoringBlock"
        visible: model.view.restoring
        x: screen.sideInset
        y: screen.statusTop
        width: parent.width - 2 * screen.sideInset
        spacing: 12 * screen.s
        BusyIndicator {
            objectName: "restoringSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: model.view.restoring
            Material.accent: AppColors.cyan
            width: 34 * screen.s
            height: width
        }
        PlainText {
            objectName: "restoringText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: model.view.restoringText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14 * screen.s
        }
    }

    PillButton {
        objectName: "splashSignIn"
        visible: model.view.showEntryButtons
        focus: visible
        x: (parent.width - width) / 2
        y: screen.statusTop
        // 78 % of the width within 280..340.
        width: Math.max(280, Math.min(340, screen.width * 0.78))
        height: 58 * screen.s
        scale_: screen.s
        chevron: true
        text: model.view.signInLabel
        fontSize: 17 * screen.s
        onClicked: model.openSignIn()
    }

    AbstractButton {
        id: registerLink
        objectName: "splashRegister"
        visible: model.view.showEntryButtons
        x: (parent.width - width) / 2
        y: screen.statusTop + 78 * screen.s
        padding: 8 * screen.s
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        text: model.view.registerLabel
        onClicked: model.openRegister()
        Keys.onReturnPressed: model.openRegister()
        Keys.onEnterPressed: model.openRegister()
        contentItem: PlainText {
            text: registerLink.text
            color: AppColors.cyan
            font.pixelSize: 15 * screen.s
            font.weight: Font.DemiBold
            font.underline: registerLink.hovered || registerLink.activeFocus
        }
        background: null
    }

    PlainText {
        objectName: "splashFooter"
        x: screen.sideInset
        y: 0.88 * screen.height
        width: parent.width - 2 * screen.sideInset
        horizontalAlignment: Text.AlignHCenter
        text: model.view.footer
        color: AppColors.cyanOpacity(0.55)
        font.pixelSize: 11 * screen.s
        font.weight: Font.DemiBold
        font.letterSpacing: 2 * screen.s
    }
}
