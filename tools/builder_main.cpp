/*
 * Command-line entry of the catalogue builder: it parses the options and then runs the first mode
 * that applies, in this order. The modes are the edition command's key run, adding a seat user on
 * a server, writing a starter source, writing generated technical data, and otherwise building the
 * catalogue into OUT from a source folder or from synthetic data. Termination signals are held
 * back from the start and let in only at checkpoints, through options.interrupted, which the
 * reading progress callback also polls. An interrupt therefore ends the build as BuildInterrupted
 * with exit status 128 plus the signal number. Results go to stdout, while progress, warnings and
 * errors go to stderr; failures exit 1 and usage errors exit 2.
 */
#include "CatalogBuilder.h"
#include "PublishEdition.h"
#include "SeatUsers.h"
#include "StarterSource.h"
#include "TechnicalDataGenerator.h"
#include "data/EmbeddedEngine.h"
#include "platform/RuntimeDir.h"
#include "platform/TerminationSignals.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Progress on stderr: on a terminal one line rewritten in place, otherwise (with --progress) a line per
// step and per tenth of a big table, so a log stays short.
class ProgressPrinter {
public:
    // terminal picks the mode: on a terminal every call rewrites the line, otherwise only a change
    // of phase or tenth prints.
    explicit ProgressPrinter(bool terminal) : m_terminal(terminal) {}

    // With a total the line shows a percentage: done 2500 of total 10000 gives percent 25 and
    // tenth 2. In log mode a later call with 2600 is dropped (tenth still 2), while one with 3000
    // prints (tenth 3).
    void operator()(const QString& phase, qint64 done, qint64 total) {
        QString line;
        // Phases without a positive total keep tenth at -1, so in log mode repeated calls of the
        // same such phase print only the first line, for example the first row count of a "read "
        // phase.
        int tenth = -1;
        if (total > 0) {
            // done * 100 is computed in qint64 before dividing; done equal to total gives 100 and
            // tenth 10.
            const int percent = int(done * 100 / total);
            tenth = percent / 10;
            line = QStringLiteral("%1: %2 of %3 rows (%4%)").arg(phase).arg(done).arg(total).arg(percent);
        } else if (phase.startsWith(QLatin1String("read "))) {
            line = QStringLiteral("%1: %2 rows").arg(phase).arg(done);
        } else {
            line = phase + QStringLiteral(" ...");
        }
        if (m_terminal) {
            // Carriage return and the ANSI erase-to-end-of-line sequence make each call overwrite
            // the previous status on the same line.
            std::fprintf(stderr, "\r\033[K%s", qUtf8Printable(line));
            // The line is ended only for a phase with total 0 or once done reaches total, so a
            // finished step stays visible and the next one starts on a fresh line.
            if (total == 0 || done == total)
                std::fputc('\n', stderr);
        } else if (phase != m_phase || tenth != m_tenth) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(line));
        }
        std::fflush(stderr);
        // Remembered for the next call's comparison; the empty initial phase means the first call
        // always prints in log mode unless its phase is empty.
        m_phase = phase;
        m_tenth = tenth;
    }

private:
    bool m_terminal;
    QString m_phase;
    int m_tenth = -1;
};

// Reads an option's value (or its default) as an int. Text such as "0", "-3" or "abc" throws
// BuildError naming the option's first name, which main's try block turns into exit status 1.
int positiveNumber(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const QString text = parser.value(option);
    const int n = text.toInt(&ok);
    if (!ok || n <= 0)
        throw BuildError(QStringLiteral("--%1 takes a positive whole number, not \"%2\"")
                             .arg(option.names().constFirst(), text));
    return n;
}

