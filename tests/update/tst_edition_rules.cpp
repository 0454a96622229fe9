// The decisions about editions that need no window and no network: keys and signatures, the manifest's
// checks, what a manifest means for the catalogue in use, the update address, the paths a pack may hold and
// the edition chosen at start.
#include "update/EditionManifest.h"
#include "update/EditionSigning.h"
#include "update/EditionStore.h"
#include "update/SafeUnpack.h"
#include "update/UpdateSettings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

EditionManifest SampleManifest() {
    EditionManifest m;
    m.catalogue = QStringLiteral("kalvero");
    m.edition = 5;
    m.date = QDate(2026, 12, 13);
    m.title = QStringLiteral("Кальверо - Каталог продукции 2011");
    m.pack = QStringLiteral("kalvero-5.tar.xz");
    m.size = 4051234;
    m.sha256 = QString(64, QLatin1Char('a'));
    m.unpackedSize = 55601152;
    m.files = 2113;
    m.minProgram = QVersionNumber(1, 0);
    return m;
}

QByteArray Resigned(const QByteArray& body, const QByteArray& secretKey) {
    return body + "signature=" + EditionSigning::Sign(body, secretKey).toBase64() + '\n';
}

} // namespace

class TestEditionRules final : public QObject {
    Q_OBJECT

    EditionSigning::KeyPair m_dealer = EditionSigning::NewKeyPair();
    EditionSigning::KeyPair m_stranger = EditionSigning::NewKeyPair();

private slots:
    void signedManifestReadsBack() {
        const EditionManifest m = SampleManifest();
        const ManifestCheck check = VerifyManifest(SignedManifest(m, m_dealer.secretKey), m_dealer.publicKey);
        QCOMPARE(int(check.status), int(ManifestCheck::Status::Ok));
        QCOMPARE(check.manifest.catalogue, m.catalogue);
        QCOMPARE(check.manifest.edition, m.edition);
        QCOMPARE(check.manifest.date, m.date);
        QCOMPARE(check.manifest.title, m.title);
        QCOMPARE(check.manifest.pack, m.pack);
        QCOMPARE(check.manifest.size, m.size);
        QCOMPARE(check.manifest.sha256, m.sha256);
        QCOMPARE(check.manifest.unpackedSize, m.unpackedSize);
        QCOMPARE(check.manifest.files, m.files);
        QCOMPARE(check.manifest.minProgram, m.minProgram);
    }

