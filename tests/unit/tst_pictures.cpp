// The console's pictures come through its image provider: at the size
// asked for, and without Qt loading an image plugin to read a PNG.

#include <QtTest>

#include <QFile>

#include "app/pictures.h"

// Each test makes its own PictureProvider and calls requestImage() directly, so no QML engine is
// needed.
class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("delivered");
        // The drawing read: an icon's small one when that is big enough.
        QTest::addColumn<QSize>("read");
        QTest::newRow("icon, small") << "ui/icons/chevron_right" << QSize(44, 44) << QSize(44, 44) << QSize(64, 64);
        QTest::newRow("icon, as small as drawn") << "ui/icons/chevron_right" << QSize(64, 64) << QSize(64, 64)
                                                 << QSize(64, 64);
        // One pixel past the 64 x 64 drawing is enough to switch to the 128 x 128 one, so an icon
        // is scaled down, never up, in these rows.
        QTest::newRow("icon, larger") << "ui/icons/chevron_right" << QSize(65, 65) << QSize(65, 65)
                                      << QSize(128, 128);
        // A zero height is worked out from the width. Such a request reads the large drawing, even
        // though 30 would fit in the small one.
        QTest::newRow("icon, width only") << "ui/icons/chevron_right" << QSize(30, 0) << QSize(30, 30)
                                          << QSize(128, 128);
        // An invalid QSize means no size was asked for, so the picture comes back unscaled.
        QTest::newRow("icon as drawn") << "ui/icons/chevron_right" << QSize() << QSize(128, 128) << QSize(128, 128);
        // The requested size is a box to fit in: the width of 640 sets the scale and the height
        // follows as 400.
        QTest::newRow("backdrop keeps its shape") << "assets/images/splash_bg" << QSize(640, 640) << QSize(640, 400)
                                                  << QSize(640, 400);
        QTest::newRow("no small drawing") << "assets/images/kelvora_brand_icon" << QSize(40, 40) << QSize(40, 40)
                                          << QSize(128, 128);
    }
    void sizes()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, delivered);
        QFETCH(QSize, read);
        PictureProvider provider;
        QSize original;
        // The provider reports the size of the drawing it read through the second argument, which
        // is how the test tells the small drawing from the large one.
        const QImage picture = provider.requestImage(id, &original, requested);
        QVERIFY(!picture.isNull());
        QCOMPARE(original, read);
        QCOMPARE(picture.size(), delivered);
    }

    void onlyItsOwnPictures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("missing") << "ui/icons/no_such_icon";
        // The id ends in an icon that does exist, but a step up through ".." must still give a
        // null image.
        QTest::newRow("climbing out") << "../Kelvora/ui/icons/chevron_right";
        QTest::newRow("empty") << "";
    }
    void onlyItsOwnPictures()
    {
        QFETCH(QString, id);
        PictureProvider provider;
        QSize original;
        QVERIFY(provider.requestImage(id, &original, {}).isNull());
    }

    void readsWithoutImagePlugins()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's maps");
#endif
        PictureProvider provider;
        QSize original;
        QVERIFY(!provider.requestImage(QStringLiteral("assets/images/kelvora_brand_icon"), &original, {}).isNull());
        // On Linux this lists the files mapped into the process, including loaded plugins, so it
        // must be read after the picture was requested. It covers the whole process: a plugin
        // loaded by an earlier test would fail this one too.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded to read a PNG");
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
