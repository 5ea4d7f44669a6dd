// What a failed action tells the user after its prefix.

#include "features/common/error_text.h"

#include <QtTest>

class TestErrorWords : public QObject
{
    Q_OBJECT
private slots:
    // Pairs raw error texts with the sentence shown for them. The kind in square brackets leads to
    // the sentence, and for a bad response the status code decides further.
    void words_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("words");
        const QString unreachable("The service could not be reached. Check the connection and try again.");
        const QString serverDown("The service could not do this right now. Try again shortly.");
        // Real error texts can run over several lines; the extra text after the kind must not
        // change the sentence.
        QTest::newRow("refused connection")
            << "ApiError [connection error]: null\nError: ConnectionRefusedError" << unreachable;
        QTest::newRow("receive time-out") << "ApiError [receive timeout]: took too long"
                                          << "The service did not answer in time. Try again.";
        QTest::newRow("certificate") << "ApiError [bad certificate]: x"
                                     << "The service\u2019s certificate could not be verified, so nothing was sent.";
        // Of the refusals, only 401 asks the user to sign in again; 403 and 404 each have their
        // own sentence, since a new session is not the answer there.
        QTest::newRow("401") << "ApiError [bad response]: The server responded with status code 401."
                             << "The session was refused. Please sign in again.";
        QTest::newRow("403") << "ApiError [bad response]: The server responded with status code 403."
                             << "The service refused this request.";
        QTest::newRow("404") << "ApiError [bad response]: The server responded with status code 404."
                             << "The service did not accept this request.";
        // 500 and 503 share one sentence that suggests trying again.
        QTest::newRow("500") << "ApiError [bad response]: The server responded with status code 500." << serverDown;
        QTest::newRow("503") << "ApiError [bad response]: The server responded with status code 503." << serverDown;
        QTest::newRow("unreadable body") << "DecodingError: expected an object"
                                         << "The service sent an answer the console could not read.";
        // A text that fits no known kind still gets a plain sentence, not its own wording.
        QTest::newRow("anything else") << "std::bad_alloc" << "Something went wrong. Try again.";
    }
    void words()
    {
        QFETCH(QString, errorText);
        const QString words = failureWords(errorText);
        QTEST(words, "words");
        // Checked for each row, so neither the error type nor the status wording reaches the user.
        QVERIFY(!words.contains("ApiError") && !words.contains("status code"));
    }

};

QTEST_GUILESS_MAIN(TestErrorWords)
#include "tst_error_words.moc"
