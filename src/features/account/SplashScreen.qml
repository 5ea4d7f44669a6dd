pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// Where a run begins: the brand while the session is restored, then the way
// in (or on to the console by itself when a session came back).
FocusScope {
    id: screen
    objectName: "splashScreen"
    // Layout: sizes follow the screen scale of its width, the rows sit at
    // fixed fractions of its height. In a short window the entry rows move
    // up so "Register" stays clear of the footer.
    readonly property real s: Look.screenScale(screen.width)
    readonly property real sideInset: 24 * screen.s
    readonly property real footerTop: 0.88 * screen.height
    readonly property real statusTop: Math.min(0.68 * screen.height,
                                               screen.footerTop - 8 * screen.s - 78 * screen.s - screen.registerHeight)
    // "Register" is made only once offered; the rows make room for it from
    // the start: its line of text and its padding.
    readonly property real registerFontSize: 15 * screen.s
    readonly property real registerPadding: 8 * screen.s
    readonly property real registerHeight: registerLine.implicitHeight + 2 * screen.registerPadding

    SplashModel { id: splash }

    Backdrop {
        anchors.fill: parent
    }

    Column {
        id: brandBlock
        x: screen.sideInset
        y: 0.44 * screen.height - 50 * screen.s
        width: screen.width - 2 * screen.sideInset
        spacing: 10 * screen.s
        PlainText {
            objectName: "splashBrand"
            width: brandBlock.width
            horizontalAlignment: Text.AlignHCenter
            text: splash.view.brand
            color: AppColors.cyan
            font.pixelSize: 46 * screen.s
            font.weight: Font.Black
            font.letterSpacing: 9 * screen.s
        }
        PlainText {
            objectName: "splashTagline"
            width: brandBlock.width
            horizontalAlignment: Text.AlignHCenter
            text: splash.view.tagline
            color: AppColors.textSoft
            font.pixelSize: 13 * screen.s
            font.weight: Font.DemiBold
            font.letterSpacing: 2.4 * screen.s
            lineHeight: 1.3
        }
    }

    Column {
        id: restoringBlock
        objectName: "restoringBlock"
        visible: splash.view.restoring
        x: screen.sideInset
        y: screen.statusTop
        width: screen.width - 2 * screen.sideInset
        spacing: 12 * screen.s
        Spinner {
            objectName: "restoringSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            s: screen.s
            implicitWidth: 34 * screen.s
            running: splash.view.restoring
        }
        PlainText {
            objectName: "restoringText"
            width: restoringBlock.width
            horizontalAlignment: Text.AlignHCenter
            text: splash.view.restoringText
            color: AppColors.alpha(AppColors.white, 0.7)
            font.pixelSize: 14 * screen.s
        }
    }

    PlainText {
        id: registerLine
        visible: false
        text: splash.view.registerLabel
        font.pixelSize: screen.registerFontSize
        font.weight: Font.DemiBold
    }

    // The way in is made once it is offered: on the restore path it never
    // is, and on the way to the first frame it is not yet. (Repeaters, not
    // Loaders: they can make this file's bound components.)
    Repeater {
        model: splash.view.showEntryButtons ? 1 : 0
        delegate: PillButton {
            id: signInButton
            objectName: "splashSignIn"
            focus: true
            x: (screen.width - signInButton.width) / 2
            y: screen.statusTop
            // 78 % of the width within 280..340.
            width: Math.max(280, Math.min(340, screen.width * 0.78))
            height: 58 * screen.s
            s: screen.s
            chevron: true
            text: splash.view.signInLabel
            fontSize: 17 * screen.s
            onClicked: splash.openSignIn()
        }
    }

    Repeater {
        model: splash.view.showEntryButtons ? 1 : 0
        delegate: LinkButton {
            id: registerLink
            objectName: "splashRegister"
            x: (screen.width - registerLink.width) / 2
            y: screen.statusTop + 78 * screen.s
            s: screen.s
            padding: screen.registerPadding
            fontSize: screen.registerFontSize
            bold: false
            text: splash.view.registerLabel
            onClicked: splash.openRegister()
        }
    }

    PlainText {
        objectName: "splashFooter"
        x: screen.sideInset
        y: screen.footerTop
        width: screen.width - 2 * screen.sideInset
        horizontalAlignment: Text.AlignHCenter
        text: splash.view.footer
        color: AppColors.cyanOpacity(0.55)
        font.pixelSize: 11 * screen.s
        font.weight: Font.DemiBold
        font.letterSpacing: 2 * screen.s
    }
}
