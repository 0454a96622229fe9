#include "CatalogBuilder.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Drawing the artwork needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds a Kalvero catalogue folder from a source folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QStringLiteral("source folder (text files, images/)"));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("catalogue folder to write"));
    QCommandLineOption draw(
        QStringLiteral("draw-artwork"),
        QStringLiteral("draw every picture the catalogue names but the source does not hold"));
    QCommandLineOption synthetic(QStringLiteral("synthetic"),
                                 QStringLiteral("ignore the source; make N patterns of made-up data"),
                                 QStringLiteral("N"));
    QCommandLineOption sizes(QStringLiteral("sizes-per-pattern"),
                             QStringLiteral("sizes per synthetic pattern"), QStringLiteral("N"),
                             QStringLiteral("20"));
    QCommandLineOption writable(QStringLiteral("writable"),
                                QStringLiteral("leave the database in read-write mode"));
    parser.addOptions({draw, synthetic, sizes, writable});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);
    try {
        BuildOptions options;
        options.drawArtwork = parser.isSet(draw);
        options.readOnly = !parser.isSet(writable);
        if (parser.isSet(synthetic)) {
            BuildCatalog(SyntheticCatalog(parser.value(synthetic).toInt(), parser.value(sizes).toInt()),
                         QString(), args.at(1), options);
        } else {
            BuildCatalog(ReadCatalogSource(args.at(0)), args.at(0), args.at(1), options);
        }
    } catch (const BuildError& e) {
        std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("catalogue written to %s\n", qUtf8Printable(args.at(1)));
    return 0;
}