// Creates a seat user on a shop's server. The passwords come from the environment or a file, never from
// the command line, which every user of the machine can read.
int AddSeatUserCommand(const QString& server, const QString& user, const QString& passwordFile) {
    // The environment variable is the fallback; a given password file replaces it.
    QString password = qEnvironmentVariable("KALVERO_SEAT_PASSWORD");
    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "KalveroCatalogBuilder: cannot read %s\n", qUtf8Printable(passwordFile));
            return 1;
        }
        // Only the file's first line counts, trimmed of surrounding whitespace, so an empty file
        // or blank first line leaves an empty password and ends in status 2 below.
        password = QString::fromUtf8(file.readLine()).trimmed();
    }
    const QString adminPassword = qEnvironmentVariable("ISC_PASSWORD");
    // Missing credentials give status 2, like the other usage errors; a failure on the server
    // gives 1.
    if (password.isEmpty() || adminPassword.isEmpty()) {
        std::fprintf(stderr,
                     "KalveroCatalogBuilder: --add-seat-user needs the administrator's password in "
                     "ISC_PASSWORD and the seat's in KALVERO_SEAT_PASSWORD or --seat-password-file\n");
        return 2;
    }
    const QString adminUser = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    SeatUserChange change;
    try {
        change = AddSeatUser(server, user, password, adminUser, adminPassword);
    } catch (const BuildError& e) {
        std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    // AddSeatUser reports whether the user was created or an existing user's password was changed;
    // both messages name the user through SeatUserName rather than the raw argument.
    if (change == SeatUserChange::Added)
        std::printf("seat user %s added on %s (role %s)\n", qUtf8Printable(SeatUserName(user)),
                    qUtf8Printable(server), kReaderRole);
    else
        std::printf("seat user %s: password changed on %s (role %s)\n", qUtf8Printable(SeatUserName(user)),
                    qUtf8Printable(server), kReaderRole);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Termination signals wait until the build asks for them: the database client installs handlers of its
    // own when it starts (a SIGTERM would then stop the engine under the build), and every thread started
    // from here on keeps them blocked, so they reach only this thread at a checkpoint (see below).
    TerminationSignals::holdBack();
    // The engine's lock and temporary files in folders of this user's own, as the catalogue keeps them.
    PrepareEngineFolders(PrivateRuntimeSubDir(QStringLiteral("firebird")));
    // Drawing the artwork needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed only after QT_QPA_PLATFORM is set, because Qt chooses the platform plugin when
    // QGuiApplication is created.
    QGuiApplication app(argc, argv);
    // A picture that does not decode is reported as a warning of its own; the decoder's chatter is noise.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    QCoreApplication::setApplicationName(QStringLiteral("KalveroCatalogBuilder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVERO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds a Kalvero catalogue folder (KALVERO.FDB, picture/, buttons/, hints.ini) from a source "
        "folder.\n"
        "The previous catalogue in OUT stays untouched unless the whole build succeeds.\n"
        "\n"
        "The source folder (each table UTF-8 text with tab-separated columns, or the same name ending in\n"
        ".csv as a spreadsheet saves it; docs/dealer-guide.md, installed in /usr/share/doc/kalvero-catalog,\n"
        "describes every column):\n"
        "  dealer.ini        the dealer: name, contacts, order e-mail, title, start page texts (optional)\n"
        "  makers.txt        id, short name, slot 1-5, caption, button picture, placeholder picture\n"
        "  applications.txt  slot 1-5, group, caption, button picture, categories (optional)\n"
        "  brands.txt        brand code, name, logo picture (optional)\n"
        "  sections.txt      section id, category\n"
        "  patterns.txt      id, maker id, name, archive, brand, picture, description\n"
        "  sizes.txt         id, pattern id, size, old size, tread width, rim diameter, load/speed index,\n"
        "                    ply rating, TL/TT, marking, article, section ids\n"
        "  links.txt         pattern id, section id, description\n"
        "  techdata.txt      size id, overall diameter, section width, static loaded radius, rolling\n"
        "                    circumference (whole mm), approved rims (optional)\n"
        "  loads.txt         size id, speed km/h, inflation pressure bar, load kg, mark (optional)\n"
        "  hints.ini         hint texts (UTF-8; the catalogue gets them in Windows-1251)\n"
        "  images/           pictures the tables name (patterns, buttons, logos)\n"
        "  picture/          placeholders no_pic_*.jpg and one folder of side pictures per maker\n"
        "  buttons/          group icons u<group>-txt.png\n"
        "\n"
        "KalveroCatalogBuilder --new DIR writes a small commented source folder to start from."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QStringLiteral("source folder (text files, images/, picture/, buttons/)"));
    parser.addPositionalArgument(QStringLiteral("out"),
                                 QStringLiteral("catalogue folder to write (not the source, not inside it)"));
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
    QCommandLineOption strict(QStringLiteral("strict"),
                              QStringLiteral("treat warnings (missing pictures, ...) as errors"));
    QCommandLineOption progress(QStringLiteral("progress"),
                                QStringLiteral("show progress even when stderr is not a terminal"));
    QCommandLineOption starter(
        QStringLiteral("new"),
        QStringLiteral("write a small, commented starter source folder into DIR (new or "
                       "empty) and stop"),
        QStringLiteral("DIR"));
    QCommandLineOption csvEncoding(QStringLiteral("csv-encoding"),
                                   QStringLiteral("the encoding of .csv tables: utf-8 (the default) or "
                                                  "windows-1251"),
                                   QStringLiteral("ENCODING"), QStringLiteral("utf-8"));
    QCommandLineOption allowRoot(QStringLiteral("allow-root"),
                                 QStringLiteral("build even when run as root (better: build as a normal user "
                                                "and copy the folder into place)"));
    QCommandLineOption seatUser(
        QStringLiteral("seat-user"),
        QStringLiteral("a server user that may read the catalogue through the role KALVERO_READER "
                       "(repeatable; default KALVERO_SEAT)"),
        QStringLiteral("NAME"));
    QCommandLineOption addSeatUser(
        QStringLiteral("add-seat-user"),
        QStringLiteral("instead of building: create the seat user (--seat-user, default KALVERO_SEAT) on the "
                       "Firebird server SERVER (\"host\" or \"host/port\") as its administrator; the "
                       "administrator is ISC_USER (default SYSDBA) with the password in ISC_PASSWORD, the "
                       "seat's password is read from --seat-password-file or KALVERO_SEAT_PASSWORD"),
        QStringLiteral("SERVER"));
    QCommandLineOption seatPasswordFile(QStringLiteral("seat-password-file"),
                                        QStringLiteral("file whose first line is the seat user's password"),
                                        QStringLiteral("FILE"));
    QCommandLineOption writeTechnical(
        QStringLiteral("write-technical-data"),
        QStringLiteral("instead of building: write techdata.txt and loads.txt into the source folder DIR, "
                       "generated from each size's designation and load index (not a maker's figures), and "
                       "stop"),
        QStringLiteral("DIR"));
    QCommandLineOption replaceTechnical(
        QStringLiteral("replace"),
        QStringLiteral("with --write-technical-data: write the files anew where they are already"));
    parser.addOptions({draw, synthetic, sizes, writable, strict, progress, starter, csvEncoding, allowRoot,
                       seatUser, addSeatUser, seatPasswordFile, writeTechnical, replaceTechnical});
    EditionCommand edition;
    // The edition command registers its own options before process(), which exits on unknown
    // options and handles --help and --version itself.
    edition.AddOptions(parser);
    parser.process(app);
    // A negative result means no key was asked for; otherwise its status ends the program before
    // any other mode.
    if (const int keyWritten = edition.RunNewKey(parser); keyWritten >= 0)
        return keyWritten;
    // Runs before the positional arguments are checked, so no source or output folder is needed;
    // with several --seat-user values only the last is used.
    if (parser.isSet(addSeatUser))
        return AddSeatUserCommand(parser.value(addSeatUser),
                                  parser.isSet(seatUser) ? parser.values(seatUser).constLast()
                                                         : QString::fromLatin1(kDefaultSeatUser),
                                  parser.value(seatPasswordFile));
    const QStringList args = parser.positionalArguments();
    // Like the next mode, this runs before the encoding, argument-count and root checks, so it
    // needs only DIR.
    if (parser.isSet(starter)) {
        try {
            // The path is made absolute and cleaned so the printed hint names the full folder.
            const QString dir = QDir::cleanPath(QFileInfo(parser.value(starter)).absoluteFilePath());
            WriteStarterSource(dir);
            std::printf("starter source written to %s\nbuild it with: KalveroCatalogBuilder %s OUT\n",
                        qUtf8Printable(QDir::toNativeSeparators(dir)),
                        qUtf8Printable(QDir::toNativeSeparators(dir)));
            return 0;
        } catch (const BuildError& e) {
            std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(e.message()));
            return 1;
        }
    }
    if (parser.isSet(writeTechnical)) {
        try {
            const QString dir = QDir::cleanPath(QFileInfo(parser.value(writeTechnical)).absoluteFilePath());
            const WrittenTechnicalData written =
                WriteGeneratedTechnicalData(dir, parser.isSet(replaceTechnical));
            std::printf("techdata.txt (%d sizes) and loads.txt (%d loads) written to %s\n", written.sizes,
                        written.loads, qUtf8Printable(QDir::toNativeSeparators(dir)));
            return 0;
        } catch (const BuildError& e) {
            std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(e.message()));
            return 1;
        }
    }
    // Lowercased so "UTF-8" is accepted; the error message still shows the text as given.
    const QString encoding = parser.value(csvEncoding).toLower();
    if (encoding != QLatin1String("utf-8") && encoding != QLatin1String("windows-1251")) {
        std::fprintf(stderr,
                     "KalveroCatalogBuilder: --csv-encoding takes utf-8 or windows-1251, not \"%s\"\n",
                     qUtf8Printable(parser.value(csvEncoding)));
        return 2;
    }
    // Two positional arguments are required even with --synthetic, which then ignores the source.
    if (args.size() != 2) {
        std::fprintf(stderr, "KalveroCatalogBuilder: expected a source and an output folder\n\n%s",
                     qUtf8Printable(parser.helpText()));
        return 2;
    }
    // As root the builder would read whatever a source folder leads to and write where nobody else may.
    if (::geteuid() == 0 && !parser.isSet(allowRoot)) {
        std::fprintf(stderr,
                     "KalveroCatalogBuilder: refusing to run as root: build the catalogue as a normal "
                     "user and copy the folder into place (or give --allow-root); nothing was "
                     "written\n");
        return 1;
    }
    const QString out = QDir::cleanPath(QFileInfo(args.at(1)).absoluteFilePath());
    BuildOptions options;
    options.drawArtwork = parser.isSet(draw);
    // The database is read-only unless --writable is given.
    options.readOnly = !parser.isSet(writable);
    options.strict = parser.isSet(strict);
    // Without --seat-user, options.seatUsers keeps BuildOptions' own value.
    if (parser.isSet(seatUser))
        options.seatUsers = parser.values(seatUser);
    const bool terminal = isatty(fileno(stderr));
    if (terminal || parser.isSet(progress))
        options.progress = ProgressPrinter(terminal);
    // A checkpoint takes the signals back (the client may have put its handlers in since the last one),
    // lets the ones that are waiting in, and holds them back again until the next.
    TerminationSignals termination;
    // Holds the first signal number only; later signals do not overwrite it.
    int received = 0;
    QObject::connect(&termination, &TerminationSignals::received, [&](int number) {
        if (received == 0)
            received = number;
    });
    // Once a signal has been recorded, each further call returns true without reopening the
    // signals. Otherwise install() takes the handlers back, release() lets pending signals arrive,
    // and holdBack() blocks them again. processEvents() then gives TerminationSignals' notice a
    // turn to set received before the check.
    options.interrupted = [&] {
        if (received == 0) {
            termination.install();
            TerminationSignals::release();
            TerminationSignals::holdBack();
            QCoreApplication::processEvents();
        }
        return received != 0;
    };
    // A copy of the printer, so that readingProgress calls it directly.
    const BuildProgress printer = options.progress;
    // Every progress step of reading the source also serves as an interruption checkpoint, even
    // when no printer is set, and aborts the reading by throwing BuildInterrupted.
    auto readingProgress = [&](const QString& phase, qint64 done, qint64 total) {
        if (options.interrupted())
            throw BuildInterrupted();
        if (printer)
            printer(phase, done, total);
    };
    QVector<BuildWarning> warnings;
    try {
        // Runs before any source is read, with the parser and the build options.
        edition.PrepareBuild(parser, options);
        if (parser.isSet(synthetic)) {
            // --sizes-per-pattern defaults to 20; a non-positive or non-numeric value of either
            // option throws before any building.
            const CatalogSource source =
                StreamedSyntheticCatalog(positiveNumber(parser, synthetic), positiveNumber(parser, sizes));
            // The synthetic build passes an empty source folder path.
            warnings = BuildCatalog(source, QString(), out, options);
        } else {
            const QString source = QDir::cleanPath(QFileInfo(args.at(0)).absoluteFilePath());
            SourceOptions sourceOptions;
            sourceOptions.csvEncoding = encoding.toLatin1();
            const CatalogSource read = ReadCatalogSource(source, readingProgress, sourceOptions);
            CheckCatalogListsPatterns(read);
            warnings = BuildCatalog(read, source, out, options);
        }
        // Reached only when the build returned without throwing.
        edition.PublishAfterBuild(out);
    } catch (const BuildInterrupted& e) {
        // sigabbrev_np gives the name without its SIG prefix, so SIGTERM (15) prints as SIGTERM
        // and exits with 143.
        std::fprintf(stderr, "KalveroCatalogBuilder: SIG%s: %s\n", sigabbrev_np(received),
                     qUtf8Printable(e.message()));
        return 128 + received;
    } catch (const BuildError& e) {
        std::fprintf(stderr, "KalveroCatalogBuilder: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
    // Warnings are printed only after a successful build, before the final message on stdout.
    std::fputs(qUtf8Printable(DescribeWarnings(warnings, QStringLiteral("warning"))), stderr);
    std::printf("catalogue written to %s\n", qUtf8Printable(QDir::toNativeSeparators(out)));
    return 0;
}
