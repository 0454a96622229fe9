// The dealer's side, through the real KalveroCatalogBuilder: a key pair made once, a build that publishes its
// catalogue as a signed edition (the next number each time), the key and the address stored in the catalogue,
// and every wrong way to publish refused before anything is written.
#include "TestSupport.h"
#include "update/EditionInfo.h"
#include "update/EditionManifest.h"
#include "update/EditionSigning.h"
#include "update/SafeUnpack.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// exitCode stays -1 when the builder ran past the time limit or ended abnormally, so a check
// against 0 or 1 fails instead of reading a result that never came.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the catalogue builder from the build's bin folder. It waits up to 300000 ms (five minutes)
// and reads stdout and stderr only after the process has ended. On a timeout it returns an empty
// Run with exitCode -1.
Run RunBuilder(QStringList args) {
    // The builder refuses root unless told; tests that run as root (a container) say so.
    if (::geteuid() == 0)
        args.prepend(QStringLiteral("--allow-root"));
    QProcess p;
    p.start(QStringLiteral(KALVERO_BIN_DIR "/KalveroCatalogBuilder"), args);
    Run r;
    if (!p.waitForFinished(300000)) {
        // Kill the builder, then wait again so the process has really ended before QProcess is
        // destroyed.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash maps to -1, so the exit code of a process that did not end normally is never taken
    // as a real answer.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every file below a folder (links followed) with its bytes' hash.
QMap<QString, QString> Files(const QString& root, const QStringList& items) {
    QMap<QString, QString> files;
    // Each item is either a single file, hashed under its own name, or a folder walked to every
    // depth. Files in a folder are keyed as item plus relative path, e.g. "buttons/u1-txt.png".
    // Two trees compare equal only if they hold the same names with the same hashes. An item
    // missing from both adds nothing to either map.
    for (const QString& item : items) {
        const QString path = QDir(root).filePath(item);
        if (QFileInfo(path).isFile()) {
            files.insert(item, EditionSigning::FileSha256Hex(path));
            continue;
        }
        QDirIterator it(path, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString file = it.next();
            files.insert(item + QLatin1Char('/') + QDir(path).relativeFilePath(file),
                         EditionSigning::FileSha256Hex(file));
        }
    }
    return files;
}

// Only files, hidden ones included and sorted by name. Before-and-after lists show that no file
// was added or removed; folders are not counted.
QStringList Names(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// The slots run in declaration order and share state through the members. initTestCase writes the
// source, and newKeyPair sets m_key and m_publicKey, which every later test uses. The build test
// leaves editions 1 and 2 in the editions folder, and the "another key" row of the refusal test
// relies on them being there.
class TestPublishProgram final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;
    QString m_key;
    // The public half as read back from the ".pub" file. Later tests compare it with the key
    // stored in each catalogue and use it to verify manifests.
    QByteArray m_publicKey;

private slots:
    // The small catalogue source is extended with a picture, an icon and hints.ini, so the build
    // test can check that these items also reach the pack.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("source"));
        QMap<QString, QByteArray> source = SmallCatalogSource();
        source[QStringLiteral("picture/Nokian/a.jpg")] = "a picture";
        source[QStringLiteral("buttons/u1-txt.png")] = "an icon";
        source[QStringLiteral("hints.ini")] = "[fMain]\nToolButton10=Trelleborg\n";
        WriteFiles(m_source, source);
    }

    void newKeyPair() {
        m_key = m_dir.filePath(QStringLiteral("dealer.key"));
        const Run r = RunBuilder({QStringLiteral("--new-key"), m_key});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(m_key).constData(), &st), 0);
        // Only the owner may read or write the secret key file.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // An empty string from ReadPublicKeyFile means the public key file was read without a
        // problem.
        QCOMPARE(EditionSigning::ReadPublicKeyFile(m_key + QStringLiteral(".pub"), &m_publicKey), QString());
        // The builder also prints the new public key in text form, so the dealer can pass it on.
        QVERIFY(r.out.contains(EditionSigning::PublicKeyText(m_publicKey)));
        // Never over an existing key: the editions signed with it would be orphaned.
        const QByteArray secret = ReadBytes(m_key);
        // A second --new-key on the same path must fail with exit code 1 and leave the secret
        // bytes exactly as they were.
        const Run again = RunBuilder({QStringLiteral("--new-key"), m_key});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QLatin1String("exists already")), qPrintable(again.err));
        QCOMPARE(ReadBytes(m_key), secret);
    }

    // Two builds, each published as the next edition: the pack holds the catalogue's items byte for byte, the
    // manifest carries the dealer's signature, and the catalogue names the key and the address.
    void buildPublishesTheNextEdition() {
        const QString out = m_dir.filePath(QStringLiteral("out"));
        const QString editions = m_dir.filePath(QStringLiteral("editions"));
        // No --edition is given, so the builder picks the number itself. The first run must
        // publish edition 1 and the second edition 2, found from what is already in the editions
        // folder.
        for (int edition : {1, 2}) {
            const Run r = RunBuilder(
                {m_source, out, QStringLiteral("--sign"), m_key, QStringLiteral("--publish"), editions,
                 QStringLiteral("--update-address"), QStringLiteral("https://kalvero.example/editions/")});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY2(r.out.contains(QStringLiteral("edition %1 of \"kalvero\" published").arg(edition)),
                     qPrintable(r.out));
            // The built catalogue's edition info must match the edition just published, carry
            // today's date, and name both the dealer's key and the update address.
            const EditionInfo info = ReadEditionInfo(out);
            QCOMPARE(info.catalogue, QStringLiteral("kalvero"));
            QCOMPARE(info.number, edition);
            QCOMPARE(info.date, QDate::currentDate());
            QCOMPARE(info.key, m_publicKey);
            QCOMPARE(info.address, QStringLiteral("https://kalvero.example/editions/"));

            // The unnumbered manifest is the latest edition's. It must equal the numbered one byte
            // for byte after each run.
            const QByteArray latest = ReadBytes(QDir(editions).filePath(QStringLiteral("kalvero.manifest")));
            QCOMPARE(ReadBytes(QDir(editions).filePath(QStringLiteral("kalvero-%1.manifest").arg(edition))),
                     latest);
            // Signature check with the key made in newKeyPair. On failure, check.problem says why.
            const ManifestCheck check = VerifyManifest(latest, m_publicKey);
            QVERIFY2(check.status == ManifestCheck::Status::Ok, qPrintable(check.problem));
            const EditionManifest& m = check.manifest;
            QCOMPARE(m.edition, edition);
            QCOMPARE(m.pack, QStringLiteral("kalvero-%1.tar.xz").arg(edition));
            QCOMPARE(m.minProgram, QVersionNumber(1, 0));
            const QString pack = QDir(editions).filePath(m.pack);
            // The manifest's size and SHA-256 must describe the pack file exactly as it lies in
            // the folder.
            QCOMPARE(QFileInfo(pack).size(), m.size);
            QCOMPARE(EditionSigning::FileSha256Hex(pack), m.sha256);

            const QString unpacked = m_dir.filePath(QStringLiteral("unpacked-%1").arg(edition));
            // The limits passed are the manifest's own byte and file counts. A pack exactly at its
            // signed totals must unpack, and the counts reported back must equal them.
            const UnpackResult u = UnpackEdition(pack, unpacked, {m.unpackedSize, m.files});
            QVERIFY2(u.ok(), qPrintable(u.problem));
            QCOMPARE(u.bytes, m.unpackedSize);
            QCOMPARE(u.files, m.files);
            const QStringList items{QStringLiteral("KALVERO.FDB"), QStringLiteral("edition.ini"),
                                    QStringLiteral("hints.ini"), QStringLiteral("picture"),
                                    QStringLiteral("buttons")};
            // Hash maps of the unpacked items and of the build output are compared, so every file
            // of the catalogue travelled unchanged.
            QCOMPARE(Files(unpacked, items), Files(out, items));
        }
        // After two editions, exactly these five files remain: two packs, two numbered manifests
        // and the latest one. Any leftover temporary file would break the comparison.
        QCOMPARE(Names(editions),
                 QStringList({QStringLiteral("kalvero-1.manifest"), QStringLiteral("kalvero-1.tar.xz"),
                              QStringLiteral("kalvero-2.manifest"), QStringLiteral("kalvero-2.tar.xz"),
                              QStringLiteral("kalvero.manifest")}));
    }

    // A build without a key names nobody to trust: its catalogue takes no editions.
    void buildWithoutKeyTrustsNobody() {
        // No --sign and no --publish: a plain build into its own folder.
        const QString out = m_dir.filePath(QStringLiteral("plain"));
        const Run r = RunBuilder({m_source, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const EditionInfo info = ReadEditionInfo(out);
        // Edition number 0 with an empty key and an empty address.
        QCOMPARE(info.number, 0);
        QCOMPARE(info.date, QDate::currentDate());
        QVERIFY(info.key.isEmpty());
        QVERIFY(info.address.isEmpty());
    }

    // Refused before the build: the output folder is not created and the editions folder stays as it was.
    void wrongPublicationIsRefused_data() {
        // "@editions" is also replaced, by the editions folder the build test filled.
        QTest::addColumn<QStringList>("args"); // "@key", "@other", "@open" stand for key files
        QTest::addColumn<QString>("message");
        QTest::newRow("publish without a key")
            << QStringList{QStringLiteral("--publish"), QStringLiteral("@editions")}
            << "--publish needs --sign";
        // The editions folder holds manifests signed with m_key, so signing with other.key must be
        // refused.
        QTest::newRow("another key than the editions there")
            << QStringList{QStringLiteral("--sign"), QStringLiteral("@other"), QStringLiteral("--publish"),
                           QStringLiteral("@editions")}
            << "was not signed with this key";
        // open.key is a copy of the real key made readable by group and others.
        QTest::newRow("key others can read")
            << QStringList{QStringLiteral("--sign"), QStringLiteral("@open")} << "can be read by other users";
        QTest::newRow("catalogue name with a slash")
            << QStringList{QStringLiteral("--catalogue"), QStringLiteral("a/b")} << "no catalogue name";
        // The number 0 is refused; only the option's name is looked for in the message.
        QTest::newRow("edition number zero")
            << QStringList{QStringLiteral("--sign"),    QStringLiteral("@key"),
                           QStringLiteral("--publish"), QStringLiteral("@editions"),
                           QStringLiteral("--edition"), QStringLiteral("0")}
            << "--edition";
        // An ftp address is refused; only http-style addresses are expected to pass.
        QTest::newRow("an address no program takes")
            << QStringList{QStringLiteral("--update-address"), QStringLiteral("ftp://kalvero.example/")}
            << "--update-address";
    }
    // Each row runs the builder with the source, an output folder and the row's arguments. It
    // expects exit code 1, the row's message on stderr, no output folder, and the same file names
    // in the editions folder as before.
    void wrongPublicationIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString editions = m_dir.filePath(QStringLiteral("editions"));
        const QString other = m_dir.filePath(QStringLiteral("other.key"));
        // The extra keys are made on the first row and reused, since the exists checks skip them
        // on later rows.
        if (!QFileInfo::exists(other))
            QCOMPARE(EditionSigning::WriteNewKeyFiles(other), QString());
        const QString open = m_dir.filePath(QStringLiteral("open.key"));
        if (!QFileInfo::exists(open)) {
            QVERIFY(QFile::copy(m_key, open));
            QVERIFY(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        // Placeholders are replaced by real paths only here, because the data function has no
        // paths yet.
        args.replaceInStrings(QStringLiteral("@editions"), editions);
        args.replaceInStrings(QStringLiteral("@key"), m_key);
        args.replaceInStrings(QStringLiteral("@other"), other);
        args.replaceInStrings(QStringLiteral("@open"), open);
        // Snapshot of the editions folder before the run.
        const QStringList before = Names(editions);
        const QString out = m_dir.filePath(QStringLiteral("refused"));
        // Source and output come first, then the row's options, the same order the build test
        // uses.
        const Run r = RunBuilder(QStringList{m_source, out} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The refusal comes before the build: the output folder must not even be created.
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(Names(editions), before);
    }
};

// A main with no GUI application, since these tests only start processes and read files.
QTEST_GUILESS_MAIN(TestPublishProgram)

#include "tst_publish_program.moc"