    // A manifest changed in any way after signing, or signed by anyone but the dealer, is refused; a
    // re-signed one is read only when every field is well-formed.
    void changedOrForeignManifestIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        const int ok = int(ManifestCheck::Status::Ok);
        const int bad = int(ManifestCheck::Status::BadSignature);
        const int malformed = int(ManifestCheck::Status::Malformed);
        QTest::newRow("as signed") << "none" << ok;
        QTest::newRow("edition number raised") << "edition=5->edition=6" << bad;
        QTest::newRow("pack hash replaced") << "sha256=a->sha256=b" << bad;
        QTest::newRow("min-program lowered") << "min-program=1.0->min-program=0.1" << bad;
        QTest::newRow("line added after the signature") << "append:size=1" << malformed;
        QTest::newRow("signature line removed") << "drop-signature" << malformed;
        QTest::newRow("signature of another key") << "stranger" << bad;
        QTest::newRow("signature bytes flipped") << "flip-signature" << bad;
        QTest::newRow("signature not base64") << "garble-signature" << bad;
        QTest::newRow("line ends turned into CR LF") << "crlf" << bad;
        QTest::newRow("unknown key, re-signed") << "resign:+note=a later field" << ok;
        QTest::newRow("duplicate key, re-signed") << "resign:+edition=7" << malformed;
        QTest::newRow("missing sha256, re-signed") << "resign:-sha256" << malformed;
        QTest::newRow("pack with a folder, re-signed")
            << "resign:pack=kalvero-5.tar.xz->pack=../x.tar.xz" << malformed;
        QTest::newRow("negative size, re-signed") << "resign:size=4051234->size=-1" << malformed;
        QTest::newRow("size beyond the bound, re-signed")
            << "resign:size=4051234->size=99999999999" << malformed;
        QTest::newRow("invalid UTF-8, re-signed") << "resign:bytes" << malformed;
        QTest::newRow("control character in the title, re-signed") << "resign:title=\x1b" << malformed;
        QTest::newRow("oversized") << "huge" << malformed;
    }
    void changedOrForeignManifestIsRefused() {
        QFETCH(QString, change);
        QFETCH(int, status);
        const QByteArray good = SignedManifest(SampleManifest(), m_dealer.secretKey);
        const qsizetype at = good.indexOf("signature=");
        QByteArray body = good.left(at);
        QByteArray bytes = good;
        if (change.startsWith(QLatin1String("resign:"))) {
            const QString what = change.mid(7);
            if (what.startsWith(QLatin1Char('+'))) {
                body += what.mid(1).toUtf8() + '\n';
            } else if (what.startsWith(QLatin1Char('-'))) {
                const qsizetype line = body.indexOf('\n' + what.mid(1).toUtf8() + '=') + 1;
                body.remove(line, body.indexOf('\n', line) - line + 1);
            } else if (what == QLatin1String("bytes")) {
                body.replace("title=", "title=\xff\xfe");
            } else if (what.startsWith(QLatin1String("title="))) {
                body.replace("title=", what.toUtf8());
            } else {
                body.replace(what.section(QStringLiteral("->"), 0, 0).toUtf8(),
                             what.section(QStringLiteral("->"), 1).toUtf8());
            }
            bytes = Resigned(body, m_dealer.secretKey);
        } else if (change.contains(QLatin1String("->"))) {
            bytes.replace(change.section(QStringLiteral("->"), 0, 0).toUtf8(),
                          change.section(QStringLiteral("->"), 1).toUtf8());
        } else if (change.startsWith(QLatin1String("append:"))) {
            bytes += change.mid(7).toUtf8() + '\n';
        } else if (change == QLatin1String("drop-signature")) {
            bytes = body;
        } else if (change == QLatin1String("stranger")) {
            bytes = Resigned(body, m_stranger.secretKey);
        } else if (change == QLatin1String("flip-signature")) {
            bytes[at + 12] = bytes[at + 12] == 'A' ? 'B' : 'A';
        } else if (change == QLatin1String("garble-signature")) {
            bytes.insert(at + 12, "*");
        } else if (change == QLatin1String("crlf")) {
            bytes.replace("\n", "\r\n");
        } else if (change == QLatin1String("huge")) {
            bytes = Resigned(body + "note=" + QByteArray(20000, 'x') + '\n', m_dealer.secretKey);
        }
        const ManifestCheck check = VerifyManifest(bytes, m_dealer.publicKey);
        QVERIFY2(int(check.status) == status, qPrintable(check.problem));
        QCOMPARE(check.problem.isEmpty(), status == int(ManifestCheck::Status::Ok));
    }

    void publicKeyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString good = EditionSigning::PublicKeyText(m_dealer.publicKey);
        QTest::newRow("as written") << good << true;
        QTest::newRow("blanks around") << QStringLiteral("  %1\n").arg(good) << true;
        QTest::newRow("no prefix") << good.mid(8) << false;
        QTest::newRow("another algorithm") << QStringLiteral("rsa:") + good.mid(8) << false;
        QTest::newRow("one byte short")
            << QStringLiteral("ed25519:") + QString::fromLatin1(m_dealer.publicKey.left(31).toBase64())
            << false;
        QTest::newRow("not base64") << QStringLiteral("ed25519:!!!!") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void publicKeyText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QByteArray key = EditionSigning::ParsePublicKeyText(text);
        QCOMPARE(!key.isEmpty(), valid);
        if (valid)
            QCOMPARE(key, m_dealer.publicKey);
    }

    // The secret key is written for its owner alone, never over another key, and refused once others may
    // read it.
    void keyFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dealer.key"));
        EditionSigning::KeyPair written;
        QCOMPARE(EditionSigning::WriteNewKeyFiles(path, &written), QString());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        EditionSigning::KeyPair read;
        QCOMPARE(EditionSigning::ReadSecretKeyFile(path, &read), QString());
        QCOMPARE(read.secretKey, written.secretKey);
        QByteArray publicKey;
        QCOMPARE(EditionSigning::ReadPublicKeyFile(path + QStringLiteral(".pub"), &publicKey), QString());
        QCOMPARE(publicKey, written.publicKey);
        const QByteArray message = "edition 5";
        QVERIFY(EditionSigning::Verify(message, EditionSigning::Sign(message, read.secretKey), publicKey));

        QVERIFY(!EditionSigning::WriteNewKeyFiles(path).isEmpty());
        EditionSigning::KeyPair again;
        QCOMPARE(EditionSigning::ReadSecretKeyFile(path, &again), QString());
        QCOMPARE(again.secretKey, written.secretKey);

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(EditionSigning::ReadSecretKeyFile(path, &again).contains(QLatin1String("chmod 600")));
    }

    void sha256KnownValues() {
        QCOMPARE(EditionSigning::Sha256Hex("abc"),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pack")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 << 20, 'k')); // more than one read of the file hash
        file.close();
        QCOMPARE(EditionSigning::FileSha256Hex(file.fileName()),
                 EditionSigning::Sha256Hex(QByteArray(3 << 20, 'k')));
        QCOMPARE(EditionSigning::FileSha256Hex(dir.filePath(QStringLiteral("missing"))), QString());
    }

    void judgeEdition_data() {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("minProgram");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("verdict");
        const int newer = int(EditionVerdict::Newer);
        const int notNewer = int(EditionVerdict::NotNewer);
        const int other = int(EditionVerdict::OtherCatalogue);
        const int tooOld = int(EditionVerdict::ProgramTooOld);
        QTest::newRow("next edition") << "kalvero" << 6 << "1.0" << 5 << "1.0" << newer;
        QTest::newRow("same edition") << "kalvero" << 5 << "1.0" << 5 << "1.0" << notNewer;
        QTest::newRow("older edition") << "kalvero" << 4 << "1.0" << 5 << "1.0" << notNewer;
        QTest::newRow("from an unnumbered catalogue") << "kalvero" << 1 << "1.0" << 0 << "1.0" << newer;
        QTest::newRow("another catalogue's newer edition") << "trucks" << 9 << "1.0" << 5 << "1.0" << other;
        QTest::newRow("needs a newer program") << "kalvero" << 6 << "1.1" << 5 << "1.0" << tooOld;
        QTest::newRow("1.10 is newer than 1.9") << "kalvero" << 6 << "1.10" << 5 << "1.9" << tooOld;
        QTest::newRow("1.10 runs what needs 1.9") << "kalvero" << 6 << "1.9" << 5 << "1.10" << newer;
        QTest::newRow("1.0 equals 1.0.0") << "kalvero" << 6 << "1.0.0" << 5 << "1.0" << newer;
        QTest::newRow("an older one needing a newer program")
            << "kalvero" << 4 << "9.0" << 5 << "1.0" << notNewer;
    }
    void judgeEdition() {
        QFETCH(QString, catalogue);
        QFETCH(int, edition);
        QFETCH(QString, minProgram);
        QFETCH(int, current);
        QFETCH(QString, program);
        QFETCH(int, verdict);
        EditionManifest m = SampleManifest();
        m.catalogue = catalogue;
        m.edition = edition;
        m.minProgram = QVersionNumber::fromString(minProgram);
        QCOMPARE(
            int(JudgeEdition(m, QStringLiteral("kalvero"), current, QVersionNumber::fromString(program))),
            verdict);
    }

    void updateAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        const int http = int(UpdateAddress::Kind::Http);
        const int folder = int(UpdateAddress::Kind::Folder);
        const int refused = int(UpdateAddress::Kind::Refused);
        const int none = int(UpdateAddress::Kind::None);
        QTest::newRow("nothing") << "" << none << "";
        QTest::newRow("https folder")
            << "https://kalvero.example/editions/" << http << "https://kalvero.example/editions/";
        QTest::newRow("http without the last slash")
            << "http://127.0.0.1:8080/e" << http << "http://127.0.0.1:8080/e/";
        QTest::newRow("file address") << "file:///srv/kalvero/editions" << folder << "/srv/kalvero/editions";
        QTest::newRow("file address of this machine") << "file://localhost/srv/e/" << folder << "/srv/e";
        QTest::newRow("plain absolute path") << "/mnt/shop/editions/" << folder << "/mnt/shop/editions";
        QTest::newRow("relative path beside the program") << "editions" << folder << "/opt/kalvero/editions";
        QTest::newRow("file on another machine") << "file://server/share/e" << refused << "";
        QTest::newRow("ftp") << "ftp://kalvero.example/e/" << refused << "";
        QTest::newRow("no host") << "https:///e/" << refused << "";
        QTest::newRow("user and password") << "https://user:secret@kalvero.example/e/" << refused << "";
        QTest::newRow("query") << "https://kalvero.example/e/?x=1" << refused << "";
    }
    void updateAddress() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, where);
        const UpdateAddress a = ParseUpdateAddress(text, QStringLiteral("/opt/kalvero/"));
        QVERIFY2(int(a.kind) == kind, qPrintable(a.problem));
        if (a.kind == UpdateAddress::Kind::Http)
            QCOMPARE(a.url.toString(), where);
        if (a.kind == UpdateAddress::Kind::Folder)
            QCOMPARE(a.folder, where);
        QCOMPARE(a.problem.isEmpty(), a.kind != UpdateAddress::Kind::Refused);
    }

    void updateSettings_data() {
        QTest::addColumn<QByteArray>("ini"); // "-": no KalveroCatalog.ini
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("problem");
        QTest::newRow("no settings file") << QByteArray("-") << true << "" << false;
        QTest::newRow("database settings only")
            << QByteArray("[database]\ntimeout=20\n") << true << "" << false;
        QTest::newRow("another address") << QByteArray("[update]\naddress=https://shop.example/e/\n") << true
                                         << "https://shop.example/e/" << false;
        QTest::newRow("check=no") << QByteArray("[update]\ncheck=no\n") << false << "" << false;
        QTest::newRow("check=0") << QByteArray("[Update]\nCheck=0\n") << false << "" << false;
        QTest::newRow("check=off") << QByteArray("[update]\ncheck=off\n") << false << "" << false;
        QTest::newRow("check=yes") << QByteArray("[update]\ncheck=yes\n") << true << "" << false;
        QTest::newRow("check=maybe") << QByteArray("[update]\ncheck=maybe\n") << false << "" << true;
        QTest::newRow("misspelt key") << QByteArray("[update]\nadress=https://x/\n") << false << "" << true;
    }
    void updateSettings() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, check);
        QFETCH(QString, address);
        QFETCH(bool, problem);
        QTemporaryDir dir;
        if (ini != "-") {
            QFile f(dir.filePath(QStringLiteral("KalveroCatalog.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        const UpdateSettings s = ReadUpdateSettings(dir.path() + QLatin1Char('/'));
        QCOMPARE(s.check, check);
        QCOMPARE(s.address, address);
        QVERIFY2(s.problem.isEmpty() != problem, qPrintable(s.problem));
    }

    void packEntry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("allowed");
        const int file = int(PackEntryKind::File);
        const int folder = int(PackEntryKind::Folder);
        const int other = int(PackEntryKind::Other);
        QTest::newRow("database") << "KALVERO.FDB" << file << true;
        QTest::newRow("edition file") << "edition.ini" << file << true;
        QTest::newRow("hints") << "hints.ini" << file << true;
        QTest::newRow("picture folder") << "picture/" << folder << true;
        QTest::newRow("maker picture") << "picture/Nokian/a.jpg" << file << true;
        QTest::newRow("group icon") << "buttons/u1-txt.png" << file << true;
        QTest::newRow("Cyrillic name") << "picture/Белшина/фото.jpg" << file << true;
        QTest::newRow("parent folder") << "../KALVERO.FDB" << file << false;
        QTest::newRow("parent inside") << "picture/../../etc/passwd" << file << false;
        QTest::newRow("ends in parent") << "picture/.." << folder << false;
        QTest::newRow("current folder part") << "picture/./a.jpg" << file << false;
        QTest::newRow("absolute") << "/etc/passwd" << file << false;
        QTest::newRow("absolute into a folder") << "/picture/a.jpg" << file << false;
        QTest::newRow("empty part") << "picture//a.jpg" << file << false;
        QTest::newRow("backslash") << "picture\\..\\..\\x" << file << false;
        QTest::newRow("drive letter") << "C:/Windows/x" << file << false;
        QTest::newRow("control character") << "picture/a\nb.jpg" << file << false;
        QTest::newRow("symbolic link") << "picture/a.jpg" << other << false;
        QTest::newRow("link at the top") << "KALVERO.FDB" << other << false;
        QTest::newRow("program beside the catalogue") << "KalveroCatalog" << file << false;
        QTest::newRow("settings that name a server") << "KalveroCatalog.ini" << file << false;
        QTest::newRow("a skin") << "skins/Office2007 Black.qss" << file << false;
        QTest::newRow("the store's marker") << ".kalvero-opened" << file << false;
        QTest::newRow("database as a folder") << "KALVERO.FDB/" << folder << false;
        QTest::newRow("file inside the database") << "KALVERO.FDB/x" << file << false;
        QTest::newRow("picture as a file") << "picture" << file << false;
        QTest::newRow("empty") << "" << file << false;
        QTest::newRow("too deep") << "picture/" + QString(QStringLiteral("a/")).repeated(16) + "x.jpg" << file
                                  << false;
        QTest::newRow("part too long") << "picture/" + QString(256, QLatin1Char('a')) << file << false;
    }
    void packEntry() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(bool, allowed);
        const QString problem = PackEntryProblem(path, PackEntryKind(kind));
        QVERIFY2(problem.isEmpty() == allowed, qPrintable(problem));
    }

    // The newest edition without a problem; the catalogue beside the program wins a tie.
    void chooseEdition_data() {
        QTest::addColumn<QString>("candidates"); // "<b|s><number>[!]" each, "!" marks a problem
        QTest::addColumn<int>("chosen");
        QTest::newRow("the disc alone") << "b2" << 0;
        QTest::newRow("a newer stored edition") << "b2 s3" << 1;
        QTest::newRow("the newest of several") << "b2 s3 s5 s4" << 2;
        QTest::newRow("the newest is broken") << "b2 s3 s5!" << 1;
        QTest::newRow("every stored one has a problem") << "b2 s3! s4!" << 0;
        QTest::newRow("a newer disc outdoes the store") << "b7 s3 s5" << 0;
        QTest::newRow("a tie goes to the disc") << "b5 s5" << 0;
        QTest::newRow("an unnumbered disc") << "b0 s1" << 1;
        QTest::newRow("nothing may open") << "b1!" << -1;
    }
    void chooseEdition() {
        QFETCH(QString, candidates);
        QFETCH(int, chosen);
        QVector<EditionCandidate> list;
        for (const QString& c : candidates.split(QLatin1Char(' '))) {
            EditionCandidate e;
            e.stored = c.startsWith(QLatin1Char('s'));
            e.problem = c.endsWith(QLatin1Char('!')) ? QStringLiteral("broken") : QString();
            e.number = c.mid(1).remove(QLatin1Char('!')).toInt();
            list << e;
        }
        QCOMPARE(ChooseEdition(list), chosen);
    }
};

QTEST_GUILESS_MAIN(TestEditionRules)

#include "tst_edition_rules.moc"
