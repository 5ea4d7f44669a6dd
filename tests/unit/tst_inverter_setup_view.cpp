// The inverter setup page's texts and flags as buildView makes them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "features/inverter_setup/inverter_setup_view.h"

using namespace inverter_setup;

// Hands hand-filled InverterSetupInputs to buildView and compares the page that comes back: its
// texts, its flags, and the option rows with their marks. No model, server or event loop takes
// part, so each result depends only on the inputs a test sets. Inputs left at their defaults mean
// no hub, no summary and an empty document, and tests fill in just the parts they are about.
// Choice is declared as a metatype here because the selection test uses it as a data column.
Q_DECLARE_METATYPE(inverter_setup::Choice)

namespace {

QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

DeviceSummary summaryOf(const QByteArray &json)
{
    return DeviceSummary::fromJson(objectOf(json));
}

// Each discovered source covers one case: an id with blanks around it, no id, and no display name.
// The manual list has only two entries, the second without a name, and it replaces the six
// built-in families.
const QByteArray kDocument = R"({"status": "candidates_found", "hub": {"runtime_ready_for_lan_scan": true},
    "discovered_sources": [
        {"source_type": "fronius", "display_name": "Fronius Symo", "source_id": " fr-1 "},
        {"source_type": "sma", "display_name": "SMA Roof"},
        {"source_type": "Generic Modbus", "source_id": "mb-2"}],
    "manual_sources": [{"source_type": "fronius", "display_name": "Fronius", "reason": "local_probe_not_found"},
                       {"source_type": "sma", "reason": "api_credentials_required"}]})";

// Holds the selected flags of both lists, so a test can compare where the marks are without the
// titles and details.
struct Marks
{
    QList<bool> discovered;
    QList<bool> manual;
};

// Keeps row order: flag number i belongs to option number i of the same list.
Marks marksOf(const InverterSetupPage &page)
{
    Marks marks;
    for (const SourceOption &o : page.discovered)
        marks.discovered << o.selected;
    for (const SourceOption &o : page.manual)
        marks.manual << o.selected;
    return marks;
}

} // namespace

// The slots share no members, so they can run in any order or alone.
class TestInverterSetupView : public QObject
{
    Q_OBJECT
private slots:
    // No hub at all: the page still offers the families, and Save stays on
    // so it can say why nothing happens.
    void noHub()
    {
        const InverterSetupPage page = buildView(InverterSetupInputs{});
        const InverterSetupView &v = page.view;
        QCOMPARE(v.title, QString("Inverter LAN Setup"));
        QCOMPARE(v.deviceText, QString("No device selected"));
        QVERIFY(!v.hasDevice);
        QCOMPARE(v.hubHeadline, QString("Hub paired locally"));
        QCOMPARE(v.hubBody,
                 QString("Once the hub checks in over Wi-Fi, desktop can help save the LAN inverter source path."));
        // With nothing chosen or stored the source falls back to Fronius, and so the first family
        // row below carries the mark.
        QCOMPARE(v.currentSource, QString("Fronius"));
        QCOMPARE(v.hubTransport, QString("Bluetooth (Universal)"));
        QCOMPARE(v.discoveryLead, QString("LAN scanning is handled by the paired hub, not desktop Bluetooth. Choose a "
                                          "manufacturer manually while the hub scan path warms up."));
        // An empty document has no status, and this value stands in for it.
        QCOMPARE(v.discoveryLine, QString("Discovery status: manual_input_required"));
        QVERIFY(page.discovered.isEmpty());
        // Six is the built-in list, used when the document brings no manual_sources.
        QCOMPARE(page.manual.size(), 6);
        QCOMPARE(page.manual.at(5), (SourceOption{"Generic Modbus", "Manual setup available", false}));
        QCOMPARE(marksOf(page).manual, (QList<bool>{true, false, false, false, false, false}));
        QCOMPARE(v.saveLabel, QString("Save inverter selection"));
        QVERIFY(v.canSave);
        QVERIFY(v.statusMessage.isEmpty());
    }

