/*
 * Covers the path from raw configuration strings to the base URL and key the application uses.
 * Values may arrive blank, as an unset marker, or as a make or shell variable that was never
 * expanded; cleaning turns those into empty text. AppEnv::fromSettings then takes the first usable
 * URL among api, backend and fallback, and removes its trailing slashes. The two helper functions
 * are also tested alone, so a failing fromSettings row can be traced to cleaning, normalizing or
 * choosing.
 */
#include <QtTest>

#include "app/app_env.h"

class TestAppEnv : public QObject
{
    Q_OBJECT
private slots:
    // Blanks have to be trimmed before the marker and variable tests, or "  ${X}" and the padded
    // marker would slip through as real values.
    void cleanOptionalString_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   \t " << "";
        QTest::newRow("unset marker") << "__KELVORA_UNSET__" << "";
        QTest::newRow("marker with blanks") << "  __KELVORA_UNSET__ " << "";
        QTest::newRow("make variable") << "$(API_BASE_URL)" << "";
        QTest::newRow("shell variable") << "${APP_SHARED_KEY}" << "";
        QTest::newRow("variable after blanks") << "  ${X}" << "";
        // The opening "$(" or "${" counts just at the start of the trimmed text; further in, it is
        // left as it stands.
        QTest::newRow("variable later stays") << "a${X}" << "a${X}";
        QTest::newRow("paren later stays") << "https://h/$(x)" << "https://h/$(x)";
        QTest::newRow("trimmed") << "  abc  " << "abc";
        QTest::newRow("lone dollar stays") << "$abc" << "$abc";
    }
    void cleanOptionalString()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it. normalizeApiBaseUrl() below does the same.
        QCOMPARE(::cleanOptionalString(input), expected);
    }

    // Three inputs in the order api, backend, key, followed by the URL and key they should lead
    // to.
    void fromSettings_data()
    {
        const QString unset = QStringLiteral("__KELVORA_UNSET__");
        const QString prod = QStringLiteral("https://api.kelvora.example");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectedUrl");
        QTest::addColumn<QString>("expectedKey");
        QTest::newRow("nothing supplied") << unset << unset << unset << prod << "";
        QTest::newRow("blanks and one slash")
            << "  https://a.example/  " << unset << "k" << "https://a.example" << "k";
        QTest::newRow("prefix and three slashes")
            << "https://a.example/api///" << unset << "k" << "https://a.example/api" << "k";
        // The unexpanded api value must be cleaned before the choice is made; otherwise it would
        // win over the usable backend.
        QTest::newRow("unexpanded api falls to backend")
            << "$(API_BASE_URL)" << "https://b.example" << "" << "https://b.example" << "";
        QTest::newRow("unexpanded api, no backend")
            << "${API_BASE_URL}" << unset << "" << prod << "";
        QTest::newRow("empty api, backend with slash")
            << "" << "https://b.example/" << "" << "https://b.example" << "";
        QTest::newRow("api wins over backend")
            << "https://a.example" << "https://b.example" << "" << "https://a.example" << "";
        // A blank key ends up empty. Unlike the URL, the key has no fallback.
        QTest::newRow("blank key") << unset << unset << "   " << prod << "";
        QTest::newRow("unexpanded key") << unset << unset << "${KEY}" << prod << "";
        QTest::newRow("key trimmed") << unset << unset << " abc " << prod << "abc";
    }
    void fromSettings()
    {
        QFETCH(QString, api);
        QFETCH(QString, backend);
        QFETCH(QString, key);
        QFETCH(QString, expectedUrl);
        QFETCH(QString, expectedKey);
        // The fourth argument is the fallback URL and has to stay equal to prod in the data slot.
        const AppEnv env =
            AppEnv::fromSettings(api, backend, key, QStringLiteral("https://api.kelvora.example"));
        QCOMPARE(env.apiBaseUrl, expectedUrl);
        QCOMPARE(env.appKey, expectedKey);
    }

    void normalizeApiBaseUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no slash") << "https://h" << "https://h";
        // Blanks go before slashes: with the trailing blank still there, the four slashes wouldn't
        // be at the end of the text.
        QTest::newRow("many slashes") << " https://h/api//// " << "https://h/api";
        QTest::newRow("inner slashes kept") << "https://h/a/b/" << "https://h/a/b";
    }
    void normalizeApiBaseUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::normalizeApiBaseUrl(input), expected);
    }
};

QTEST_GUILESS_MAIN(TestAppEnv)
#include "tst_app_env.moc"
