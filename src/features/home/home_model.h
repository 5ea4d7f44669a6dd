#pragma once

#include "core/state/cell_watcher.h"
#include "features/home/home_view.h"

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// View model of the home dashboard: every text, figure and flag the page
// shows, recomputed from the selected hub and the two summary feeds on each
// change of any of them; and the page's actions.
class HomeModel : public CellWatcher
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Page page READ page NOTIFY viewChanged)
    Q_PROPERTY(QString deviceText READ deviceText NOTIFY viewChanged)
    Q_PROPERTY(bool live READ live NOTIFY viewChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY viewChanged)
    Q_PROPERTY(QString lastSeenText READ lastSeenText NOTIFY viewChanged)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY viewChanged)
    Q_PROPERTY(QString consentValue READ consentValue NOTIFY viewChanged)
    Q_PROPERTY(QColor consentColor READ consentColor NOTIFY viewChanged)
    Q_PROPERTY(bool consentGlow READ consentGlow NOTIFY viewChanged)
    Q_PROPERTY(QString consentIcon READ consentIcon NOTIFY viewChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QString aiText READ aiText NOTIFY viewChanged)
    Q_PROPERTY(QString oracleStatusText READ oracleStatusText NOTIFY viewChanged)
    Q_PROPERTY(QString oracleAgeText READ oracleAgeText NOTIFY viewChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY viewChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY viewChanged)
    Q_PROPERTY(QString beneficiaryText READ beneficiaryText NOTIFY viewChanged)
    Q_PROPERTY(QString nextActionText READ nextActionText NOTIFY viewChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

    // Fixed wording.
    Q_PROPERTY(QString consentLabel READ consentLabel CONSTANT)
    Q_PROPERTY(QString aiHeading READ aiHeading CONSTANT)
    Q_PROPERTY(QString recommendationsLabel READ recommendationsLabel CONSTANT)
    Q_PROPERTY(QString oracleHeading READ oracleHeading CONSTANT)
    Q_PROPERTY(QString oracleTitle READ oracleTitle CONSTANT)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString refreshTip READ refreshTip CONSTANT)

public:
    enum class Page { Loading, Data, Error };
    Q_ENUM(Page)

    static constexpr int kRefreshSpinnerMs = 120;

    explicit HomeModel(QObject *parent = nullptr);

    Page page() const { return static_cast<Page>(m_view.page); }
    QString deviceText() const { return m_view.deviceText; }
    bool live() const { return m_view.live; }
    QString pillText() const { return m_view.pillText; }
    QString lastSeenText() const { return m_view.lastSeenText; }
    QString updatedText() const { return m_view.updatedText; }
    QString consentValue() const { return m_view.consentValue; }
    QColor consentColor() const { return m_view.consentColor; }
    bool consentGlow() const { return m_view.consent == home::Consent::Granted; }
    QString consentIcon() const;
    QVariantList cards() const;
    QString aiText() const { return m_view.aiText; }
    QString oracleStatusText() const { return m_view.oracleStatusText; }
    QString oracleAgeText() const { return m_view.oracleAgeText; }
    QString balanceText() const { return m_view.balanceText; }
    QString priceText() const { return m_view.priceText; }
    QString beneficiaryText() const { return m_view.beneficiaryText; }
    QString nextActionText() const { return m_view.nextActionText; }
    QString errorMessage() const { return m_view.errorMessage; }
    bool refreshing() const { return m_refreshing; }

    QString consentLabel() const { return QStringLiteral("Consent: "); }
    QString aiHeading() const { return QStringLiteral("AI Optimization"); }
    QString recommendationsLabel() const { return QStringLiteral("View Recommendations →"); }
    QString oracleHeading() const { return QStringLiteral("Oracle Status"); }
    QString oracleTitle() const { return QStringLiteral("RWA Oracle"); }
    QString loadingText() const { return QStringLiteral("Loading…"); }
    QString refreshTip() const { return QStringLiteral("Refresh (F5)"); }

    // Pull-to-refresh: restarts the summary feed (not the oracle feed) and
    // ends the spinner 120 ms later without waiting for the new summary.
    Q_INVOKABLE void refresh();
    // F5 / Ctrl+R: a refresh, unless one is still running.
    Q_INVOKABLE void refreshFromKeyboard();
    Q_INVOKABLE void openDevicePicker();
    Q_INVOKABLE void openConsent();
    Q_INVOKABLE void openRecommendations();

signals:
    // Only when something shown changed: an equal poll draws nothing.
    void viewChanged();
    // The cards alone, so equal cards are not handed to the page again.
    void cardsChanged();
    void refreshingChanged();

private:
    void rebuild();
    QCoro::Task<> runRefresh();

    // The cells' current values.
    home::Page m_page = home::Page::Loading;
    QString m_selectedDeviceId;
    std::optional<DeviceSummary> m_summary; // value or null
    QString m_errorText;                    // the summary failure's text form
    std::optional<RwaSummary> m_oracle;     // value or null

    home::HomeView m_view;
    bool m_refreshing = false;
    quint64 m_refreshGeneration = 0;
};
