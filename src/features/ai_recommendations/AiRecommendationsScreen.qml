pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kelvora

// AI Recommendations: three cards worked out from the selected hub's latest
// telemetry. AiRecommendationsModel computes every text; this file lays
// them out and forwards input.
FocusScope {
    id: screen
    objectName: "aiRecommendationsScreen"
    readonly property real s: Look.scale

    AiRecommendationsModel { id: recs }

    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) recs.back() }

    Backdrop {
        anchors.fill: parent
    }

    Flickable {
        id: flick
        objectName: "recsFlick"
        anchors.fill: parent
        clip: true
        contentWidth: flick.width
        contentHeight: column.implicitHeight + 2 * 20 * screen.s
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(flick.width - 2 * 22 * screen.s, 620 * screen.s)
            x: (flick.width - column.width) / 2
            y: 12 * screen.s
            spacing: 16 * screen.s

            ScreenHeader {
                width: column.width
                title: recs.view.title
                backObjectName: "recsBack"
                onBack: recs.back()
            }

            Row {
                anchors.horizontalCenter: column.horizontalCenter
                PlainText {
                    text: recs.view.devicePrefix
                    color: AppColors.textSoft
                    font.pixelSize: 14 * screen.s
                }
                PlainText {
                    objectName: "recsDevice"
                    text: recs.view.deviceLabel
                    color: AppColors.cyan
                    font.pixelSize: 14 * screen.s
                    font.weight: Font.DemiBold
                }
            }

            GlassCard {
                objectName: "recsConsentCard"
                visible: recs.view.consentRequired
                width: column.width
                height: consentColumn.implicitHeight + 2 * padding
                radius: 18 * screen.s
                padding: 16 * screen.s
                tint: AppColors.alpha(AppColors.ink, 0.7)
                Column {
                    id: consentColumn
                    width: parent.width
                    spacing: 6 * screen.s
                    PlainText {
                        objectName: "recsConsentTitle"
                        text: recs.view.consentTitle
                        color: AppColors.white
                        font.pixelSize: 16 * screen.s
                        font.weight: Font.Bold
                    }
                    PlainText {
                        width: consentColumn.width
                        text: recs.view.consentText
                        color: AppColors.textDim
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * screen.s
                    }
                    LinkButton {
                        objectName: "recsConsentLink"
                        leftPadding: 0
                        text: recs.view.consentLink
                        onClicked: recs.openConsent()
                    }
                }
            }

            Item {
                objectName: "recsLoading"
                visible: recs.view.page === LoadState.Loading
                width: column.width
                height: 160 * screen.s
                Spinner {
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }

            PlainText {
                objectName: "recsError"
                visible: recs.view.page === LoadState.Error
                width: column.width
                topPadding: 40 * screen.s
                horizontalAlignment: Text.AlignHCenter
                text: recs.view.errorMessage
                color: AppColors.failure
                wrapMode: Text.Wrap
                font.pixelSize: 14 * screen.s
            }

            NoticeLine {
                objectName: "recsNotice"
                width: column.width
                s: screen.s
                text: recs.view.noticeText
            }

            Column {
                visible: recs.view.figures
                width: column.width
                spacing: 12 * screen.s
                Repeater {
                    model: recs.cards
                    delegate: RecommendationCard {}
                }
            }
        }
    }

    // A card: icon tile, title with its suffix, the description and the
    // figure it rests on, and the "View Details" button (the only part that
    // takes input).
    component RecommendationCard: GlassCard {
        id: card
        required property int index
        required property string kind
        required property string icon
        required property string title
        required property string titleSuffix
        required property string description
        required property string basis

        objectName: "recCard_" + card.kind
        width: column.width
        height: cardColumn.implicitHeight + 2 * card.padding
        radius: 18 * screen.s
        padding: 16 * screen.s
        tint: AppColors.alpha(AppColors.ink, 0.7)

        Column {
            id: cardColumn
            width: parent.width
            spacing: 14 * screen.s
            Row {
                width: cardColumn.width
                spacing: 14 * screen.s
                Rectangle {
                    width: 52 * screen.s
                    height: width
                    radius: 14 * screen.s
                    color: AppColors.cyanOpacity(0.1)
                    border.color: AppColors.cyanOpacity(0.35)
                    Icon {
                        anchors.centerIn: parent
                        name: card.icon
                        size: 28 * screen.s
                        color: AppColors.cyan
                    }
                }
                Column {
                    width: cardColumn.width - 66 * screen.s
                    spacing: 4 * screen.s
                    Row {
                        PlainText {
                            objectName: "recCardTitle_" + card.kind
                            text: card.title
                            color: AppColors.white
                            font.pixelSize: 18 * screen.s
                            font.weight: Font.ExtraBold
                        }
                        PlainText {
                            text: card.titleSuffix
                            color: AppColors.white
                            font.pixelSize: 18 * screen.s
                            font.weight: Font.DemiBold
                        }
                    }
                    PlainText {
                        objectName: "recCardText_" + card.kind
                        width: parent.width
                        text: card.description
                        color: AppColors.textDim
                        wrapMode: Text.Wrap
                        font.pixelSize: 14 * screen.s
                    }
                    PlainText {
                        objectName: "recCardBasis_" + card.kind
                        visible: card.basis.length > 0
                        width: parent.width
                        text: card.basis
                        color: AppColors.textFaint
                        wrapMode: Text.Wrap
                        font.pixelSize: 12 * screen.s
                    }
                }
            }
            OutlinedButton {
                objectName: "recCardDetails_" + card.kind
                width: cardColumn.width
                focus: card.index === 0
                text: recs.view.detailsLabel
                onClicked: recs.openDetails(card.kind)
            }
        }
    }
}
