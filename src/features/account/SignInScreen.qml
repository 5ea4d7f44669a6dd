pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelvora

// Sign-in with an account made on the mobile app. Narrow windows get a
// single column, wide ones an introduction beside a glass card; the model
// keeps the form, so switching layouts loses nothing.
FocusScope {
    id: screen
    objectName: "signInScreen"
    // The wide layout from 840 px on; each layout has its own scale.
    readonly property bool wide: screen.width >= 840
    readonly property real narrowScale: Look.screenScale(screen.width)
    readonly property real wideScale: Look.clampedScale(screen.width, 1440, 0.95, 1.12)

    SignInModel { id: signIn }

    Backdrop {
        id: backdrop
        anchors.fill: parent
        vignette: !screen.wide
        imageAlignment: screen.wide ? Image.AlignVCenter : Image.AlignTop
    }

    Item {
        id: wideVeil
        anchors.fill: parent
        visible: screen.wide
        enabled: false
        clip: true
        DiagonalVignette {
            anchors.fill: parent
            startColor: AppColors.alpha(AppColors.veilTop, 0.82)
            middleColor: AppColors.alpha(AppColors.veilMiddle, 0.55)
            endColor: AppColors.alpha(AppColors.veilBottom, 0.88)
        }
        GlowOrb {
            id: topOrb
            diameter: Math.max(wideVeil.width, wideVeil.height) * 0.62
            color: AppColors.cyanOpacity(0.10)
            x: -topOrb.diameter * 0.38
            y: -topOrb.diameter * 0.42
        }
        GlowOrb {
            id: bottomOrb
            diameter: Math.max(wideVeil.width, wideVeil.height) * 0.7
            color: AppColors.cyan2Opacity(0.08)
            x: wideVeil.width * 0.42
            y: wideVeil.height - bottomOrb.diameter * 0.4
        }
    }

    // One layout at a time, made anew when the width crosses 840 px. A
    // repeater rather than a Loader: it can make this file's bound components.
    Repeater {
        id: layout
        objectName: "signInLayout"
        model: 1
        delegate: screen.wide ? wideLayout : narrowLayout
    }

    // ---- narrow layout -------------------------------------------------

    Component {
        id: narrowLayout
        FocusScope {
            id: narrowRoot
            objectName: "narrowLayout"
            width: screen.width
            height: screen.height
            focus: true
            readonly property real s: screen.narrowScale

            TitleBar {
                id: header
                width: narrowRoot.width
                s: narrowRoot.s
                title: signIn.view.title
                letterSpacing: 0.5
                rule: true
                onBack: signIn.back()
            }

            Flickable {
                id: scroller
                anchors.top: header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                contentWidth: scroller.width
                contentHeight: Math.max(scroller.height, body.implicitHeight)
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: body
                    width: Math.min(scroller.width - 48 * narrowRoot.s, 460 * narrowRoot.s)
                    height: scroller.contentHeight
                    x: (scroller.width - body.width) / 2
                    spacing: 0

                    // 18 % of the height within 48..160, times the scale.
                    Item {
                        objectName: "narrowTopGap"
                        Layout.preferredHeight: Math.max(48, Math.min(160, screen.height * 0.18)) * narrowRoot.s
                    }
                    SignInFields {
                        Layout.fillWidth: true
                        form: signIn
                        s: narrowRoot.s
                        focus: true
                    }
                    Item { Layout.preferredHeight: 18 * narrowRoot.s }
                    PillButton {
                        objectName: "signInButton"
                        Layout.alignment: Qt.AlignHCenter
                        // 82 % of the width within 300..360.
                        Layout.preferredWidth: Math.max(300, Math.min(360, screen.width * 0.82))
                        Layout.preferredHeight: 56 * narrowRoot.s
                        s: narrowRoot.s
                        text: signIn.view.buttonLabel
                        fontSize: 16 * narrowRoot.s
                        onClicked: signIn.submit()
                    }
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 24 * narrowRoot.s }
                    LinkButton {
                        objectName: "registerLink"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 20 * narrowRoot.s
                        s: narrowRoot.s
                        bold: false
                        lead: signIn.view.registerPrompt
                        text: signIn.view.registerLabel
                        onClicked: signIn.openRegister()
                    }
                }
            }
        }
    }

    // ---- wide layout ---------------------------------------------------

    Component {
        id: wideLayout
        FocusScope {
            id: wideRoot
            objectName: "wideLayout"
            width: screen.width
            height: screen.height
            focus: true
            readonly property real d: screen.wideScale

            RowLayout {
                anchors.fill: parent
                anchors.margins: 30 * wideRoot.d
                spacing: 28 * wideRoot.d

                // The introduction, centred in the height above the footnote.
                Item {
                    id: intro
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        id: introColumn
                        width: Math.min(intro.width, 680)
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: -footnote.height / 2
                        spacing: 22 * wideRoot.d
                        PlainText {
                            id: headline
                            objectName: "signInHeadline"
                            width: introColumn.width
                            height: headline.contentHeight
                            text: signIn.view.headline
                            color: AppColors.white
                            // Two lines at most 58 × scale high; smaller when a line would not fit.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 24
                            font.pixelSize: 58 * wideRoot.d
                            font.letterSpacing: -0.5
                            font.weight: Font.Black
                            lineHeight: 1.04
                        }
                        PlainText {
                            width: introColumn.width
                            text: signIn.view.paragraph
                            color: AppColors.alpha(AppColors.white, 0.72)
                            wrapMode: Text.Wrap
                            font.pixelSize: 17 * wideRoot.d
                            lineHeight: 1.35
                        }
                        Flow {
                            width: introColumn.width
                            spacing: 10 * wideRoot.d
                            Repeater {
                                model: signIn.view.chips
                                DesktopChip {
                                    required property var modelData
                                    s: wideRoot.d
                                    iconName: modelData.icon
                                    label: modelData.label
                                }
                            }
                        }
                    }
                    PlainText {
                        id: footnote
                        anchors.bottom: parent.bottom
                        width: Math.min(intro.width, 680)
                        text: signIn.view.footnote
                        color: AppColors.textFaint
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * wideRoot.d
                    }
                }

                GlassCard {
                    id: card
                    objectName: "signInCard"
                    Layout.preferredWidth: 500 * wideRoot.d
                    Layout.preferredHeight: cardBody.implicitHeight + 2 * card.padding
                    Layout.alignment: Qt.AlignVCenter
                    radius: 28 * wideRoot.d
                    padding: 30 * wideRoot.d
                    blurSource: backdrop
                    tint: AppColors.alpha(AppColors.inkForm, 0.72)
                    borderColor: AppColors.rim
                    glowColor: AppColors.alpha(AppColors.black, 0.5)
                    glowRadius: 30 * wideRoot.d

                    ColumnLayout {
                        id: cardBody
                        width: card.width - 2 * card.padding
                        spacing: 0
                        BackButton {
                            objectName: "backButton"
                            Layout.leftMargin: -10 * wideRoot.d
                            Layout.preferredWidth: 44 * wideRoot.d
                            Layout.preferredHeight: 44 * wideRoot.d
                            s: wideRoot.d
                            onClicked: signIn.back()
                        }
                        PlainText {
                            objectName: "signInCardTitle"
                            Layout.topMargin: 6 * wideRoot.d
                            text: signIn.view.cardTitle
                            color: AppColors.white
                            font.pixelSize: 34 * wideRoot.d
                            font.weight: Font.Black
                        }
                        PlainText {
                            Layout.fillWidth: true
                            Layout.topMargin: 8 * wideRoot.d
                            Layout.bottomMargin: 22 * wideRoot.d
                            text: signIn.view.cardSubtitle
                            color: AppColors.alpha(AppColors.white, 0.66)
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * wideRoot.d
                        }
                        SignInFields {
                            Layout.fillWidth: true
                            form: signIn
                            s: wideRoot.d
                            wide: true
                            focus: true
                        }
                        PillButton {
                            objectName: "signInButton"
                            Layout.fillWidth: true
                            Layout.topMargin: 18 * wideRoot.d
                            Layout.preferredHeight: 58 * wideRoot.d
                            s: wideRoot.d
                            text: signIn.view.wideButtonLabel
                            fontSize: 16 * wideRoot.d
                            fontWeight: Font.Bold
                            onClicked: signIn.submit()
                        }
                        LinkButton {
                            objectName: "registerLink"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 18 * wideRoot.d
                            s: wideRoot.d
                            bold: true
                            lead: signIn.view.registerPrompt
                            text: signIn.view.registerLabel
                            onClicked: signIn.openRegister()
                        }
                    }
                }
            }
        }
    }

    component DesktopChip: Rectangle {
        id: chip
        property real s: 1
        property string iconName
        property string label
        width: chipRow.implicitWidth + 28 * chip.s
        height: 38 * chip.s
        radius: chip.height / 2
        color: AppColors.glass
        border.color: AppColors.alpha(AppColors.white, 0.14)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 8 * chip.s
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 18 * chip.s
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: AppColors.alpha(AppColors.white, 0.86)
                font.pixelSize: 13.5 * chip.s
                font.weight: Font.DemiBold
            }
        }
    }
}
