import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Kelvora

// The home dashboard: the selected hub's live state, consent, four headline
// figures, the AI optimisation and the oracle status. HomeModel computes every
// text; this file only lays them out and forwards input.
Item {
    id: screen
    objectName: "homeScreen"
    property string routePath

    readonly property real s: Look.scale
    readonly property real pad: 22 * s
    readonly property real gap: 14 * s
    // How far the page must be dragged down past its top to refresh.
    readonly property real pullThreshold: 70 * s
    readonly property color dim: Qt.rgba(1, 1, 1, 0.6)
    readonly property color failureRed: AppColors.failure

    HomeModel { id: home }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        // A held key must not restart the feed dozens of times a second.
        autoRepeat: false
        onActivated: home.refreshFromKeyboard()
    }

    Flickable {
        id: flick
        objectName: "homeFlick"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(page.implicitHeight + 2 * screen.pad, height)
        // Always draggable, even when the page fits, so it can be pulled down.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -screen.pullThreshold) home.refresh()
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: page
            width: Math.min(flick.width - 2 * screen.pad, 720 * screen.s)
            x: (flick.width - width) / 2
            y: screen.pad
            spacing: screen.gap

            HomeBody { width: parent.width; visible: home.view.page === LoadState.Data }
            LoadingState { width: parent.width; visible: home.view.page === LoadState.Loading }
            ErrorState { width: parent.width; visible: home.view.page === LoadState.Error }
        }
    }

    RefreshSpinner {
        objectName: "refreshSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real pulled: Math.max(0, -flick.contentY)
        y: home.refreshing ? screen.pad : Math.min(pulled, screen.pullThreshold) - height
        visible: home.refreshing || pulled > 2
        running: home.refreshing
        progress: home.refreshing ? 0.8 : Math.min(1, pulled / screen.pullThreshold) * 0.8
    }

    component HomeBody: Column {
        objectName: "homeBody"
        spacing: screen.gap

        TopHeader { width: parent.width }
        PlainText {
            objectName: "lastSeenText"
            width: parent.width
            text: home.view.lastSeenText
            color: screen.dim
            font.pixelSize: 13 * screen.s
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "updatedText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: home.view.updatedText
            color: Qt.rgba(1, 1, 1, 0.45)
            font.pixelSize: 12 * screen.s
            elide: Text.ElideRight
        }
        ConsentCard { width: parent.width }
        StatsGrid { width: parent.width }
        EnergyChartCard { width: parent.width }
        AiCard { width: parent.width }
        OracleStatusCard { width: parent.width }
    }

    component LoadingState: Column {
        objectName: "homeLoading"
        spacing: screen.gap
        TopHeader { width: parent.width }
        GlassCard {
            width: parent.width
            height: 72 * screen.s
            padding: 18 * screen.s
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12 * screen.s
                RefreshSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20 * screen.s
                    running: true
                }
                PlainText {
                    objectName: "loadingText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: home.view.loadingText
                    color: screen.dim
                    font.pixelSize: 14 * screen.s
                }
            }
        }
    }

    component ErrorState: Column {
        objectName: "homeError"
        spacing: screen.gap
        TopHeader { width: parent.width }
        Item {
            width: parent.width
            height: errorCard.height
            RectangularGlow {
                anchors.fill: errorCard
                glowRadius: 18 * screen.s
                cornerRadius: errorCard.radius + glowRadius
                color: Qt.rgba(screen.failureRed.r, screen.failureRed.g, screen.failureRed.b, 0.08)
            }
            GlassCard {
                id: errorCard
                width: parent.width
                height: errorText.implicitHeight + 2 * padding
                padding: 18 * screen.s
                borderColor: Qt.rgba(screen.failureRed.r, screen.failureRed.g, screen.failureRed.b, 0.35)
                PlainText {
                    id: errorText
                    objectName: "errorMessage"
                    width: parent.width
                    text: home.view.errorMessage
                    color: "white"
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * screen.s
                    lineHeight: 1.2
                }
            }
        }
    }

    component TopHeader: RowLayout {
        spacing: 10 * screen.s

        AbstractButton {
            objectName: "deviceLabel"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            implicitHeight: 40 * screen.s
            text: home.view.deviceText
            hoverEnabled: true
            activeFocusOnTab: true
            onClicked: home.openDevicePicker()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            contentItem: PlainText {
                text: parent.text
                color: "white"
                font.pixelSize: 20 * screen.s
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
                opacity: parent.hovered ? 0.85 : 1
            }
            background: Rectangle {
                color: "transparent"
                radius: 8
                border.width: parent.activeFocus ? 1 : 0
                border.color: AppColors.cyanOpacity(0.5)
            }
        }
        LivePill {}
        ToolButton {
            objectName: "refreshButton"
            implicitWidth: 40 * screen.s
            implicitHeight: 40 * screen.s
            activeFocusOnTab: true
            onClicked: home.refresh()
            ToolTip.visible: hovered
            ToolTip.text: home.view.refreshTip
            contentItem: Icon { name: "refresh"; size: 20 * screen.s; opacity: 0.85 }
        }
    }

    component LivePill: AbstractButton {
        id: pill
        objectName: "livePill"
        text: home.view.pillText
        readonly property color tone: home.view.live ? AppColors.cyan : Qt.rgba(1, 1, 1, 0.55)
        implicitHeight: 30 * screen.s
        implicitWidth: pillRow.implicitWidth + 24 * screen.s
        hoverEnabled: true
        activeFocusOnTab: true
        onClicked: home.openDevicePicker()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(pill.tone.r, pill.tone.g, pill.tone.b, pill.hovered ? 0.18 : 0.1)
            border.width: pill.activeFocus ? 2 : 1
            border.color: Qt.rgba(pill.tone.r, pill.tone.g, pill.tone.b, 0.5)
        }
        contentItem: Item {
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 7 * screen.s
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8 * screen.s
                    height: width
                    radius: width / 2
                    color: pill.tone
                }
                PlainText {
                    objectName: "livePillText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.text
                    color: pill.tone
                    font.pixelSize: 12 * screen.s
                    font.weight: Font.Bold
                    font.letterSpacing: 1
                }
            }
        }
    }

    component ConsentCard: AbstractButton {
        id: consent
        objectName: "consentCard"
        implicitHeight: 58 * screen.s
        hoverEnabled: true
        activeFocusOnTab: true
        onClicked: home.openConsent()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        readonly property color tone: home.view.consentColor
        background: Item {
            RectangularGlow {
                anchors.fill: consentBox
                visible: home.view.consentGlow
                glowRadius: 16 * screen.s
                cornerRadius: consentBox.radius + glowRadius
                color: Qt.rgba(consent.tone.r, consent.tone.g, consent.tone.b, 0.1)
            }
            GlassCard {
                id: consentBox
                anchors.fill: parent
                tint: Qt.rgba(1, 1, 1, consent.hovered ? 0.09 : 0.06)
                borderColor: consent.activeFocus ? AppColors.cyanOpacity(0.6)
                             : home.view.consentGlow ? Qt.rgba(consent.tone.r, consent.tone.g, consent.tone.b, 0.3)
                                                : Qt.rgba(1, 1, 1, 0.12)
            }
        }
        contentItem: RowLayout {
            spacing: 10 * screen.s
            Item { implicitWidth: 6 * screen.s }
            Icon {
                name: home.view.consentIcon
                size: 22 * screen.s
                color: consent.tone
            }
            PlainText {
                text: home.view.consentLabel
                color: "white"
                font.pixelSize: 15 * screen.s
                font.weight: Font.DemiBold
            }
            PlainText {
                objectName: "consentValue"
                Layout.fillWidth: true
                text: home.view.consentValue
                color: consent.tone
                font.pixelSize: 15 * screen.s
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Icon { name: "chevron_right"; size: 20 * screen.s; opacity: 0.7 }
            Item { implicitWidth: 4 * screen.s }
        }
    }

    component StatsGrid: GridLayout {
        columns: 2
        columnSpacing: screen.gap
        rowSpacing: screen.gap
        Repeater {
            // Patched in place: an equal poll rebuilds no card.
            model: home.cards
            MetricCard {
                objectName: "metricCard_" + index
                valueObjectName: "metricValue_" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // equal columns
                Layout.preferredHeight: 124 * screen.s
            }
        }
    }

    component MetricCard: GlassCard {
        // The roles of a card row.
        required property int index
        required property string title
        required property string subtitle
        required property string value
        required property string footer
        required property bool compact
        property string valueObjectName
        padding: 16 * screen.s
        Column {
            width: parent.width
            spacing: 4 * screen.s
            PlainText {
                width: parent.width
                text: title
                color: "white"
                font.pixelSize: 14 * screen.s
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            PlainText {
                width: parent.width
                visible: subtitle.length > 0
                text: subtitle
                color: screen.dim
                font.pixelSize: 12 * screen.s
                elide: Text.ElideRight
            }
            Item { width: 1; height: 4 * screen.s }
            PlainText {
                objectName: valueObjectName
                width: parent.width
                text: value
                color: AppColors.cyan
                font.pixelSize: (compact ? 18 : 30) * screen.s
                font.weight: Font.Bold
                // Figures stay on one line and shrink in narrow cards; the policy may wrap.
                fontSizeMode: compact ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: 14 * screen.s
                wrapMode: compact ? Text.Wrap : Text.NoWrap
                maximumLineCount: compact ? 2 : 1
                elide: Text.ElideRight
            }
            PlainText {
                width: parent.width
                visible: footer.length > 0
                text: footer
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 11 * screen.s
            }
        }
    }

    component AiCard: GlassCard {
        height: aiColumn.implicitHeight + 2 * padding
        padding: 18 * screen.s
        ColumnLayout {
            id: aiColumn
            width: parent.width - emblem.width - 12 * screen.s
            spacing: 10 * screen.s
            PlainText {
                text: home.view.aiHeading
                color: "white"
                font.pixelSize: 17 * screen.s
                font.weight: Font.Bold
            }
            PlainText {
                objectName: "aiText"
                Layout.fillWidth: true
                text: home.view.aiText
                color: Qt.rgba(1, 1, 1, 0.75)
                wrapMode: Text.Wrap
                font.pixelSize: 14 * screen.s
                lineHeight: 1.2
            }
            PillButton {
                objectName: "viewRecommendations"
                Layout.topMargin: 4 * screen.s
                scale_: screen.s
                glow: false
                fontSize: 14 * screen.s
                implicitWidth: labelMetrics.advanceWidth + 48 * screen.s
                implicitHeight: 42 * screen.s
                TextMetrics {
                    id: labelMetrics
                    text: home.view.recommendationsLabel
                    font.pixelSize: 14 * screen.s
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                }
                text: home.view.recommendationsLabel
                onClicked: home.openRecommendations()
            }
        }
        Rectangle {
            id: emblem
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 64 * screen.s
            height: width
            radius: width / 2
            color: AppColors.cyanOpacity(0.1)
            border.color: AppColors.cyanOpacity(0.45)
            Icon {
                anchors.centerIn: parent
                name: "auto_awesome"
                size: 30 * screen.s
                color: AppColors.cyan
            }
        }
    }

    component OracleStatusCard: GlassCard {
        objectName: "oracleCard"
        height: oracleColumn.implicitHeight + 2 * padding
        padding: 18 * screen.s
        Column {
            id: oracleColumn
            width: parent.width
            spacing: 12 * screen.s
            PlainText {
                text: home.view.oracleHeading
                color: "white"
                font.pixelSize: 17 * screen.s
                font.weight: Font.Bold
            }
            OracleRow {
                width: parent.width
                iconName: "hub"
                title: home.view.oracleTitle
                subtitle: home.view.oracleStatusText
                subtitleObjectName: "oracleStatusText"
                trailing: home.view.oracleAgeText
                trailingObjectName: "oracleAgeText"
            }
            OracleRow {
                width: parent.width
                iconName: "bolt"
                title: home.view.balanceText
                titleObjectName: "balanceText"
                trailing: home.view.priceText
                trailingObjectName: "priceText"
            }
            OracleRow {
                width: parent.width
                iconName: "wallet"
                title: home.view.beneficiaryText
                titleObjectName: "beneficiaryText"
                trailing: home.view.nextActionText
                trailingObjectName: "nextActionText"
            }
        }
    }

    component OracleRow: RowLayout {
        property string iconName
        property string title
        property string titleObjectName
        property string subtitle
        property string subtitleObjectName
        property string trailing
        property string trailingObjectName
        spacing: 12 * screen.s

        Rectangle {
            implicitWidth: 38 * screen.s
            implicitHeight: 38 * screen.s
            radius: 10 * screen.s
            color: AppColors.cyanOpacity(0.1)
            border.color: AppColors.cyanOpacity(0.3)
            Icon {
                anchors.centerIn: parent
                name: iconName
                size: 20 * screen.s
                color: AppColors.cyan
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2 * screen.s
            PlainText {
                objectName: titleObjectName
                width: parent.width
                text: title
                color: "white"
                font.pixelSize: 14 * screen.s
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                objectName: subtitleObjectName
                width: parent.width
                visible: subtitle.length > 0
                text: subtitle
                color: screen.dim
                font.pixelSize: 12 * screen.s
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        PlainText {
            objectName: trailingObjectName
            text: trailing
            color: Qt.rgba(1, 1, 1, 0.55)
            font.pixelSize: 12 * screen.s
            horizontalAlignment: Text.AlignRight
        }
    }

    component RefreshSpinner: Item {
        id: spinner
        property bool running: false
        property real progress: 0.8
        width: 28 * screen.s
        height: width
        Shape {
            id: arc
            anchors.fill: parent
            ShapePath {
                strokeWidth: 2.5
                strokeColor: AppColors.cyan
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: spinner.width / 2
                    centerY: spinner.height / 2
                    radiusX: spinner.width / 2 - 2
                    radiusY: spinner.height / 2 - 2
                    startAngle: -90
                    sweepAngle: 360 * spinner.progress
                }
            }
            RotationAnimator on rotation {
                running: spinner.running && spinner.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
