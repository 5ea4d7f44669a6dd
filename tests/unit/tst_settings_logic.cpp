/*
 * Checks how the settings page turns its inputs and the hub's last summary into the texts, colours
 * and option lists on show. A slot ending in _data fills a table and the slot of the same name
 * runs once for each row, so a new case usually needs only a new row. One group of tests sets a
 * single field of SettingsInputs and reads the result of buildView; the other parses JSON into a
 * summary and calls a label function on it directly. Tests share no changing state, so they can
 * run in any order.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "app/look.h"
#include "features/settings/settings_logic.h"
#include "features/settings/settings_view.h"

// The autonomy table stores this enum in a column, which passes through Qt's meta-type system. The
// macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(AutonomyLevel)

namespace {

// Carries a scheme and a path on purpose for the endpoint rows: the expected "api.kelvora.example"
// shows that only the host is kept.
const QString kBase = QStringLiteral("https://api.kelvora.example/v2");

// A summary from its JSON text; none for an empty text.
std::optional<DeviceSummary> summaryFrom(const QString &json)
{
    // Without this test an empty text would parse to an empty object and give a summary that
    // reports nothing, which is a different case from having no summary.
    if (json.isEmpty())
        return std::nullopt;
    // Rows must hold a valid JSON object: a failed parse gives an empty object here, so a typo in
    // a row reads as a summary without entries and not as a parse error.
    return DeviceSummary::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
}

// The pointer leads into the optional passed in and owns nothing. Calls such as
// ptr(summaryFrom(...)) pass a temporary, which lives until the end of the full expression, so the
// result may be used inside that call but not stored.
const DeviceSummary *ptr(const std::optional<DeviceSummary> &summary)
{
    return summary ? &*summary : nullptr;
}

} // namespace

// The settings screen's rules: latency classes, autonomy labels, the hub's
// endpoint, region and fallback as its summary reports them, and the page
// built from them.
class TestSettingsLogic : public QObject
{
    Q_OBJECT

private slots:
    // Rows sit on both sides of each class edge: 120 is the last normal value and 121 the first
    // elevated one, 250 the last elevated and 251 the first high.
    void latency_data()
    {
        QTest::addColumn<std::optional<int>>("ms");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // QColor built from a 0xAARRGGBB number ignores the top byte and comes out opaque, so a
        // translucent colour has to get its alpha separately.
        const QColor none = AppColors::alpha(Qt::white, 0.45);
        // The optional is spelled out in each row because the value's type must match the column's
        // exactly; a bare 0 would be an int.
        QTest::newRow("no sample") << std::optional<int>() << "—" << "No sample yet" << none;
        // Zero is a real sample and must not fall into the "no sample" case, as a plain truth test
        // on the number would make it do.
        QTest::newRow("0") << std::optional<int>(0) << "0 ms" << "Normal latency" << QColor(0xFF4DFFB5);
        QTest::newRow("120") << std::optional<int>(120) << "120 ms" << "Normal latency" << QColor(0xFF4DFFB5);
        QTest::newRow("121") << std::optional<int>(121) << "121 ms" << "Elevated latency" << QColor(0xFFFFB24A);
        QTest::newRow("250") << std::optional<int>(250) << "250 ms" << "Elevated latency" << QColor(0xFFFFB24A);
        QTest::newRow("251") << std::optional<int>(251) << "251 ms" << "High latency" << QColor(0xFFFF5C5C);
    }
    void latency()
    {
        QFETCH(std::optional<int>, ms);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        // Only the latency is set, so the other inputs keep their defaults and cannot be what
        // changes the result.
        settings::SettingsInputs inputs;
        inputs.latencyMs = ms;
        const settings::SettingsView view = settings::buildView(inputs).view;
        QCOMPARE(view.latencyValue, value);
        QCOMPARE(view.latencyClassText, text);
        QCOMPARE(view.latencyColor, color);
    }

    // The label is expected in two places, the page's current value and the matching entry of the
    // option list, so both must use the same wording.
    void autonomy_data()
    {
        QTest::addColumn<AutonomyLevel>("level");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::newRow("advisory") << AutonomyLevel::AdvisoryOnly << "Advisory only"
                                  << "Recommendations only. No actions applied.";
        QTest::newRow("confirm") << AutonomyLevel::ConfirmBeforeAction << "Confirm before action"
                                 << "Ask before applying actions.";
        QTest::newRow("full") << AutonomyLevel::FullyAutonomous << "Fully autonomous"
                              << "Apply actions automatically (requires consent).";
    }
    void autonomy()
    {
        QFETCH(AutonomyLevel, level);
        QFETCH(QString, label);
        QFETCH(QString, description);
        settings::SettingsInputs inputs;
        inputs.settings.autonomyLevel = level;
        const settings::SettingsPage page = settings::buildView(inputs);
        QCOMPARE(page.view.autonomyValue, label);
        // The enum's numeric value doubles as the position in the list. Reordering either the enum
        // or the options alone would mark the wrong entry.
        QCOMPARE(page.view.autonomyIndex, static_cast<int>(level));
        // The sheet lists all three in order; only this one is current.
        QCOMPARE(page.autonomyOptions.size(), 3);
        // The size check above leaves the test when it fails, so at(i) stays within range here.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.autonomyOptions.at(i).current, i == static_cast<int>(level));
        const settings::AutonomyOption &option = page.autonomyOptions.at(static_cast<int>(level));
        QCOMPARE(option.label, label);
        QCOMPARE(option.description, description);
    }

    // The rows fix which entry wins: a usable text in the connector's settings is taken, the
    // latest payload goes before the ai block, and the base is used when the summary offers
    // nothing. Within one block an unusable value moves the search on to the next key.
    void endpoint_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no summary: base host") << "" << kBase << "api.kelvora.example";
        QTest::newRow("no summary, base without host") << "" << "local-only" << "local-only";
        // Traced: the blanks around the text are trimmed, then the scheme, port 8443 and path /x
        // are dropped, leaving "oracle.eu.example".
        QTest::newRow("connector endpoint host")
            << R"({"profile":{"connector_config":{"endpoint":" https://oracle.eu.example:8443/x "}}})" << kBase
            << "oracle.eu.example";
        // The number 42 is not turned into text; the search goes on to oracle_endpoint, where a
        // wss address yields its host just as an https one does.
        QTest::newRow("numeric endpoint skipped")
            << R"({"profile":{"connector_config":{"endpoint":42,"oracle_endpoint":"wss://o2.example/feed"}}})"
            << kBase << "o2.example";
        // A text of blanks counts as absent, so url is read next.
        QTest::newRow("blank endpoint skipped")
            << R"({"profile":{"connector_config":{"endpoint":"  ","url":"https://u.example"}}})" << kBase
            << "u.example";
        QTest::newRow("payload before ai")
            << R"({"latest":{"payload":{"oracle_endpoint":"http://p.example"}},"ai":{"endpoint":"http://ai.example"}})"
            << kBase << "p.example";
        QTest::newRow("traces last")
            << R"({"traces":{"endpoint":"https://t.example/a"}})" << kBase << "t.example";
        // Without a scheme the text has no host part to extract, so the reader sees the name
        // exactly as the hub sent it.
        QTest::newRow("no host: text unchanged")
            << R"({"profile":{"connector_config":{"endpoint":"oracle-eu-1"}}})" << kBase << "oracle-eu-1";
        // The space makes the host invalid. The whole text is then kept, scheme and closing slash
        // included, and the base is not used, since something was reported.
        QTest::newRow("not a url: text unchanged")
            << R"({"ai":{"endpoint":"http://bad host/"}})" << kBase << "http://bad host/";
        // The ai block exists but has no endpoint, which must count the same as having no summary
        // at all.
        QTest::newRow("nothing reported: base host") << R"({"ai":{"region":"x"}})" << kBase << "api.kelvora.example";
    }
    void endpoint()
    {
        QFETCH(QString, summary);
        QFETCH(QString, base);
        QFETCH(QString, shown);
        QCOMPARE(settings::endpointLabel(ptr(summaryFrom(summary)), base), shown);
    }

    // An endpoint text without a host is outside data shown as is: it is cut.
    // Every field as sent, those the console does not read included.
    void rawPayloadIsTheSummaryAsReceived()
    {
        // With no summary a sentence stands in for the JSON, so this result must not be parsed.
        QCOMPARE(settings::rawPayloadText(std::nullopt), QString("No summary yet"));
        const QString json = R"({"device_id": "hub-1", "device_status": "active", "unknown_extra": [1, 2]})";
        const QString text = settings::rawPayloadText(summaryFrom(json));
        // Comparing parsed objects leaves key order and spacing out of it; the check after this
        // one pins the layout by itself, with each top-level key on its own line, four spaces in.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), QJsonDocument::fromJson(json.toUtf8()).object());
        QVERIFY(text.contains("\n    \"unknown_extra\""));
    }

    // The 5000 letters contain no host, so they take the "text unchanged" path, where the length
    // limit applies.
    void longEndpointIsCut()
    {
        const QString endpoint(5000, QLatin1Char('e'));
        const std::optional<DeviceSummary> summary =
            DeviceSummary::fromJson(QJsonObject{{"ai", QJsonObject{{"endpoint", endpoint}}}});
        const QString shown = settings::endpointLabel(ptr(summary), kBase);
        // A loose bound: the exact limit may change without touching this test, as long as the
        // start of the text is kept.
        QVERIFY(shown.size() < 300);
        QVERIFY(shown.startsWith(QStringLiteral("eeee")));
    }

    // Order by these rows: the connector's region, then its oracle_region, both ahead of the
    // profile's; profile and payload each go before ai. Unlike the endpoint there is no base to
    // fall back on, so nothing reported gives a dash.
    void region_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no summary") << "" << "—";
        QTest::newRow("nothing reported") << R"({"profile":{}})" << "—";
        QTest::newRow("connector region trimmed")
            << R"({"profile":{"region":"p","connector_config":{"region":" eu-west "}}})" << "eu-west";
        // The 7 is skipped for not being text, and the search stays in the connector block: "o"
        // wins over the profile's "p".
        QTest::newRow("oracle region next")
            << R"({"profile":{"region":"p","connector_config":{"region":7,"oracle_region":"o"}}})" << "o";
        QTest::newRow("profile region") << R"({"profile":{"region":"p"},"ai":{"region":"a"}})" << "p";
        QTest::newRow("payload region") << R"({"latest":{"payload":{"region":"l"}},"ai":{"region":"a"}})" << "l";
        QTest::newRow("ai region last") << R"({"ai":{"region":"a"}})" << "a";
    }
    void region()
    {
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        QCOMPARE(settings::regionLabel(ptr(summaryFrom(summary))), shown);
    }

    // Three outcomes are possible, with the dash meaning that no usable flag was found. Words are
    // matched without regard to case or surrounding blanks, numbers count as off only when zero,
    // and a list of fallbacks can stand in for a missing flag.
    void fallback_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no summary") << "" << "—";
        QTest::newRow("nothing reported") << R"({"ai":{}})" << "—";
        QTest::newRow("yes in any case, padded")
            << R"({"profile":{"connector_config":{"fallback":"  YeS "}}})" << "Enabled";
        QTest::newRow("number 0") << R"({"profile":{"connector_config":{"fallback":0}}})" << "Disabled";
        QTest::newRow("other number") << R"({"profile":{"connector_config":{"fallback":2}}})" << "Enabled";
        // "maybe" is neither on nor off, so it must not settle the answer: the search goes on to
        // use_fallback, whose "Off" gives "Disabled".
        QTest::newRow("unknown word skipped")
            << R"({"profile":{"connector_config":{"fallback_enabled":"maybe","use_fallback":"Off"}}})"
            << "Disabled";
        QTest::newRow("enabled word") << R"({"latest":{"payload":{"use_fallback":"enabled"}}})" << "Enabled";
        QTest::newRow("disabled word") << R"({"ai":{"fallback":"DISABLED"}})" << "Disabled";
        QTest::newRow("on word") << R"({"ai":{"fallback_enabled":"on"}})" << "Enabled";
        QTest::newRow("true bool") << R"({"latest":{"payload":{"fallback":true}}})" << "Enabled";
        // The two blocks disagree here; the connector's "no" decides and the payload's true is not
        // consulted.
        QTest::newRow("connector before payload")
            << R"({"profile":{"connector_config":{"fallback":"no"}},"latest":{"payload":{"fallback":true}}})"
            << "Disabled";
        // An empty list is still an answer, so it reads as "Disabled" and not as a dash.
        QTest::newRow("empty fallback order") << R"({"ai":{"fallback_order":[]}})" << "Disabled";
        QTest::newRow("fallback order") << R"({"ai":{"fallback_order":["a"]}})" << "Enabled";
        // A text in place of the list is ignored, though it is not empty; only a real list says
        // something about fallbacks.
        QTest::newRow("order not a list") << R"({"ai":{"fallback_order":"a"}})" << "—";
        // An explicit flag outranks the list: the empty list alone would give "Disabled".
        QTest::newRow("flag before order") << R"({"ai":{"fallback":"yes","fallback_order":[]}})" << "Enabled";
    }
    void fallback()
    {
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        QCOMPARE(settings::fallbackLabel(ptr(summaryFrom(summary))), shown);
    }

    void signOutLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("label");
        QTest::newRow("no user") << std::optional<QString>() << "Sign Out";
        QTest::newRow("user") << std::optional<QString>("demo@kelvora.example") << "Sign Out (demo@kelvora.example)";
        // A user with an empty e-mail is still a signed-in user, so the brackets stay. Only an
        // absent optional gives the plain label.
        QTest::newRow("empty e-mail") << std::optional<QString>(QString()) << "Sign Out ()";
    }
    void signOutLabel()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, label);
        settings::SettingsInputs inputs;
        inputs.userEmail = email;
        QCOMPARE(settings::buildView(inputs).view.signOutLabel, label);
    }

    // The current column is a position in the list 1, 3, 5, 10, so 10 seconds gives 3. A value
    // outside the list, such as 7, is shown as it stands and gives -1.
    void polling_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("current");
        QTest::newRow("1") << 1 << "1 seconds" << 0;
        QTest::newRow("10") << 10 << "10 seconds" << 3;
        QTest::newRow("outside the list") << 7 << "7 seconds" << -1;
    }
    void polling()
    {
        QFETCH(int, seconds);
        QFETCH(QString, value);
        QFETCH(int, current);
        settings::SettingsInputs inputs;
        inputs.settings.pollingSeconds = seconds;
        const settings::SettingsPage page = settings::buildView(inputs);
        QCOMPARE(page.view.pollingValue, value);
        QCOMPARE(page.view.pollingIndex, current);
        QStringList labels;
        for (int i = 0; i < page.pollingOptions.size(); ++i) {
            labels << page.pollingOptions.at(i).label;
            // With current at -1 no index matches, so this also checks that no option is marked
            // for a value outside the list.
            QCOMPARE(page.pollingOptions.at(i).current, i == current);
        }
        QCOMPARE(labels, QStringList({"1 seconds", "3 seconds", "5 seconds", "10 seconds"}));
    }

    void consent_data()
    {
        QTest::addColumn<std::optional<bool>>("allowed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("color");
        const QColor red = AppColors::alpha(QColor(0xFFFF5C5C), 0.9);
        QTest::newRow("granted") << std::optional<bool>(true) << "Granted" << AppColors::cyanOpacity(0.9);
        QTest::newRow("denied") << std::optional<bool>(false) << "Denied" << red;
        // An unknown consent looks exactly like a refusal, colour included, so nobody can take a
        // missing answer for a grant.
        QTest::newRow("unknown counts as denied") << std::optional<bool>() << "Denied" << red;
    }
    void consent()
    {
        QFETCH(std::optional<bool>, allowed);
        QFETCH(QString, value);
        QFETCH(QColor, color);
        settings::SettingsInputs inputs;
        inputs.consentAllowed = allowed;
        const settings::SettingsView view = settings::buildView(inputs).view;
        QCOMPARE(view.consentValue, value);
        QCOMPARE(view.consentColor, color);
    }

    void fixedTexts()
    {
        // Default inputs are enough, as these texts do not depend on the settings or the summary.
        const settings::SettingsView view = settings::buildView({}).view;
        QCOMPARE(view.versionValue, QStringLiteral("1.0.1"));
        QCOMPARE(view.autonomyTip, QString::fromUtf8("Tip: “Fully autonomous” requires consent and is best for "
                                                     "always-on optimization."));
        QCOMPARE(view.supportLink, QString::fromUtf8("Still need help? Contact Kelvora support.  ›"));
        QCOMPARE(settings::supportDialog().message,
                 QStringLiteral("Support link is a UI placeholder.\n\nNext: open email/chat support or in-app "
                                "ticket."));
        // The title names the opposite of the flag passed in, so the flag is the state before the
        // switch: false gives "Enabled".
        QCOMPARE(settings::advancedModeDialog(false).title, QStringLiteral("Advanced Mode Enabled"));
        QCOMPARE(settings::advancedModeDialog(true).title, QStringLiteral("Advanced Mode Disabled"));
    }
};

// Runs with a QCoreApplication only, which is enough because QColor is a plain value type. The
// .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSettingsLogic)
#include "tst_settings_logic.moc"
