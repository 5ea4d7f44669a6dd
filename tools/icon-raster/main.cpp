// Draws each SVG icon given into OUT_DIR/<name>.png at SIZE × SIZE pixels, so
// the console loads plain PNGs and needs no SVG code at run time.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    // Argument 0 is the program itself, so more than three means at least one icon. With fewer,
    // sizeOk stays false and the usage text is shown.
    const int size = args.size() > 3 ? args.at(2).toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: kelvora-icon-raster OUT_DIR SIZE ICON.svg...\n");
        return 2;
    }
    const QString outDir = args.at(1);
    for (const QString &path : args.mid(3)) {
        QSvgRenderer svg(path);
        // The first bad icon ends the run; PNGs already written stay in place.
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: not a valid SVG\n", qPrintable(path));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Painting must be finished before the image is saved.
        painter.end();
        // Only the last suffix is dropped: a.b.svg becomes a.b.png.
        const QString out = outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".png");
        if (!image.save(out, "PNG")) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
