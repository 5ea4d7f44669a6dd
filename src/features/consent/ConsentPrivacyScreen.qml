pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// Consent & Privacy: whether the selected hub may be optimised by the AI,
// as the live summary reports it. ConsentPrivacyModel computes every text
// and colour; this file lays them out and forwards input.
FocusScope {
    id: screen
    objectName: "consentPrivacyScreen"
    readonly property real s: Look.scale

    ConsentPrivacyModel { id: privacy }

    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) privacy.back() }

    Backdrop {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "consentFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: column.implicitHeight + 2 * 20 * screen.s
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(flick.width - 2 * 22 * screen.s, 560 * screen.s)
            x: (flick.width - column.width) / 2
            y: 12 * screen.s
            spacing: 18 * screen.s

            ScreenHeader {
                width: column.width
                title: privacy.view.title
                backObjectName: "consentBack"
                onBack: privacy.back()
            }

            Item {
                width: column.width
                height: shield.height + 24 * screen.s
                Shield {
                    id: shield
                    anchors.centerIn: parent
                }
            }

            Column {
                anchors.horizontalCenter: column.horizontalCenter
                spacing: 8 * screen.s
                StatusBadge {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                PlainText {
                    objectName: "consentAgeText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: privacy.view.ageText.length > 0
                    text: privacy.view.ageText
                    color: AppColors.textFaint
                    font.pixelSize: 12 * screen.s
                }
            }

            PlainText {
                objectName: "consentParagraph"
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                text: privacy.view.paragraph
                color: AppColors.textSoft
                wrapMode: Text.Wrap
                font.pixelSize: 15 * screen.s
                lineHeight: 1.25
            }

            GlassCard {
                objectName: "consentInfoCard"
                width: column.width
                height: infoRow.implicitHeight + 2 * padding
                radius: 18 * screen.s
                padding: 16 * screen.s
                tint: AppColors.alpha(AppColors.ink, 0.7)
                borderColor: AppColors.rim
                Row {
                    id: infoRow
                    width: parent.width
                    spacing: 12 * screen.s
                    Icon {
                        name: "shield"
                        size: 24 * screen.s
                        color: AppColors.cyan
                    }
                    PlainText {
                        objectName: "consentInfoText"
                        width: infoRow.width - 36 * screen.s
                        text: privacy.view.infoText
                        color: AppColors.textDim
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * screen.s
                        lineHeight: 1.2
                    }
                }
            }

            PillButton {
                objectName: "changeConsentButton"
                width: column.width
                implicitHeight: 54 * screen.s
                chevron: true
                text: privacy.view.changeLabel
                onClicked: privacy.changeConsent()
            }
        }
    }

    // A dark disc rimmed and haloed in the status colour, with a check mark
    // or a cross. The colour eases over 320 ms and the mark swaps with a
    // fade-and-scale over 260 ms; both only when the consent changes.
    component Shield: Item {
        id: disc
        objectName: "consentShield"
        readonly property bool granted: privacy.view.granted
        // True while the colour or the mark is moving; an idle page draws nothing.
        readonly property bool animating: colourFade.running || check.animating || cross.animating
        property color tone

        // Smaller in a short window, so the page's button stays in view.
        width: Math.min(168 * screen.s, screen.height * 0.24)
        height: disc.width

        // States, not a Behavior: a poll that leaves the consent as it was
        // switches no state and so starts no animation.
        states: [
            State {
                name: "granted"
                when: disc.granted
                PropertyChanges { disc.tone: privacy.view.statusColor }
            },
            State {
                name: "revoked"
                when: !disc.granted
                PropertyChanges { disc.tone: privacy.view.statusColor }
            }
        ]
        transitions: Transition {
            from: "granted,revoked"
            to: "granted,revoked"
            ColorAnimation { id: colourFade; target: disc; property: "tone"; duration: 320; easing.type: Easing.OutCubic }
        }

        Rectangle {
            anchors.centerIn: parent
            width: disc.width * 1.22
            height: width
            radius: width / 2
            color: AppColors.alpha(disc.tone, 0.05)
        }
        Rectangle {
            anchors.centerIn: parent
            width: disc.width * 1.1
            height: width
            radius: width / 2
            color: AppColors.alpha(disc.tone, 0.1)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppColors.alpha(AppColors.ink, 0.95)
            border.width: 3 * screen.s
            border.color: disc.tone
        }
        Mark {
            id: check
            objectName: "shieldCheck"
            shown: disc.granted
            path: "M5 12.5l4.5 4.5L19 7.5"
            tone: disc.tone
        }
        Mark {
            id: cross
            objectName: "shieldCross"
            shown: !disc.granted
            path: "M6.5 6.5l11 11M17.5 6.5l-11 11"
            tone: disc.tone
        }
    }

    component Mark: ConsentGlyph {
        id: mark
        property bool shown
        readonly property bool animating: markIn.running || markOut.running
        anchors.centerIn: parent
        size: 84 * screen.s
        stroke: 2.2
        states: [
            State { name: "shown"; when: mark.shown },
            State {
                name: "hidden"
                when: !mark.shown
                PropertyChanges { mark.opacity: 0; mark.scale: 0.5 }
            }
        ]
        transitions: [
            Transition {
                from: "shown"
                to: "hidden"
                NumberAnimation { id: markOut; properties: "opacity,scale"; duration: 260; easing.type: Easing.InCubic }
            },
            Transition {
                from: "hidden"
                to: "shown"
                NumberAnimation { id: markIn; properties: "opacity,scale"; duration: 260; easing.type: Easing.OutBack }
            }
        ]
    }

    // "Access Granted" / "Access Revoked" in a pill rimmed in the status colour.
    component StatusBadge: Rectangle {
        id: badge
        objectName: "consentPill"
        height: 48 * screen.s
        width: badgeRow.implicitWidth + 40 * screen.s
        radius: badge.height / 2
        color: AppColors.alpha(privacy.view.statusColor, 0.12)
        border.width: 1.5
        border.color: privacy.view.statusColor
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 10 * screen.s
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: privacy.view.pillIcon
                size: 22 * screen.s
                color: privacy.view.statusColor
            }
            PlainText {
                objectName: "consentPillText"
                anchors.verticalCenter: parent.verticalCenter
                text: privacy.view.pillText
                color: AppColors.white
                font.pixelSize: 16 * screen.s
                font.weight: Font.DemiBold
            }
        }
    }
}
