pragma ComponentBehavior: Bound
import QtQuick
import Kelvora

// The oracle link on the dashboard: its state, the eKWH balance and price,
// the beneficiary wallet and the next action.
GlassCard {
    id: oracleCard
    required property HomeModel homeModel
    property real s: Look.scale
    objectName: "oracleCard"
    height: oracleColumn.implicitHeight + 2 * oracleCard.padding
    padding: 18 * oracleCard.s
    Column {
        id: oracleColumn
        width: oracleCard.width - 2 * oracleCard.padding
        spacing: 12 * oracleCard.s
        PlainText {
            text: oracleCard.homeModel.view.oracleHeading
            color: AppColors.white
            font.pixelSize: 17 * oracleCard.s
            font.weight: Font.Bold
        }
        IconRow {
            width: oracleColumn.width
            iconName: "hub"
            title: oracleCard.homeModel.view.oracleTitle
            subtitle: oracleCard.homeModel.view.oracleStatusText
            subtitleObjectName: "oracleStatusText"
            trailing: oracleCard.homeModel.view.oracleAgeText
            trailingObjectName: "oracleAgeText"
        }
        IconRow {
            width: oracleColumn.width
            iconName: "bolt"
            title: oracleCard.homeModel.view.balanceText
            titleObjectName: "balanceText"
            trailing: oracleCard.homeModel.view.priceText
            trailingObjectName: "priceText"
        }
        IconRow {
            width: oracleColumn.width
            iconName: "wallet"
            title: oracleCard.homeModel.view.beneficiaryText
            titleObjectName: "beneficiaryText"
            trailing: oracleCard.homeModel.view.nextActionText
            trailingObjectName: "nextActionText"
        }
    }
}