    void hubPanel_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("body");
        QTest::newRow("reported") << QByteArray(R"({"last_seen_ts": "2026-12-16T01:00:00Z"})") << "Hub online"
                                  << "The hub is online. Detected LAN sources will appear here when the hub runtime "
                                     "reports discovery results.";
        // A time made only of blanks counts as no check-in, with the same texts as a missing
        // field.
        QTest::newRow("blank last seen") << QByteArray(R"({"last_seen_ts": "  "})") << "Awaiting first hub check-in"
            << "The hub is assigned but has not sent telemetry yet. LAN discovery can start after the first check-in.";
        QTest::newRow("never") << QByteArray("{}") << "Awaiting first hub check-in"
            << "The hub is assigned but has not sent telemetry yet. LAN discovery can start after the first check-in.";
    }
    void hubPanel()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, headline);
        QFETCH(QString, body);
        InverterSetupInputs in;
        // Sets the selected hub, while most other tests here use the route's. Either one is enough
        // for the page to have a device.
        in.selectedId = "KV-HUB-0001";
        in.summary = summaryOf(summary);
        const InverterSetupView v = buildView(in).view;
        QCOMPARE(v.hubHeadline, headline);
        QCOMPARE(v.hubBody, body);
        QCOMPARE(v.deviceText, QString("KV-HUB-0001"));
    }

    void discoveryLead_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("line");
        // Loading, an error and a list of candidates are all set at once, which proves that
        // loading comes first for both texts.
        QTest::newRow("loading wins") << true << "boom" << kDocument
            << "Checking hub-side LAN source discovery for this device..." << "Checking...";
        // The error replaces only the lead text. The status line still comes from the document
        // kept from the earlier load.
        QTest::newRow("error over the old list") << false << "ApiError [timeout]: late" << kDocument
            << "Could not load LAN discovery right now. You can still choose the inverter family manually."
            << "Discovery status: candidates_found";
        QTest::newRow("candidates") << false << "" << kDocument
                                    << "These LAN source paths were returned by the current hub runtime. Pick one to "
                                       "save it as the optimization source."
                                    << "Discovery status: candidates_found";
        // Ready but without sources: the hub can scan, so the text suggests a refresh instead of
        // saying the scan path is still warming up.
        QTest::newRow("ready, none found")
            << false << "" << QByteArray(R"({"status": "no_candidates", "hub": {"runtime_ready_for_lan_scan": true}})")
            << "No LAN source candidates have been reported yet. Refresh after the hub scans the local network."
            << "Discovery status: no_candidates";
        // The flag is the number 1, not true. Only a real JSON boolean counts as ready, so this
        // row gets the warming-up text.
        QTest::newRow("not ready") << false << "" << QByteArray(R"({"hub": {"runtime_ready_for_lan_scan": 1}})")
                                   << "LAN scanning is handled by the paired hub, not desktop Bluetooth. Choose a "
                                      "manufacturer manually while the hub scan path warms up."
                                   << "Discovery status: manual_input_required";
    }
    void discoveryLead()
    {
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(QByteArray, document);
        QFETCH(QString, lead);
        QFETCH(QString, line);
        InverterSetupInputs in;
        in.routeDeviceId = "KV-HUB-0001";
        in.state.loading = loading;
        // An empty string in the row means that no error is set at all; the view then reports an
        // empty loadError, as compared below.
        if (!error.isEmpty())
            in.state.loadError = error;
        in.state.document = objectOf(document);
        const InverterSetupPage page = buildView(in);
        QCOMPARE(page.view.discoveryLead, lead);
        QCOMPARE(page.view.discoveryLine, line);
        QCOMPARE(page.view.loadError, error);
    }

    void rows()
    {
        InverterSetupInputs in;
        in.routeDeviceId = "KV-HUB-0001";
        in.state.document = objectOf(kDocument);
        const InverterSetupPage page = buildView(in);
        // Its id differs from the (unset) chosen one: not marked, the family row is.
        QCOMPARE(page.discovered.at(0), (SourceOption{"Fronius Symo", "Detected Fronius", false}));
        // The id is missing here, as in the unset choice, but the family is sma and not the
        // default fronius, so there is no mark.
        QCOMPARE(page.discovered.at(1), (SourceOption{"SMA Roof", "Detected SMA", false}));
        // Unnamed: the family's label stands in.
        QCOMPARE(page.discovered.at(2), (SourceOption{"Generic Modbus", "Detected Generic Modbus", false}));
        // The reason local_probe_not_found is turned into a sentence for the page. The mark is
        // here because this row is fronius and has no id, just like the unset choice.
        QCOMPARE(page.manual.at(0),
                 (SourceOption{"Fronius", "No local candidate was returned from the current context", true}));
        // This entry has no display_name, so the title SMA is the label of its source_type.
        QCOMPARE(page.manual.at(1),
                 (SourceOption{"SMA", "Needs site credentials before cloud detection can run", false}));
    }

    // Which options carry the mark for each choice.
    void selection_data()
    {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QList<bool>>("discovered");
        QTest::addColumn<QList<bool>>("manual");
        const QJsonObject doc = objectOf(kDocument);
        const QJsonArray found = doc.value("discovered_sources").toArray();
        // A mark needs both the family and the id to match. The unset choice stands for fronius
        // without an id, so the manual row matches and the discovered one, with id fr-1, does not.
        QTest::newRow("nothing: fronius, both id-less rows")
            << Choice() << QList<bool>{false, false, false} << QList<bool>{true, false};
        // Choosing " fr-1 " marks its own row although the id is trimmed on the way. The manual
        // fronius row has no id and so loses its mark.
        QTest::newRow("discovered with trimmed id")
            << chooseDiscovered(found.at(0).toObject()) << QList<bool>{true, false, false} << QList<bool>{false, false};
        // Without an id only the family is left to compare, so the discovered and the manual sma
        // row are both marked. The manual choice in the next row gives the same result.
        QTest::newRow("discovered without id")
            << chooseDiscovered(found.at(1).toObject()) << QList<bool>{false, true, false} << QList<bool>{false, true};
        QTest::newRow("manual sma") << chooseManual(objectOf(R"({"source_type": "sma"})"))
                                    << QList<bool>{false, true, false} << QList<bool>{false, true};
    }
    void selection()
    {
        QFETCH(Choice, choice);
        QFETCH(QList<bool>, discovered);
        QFETCH(QList<bool>, manual);
        InverterSetupInputs in;
        in.routeDeviceId = "KV-HUB-0001";
        in.state.document = objectOf(kDocument);
        in.state.choice = choice;
        const Marks marks = marksOf(buildView(in));
        // The document has three discovered sources, so this covers the whole list.
        QCOMPARE(marks.discovered.mid(0, 3), discovered);
        QCOMPARE(marks.manual, manual);
    }

    void save_data()
    {
        QTest::addColumn<bool>("hubSelected");
        QTest::addColumn<bool>("summarySeen");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hint");
        QTest::newRow("selected, summary seen") << true << true << false << true << "Save inverter selection" << false;
        // A selected hub may have a stored profile that has not arrived yet, so Save is off and a
        // hint says why.
        QTest::newRow("selected, no summary yet")
            << true << false << false << false << "Save inverter selection" << true;
        // A hub known only from the route does not wait for a summary: Save is on even though none
        // has been seen.
        QTest::newRow("route hub only") << false << false << false << true << "Save inverter selection" << false;
        // Save is off here too, but the label already explains it, so there is no hint.
        QTest::newRow("saving") << true << true << true << false << "Saving..." << false;
    }
    void save()
    {
        QFETCH(bool, hubSelected);
        QFETCH(bool, summarySeen);
        QFETCH(bool, saving);
        QFETCH(bool, canSave);
        QFETCH(QString, label);
        QFETCH(bool, hint);
        InverterSetupInputs in;
        (hubSelected ? in.selectedId : in.routeDeviceId) = "KV-HUB-0001";
        // An empty summary is enough to count as seen; what it holds plays no part in opening
        // Save.
        if (summarySeen)
            in.summary = summaryOf("{}");
        in.state.saving = saving;
        const InverterSetupView v = buildView(in).view;
        QCOMPARE(v.canSave, canSave);
        QCOMPARE(v.saveLabel, label);
        QCOMPARE(!v.saveHint.isEmpty(), hint);
    }

    void statusAndScanning()
    {
        InverterSetupInputs in;
        in.routeDeviceId = "KV-HUB-0001";
        in.state.statusMessage = "Inverter LAN source saved.";
        in.state.statusOk = true;
        // The status alone is enough to report scanning; this document has no hub object.
        in.state.document = objectOf(R"({"status": "scanning"})");
        InverterSetupView v = buildView(in).view;
        QCOMPARE(v.statusMessage, QString("Inverter LAN source saved."));
        QVERIFY(v.statusOk);
        QVERIFY(v.scanning);
        QVERIFY(!v.scanningText.isEmpty());
        // The other way round: the status says no_candidates, but the hub's own flag still turns
        // scanning on.
        in.state.document = objectOf(R"({"status": "no_candidates", "hub": {"scanning": true}})");
        QVERIFY(buildView(in).view.scanning);
        // With neither sign present the flag goes off, which shows that no_candidates by itself
        // does not mean scanning.
        in.state.document = objectOf(R"({"status": "no_candidates", "hub": {"scanning": false}})");
        QVERIFY(!buildView(in).view.scanning);
    }

    // LAN text is cut before the page shows it.
    void outsideTextCut()
    {
        InverterSetupInputs in;
        in.routeDeviceId = QString(300, 'h');
        // Each text is longer than its limit below, so passing it through uncut would fail. The
        // one source also has no type or id, and must still give a row.
        in.state.document
            = QJsonObject{{"status", QString(500, 's')},
                          {"discovered_sources", QJsonArray{QJsonObject{{"display_name", QString(400, 'n')}}}}};
        const InverterSetupPage page = buildView(in);
        QVERIFY(page.view.deviceText.size() <= 200);
        // The limit is 220 and not 200 because the line starts with "Discovery status: ", which
        // takes 18 characters of its own: 200 + 18 = 218.
        QVERIFY(page.view.discoveryLine.size() <= 220);
        QVERIFY(page.discovered.at(0).title.size() <= 200);
    }
};

// Runs without an application object, which is enough because buildView is called directly and
// nothing here waits for events.
QTEST_APPLESS_MAIN(TestInverterSetupView)
#include "tst_inverter_setup_view.moc"
